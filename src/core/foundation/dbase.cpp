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

#include "foundation/dbase_backend.h"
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
constexpr std::string_view kNotOnServer = "הפעולה אינה זמינה עדיין בעבודה מול שרת"_he;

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

std::string ConnectionWithoutPassword(std::string_view connection) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::string out;
  if (connection.starts_with("postgresql://") || connection.starts_with("postgres://")) {
    const std::size_t start = connection.find("//") + 2;
    std::size_t end = connection.find_first_of("/?", start);
    if (end == std::string_view::npos) end = connection.size();
    const std::size_t at = connection.substr(0, end).rfind('@');
    // user:password@ keeps the user.
    std::string_view rest = connection;
    if (at != std::string_view::npos && at > start) {
      const std::size_t colon = connection.substr(0, at).find(':', start);
      if (colon != std::string_view::npos) {
        out = std::string(connection.substr(0, colon));
        rest = connection.substr(at);
      }
    }
    // The parameters after "?": every password=... goes, with the "&" before it.
    const std::size_t query = rest.find('?');
    if (query == std::string_view::npos) return out + std::string(rest);
    out += rest.substr(0, query);
    char separator = '?';
    std::string_view params = rest.substr(query + 1);
    while (!params.empty()) {
      const std::size_t amp = params.find('&');
      const std::string_view param = params.substr(0, amp);
      if (!param.starts_with("password=") && param != "password") {
        out += separator;
        out += param;
        separator = '&';
      }
      params.remove_prefix(amp == std::string_view::npos ? params.size() : amp + 1);
    }
    return out;
  }
  // keyword = value pairs; a value is a word or quoted with backslash escapes.
  std::size_t i = 0;
  const std::size_t n = connection.size();
  while (i < n) {
    const std::size_t begin = i;
    while (i < n && isBlank(connection[i])) ++i;
    const std::size_t keyStart = i;
    while (i < n && connection[i] != '=' && !isBlank(connection[i])) ++i;
    const std::string_view key = connection.substr(keyStart, i - keyStart);
    while (i < n && isBlank(connection[i])) ++i;
    if (i < n && connection[i] == '=') {
      ++i;
      while (i < n && isBlank(connection[i])) ++i;
      if (i < n && connection[i] == '\'') {
        for (++i; i < n && connection[i] != '\''; ++i)
          if (connection[i] == '\\') ++i;
        if (i < n) ++i;
      } else {
        while (i < n && !isBlank(connection[i])) ++i;
      }
    }
    if (key != "password") out += connection.substr(begin, i - begin);
  }
  while (!out.empty() && isBlank(out.front())) out.erase(out.begin());
  return out;
}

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

Query::Query() = default;

Query::~Query() {
  Close();
}

bool Query::Step() {
  if (!rows_) return false;
  backend::Failure failure;
  if (rows_->Step(failure)) return true;
  if (failure.failed) Fail(failure);
  rows_.reset();
  return false;
}

void Query::Reset(Dbase* owner, bool showErrors) {
  Close();
  owner_ = owner;
  columnCount_ = 0;
  showErrors_ = showErrors;
  error_.clear();
}

void Query::Fail(const backend::Failure& failure) {
  if (owner_) {
    // The connection words it (a busy database is told as such) and keeps it as its last error.
    owner_->Fail(failure, showErrors_);
    error_ = owner_->lastError_;
    return;
  }
  error_ = failure.message.empty() ? "ERROR" : failure.message;
  if (showErrors_) ShowSqlError(error_);
}

int Query::Fetch(std::string* values, std::string* names, int capacity) {
  assert(capacity >= 0 && (capacity == 0 || values));
  if (!Step()) return 0;
  const int n = std::min(columnCount_, capacity);
  for (int i = 0; i < n; ++i) {
    if (names) names[i] = rows_->Name(i);
    rows_->Text(i, values[i]);
  }
  return columnCount_;
}

int Query::Fetch(std::vector<std::string>& values, std::vector<std::string>* names) {
  values.resize(static_cast<std::size_t>(columnCount_));
  if (names) names->resize(static_cast<std::size_t>(columnCount_));
  return Fetch(values.data(), names ? names->data() : nullptr, columnCount_);
}

int Query::Fetch(std::vector<std::string>& values, const std::vector<bool>& wanted) {
  assert(wanted.size() == static_cast<std::size_t>(columnCount_) || !rows_);
  if (!Step()) return 0;
  values.resize(static_cast<std::size_t>(columnCount_));
  for (int i = 0; i < columnCount_; ++i) {
    if (wanted[static_cast<std::size_t>(i)])
      rows_->Text(i, values[static_cast<std::size_t>(i)]);
    else
      values[static_cast<std::size_t>(i)].clear();
  }
  return columnCount_;
}

