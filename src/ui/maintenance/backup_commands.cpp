// The backup, restore and rebuild commands of the main window.
#include "maintenance/backup_commands.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QProcess>
#include <QStatusBar>
#include <QUrl>
#include <ctime>

#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/rebuild.h"
#include "mainwnd/main_dlg.h"
#include "program/maintenance_context.h"
#include "program/program.h"
#include "qt_text.h"

namespace qv {
namespace {

// Builds the dialog's start path from the folder and the proposed name, or from whichever one is
// set. For example, folder "/media/usb" with name "dbase_backup.db" gives
// "/media/usb/dbase_backup.db", and an empty folder gives just "dbase_backup.db".
QString AskForFile(QWidget* parent, const FileRequest& request) {
  QString start = request.folder;
  if (!request.proposedName.isEmpty())
    start = start.isEmpty() ? request.proposedName : start + "/" + request.proposedName;
  // Qt separates filter entries with ";;", so the request's pattern is listed first and "*" comes
  // second, which lets any file be chosen. For example, "*.db" becomes "*.db;;*".
  const QString filter = request.pattern + ";;*";
  return request.save ? QFileDialog::getSaveFileName(parent, request.title, start, filter)
                      : QFileDialog::getOpenFileName(parent, request.title, start, filter);
}

// Adapts QProcess::startDetached to the startProgram slot of MaintenanceDesktop. It returns true
// only when the process was started, and the new process is not tied to this one's lifetime.
bool StartDetached(const QString& program, const QStringList& arguments) {
  return QProcess::startDetached(program, arguments);
}

// The folder of the removable-drive dialogs: the first removable drive, else the documents folder.
QString RemovableOrDocuments() {
  // An empty result means no removable drive was found, so the documents folder is used instead.
  std::string folder = RemovableDriveFolder(LoginName());
  if (folder.empty()) folder = DocumentsFolder();
  return ToQ(folder);
}

// Only an outcome that asks for a restart leads anywhere, and that path closes the window. Any
// other outcome ends the command here.
void Finish(MainDlg& window, Program& app, const MaintenanceOutcome& outcome) {
  if (outcome.restartNeeded) StartNewInstance(window, app);
}

}  // namespace

// A function-local static is built on the first call and returned by reference. Every command
// reads its members at the moment of use (PickFile, Open, StartNewInstance), so functions assigned
// to them later take effect for all commands.
MaintenanceDesktop& Desktop() {
  static MaintenanceDesktop desktop{AskForFile, StartDetached, [](const QString& path) {
                                      QDesktopServices::openUrl(QUrl::fromLocalFile(path));
                                    }};
  return desktop;
}

std::string PickFile(QWidget* parent, const FileRequest& request) {
  return FromQ(Desktop().pickFile(parent, request));
}

// A copy that was written is told in the status bar, where it stays a while without asking for
// a click; a failure was told by the backup itself.
void TellWritten(MainDlg& window, const std::string& path) {
  // The timeout is in milliseconds, so the message stays 30 seconds unless another status message
  // replaces it.
  window.statusBar()->showMessage(
      ToQ(Format(std::string("הגיבוי נשמר בקובץ: %s"_he).c_str(), path.c_str())), 30000);
}

void FullBackup(MainDlg& window, Program& app) {
  // An empty path means no backup was written, and then nothing is reported.
  const std::string path = BackupWithPrefix(MaintenanceContextOf(app), backup_prefix::kUser);
  if (!path.empty()) TellWritten(window, path);
}

void ExternalBackupToFile(MainDlg& window, Program& app) {
  FileRequest request;
  request.save = true;
  request.title = ToQ("בחר מיקום לשמירת קובץ בסיס הנתונים"_he);
  request.folder = RemovableOrDocuments();
  request.pattern = "*.db";
  // The proposed name is made from the configured prefix and the current time, so each run
  // proposes a new name.
  request.proposedName =
      ToQ(ExternalBackupName(app.general.externalBackupFilePrefix, std::time(nullptr)));
  const std::string chosen = PickFile(&window, request);
  // The short-circuit makes sure the copy is attempted only when the user picked a file, and the
  // path is told only when the copy succeeds.
  if (!chosen.empty() && ExternalBackup(MaintenanceContextOf(app), chosen))
    TellWritten(window, chosen);
}

void RestoreFromBackups(MainDlg& window, Program& app) {
  // The confirmation comes before the file dialog, so declining costs nothing. The dialog starts
  // in the backups folder.
  if (!ConfirmDestructive(DestructiveCommand::RestoreFromBackups)) return;
  FileRequest request;
  request.title = ToQ("בחר קובץ לשחזור"_he);
  request.folder = ToQ(app.backupsDir);
  request.pattern = "*.db";
  const std::string chosen = PickFile(&window, request);
  if (chosen.empty()) return;
  // The true argument is the one difference from ReplaceDataFile's call, which passes false. Here
  // Finish decides on the restart from the outcome.
  Finish(window, app, RestoreDatabaseFrom(MaintenanceContextOf(app), chosen, true));
}

void ReplaceDataFile(MainDlg& window, Program& app) {
  if (!ConfirmDestructive(DestructiveCommand::ReplaceDataFile)) return;
  FileRequest request;
  request.title = ToQ("בחר קובץ לטעינה שיחליף את קובץ הנתונים הקיים!"_he);
  request.folder = RemovableOrDocuments();
  request.pattern = "*.db";
  request.proposedName = "dbase_backup.db";
  const std::string chosen = PickFile(&window, request);
  if (chosen.empty()) return;
  // No restart follows this call. When the outcome has a backup path, the pages are refreshed in
  // place instead.
  const MaintenanceOutcome outcome = RestoreDatabaseFrom(MaintenanceContextOf(app), chosen, false);
  // The pages show the new file's rows (or, after a failed replacement, whatever the open
  // database now holds).
  if (outcome.backupPath.empty()) return;
  window.RefreshAll();
}

void RebuildFromDump(MainDlg& window, Program& app, bool fromFile) {
  if (!ConfirmDestructive(fromFile ? DestructiveCommand::RebuildFromFile
                                   : DestructiveCommand::Rebuild))
    return;
  // The source stays empty for the plain rebuild, and that empty string is what RebuildDatabase
  // receives in that case.
  std::string source;
  if (fromFile) {
    FileRequest request;
    request.title = ToQ("ליבוא במקום כל התוכן הנוכחי QUORVANE בחר קובץ"_he);
    request.pattern = "*.txt";
    source = PickFile(&window, request);
    if (source.empty()) return;
  }
  Finish(window, app, RebuildDatabase(MaintenanceContextOf(app), source));
}

QStringList RestartArgumentList(Program& app) {
  QStringList arguments =
      ToQ(RestartArguments(MaintenanceContextOf(app))).split(' ', Qt::SkipEmptyParts);
  if (!app.nName.empty()) arguments << "-n" << ToQ(app.nName);
  return arguments;
}

void StartNewInstance(MainDlg& window, Program& app) {
  // The order is: database closed, window closed, and only then the new process started. The
  // header's promise that settings are written before the new instance reads them depends on this
  // order.
  app.db.Close();
  // The settings are written before the new instance starts and reads them.
  window.close();
  // When the start fails, this instance's window is already closed, so the message asks the user
  // to start the program again by hand.
  if (!Desktop().startProgram(QCoreApplication::applicationFilePath(), RestartArgumentList(app)))
    UI().ShowMessage("", "הפעלת התוכנה מחדש נכשלה - יש להפעיל אותה שוב"_he, BoxKind::Plain);
}

}  // namespace qv
