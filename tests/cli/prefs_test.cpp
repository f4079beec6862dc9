// quorvane-cli prefs on the shipped configuration: a person's stored wishes decoded, and the
// wishes the demonstration data writes.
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

class PrefsCommandTest : public test::BothBackendsCliTest {
 protected:
  // Adds a man whose wishes are stored as the record form stores any text (utf8 given).
  void AddMan(const std::string& wishes) {
    Dbase db;
    ASSERT_TRUE(OpenDatabase(db));
    ASSERT_TRUE(db.Execute("insert into man(Name, Pref) values('x', '" +
                           EncodeForStorage(Utf8ToCp1255(wishes)) + "')"));
  }
  // Cli with each argument quoted for the shell (none holds a quote).
  Result Run(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& a : args) line += " '" + a + "'";
    return Cli(line);
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, PrefsCommandTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

TEST_P(PrefsCommandTest, PrintsTheWishesItemByItem) {
  ASSERT_EQ(Cli("tables").code, 0);  // makes the database and its tables
  AddMan(
      "$Pshara;r;מחפש בחורה|עם לב טוב;;0;0;$Height;r;160;175;5;-1;"
      "$Eda;e;אלג'יריה;3;*;1;$Eda2;e;אלג'יריה;3;*;1;more;2;");
  AddMan("");
  AddMan("$Height;r;160;");  // cut short: nothing can be read

  const Result r = Cli("prefs man 1");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "range\tPshara\tמחפש בחורה|עם לב טוב\t\t0\t0\n"
            "range\tHeight\t160\t175\t5\t-1\n"
            "group\tEda\noption\tאלג'יריה\t3\noption\t*\t1\n"
            "group\tEda2\noption\tאלג'יריה\t3\noption\t*\t1\n"
            "option\tmore\t2\n");
  for (const char* empty : {"prefs man 2", "prefs man 3"}) {
    const Result e = Cli(empty);
    EXPECT_EQ(e.code, 0) << empty;
    EXPECT_EQ(e.out, "") << empty;
  }

  struct Case {
    const char* args;
    int code;
  } const errors[] = {
      {"prefs man 4", 1}, {"prefs nosuch 1", 1}, {"prefs pairs 1", 1},
      {"prefs man x", 2}, {"prefs man", 2},      {"prefs man 1 2", 2},
  };
  for (const Case& c : errors) {
    const Result e = Cli(c.args);
    EXPECT_EQ(e.code, c.code) << c.args;
    EXPECT_EQ(e.out, "") << c.args;
    EXPECT_FALSE(e.err.empty()) << c.args;
  }
}

