// Start-up: folders, settings with their defaults, the database path, the creator stamp.
#include "program/program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/view_def.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::WriteFile;

// Every test gets a fresh temporary folder holding a program folder and a home folder. HOME points
// into it, so every data folder, user-copy and database path a test reaches stays inside that
// temporary folder.
class StartupTest : public ::testing::Test {
 protected:
  // The three variables cleared here each change where Program looks: the documents folder, the
  // settings folder, or the database server, as later tests show. Clearing them lets each test
  // start from the defaults, whatever the shell or an earlier test left behind.
  void SetUp() override {
    fs::create_directories(dir.Path() / "prog");
    fs::create_directories(dir.Path() / "home");
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("XDG_DOCUMENTS_DIR");
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("QUORVANE_SERVER");
    // Run reads its configuration from this folder, so a file written by Config takes effect at
    // the next Run or ReloadConfiguration.
    options.programDir = dir / "prog";
  }
  // Writes the main configuration exactly as given, CR LF line ends included. It must come before
  // Run, or before ReloadConfiguration, to be read.
  void Config(const std::string& text) { WriteFile(dir / "prog/QuorvaneConfig.txt", text); }

  test::TempDir dir;
  // Records every message shown and hands out the queued answers in `answers` to questions.
  test::FakeUI ui;
  ProgramOptions options;
  // Declared after dir and ui, so it is destroyed before them, while the temporary folder and the
  // recording UI still exist.
  Program app;
};

// With no configuration and no user-dirs.dirs, the data folder is $HOME/Documents/Quorvane. The
// reports view is appended as view 0, which makes ViewsSize 1. Run also sets the process-wide
// Dbase default wait to the configured 5000 ms.
TEST_F(StartupTest, WithoutConfigurationEverythingTakesItsDefault) {
  app.Run(options);
  EXPECT_EQ(app.dataDir, dir / "home/Documents/Quorvane");
  EXPECT_EQ(app.dbasePath, dir / "home/Documents/Quorvane/dbase.db");
  EXPECT_TRUE(app.db.IsOpen());
  for (const char* sub : {"temp", "Backups", "UserPics"})
    EXPECT_TRUE(fs::is_directory(dir.Path() / "home/Documents/Quorvane" / sub)) << sub;
  EXPECT_EQ(app.reportsViewIndex, 0);
  EXPECT_EQ(app.config.GetInt("General", "ViewsSize"), 1);
  EXPECT_EQ(app.config.GetString("View_0", "Name"), "דוחות להדפסה"_he);
  EXPECT_EQ(app.WindowTitle(), "Quorvane");
  EXPECT_EQ(app.BackgroundColour(), (Rgb{220, 231, 245}));
  EXPECT_FALSE(app.debugMode);
  EXPECT_EQ(app.general.useImmediateFilterAsDefault, 1);
  EXPECT_EQ(app.general.externalBackupFilePrefix, "dbase_backup");
  EXPECT_EQ(app.general.busyTimeoutMs, 5000);
  EXPECT_EQ(Dbase::DefaultBusyTimeout(), 5000);
  EXPECT_EQ(app.settings.zoomZoom, 100);
  EXPECT_EQ(app.settings.hebrewDate, 1);
  EXPECT_EQ(app.settings.location, (Rect{0, 0, 0, 0}));
  EXPECT_TRUE(ui.messages.empty());
}

// The home folder here has a name with a character Windows-1255 cannot hold, so Run falls back to
// the program folder. The last check makes sure no folder was made under a name where that
// character became '?'.
TEST_F(StartupTest, AHomeWindows1255CannotNameFallsBackToTheProgramFolder) {
  setenv("HOME", (dir / "jos\xC3\xA9").c_str(), 1);
  app.Run(options);
  EXPECT_EQ(app.dataDir, dir / "prog");
  EXPECT_TRUE(app.db.IsOpen());
  EXPECT_FALSE(std::filesystem::exists(dir / "jos?"));
}

