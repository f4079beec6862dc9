// Backups, restore and the rebuild of the database: names, refusals, the confirmation, the round
// trip through the interchange file, and a rebuild killed at any moment.
#include "maintenance/rebuild.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

constexpr char kRebuildConfig[] = R"([General]
TablesCount=2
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
)";

class MaintenanceTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override {
    MakeDataFolders("data");
    ASSERT_NO_FATAL_FAILURE(LoadConfig(kRebuildConfig, "prog/c.txt"));
    ASSERT_NO_FATAL_FAILURE(OpenDatabase(test::Engine::File, "data/dbase.db"));
    CreateAllTables(config, db);
  }
  MaintenanceContext Context() { return ConfiguredDatabase::Context(db, "data"); }
  // men persons (every third height unknown) and a proposal for every other one; some deleted,
  // and the counter of man above its largest rowid.
  void Fill(int men) {
    std::string sql = "begin;";
    for (int i = 1; i <= men; ++i)
      sql += Format(
          "insert into man(star, crtime, modtime, creator, Name, Height, Notes) "
          "values(%d, %d, %d, 'c', 'name %d', %s, %s);",
          i % 2, 1000 + i, 2000 + i, i, i % 3 ? std::to_string(150 + i % 50).c_str() : "null",
          i % 5 ? "'n'" : "null");
    sql +=
        "insert into pairs(star, crtime, modtime, creator, ManId, Status) "
        "select 0, crtime, modtime, 'c', rowid, 'open' from man where rowid % 2 = 1;"
        "delete from man where rowid % 7 = 0; insert into man(rowid, Name) values(5000, 'top');"
        "delete from man where rowid = 5000; commit";
    ASSERT_TRUE(db.Execute(sql)) << db.LastError();
    // As an import sets it: the server's counter does not follow a row numbered by hand.
    ASSERT_TRUE(db.SetCounter("man", 5000)) << db.LastError();
  }
  // Every row of every table, the unknown heights and the counters.
  std::string Dump(Dbase& from) {
    return test::Rows(from,
                      "select * from man order by rowid; select * from pairs order by rowid;"
                      "select count(*) from man where Height is null") +
           "counters " + std::to_string(from.Counter("man")) + " " +
           std::to_string(from.Counter("pairs"));
  }

  const std::string dbPath = dir / "data/dbase.db";
};

using test::Engine;

// The same on the office's server, a fresh database of its own in place of the file.
class MaintenanceOnBoth : public MaintenanceTest, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    if (GetParam() == Engine::File) return;
    QV_SKIP_WITHOUT_SERVER(GetParam());
    ASSERT_NO_FATAL_FAILURE(OpenDatabase(Engine::Server));
    CreateAllTables(config, db);
  }
};

INSTANTIATE_TEST_SUITE_P(Engines, MaintenanceOnBoth, test::BothEngines(), test::EngineName);

TEST_F(MaintenanceTest, BackupNamesAndTheExternalBackupsPlace) {
  // Eight hexadecimal digits of the time: the same second gives the same name.
  EXPECT_EQ(BackupPath("/b", "UserBackup", 0x5f00000a), "/b/UserBackup_5f00000a.db");
  EXPECT_EQ(BackupPath("/b", "UserBackup", 0x5f00000a), BackupPath("/b", "UserBackup", 0x5f00000a));
  EXPECT_LT(BackupPath("/b", "UserBackup", 0x0f), BackupPath("/b", "UserBackup", 0x10));
  EXPECT_EQ(ExternalBackupName("dbase_backup", 0x1234), "dbase_backup_00001234.db");

  const std::string path = BackupWithPrefix(Context(), "UserBackup");
  ASSERT_FALSE(path.empty());
  EXPECT_TRUE(IsSoundDatabase(path));
  EXPECT_EQ(fs::path(path).parent_path(), dir.Path() / "data/Backups");

  struct Case {
    std::string chosen;
    bool refused;
  };
  const std::string prog = dir / "prog";
  for (const Case& c : {Case{prog + "/x.db", true}, Case{prog + "/./x.db", true},
                        Case{prog + "/sub/x.db", false}, Case{dir / "x.db", false}}) {
    SCOPED_TRACE(c.chosen);
    fs::create_directories(fs::path(c.chosen).parent_path());
    ui.messages.clear();
    EXPECT_EQ(ExternalBackup(Context(), c.chosen), !c.refused);
    EXPECT_EQ(fs::exists(c.chosen), !c.refused);
    if (c.refused) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text, Utf8ToCp1255("הפעולה נכשלה - לא ניתן לשמור בספריה זו!"));
    }
  }
  EXPECT_TRUE(IsInProgramFolder("/opt/Quorvane/x.db", "/opt/quorvane/"));
  EXPECT_FALSE(ExternalBackup(Context(), dir / "missing/x.db"));
  EXPECT_EQ(ui.messages.back().text, Utf8ToCp1255("אירעה שגיאה ופעולת השמירה נכשלה !!"));

  // The first mounted folder under /media/USER, else /run/media/USER, else none.
  const std::string root = dir / "root";
  EXPECT_EQ(RemovableDriveFolder("me", root), "");
  fs::create_directories(root + "/run/media/me/STICK");
  EXPECT_EQ(RemovableDriveFolder("me", root), root + "/run/media/me/STICK");
  fs::create_directories(root + "/media/me/B");
  fs::create_directories(root + "/media/me/A");
  EXPECT_EQ(RemovableDriveFolder("me", root), root + "/media/me/A");
  EXPECT_EQ(RemovableDriveFolder("other", root), "");
}

