// Copies between the office's server and a single-user database file, through the interchange
// file: an office backup is a database file the single-user program opens, and a file's rows go
// back onto the server, each with its rowid and every table with its counter.
#pragma once

#include <string>

#include "maintenance/backups.h"

namespace qv {

// Writes a new SQLite database file at destination from the rows of the server ctx.db holds: the
// configured tables as the single-user program makes them, every row with its rowid, every
// counter; all of one moment of the data. Replaced only when whole. False, after telling the
// user, when it could not be made.
bool WriteServerCopy(const MaintenanceContext& ctx, const std::string& destination);

// Reads the configured tables of the SQLite database file source into the server ctx.db holds,
// every row with its rowid, and sets each table's counter, in one transaction: emptyFirst
// empties every configured table in it first. False, after telling the user, with the server's
// data as it was.
bool LoadFileIntoServer(const MaintenanceContext& ctx, const std::string& source, bool emptyFirst);

// Holds every configured table of the server against the writes of other connections (their
// reads go on) until the transaction ctx.db holds ends. False when another connection's lock
// outlasts the wait.
bool HoldServerTables(const MaintenanceContext& ctx);

// The rebuild of the server's data, inside the transaction ctx.db holds: makes the configured
// tables and columns the server lacks, then reads the interchange file dump in place of every
// row, each row with its rowid and each table with its counter. Failures are told; the caller
// commits, or rolls all of it back when the result is no success.
ImportResult RebuildServerFrom(const MaintenanceContext& ctx, const std::string& dump);

// Moves a single-user database file onto an empty server database: makes the configured tables
// that are missing, then loads every row of source. Refuses (telling the user) a server whose
// configured tables hold a row.
bool MigrateToServer(const MaintenanceContext& ctx, const std::string& source);

}  // namespace qv