// A Hebrew desktop names its documents folder in user-dirs.dirs only; the data folder goes
// there, not into a ~/Documents made beside it.
TEST_F(StartupTest, TheDataFolderGoesIntoTheDesktopsDocumentsFolder) {
  // XDG_CONFIG_HOME is unset by SetUp, so user-dirs.dirs is looked for in $HOME/.config.
  fs::create_directories(dir.Path() / "home/.config");
  WriteFile(dir / "home/.config/user-dirs.dirs",
            "# This file is written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/שולחן עבודה\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n");
  app.Run(options);
  const std::string documents = dir / "home" + "/" + std::string("מסמכים"_he);
  EXPECT_EQ(app.dataDir, documents + "/Quorvane");
  EXPECT_TRUE(fs::is_directory(FsPath(app.dataDir)));
  // The documents folder named by the desktop is used instead of a made-up ~/Documents, and none
  // is created.
  EXPECT_FALSE(fs::exists(dir.Path() / "home/Documents"));
}

TEST_F(StartupTest, DocumentsFolderComesFromTheEnvironmentThenUserDirsThenDocuments) {
  const std::string home = dir / "home";
  // Neither the variable nor a user-dirs.dirs file exists yet, so this is the last fallback.
  EXPECT_EQ(DocumentsFolder(), home + "/Documents") << "no user-dirs.dirs";

  fs::create_directories(dir.Path() / "config");
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  WriteFile(dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"/srv/docs/\"\n");
  // The trailing slash of "/srv/docs/" is dropped.
  EXPECT_EQ(DocumentsFolder(), "/srv/docs") << "$XDG_CONFIG_HOME names the file";
  // The desktop's "no documents folder of its own": its tools use the home folder itself.
  WriteFile(dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME\"\n");
  // A bare "$HOME" gives the home folder itself, with no trailing slash.
  EXPECT_EQ(DocumentsFolder(), home);
  setenv("XDG_DOCUMENTS_DIR", "/from/the/environment", 1);
  // The environment variable wins even though the file still names a folder.
  EXPECT_EQ(DocumentsFolder(), "/from/the/environment");
  // Cleared again so the variable does not leak into later tests; the table below calls the parser
  // directly.
  unsetenv("XDG_DOCUMENTS_DIR");

  // The parser accepts only a double-quoted value that is an absolute path, or that starts with
  // $HOME followed by '/' or the closing quote. "$HOMEx" is refused on that rule. Spaces around
  // the name and '=' are allowed, escaped quotes are unescaped, and one trailing slash is trimmed.
  // Comment lines, other keys, unquoted or unclosed values give nullopt.
  const struct {
    const char* line;
    std::optional<std::string> path;
  } lines[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Docs\"", "/h/Docs"},
      {"  XDG_DOCUMENTS_DIR = \"$HOME/Docs/\"  ", "/h/Docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"", "/h"},
      {"XDG_DOCUMENTS_DIR=\"/abs/path\"", "/abs/path"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a \\\"b\\\"\"", "/h/a \"b\""},
      {"XDG_DOCUMENTS_DIR=\"relative\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOMEx\"", std::nullopt},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"$HOME/open", std::nullopt},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/c\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/d\"", std::nullopt},
  };
  // The home folder is passed in, so "$HOME/Docs/" with "/h" traces to "/h/Docs".
  for (const auto& c : lines)
    EXPECT_EQ(UserDirsEntry(c.line, "XDG_DOCUMENTS_DIR", "/h"), c.path) << c.line;
}

