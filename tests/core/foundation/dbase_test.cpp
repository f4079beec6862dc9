// The database layer: stored text, queries, errors, transactions, backups and replacing the
// database file; what both engines do is tested on the file and on the server alike.
#include "foundation/dbase.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::FakeUI;
using test::FolderNames;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

std::string First(Dbase& db, const std::string& sql) {
  Query q;
  std::string value;
  if (db.Execute(sql, &q) <= 0 || q.Fetch(&value, nullptr, 1) <= 0) return "<none>";
  return value;
}

// A database of one table t(a) holding rows of about 200 bytes each.
void MakeDatabase(const std::string& path, int rows, const std::string& first = "first") {
  Dbase db;
  ASSERT_TRUE(db.Open(path));
  ASSERT_TRUE(db.Execute("create table t(a text); insert into t values('" + first + "')"));
  ASSERT_TRUE(
      db.Execute("with recursive c(x) as (select 1 union all select x + 1 from c where x < " +
                 std::to_string(rows) + ") insert into t select hex(randomblob(100)) from c"));
}

// A database whose header and schema are sound while a page of its rows is garbage.
void MakeDatabaseWithGarbagePages(const std::string& path) {
  MakeDatabase(path, 2000);
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  unsigned char header[18] = {};
  f.read(reinterpret_cast<char*>(header), sizeof header);
  const std::size_t pageSize = header[16] * 256u + header[17];
  f.seekp(static_cast<std::streamoff>(pageSize * 20));
  f.write(std::string(pageSize, '\xA5').data(), static_cast<std::streamsize>(pageSize));
}

class DbaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir / "db.db"));
    ASSERT_TRUE(db.Execute("create table t(rowid integer primary key, a text unique, b text)"));
  }
  TempDir dir;
  FakeUI ui;
  Dbase db;
};

// What runs alike on the database file and on the office's server, written once for both.
using test::Engine;

class DbaseOnBoth : public test::ConfiguredDatabase, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_WITHOUT_SERVER(GetParam());
    ASSERT_NO_FATAL_FAILURE(OpenDatabase(GetParam()));
    ASSERT_EQ(db.IsServer(), OnServer());
    ASSERT_TRUE(db.Execute("create table t(" + std::string(db.Dialect().rowidColumn) +
                           ", a text unique, b text, n numeric)"));
  }
  bool OnServer() const { return GetParam() == Engine::Server; }
  // The engine's own words where the two differ.
  std::string Either(const std::string& file, const std::string& server) const {
    return OnServer() ? server : file;
  }
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values, row;
    Query q;
    EXPECT_GT(db.Execute(sql, &q), 0) << db.LastError();
    while (q.Fetch(row) > 0) values.push_back(row[0]);
    EXPECT_FALSE(q.Failed()) << q.ErrorText();
    return values;
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, DbaseOnBoth, test::BothEngines(), test::EngineName);

TEST_P(DbaseOnBoth, HebrewIsStoredAsUtf8AndReadBack) {
  const std::string shalom(std::string("שלום"_he));
  ASSERT_TRUE(db.Execute("insert into t(a) values('" + shalom + "')"));
  EXPECT_EQ(First(db, Either("select hex(a) from t",
                             "select upper(encode(convert_to(a, 'UTF8'), 'hex')) from t")),
            "D7A9D79CD795D79D");
  EXPECT_EQ(First(db, "select a from t"), shalom);
  EXPECT_EQ(First(db, "select length(a) from t"), "4");
}

TEST_P(DbaseOnBoth, FetchDeliversNamesNullsAndRespectsCapacity) {
  ASSERT_TRUE(db.Execute("insert into t(a, b) values('x', null)"));
  Query q;
  ASSERT_EQ(db.Execute("select a, b, 3 as c from t", &q), 3);
  EXPECT_EQ(q.ColumnNames(), (std::vector<std::string>{"a", "b", "c"})) << "before any row";
  std::string values[2] = {"?", "?"}, names[2];
  EXPECT_EQ(q.Fetch(values, names, 2), 3);
  EXPECT_EQ(values[0], "x");
  EXPECT_EQ(values[1], "");
  EXPECT_EQ(names[1], "b");
  EXPECT_EQ(q.Fetch(values, names, 2), 0);
  EXPECT_EQ(q.Fetch(values, names, 2), 0);
  EXPECT_FALSE(q.IsActive());
  EXPECT_TRUE(db.HasRows("select * from t"));
  EXPECT_FALSE(db.HasRows("select * from t where a = 'nothing'"));

  // A mask reads the marked columns alone; a query that gives no rows still names its columns.
  ASSERT_TRUE(db.Execute("update t set b = 'y', n = 7"));
  ASSERT_EQ(db.Execute("select a, b, n from t", &q), 3);
  std::vector<std::string> row = {"old", "old", "old"};
  ASSERT_EQ(q.Fetch(row, std::vector<bool>{true, false, true}), 3);
  EXPECT_EQ(row, (std::vector<std::string>{"x", "", "7"}));
  EXPECT_EQ(q.Fetch(row, std::vector<bool>{true, true, true}), 0);
  ASSERT_EQ(db.Execute("select a as first, n from t where 1 = 0", &q), 2);
  EXPECT_EQ(q.ColumnNames(), (std::vector<std::string>{"first", "n"}));
  EXPECT_EQ(q.Fetch(row), 0);
  EXPECT_FALSE(q.Failed());
  EXPECT_TRUE(ui.messages.empty());
}

