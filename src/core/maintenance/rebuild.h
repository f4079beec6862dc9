// Rebuilding the database: a backup, a dump of every table, a fresh database with the tables of
// the current configuration, the dump read back by column name, and the new file swapped in.
#pragma once

#include <string>

#include "maintenance/backups.h"
#include "maintenance/interchange_file.h"

namespace qv {

// Names of the rebuild's files: the backups subfolder, and the dump and the new database in the
// temporary folder.
inline constexpr const char* kAutoBackupsFolder = "AutoBackups";
inline constexpr const char* kRebuildExportFile = "TempExportForRebuild.txt";
inline constexpr const char* kRebuildDatabaseFile = "NewDbase.db";

// Rebuilds the database from a fresh dump of itself (source empty) or from the interchange file
// source. Until the swap the open database is only read, and held against other writers from
// after the backup to the swap; the swap replaces the file atomically, so the database path
// holds the old or the new database, whole, at every moment. On the server there is no file to
// swap: the rows are read back in place in one transaction, under locks that let others read,
// and the tables gain the columns the configuration added. Failures are told to the user.
// restartNeeded is set once the swap was attempted (on the server, once it was committed).
MaintenanceOutcome RebuildDatabase(const MaintenanceContext& ctx, const std::string& source = "",
                                   ImportResult* result = nullptr);

// The import of an interchange file in one of its modes: Rebuild runs RebuildDatabase (path
// may be empty), Append and Replace read path into the open database.
MaintenanceOutcome ImportInterchangeFile(const MaintenanceContext& ctx, ImportMode mode,
                                         const std::string& path, const std::string& tableFilter,
                                         bool restoreCounters, ImportResult* result = nullptr);

// The import command of the maintenance menu and the tool: a Backup_before_import copy (the
// import goes on without it, as it rolls itself back on failure), then the import. Replacing one
// table (Replace with a tableFilter) empties it and adds the file's rows in one transaction; a
// file with none of its rows leaves it as it was, is told to the user and is no success.
MaintenanceOutcome ImportWithBackup(const MaintenanceContext& ctx, ImportMode mode,
                                    const std::string& path, const std::string& tableFilter,
                                    ImportResult* result = nullptr);

// The question before a file is added to the current table (Append mode): true on Yes.
bool ConfirmAppendToTable();

// The question before EmptyTableCompletely, naming table: true only on Yes with Control held as
// it is answered; without the key nothing is done and nothing more is said.
bool ConfirmEmptyTable(const std::string& table);
// Drops table and makes it again, empty, from the configuration, after a BackupBeforeDeleteTable
// copy; nothing is dropped when the copy fails. True when the table was made again.
bool EmptyTableCompletely(const MaintenanceContext& ctx, const std::string& table);

}  // namespace qv