// A build folder (a configuration beside the program) and a folder named on the command line
// are the program folder with their own configuration; an installed program finds its files
// under <prefix>/share/quorvane and reads the user's copy of the configuration first.
TEST_F(StartupTest, TheProgramFolderAndTheConfigurationAreSearchedInOrder) {
  // The root mimics an install prefix: usr/bin holds the program, usr/share/quorvane the installed
  // files, and config/quorvane the user's copy.
  const std::string root = dir / "root";
  const std::string bin = root + "/usr/bin", installed = root + "/usr/share/quorvane";
  const std::string user = root + "/config/quorvane", given = root + "/given";
  struct Case {
    bool besideProgram, installedFolder, userCopy;
    const char* given;
    std::string programDir, config;
    bool isInstalled;
  } cases[] = {
      {true, true, true, "", bin, bin + "/QuorvaneConfig.txt", false},
      {false, true, false, "", installed, installed + "/QuorvaneConfig.txt", true},
      {false, true, true, "", installed, user + "/QuorvaneConfig.txt", true},
      {false, false, true, "", bin, bin + "/QuorvaneConfig.txt", false},
      {true, true, true, "given", given, given + "/QuorvaneConfig.txt", false},
  };
  // Row 0: a configuration beside the program wins over everything else and is not installed. Rows
  // 1 and 2: with none beside it, the share folder is used, and the user's copy is read first when
  // it exists. Row 3: with no share folder, bin stays the program folder even though its
  // configuration does not exist. Row 4: a given folder overrides all.
  for (const Case& c : cases) {
    // Pointer subtraction gives the row index, used to label failures.
    const std::string label = std::to_string(&c - cases);
    // Each row starts from an empty tree, so files from the previous row cannot affect the search.
    fs::remove_all(root);
    fs::create_directories(bin);
    if (c.besideProgram) WriteFile(bin + "/QuorvaneConfig.txt", "[General]\r\n");
    if (c.installedFolder) {
      fs::create_directories(installed);
      WriteFile(installed + "/QuorvaneConfig.txt", "[General]\r\n");
    }
    if (c.userCopy) {
      fs::create_directories(user);
      WriteFile(user + "/QuorvaneConfig.txt", "[General]\r\n");
    }
    // The given folder is passed only for the row that names it; it is never created.
    const ProgramFolders found = FindProgramFolders(*c.given ? given : "", bin, user);
    EXPECT_EQ(found.programDir, c.programDir) << label;
    EXPECT_EQ(found.mainConfigPath, c.config) << label;
    // The user-copy path is the same in every row, whether or not the copy exists.
    EXPECT_EQ(found.userConfigPath, user + "/QuorvaneConfig.txt") << label;
    EXPECT_EQ(found.installed, c.isInstalled) << label;
  }

  // The user's copy lives in the desktop's folder of settings.
  EXPECT_EQ(UserConfigFolder(), dir / "home/.config/quorvane");
  setenv("XDG_CONFIG_HOME", (dir / "settings").c_str(), 1);
  EXPECT_EQ(UserConfigFolder(), dir / "settings/quorvane");
  // Only an absolute XDG_CONFIG_HOME is used; otherwise $HOME/.config is the base.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(UserConfigFolder(), dir / "home/.config/quorvane") << "a relative one is ignored";
}

// The installed configuration is never changed: a command that would change it offers the
// user's copy, made from it and read from then on.
TEST_F(StartupTest, ChangingAnInstalledConfigurationMakesTheUsersCopyFirst) {
  const std::string installed = "[General]\r\nProjectName=Installed\r\n";
  Config(installed);
  app.Run(options);
  // Run was given the program folder directly, so the program is not installed and a change needs
  // no question.
  EXPECT_TRUE(app.PrepareConfigForChange()) << "a folder named on the command line is the user's";
  EXPECT_TRUE(ui.messages.empty());

  // These two assignments set the state that FindProgramFolders gives for an installed program.
  app.installedProgramDir = true;  // as FindProgramFolders says of <prefix>/share/quorvane
  app.userConfigPath = dir / "home/.config/quorvane/QuorvaneConfig.txt";
  // Answering No leaves one question on record, naming the copy's path. It makes no copy, and the
  // change is refused.
  ui.answers = {Answer::No};
  EXPECT_FALSE(app.PrepareConfigForChange());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(app.userConfigPath), std::string::npos);
  EXPECT_FALSE(fs::exists(app.userConfigPath));

  // Yes copies the installed file byte for byte and points mainConfigPath at the copy, so
  // ReloadConfiguration reads the user's version.
  ui.answers = {Answer::Yes};
  EXPECT_TRUE(app.PrepareConfigForChange());
  EXPECT_EQ(app.mainConfigPath, app.userConfigPath);
  EXPECT_EQ(ReadFile(app.userConfigPath), installed);
  WriteFile(app.userConfigPath, "[General]\r\nProjectName=Mine\r\n");
  app.ReloadConfiguration();
  EXPECT_EQ(app.general.projectName, "Mine");
  // Now that the main path is the copy, no question is asked. The count stays at the two questions
  // asked so far, and the installed file is untouched.
  EXPECT_TRUE(app.PrepareConfigForChange()) << "the copy is changed without asking again";
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(ReadFile(dir / "prog/QuorvaneConfig.txt"), installed);

  // A copy that cannot be made is told, and the installed file stays the one read.
  app.mainConfigPath = dir / "prog/QuorvaneConfig.txt";
  // A plain file named blocker means its subfolder cannot be created, so the copy fails. The count
  // goes from 2 to 4: the question plus the failure report.
  WriteFile(dir / "blocker", "");
  app.userConfigPath = dir / "blocker/quorvane/QuorvaneConfig.txt";
  ui.answers = {Answer::Yes};
  EXPECT_FALSE(app.PrepareConfigForChange());
  EXPECT_EQ(app.mainConfigPath, dir / "prog/QuorvaneConfig.txt");
  EXPECT_EQ(ui.messages.size(), 4u);
}