// Values are bound, never read as SQL: quotes and "?" inside them stay text, and a "?" inside a
// literal, a quoted name or a comment of the statement is no placeholder.
TEST_P(DbaseOnBoth, BoundValuesCrossAsTheyAre) {
  const std::string hebrew = std::string("דוד 'הקטן' \"בן\" ישי?"_he);
  struct Case {
    SqlValue a, b, n;
    std::string shownN;
  } const cases[] = {
      {SqlValue::Text(hebrew), SqlValue::Text("it's ? and ?? and '?'"), SqlValue::Integer(-7),
       "-7"},
      {SqlValue::Text("x'); drop table t; --"), SqlValue::Null(), SqlValue::Real(2.5), "2.5"},
      {SqlValue::Text("big"), SqlValue::Text(""), SqlValue::Integer(9007199254740993),
       "9007199254740993"},
      {SqlValue::Text("none"), SqlValue::Text("?"), SqlValue::Null(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a.text);
    ASSERT_TRUE(db.ExecuteBound("insert into t(a, b, n) values(?, ?, ?)", {c.a, c.b, c.n}))
        << db.LastError();
    Query q;
    ASSERT_EQ(db.ExecuteBound("select a, b, n, '?' as \"q?\" from t /* ? */ where a = ? -- ?\n",
                              {c.a}, &q),
              4)
        << db.LastError();
    std::vector<std::string> row, names;
    ASSERT_EQ(q.Fetch(row, &names), 4);
    EXPECT_EQ(row, (std::vector<std::string>{c.a.text, c.b.text, c.shownN, "?"}));
    EXPECT_EQ(names[3], "q?");
    EXPECT_EQ(q.Fetch(row), 0);
  }
  // Numbered placeholders as SQLite numbers them: a bare one follows the largest so far.
  EXPECT_EQ(Column("select count(*) from t"), (std::vector<std::string>{"4"}));
  Query q;
  ASSERT_EQ(db.ExecuteBound("select ?2 || ?1 || ?, ?1",
                            {SqlValue::Text("a"), SqlValue::Text("b"), SqlValue::Text("c")}, &q),
            2);
  std::vector<std::string> row;
  ASSERT_EQ(q.Fetch(row), 2);
  EXPECT_EQ(row, (std::vector<std::string>{"bac", "a"}));
  // A number compares with a numeric column, a text with a text column.
  EXPECT_TRUE(db.HasRows("select 1 from t where n = ? and a = ?",
                         {SqlValue::Integer(-7), SqlValue::Text(hebrew)}));
  EXPECT_TRUE(db.HasRows("select 1 from t where n > ?", {SqlValue::Real(2.4)}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_P(DbaseOnBoth, EmptyAndFailingStatements) {
  EXPECT_EQ(db.Execute(""), 0);
  EXPECT_TRUE(ui.messages.empty());

  const std::string duplicate =
      Either("UNIQUE constraint failed: t.a",
             "duplicate key value violates unique constraint \"t_a_key\"");
  ASSERT_TRUE(db.Execute("insert into t(a) values('dup')"));
  EXPECT_EQ(db.Execute("insert into t(a) values('dup')"), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "הפעולה נכשלה"_he);
  EXPECT_NE(ui.messages[0].text.find("SQL error: " + duplicate), std::string::npos)
      << ui.messages[0].text;
  EXPECT_EQ(ui.messages[0].text.find("אירעה שגיאה כללית"_he), 0u);
  EXPECT_EQ(db.LastError(), duplicate);

  EXPECT_EQ(db.Execute("insert into t(a) values('dup')", nullptr, false), 0);
  EXPECT_EQ(db.ExecuteBound("insert into t(a) values(?)", {SqlValue::Text("dup")}, nullptr, false),
            0);
  EXPECT_EQ(db.LastError(), duplicate);
  EXPECT_EQ(ui.messages.size(), 1u) << "no message when errors are not shown";
  EXPECT_TRUE(db.Execute("select 1 where 1 = 0"));
  EXPECT_EQ(db.LastError(), "");
}

TEST_P(DbaseOnBoth, AFailedQueryIsNeverTakenForOneWithoutRows) {
  // The second value is refused: the first row comes, then the failure, never an end.
  const std::string halfWay = Either("select json(v) from (select '1' v union all select '{')",
                                     "select 10 / (2 - x) from (values (1), (2), (3)) v(x)");
  const std::string halfWayError = Either("malformed JSON", "division by zero");
  const std::string noTable =
      Either("no such table: nowhere", "relation \"nowhere\" does not exist");
  struct Case {
    std::string sql;
    std::vector<SqlValue> params;
    bool bound, show;
    int rows;
    std::string error;  // empty for a query that runs to its end
  } const cases[] = {
      {"select x from nowhere", {}, false, true, 0, noTable},
      {"select x from nowhere", {}, false, false, 0, noTable},
      {"select x from nowhere where a=?", {SqlValue::Integer(1)}, true, true, 0, noTable},
      {halfWay, {}, false, true, 1, halfWayError},
      {halfWay, {}, true, false, 1, halfWayError},
      {Either("select json(?)", "select cast(? as json)"),
       {SqlValue::Text("{")},
       true,
       true,
       0,
       Either("malformed JSON", "invalid input syntax for type json")},
      {"select 1 union all select 2", {}, false, true, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql + (c.bound ? " bound" : "") + (c.show ? " shown" : ""));
    ui.messages.clear();
    Query q;
    if (c.bound)
      db.ExecuteBound(c.sql, c.params, &q, c.show);
    else
      db.Execute(c.sql, &q, c.show);
    int rows = 0;
    std::vector<std::string> row;
    while (q.Fetch(row) > 0) ++rows;
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(q.Failed(), !c.error.empty());
    EXPECT_EQ(q.ErrorText().substr(0, c.error.size()), c.error);
    EXPECT_EQ(db.LastError().substr(0, c.error.size()), c.error);
    // Told in the words of every failed statement, unless the caller tells it itself.
    ASSERT_EQ(ui.messages.size(), c.show && !c.error.empty() ? 1u : 0u);
    if (!ui.messages.empty()) {
      EXPECT_NE(ui.messages[0].text.find("SQL error: " + c.error), std::string::npos);
    }
  }
  // A statement run to its end without a query fails the same way.
  ui.messages.clear();
  EXPECT_EQ(db.ExecuteBound(halfWay, {}, nullptr, true), 0);
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_FALSE(db.HasRows("select x from nowhere"));
  EXPECT_EQ(ui.messages.size(), 2u);
}

TEST_P(DbaseOnBoth, StatementsAndValuesOfAnyLength) {
  const std::string big(200000, "א"_he[0]);
  // Into a column without an index: the server's index entries are bounded.
  ASSERT_TRUE(db.Execute("insert into t(b) values('" + big + "')")) << db.LastError();
  EXPECT_EQ(First(db, "select b from t"), big);
}

// Another statement may run while a query is half read (a list reading its rows while a record
// is saved): the query goes on with the rows it had, neither losing nor repeating any.
TEST_P(DbaseOnBoth, StatementsRunWhileAQueryIsHalfRead) {
  ASSERT_TRUE(db.Execute(
      "insert into t(a, n) " +
      Either("with recursive c(x) as (select 1 union all select x + 1 from c where x < 3000) "
             "select 'r' || x, x from c",
             "select 'r' || x, x from generate_series(1, 3000) x")));
  Query q;
  ASSERT_EQ(db.Execute("select n from t order by n", &q), 1);
  std::vector<std::string> row;
  long sum = 0, rows = 0;
  while (q.Fetch(row) > 0) {
    sum += std::stol(row[0]);
    if (++rows % 1000 == 1) {
      EXPECT_TRUE(db.ExecuteBound("update t set b = ? where n = ?",
                                  {SqlValue::Text("seen"), SqlValue::Integer(rows)}));
      EXPECT_EQ(Column("select count(*) from t where b = 'seen'"),
                (std::vector<std::string>{std::to_string(rows / 1000 + 1)}));
    }
  }
  EXPECT_FALSE(q.Failed()) << q.ErrorText();
  EXPECT_EQ(rows, 3000);
  EXPECT_EQ(sum, 3000L * 3001 / 2);
  // A query left half read gives the connection back.
  ASSERT_EQ(db.Execute("select n from t", &q), 1);
  ASSERT_GT(q.Fetch(row), 0);
  q.Close();
  EXPECT_EQ(Column("select count(*) from t"), (std::vector<std::string>{"3000"}));
}

TEST_P(DbaseOnBoth, ScriptsRunStatementByStatement) {
  // One text of several statements, a ";" inside a literal and a comment among them.
  ASSERT_TRUE(
      db.Execute("insert into t(a) values('a;1'); -- ; comment\n"
                 "insert into t(a) values('b'); update t set b = a"));
  EXPECT_EQ(Column("select b from t order by a"), (std::vector<std::string>{"a;1", "b"}));

  std::vector<std::vector<std::string>> seen;
  EXPECT_TRUE(
      db.ExecuteEach("select a from t order by a; /* ; */ insert into t(a) values('c;'); ;"
                     "select count(*) as n from t",
                     [&](Query& q) {
                       std::vector<std::string> names = q.ColumnNames(), row;
                       while (q.Fetch(row) > 0) names.insert(names.end(), row.begin(), row.end());
                       seen.push_back(names);
                     }));
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"a", "a;1", "b"}, {}, {"n", "3"}}));

  // The first failure stops the script, nothing is shown, and it says why.
  seen.clear();
  EXPECT_FALSE(db.ExecuteEach("delete from t where a = 'b'; select x from nowhere; delete from t",
                              [&](Query&) { seen.push_back({}); }));
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_NE(db.LastError().find("nowhere"), std::string::npos) << db.LastError();
  EXPECT_EQ(Column("select count(*) from t"), (std::vector<std::string>{"2"}));
  EXPECT_TRUE(ui.messages.empty());
}

