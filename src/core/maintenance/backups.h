// Backups of the database, the external copy, and restoring a copy in place of the database.
// The windows (file dialogs, the progress dialog, the restart) are the caller's: these take the
// chosen paths and say what the caller must do next.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "foundation/dbase.h"
#include "maintenance/interchange_file.h"

namespace qv {

class ConfigFile;

// What the maintenance operations need of the running program.
struct MaintenanceContext {
  Dbase& db;
  const ConfigFile& config;
  std::string backupsDir;  // Backups in the data folder
  std::string tempDir;     // the data folder's temporary folder
  std::string programDir;
  std::string creator;  // the stamp of rows that come without one
  bool debugMode = false;
  ProgressFn progress;  // empty: UI().Progress
};

// Prefixes of the backups the program makes.
namespace backup_prefix {
inline constexpr std::string_view kUser = "UserBackup";
inline constexpr std::string_view kBeforeDeleteTable = "BackupBeforeDeleteTable";
inline constexpr std::string_view kBeforeImport = "Backup_before_import";
inline constexpr std::string_view kBeforeExcelImport = "Backup_before_excel_import";
inline constexpr std::string_view kBeforeRestore = "BackupBeforeRestore";
inline constexpr std::string_view kBeforeRebuild = "BackupBeforeRebuild";
}  // namespace backup_prefix

// "<folder>/<prefix>_<time as 8 lower-case hex digits>.db": names sort by age, and two copies
// with the same prefix in the same second share a name (the second replaces the first).
std::string BackupPath(const std::string& folder, std::string_view prefix, std::time_t now);
// A copy of the database at destination, reporting to ctx.progress: the online copy of the
// file, or on the office's server a database file of its rows that the single-user program
// opens. False when it failed: LastError of the database says why (the server's copy has told
// the user). The file's copy waits busyTimeoutMs at most while another program keeps it busy.
bool CopyDatabaseTo(const MaintenanceContext& ctx, const std::string& destination,
                    int busyTimeoutMs = Dbase::kBackupBusyTimeoutMs);
// Puts the database file source in place of the open database: the file swapped in, or on the
// office's server every configured table emptied and filled from it, in one transaction. The
// question before it is the caller's. False when it failed, which has been told.
bool ReplaceDatabaseWith(const MaintenanceContext& ctx, const std::string& source);
// Copies the database into the backups folder under prefix. Returns the copy's path, or empty
// after telling the user that the backup failed.
std::string BackupWithPrefix(const MaintenanceContext& ctx, std::string_view prefix);

// The name the external backup proposes: "<prefix>_<time>.db" (prefix: ExternalBakcupFilePrefix).
std::string ExternalBackupName(std::string_view prefix, std::time_t now);
// Whether the folder of chosenPath is the program folder itself (a subfolder is not).
bool IsInProgramFolder(const std::string& chosenPath, const std::string& programDir);
// The folder the file dialog of a removable medium opens in: the first folder (by name) under
// <root>/media/<user>, else under <root>/run/media/<user>; empty when there is none (the dialog
// then opens in its default folder). root is empty but for tests.
std::string RemovableDriveFolder(const std::string& user, const std::string& root = "");
// Copies the database to chosenPath, the place the user picked for the external backup. A place
// in the program folder is refused; both the refusal and a failed copy are told to the user.
bool ExternalBackup(const MaintenanceContext& ctx, const std::string& chosenPath);

// The destructive commands: each asks twice, a Yes/No question and Control+Shift held while it
// is answered.
enum class DestructiveCommand {
  RestoreFromBackups,
  ReplaceDataFile,
  Rebuild,
  RebuildFromFile,
  ReplaceCurrentTable,
};
// Asks the command's question; true only on Yes with both keys down at that moment. Yes without
// the keys is told to the user and nothing is done.
bool ConfirmDestructive(DestructiveCommand command);

// What a maintenance command leaves for its caller to do.
struct MaintenanceOutcome {
  bool ok = false;
  // The database file was replaced (or its replacement was attempted): the program closes and
  // starts a new instance of itself with RestartArguments.
  bool restartNeeded = false;
  std::string backupPath;  // the copy taken before anything changed, when one was taken
};

// The arguments of the new instance the program starts after a restore or a rebuild.
std::string RestartArguments(const MaintenanceContext& ctx);

// Puts the database file at source in place of the open database, after a BackupBeforeRestore
// copy of it. A source that is not a sound SQLite database is refused before anything is done;
// a failed backup stops the command. The confirmation is the caller's (ConfirmDestructive).
// restartAfter: RestoreFromBackups restarts the program whatever the replacement gave;
// ReplaceDataFile keeps running and refreshes its pages.
MaintenanceOutcome RestoreDatabaseFrom(const MaintenanceContext& ctx, const std::string& source,
                                       bool restartAfter);

}  // namespace qv