TEST_F(MaintenanceTest, DestructiveCommandsNeedYesWithControlAndShiftHeld) {
  struct Case {
    Answer answer;
    bool control, shift, confirmed, refusalShown;
  };
  const Case cases[] = {{Answer::Yes, true, true, true, false},
                        {Answer::Yes, true, false, false, true},
                        {Answer::Yes, false, true, false, true},
                        {Answer::No, true, true, false, false}};
  for (const Case& c : cases) {
    ui.messages.clear();
    ui.answers = {c.answer};
    ui.control = c.control;
    ui.shift = c.shift;
    EXPECT_EQ(ConfirmDestructive(DestructiveCommand::RestoreFromBackups), c.confirmed);
    ASSERT_EQ(ui.messages.size(), c.refusalShown ? 2u : 1u);
    EXPECT_NE(ui.messages[0].text.find("CTRL+SHIFT"), std::string::npos);
    if (c.refusalShown) {
      EXPECT_EQ(ui.messages[1].text, Utf8ToCp1255("הפעולה לא בוצעה עקב אי לחיצה על המקשים שפורטו"));
    }
  }
}

// Emptying a table asks with the table's name and wants Control held as Yes is given; without
// it nothing more is said. Appending a file to the current table is a plain Yes/No question.
TEST_F(MaintenanceTest, EmptyTableWantsYesWithControlAndAppendWantsYes) {
  struct Case {
    Answer answer;
    bool control, confirmed;
  };
  const Case cases[] = {
      {Answer::Yes, true, true}, {Answer::Yes, false, false}, {Answer::No, true, false}};
  for (const Case& c : cases) {
    ui.messages.clear();
    ui.answers = {c.answer};
    ui.control = c.control;
    EXPECT_EQ(ConfirmEmptyTable("man"), c.confirmed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);
    EXPECT_NE(ui.messages[0].text.find("'man'"), std::string::npos);
    EXPECT_NE(ui.messages[0].text.find("CTRL"), std::string::npos);

    ui.messages.clear();
    ui.answers = {c.answer};
    EXPECT_EQ(ConfirmAppendToTable(), c.answer == Answer::Yes);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);
  }
}

