// The data paths on both engines: the interchange file's round trip with its counters, a failed
// import that keeps nothing, backups as database files, a file put back onto the server, and a
// single-user file moved onto an empty server.
#include "maintenance/office_copy.h"

#include <gtest/gtest.h>

#include "configured_database.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "maintenance/backups.h"
#include "maintenance/interchange_file.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

using test::WriteFile;

constexpr char kOfficeCopyConfig[] = R"([General]
TablesCount=3
[Table0]
Name=man
Columns=3
Col0_Name=Name
Col1_Name=Height
Col1_Type=Integer
Col2_Name=Notes
[Table1]
Name=pairs
Columns=2
Col0_Name=ManId
Col0_Type=numeric
Col1_Name=Status
[Table2]
Name=rabanim
Columns=1
Col0_Name=Name
)";

constexpr const char* kTables[] = {"man", "pairs", "rabanim"};

using test::Engine;

class OfficeCopyOnBoth : public test::ConfiguredDatabase,
                         public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    QV_SKIP_WITHOUT_SERVER(GetParam());
    ASSERT_NO_FATAL_FAILURE(SetUpDatabase(kOfficeCopyConfig, GetParam(), "main.db"));
  }
  // Rows with gaps in their numbers, Hebrew, quotes, NULLs, a real; counters above the largest
  // rowid of man and of the emptied pairs.
  void Fill(Dbase& db) {
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(
        "insert into man(rowid, star, crtime, modtime, creator, Name, Height, Notes) values "
        "(3, 1, 100, 200, 'רבקה', 'דוד כהן', 180, 'a&#39;b'), (7, 0, 101, 201, 'c', 'x', null, "
        "''), (12, 0, 102, 202, 'c', 'y', 1.5, null);"
        "insert into pairs(rowid, ManId, Status) values (9, 7, 'open'); delete from pairs;"
        "insert into rabanim values (4, 0, 103, 203, 'c', 'r')")))
        << db.LastError();
    // As an import sets them: the server's counter does not follow rows numbered by hand.
    ASSERT_TRUE(db.SetCounter("man", 50)) << db.LastError();
    ASSERT_TRUE(db.SetCounter("pairs", 9)) << db.LastError();
    ASSERT_TRUE(db.SetCounter("rabanim", 4)) << db.LastError();
  }
  // Every row of every table, rowid first, and each table's counter.
  std::string Everything(Dbase& db) {
    std::string all;
    for (const char* table : kTables) {
      all += std::string(table) + " counter " + std::to_string(db.Counter(table)) + "\n";
      all += test::Rows(db, std::string("select * from ") + table + " order by rowid");
    }
    return all;
  }
  // A new row of table takes a number above the counter: the counter is the one the database
  // goes by.
  int64_t NextRowid(Dbase& db, const std::string& table) {
    EXPECT_TRUE(db.Execute("insert into " + table + "(creator) values('n')")) << db.LastError();
    return db.LastInsertRowid();
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, OfficeCopyOnBoth, test::BothEngines(), test::EngineName);

const char kFilled[] =
    "man counter 50\n"
    "3|1|100|200|רבקה|דוד כהן|180|a&#39;b\n"
    "7|0|101|201|c|x||\n"
    "12|0|102|202|c|y|1.5|\n"
    "pairs counter 9\n"
    "rabanim counter 4\n"
    "4|0|103|203|c|r\n";

TEST_P(OfficeCopyOnBoth, ExportAndImportKeepEveryRowRowidAndCounter) {
  ASSERT_NO_FATAL_FAILURE(Fill(db));
  ASSERT_EQ(Cp1255ToUtf8(Everything(db)), kFilled);
  ASSERT_TRUE(ExportAllTables(dir / "x.txt", db, config));
  test::EngineDatabase copy;
  ASSERT_NO_FATAL_FAILURE(OpenOther(copy, GetParam(), "copy.db"));
  ImportOptions options;
  options.mode = ImportMode::Rebuild;
  options.restoreCounters = true;
  ASSERT_TRUE(ReadInterchangeFile(dir / "x.txt", copy.db, config, options).ok);
  EXPECT_EQ(Cp1255ToUtf8(Everything(copy.db)), kFilled);
  EXPECT_EQ(NextRowid(copy.db, "man"), 51);
  EXPECT_EQ(NextRowid(copy.db, "pairs"), 10);
  EXPECT_EQ(NextRowid(copy.db, "rabanim"), 5);
  EXPECT_TRUE(ui.messages.empty());
}

// The second block fails on a rowid used twice after the first had emptied its table and set
// nothing yet: every table and every counter is as it was, and the connection is out of the
// transaction.
TEST_P(OfficeCopyOnBoth, AFailedImportLeavesTablesAndCountersAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(Fill(db));
  const std::string before = Everything(db);
  WriteFile(dir / "bad.txt",
            "\n#table=rabanim\n#seq=90\n#cols=rowid\tName\n20\tnew\n"
            "\n#table=man\n#seq=80\n#cols=rowid\tName\n30\tz\n30\tagain\n");
  for (ImportMode mode : {ImportMode::Append, ImportMode::Replace, ImportMode::Rebuild}) {
    ImportOptions options;
    options.mode = mode;
    options.restoreCounters = true;
    options.emptyTables = mode == ImportMode::Rebuild;
    ui.messages.clear();
    EXPECT_FALSE(ReadInterchangeFile(dir / "bad.txt", db, config, options).ok);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Everything(db), before);
    EXPECT_EQ(ui.messages.size(), 1u);
  }
  EXPECT_EQ(NextRowid(db, "man"), 51);
}

