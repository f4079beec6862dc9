// quorvane-cli complex-query, rabbi-filter and export-proposals on the shipped configuration: the
// persons each marks and prints, the exported proposals, and the refusals.
#include <gtest/gtest.h>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

// Each test runs against a database the CLI makes itself, holding four men, two women and four
// proposals whose states, stars and rabbis are chosen so that each option below picks a different
// set of men.
class ProposalsCommandTest : public test::BothBackendsCliTest {
 protected:
  void SetUp() override {
    BothBackendsCliTest::SetUp();
    // When the base setup skipped the test, no database is made or filled.
    if (IsSkipped()) return;
    ASSERT_EQ(Cli("tables").code, 0);  // makes the database and its tables
    // Man 1 has no proposal; 2 is handled twice, once starred; 3 waits with a rabbi whose name
    // holds an apostrophe; 4 has a deleted proposal only.
    Sql("insert into man(rowid,Name) values (1,'a'),(2,'b'),(3,'c'),(4,'d');"
        "insert into woman(rowid,Name) values (1,'w'),(2,'x');"
        "insert into pairs(rowid,ManId,WomanId,Important,Harav,Status,star) values "
        "(1,2,1,'לטיפול','הרב כהן','א^^ב',1),"
        "(2,2,2,'לטיפול','','',0),"
        "(3,3,1,'המתנה','הרב ד^אמיקו','',0),"
        "(4,4,2,'מחוק','','',0);");
  }
  // Runs statements (UTF-8) on the database the commands use.
  void Sql(const std::string& utf8) {
    Dbase db;
    ASSERT_TRUE(OpenDatabase(db));
    // Statements are written as UTF-8 and converted to code page 1255 before they run, the
    // encoding the stored Hebrew text uses.
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(utf8)));
  }
};

// Every test of this suite runs twice, once on the database file and once on the server, with
// BackendName naming each run.
INSTANTIATE_TEST_SUITE_P(Backends, ProposalsCommandTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

// An example of the rabbi match: the command is given "הרב ד'אמיקו" with an apostrophe and the row
// stores "^" in its place, yet man 3 is still found, so --rabbi leaves out only him and prints 1,
// 2 and 4.
TEST_P(ProposalsCommandTest, ComplexQueryAndRabbiFilterPrintTheMarkedPersons) {
  struct Case {
    std::string args, out;
  } const cases[] = {
      {"complex-query man", "1\n2\n3\n4\n"},
      {"complex-query man --state 4=0", "1\n"},
      {"complex-query man --state 4=0 --invert", "2\n3\n4\n"},
      {"complex-query man --state 0=1 --state 3=0", "2\n"},
      {"complex-query man --twice", "2\n"},
      {"complex-query man --star", "2\n"},
      {"complex-query man --rabbi '+++ כלשהוא +++' --handed", "2\n3\n"},
      {"complex-query man --rabbi \"הרב ד'אמיקו\"", "1\n2\n4\n"},
      {"complex-query woman --state 1=1", "1\n"},
      {"rabbi-filter man --handed", "2\n3\n"},
      {"rabbi-filter man --not-handed --rabbi 'הרב כהן'", "2\n3\n4\n"},
      {"rabbi-filter woman --handed --rabbi \"הרב ד'אמיקו\"", "1\n"},
  };
  // Each case must exit 0 and print exactly the listed rowids, one per line, in ascending order.
  for (const Case& c : cases) {
    const Result r = Cli(c.args);
    EXPECT_EQ(r.code, 0) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out, c.out) << c.args;
  }
  // A table other than man or woman, a state index or value out of range, --star with --twice, and
  // rabbi-filter with neither or both of --handed and --not-handed are all usage errors, exit 2.
  for (const char* bad : {"complex-query pairs", "complex-query man --state 5=1",
                          "complex-query man --state 0=3", "complex-query man --star --twice",
                          "rabbi-filter man", "rabbi-filter man --handed --not-handed"})
    EXPECT_EQ(Cli(bad).code, 2) << bad;
}

TEST_P(ProposalsCommandTest, ManyRabbisAndFailedStatementsAreNeverANoRowsResult) {
  std::string rabbis;
  // A thousand rabbis that match nothing, then 'הרב כהן': man 2's proposal names that rabbi, so
  // --never-handed drops only him and leaves 1, 3 and 4.
  for (int i = 0; i < 1000; ++i) rabbis += " --rabbi 'הרב " + std::to_string(i) + "'";
  Result r = Cli("complex-query man --never-handed" + rabbis + " --rabbi 'הרב כהן'");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\n3\n4\n");

  // The database refuses the rabbis' statement: said on stderr, nothing printed, a failed exit.
  Sql("alter table pairs rename column Harav to Rav");
  for (const std::string& args : {std::string("complex-query man --rabbi 'הרב כהן'"),
                                  std::string("rabbi-filter man --handed"),
                                  "export-proposals --to '" + (dir / "x.txt") + "'"}) {
    r = Cli(args);
    EXPECT_EQ(r.code, 1) << args;
    EXPECT_EQ(r.out, "") << args;
    // The database's own message is passed on, and its wording differs between the server and the
    // file.
    EXPECT_NE(r.err.find(OnServer() ? "does not exist" : "no such column"), std::string::npos)
        << args << "\n"
        << r.err;
  }
  // The failed export leaves no file behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "x.txt"));
}

TEST_P(ProposalsCommandTest, ExportsTheWholeTableOrTheShownProposals) {
  ASSERT_EQ(Cli("export-proposals --to '" + (dir / "all.txt") + "'").code, 0);
  const std::string all = test::ReadFile(dir / "all.txt");
  // The header's first caption is compared in code page 1255, the encoding the export is written
  // in.
  EXPECT_EQ(all.substr(0, all.find('\t')), Utf8ToCp1255("מ.ס הצעה"));
  // Five lines: the header and all four proposals, the deleted one included.
  EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 5);
  EXPECT_NE(all.find(Utf8ToCp1255("\tא\"ב\tהרב כהן\t")), std::string::npos);

  // The proposals view (View_2) hides the deleted one and filters by its rabbi input.
  const Result shown = Cli("export-proposals --to '" + (dir / "shown.txt") +
                           "' --view View_2 --filter 'הרב=הרב כהן'");
  ASSERT_EQ(shown.code, 0) << shown.err;
  const std::string text = test::ReadFile(dir / "shown.txt");
  // Two lines: the header and proposal 1, the only one whose rabbi is 'הרב כהן'.
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
  EXPECT_EQ(text.substr(text.find("\r\n") + 2, 2), "1\t");
  EXPECT_EQ(
      Cli("export-proposals --to '" + (dir / "x.txt") + "' --view View_2 --importance ALL").code,
      0);
  const std::string every = test::ReadFile(dir / "x.txt");
  EXPECT_EQ(std::count(every.begin(), every.end(), '\n'), 5);

  // An unknown view or a missing --to is a usage error (exit 2); a folder that does not exist
  // fails at write time (exit 1).
  EXPECT_EQ(Cli("export-proposals --to '" + (dir / "y.txt") + "' --view View_3").code, 2);
  EXPECT_EQ(Cli("export-proposals").code, 2);
  EXPECT_EQ(Cli("export-proposals --to '" + (dir / "no/such/folder.txt") + "'").code, 1);
}

}  // namespace
}  // namespace qv