TEST_P(DbaseOnBoth, TransactionsCommitOrRollBack) {
  EXPECT_FALSE(db.InTransaction());
  ASSERT_TRUE(db.Execute(kBeginWrite));
  EXPECT_TRUE(db.InTransaction());
  ASSERT_TRUE(db.ExecuteBound("insert into t(a) values(?)", {SqlValue::Text("gone")}));
  ASSERT_TRUE(db.Execute("rollback"));
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Column("select count(*) from t"), (std::vector<std::string>{"0"}));

  ASSERT_TRUE(db.Execute(db.Dialect().beginWrite));
  ASSERT_TRUE(db.Execute("insert into t(a) values('kept')"));
  Query q;  // a transaction stays open while a query of it is half read
  ASSERT_EQ(db.Execute("select a from t", &q), 1);
  EXPECT_TRUE(db.InTransaction());
  ASSERT_TRUE(db.Execute("commit"));
  EXPECT_FALSE(db.InTransaction());
  std::vector<std::string> row;
  EXPECT_EQ(q.Fetch(row), 1);
  EXPECT_EQ(row[0], "kept");
}

TEST_P(DbaseOnBoth, TablesMadeFromTheConfigurationNumberTheirRows) {
  WriteFile(dir / "c.txt",
            "[General]\nTablesCount=1\n[Table0]\nName=Man\nColumns=1\nCol0_Name=Name\n");
  ConfigFile config;
  ASSERT_TRUE(config.Load(dir / "c.txt"));
  EXPECT_FALSE(db.TableExists("man"));
  CreateAllTables(config, db);
  CreateAllTables(config, db);  // a table that exists is left alone
  for (const char* name : {"man", "Man", "MAN"}) EXPECT_TRUE(db.TableExists(name)) << name;
  EXPECT_TRUE(db.TableExists("t"));
  EXPECT_FALSE(db.TableExists("woman"));

  for (const int expected : {1, 2, 3}) {
    ASSERT_TRUE(db.ExecuteBound("insert into man(Name) values(?)",
                                {SqlValue::Text(std::to_string(expected))}));
    EXPECT_EQ(db.LastInsertRowid(), expected);
    EXPECT_EQ(db.LastInsertRowid(), expected) << "asked again";
  }
  // Within a transaction too, and a read in between changes nothing.
  ASSERT_TRUE(db.Execute(kBeginWrite));
  ASSERT_TRUE(db.Execute("insert into man(Name) values('four')"));
  EXPECT_EQ(Column("select count(*) from man"), (std::vector<std::string>{"4"}));
  EXPECT_EQ(db.LastInsertRowid(), 4);
  ASSERT_TRUE(db.Execute("commit"));
  EXPECT_EQ(Column("select rowid from man where Name = 'four'"), (std::vector<std::string>{"4"}));
  EXPECT_TRUE(ui.messages.empty());
}

