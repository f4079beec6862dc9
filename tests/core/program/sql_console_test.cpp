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

// A ";" or a tag inside a literal, a quoted name or a comment belongs to it, as SQLite reads
// the text.
TEST(SqlConsoleTest, LiteralsQuotedNamesAndCommentsAreReadWhole) {
  struct Split {
    const char* text;
    std::vector<std::string> statements;
  } const splits[] = {
      {"select 1 /* a;b */ + 2", {"select 1 /* a;b */ + 2"}},
      {"select 1 /* a;b */; select 2", {"select 1 /* a;b */", " select 2"}},
      {"select 1 /* a;b", {"select 1 /* a;b"}},
      {"select 1/2;select 3", {"select 1/2", "select 3"}},
      {"select 1 -- a;b\nselect 2;x", {"select 1 -- a;b\nselect 2", "x"}},
      {"select 'it''s;x' ;select '--;' ;select '/*;'",
       {"select 'it''s;x' ", "select '--;' ", "select '/*;'"}},
      {"select \"a\"\";b\", [c;'d], `e;``f` from t;x",
       {"select \"a\"\";b\", [c;'d], `e;``f` from t", "x"}},
      {"select 'unclosed;x", {"select 'unclosed;x"}},
  };
  for (const Split& c : splits) EXPECT_EQ(SplitStatements(c.text, true), c.statements) << c.text;

  struct Tags {
    const char* text;
    const char* run;
  } const tags[] = {
      {"Exec: \r\nSELECT\t1", "\r\nSELECT\t1"},
      {"Exec2: insert into t values (1) ", "insert into t values (1) "},
      {"select 1;Exec: select 2", "select 1;select 2"},
      {"select 'Exec: x', 'it''s Exec: '", "select 'Exec: x', 'it''s Exec: '"},
      {"select \"Exec: \" from [Exec: ]", "select \"Exec: \" from [Exec: ]"},
      {"select 1 -- Exec: a\n/* Exec: b */", "select 1 -- Exec: a\n/* Exec: b */"},
  };
  for (const Tags& c : tags) EXPECT_EQ(WithoutTraceTags(c.text), c.run) << c.text;

  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  SqlConsole console(db);
  console.Run("Exec: select 1 /* a;b */ + 2 as v, 'Exec: x' as w");
  EXPECT_NE(console.Log().find("\r\n3\tExec: x\t\r\n"), std::string::npos) << console.Log();
  EXPECT_EQ(console.Log().find("ERROR"), std::string::npos) << console.Log();
  EXPECT_TRUE(ui.messages.empty());
}

TEST(SqlConsoleTest, RunsStatementsIntoTheLogAndTracesOnlyWhileRecording) {
  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  SqlConsole console(db);
  console.Run(
      "create table t(a,b); insert into t values(1,'x'); insert into t select 2,'y';"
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