// ProjectName renames the data folder. With ViewsSize 3 the reports view becomes view 3. The empty
// UseImmediateFilterAsDefault keeps its default 1, and DebugMenu is ignored outside debug mode.
TEST_F(StartupTest, ReadsGeneralOptionsAndAppendsTheReportsViewAgainOnReload) {
  Config("[General]\r\nProjectName=Shidduch\r\nDisplayProjectName=" + std::string("שידוכים"_he) +
         "\r\nViewsSize=3\r\nUseCheckboxes=1\r\nUseImmediateFilterAsDefault=\r\n"
         "[Debug]\r\nDebugMenu=1\r\n");
  app.Run(options);
  EXPECT_EQ(app.dataDir, dir / "home/Documents/Shidduch");
  EXPECT_EQ(app.general.displayProjectName, "שידוכים"_he);
  EXPECT_EQ(app.general.useCheckboxes, 1);
  EXPECT_EQ(app.general.useImmediateFilterAsDefault, 1) << "an empty value keeps the default";
  EXPECT_EQ(app.general.debugMenu, 0) << "debug keys count only in debug mode";
  EXPECT_EQ(app.reportsViewIndex, 3);
  EXPECT_EQ(app.reportsViewSection, "View_3");
  // After a reload the index is still 3, not 4. ViewsSize is read again from the file, not from
  // the in-memory count that already includes the appended view.
  app.ReloadConfiguration();
  EXPECT_EQ(app.reportsViewIndex, 3);
  EXPECT_EQ(app.config.GetInt("General", "ViewsSize"), 4);
  EXPECT_EQ(app.config.GetString("View_3", "ViewId"), "ViewReportsForPrint");
}

// How long a statement waits for another program is a setting, for the database the run opens
// and the connections it opens later, and again on reload.
TEST_F(StartupTest, TheWaitForAnotherProgramIsASetting) {
  // The database then lies at data/dbase.db, the file the lock below holds.
  options.dataDir = dir / "data";
  // Holds the file as another program would, and times a write that must fail once the wait runs
  // out.
  const auto waited = [&](Dbase& db) {
    test::ExclusiveLock otherProgram(dir / "data/dbase.db");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db.Execute("create table t(a)", nullptr, false));
    return std::chrono::steady_clock::now() - start;
  };
  using std::chrono::milliseconds;
  // The 300 ms value is read by Run and the 900 ms value by ReloadConfiguration, so both paths are
  // checked on the open database. 2000 ms of slack allows for a slow machine.
  for (const int ms : {300, 900}) {
    SCOPED_TRACE(ms);
    Config(Format("[General]\r\nBusyTimeoutMs=%d\r\n", ms));
    if (ms == 300)
      app.Run(options);
    else
      app.ReloadConfiguration();
    EXPECT_EQ(app.general.busyTimeoutMs, ms);
    const auto took = waited(app.db);
    EXPECT_GE(took, milliseconds(ms));
    EXPECT_LT(took, milliseconds(ms + 2000));
    // A connection opened after Run or a reload waits just as long, so the setting reaches
    // connections made later, not only app.db.
    Dbase later;
    ASSERT_TRUE(later.Open(app.dbasePath));
    EXPECT_GE(waited(later), milliseconds(ms));
  }
  // The default wait is shared by the whole process, so it is put back for the tests that follow.
  Dbase::SetDefaultBusyTimeout(Dbase::kDefaultBusyTimeoutMs);
}