// Replacing the current table: after a backup the table holds exactly the file's rows for it,
// the other tables untouched. A file with none of its rows, or one that fails part way, leaves
// every table as it was; the first is told in its own words.
TEST_F(MaintenanceTest, ReplacingATableTakesTheFilesRowsOrLeavesItAsItWas) {
  const std::string men = "insert into man(rowid, Name) values(1, 'old'), (2, 'older');";
  const std::string pairs = "\n#table=pairs\n#seq=0\n#cols=rowid\tStatus\n7\tfrom file\n";
  struct Case {
    const char* name;
    std::string file;
    bool ok;
    const char* manAfter;
    const char* told;  // a piece of the one message, or none
  };
  const Case cases[] = {
      {"rows", "\n#table=man\n#seq=0\n#cols=rowid\tName\n5\tnew\n6\tnewer\n" + pairs, true,
       "5|new\n6|newer\n", nullptr},
      {"no block", pairs, false, "1|old\n2|older\n", "אין שורות לטבלה man"},
      {"empty block", "\n#table=man\n#seq=0\n#cols=rowid\tName\n\t\n" + pairs, false,
       "1|old\n2|older\n", "אין שורות לטבלה man"},
      {"failing row", "\n#table=man\n#seq=0\n#cols=rowid\tName\n5\tnew\n5\tagain\n", false,
       "1|old\n2|older\n", "line 6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(db.Execute("delete from man; delete from pairs;" + men +
                           "insert into pairs(rowid, Status) values(1, 'kept')"));
    fs::remove_all(dir.Path() / "data/Backups");
    fs::create_directories(dir.Path() / "data/Backups");
    ui.messages.clear();
    WriteFile(dir / "file.txt", c.file);
    const MaintenanceOutcome outcome =
        ImportWithBackup(Context(), ImportMode::Replace, dir / "file.txt", "man");
    EXPECT_EQ(outcome.ok, c.ok);
    EXPECT_FALSE(outcome.backupPath.empty());
    EXPECT_EQ(test::Rows(db, "select rowid, Name from man order by rowid"), c.manAfter);
    EXPECT_EQ(QueryFirstValue(db, "select group_concat(Status) from pairs"), "kept");
    if (!c.told) {
      EXPECT_TRUE(ui.messages.empty());
      continue;
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find(c.told), std::string::npos)
        << Cp1255ToUtf8(ui.messages[0].text);
  }
}

TEST_F(MaintenanceTest, RestoreRefusesANonDatabaseAndBacksUpFirst) {
  ASSERT_TRUE(db.Execute("insert into man(Name) values('current')"));
  WriteFile(dir / "not.db", "SQLite format 3 but not really");
  EXPECT_FALSE(RestoreDatabaseFrom(Context(), dir / "not.db", true).ok);
  EXPECT_TRUE(test::FolderNames(dir.Path() / "data/Backups").empty());  // refused before the copy

  {
    Dbase other;
    ASSERT_TRUE(other.Open(dir / "other.db"));
    CreateAllTables(config, other);
    ASSERT_TRUE(other.Execute("insert into man(Name) values('restored')"));
  }
  for (bool restart : {true, false}) {
    const MaintenanceOutcome outcome = RestoreDatabaseFrom(Context(), dir / "other.db", restart);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.restartNeeded, restart);
    EXPECT_EQ(fs::path(outcome.backupPath).filename().string().rfind("BackupBeforeRestore_", 0),
              0u);
    if (restart) {
      Dbase copy;
      ASSERT_TRUE(copy.Open(outcome.backupPath));
      EXPECT_EQ(QueryFirstValue(copy, "select Name from man"), "current");
    }
    EXPECT_EQ(QueryFirstValue(db, "select Name from man"), "restored");
  }
}

TEST_P(MaintenanceOnBoth, RebuildKeepsEveryRowNumberAndCounterAndAddsColumns) {
  Fill(300);
  const std::string before = Dump(db);
  const std::string numbers = test::Rows(db, "select rowid from man order by rowid");
  ASSERT_TRUE(ExportAllTables(dir / "first.txt", db, config));

  // Every stage reports its progress to the caller's function, each to its end.
  ui.progress.clear();
  MaintenanceContext ctx = Context();
  std::vector<std::pair<int64_t, int64_t>> progress;
  ctx.progress = [&](int64_t done, int64_t total) {
    progress.emplace_back(done, total);
    return true;
  };
  MaintenanceOutcome outcome = RebuildDatabase(ctx);
  ASSERT_TRUE(outcome.ok);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().first, progress.back().second);
  EXPECT_TRUE(ui.progress.empty());
  EXPECT_TRUE(outcome.restartNeeded);
  EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
  EXPECT_EQ(fs::path(outcome.backupPath).parent_path(), dir.Path() / "data/Backups/AutoBackups");
  EXPECT_TRUE(fs::exists(dir / "data/temp/TempExportForRebuild.txt"));
  // Every row, every unknown height and every counter (5000 above the largest rowid) is kept,
  // and the dump of the rebuilt database is the dump of the old one.
  EXPECT_EQ(Dump(db), before);
  ASSERT_TRUE(ExportAllTables(dir / "second.txt", db, config));
  EXPECT_EQ(ReadFile(dir / "second.txt"), ReadFile(dir / "first.txt"));

  // A column added to the configuration: same records, same numbers, the new column empty.
  config.SetString("Table0", "Columns", "4");
  config.SetString("Table0", "Col3_Name", "Added");
  config.SetString("Table0", "Col3_Type", "numeric");
  ASSERT_TRUE(RebuildDatabase(Context()).ok);
  EXPECT_EQ(test::Rows(db, "select rowid from man order by rowid"), numbers);
  EXPECT_EQ(QueryFirstInt(db, "select count(*) from man where Added is not null"), 0);
  EXPECT_EQ(QueryFirstValue(db, "select Name from man where rowid = 8"), "name 8");
  ASSERT_TRUE(db.Execute("insert into man(Name) values('next')"));
  EXPECT_EQ(db.LastInsertRowid(), 5001);
}