// A write while another program holds the database waits for it; past the wait it fails with
// words of its own that name the file, not the general error text, and writes nothing.
TEST_F(DbaseTest, AWriteWaitsForAnotherProgramThenSaysTheDatabaseIsBusy) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;
    std::function<int()> write;
  };
  const std::vector<Case> writes = {
      {"a statement", [&] { return db.Execute("insert into t(a) values('x')"); }},
      {"a bound statement",
       [&] { return db.ExecuteBound("insert into t(a) values(?)", {SqlValue::Text("x")}); }},
      {"a transaction begun to write", [&] { return db.Execute(kBeginWrite); }},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.name);
    ui.messages.clear();
    db.SetBusyTimeout(3000);
    {
      test::ExclusiveLock otherProgram(dir / "db.db", milliseconds(400));
      const auto start = std::chrono::steady_clock::now();
      EXPECT_TRUE(c.write()) << db.LastError();
      EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(300));
    }
    EXPECT_TRUE(ui.messages.empty());
    if (db.InTransaction()) {
      ASSERT_TRUE(db.Execute("rollback"));
    }
    ASSERT_TRUE(db.Execute("delete from t"));

    db.SetBusyTimeout(200);
    test::ExclusiveLock otherProgram(dir / "db.db");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.write());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(200));
    EXPECT_LT(took, milliseconds(2000));
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_NE(text.find("תפוס כרגע בידי תכנית אחרת"_he), std::string::npos) << Cp1255ToUtf8(text);
    EXPECT_NE(text.find(dir / "db.db"), std::string::npos) << "names the file";
    EXPECT_EQ(text.find("אירעה שגיאה כללית"_he), std::string::npos);
    EXPECT_EQ(db.LastError(), text);
    EXPECT_FALSE(db.InTransaction());
  }
  EXPECT_EQ(First(db, "select count(*) from t"), "0");
}