// size=3 but Status1 is empty and is skipped, leaving two statuses. "done" matches "Done", so
// matching ignores case here. By default the whole value must match. With findSubstringsToo, a
// status contained in the text counts. Empty text never matches.
TEST_F(StartupTest, AlreadyProcessedStatuses) {
  Config("[PairsAlreadyProcessedValues]\r\nsize=3\r\nStatus0=Done\r\nStatus1=\r\nStatus2=" +
         std::string("נסגר"_he) + "\r\n");
  app.Run(options);
  ASSERT_EQ(app.general.alreadyProcessed.size(), 2u);
  EXPECT_TRUE(app.IsAlreadyProcessed("done"));
  EXPECT_FALSE(app.IsAlreadyProcessed(std::string("הצעה נסגרה"_he)));
  app.general.findSubstringsToo = true;
  EXPECT_TRUE(app.IsAlreadyProcessed(std::string("הצעה נסגרה"_he)));
  EXPECT_FALSE(app.IsAlreadyProcessed(""));
}

// Huge counts used to cost minutes and gigabytes on every start; now each is held to its
// capacity and told in one line, and start-up goes on with what was read.
TEST_F(StartupTest, HugeCountsStartAtOnceWithOneErrorLineEach) {
  // Each count is far past its cap: 100 tables, 128 columns, 100 views opened at start, and 256
  // statuses.
  Config(
      "[General]\r\nTablesCount=100000000\r\n[Table0]\r\nName=t\r\nColumns=2000000000\r\n"
      "Col0_Name=a\r\n[PairsAlreadyProcessedValues]\r\nsize=100000000\r\nStatus0=Done\r\n"
      "[AutoLoad]\r\nsize=100000000\r\n");
  app.Run(options);
  // The four reports come in one message, in the order tables, columns, views opened at start,
  // statuses.
  ASSERT_EQ(ui.messages.size(), 1u) << "all lines in one message";
  EXPECT_EQ(ui.messages[0].text,
            "ERROR: [General] TablesCount=100000000 is more than 100; only the first 100 tables "
            "are read!\n"
            "ERROR: table 't' [Table0] Columns=2000000000 is more than the 128 columns a table "
            "holds; the rest are not read!\n"
            "ERROR: [AutoLoad] size=100000000 is more than 100; only the first 100 views to open "
            "at start are read!\n"
            "ERROR: [PairsAlreadyProcessedValues] size=100000000 is more than 256; only the first "
            "256 statuses are read!");
  // The entries within the cap are still read.
  EXPECT_EQ(app.general.alreadyProcessed, std::vector<std::string>{"Done"});
  // The table is still made from the one named column.
  EXPECT_TRUE(app.db.HasRows("select 1 from pragma_table_info('t') where name = 'a'"));
  EXPECT_FALSE(app.db.HasRows("select 1 from pragma_table_info('t') where name = 'TEXT'"));
}

// ViewsSize read as the largest integer used to overflow when the reports view was appended,
// and every view disappeared.
TEST_F(StartupTest, ALargestIntegerViewsSizeKeepsTheViewsAndAppendsTheReportsView) {
  // One value is beyond 32 bits, and the other is exactly the largest 32-bit int. Both are held to
  // 100, so the reports view goes at View_100 and ViewsSize becomes 101.
  for (const char* size : {"99999999999", "0x7fffffff"}) {
    Config(std::string("[General]\r\nViewsSize=") + size +
           "\r\n[View_0]\r\nName=first\r\n[View_1]\r\nName=second\r\nDbName=t\r\n"
           "[AutoLoad]\r\nsize=1\r\nAutoLoadViewSection_0=View_1\r\n");
    ui.messages.clear();
    // A fresh Program each round keeps state from carrying over. The shared UI's messages are
    // cleared just above.
    Program started;
    started.Run(options);
    ASSERT_EQ(ui.messages.size(), 1u) << size;
    EXPECT_EQ(ui.messages[0].text, "ERROR: [General] ViewsSize=" + std::string(size) +
                                       " is more than 100; only the first 100 views are read!");
    EXPECT_EQ(started.reportsViewIndex, 100) << size;
    EXPECT_EQ(started.config.GetInt("General", "ViewsSize"), 101) << size;
    EXPECT_EQ(started.config.GetString("View_100", "Name"), "דוחות להדפסה"_he) << size;
    // Views within the cap keep their content, and the start-up list still refers to view 1.
    EXPECT_EQ(started.config.GetString("View_1", "Name"), "second") << size;
    const std::vector<AutoLoadEntry> autoLoad = AutoLoadList(started.config);
    ASSERT_EQ(autoLoad.size(), 1u) << size;
    EXPECT_EQ(autoLoad[0].viewIndex, 1) << size;
  }
}

