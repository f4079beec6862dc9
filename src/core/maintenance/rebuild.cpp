// Rebuilding the database through the interchange file, and the import commands around it.
#include "maintenance/rebuild.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/office_copy.h"
#include "schema/stored_columns.h"
#include "schema/table_def.h"

namespace qv {
namespace {

constexpr std::string_view kNoBackup = "הפעולה נכשלה עקב חוסר יכולת לבצע גיבוי מקדים!"_he;
constexpr std::string_view kExportNotDeleted = "כשלון במחיקת קובץ יצוא זמני"_he;
constexpr std::string_view kExportFailed = "כשלון ביצוא לקובץ זמני"_he;
constexpr std::string_view kSourceUnreadable = "כשלון בקריאת קובץ יצוא זמני"_he;
constexpr std::string_view kNewNotDeleted = "כשלון במחיקת בסיס נתונים זמני"_he;
constexpr std::string_view kNewNotCreated =
    "אירעה שגיאה ביצירת בסיס נתונים - הנתונים הקיימים לא השתנו"_he;
constexpr std::string_view kTablesFailed = "כשלון ביצירת טבלאות"_he;
constexpr std::string_view kNoRowsForTable = "בקובץ שנבחר אין שורות לטבלה %s - הטבלה לא שונתה"_he;
constexpr std::string_view kDatabaseBusy =
    "בסיס הנתונים תפוס בידי תכנית אחרת - סגור אותה ונסה שוב. הנתונים הקיימים לא השתנו"_he;

void Tell(std::string_view text) {
  UI().ShowMessage("", text, BoxKind::Plain);
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(FsPath(path), ec) || ec;
}

// Removes path; true when it is gone.
bool RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(FsPath(path), ec);
  return !Exists(path);
}

bool IsReadable(const std::string& path) {
  std::FILE* f = std::fopen(FsPath(path).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return std::filesystem::is_regular_file(FsPath(path));
}

// The tables of the configuration, made in db; false when one of them could not be made.
bool CreateConfiguredTables(const ConfigFile& config, Dbase& db) {
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) {
    const std::string statement = CreateTableStatement(config, Format("Table%d", i));
    if (!statement.empty() && !db.Execute(statement, nullptr, false)) return false;
  }
  return true;
}

// The write lock of the open database, from construction until the database is swapped (which
// closes the connection), the server's rebuild is committed, or the object ends. Other programs
// keep reading the old data meanwhile; their writes wait for the lock or are refused, never made
// into a file about to be replaced nor lost under the rows read back.
class WriteLock {
 public:
  explicit WriteLock(const MaintenanceContext& ctx)
      : db_(ctx.db),
        began_(db_.Execute(kBeginWrite, nullptr, false)),
        held_(began_ && (!db_.IsServer() || HoldServerTables(ctx))) {}
  ~WriteLock() {
    if (began_ && db_.InTransaction()) db_.Execute("rollback", nullptr, false);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;
  bool Held() const { return held_; }
  bool Commit() { return held_ && db_.Execute("commit transaction", nullptr, false); }

 private:
  Dbase& db_;
  bool began_;
  bool held_;
};

}  // namespace

MaintenanceOutcome RebuildDatabase(const MaintenanceContext& ctx, const std::string& source,
                                   ImportResult* result) {
  WaitCursor wait;
  MaintenanceOutcome outcome;

  // 1. A copy of everything before anything else happens.
  const std::string autoBackups = ctx.backupsDir + "/" + kAutoBackupsFolder;
  std::error_code ec;
  std::filesystem::create_directories(FsPath(autoBackups), ec);
  const ProgressFn& progress = ctx.progress;
  const std::string backup =
      BackupPath(autoBackups, backup_prefix::kBeforeRebuild, std::time(nullptr));
  if (ec || !CopyDatabaseTo(ctx, backup)) {
    Tell(kNoBackup);
    return outcome;
  }
  outcome.backupPath = backup;

  // A row another program commits after the dump is read would be lost with the old file: no
  // one else writes from here to the swap. Taken after the backup, whose copy cannot read
  // through a write transaction of its own connection.
  WriteLock lock(ctx);
  if (!lock.Held()) {
    Tell(kDatabaseBusy);
    return outcome;
  }

  // 2, 3. The dump: a fresh one of the open database, or the file the user chose.
  std::string dump = source;
  if (dump.empty()) {
    dump = ctx.tempDir + "/" + kRebuildExportFile;
    if (!RemoveFile(dump)) {
      Tell(kExportNotDeleted);
      return outcome;
    }
    if (!ExportAllTables(dump, ctx.db, ctx.config, progress)) {
      Tell(kExportFailed);
      return outcome;
    }
  }
  if (!IsReadable(dump)) {
    Tell(kSourceUnreadable);
    return outcome;
  }

  // On the server the rows are read back in place, in the lock's transaction: there is no file
  // to swap, and the tables gain the columns the configuration added.
  if (ctx.db.IsServer()) {
    ImportResult read = RebuildServerFrom(ctx, dump);
    outcome.ok = read.ok && lock.Commit();
    outcome.restartNeeded = outcome.ok;
    if (result) *result = std::move(read);
    return outcome;
  }

  // 4, 5. A new database with the tables of the configuration as it stands.
  const std::string fresh = ctx.tempDir + "/" + kRebuildDatabaseFile;
  if (!RemoveFile(fresh + "-journal") || !RemoveFile(fresh)) {
    Tell(kNewNotDeleted);
    return outcome;
  }
  ImportResult read;
  {
    Dbase target;
    if (!target.Open(fresh)) {
      Tell(kNewNotCreated);
      return outcome;
    }
    // The new file is scratch until it is copied into place (which flushes it to disk): a
    // crash meanwhile leaves the old database untouched, so its writes need no journal file.
    sqlite3_exec(target.Handle(), "pragma journal_mode=memory; pragma synchronous=off", nullptr,
                 nullptr, nullptr);
    if (!CreateConfiguredTables(ctx.config, target)) {
      Tell(kTablesFailed);
      return outcome;
    }
    // 6. Every row back by column name, with the counters of its table.
    ImportOptions options;
    options.mode = ImportMode::Rebuild;
    options.restoreCounters = true;
    options.creator = ctx.creator;
    options.progress = progress;
    read = ReadInterchangeFile(dump, target, ctx.config, options);
  }
  const bool readOk = read.ok;
  if (result) *result = std::move(read);
  // 8. A failed read has been told; the open database was not touched.
  if (!readOk) return outcome;

  // 9. The swap: the database path holds the old file or the new one, whole, at every moment.
  outcome.ok = ReplaceDatabaseWith(ctx, fresh);
  outcome.restartNeeded = true;
  // The swap copied it: a second full copy of the data has no use until the next rebuild.
  if (outcome.ok) RemoveFile(fresh);
  return outcome;
}

MaintenanceOutcome ImportInterchangeFile(const MaintenanceContext& ctx, ImportMode mode,
                                         const std::string& path, const std::string& tableFilter,
                                         bool restoreCounters, ImportResult* result) {
  if (mode == ImportMode::Rebuild) return RebuildDatabase(ctx, path, result);
  MaintenanceOutcome outcome;
  if (path.empty()) return outcome;
  ImportOptions options;
  options.mode = mode;
  options.tableFilter = tableFilter;
  options.restoreCounters = restoreCounters;
  options.creator = ctx.creator;
  options.progress = ctx.progress;
  ImportResult read = ReadInterchangeFile(path, ctx.db, ctx.config, options);
  outcome.ok = read.ok;
  if (result) *result = std::move(read);
  return outcome;
}

MaintenanceOutcome ImportWithBackup(const MaintenanceContext& ctx, ImportMode mode,
                                    const std::string& path, const std::string& tableFilter,
                                    ImportResult* result) {
  const std::string backup = BackupWithPrefix(ctx, backup_prefix::kBeforeImport);
  ImportResult read;
  MaintenanceOutcome outcome = ImportInterchangeFile(ctx, mode, path, tableFilter, false, &read);
  outcome.backupPath = backup;
  // The reader empties a replaced table with its first row, in the import's transaction; a file
  // with none of the table's rows (the wrong file, most likely) has left it whole, and says so.
  if (outcome.ok && mode == ImportMode::Replace && !tableFilter.empty() && read.rows == 0) {
    UI().ShowMessage("שים לב"_he, Format(std::string(kNoRowsForTable).c_str(), tableFilter.c_str()),
                     BoxKind::Plain);
    outcome.ok = false;
  }
  if (result) *result = std::move(read);
  return outcome;
}

bool ConfirmAppendToTable() {
  return AskUser("האם אתה בטוח"_he, "%s",
                 std::string("פעולה זו מוסיפה את תוכן הקובץ המיובא לתוכן הטבלה הנוכחית בלבד\r\n\r\n"
                             "האם אתה בטוח שברצונך לייבא קובץ ?"_he)
                     .c_str());
}

bool ConfirmEmptyTable(const std::string& table) {
  const std::string question = Format(
      std::string("האם למחוק כליל את טבלה '%s' ולייצר אותה ריקה מחדש - ללא המידע שבתוכה\r\n\r\n"
                  "אם כן - החזק את מקש CTRL ואשר את הפעולה"_he)
          .c_str(),
      table.c_str());
  return UI().ShowMessage("האם למחוק ?"_he, question, BoxKind::Question) == Answer::Yes &&
         UI().IsKeyDown(Key::Control);
}

bool EmptyTableCompletely(const MaintenanceContext& ctx, const std::string& table) {
  WaitCursor wait;
  if (BackupWithPrefix(ctx, backup_prefix::kBeforeDeleteTable).empty()) return false;
  const std::string stored = StoredTable(ctx.db.Dialect(), table);
  if (ctx.db.IsServer()) {
    // Other users' views read the stored table: it stays, emptied, its counter started again, with
    // the columns the configuration added since.
    if (!ctx.db.Execute("truncate table " + stored + " restart identity") ||
        !AddConfiguredColumns(ctx.config, ctx.db))
      return false;
  } else {
    if (!ctx.db.Execute("drop table " + stored)) return false;
    CreateAllTables(ctx.config, ctx.db);
  }
  return ctx.db.TableExists(stored);
}

}  // namespace qv