// Another program writing while the database is rebuilt is refused or kept, never written into
// the file about to be replaced: one that tries at every step of the rebuild, and one that waits
// for the lock as long as it takes.
TEST_F(MaintenanceTest, AnotherProgramsWriteDuringARebuildIsRefusedOrKept) {
  Fill(300);
  sqlite3* other = nullptr;
  sqlite3* waiting = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &waiting), SQLITE_OK);
  sqlite3_busy_timeout(waiting, 60000);
  auto insert = [](sqlite3* into, const std::string& name) {
    return sqlite3_exec(into, ("insert into man(Name) values('" + name + "')").c_str(), nullptr,
                        nullptr, nullptr);
  };
  std::vector<std::string> committed;
  int refused = 0;
  std::thread waiter;
  int waiterRc = SQLITE_OK;
  MaintenanceContext ctx = Context();
  ctx.progress = [&](int64_t, int64_t) {
    const std::string name = "other " + std::to_string(committed.size() + refused);
    if (insert(other, name) == SQLITE_OK) {
      committed.push_back(name);
    } else if (++refused == 1) {
      waiter = std::thread([&] { waiterRc = insert(waiting, "waiting"); });
    }
    return true;
  };
  const MaintenanceOutcome outcome = RebuildDatabase(ctx);
  if (waiter.joinable()) waiter.join();
  sqlite3_close(other);
  sqlite3_close(waiting);
  ASSERT_TRUE(outcome.ok);
  EXPECT_GT(refused, 0);
  for (const std::string& name : committed)
    EXPECT_EQ(CountRows(db, "man", "Name = '" + name + "'"), 1) << name << " was lost";
  if (refused > 0) {
    EXPECT_EQ(CountRows(db, "man", "Name = 'waiting'"), waiterRc == SQLITE_OK ? 1 : 0)
        << "the waiting writer got " << sqlite3_errstr(waiterRc);
  }
}

// Made again as the configuration stands: no rows, its counter from the start, a column the
// configuration added.
TEST_P(MaintenanceOnBoth, ATableEmptiedCompletelyIsBackedUpFirstAndMadeAgain) {
  Fill(20);
  config.SetString("Table0", "Columns", "4");
  config.SetString("Table0", "Col3_Name", "Added");
  ASSERT_TRUE(EmptyTableCompletely(Context(), "man"));
  EXPECT_EQ(CountRows(db, "man", ""), 0);
  EXPECT_GT(CountRows(db, "pairs", ""), 0);
  EXPECT_EQ(db.Counter("man"), 0);
  ASSERT_TRUE(db.Execute("insert into man(Name, Added) values('first', 'a')")) << db.LastError();
  EXPECT_EQ(db.LastInsertRowid(), 1);
  const std::vector<std::string> backups = test::FolderNames(dir / "data/Backups");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].rfind("BackupBeforeDeleteTable", 0), 0u) << backups[0];
  Dbase copy;
  ASSERT_TRUE(copy.Open(dir / ("data/Backups/" + backups[0])));
  EXPECT_GT(CountRows(copy, "man", ""), 0);
}