TEST_F(StartupTest, OtherDatabaseByOption) {
  // -n works both joined to the name and after a space. The unknown -x is ignored. Another
  // database changes the title and darkens the background.
  options.commandLine = " -debug -nother.db -x";
  app.Run(options);
  EXPECT_TRUE(app.debugMode);
  EXPECT_EQ(app.nName, "other.db");
  EXPECT_EQ(app.dbasePath, app.dataDir + "/other.db");
  EXPECT_EQ(app.WindowTitle(), "Quorvane - <<<<<<<<< other.db >>>>>>>>>>");
  EXPECT_EQ(app.BackgroundColour(), (Rgb{192, 201, 215}));
  EXPECT_EQ(ParseDatabaseOption(" -n spaced.db"), "spaced.db");
  EXPECT_EQ(ParseDatabaseOption(" -debug"), "");
}

TEST_F(StartupTest, DebugModeSourcesAndDatabaseInProgramFolder) {
  // A debug.txt in the program folder turns on debug mode. Then DebugMenu counts, and
  // LocateDbaseOnBasePath puts the database in the program folder.
  Config("[Debug]\r\nLocateDbaseOnBasePath=1\r\nDebugMenu=1\r\n");
  WriteFile(dir / "prog/debug.txt", "");
  app.Run(options);
  EXPECT_TRUE(app.debugMode);
  EXPECT_EQ(app.general.debugMenu, 1);
  EXPECT_EQ(app.dbasePath, dir / "prog/dbase.db");

  // With the file gone, holding Control and Shift at start is enough. A new Program is used
  // because app has already run.
  fs::remove(dir.Path() / "prog/debug.txt");
  Program held;
  options.controlAndShiftHeld = true;
  held.Run(options);
  EXPECT_TRUE(held.debugMode);
}

TEST_F(StartupTest, ShippedDatabaseAndImportOrdersAreCopiedWithoutOverwriting) {
  {
    // At first start, the shipped database in the program folder is copied into the data folder.
    // The import_order .txt files are copied only where no file of that name exists yet; the one
    // without .txt is not copied.
    Dbase shipped;
    ASSERT_TRUE(shipped.Open(dir / "prog/dbase.db"));
    ASSERT_TRUE(shipped.Execute("create table shipped(a)"));
  }
  const std::string data = dir / "home/Documents/Quorvane";
  fs::create_directories(data);
  WriteFile(dir / "prog/import_order_men.txt", "new");
  WriteFile(dir / "prog/import_order_women.txt", "new");
  WriteFile(dir / "prog/import_order_nodot", "new");
  WriteFile(data + "/import_order_men.txt", "mine");
  app.Run(options);
  EXPECT_TRUE(app.db.HasRows("select * from sqlite_master where name = 'shipped'"));
  EXPECT_EQ(ReadFile(data + "/import_order_men.txt"), "mine");
  EXPECT_EQ(ReadFile(data + "/import_order_women.txt"), "new");
  EXPECT_FALSE(fs::exists(data + "/import_order_nodot"));
}

TEST_F(StartupTest, AFailedFirstCopyLeavesNoDatabaseAndIsTriedAgain) {
  {
    // 2000 rows of 200 hex characters is about 400,000 bytes, well past the 64 KiB limit below.
    Dbase shipped;
    ASSERT_TRUE(shipped.Open(dir / "prog/dbase.db"));
    ASSERT_TRUE(
        shipped.Execute("create table shipped(a); with recursive c(x) as (select 1 union "
                        "all select x + 1 from c where x < 2000) insert into shipped "
                        "select hex(randomblob(100)) from c"));
  }
  {
    // Writes are capped at 64 KiB only inside this scope, so the copy fails as on a full disk.
    test::FileSizeLimit diskFull(64 * 1024);
    app.Run(options);
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "התגלתה בעיה בהעתקת בסיס הנתונים"_he);
  EXPECT_FALSE(app.db.IsOpen()) << "opening would make an empty database in its place";
  // Only the three subfolders remain: neither a partial copy nor a temporary file is left.
  EXPECT_EQ(test::FolderNames(app.dataDir),
            (std::vector<std::string>{"Backups", "UserPics", "temp"}));

  // Without the limit, the second start copies the file and shows nothing new.
  Program again;
  again.Run(options);
  EXPECT_EQ(again.dbasePath, app.dbasePath);
  EXPECT_TRUE(again.db.HasRows("select * from shipped"));
  EXPECT_EQ(ui.messages.size(), 1u);
}

