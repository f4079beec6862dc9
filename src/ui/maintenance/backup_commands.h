// The window side of the backups, the restore and the rebuild: the file dialogs, the messages,
// and the restart of the program after its database file was replaced.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>

class QWidget;

namespace qv {

class MainDlg;
class Program;

// What a command asks of a file dialog.
struct FileRequest {
  bool save = false;
  QString title;
  QString folder;  // empty: the dialog's default folder
  QString pattern;
  QString proposedName;
};

// The two places where the commands leave the window: the file dialog and the start of a new
// process. Tests put scripted ones in place (and put the previous ones back).
struct MaintenanceDesktop {
  // The chosen path, or empty when the user cancelled.
  std::function<QString(QWidget* parent, const FileRequest& request)> pickFile;
  std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
  // Opens a file or folder with the desktop's program for it.
  std::function<void(const QString& path)> openPath;
};
MaintenanceDesktop& Desktop();
// The file the user picks through Desktop(), in the core's text; empty when the user cancelled.
std::string PickFile(QWidget* parent, const FileRequest& request);

// Toolbar button "FBackup": a user backup into the backups folder; the user is told where it is.
void FullBackup(MainDlg& window, Program& app);
// Toolbar button "ExtBackup": a copy of the database at a place the user picks, proposed on the
// first removable drive (else in the documents folder).
void ExternalBackupToFile(MainDlg& window, Program& app);
// A backup from the backups folder in place of the database, then the restart.
void RestoreFromBackups(MainDlg& window, Program& app);
// A database file from a removable drive in place of the database; the program keeps running.
void ReplaceDataFile(MainDlg& window, Program& app);
// The rebuild from a fresh dump of the database, or (fromFile) from an interchange file the user
// picks, then the restart.
void RebuildFromDump(MainDlg& window, Program& app, bool fromFile);

// The arguments of the instance started after the database file was replaced: -debug in debug
// mode, and the -n database name of this run so that the new one opens the same file.
QStringList RestartArgumentList(Program& app);
// Closes the database, closes window through its ordinary close (which saves the runtime
// settings before the new instance reads them) and starts the program again.
void StartNewInstance(MainDlg& window, Program& app);

}  // namespace qv