// The wait is a setting of the run: connections opened after it is set wait that long.
TEST_F(DbaseTest, ConnectionsOpenedLaterWaitAsLongAsTheSettingSays) {
  Dbase::SetDefaultBusyTimeout(300);
  Dbase later;
  const bool opened = later.Open(dir / "db.db");
  Dbase::SetDefaultBusyTimeout(Dbase::kDefaultBusyTimeoutMs);
  ASSERT_TRUE(opened);
  test::ExclusiveLock otherProgram(dir / "db.db");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(later.Execute("insert into t(a) values('x')", nullptr, false));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, std::chrono::milliseconds(300));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
}

TEST_F(DbaseTest, BackupCopiesEverythingAndReportsProgress) {
  ASSERT_TRUE(db.Execute("begin transaction"));
  for (int i = 0; i < 3000; ++i)
    db.Execute("insert into t(a, b) values('" + std::to_string(i) + "', hex(randomblob(500)))");
  ASSERT_TRUE(db.Execute("commit transaction"));
  ASSERT_TRUE(db.BackupTo(dir / "copy.db"));
  ASSERT_FALSE(ui.progress.empty());
  EXPECT_EQ(ui.progress.back().first, ui.progress.back().second);
  EXPECT_GT(ui.progress.back().second, 0);

  Dbase copy;
  ASSERT_TRUE(copy.Open(dir / "copy.db"));
  EXPECT_EQ(First(copy, "pragma integrity_check"), "ok");
  EXPECT_EQ(First(copy, "select count(*) from t"), "3000");

  EXPECT_FALSE(db.BackupTo(dir / "no/such/folder/copy.db"));
  EXPECT_FALSE(db.BackupTo(dir / "db.db")) << "never onto the open database";
  EXPECT_TRUE(db.Execute("insert into t(a) values('still writable')"));
}

