// The SQL console: statements split and run, results and errors in the log, the program's own
// statements traced while recording.
#include "program/sql_console.h"

#include <gtest/gtest.h>

#include "foundation/dbase.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(SqlConsoleTest, PrettyPrintingAndSplitting) {
  EXPECT_EQ(PrettySql("select a,b from t"), "\r\nSELECT\ta,  b\r\nFROM\tt");
  EXPECT_EQ(PrettySql("x where f(y) order by z"), "x \r\nWHERE\tf (y)  \r\nORDER BY\tz");
  struct Case {
    const char* text;
    bool bySemicolon;
    std::vector<std::string> statements;
  } cases[] = {
      {"a;;b", true, {"a", "b"}},
      {"a;;b", false, {"a;;b"}},
      {" ; \n", true, {}},
      {"insert into t values('x;y');select 1", true, {"insert into t values('x;y')", "select 1"}},
      {"select \"a;b\" -- c;d\n;x", true, {"select \"a;b\" -- c;d\n", "x"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SplitStatements(c.text, c.bySemicolon), c.statements) << c.text;
}

TEST(SqlConsoleTest, RunsStatementsIntoTheLogAndTracesOnlyWhileRecording) {
  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  SqlConsole console(db);
  console.Run("create table t(a,b); insert into t values(1,'x'); insert into t select 2,'y';"
              "select a,b from t order by a");
  const std::string& log = console.Log();
  EXPECT_NE(log.find("Exec: create table t"), std::string::npos) << log;
  EXPECT_NE(log.find("Exec: \r\nSELECT\ta,  b\r\nFROM\tt \r\nORDER BY\ta\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("a\tb\t\r\n" + std::string(306, '-') + "\r\n1\tx\t\r\n2\ty\t\r\n"),
            std::string::npos)
      << log;

  // Rows show whatever the case of the statement's words, and as they are: a comma in a value
  // gets no blanks. With the split off, the text runs as one script, every statement of it.
  console.Run("SeLeCt 'a,b' as v");
  EXPECT_NE(console.Log().find("\r\na,b\t\r\n"), std::string::npos) << console.Log();
  console.splitBySemicolon = false;
  console.Run("select 'one' as w; select 'two' as w");
  EXPECT_NE(console.Log().find("one\t"), std::string::npos) << console.Log();
  EXPECT_NE(console.Log().find("two\t"), std::string::npos) << console.Log();
  console.splitBySemicolon = true;

  // A failing query says why; AutoClr has emptied the log of the earlier run.
  console.Run("select x from nowhere");
  EXPECT_EQ(console.Log().find("a\tb\t"), std::string::npos);
  EXPECT_NE(console.Log().find("ERROR DETECTED!\r\n\r\nno such table: nowhere"), std::string::npos)
      << console.Log();

  // Recording off: the program's own statements no longer reach the log; on: they do.
  console.Clear();
  db.Execute("insert into t values(3,'z')");
  EXPECT_EQ(console.Log(), "");
  console.recording = true;
  db.Execute("insert into t values(4,'w')");
  EXPECT_NE(console.Log().find("Exec2: insert into t values (4,  'w') "), std::string::npos)
      << console.Log();
}

TEST(SqlConsoleTest, TheNewestConsoleTakesTheTraceAndGivesItBack) {
  test::TempDir dir;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  SqlConsole first(db);
  first.recording = true;
  {
    SqlConsole second(db);
    second.recording = true;
    db.Execute("create table t(a)");
    EXPECT_EQ(first.Log(), "");
    EXPECT_NE(second.Log(), "");
  }
  db.Execute("create table u(a)");
  EXPECT_NE(first.Log().find("create table u"), std::string::npos);
}

}  // namespace
}  // namespace qv