std::vector<std::string> Query::ColumnNames() const {
  std::vector<std::string> names;
  for (int i = 0; rows_ && i < columnCount_; ++i) names.push_back(rows_->Name(i));
  return names;
}

void Query::Close() {
  rows_.reset();
}

// ---- Statement ----

Statement::Statement() = default;

Statement::~Statement() {
  Close();
}

void Statement::Close() {
  prepared_.reset();
}

bool Statement::Run(const std::vector<SqlValue>& params) {
  assert(prepared_ && owner_);
  if (!prepared_) return false;
  backend::Failure failure;
  if (prepared_->Run(params, failure)) return true;
  owner_->Fail(failure, showErrors_);
  return false;
}

// ---- Dbase ----

Dbase::Dbase() = default;

Dbase::~Dbase() {
  Close();
}

void Dbase::SetDefaultBusyTimeout(int ms) {
  BusyTimeoutSetting() = std::max(ms, 0);
}

int Dbase::DefaultBusyTimeout() {
  return BusyTimeoutSetting();
}

void Dbase::SetBusyTimeout(int ms) {
  busyTimeoutMs_ = std::max(ms, 0);
  if (engine_) engine_->SetBusyTimeout(busyTimeoutMs_);
}

void Dbase::Fail(const backend::Failure& failure, bool show) {
  std::string text = failure.busy              ? BusyText(server_ ? serverName_ : path_)
                     : failure.message.empty() ? "ERROR"
                                               : failure.message;
  if (show && failure.busy) UI().ShowMessage(kFailedCaption, text, BoxKind::Plain);
  if (show && !failure.busy) ShowSqlError(text);
  // Kept after the message: a statement run while it was shown must not take it away.
  lastError_ = std::move(text);
}

bool Dbase::Open(const std::string& path) {
  Close();
  path_ = path;
  busyTimeoutMs_ = DefaultBusyTimeout();
  std::string error;
  engine_ = backend::OpenFile(path, busyTimeoutMs_, error);
  if (!engine_) {
    AskUser("", "Can't open database: %s\n", error.c_str());
    return false;
  }
  return true;
}

bool Dbase::OpenServer(const std::string& connection) {
  Close();
  path_.clear();
  busyTimeoutMs_ = DefaultBusyTimeout();
  std::string error;
  engine_ = backend::OpenServer(ToStorageText(connection), busyTimeoutMs_, error, serverName_);
  server_ = engine_ != nullptr;
  if (!engine_) {
    lastError_ = error;
    AskUser(kFailedCaption, "%s",
            Format(std::string("לא ניתן להתחבר לשרת בסיס הנתונים %s:\r\n%s"_he).c_str(),
                   serverName_.c_str(), error.c_str())
                .c_str());
    return false;
  }
  MakeOwnMarks();
  return true;
}

void Dbase::Close() {
  engine_.reset();
  server_ = false;
}

const SqlDialect& Dbase::Dialect() const {
  return engine_ ? engine_->Dialect() : kSqliteDialect;
}

bool Dbase::InTransaction() const {
  return engine_ && engine_->InTransaction();
}

int64_t Dbase::LastInsertRowid() const {
  return engine_ ? engine_->LastInsertRowid() : 0;
}

sqlite3* Dbase::Handle() const {
  return engine_ ? engine_->SqliteHandle() : nullptr;
}

int Dbase::Execute(std::string_view sql, Query* query, bool showErrors) {
  lastError_.clear();
  if (sql.empty()) return 0;
  if (query) return ExecuteBound(sql, {}, query, showErrors, false);

  TraceSql("Exec2", sql);
  if (!engine_) {
    // After a failed open, an edit must not vanish without a word.
    if (showErrors) ShowSqlError(kNotOpen);
    lastError_ = kNotOpen;
    return 0;
  }
  auto showRow = [](int n, const char* const* values, const char* const* names) {
    std::string row;
    for (int i = 0; i < n; ++i) {
      if (i) row += ", ";
      row += Format("%s = %s ", FromStorageText(names[i]).c_str(),
                    values[i] ? FromStorageText(values[i]).c_str() : "NULL");
    }
    UI().ShowMessage("", row, BoxKind::Plain);
  };
  backend::Failure failure;
  if (engine_->RunScript(ToStorageText(sql), showRow, failure)) return 1;
  Fail(failure, showErrors);
  return 0;
}

int Dbase::ExecuteBound(std::string_view sql, const std::vector<SqlValue>& params, Query* query,
                        bool showErrors) {
  lastError_.clear();
  if (sql.empty()) return 0;
  return ExecuteBound(sql, params, query, showErrors, true);
}

