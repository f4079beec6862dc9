// The database connection and row-by-row queries, with the stored-text conversion.
#include "foundation/dbase.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "foundation/file_util.h"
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
  FromStorageText(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))),
                  out);
}

// Pages copied per backup step: large enough to run at the speed of a plain file copy,
// small enough to report progress several times a second.
constexpr int kBackupPagesPerStep = 2048;

constexpr std::string_view kLoadFailed =
    "אירעה תקלה בטעינת הקובץ - מומלץ לנסות לשחזר מספריית הגיבויים!"_he;
constexpr std::string_view kNotADatabase =
    "הקובץ אינו בסיס נתונים תקין - הנתונים הקיימים לא שונו!"_he;
constexpr std::string_view kCopyFailed = "העתקת הקובץ נכשלה - הנתונים הקיימים לא שונו!"_he;
constexpr std::string_view kFailedCaption = "הפעולה נכשלה"_he;
constexpr const char* kNotOpen = "the database is not open";

int& BusyTimeoutSetting() {
  static int ms = Dbase::kDefaultBusyTimeoutMs;
  return ms;
}

// What the user is told when another program kept the database busy past the wait: nothing is
// wrong with what was typed, and trying again in a moment is all it takes.
std::string BusyText(const std::string& path) {
  return Format(std::string("בסיס הנתונים '%s' תפוס כרגע בידי תכנית אחרת, והפעולה לא בוצעה.\r\n"
                            "נסה שוב בעוד רגע."_he)
                    .c_str(),
                path.c_str());
}

bool LooksLikeSqliteFile(const std::string& path) {
  std::ifstream f(FsPath(path), std::ios::binary);
  char header[16] = {};
  return f.read(header, sizeof header) && std::memcmp(header, "SQLite format 3", 16) == 0;
}

}  // namespace