TEST_F(DbaseTest, ReplaceWithRefusesWhatIsNotADatabase) {
  ASSERT_TRUE(db.Execute("insert into t(a) values('kept')"));
  test::WriteFile(dir / "notes.txt", std::string(5000, 'x'));
  test::WriteFile(dir / "empty.db", "");
  MakeDatabaseWithGarbagePages(dir / "garbage.db");
  {
    Dbase garbage;  // what a look at the header and the schema alone would accept
    ASSERT_TRUE(garbage.Open(dir / "garbage.db"));
    ASSERT_EQ(First(garbage, "select count(*) from sqlite_master"), "1");
  }
  for (const std::string& source :
       {dir / "notes.txt", dir / "empty.db", dir / "no/such/file.db", dir / "garbage.db"}) {
    ui.messages.clear();
    EXPECT_FALSE(db.ReplaceWith(source)) << source;
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(First(db, "select a from t"), "kept") << source;
    ASSERT_EQ(ui.messages.size(), 1u) << source;
    EXPECT_EQ(ui.messages[0].text, "הקובץ אינו בסיס נתונים תקין - הנתונים הקיימים לא שונו!"_he);
  }
}

TEST_F(DbaseTest, ReplaceWithRunsOnTheNewFile) {
  {
    Dbase other;
    ASSERT_TRUE(other.Open(dir / "other.db"));
    ASSERT_TRUE(other.Execute("create table t(a text); insert into t values('other')"));
  }
  ASSERT_TRUE(db.Execute("insert into t(a) values('old')"));
  ASSERT_TRUE(db.ReplaceWith(dir / "other.db"));
  EXPECT_EQ(db.Path(), dir / "db.db");
  EXPECT_EQ(First(db, "select a from t"), "other");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"db.db", "other.db"}));
}