TEST_F(MaintenanceTest, AFailedRebuildLeavesTheDatabaseAsItWas) {
  Fill(20);
  // Another program in the middle of a write: the rebuild says so and leaves its write be.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(dbPath.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "begin immediate; insert into man(Name) values('other')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  MaintenanceOutcome busy = RebuildDatabase(Context());
  EXPECT_EQ(sqlite3_exec(other, "commit", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  EXPECT_FALSE(busy.ok);
  EXPECT_FALSE(busy.restartNeeded);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            Utf8ToCp1255("בסיס הנתונים תפוס בידי תכנית אחרת - סגור אותה ונסה שוב. הנתונים "
                         "הקיימים לא השתנו"));
  EXPECT_EQ(CountRows(db, "man", "Name = 'other'"), 1);
  ui.messages.clear();

  const std::string before = Dump(db);
  // From a file whose second row cannot be inserted: nothing is swapped in, no restart.
  WriteFile(dir / "bad.txt", "\n#table=man\n#seq=9\n#cols=rowid\tName\n1\tok\nx\tbad\n");
  MaintenanceOutcome outcome = RebuildDatabase(Context(), dir / "bad.txt");
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.restartNeeded);
  EXPECT_TRUE(Dump(db) == before);
  // No backup, no rebuild.
  fs::remove_all(dir.Path() / "data/Backups");
  WriteFile(dir / "data/Backups", "a file where the folder should be");
  ui.messages.clear();
  outcome = RebuildDatabase(Context());
  EXPECT_FALSE(outcome.ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, Utf8ToCp1255("הפעולה נכשלה עקב חוסר יכולת לבצע גיבוי מקדים!"));
  EXPECT_FALSE(fs::exists(dir / "data/temp/TempExportForRebuild.txt"));
  EXPECT_TRUE(Dump(db) == before);
}

// A rebuild, an import or a restore killed at any moment leaves a sound database holding all of
// the old data or all of the new. The rebuild and the restored file add a column, the import a
// row for each, so the two states can be told apart.
TEST_F(MaintenanceTest, KilledAtAnyMomentTheDatabaseIsOldOrNewAndWhole) {
  Fill(4000);
  const int menBefore = QueryFirstInt(db, "select count(*) from man");
  db.Close();
  fs::copy_file(dbPath, dir / "pristine.db");
  std::string rows = "\n#table=man\n#seq=0\n#cols=Name\n";
  for (int i = 0; i < menBefore; ++i) rows += "imported " + std::to_string(i) + "\n";
  WriteFile(dir / "rows.txt", rows);
  ConfigFile grown = config;
  grown.SetString("Table0", "Columns", "4");
  grown.SetString("Table0", "Col3_Name", "Added");
  fs::copy_file(dir / "pristine.db", dir / "restored.db");
  {
    Dbase restored;
    ASSERT_TRUE(restored.Open(dir / "restored.db"));
    ASSERT_TRUE(restored.Execute("alter table man add column Added"));
  }
  enum Kind { kRebuild, kImport, kRestore };

  // Runs the operation in a child on a fresh copy, killed after delay (none: to its end).
  auto run = [&](Kind kind, std::optional<std::chrono::microseconds> delay) {
    fs::copy_file(dir / "pristine.db", dbPath, fs::copy_options::overwrite_existing);
    fs::remove(dbPath + "-journal");
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
      Dbase own;
      own.Open(dbPath);
      MaintenanceContext ctx{own,
                             kind == kRebuild ? grown : config,
                             dir / "data/Backups",
                             dir / "data/temp",
                             dir / "prog",
                             "stamp",
                             false,
                             {}};
      const bool ok =
          kind == kRebuild ? RebuildDatabase(ctx).ok
          : kind == kImport
              ? ImportInterchangeFile(ctx, ImportMode::Append, dir / "rows.txt", "", false).ok
              : RestoreDatabaseFrom(ctx, dir / "restored.db", true).ok;
      _exit(ok ? 0 : 1);
    }
    if (delay) {
      std::this_thread::sleep_for(*delay);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
  };

  for (const Kind kind : {kRebuild, kImport, kRestore}) {
    SCOPED_TRACE(kind);
    const bool rebuild = kind != kImport;  // the new state has the column, and the same rows
    const std::chrono::microseconds whole = run(kind, std::nullopt);
    int sawOld = 0, sawNew = 0;
    // From at once to twice the time the whole run took: a loaded machine may be slower.
    for (int step = 0; step <= 12; ++step) {
      run(kind, whole * step / 6);
      Dbase after;
      ASSERT_TRUE(after.Open(dbPath));
      EXPECT_EQ(QueryFirstValue(after, "pragma integrity_check"), "ok") << step;
      const int men = QueryFirstInt(after, "select count(*) from man");
      const bool added = QueryFirstInt(after,
                                       "select count(*) from pragma_table_info('man') "
                                       "where name = 'Added'") == 1;
      const bool isNew = rebuild ? added : men == 2 * menBefore;
      EXPECT_TRUE(men == menBefore || (!rebuild && isNew)) << step << ": " << men;
      ++(isNew ? sawNew : sawOld);
    }
    // The delays reach both sides of the swap (of the commit for the import).
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
  }
}

}  // namespace
}  // namespace qv