// The header and the schema alone would pass a file whose data pages are garbage; quick_check
// reads them all (without the slower index cross-checks of integrity_check).
bool IsSoundDatabase(const std::string& path) {
  if (!LooksLikeSqliteFile(path)) return false;
  sqlite3* probe = nullptr;
  sqlite3_stmt* check = nullptr;
  bool sound =
      sqlite3_open_v2(FsPath(path).c_str(), &probe, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_busy_timeout(probe, Dbase::DefaultBusyTimeout()) == SQLITE_OK &&
      sqlite3_prepare_v2(probe, "pragma quick_check", -1, &check, nullptr) == SQLITE_OK &&
      sqlite3_step(check) == SQLITE_ROW;
  if (sound) {
    const auto* first = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
    sound = first && std::strcmp(first, "ok") == 0;
  }
  sqlite3_finalize(check);
  sqlite3_close(probe);
  return sound;
}

void ShowSqlError(const std::string& message) {
  const std::string detail = Format("SQL error: %s\n", message.c_str());
  UI().ShowMessage(
      kFailedCaption,
      Format(
          std::string(
              "אירעה שגיאה כללית בביצוע הפעולה\r\nאנא ודא שהזנת נתונים ופעלת כראוי\r\n"
              "במידה והודעה זו חוזרת תדיר ללא סיבה ברורה\r\nאנא צא מהתכנית והכנס שנית\r\n\r\n%s"_he)
              .c_str(),
          detail.c_str()),
      BoxKind::Plain);
}

void SetSqlTrace(SqlTraceFn trace) {
  Trace() = std::move(trace);
}

// ---- Query ----

bool Query::Step() {
  if (!stmt_) return false;
  resultCode_ = sqlite3_step(stmt_);
  if (resultCode_ == SQLITE_ROW) return true;
  // A statement that stops half-way (a malformed value, a busy or broken file) has not given
  // all its rows: taken for the end, it would pass a part for the whole.
  if (resultCode_ != SQLITE_DONE) Fail(FromStorageText(db_ ? sqlite3_errmsg(db_) : kNotOpen));
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
  return false;
}

void Query::Reset(Dbase* owner, bool showErrors) {
  Close();
  owner_ = owner;
  db_ = owner ? owner->db_ : nullptr;
  resultCode_ = SQLITE_OK;
  columnCount_ = 0;
  showErrors_ = showErrors;
  error_.clear();
}

void Query::Fail(std::string message) {
  if (owner_) {
    // The connection words it (a busy file is told as such) and keeps it as its last error.
    owner_->Fail(db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE, message, showErrors_);
    error_ = owner_->lastError_;
    return;
  }
  error_ = message.empty() ? "ERROR" : std::move(message);
  if (showErrors_) ShowSqlError(error_);
}

int Query::Fetch(std::string* values, std::string* names, int capacity) {
  assert(capacity >= 0 && (capacity == 0 || values));
  if (!Step()) return 0;
  const int n = std::min(columnCount_, capacity);
  for (int i = 0; i < n; ++i) {
    if (names) FromStorageText(sqlite3_column_name(stmt_, i), names[i]);
    ColumnText(stmt_, i, values[i]);
  }
  return columnCount_;
}

int Query::Fetch(std::vector<std::string>& values, std::vector<std::string>* names) {
  values.resize(static_cast<std::size_t>(columnCount_));
  if (names) names->resize(static_cast<std::size_t>(columnCount_));
  return Fetch(values.data(), names ? names->data() : nullptr, columnCount_);
}

int Query::Fetch(std::vector<std::string>& values, const std::vector<bool>& wanted) {
  assert(wanted.size() == static_cast<std::size_t>(columnCount_) || !stmt_);
  if (!Step()) return 0;
  values.resize(static_cast<std::size_t>(columnCount_));
  for (int i = 0; i < columnCount_; ++i) {
    if (wanted[static_cast<std::size_t>(i)])
      ColumnText(stmt_, i, values[static_cast<std::size_t>(i)]);
    else
      values[static_cast<std::size_t>(i)].clear();
  }
  return columnCount_;
}

std::vector<std::string> Query::ColumnNames() const {
  std::vector<std::string> names;
  for (int i = 0; stmt_ && i < columnCount_; ++i)
    names.push_back(FromStorageText(sqlite3_column_name(stmt_, i)));
  return names;
}

void Query::Close() {
  if (stmt_) sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

// ---- Dbase ----

void Dbase::SetDefaultBusyTimeout(int ms) {
  BusyTimeoutSetting() = std::max(ms, 0);
}

int Dbase::DefaultBusyTimeout() {
  return BusyTimeoutSetting();
}

void Dbase::SetBusyTimeout(int ms) {
  busyTimeoutMs_ = std::max(ms, 0);
  if (db_) sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void Dbase::Fail(int rc, const std::string& message, bool show) {
  const bool busy = (rc & 0xff) == SQLITE_BUSY;
  std::string text = busy ? BusyText(path_) : message.empty() ? "ERROR" : message;
  if (show && busy) UI().ShowMessage(kFailedCaption, text, BoxKind::Plain);
  if (show && !busy) ShowSqlError(text);
  // Kept after the message: a statement run while it was shown must not take it away.
  lastError_ = std::move(text);
}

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
  busyTimeoutMs_ = DefaultBusyTimeout();
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  return true;
}

void Dbase::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

int Dbase::Execute(std::string_view sql, Query* query, bool showErrors) {
  lastError_.clear();
  if (sql.empty()) return 0;
  if (query) {
    TraceSql("Exec", sql);
    const std::string stored = ToStorageText(sql);
    query->Reset(this, showErrors);
    if (!db_) {
      query->resultCode_ = SQLITE_MISUSE;
      query->Fail(kNotOpen);
      return 0;
    }
    query->resultCode_ = sqlite3_prepare_v2(db_, stored.c_str(), static_cast<int>(stored.size()),
                                            &query->stmt_, nullptr);
    if (query->resultCode_ != SQLITE_OK) {
      // A statement that cannot be prepared (a missing column, an expression too deep for
      // SQLite) gives no rows: the caller and the user learn why rather than see none.
      query->Fail(FromStorageText(sqlite3_errmsg(db_)));
      query->Close();
      return 0;
    }
    if (!query->stmt_) return 0;  // blanks or a comment: nothing to run, nothing failed
    query->columnCount_ = sqlite3_column_count(query->stmt_);
    return query->columnCount_;
  }

  const std::string stored = ToStorageText(sql);
  TraceSql("Exec2", sql);
  if (!db_) {
    // After a failed open, an edit must not vanish without a word.
    if (showErrors) ShowSqlError(kNotOpen);
    lastError_ = kNotOpen;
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
  if (rc != SQLITE_OK) Fail(rc, FromStorageText(error ? error : sqlite3_errmsg(db_)), showErrors);
  sqlite3_free(error);
  return rc == SQLITE_OK ? 1 : 0;
}

int Dbase::ExecuteBound(std::string_view sql, const std::vector<SqlValue>& params, Query* query,
                        bool showErrors) {
  lastError_.clear();
  if (sql.empty()) return 0;
  TraceSql(query ? "Exec" : "Exec2", sql);
  Query own;
  Query& q = query ? *query : own;
  q.Reset(this, showErrors);
  auto fail = [&](const std::string& message) {
    q.Fail(message);  // before the statement is finalized: its error code tells a busy file
    q.Close();
    return 0;
  };
  if (!db_) {
    q.resultCode_ = SQLITE_MISUSE;
    return fail(kNotOpen);
  }
  const std::string stored = ToStorageText(sql);
  q.resultCode_ =
      sqlite3_prepare_v2(db_, stored.c_str(), static_cast<int>(stored.size()), &q.stmt_, nullptr);
  if (q.resultCode_ != SQLITE_OK || !q.stmt_) return fail(FromStorageText(sqlite3_errmsg(db_)));
  // Every "?" gets a value: a statement left with unbound ones would compare with NULL.
  assert(sqlite3_bind_parameter_count(q.stmt_) == static_cast<int>(params.size()));
  for (std::size_t i = 0; i < params.size(); ++i) {
    const SqlValue& v = params[i];
    const int index = static_cast<int>(i) + 1;
    int rc = SQLITE_OK;
    switch (v.kind) {
      case SqlValue::Kind::Null:
        rc = sqlite3_bind_null(q.stmt_, index);
        break;
      case SqlValue::Kind::Integer:
        rc = sqlite3_bind_int64(q.stmt_, index, v.integer);
        break;
      case SqlValue::Kind::Real:
        rc = sqlite3_bind_double(q.stmt_, index, v.real);
        break;
      case SqlValue::Kind::Text: {
        const std::string text = ToStorageText(v.text);
        rc = sqlite3_bind_text(q.stmt_, index, text.data(), static_cast<int>(text.size()),
                               SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) return fail(FromStorageText(sqlite3_errmsg(db_)));
  }
  q.columnCount_ = sqlite3_column_count(q.stmt_);
  if (query) return q.columnCount_;
  while (q.Step()) {
  }
  return q.Failed() ? 0 : 1;  // a failed step was kept and told by the query
}

bool Dbase::ExecuteEach(std::string_view sql, const std::function<void(Query&)>& each) {
  lastError_.clear();
  TraceSql("Exec2", sql);
  if (!db_) {
    lastError_ = "the database is not open";
    return false;
  }
  // SQLite reads the statements of the converted text one at a time; its tail pointer says
  // where the next one begins.
  const std::string stored = ToStorageText(sql);
  const char* next = stored.c_str();
  const char* const end = next + stored.size();
  while (next < end) {
    Query query;
    query.Reset(this, false);  // the caller tells the user
    const char* tail = nullptr;
    query.resultCode_ =
        sqlite3_prepare_v2(db_, next, static_cast<int>(end - next), &query.stmt_, &tail);
    if (query.resultCode_ != SQLITE_OK) {
      lastError_ = FromStorageText(sqlite3_errmsg(db_));
      return false;
    }
    if (!tail || tail <= next) break;
    next = tail;
    if (!query.stmt_) continue;  // blanks, a comment or a lone ";"
    query.columnCount_ = sqlite3_column_count(query.stmt_);
    each(query);
    std::string scratch;
    while (query.Fetch(&scratch, nullptr, 0) > 0) {
    }
    if (std::string error = query.ErrorText(); !error.empty()) {
      lastError_ = std::move(error);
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

bool Dbase::HasRows(std::string_view sql, const std::vector<SqlValue>& params) {
  Query query;
  if (ExecuteBound(sql, params, &query) <= 0) return false;
  std::string value;
  return query.Fetch(&value, nullptr, 1) > 0;
}

int Dbase::CheckUsable() {
  if (!db_) return SQLITE_MISUSE;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, "select count(*) from sqlite_master", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  return rc & 0xff;
}

bool Dbase::BackupTo(const std::string& destination, int busyTimeoutMs) {
  namespace fs = std::filesystem;
  lastError_.clear();
  if (!db_) {
    lastError_ = kNotOpen;
    return false;
  }
  // Like the copy tool: a link is followed to its file, and a file marked read-only is refused
  // rather than replaced (also when running as root, whom the permission bits do not stop).
  const fs::path target = FollowLink(FsPath(destination));
  std::error_code same;
  if (fs::equivalent(target, FsPath(path_), same)) {
    lastError_ = "לא ניתן לגבות את בסיס הנתונים אל עצמו!"_he;
    return false;
  }
  std::optional<unsigned> keepMode;
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      lastError_ = "היעד אינו קובץ - הגיבוי לא נעשה!"_he;
      return false;
    }
    if ((st.st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0) {
      lastError_ = "קובץ היעד מוגן מפני כתיבה - הגיבוי לא נעשה!"_he;
      return false;
    }
    keepMode = st.st_mode & 07777;
  }
  WaitCursor wait;
  // The copy goes into a temporary beside the destination, renamed over it only when complete,
  // so that a failed or stopped copy never leaves a half database under the backup's name.
  RemoveStaleTempsBeside(target);
  fs::path partial;
  const int fd = CreateTempBeside(target, partial);
  if (fd < 0) {
    lastError_ = std::strerror(errno);
    return false;
  }
  if (keepMode) ::fchmod(fd, static_cast<mode_t>(*keepMode));
  ::close(fd);

  sqlite3* dest = nullptr;
  bool stopped = false, timedOut = false;
  // Each step would otherwise wait the connection's own while busy, besides the wait here.
  sqlite3_busy_timeout(db_, 0);
  if (sqlite3_open_v2(partial.c_str(), &dest, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    if (sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db_, "main")) {
      using Clock = std::chrono::steady_clock;
      bool busy = false;
      Clock::time_point busySince;
      for (;;) {
        const int rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
        const int total = sqlite3_backup_pagecount(backup);
        if (!UI().Progress(total - sqlite3_backup_remaining(backup), total)) {
          stopped = true;
          break;
        }
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) {
          if (rc != SQLITE_OK) break;  // done, or failed
          busy = false;
          continue;
        }
        // Another program holds the database: wait for it, but not for ever.
        const Clock::time_point now = Clock::now();
        if (!busy) busy = true, busySince = now;
        if (now - busySince >= std::chrono::milliseconds(busyTimeoutMs)) {
          timedOut = true;
          break;
        }
        sqlite3_sleep(10);
      }
      sqlite3_backup_finish(backup);
    }
  }
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  const int rc = dest ? sqlite3_errcode(dest) : SQLITE_NOMEM;
  if (timedOut) {
    lastError_ = Format(
        std::string("בסיס הנתונים תפוס בידי תכנית אחרת כבר %g שניות - הגיבוי לא נעשה!"_he).c_str(),
        busyTimeoutMs / 1000.0);
  } else if (stopped) {
    lastError_ = "הגיבוי הופסק"_he;
  } else if (rc != SQLITE_OK) {
    lastError_ = FromStorageText(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
  }
  sqlite3_close(dest);
  if (lastError_.empty()) {
    if (std::rename(partial.c_str(), target.c_str()) == 0) {
      SyncFolderOf(FromFsPath(target));
      return true;
    }
    lastError_ = std::strerror(errno);
  }
  // Exactly what this copy made: its file and the journal SQLite kept beside it.
  ::unlink(partial.c_str());
  ::unlink((partial.string() + "-journal").c_str());
  return false;
}

bool Dbase::ReplaceWith(const std::string& source) {
  // Look at the source before anything is touched: it must be a sound SQLite database.
  if (!IsSoundDatabase(source)) {
    AskUser(kFailedCaption, "%s", std::string(kNotADatabase).c_str());
    return false;
  }
  WaitCursor wait;
  if (path_.empty() || !db_) return false;

  // The copy is made beside the database file (beside the file a link names, so that the link
  // stays a link) and renamed over it: the database path always holds either the old file or
  // the whole new one. It is made while the old database is still open, so a copy that fails
  // (a full disk) leaves the program working on the old data.
  const std::filesystem::path target = FollowLink(FsPath(path_));
  std::optional<unsigned> mode;
  if (struct stat st{}; ::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  RemoveStaleTempsBeside(target);
  const std::filesystem::path incoming = CopyToTempBeside(FsPath(source), target, mode);
  if (incoming.empty()) {
    AskUser(kFailedCaption, "%s", std::string(kCopyFailed).c_str());
    return false;
  }
  // Renamed while the old file is still open, so that a write lock this connection holds keeps
  // other programs out until the new file is in place: one that was waiting then finds its file
  // moved and is refused, rather than writing into the file that was replaced.
  std::fflush(nullptr);
  if (std::rename(incoming.c_str(), target.c_str()) != 0) {
    ::unlink(incoming.c_str());
    AskUser(kFailedCaption, "%s", std::string(kCopyFailed).c_str());
    return false;
  }
  SyncFolderOf(FromFsPath(target));
  Close();
  if (Open(path_)) return true;
  // The new file is in place and does not open: only the backups can help now.
  AskUser("", "%s", std::string(kLoadFailed).c_str());
  return false;
}

}  // namespace qv