// A backup is a database file the single-user program opens with every row and counter, also
// when the data lives on the server.
TEST_P(OfficeCopyOnBoth, ABackupOpensAsADatabaseFileWithEveryRow) {
  ASSERT_NO_FATAL_FAILURE(Fill(db));
  ASSERT_TRUE(CopyDatabaseTo(Context(db), dir / "backup.db")) << db.LastError();
  ASSERT_TRUE(IsSoundDatabase(dir / "backup.db"));
  Dbase file;
  ASSERT_TRUE(file.Open(dir / "backup.db"));
  EXPECT_EQ(Cp1255ToUtf8(Everything(file)), kFilled);
  EXPECT_EQ(NextRowid(file, "man"), 51);
  // The tables are the single-user program's own (SQLite keeps a statement without its ";").
  const std::string statement = CreateTableStatement(config, "Table2");
  EXPECT_EQ(test::Rows(file, "select sql from sqlite_master where name = 'rabanim'"),
            statement.substr(0, statement.size() - 1) + "\n");
  EXPECT_TRUE(ui.messages.empty());
}

// Restore: the file's rows in place of every table's, rows the file lacks gone, its counters.
TEST_P(OfficeCopyOnBoth, RestorePutsAFilesRowsInPlace) {
  ASSERT_NO_FATAL_FAILURE(Fill(db));
  ASSERT_TRUE(CopyDatabaseTo(Context(db), dir / "backup.db"));
  ASSERT_TRUE(db.Execute(
      "delete from man where rowid = 3; insert into pairs(rowid, Status) values (60, 'later');"
      "update rabanim set Name = 'changed'"));
  ASSERT_TRUE(db.SetCounter("pairs", 70));
  ASSERT_TRUE(ReplaceDatabaseWith(Context(db), dir / "backup.db"));
  EXPECT_EQ(Cp1255ToUtf8(Everything(db)), kFilled);
  EXPECT_EQ(NextRowid(db, "man"), 51);
  // A file that is no database is refused with the data as it was.
  WriteFile(dir / "junk.db", "not a database");
  const std::string before = Everything(db);
  EXPECT_FALSE(ReplaceDatabaseWith(Context(db), dir / "junk.db"));
  EXPECT_EQ(Everything(db), before);
}

// Moving an office onto its server: every row, rowid and counter of the file; a server database
// that holds rows already is refused and left alone.
TEST_P(OfficeCopyOnBoth, MigrateMovesAFileOntoAnEmptyDatabase) {
  Dbase file;
  ASSERT_TRUE(file.Open(dir / "single.db"));
  CreateAllTables(config, file);
  ASSERT_NO_FATAL_FAILURE(Fill(file));
  file.Close();
  test::EngineDatabase target;
  ASSERT_NO_FATAL_FAILURE(OpenOther(target, GetParam(), "target.db"));
  ASSERT_TRUE(target.db.Execute("drop table pairs"));  // made by the move
  ASSERT_TRUE(MigrateToServer(Context(target.db), dir / "single.db"));
  EXPECT_EQ(Cp1255ToUtf8(Everything(target.db)), kFilled);
  EXPECT_EQ(NextRowid(target.db, "pairs"), 10);
  const std::string after = Everything(target.db);
  ui.messages.clear();
  EXPECT_FALSE(MigrateToServer(Context(target.db), dir / "single.db"));
  EXPECT_EQ(Everything(target.db), after);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find("man"), std::string::npos);
}

// Demonstration data with gaps in its numbers, moved as an office moves its file: every row of
// every table with its rowid, and every counter.
TEST_P(OfficeCopyOnBoth, MigrateOfDemoDataKeepsEveryRowidAndCounter) {
  WriteFile(dir / "demo.txt", Utf8ToCp1255(R"([General]
TablesCount=4
[Table0]
Name=man
Columns=3
Col0_Name=Name
Col1_Name=Family
Col2_Name=Status
Col2_Type=LIST
Col2_List=רווק|גרוש|אלמן|פרוד|נשוי
[Table1]
Name=woman
InheritedTableSection=Table0
[Table2]
Name=pairs
Columns=4
Col0_Name=ManId
Col0_Type=INTEGER
Col1_Name=WomanId
Col1_Type=INTEGER
Col2_Name=Status
Col3_Name=Important
[Table3]
Name=rabanim
Columns=1
Col0_Name=Name
)"));
  ASSERT_TRUE(config.Load(dir / "demo.txt"));
  Dbase file;
  ASSERT_TRUE(file.Open(dir / "demo.db"));
  CreateAllTables(config, file);
  std::string error;
  ASSERT_TRUE(FillDemoData(file, config, "t", {300, 300, 400, 5, 3}, &error)) << error;
  ASSERT_TRUE(
      file.Execute("delete from man where rowid % 7 = 0; delete from pairs where rowid > 390"));
  test::EngineDatabase target;
  ASSERT_NO_FATAL_FAILURE(OpenOther(target, GetParam(), "target.db"));
  ASSERT_TRUE(MigrateToServer(Context(target.db), dir / "demo.db"));
  for (const char* table : {"man", "woman", "pairs", "rabanim"}) {
    SCOPED_TRACE(table);
    const std::string all = std::string("select * from ") + table + " order by rowid";
    EXPECT_EQ(test::Rows(target.db, all), test::Rows(file, all));
    EXPECT_GT(file.Counter(table), 0);
    EXPECT_EQ(target.db.Counter(table), file.Counter(table));
  }
  EXPECT_EQ(NextRowid(target.db, "pairs"), 401);
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
