// quorvane-cli as scripts use it: the built binary run in a private folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Result {
  int code;
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // Runs quorvane-cli with a private program folder, data folder and HOME, on the server when
  // the fixture has one.
  Result Run(const std::string& args) {
    const std::string command = "HOME='" + (dir / "home") +
                                "' " QV_BIN_DIR "/quorvane-cli --program-dir '" + (dir / "prog") +
                                "' --data-dir '" + (dir / "data") + "' " +
                                (server.empty() ? "" : "--server '" + server + "' ") + args +
                                " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"),
            ReadFile(dir / "err")};
  }
  void SetUp() override { std::filesystem::create_directories(dir.Path() / "prog"); }
  TempDir dir;
  std::string server;  // the office's server the tool works on; empty for the file
};

// The SQL console and the list of a view on the database file and on a fresh database of the test
// server: the statements run are the database's own, and so are its messages.
class SqlOnBothTest : public CliTest, public ::testing::WithParamInterface<test::Backend> {
 protected:
  void SetUp() override {
    CliTest::SetUp();
    if (GetParam() == test::Backend::File) return;
    if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
    database_.emplace();
    server = database_->Connection();
    ASSERT_FALSE(server.empty());
  }
  bool OnServer() const { return GetParam() == test::Backend::Server; }
  // The engine's words for a table that is not there.
  const char* NoSuchTable() const {
    return OnServer() ? "relation \"missing\" does not exist" : "no such table: missing";
  }

 private:
  std::optional<test::ServerDatabase> database_;
};

INSTANTIATE_TEST_SUITE_P(Backends, SqlOnBothTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

TEST_P(SqlOnBothTest, SqlPrintsRowsInUtf8) {
  const std::string hex = OnServer() ? "upper(encode(convert_to(a, 'UTF8'), 'hex'))" : "hex(a)";
  const Result r =
      Run("sql \"create table t(a text)\" \"insert into t values('שלום')\" \"select a, " + hex +
          " h from t\"");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "a\th\nשלום\tD7A9D79CD795D79D\n");
  EXPECT_EQ(std::filesystem::exists(dir / "data/dbase.db"), !OnServer());
}

TEST_P(SqlOnBothTest, SqlErrorsGoToStderrWithExitOne) {
  for (const char* statement :
       {"select * from missing", "insert into missing values(1)", "selec 1"}) {
    const Result r = Run(std::string("sql \"") + statement + "\"");
    EXPECT_EQ(r.code, 1) << statement;
    EXPECT_FALSE(r.err.empty()) << statement;
  }
  EXPECT_NE(Run("sql \"select * from missing\"").err.find(NoSuchTable()), std::string::npos);
}

// Several statements in one argument run in order, each printed as it would be alone; the first
// that fails stops the run with the database's message on stderr, the statements before it kept.
TEST_P(SqlOnBothTest, SqlRunsEveryStatementOfAnArgumentInOrder) {
  struct Case {
    std::string args;
    int code;
    const char* out;
    std::string err;    // a part of stderr; "" for none at all
    const char* after;  // what t holds afterwards
  } cases[] = {
      {"\"insert into t values(1); select a from t; insert into t values(2); "
       "select count(*) n from t\"",
       0, "a\n1\nn\n2\n", "", "1,2"},
      {"\"select 'א' x; select 'ב' y;\" \"select 3 z\"", 0, "x\nא\ny\nב\nz\n3\n", "", ""},
      {"\"insert into t values('שלום'); select a, length(a) n from t; -- the end\"", 0,
       "a\tn\nשלום\t4\n", "", "שלום"},
      {"\";;  ; select 1 one ;\"", 0, "one\n1\n", "", ""},
      {"\"insert into t values(5); selec 6; insert into t values(7)\"", 1, "", "syntax error", "5"},
      {"\"select a from t; select * from missing; insert into t values(8)\" \"insert into t "
       "values(9)\"",
       1, "a\n", NoSuchTable(), ""},
      // A statement that fails as it runs, not as it is read.
      {OnServer() ? "\"insert into t values(10); insert into t values(1 / 0)\""
                  : "\"insert into t values(10); insert into t values(abs(-9223372036854775808))\"",
       1, "", OnServer() ? "division by zero" : "integer overflow", "10"},
  };
  const std::string all = OnServer() ? "string_agg(a, ',' order by a)" : "group_concat(a)";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_EQ(Run("sql \"drop table if exists t\" \"create table t(a text)\"").code, 0);
    const Result r = Run("sql " + c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.out);
    if (!c.err.empty()) {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.err, "");
    }
    EXPECT_EQ(Run("sql \"select " + all + " g from t\"").out, "g\n" + std::string(c.after) + "\n");
  }
}

