// The database connection and row-by-row queries, with the stored-text conversion.
#include "foundation/dbase.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"

namespace qv {
namespace {

SqlTraceFn& Trace() {
  static SqlTraceFn trace;
  return trace;
}

void TraceSql(std::string_view tag, std::string_view sql) {
  if (Trace()) Trace()(tag, sql);
}

// The column's value into out (reusing its buffer: rows are fetched into the same strings).
void ColumnText(sqlite3_stmt* stmt, int i, std::string& out) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
  if (!text) {
    out.clear();
    return;
  }
  FromStorageText(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))), out);
}

// Pages copied per backup step: large enough to run at the speed of a plain file copy,
// small enough to report progress several times a second.
constexpr int kBackupPagesPerStep = 2048;

constexpr std::string_view kLoadFailed = "אירעה תקלה בטעינת הקובץ - מומלץ לנסות לשחזר מספריית הגיבויים!"_he;

bool LooksLikeSqliteFile(const std::string& path) {
  std::ifstream f(FsPath(path), std::ios::binary);
  char header[16] = {};
  return f.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// Copies source to destination and flushes it to disk.
bool CopyAndSync(const std::string& source, const std::string& destination) {
  std::error_code ec;
  std::filesystem::copy_file(FsPath(source), FsPath(destination),
                             std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return false;
  const int fd = ::open(FsPath(destination).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

}  // namespace

void SetSqlTrace(SqlTraceFn trace) { Trace() = std::move(trace); }

// ---- Query ----

int Query::Fetch(std::string* values, std::string* names, int capacity) {
  if (!stmt_) return 0;
  result_code_ = sqlite3_step(stmt_);
  if (result_code_ != SQLITE_ROW) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return 0;
  }
  const int n = std::min(column_count_, capacity);
  for (int i = 0; i < n; ++i) {
    if (names) FromStorageText(sqlite3_column_name(stmt_, i), names[i]);
    ColumnText(stmt_, i, values[i]);
  }
  return column_count_;
}

int Query::Fetch(std::vector<std::string>& values, std::vector<std::string>* names) {
  values.resize(static_cast<std::size_t>(column_count_));
  if (names) names->resize(static_cast<std::size_t>(column_count_));
  return Fetch(values.data(), names ? names->data() : nullptr, column_count_);
}

std::vector<std::string> Query::ColumnNames() const {
  std::vector<std::string> names;
  for (int i = 0; stmt_ && i < column_count_; ++i)
    names.push_back(FromStorageText(sqlite3_column_name(stmt_, i)));
  return names;
}

std::string Query::ErrorText() const {
  return (result_code_ == SQLITE_ROW || result_code_ == SQLITE_DONE || result_code_ == SQLITE_OK)
             ? std::string()
             : FromStorageText(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(result_code_));
}

void Query::Close() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

// ---- Dbase ----

bool Dbase::Open(const std::string& path) {
  Close();
  path_ = path;
  sqlite3* db = nullptr;
  if (sqlite3_open(ToStorageText(path).c_str(), &db) != SQLITE_OK) {
    const std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    AskUser("", "Can't open database: %s\n", FromStorageText(message).c_str());
    return false;
  }
  db_ = db;
  return true;
}

void Dbase::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

int Dbase::Execute(std::string_view sql, Query* query, bool showErrors) {
  last_error_.clear();
  if (sql.empty()) return 0;
  if (query) {
    TraceSql("Exec", sql);
    const std::string stored = ToStorageText(sql);
    query->Close();
    query->db_ = db_;
    query->column_count_ = 0;
    if (!db_) return 0;
    query->result_code_ = sqlite3_prepare_v2(db_, stored.c_str(), static_cast<int>(stored.size()),
                                             &query->stmt_, nullptr);
    if (query->result_code_ != SQLITE_OK || !query->stmt_) {
      query->Close();
      return 0;
    }
    query->column_count_ = sqlite3_column_count(query->stmt_);
    return query->column_count_;
  }

  const std::string stored = ToStorageText(sql);
  TraceSql("Exec2", sql);
  if (!db_) {
    last_error_ = "ERROR";
    return 0;
  }
  char* error = nullptr;
  auto showRow = [](void*, int n, char** values, char** names) -> int {
    std::string row;
    for (int i = 0; i < n; ++i) {
      if (i) row += ", ";
      row += Format("%s = %s ", FromStorageText(names[i]).c_str(),
                    values[i] ? FromStorageText(values[i]).c_str() : "NULL");
    }
    UI().ShowMessage("", row, BoxKind::Plain);
    return 0;
  };
  const int rc = sqlite3_exec(db_, stored.c_str(), showRow, nullptr, &error);
  if (rc != SQLITE_OK) {
    const std::string message = FromStorageText(error ? error : sqlite3_errmsg(db_));
    if (showErrors) {
      const std::string detail = Format("SQL error: %s\n", message.c_str());
      UI().ShowMessage("הפעולה נכשלה"_he,
                       Format(std::string("אירעה שגיאה כללית בביצוע הפעולה\r\nאנא ודא שהזנת נתונים ופעלת כראוי\r\n"
                                          "במידה והודעה זו חוזרת תדיר ללא סיבה ברורה\r\nאנא צא מהתכנית והכנס שנית\r\n\r\n%s"_he)
                                  .c_str(),
                              detail.c_str()),
                       BoxKind::Plain);
    }
    if (last_error_.empty()) last_error_ = message.empty() ? "ERROR" : message;
  }
  sqlite3_free(error);
  return rc == SQLITE_OK ? 1 : 0;
}

bool Dbase::ExecuteEach(std::string_view sql, const std::function<void(Query&)>& each) {
  last_error_.clear();
  TraceSql("Exec2", sql);
  if (!db_) {
    last_error_ = "the database is not open";
    return false;
  }
  // SQLite reads the statements of the converted text one at a time; its tail pointer says
  // where the next one begins.
  const std::string stored = ToStorageText(sql);
  const char* next = stored.c_str();
  const char* const end = next + stored.size();
  while (next < end) {
    Query query;
    query.db_ = db_;
    const char* tail = nullptr;
    query.result_code_ =
        sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &query.stmt_, &tail);
    if (query.result_code_ != SQLITE_OK) {
      last_error_ = FromStorageText(sqlite3_errmsg(db_));
      return false;
    }
    if (!tail || tail <= next) break;
    next = tail;
    if (!query.stmt_) continue;  // blanks, a comment or a lone ";"
    query.column_count_ = sqlite3_column_count(query.stmt_);
    each(query);
    std::string scratch;
    while (query.Fetch(&scratch, nullptr, 0) > 0) {
    }
    if (std::string error = query.ErrorText(); !error.empty()) {
      last_error_ = std::move(error);
      return false;
    }
  }
  return true;
}

bool Dbase::HasRows(std::string_view sql) {
  Query query;
  if (Execute(sql, &query) <= 0) return false;
  std::string value;
  return query.Fetch(&value, nullptr, 1) > 0;
}

bool Dbase::BackupTo(const std::string& destination) {
  if (!db_) return false;
  std::error_code same;
  if (std::filesystem::equivalent(FsPath(destination), FsPath(path_), same)) return false;
  WaitCursor wait;
  // Copy into a file beside the destination and rename it over only when complete, so that a
  // failed or stopped copy never leaves a half database under the backup's name.
  const std::string partial = destination + ".part";
  sqlite3* dest = nullptr;
  if (sqlite3_open(ToStorageText(partial).c_str(), &dest) != SQLITE_OK) {
    sqlite3_close(dest);
    return false;
  }
  bool stopped = false;
  if (sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db_, "main")) {
    for (;;) {
      const int rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
      const int total = sqlite3_backup_pagecount(backup);
      if (!UI().Progress(total - sqlite3_backup_remaining(backup), total)) {
        stopped = true;
        break;
      }
      if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(10);
      else if (rc != SQLITE_OK) break;
    }
    sqlite3_backup_finish(backup);
  }
  const bool ok = !stopped && sqlite3_errcode(dest) == SQLITE_OK;
  sqlite3_close(dest);
  std::error_code ec;
  if (ok && std::filesystem::exists(FsPath(partial), ec) &&
      std::rename(FsPath(partial).c_str(), FsPath(destination).c_str()) == 0) {
    SyncFolderOf(destination);
    return true;
  }
  std::filesystem::remove(FsPath(partial), ec);
  return false;
}

