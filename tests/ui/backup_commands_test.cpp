// The backup buttons and the restore, replace and rebuild commands of the main window: where the
// copies go, the refusals, and the restart after the database file was replaced.
#include "maintenance/backup_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QStatusBar>
#include <cstdlib>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "maintenance/backups.h"
#include "maintenance/maint_menu.h"
#include "maintenance/rebuild.h"
#include "mainwnd/main_dlg.h"
#include "program/maintenance_menu.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class BackupCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Desktop();
    Desktop().pickFile = [this](QWidget*, const FileRequest& request) {
      requests.push_back(request);
      return chosen;
    };
    Desktop().openPath = [this](const QString& path) { opened.push_back(path); };
    Desktop().startProgram = [this](const QString& program, const QStringList& arguments) {
      started.push_back(program);
      startedWith = arguments;
      return true;
    };
    setenv("XDG_DOCUMENTS_DIR", (dir / "docs").c_str(), 1);
    fs::create_directories(dir / "program/sub");
    test::WriteFile(dir / "program/QuorvaneConfig.txt", "[General]\r\n");
  }
  void TearDown() override {
    Desktop() = saved;
    unsetenv("XDG_DOCUMENTS_DIR");
  }
  void Start(const std::string& commandLine = "") {
    ProgramOptions options;
    options.programDir = dir / "program";
    options.dataDir = dir / "data";
    options.commandLine = commandLine;
    app.Run(options);
    ASSERT_TRUE(app.db.Execute("create table t(x)", nullptr, false));
    SetRows(1);
    window = std::make_unique<MainDlg>(app);
    window->show();
  }
  void SetRows(int rows) {
    ASSERT_TRUE(app.db.Execute("delete from t", nullptr, false));
    for (int i = 0; i < rows; ++i)
      ASSERT_TRUE(app.db.Execute("insert into t values(1)", nullptr, false));
  }
  int Rows() { return CountRows(app.db, "t", ""); }
  // The command chosen from the "Maint" button's menu.
  void Trigger(MaintCommand command) {
    const MaintMenuChooser saved = MaintMenuChoice();
    std::size_t shown = 0;
    MaintMenuChoice() = [&](QWidget*, const std::vector<std::string>& entries) {
      shown = entries.size();
      return static_cast<int>(command);
    };
    window->Button(1023)->click();
    MaintMenuChoice() = saved;
    EXPECT_EQ(shown, 19u);  // no developer part outside debug mode
  }
  std::vector<std::string> Backups() { return test::FolderNames(app.backupsDir); }
  std::string LastMessage() {
    return ui.messages.empty() ? "" : Cp1255ToUtf8(ui.messages.back().text);
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  std::unique_ptr<MainDlg> window;
  MaintenanceDesktop saved;
  std::vector<QString> opened;
  QString chosen;  // the path the file dialog answers
  std::vector<FileRequest> requests;
  std::vector<QString> started;
  QStringList startedWith;
};

TEST_F(BackupCommandsTest, FullBackupButtonCopiesIntoTheBackupsFolderQuietly) {
  Start();
  window->Button(1022)->click();
  const std::vector<std::string> names = Backups();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].rfind("UserBackup_", 0), 0u) << names[0];
  EXPECT_TRUE(ui.messages.empty());
  Dbase copy;
  ASSERT_TRUE(copy.Open(app.backupsDir + "/" + names[0]));
  EXPECT_EQ(CountRows(copy, "t", ""), 1);
  // Where the copy went is told without a box to click.
  EXPECT_TRUE(window->statusBar()->currentMessage().contains(ToQ(names[0])))
      << window->statusBar()->currentMessage().toStdString();
}