// A view's statement that the database refuses is reported with its reason; a data view without
// a table is refused before any statement is made.
TEST_P(SqlOnBothTest, QueryTellsWhyAViewCannotBeListed) {
  WriteFile(dir / "prog/QuorvaneConfig.txt",
            "[General]\r\nTablesCount=1\r\nViewsSize=3\r\n"
            "[Table0]\r\nName=t\r\nColumns=1\r\nCol0_Name=a\r\n"
            "[View_0]\r\nDbName=t\r\nRelevantColumns=t.rowid rowid, t.nosuch nosuch\r\n"
            "[View_1]\r\nName=x\r\nRelevantColumns=rowid\r\n"
            "[View_2]\r\nDbName=undeclared\r\n");
  struct Case {
    const char* args;
    int code;
    const char* err;
  } cases[] = {
      {"query 0", 1, OnServer() ? "column t.nosuch does not exist" : "no such column: t.nosuch"},
      {"query 1", 2, "DbName"},
      {"query 1 --sql", 2, "DbName"},
      {"query 2", 2, "undeclared"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.code, c.code) << c.args;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.args;
  }
}

// Locking or unlocking a configuration file only rewrites that file: the tool makes no data
// folder and no database for it, and needs no configuration of its own.
TEST_F(CliTest, ConfigLockTouchesNothingButTheFile) {
  const std::string config = "[General]\r\nProjectName=Proj\r\n";
  WriteFile(dir / "other.txt", config);
  for (const char* action : {"lock", "unlock"}) {
    const Result r = Run(std::string("config ") + action + " '" + (dir / "other.txt") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_EQ(ReadFile(dir / "other.txt"), config);
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
  EXPECT_FALSE(std::filesystem::exists(dir / "home"));
  EXPECT_EQ(Run("config lock '" + (dir / "missing.txt") + "'").code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

// Renumbering the column keys of one section leaves the other sections as they were.
TEST_F(CliTest, ConfigRenumberRenumbersOneSection) {
  WriteFile(dir / "c.txt",
            "[Table0]\r\nCol4_Name=a\r\nCol4_Type=text\r\n\r\nCol9_Name=b\r\n"
            "[Table1]\r\nCol7_Name=c\r\n\r\nCol2_Name=d\r\n");
  const Result r = Run("config renumber '" + (dir / "c.txt") + "' --section Table1");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "c.txt"),
            "[Table0]\r\nCol4_Name=a\r\nCol4_Type=text\r\n\r\nCol9_Name=b\r\n"
            "[Table1]\r\nCol7_Name=c\r\n\r\nCol8_Name=d\r\n");
  EXPECT_EQ(Run("config renumber '" + (dir / "c.txt") + "' --section None").code, 1);
  // --trace shows the statements run, as the console's trace does.
  const Result traced = Run("sql --trace \"create table tr(a, b)\"");
  EXPECT_EQ(traced.code, 0) << traced.err;
  EXPECT_NE(traced.err.find("Exec2: create table tr (a,   b) "), std::string::npos) << traced.err;
}

// A whole file is renumbered section by section, each from its own first key, whatever line
// ends it has; the shipped configuration is numbered so already and comes out as it went in.
TEST_F(CliTest, ConfigRenumberNumbersEachSectionFromItsOwnFirstKey) {
  struct Case {
    const char* name;
    std::string before, after;
  } cases[] = {
      {"CR LF",
       "// x\r\n[T0]\r\nCol4_Name=a\r\nCol4_Type=text\r\n\r\nCol9_Name=b\r\n"
       "[T1]\r\nCol0_Name=c\r\n\r\nCol2_Name=d\r\n",
       "// x\r\n[T0]\r\nCol4_Name=a\r\nCol4_Type=text\r\n\r\nCol5_Name=b\r\n"
       "[T1]\r\nCol0_Name=c\r\n\r\nCol1_Name=d\r\n"},
      {"CR", "[T0]\rCol4_Name=a\rCol4_Type=text\r\rCol9_Name=b\r [T1]\rCol0_Name=c\r\rCol7_Name=d",
       "[T0]\r\nCol4_Name=a\r\nCol4_Type=text\r\n\r\nCol5_Name=b\r\n [T1]\r\nCol0_Name=c\r\n"
       "\r\nCol1_Name=d\r\n"},
      {"shipped", ReadFile(QV_BIN_DIR "/QuorvaneConfig.txt"),
       ReadFile(QV_BIN_DIR "/QuorvaneConfig.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir / "c.txt", c.before);
    const Result r = Run("config renumber '" + (dir / "c.txt") + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string after = ReadFile(dir / "c.txt");
    const auto differ = std::mismatch(after.begin(), after.end(), c.after.begin(), c.after.end());
    EXPECT_TRUE(after == c.after) << "differs at byte " << differ.first - after.begin() << ": "
                                  << after.substr(differ.first - after.begin(), 80);
  }
  // One section of a file with CR line ends.
  WriteFile(dir / "c.txt", "[T0]\rCol4_Name=a\r\rCol9_Name=b\r[T1]\rCol3_Name=c\r\rCol7_Name=d\r");
  ASSERT_EQ(Run("config renumber '" + (dir / "c.txt") + "' --section t1").code, 0);
  EXPECT_EQ(ReadFile(dir / "c.txt"),
            "[T0]\rCol4_Name=a\r\rCol9_Name=b\r[T1]\rCol3_Name=c\r\n\r\nCol4_Name=d\r\n");
}

// The configuration's database file name and the file's own schema table.
TEST_F(CliTest, LockedConfigurationStartsLikeThePlainOneAndUnlocksByteForByte) {
  const std::string config =
      "[General]\r\nProjectName=Proj\r\nDbaseFileName=main.db   // "
      "הערה\r\n\r\n[View_0]\r\nName=שם\r\n";
  WriteFile(dir / "prog/QuorvaneConfig.txt", config);
  const std::string query = "sql \"select name from sqlite_master\"";
  ASSERT_EQ(Run("sql \"create table plain_start(a)\"").code, 0);
  ASSERT_EQ(Run("config lock '" + (dir / "prog/QuorvaneConfig.txt") + "'").code, 0);
  const std::string locked = ReadFile(dir / "prog/QuorvaneConfig.txt");
  EXPECT_NE(locked, config);
  EXPECT_EQ(locked.find("General"), std::string::npos);
  // With the locked file the tool still finds DbaseFileName: the table lands in main.db.
  EXPECT_EQ(Run("sql \"create table locked_start(a)\"").code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data/main.db"));
  ASSERT_EQ(Run("config unlock '" + (dir / "prog/QuorvaneConfig.txt") + "'").code, 0);
  EXPECT_EQ(ReadFile(dir / "prog/QuorvaneConfig.txt"), config);
  EXPECT_EQ(Run(query).out, "name\nplain_start\nlocked_start\n");
}

// The file's own copy, which carries a table the configuration does not name; the server's copy
// of the configured tables is tested with the shipped configuration.
TEST_F(CliTest, BackupMakesAWorkingCopy) {
  ASSERT_EQ(Run("sql \"create table t(a)\" \"insert into t values(42)\"").code, 0);
  const Result r = Run("backup --to '" + (dir / "copy.db") + "'");
  EXPECT_EQ(r.code, 0) << r.err;
  std::filesystem::copy_file(dir / "copy.db", dir / "data/copy.db");
  EXPECT_EQ(Run("-n copy.db sql \"select a from t\"").out, "a\n42\n");
  EXPECT_EQ(Run("backup --to '" + (dir / "missing/copy.db") + "'").code, 1);
}

// Another program's lock on the file: the file's own.
TEST_F(CliTest, BackupGivesUpOnABusyDatabaseAfterWaitSeconds) {
  // Start-up waits its own short while; the copy waits as long as --wait says.
  WriteFile(dir / "prog/QuorvaneConfig.txt", "[General]\r\nBusyTimeoutMs=200\r\n");
  ASSERT_EQ(Run("sql \"create table t(a)\"").code, 0);
  {
    test::ExclusiveLock otherProgram(dir / "data/dbase.db");
    const auto start = std::chrono::steady_clock::now();
    const Result r = Run("backup --to '" + (dir / "copy.db") + "' --wait 1");
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find("תפוס בידי תכנית אחרת כבר 1 שניות"), std::string::npos) << r.err;
    EXPECT_GE(took, std::chrono::seconds(1));
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_FALSE(std::filesystem::exists(dir / "copy.db"));
  }
  EXPECT_EQ(Run("backup --wait 0 --to '" + (dir / "copy.db") + "'").code, 0);
  for (const char* args : {"--to x --wait", "--to x --wait -1", "--to x --wait soon", "--wait 5"})
    EXPECT_EQ(Run(std::string("backup ") + args).code, 2) << args;
  EXPECT_NE(Run("--help").out.find("--wait SECONDS"), std::string::npos);
}

TEST_F(CliTest, HelpVersionAndUsageErrors) {
  const Result version = Run("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "quorvane-cli " QV_VERSION "\n");
  const Result help = Run("--help");
  EXPECT_EQ(help.code, 0);
  for (const char* command : {"sql", "backup", "config"})
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
  EXPECT_EQ(Run("nosuchcommand").code, 2);
  EXPECT_EQ(Run("config lock").code, 2);
}

// The program tells the project's version as the tool does, without a display and without
// starting up (no folder is made).
TEST(Version, TheProgramTellsItWithoutStarting) {
  TempDir dir;
  const std::string command = "cd '" + dir.Path().string() + "' && env -u DISPLAY -u " +
                              "WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME='" + (dir / "home") +
                              "' timeout 20 " QV_BIN_DIR "/quorvane --version >'" + (dir / "out") +
                              "' 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadFile(dir / "out");
  EXPECT_EQ(ReadFile(dir / "out"), "quorvane " QV_VERSION "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / "home"));
}

// An installed tool: in <prefix>/bin it finds its files in <prefix>/share/quorvane from any
// folder, reads the user's copy of the configuration first, and leaves the installed one alone,
// saying where the copy goes.
TEST(InstalledCli, FindsItsProgramFolderAndReadsTheUsersCopyFirst) {
  namespace fs = std::filesystem;
  TempDir dir;
  for (const char* folder : {"usr/bin", "usr/share/quorvane", "home", "elsewhere"})
    fs::create_directories(dir.Path() / folder);
  fs::copy_file(QV_BIN_DIR "/quorvane-cli", dir.Path() / "usr/bin/quorvane-cli");
  const std::string installed = dir / "usr/share/quorvane/QuorvaneConfig.txt";
  const std::string shipped = "[General]\r\nProjectName=Installed\r\n";
  WriteFile(installed, shipped);
  const auto run = [&](const std::string& args) {
    const std::string command = "cd '" + (dir / "elsewhere") + "' && env -u XDG_CONFIG_HOME " +
                                "-u XDG_DOCUMENTS_DIR HOME='" + (dir / "home") + "' '" +
                                (dir / "usr/bin/quorvane-cli") + "' " + args + " >'" +
                                (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"),
                  ReadFile(dir / "err")};
  };
  EXPECT_EQ(run("sql \"select 1\"").code, 0);
  EXPECT_TRUE(fs::exists(dir.Path() / "home/Documents/Installed/dbase.db"));

  const std::string copy = dir / "home/.config/quorvane/QuorvaneConfig.txt";
  for (const char* command : {"config renumber ", "config lock "}) {
    const Result r = run(command + ("'" + installed + "'"));
    EXPECT_EQ(r.code, 1) << command;
    EXPECT_NE(r.err.find("cp '" + installed + "' '" + copy + "'"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(installed), shipped) << command;
  }

  fs::create_directories(dir.Path() / "home/.config/quorvane");
  WriteFile(copy, "[General]\r\nProjectName=Mine\r\n");
  EXPECT_EQ(run("config lock '" + copy + "'").code, 0);
  EXPECT_EQ(run("config unlock '" + copy + "'").code, 0);
  EXPECT_EQ(run("sql \"select 1\"").code, 0);
  EXPECT_TRUE(fs::exists(dir.Path() / "home/Documents/Mine/dbase.db"));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Names of database files: the file's own.
TEST_F(CliTest, DatabaseNamesAndPathsAreTakenWhole) {
  ASSERT_EQ(Run("-n my-copy.db sql \"create table t(a)\"").code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data/my-copy.db"));
  EXPECT_FALSE(std::filesystem::exists(dir / "data/my"));
  ASSERT_EQ(Run("'-nold db.db' sql \"create table t(a)\"").code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "data/old db.db"));

  const Result accented = Run("backup --to '" + (dir / "jos\xC3\xA9.db") + "'");
  EXPECT_EQ(accented.code, 2);
  EXPECT_NE(accented.err.find("Windows-1255"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "jos?.db"));
  EXPECT_EQ(Run("backup --to '" + (dir / "data/dbase.db") + "'").code, 1);
}

}  // namespace
}  // namespace qv
