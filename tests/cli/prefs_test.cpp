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

class PrefsCommandTest : public test::ShippedCliTest {
 protected:
  // Adds a man whose wishes are stored as the record form stores any text (utf8 given).
  void AddMan(const std::string& wishes) {
    Dbase db;
    ASSERT_TRUE(db.Open(dir / "data/dbase.db"));
    ASSERT_TRUE(db.Execute("insert into man(Name, Pref) values('x', '" +
                           EncodeForStorage(Utf8ToCp1255(wishes)) + "')"));
  }
};

TEST_F(PrefsCommandTest, PrintsTheWishesItemByItem) {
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

}  // namespace
}  // namespace qv