TEST_F(DbaseTest, AFailedCopyOfReplaceWithKeepsTheOldDataAndSaysSo) {
  ASSERT_TRUE(db.Execute("insert into t(a) values('kept')"));
  MakeDatabase(dir / "big.db", 2000);
  {
    test::FileSizeLimit diskFull(64 * 1024);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.ReplaceWith(dir / "big.db"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << "no retries";
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "העתקת הקובץ נכשלה - הנתונים הקיימים לא שונו!"_he);
  EXPECT_TRUE(db.IsOpen());
  EXPECT_EQ(First(db, "select a from t"), "kept");
  EXPECT_EQ(FolderNames(dir.Path()), (std::vector<std::string>{"big.db", "db.db"}));
}

TEST(DbaseLinks, ReplaceWithWritesThroughALinkToTheDatabase) {
  TempDir dir;
  FakeUI ui;
  MakeDatabase(dir / "real.db", 1, "old");
  MakeDatabase(dir / "other.db", 1, "other");
  fs::create_symlink("real.db", dir / "link.db");
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "link.db"));
  ASSERT_TRUE(db.ReplaceWith(dir / "other.db"));
  EXPECT_TRUE(fs::is_symlink(dir / "link.db"));
  EXPECT_EQ(First(db, "select a from t limit 1"), "other");
  Dbase real;
  ASSERT_TRUE(real.Open(dir / "real.db"));
  EXPECT_EQ(First(real, "select a from t limit 1"), "other");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DbaseTest, BackupFollowsLinksKeepsModesAndRefusesWriteProtectedFiles) {
  ASSERT_TRUE(db.Execute("insert into t(a) values('x')"));
  // A file marked read-only is refused, as the copy tool would, even for root.
  WriteFile(dir / "protected.db", "keep me");
  fs::permissions(dir / "protected.db", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_FALSE(db.BackupTo(dir / "protected.db"));
  EXPECT_EQ(ReadFile(dir / "protected.db"), "keep me");
  EXPECT_NE(db.LastError().find("מוגן מפני כתיבה"_he), std::string::npos) << db.LastError();

  WriteFile(dir / "mine.db", "old");
  fs::permissions(dir / "mine.db", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("mine.db", dir / "link.db");
  ASSERT_TRUE(db.BackupTo(dir / "link.db")) << db.LastError();
  EXPECT_TRUE(fs::is_symlink(dir / "link.db"));
  EXPECT_EQ(fs::status(dir / "mine.db").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  Dbase copy;
  ASSERT_TRUE(copy.Open(dir / "mine.db"));
  EXPECT_EQ(First(copy, "select a from t"), "x");
}

TEST_F(DbaseTest, AFailedBackupLeavesTheFolderAsItWas) {
  ASSERT_TRUE(
      db.Execute("with recursive c(x) as (select 1 union all select x + 1 from c "
                 "where x < 3000) insert into t(a) select hex(randomblob(100)) from c"));
  const std::string copy = dir / "copy.db";
  struct Case {
    const char* name;
    std::function<bool()> backup;
    const char* reason;  // in the last error, when the failure has words of its own
  };
  const std::vector<Case> cases = {
      {"another program holds the database",
       [&] {
         test::ExclusiveLock lock(dir / "db.db");
         return db.BackupTo(copy, 200);
       },
       "תפוס בידי תכנית אחרת"},
      {"the disk is full",
       [&] {
         test::FileSizeLimit diskFull(64 * 1024);
         return db.BackupTo(copy);
       },
       nullptr},
  };
  for (const Case& c : cases) {
    WriteFile(copy, "the last backup");
    WriteFile(copy + ".part", "the user's own file");
    const std::vector<std::string> before = FolderNames(dir.Path());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(c.backup()) << c.name;
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(5)) << c.name;
    if (c.reason) {
      EXPECT_GE(took, std::chrono::milliseconds(200)) << c.name;
      EXPECT_NE(db.LastError().find(qv::Utf8ToCp1255(c.reason)), std::string::npos) << c.name;
    }
    EXPECT_FALSE(db.LastError().empty()) << c.name;
    EXPECT_EQ(FolderNames(dir.Path()), before) << c.name;
    EXPECT_EQ(ReadFile(copy), "the last backup") << c.name;
    EXPECT_EQ(ReadFile(copy + ".part"), "the user's own file") << c.name;
  }
  ASSERT_TRUE(db.BackupTo(copy)) << "works again once the lock is gone";
}

TEST(DbaseClosed, StatementsOnAClosedDatabaseFailAloud) {
  FakeUI ui;
  Dbase db;  // as after a failed open
  for (const bool withQuery : {false, true}) {
    for (const bool showErrors : {true, false}) {
      SCOPED_TRACE(testing::Message() << "query " << withQuery << ", show " << showErrors);
      ui.messages.clear();
      Query q;
      EXPECT_EQ(db.Execute("insert into t values(1)", withQuery ? &q : nullptr, showErrors), 0);
      EXPECT_EQ(db.LastError(), "the database is not open");
      if (withQuery) {
        EXPECT_EQ(q.ErrorText(), "the database is not open");
      }
      ASSERT_EQ(ui.messages.size(), showErrors ? 1u : 0u);
      if (showErrors) {
        EXPECT_EQ(ui.messages[0].caption, "הפעולה נכשלה"_he);
        EXPECT_NE(ui.messages[0].text.find("SQL error: the database is not open"),
                  std::string::npos);
      }
    }
  }
  TempDir dir;
  EXPECT_FALSE(db.BackupTo(dir / "copy.db"));
  EXPECT_FALSE(fs::exists(dir / "copy.db"));
}

// What the user is shown of a connection never holds its password, in either form libpq reads.
TEST(DbaseServer, AConnectionIsShownWithoutItsPassword) {
  const std::pair<const char*, const char*> cases[] = {
      {"host=office dbname=shidduchim user=rivka", "host=office dbname=shidduchim user=rivka"},
      {"host=office password=s3cret dbname=x", "host=office dbname=x"},
      {"password = 's3 cr\\'et' host=office", "host=office"},
      {"host=office password=", "host=office"},
      {"postgresql://rivka:s3cret@office:5432/shidduchim",
       "postgresql://rivka@office:5432/shidduchim"},
      {"postgres://office/x?password=s3cret&sslmode=require",
       "postgres://office/x?sslmode=require"},
      {"postgresql://rivka@office/x?sslmode=require&password=s3cret",
       "postgresql://rivka@office/x?sslmode=require"},
      {"postgresql:///x", "postgresql:///x"},
      {"service=office", "service=office"},
  };
  for (const auto& [connection, shown] : cases)
    EXPECT_EQ(ConnectionWithoutPassword(connection), shown) << connection;
}

// A login the server refuses is told once, with the server's own reason.
TEST(DbaseServer, ARefusedConnectionSaysWhyInOneMessage) {
  if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
  test::ServerDatabase server;
  FakeUI ui;
  Dbase db;
  EXPECT_FALSE(db.OpenServer(server.Connection() + " dbname=qv_no_such_database"));
  EXPECT_FALSE(db.IsOpen());
  ASSERT_EQ(ui.messages.size(), 1u);
  const std::string& text = ui.messages[0].text;
  EXPECT_EQ(text.find("לא ניתן להתחבר לשרת בסיס הנתונים"_he), 0u) << Cp1255ToUtf8(text);
  EXPECT_NE(text.find("database \"qv_no_such_database\" does not exist"), std::string::npos)
      << Cp1255ToUtf8(text);
  EXPECT_NE(db.LastError().find("qv_no_such_database"), std::string::npos);
  EXPECT_EQ(db.Execute("select 1", nullptr, false), 0);
}

// A row another user holds is waited for as long as the busy wait says, then told in the words
// of a busy database; the statement changes nothing.
TEST(DbaseServer, ALockWaitThatRunsOutIsToldAsBusy) {
  if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
  using std::chrono::milliseconds;
  test::ServerDatabase server;
  FakeUI ui;
  Dbase other, db;
  ASSERT_TRUE(other.OpenServer(server.Connection()));
  ASSERT_TRUE(db.OpenServer(server.Connection()));
  ASSERT_TRUE(other.Execute("create table t(a text); insert into t values('x')"));
  ASSERT_TRUE(other.Execute(kBeginWrite));
  ASSERT_TRUE(other.Execute("update t set a = 'other'"));
  db.SetBusyTimeout(300);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(db.Execute("update t set a = 'mine'"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, milliseconds(300));
  EXPECT_LT(took, milliseconds(3000));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("תפוס כרגע בידי תכנית אחרת"_he), std::string::npos)
      << Cp1255ToUtf8(ui.messages[0].text);
  EXPECT_EQ(db.LastError(), ui.messages[0].text);
  EXPECT_FALSE(db.InTransaction());
  ASSERT_TRUE(other.Execute("commit"));
  EXPECT_EQ(First(db, "select a from t"), "other");
}

// Every operation that writes into a folder clears away the temporaries killed runs left there,
// whatever file they were for (a killed backup's name carries its time, so no later backup
// writes that file again), with SQLite's files beside them; nothing else goes.
TEST(Temporaries, EachOperationRemovesWhatKilledRunsLeftInItsFolder) {
  FakeUI ui;
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  struct Case {
    const char* name;
    const char* file;  // the file the operation writes
    std::function<bool(const TempDir&, const std::string&)> run;
  };
  const std::vector<Case> cases = {
      {"backup", "UserBackup_5f000009.db",
       [](const TempDir& dir, const std::string& path) {
         Dbase db;
         return db.Open(dir / "db.db") && db.Execute("create table t(a)") && db.BackupTo(path);
       }},
      {"replace", "db.db",
       [](const TempDir& dir, const std::string& path) {
         MakeDatabase(dir / "other.db", 1);
         Dbase db;
         return db.Open(path) && db.ReplaceWith(dir / "other.db");
       }},
      {"config lock", "QuorvaneConfig.txt",
       [](const TempDir&, const std::string& path) {
         WriteFile(path, "[General]\r\nProjectName=x\r\n");
         return ConfigFile::LockFile(path, false, kMainConfigLockKey);
       }},
      {"page", "Zoom_00000000.html",
       [](const TempDir&, const std::string& path) {
         return WriteFileAtomically(path, "<html>", Durability::Unsynced);
       }},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir / c.file;
    const std::string tag = "-aB3dEf";
    const std::vector<std::string> stale = {
        path + ".qvtmp-" + std::to_string(gone) + tag,
        dir / ("UserBackup_5f000001.db.qvtmp-" + std::to_string(gone) + tag),
        dir / ("BackupBeforeRestore_5f000002.db.qvtmp-" + std::to_string(gone) + tag),
        dir / ("a.txt.qvtmp-" + std::to_string(gone) + tag)};
    const std::string running = dir / "UserBackup_5f000003.db.qvtmp-1-aB3dEf";  // process 1 runs
    const std::vector<std::string> kept = {running,
                                           running + "-journal",
                                           path + ".qvtmp-1-aB3dEf",
                                           path + ".part",
                                           dir / "x.db.qvtmp-notes",
                                           dir / (".qvtmp-" + std::to_string(gone) + tag),
                                           dir / "x.db.part-journal"};
    for (const std::string& name : kept) WriteFile(name, "x");
    for (const std::string& name : stale) {
      WriteFile(name, "x");
      WriteFile(name + "-journal", "x");
    }
    WriteFile(stale[1] + "-wal", "x");
    WriteFile(stale[1] + "-shm", "x");
    EXPECT_TRUE(c.run(dir, path)) << c.name;
    for (const std::string& name : stale)
      for (const char* companion : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(fs::exists(name + companion)) << c.name << ": " << name << companion;
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(name)) << c.name << ": " << name;
  }
}

}  // namespace
}  // namespace qv