bool Dbase::ReplaceWith(const std::string& source) {
  // Look at the source before anything is touched: it must be a readable SQLite database.
  {
    sqlite3* probe = nullptr;
    bool readable = LooksLikeSqliteFile(source) &&
                    sqlite3_open_v2(ToStorageText(source).c_str(), &probe, SQLITE_OPEN_READONLY,
                                    nullptr) == SQLITE_OK;
    readable = readable && sqlite3_exec(probe, "select count(*) from sqlite_master", nullptr,
                                        nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(probe);
    if (!readable) {
      AskUser("הפעולה נכשלה"_he, "%s",
              std::string("הקובץ אינו בסיס נתונים תקין - הנתונים הקיימים לא שונו!"_he).c_str());
      return false;
    }
  }
  WaitCursor wait;
  if (path_.empty() || !db_) return false;
  Close();
  std::fflush(nullptr);

  // The copy is made beside the database and renamed over it: the database path always holds
  // either the old file or the whole new one.
  const std::string incoming = path_ + ".incoming";
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (CopyAndSync(source, incoming) &&
        std::rename(FsPath(incoming).c_str(), FsPath(path_).c_str()) == 0) {
      SyncFolderOf(path_);
      if (Open(path_)) return true;
      AskUser("", "%s", std::string(kLoadFailed).c_str());
      return false;
    }
    sqlite3_sleep(500);
  }
  std::error_code ec;
  std::filesystem::remove(FsPath(incoming), ec);
  AskUser("", "%s", std::string(kLoadFailed).c_str());
  Open(path_);  // the old file is still in place: keep working on it
  return false;
}

}  // namespace qv
