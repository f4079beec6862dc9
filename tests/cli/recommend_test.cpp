// quorvane-cli recommend on the shipped configuration: the pass for one person and the partners
// it marked, both ways and one way, and the refusal for a married person.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

class RecommendCommandTest : public test::BothBackendsCliTest {
 protected:
  // Runs statements (UTF-8) on the database the command uses.
  void Sql(const std::string& utf8) {
    Dbase db;
    ASSERT_TRUE(OpenDatabase(db));
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(utf8)));
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, RecommendCommandTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

TEST_P(RecommendCommandTest, PrintsTheRecommendedPartnersBestFirst) {
  ASSERT_EQ(Cli("tables").code, 0);  // makes the database and its tables
  Sql("insert into man(rowid,Status,Eda,Height,Pref) values "
      "(1,'רווק','A','175','$Height;r;160;175;5;5;$Eda;e;A;4;B;0;*;2;'),"
      "(2,'נשוי','A','175','');"
      "insert into woman(rowid,Status,Eda,Height,Pref) values "
      "(1,'רווק','A','170',''),"
      "(2,'רווק','B','170',''),"
      "(3,'רווק','A','190',''),"                 // too tall
      "(4,'רווק','A','170','$Eda;e;X;4;*;1;'),"  // does not want him
      "(5,'נשוי','A','170',''),"
      "(6,'רווק','C','158',''),"
      "(7,'רווק','A','170','');"  // already proposed
      "insert into pairs(ManId,WomanId) values (1,7);");
  struct Case {
    std::string args, out;
  } const cases[] = {
      {"recommend man 1", "1\t1000\n2\t666\n6\t0\n"},
      {"recommend man 1 --one-way", "1\t1000\n4\t1000\n2\t666\n6\t0\n"},
  };
  for (const Case& c : cases) {
    const Result r = Cli(c.args);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }

  const Result married = Cli("recommend man 2");
  EXPECT_EQ(married.code, 1);
  EXPECT_EQ(married.out, "");
  EXPECT_NE(married.err.find("לא ניתן לבצע את הפעולה על אנשים נשואים"), std::string::npos)
      << married.err;

  EXPECT_EQ(Cli("recommend man 99").code, 1);
  EXPECT_EQ(Cli("recommend man x").code, 2);
}

}  // namespace
}  // namespace qv
