// Office backups and moves between the server and a database file, through the interchange file.
#include "maintenance/office_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "schema/stored_columns.h"
#include "schema/table_def.h"

namespace qv {
namespace {

// Formatted with a table name by MigrateToServer when a configured table on the server already
// holds a row; the move then stops before anything is loaded.
constexpr std::string_view kNotEmpty =
    "בבסיס הנתונים שבשרת יש כבר נתונים בטבלה %s - ההעברה לא נעשתה"_he;
// Formatted with the source path when IsSoundDatabase rejects the file MigrateToServer was given.
constexpr std::string_view kCannotOpen = "לא ניתן לפתוח את קובץ הנתונים %s"_he;

// The dump that carries the rows across, in the temporary folder; removed with the object.
class Dump {
 public:
  // Makes the temporary folder if needed, ignoring its error, then reserves a unique file beside
  // tempDir/OfficeCopy.txt and closes its descriptor at once, keeping only the name; when no file
  // could be made path_ stays empty, which every caller checks through Path() before writing.
  explicit Dump(const MaintenanceContext& ctx) {
    std::error_code ec;
    std::filesystem::create_directories(FsPath(ctx.tempDir), ec);
    std::filesystem::path temp;
    const int fd = CreateTempBeside(FsPath(ctx.tempDir + "/OfficeCopy.txt"), temp);
    if (fd >= 0) {
      ::close(fd);
      path_ = FromFsPath(temp);
    }
  }
  // Removes the dump only when one was made, so a failed construction unlinks nothing.
  ~Dump() {
    if (!path_.empty()) ::unlink(FsPath(path_).c_str());
  }
  // Copying is deleted so that exactly one object owns the file and unlinks it.
  Dump(const Dump&) = delete;
  Dump& operator=(const Dump&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Reads dump into target as a rebuild does (what the database held, it keeps), with counters.
ImportResult ReadDump(const MaintenanceContext& ctx, const std::string& dump, Dbase& target,
                      bool emptyFirst) {
  // Rebuild mode keeps a non-numeric value of a numeric column as the database held it, and
  // restoreCounters gives each table the #seq= counter of its block; emptyFirst becomes
  // emptyTables, which empties every configured table inside the same transaction.
  ImportOptions options;
  options.mode = ImportMode::Rebuild;
  options.restoreCounters = true;
  options.emptyTables = emptyFirst;
  options.creator = ctx.creator;
  options.progress = ctx.progress;
  return ReadInterchangeFile(dump, target, ctx.config, options);
}

}  // namespace

// The server is first dumped to the interchange file; then an empty temporary file is made beside
// the real destination (a link is followed), filled as a new database, closed, and renamed over
// the destination only when the read succeeded.
bool WriteServerCopy(const MaintenanceContext& ctx, const std::string& destination) {
  Dump dump(ctx);
  if (dump.Path().empty() || !ExportAllTables(dump.Path(), ctx.db, ctx.config, ctx.progress))
    return false;
  const std::filesystem::path target = FollowLink(FsPath(destination));
  RemoveStaleTempsBeside(target);
  std::filesystem::path temp;
  int fd = CreateTempBeside(target, temp);
  if (fd < 0) return false;
  ::close(fd);
  bool ok = false;
  {
    // The inner scope closes the copy's connection before the file is reopened and committed, so
    // the database is whole on disk when it is renamed into place.
    Dbase copy;
    if (copy.Open(FromFsPath(temp))) {
      // Made as the single-user program makes its tables, for the file it is.
      CreateAllTables(ctx.config, copy);
      ok = ReadDump(ctx, dump.Path(), copy, false).ok;
    }
  }
  // On any failure the temporary file and the SQLite journal beside it are removed, so nothing
  // partial is left next to the destination.
  fd = ok ? ::open(temp.c_str(), O_RDWR | O_CLOEXEC) : -1;
  if (fd < 0) {
    ::unlink(temp.c_str());
    ::unlink((temp.string() + "-journal").c_str());
    return false;
  }
  return CommitTempBeside(fd, temp, target, true);
}

// The source is dumped inside its own scope, so its connection is closed before the rows are read
// into the server.
bool LoadFileIntoServer(const MaintenanceContext& ctx, const std::string& source, bool emptyFirst) {
  Dump dump(ctx);
  if (dump.Path().empty()) return false;
  {
    Dbase file;
    if (!file.Open(source)) return false;
    if (!ExportAllTables(dump.Path(), file, ctx.config, ctx.progress)) return false;
  }
  return ReadDump(ctx, dump.Path(), ctx.db, emptyFirst).ok;
}

// Each configured name is turned into the dialect's stored table name; unnamed or absent tables
// are skipped, and the first lock that fails ends the loop with false, leaving earlier locks to
// the caller's transaction.
bool HoldServerTables(const MaintenanceContext& ctx) {
  const int count = TableCount(ctx.config);
  for (int i = 0; i < count; ++i) {
    const std::string name = ctx.config.GetString(Format("Table%d", i), "Name");
    const std::string table = StoredTable(ctx.db.Dialect(), name);
    if (name.empty() || !ctx.db.TableExists(table)) continue;
    // Exclusive mode lets other connections read on and makes their writes wait.
    if (!ctx.db.Execute("lock table " + table + " in exclusive mode", nullptr, false)) return false;
  }
  return true;
}

// Returns a default ImportResult, whose ok is false, when the missing columns cannot be added, so
// the caller rolls the transaction back; otherwise the dump replaces every row, because emptyFirst
// is true.
ImportResult RebuildServerFrom(const MaintenanceContext& ctx, const std::string& dump) {
  CreateAllTables(ctx.config, ctx.db);
  if (!AddConfiguredColumns(ctx.config, ctx.db)) return {};
  return ReadDump(ctx, dump, ctx.db, true);
}

// The file is checked before anything is made on the server; tables are then created, and every
// configured table must be empty before loading, which is why the load is called with emptyFirst
// false.
bool MigrateToServer(const MaintenanceContext& ctx, const std::string& source) {
  if (!IsSoundDatabase(source)) {
    AskUser("", "%s", Format(std::string(kCannotOpen).c_str(), source.c_str()).c_str());
    return false;
  }
  CreateAllTables(ctx.config, ctx.db);
  const int count = TableCount(ctx.config);
  for (int i = 0; i < count; ++i) {
    const std::string name = ctx.config.GetString(Format("Table%d", i), "Name");
    if (name.empty() || !ctx.db.TableExists(name)) continue;
    // "limit 1" lets the check stop at the first row found.
    if (ctx.db.HasRows("select 1 from " + name + " limit 1")) {
      AskUser("", "%s", Format(std::string(kNotEmpty).c_str(), name.c_str()).c_str());
      return false;
    }
  }
  return LoadFileIntoServer(ctx, source, false);
}

}  // namespace qv
