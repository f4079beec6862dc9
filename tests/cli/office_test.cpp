// The office's server answers as the database file does: the same demonstration data gives the
// same lists, recommendations and complex query on both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

class SameOnBothTest : public test::ShippedCliTest {
 protected:
  // The outputs of the commands, in order, after the demonstration data of one seed.
  std::vector<std::string> Outputs(const std::vector<std::string>& commands) {
    std::vector<std::string> outputs;
    const Result demo = Cli("demo --seed 11 --men 90 --women 110 --pairs 160 --rabbis 6");
    EXPECT_EQ(demo.code, 0) << demo.err;
    for (const std::string& command : commands) {
      const Result r = Cli(command);
      EXPECT_EQ(r.code, 0) << command << (server.empty() ? " on the file: " : " on the server: ")
                           << r.err;
      outputs.push_back(r.out);
    }
    return outputs;
  }
};

TEST_F(SameOnBothTest, DemoDataGivesTheSameListsRecommendationsAndComplexQuery) {
  if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
  // The views of men, women and proposals, filtered and sorted as a matchmaker does; a
  // recommendation pass each way and the lists of its marks; the complex query.
  const std::vector<std::string> commands = {
      "query 0",
      "query 1",
      "query 2",
      "query 0 --filter 'שם פרטי=מ' --sort Height --desc",
      "query 1 --filter 'מגיל=25' --filter 'עד גיל=35'",
      "query 2 --filter 'סטטוס=הוצע'",
      "query 2 --sub-table-of 0 3",
      "query 2 --sort ZevetMeeting",
      "recommend man 3",
      "query 4",
      "recommend woman 5",
      "query 5",
      "recommend man 7 --one-way",
      "query 4 --sub-table-of 0 7",
      "complex-query man",
      "complex-query woman --state 0=1",
      "complex-query man --state 4=0 --rabbi 'כלשהו'",
      "rabbi-filter woman --handed",
  };
  const std::vector<std::string> onFile = Outputs(commands);
  test::ServerDatabase database;
  server = database.Connection();
  dataFolder = "data-server";
  const std::vector<std::string> onServer = Outputs(commands);
  ASSERT_EQ(onFile.size(), onServer.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    EXPECT_EQ(onServer[i], onFile[i]) << commands[i];
    EXPECT_NE(onFile[i].find('\n'), std::string::npos) << commands[i] << " printed nothing";
  }
}

}  // namespace
}  // namespace qv