int Dbase::ExecuteBound(std::string_view sql, const std::vector<SqlValue>& params, Query* query,
                        bool showErrors, bool bound) {
  TraceSql(query ? "Exec" : "Exec2", sql);
  Query own;
  Query& q = query ? *query : own;
  q.Reset(this, showErrors);
  backend::Failure failure;
  if (!engine_) {
    failure.Set(kNotOpen);
    q.Fail(failure);
    return 0;
  }
  q.rows_ = engine_->Prepare(ToStorageText(sql), bound ? &params : nullptr, nullptr, failure);
  if (failure.failed) {
    q.rows_.reset();
    q.Fail(failure);
    return 0;
  }
  if (!q.rows_) {
    // Blanks or a comment: nothing to run, nothing failed; a bound statement must have one.
    if (!bound) return 0;
    failure.Set("not an SQL statement");
    q.Fail(failure);
    return 0;
  }
  q.columnCount_ = q.rows_->ColumnCount();
  if (query) return q.columnCount_;
  while (q.Step()) {
  }
  return q.Failed() ? 0 : 1;  // a failed step was kept and told by the query
}

bool Dbase::ExecuteEach(std::string_view sql, const std::function<void(Query&)>& each) {
  lastError_.clear();
  TraceSql("Exec2", sql);
  if (!engine_) {
    lastError_ = kNotOpen;
    return false;
  }
  // The engine reads the statements of the converted text one at a time and says where the
  // next one begins.
  const std::string stored = ToStorageText(sql);
  std::string_view rest = stored;
  while (!rest.empty()) {
    Query query;
    query.Reset(this, false);  // the caller tells the user
    std::size_t consumed = 0;
    backend::Failure failure;
    query.rows_ = engine_->Prepare(rest, nullptr, &consumed, failure);
    if (failure.failed) {
      lastError_ = failure.message;
      return false;
    }
    if (consumed == 0) break;
    rest.remove_prefix(std::min(consumed, rest.size()));
    if (!query.rows_) continue;  // blanks, a comment or a lone ";"
    query.columnCount_ = query.rows_->ColumnCount();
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

bool Dbase::TableExists(std::string_view name) {
  return HasRows(Dialect().tableExists, {SqlValue::Text(std::string(name))});
}

void Dbase::MakeOwnMarks() {
  // A connection that may not make them (no right to temporary views) still works; its lists
  // then show the stored columns, not its marks.
  if (IsOpen() && !Dialect().ownMarks.empty()) Execute(Dialect().ownMarks, nullptr, false);
}

bool Dbase::Prepare(std::string_view sql, Statement& statement, bool showErrors) {
  lastError_.clear();
  TraceSql("Exec2", sql);
  statement.Close();
  statement.owner_ = this;
  statement.showErrors_ = showErrors;
  backend::Failure failure;
  if (!engine_) failure.Set(kNotOpen);
  if (engine_) statement.prepared_ = engine_->PrepareReusable(ToStorageText(sql), failure);
  if (statement.prepared_) return true;
  if (!failure.failed) failure.Set("not an SQL statement");
  Fail(failure, showErrors);
  return false;
}

int64_t Dbase::Counter(std::string_view table) {
  lastError_.clear();
  backend::Failure failure;
  if (!engine_) return 0;
  const int64_t counter = engine_->Counter(ToStorageText(table), failure);
  if (failure.failed) Fail(failure, false);
  return counter;
}

bool Dbase::SetCounter(std::string_view table, int64_t value) {
  lastError_.clear();
  backend::Failure failure;
  if (!engine_) failure.Set(kNotOpen);
  if (engine_ && engine_->SetCounter(ToStorageText(table), value, failure)) return true;
  Fail(failure, false);
  return false;
}

int Dbase::CheckUsable() {
  if (!engine_) return SQLITE_MISUSE;
  sqlite3* db = Handle();
  if (!db) return SQLITE_OK;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, "select count(*) from sqlite_master", -1, &stmt, nullptr);
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) rc = SQLITE_OK;
  sqlite3_finalize(stmt);
  return rc & 0xff;
}

bool Dbase::BackupTo(const std::string& destination, int busyTimeoutMs) {
  namespace fs = std::filesystem;
  lastError_.clear();
  sqlite3* const db = Handle();
  if (!db) {
    lastError_ = engine_ ? std::string(kNotOnServer) : kNotOpen;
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
  sqlite3_busy_timeout(db, 0);
  if (sqlite3_open_v2(partial.c_str(), &dest, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    if (sqlite3_backup* backup = sqlite3_backup_init(dest, "main", db, "main")) {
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
  sqlite3_busy_timeout(db, busyTimeoutMs_);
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
  if (server_) {
    AskUser(kFailedCaption, "%s", std::string(kNotOnServer).c_str());
    return false;
  }
  // Look at the source before anything is touched: it must be a sound SQLite database.
  if (!IsSoundDatabase(source)) {
    AskUser(kFailedCaption, "%s", std::string(kNotADatabase).c_str());
    return false;
  }
  WaitCursor wait;
  if (path_.empty() || !Handle()) return false;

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