// The tool's --server comes before QUORVANE_SERVER, which comes before the runtime settings;
// the connection is shown without its password even where it cannot be opened.
TEST_F(StartupTest, TheServerComesFromTheOptionThenTheEnvironmentThenTheSettings) {
  // The runtime settings name a server with a password. Every case here is expected to fail to
  // connect, as the later check on db shows.
  options.dataDir = dir / "data";
  fs::create_directories(dir.Path() / "data");
  WriteFile(dir / "data/RuntimeConfig.cfg",
            "[General]\r\nDatabaseServer=host=/qv-none dbname=settings password=s3cret\r\n");
  struct Case {
    std::optional<std::string> option;
    const char* environment;
    std::string chosen, shown;
  } const cases[] = {
      {std::nullopt, nullptr, "host=/qv-none dbname=settings password=s3cret",
       "host=/qv-none dbname=settings"},
      {std::nullopt, "host=/qv-none dbname=env", "host=/qv-none dbname=env",
       "host=/qv-none dbname=env"},
      {"host=/qv-none dbname=option", "host=/qv-none dbname=env", "host=/qv-none dbname=option",
       "host=/qv-none dbname=option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    if (c.environment)
      setenv("QUORVANE_SERVER", c.environment, 1);
    else
      unsetenv("QUORVANE_SERVER");
    options.server = c.option;
    ui.messages.clear();
    Program started;
    started.Run(options);
    EXPECT_EQ(started.serverConnection, c.chosen);
    EXPECT_EQ(started.DatabaseName(), c.shown);
    EXPECT_FALSE(started.db.IsOpen());
    // The single message is the failure, and it must not contain the password.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.find("s3cret"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.Path() / "data/dbase.db")) << "no file is made for a server";
  }
  // Cleared so the variable does not reach later tests.
  unsetenv("QUORVANE_SERVER");
}

// An office's first start makes the configured tables in the empty server database instead of
// copying the shipped file, and shows the server as host/dbname.
TEST_F(StartupTest, TheFirstStartOnAServerMakesTheTables) {
  // Runs only where a test server is set up.
  if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
  test::ServerDatabase server;
  Config("[General]\r\nTablesCount=1\r\n[Table0]\r\nName=a\r\nColumns=1\r\nCol0_Name=x\r\n");
  {
    Dbase shipped;
    ASSERT_TRUE(shipped.Open(dir / "prog/dbase.db"));
    ASSERT_TRUE(shipped.Execute("create table shipped(a)"));
  }
  options.dataDir = dir / "data";
  options.server = server.Connection();
  app.Run(options);
  ASSERT_TRUE(app.db.IsServer());
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_TRUE(app.db.TableExists("a"));
  EXPECT_FALSE(app.db.TableExists("shipped"));
  EXPECT_FALSE(fs::exists(dir.Path() / "data/dbase.db"));
  // The query runs on the server, which shows the first start made these functions available
  // there.
  EXPECT_EQ(test::Rows(app.db, "select ifnull(null, 'x'), instr('abc', 'c')"), "x|3\n");
  EXPECT_EQ(app.DatabaseName(), app.db.ServerName());
  const std::string name = app.DatabaseName();
  // The name ends with the connection's dbname. The 7 skips the length of "dbname=", so
  // "…dbname=qv" gives "qv".
  EXPECT_EQ(name.substr(name.rfind('/') + 1),
            server.Connection().substr(server.Connection().rfind("dbname=") + 7));

  Program again;  // the tables and functions are there: a second start makes nothing
  again.Run(options);
  EXPECT_TRUE(ui.messages.empty());
}

// A restore or a first copy killed half way left its temporary beside the database: the next
// start removes it, and leaves a temporary of a run still going on.
TEST_F(StartupTest, StartingRemovesTheTemporariesOfKilledRunsFromTheDataFolder) {
  // The child exits at once, so once it is reaped its pid belongs to no running process. The stale
  // file carries that pid, while pid 1 stands for a run still going on.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string data = dir / "home/Documents/Quorvane";
  fs::create_directories(data);
  const std::string stale = data + "/dbase.db.qvtmp-" + std::to_string(gone) + "-aB3dEf";
  const std::string running = data + "/dbase.db.qvtmp-1-aB3dEf";
  // The journal beside the stale temporary must be removed with it.
  for (const std::string& name : {stale, stale + "-journal", running}) WriteFile(name, "x");
  app.Run(options);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_FALSE(fs::exists(stale + "-journal"));
  EXPECT_TRUE(fs::exists(running));
}

TEST_F(StartupTest, AnUnusableDatabaseGetsOneMessageNamingTheCause) {
  // The short 200 ms wait keeps the locked case quick.
  Config(
      "[General]\r\nTablesCount=3\r\nBusyTimeoutMs=200\r\n"
      "[Table0]\r\nName=a\r\nColumns=1\r\nCol0_Name=x\r\n"
      "[Table1]\r\nName=b\r\nColumns=1\r\nCol0_Name=x\r\n"
      "[Table2]\r\nName=c\r\nColumns=1\r\nCol0_Name=x\r\n");
  options.dataDir = dir / "data";
  const std::string path = dir / "data/dbase.db";
  fs::create_directories(dir.Path() / "data");
  // Each case ends in exactly one message naming its cause and the file's path.
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked ? "locked by another program" : "not a database");
    fs::remove(path);
    std::optional<test::ExclusiveLock> lock;
    if (locked) {
      // A real database is made first, so the locked case fails on the lock, not on the file's
      // content.
      Dbase other;
      ASSERT_TRUE(other.Open(path));
      ASSERT_TRUE(other.Execute("create table other(a)"));
      other.Close();
      lock.emplace(path);
    } else {
      // 5000 bytes of 'x' form a file that is not a database.
      WriteFile(path, std::string(5000, 'x'));
    }
    ui.messages.clear();
    Program start;
    start.Run(options);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    // The message is converted from Windows-1255 to UTF-8 only so a failure prints readably.
    EXPECT_NE(text.find(locked ? "נעול בידי תכנית אחרת"_he : "אינו בסיס נתונים"_he),
              std::string::npos)
        << Cp1255ToUtf8(text);
    EXPECT_NE(text.find(path), std::string::npos) << "names the file";
  }
}