// The dialog proposes a dated name in the documents folder (no removable drive here); the
// program folder itself is refused, a folder inside it is not, and cancelling writes nothing.
TEST_F(BackupCommandsTest, ExternalBackupRefusesTheProgramFolderOnly) {
  Start();
  const QString program = ToQ(app.programDir);
  struct Case {
    QString path;
    bool written;
    const char* message;
  } cases[] = {
      {program + "/copy.db", false, "הפעולה נכשלה - לא ניתן לשמור בספריה זו!"},
      {program + "/./copy.db", false, "הפעולה נכשלה - לא ניתן לשמור בספריה זו!"},
      {program + "/sub/copy.db", true, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    chosen = c.path;
    window->Button(1029)->click();
    ASSERT_FALSE(requests.empty());
    EXPECT_TRUE(requests.back().save);
    EXPECT_EQ(requests.back().pattern, "*.db");
    if (RemovableDriveFolder(LoginName()).empty()) {
      EXPECT_EQ(requests.back().folder, ToQ(DocumentsFolder()));
    }
    EXPECT_TRUE(requests.back().proposedName.contains(
        QRegularExpression("^dbase_backup_[0-9a-f]{8}\\.db$")))
        << requests.back().proposedName.toStdString();
    EXPECT_EQ(LastMessage(), c.message) << c.path.toStdString();
    if (!c.path.isEmpty()) {
      EXPECT_EQ(window->statusBar()->currentMessage().contains(c.path), c.written)
          << c.path.toStdString();
      window->statusBar()->clearMessage();
      EXPECT_EQ(fs::exists(FsPath(FromQ(c.path))), c.written) << c.path.toStdString();
    }
  }
  EXPECT_FALSE(fs::exists(dir / "program/copy.db"));
}

// Yes without both keys held changes nothing and asks for no file.
TEST_F(BackupCommandsTest, RestoreIsRefusedWithoutControlAndShift) {
  Start();
  const struct { bool control, shift; } keys[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& k : keys) {
    ui.answers = {Answer::Yes};
    ui.control = k.control;
    ui.shift = k.shift;
    Trigger(MaintCommand::RestoreFromBackups);
    EXPECT_EQ(LastMessage(), "הפעולה לא בוצעה עקב אי לחיצה על המקשים שפורטו");
  }
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(Backups().empty());
  EXPECT_TRUE(window->isVisible());
}

// A restore puts the chosen copy in place, keeps the current data in a backup, closes the window
// (saving its settings) and starts the program again on the same database, in debug mode.
TEST_F(BackupCommandsTest, RestoreReplacesTheDatabaseAndRestartsOnTheSameFile) {
  Start(" -debug -nsecond.db");
  window->Button(1022)->click();  // the copy to restore holds one row
  const std::string copy = app.backupsDir + "/" + Backups()[0];
  SetRows(3);
  fs::remove(app.runtimeConfigPath);

  ui.answers = {Answer::Yes};
  ui.control = ui.shift = true;
  chosen = ToQ(copy);
  Trigger(MaintCommand::RestoreFromBackups);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_FALSE(requests[0].save);
  EXPECT_EQ(requests[0].folder, ToQ(app.backupsDir));

  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QCoreApplication::applicationFilePath());
  EXPECT_EQ(startedWith, (QStringList{"-debug", "-n", "second.db"}));
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(fs::exists(FsPath(app.runtimeConfigPath)));
  EXPECT_FALSE(app.db.IsOpen());
  Dbase restored;
  ASSERT_TRUE(restored.Open(app.dbasePath));
  EXPECT_EQ(CountRows(restored, "t", ""), 1);
  int before = 0;
  for (const std::string& name : Backups())
    if (name.rfind("BackupBeforeRestore_", 0) == 0) ++before;
  EXPECT_EQ(before, 1);
}

// Replacing the data file keeps the program running on the new content; a file that is not a
// database is refused before anything changes.
TEST_F(BackupCommandsTest, ReplaceDataFileKeepsRunningAndRefusesNonDatabases) {
  Start();
  window->Button(1022)->click();
  const std::string copy = app.backupsDir + "/" + Backups()[0];
  SetRows(3);
  test::WriteFile(dir / "not.db", "plain text");

  ui.control = ui.shift = true;
  ui.answers = {Answer::Yes};
  chosen = ToQ(dir / "not.db");
  Trigger(MaintCommand::ReplaceDataFile);
  EXPECT_EQ(Rows(), 3);
  EXPECT_EQ(LastMessage(), "הקובץ אינו בסיס נתונים תקין - הנתונים הקיימים לא שונו!");

  ui.answers = {Answer::Yes};
  chosen = ToQ(copy);
  Trigger(MaintCommand::ReplaceDataFile);
  EXPECT_EQ(requests.back().proposedName, "dbase_backup.db");
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(started.empty());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(BackupCommandsTest, RebuildBacksUpThenRestarts) {
  Start();
  ui.control = ui.shift = true;
  // From a file: cancelling the file dialog ends the command before anything is done.
  ui.answers = {Answer::Yes};
  Trigger(MaintCommand::RebuildFromFile);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].pattern, "*.txt");
  EXPECT_TRUE(started.empty());
  EXPECT_FALSE(fs::exists(FsPath(app.backupsDir + "/" + kAutoBackupsFolder)));

  ui.answers = {Answer::Yes};
  Trigger(MaintCommand::Rebuild);
  EXPECT_EQ(test::FolderNames(app.backupsDir + "/" + kAutoBackupsFolder).size(), 1u);
  EXPECT_EQ(started.size(), 1u);
  EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace qv