TEST_P(PrefsCommandTest, SetChangesTheWishesAsTheEditorDoes) {
  ASSERT_EQ(Cli("tables").code, 0);
  AddMan("$Pshara;r;ישן;;0;0;$ChildWithHim;r;;2;-1;-1;$Status;e;רווק;0;גרוש;1;אלמן;0;פרוד;0;");

  // Loaded from the stored text, the given items changed, the rest kept; a man's wishes name
  // the values as stored or in their feminine forms.
  Result r = Run({"prefs", "man", "1", "--set", "Height=160-175", "Height~=5,", "Eda:*=1",
                  "Status:אלמנה=4", "Pshara=שורה|שנייה"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Cli("prefs man 1");
  const std::string eda =
      "אשכנז;0;מרוקו;0;עיראק;0;תימן;0;פרס;0;תוניסיה;0;לוב;0;אלג'יריה;0;כורדיסטן;0;בוכרה;0;"
      "גרוזיה;0;סוריה;0;מצרים;0;טורקיה;0;הודו;0;אתיופיה;0;*;1;";
  auto lines = [](std::string_view group, const std::string& options) {
    std::string out = "group\t" + std::string(group) + "\n";
    for (std::size_t at = 0; at < options.size();) {
      const std::size_t a = options.find(';', at), b = options.find(';', a + 1);
      out +=
          "option\t" + options.substr(at, a - at) + "\t" + options.substr(a + 1, b - a - 1) + "\n";
      at = b + 1;
    }
    return out;
  };
  EXPECT_EQ(r.out,
            "range\tPshara\tשורה|שנייה\t\t0\t0\n"
            "range\tHeight\t160\t175\t5\t-1\n"
            "range\tChildWithHim\t\t2\t-1\t-1\n" +
                lines("Status", "רווק;0;גרוש;1;אלמן;4;פרוד;0;") + lines("Eda", eda) +
                lines("Eda2", eda));

  // Ages become the birth dates of persons that old today, the eldest first.
  ASSERT_EQ(Run({"prefs", "man", "1", "--set", "Age=25-32", "Age~=2,1", "Height=", "Eda:*=0"}).code,
            0);
  r = Cli("prefs man 1");
  EXPECT_EQ(r.out.find("range\tHeight"), std::string::npos);
  EXPECT_EQ(r.out.find("group\tEda"), std::string::npos);
  const std::size_t age = r.out.find("range\tAge\t");
  ASSERT_NE(age, std::string::npos) << r.out;
  const std::string line = r.out.substr(age, r.out.find('\n', age) - age);
  EXPECT_LT(line.substr(10, 10), line.substr(line.find("~\t") + 2, 10)) << line;
  EXPECT_EQ(line.substr(line.size() - 4), "\t1\t2") << line;

  // Refusals leave the stored wishes as they were.
  const std::string before = Cli("prefs man 1").out;
  struct Case {
    std::vector<std::string> items;
    int code;
  } const refusals[] = {
      {{"Pshara=a;b"}, 1},
      {{"Height=1;0-2"}, 1},
      {{"Eda:*=5"}, 2},
      {{"Eda:nosuch=1"}, 2},
      {{"NoSuch:a=1"}, 2},
      {{"Age=x-3"}, 2},
      {{"Height=150", "Bad"}, 2},
      {{"Pshara=" + std::string(129, 'x')}, 1},  // one past what the stored text keeps
  };
  for (const Case& c : refusals) {
    std::vector<std::string> args = {"prefs", "man", "1", "--set"};
    args.insert(args.end(), c.items.begin(), c.items.end());
    const Result e = Run(args);
    EXPECT_EQ(e.code, c.code) << c.items[0];
    EXPECT_FALSE(e.err.empty()) << c.items[0];
  }
  EXPECT_NE(
      Run({"prefs", "man", "1", "--set", "Pshara=a;b"}).err.find("השימוש בסימן ; אינו חוקי !"),
      std::string::npos);
  EXPECT_EQ(Cli("prefs man 1").out, before);
}

TEST_P(PrefsCommandTest, ColumnsATableIgnoresStillTakeWishes) {
  ASSERT_EQ(Cli("tables").code, 0);
  // The men's table ignores the women's head covering, the women's the men's beard.
  Dbase db;
  ASSERT_TRUE(OpenDatabase(db));
  ASSERT_TRUE(db.Execute(Utf8ToCp1255(
      "insert into man(rowid,Name,Status,Beard) values (1,'m','רווק','מלא'),(2,'n','רווק','מגולח');"
      "insert into woman(rowid,Name,Status,HeadCovering) values "
      "(1,'a','רווק','פאה'),(2,'b','רווק','אחר'),(3,'c','רווק','כובע');")));

  ASSERT_EQ(Run({"prefs", "man", "1", "--set", "HeadCovering:פאה=4", "HeadCovering:*=1",
                 "HeadCovering:כובע=2"})
                .code,
            0);
  ASSERT_EQ(Run({"prefs", "woman", "1", "--set", "Beard:מגולח=1"}).code, 0);
  EXPECT_EQ(Cli("prefs man 1").out,
            "range\tPshara\t\t\t0\t0\n"
            "group\tHeadCovering\noption\tפאה\t4\noption\tמטפחת\t0\n"
            "option\tפאה ומטפחת\t0\noption\tכובע\t2\noption\tטרם החליטה\t0\noption\t*\t1\n");
  EXPECT_NE(Cli("prefs man 1 --summary").out.find("<b>כיסוי ראש:</b>"), std::string::npos);
  EXPECT_NE(Cli("prefs woman 1 --summary").out.find("<b>זקן:</b>"), std::string::npos);

  // The grading reads them: the blocked rest rules out a covering he did not list; she rules
  // out a shaven man.
  Result r = Cli("recommend man 1");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\t1000\n3\t0\n");
  r = Cli("recommend woman 1");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\t1000\n");
}

TEST_P(PrefsCommandTest, SummaryIsTheEditorsSummaryPage) {
  ASSERT_EQ(Cli("tables").code, 0);
  AddMan("$Pshara;r;שלום;;0;0;$Height;r;160;175;5;-1;$Status;e;רווק;0;גרוש;4;אלמן;0;פרוד;0;");
  const Result r = Cli("prefs man 1 --summary");
  ASSERT_EQ(r.code, 0) << r.err;
  // A page without the ranges (the remarks are one of them), the values in their feminine forms.
  EXPECT_EQ(r.out.find("\n<html dir='rtl'"), 0u);
  EXPECT_EQ(r.out.find("160"), std::string::npos);
  EXPECT_NE(r.out.find("src='p5.bmp'></img>&nbsp;גרושה&nbsp;"), std::string::npos);
  EXPECT_EQ(r.out.find("שלום"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 15), "</body></html>\n");
  EXPECT_EQ(Cli("prefs man 1 --summary x").code, 2);
  EXPECT_EQ(Cli("prefs man 1 --set").code, 2);
}

}  // namespace
}  // namespace qv