TEST_F(StartupTest, RuntimeSettingsSurviveARestart) {
  app.Run(options);
  // The default is 1, so the saved 0 below shows a real change.
  EXPECT_EQ(app.settings.ignoreDisableOnEmptyFieldRecom, 1);
  app.settings.location = {10, 20, 810, 620};
  app.settings.maximized = 1;
  app.settings.hebrewDate = 0;
  app.settings.ageToAddition = 3;
  app.settings.ignoreDisableOnEmptyFieldRecom = 0;
  // This flag is not saved, so the next start finds it false.
  app.oneDirectionalRecom = true;  // lives until the run ends
  app.SaveRuntimeSettings();
  Program again;
  again.Run(options);
  EXPECT_EQ(again.settings.location, (Rect{10, 20, 810, 620}));
  EXPECT_EQ(again.settings.maximized, 1);
  EXPECT_EQ(again.settings.hebrewDate, 0);
  EXPECT_EQ(again.settings.ageToAddition, 3);
  EXPECT_EQ(again.settings.ignoreDisableOnEmptyFieldRecom, 0);
  EXPECT_FALSE(again.oneDirectionalRecom);
  // 13 characters: CR LF (2), "[General]" (9), CR LF (2).
  EXPECT_EQ(ReadFile(again.runtimeConfigPath).substr(0, 13), "\r\n[General]\r\n");
}

// Tick and time are written as eight lowercase hex digits, so 0x1a2b gives 00001a2b. Dots,
// apostrophes and double quotes become '_', while Hebrew letters, spaces, '-', '_', letters and
// digits stay.
TEST(CreatorStamp, CleansTheUserNameAndAddsTickAndTime) {
  EXPECT_EQ(BuildCreatorStamp("dan.cohen's", 0x1a2b, 0x5f000000), "dan_cohen_s-00001a2b-5f000000");
  const std::string hebrew = std::string("דני"_he) + " A-z_9";
  EXPECT_EQ(BuildCreatorStamp(hebrew, 1, 2), hebrew + "-00000001-00000002");
  EXPECT_EQ(BuildCreatorStamp("a\"b", 1, 2), "a_b-00000001-00000002");
}

}  // namespace
}  // namespace qv
