// The database connection (Dbase) and a prepared SELECT walked row by row (Query), over the
// embedded SQLite file or an office's PostgreSQL server. Every value crosses as Windows-1255
// text; the database holds UTF-8.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/sql_dialect.h"

namespace qv {

namespace backend {
class Engine;
class Rows;
class Prepared;
struct Failure;
}  // namespace backend

// Receives every statement that Execute runs, with the tag "Exec" (queries) or "Exec2".
using SqlTraceFn = std::function<void(std::string_view tag, std::string_view sql)>;
void SetSqlTrace(SqlTraceFn trace);

// A value bound to a "?" of a statement. A bound value is never read as SQL, whatever it holds.
struct SqlValue {
  enum class Kind { Null, Integer, Real, Text };
  Kind kind = Kind::Null;
  int64_t integer = 0;
  double real = 0;
  std::string text;  // Windows-1255, converted like every text

  static SqlValue Null() { return {}; }
  static SqlValue Integer(int64_t v) { return {Kind::Integer, v, 0, {}}; }
  static SqlValue Real(double v) { return {Kind::Real, 0, v, {}}; }
  static SqlValue Text(std::string v) { return {Kind::Text, 0, 0, std::move(v)}; }
  bool operator==(const SqlValue&) const = default;
};

// Tells the user that a statement failed, in the words every failed statement gets.
void ShowSqlError(const std::string& message);
// Begins a transaction that writes. It takes the write lock at once, waiting for another
// program's as any statement waits: a transaction that read first would ask for the lock only at
// its first write, and fail there at once when another program wrote meanwhile, since neither
// could go on. The server reads it as its plain "begin" (SqlDialect::beginWrite).
inline constexpr std::string_view kBeginWrite = "begin immediate transaction";
// A file SQLite reads as a database whose every page is sound (pragma quick_check).
bool IsSoundDatabase(const std::string& path);
// A libpq connection string or URI as it may be shown to the user or written to a log: any
// password it carries (password=..., a URI's user:password@ or ?password=) is taken out.
std::string ConnectionWithoutPassword(std::string_view connection);

class Dbase;

class Query {
 public:
  Query();
  ~Query();
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  // Delivers the next row: up to capacity values (and column names when names is given).
  // Returns the full column count when a row came, 0 at the end or on an error. An error is
  // never taken for the end: Failed() tells it, the Dbase's LastError holds it, and it is
  // shown to the user when the statement was run with showErrors.
  int Fetch(std::string* values, std::string* names, int capacity);
  // The same into vectors sized to the column count.
  int Fetch(std::vector<std::string>& values, std::vector<std::string>* names = nullptr);
  // The same for the columns marked in wanted only (one flag per column): the others stay
  // empty, their text never read. A list that shows a dozen of forty columns reads a dozen.
  int Fetch(std::vector<std::string>& values, const std::vector<bool>& wanted);
  void Close();

  bool IsActive() const { return rows_ != nullptr; }
  int ColumnCount() const { return columnCount_; }
  // Whether the statement failed, to prepare or at a step: the rows it gave are not all it has.
  bool Failed() const { return !error_.empty(); }
  // The database's message when the statement failed, else empty.
  std::string ErrorText() const { return error_; }
  // Column names of the prepared statement, available before the first Fetch.
  std::vector<std::string> ColumnNames() const;

 private:
  friend class Dbase;
  // Steps to the next row; at the end or on an error the statement is finished.
  bool Step();
  // Made ready for a statement of owner, failures told to the user when showErrors.
  void Reset(Dbase* owner, bool showErrors);
  // Records the failure as the statement's, in the owner too, and tells it when asked.
  void Fail(const backend::Failure& failure);

  Dbase* owner_ = nullptr;
  std::unique_ptr<backend::Rows> rows_;
  int columnCount_ = 0;
  bool showErrors_ = false;
  std::string error_;
};

// One statement prepared once and run many times, each time with new values: an import of
// 100,000 rows reads its statement once. Belongs to the Dbase that prepared it and must end
// before that one closes.
class Statement {
 public:
  Statement();
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool IsPrepared() const { return prepared_ != nullptr; }
  // Runs the statement to its end with params bound to its "?" in order. A failure is kept in
  // the Dbase's LastError and told to the user when the statement was prepared with showErrors.
  bool Run(const std::vector<SqlValue>& params);
  void Close();

 private:
  friend class Dbase;
  Dbase* owner_ = nullptr;
  std::unique_ptr<backend::Prepared> prepared_;
  bool showErrors_ = false;
};

class Dbase {
 public:
  Dbase();
  ~Dbase();
  Dbase(const Dbase&) = delete;
  Dbase& operator=(const Dbase&) = delete;

  // Opens (creating if missing) the database at path, closing any open one first. On failure
  // tells the user "Can't open database: ..." and returns false; the path is kept either way.
  // The connection waits for a lock another program holds as long as DefaultBusyTimeout says.
  bool Open(const std::string& path);
  // Connects to the PostgreSQL server that connection names (a libpq connection string or URI:
  // passwords come from libpq's own files), closing any open database first. On failure tells
  // the user in one message with the server's reason and returns false.
  bool OpenServer(const std::string& connection);
  void Close();
  bool IsOpen() const { return engine_ != nullptr; }
  bool IsServer() const { return IsOpen() && server_; }
  // The texts of the open database's SQL that differ between the file and the server.
  const SqlDialect& Dialect() const;

  // With a query: prepares the first statement of sql and returns its column count (0 on
  // failure); a failure to prepare or at any later Fetch is kept in LastError and the query,
  // and told to the user in Hebrew when showErrors is set. Without: runs every statement of
  // sql and returns 1 on success, 0 on failure, kept and told the same way. A caller that
  // passes showErrors false takes over telling the user. Empty sql returns 0. On the server a
  // prepared statement has run already: its first row came with its column names.
  int Execute(std::string_view sql, Query* query = nullptr, bool showErrors = true);
  // One statement with params bound to its "?" in order. With a query: prepares it for Fetch and
  // returns its column count (0 on failure). Without: runs it to its end and returns 1 on
  // success, 0 on failure. Failures are kept and told as Execute does.
  int ExecuteBound(std::string_view sql, const std::vector<SqlValue>& params,
                   Query* query = nullptr, bool showErrors = true);
  // Runs the statements of sql one after the other, as a script. Each is prepared into a Query
  // and handed to each, which may fetch its rows (its column names are ready); what each leaves
  // unfetched is then run to its end. Stops at the first statement that fails to prepare or to
  // run and returns false with LastError set; nothing is shown to the user.
  bool ExecuteEach(std::string_view sql, const std::function<void(Query&)>& each);
  // True when the SELECT yields at least one row; a SELECT that fails is told and gives false.
  bool HasRows(std::string_view sql);
  // The same with params bound to its "?" in order.
  bool HasRows(std::string_view sql, const std::vector<SqlValue>& params);
  // Whether the database has a table of that name, whatever the case of its letters.
  bool TableExists(std::string_view name);
  // Gives this connection its own recommendation marks where the database keeps every user's
  // (SqlDialect::ownMarks): again after tables were made or changed. Nothing on the file.
  void MakeOwnMarks();
  // Prepares one statement of sql into statement for Run; false (kept and told as Execute does)
  // when it cannot be prepared.
  bool Prepare(std::string_view sql, Statement& statement, bool showErrors = true);

  // The counter of a table whose rows the database numbers: the largest rowid it gave (or was
  // set to), which a new row's number is above. 0 when it has given none yet.
  int64_t Counter(std::string_view table);
  // Sets the counter of table to value. On the server the number is also kept at or above the
  // table's largest rowid, since a new row there takes the counter's next number as it is.
  // False, with LastError set and nothing told, when it cannot be set.
  bool SetCounter(std::string_view table, int64_t value);
  // True while a transaction is open. SQLite ends one by itself on some failures (a full
  // disk): a caller that began one learns here whether its changes are still pending. On the
  // server a transaction a statement failed in stays open until it is rolled back.
  bool InTransaction() const;
  std::string LastError() const { return lastError_; }
  // The rowid of the row the last successful INSERT made.
  int64_t LastInsertRowid() const;
  // The database file; empty on the server.
  std::string Path() const { return path_; }
  // The server as host/dbname; empty on a file.
  std::string ServerName() const { return server_ ? serverName_ : std::string(); }

  // How long a statement waits for a lock another program holds before it fails as busy, told
  // in words of its own that name the file. Every connection opened afterwards waits this long;
  // the main configuration sets it at start-up.
  static constexpr int kDefaultBusyTimeoutMs = 5000;
  static void SetDefaultBusyTimeout(int ms);
  static int DefaultBusyTimeout();
  // The wait of this open connection, until it is opened again (on the server, its lock_timeout).
  void SetBusyTimeout(int ms);

  // The SQLite result of reading the schema of the open database: SQLITE_OK when it can be
  // used, SQLITE_BUSY or SQLITE_LOCKED while another program holds it, SQLITE_NOTADB for a
  // file that is not a database, SQLITE_MISUSE when no database is open. On the server SQLITE_OK.
  int CheckUsable();

  // How long BackupTo waits, by default, while another program keeps the database busy. The
  // copy waits by this measure alone, not by the connection's wait for each step as well.
  static constexpr int kBackupBusyTimeoutMs = 30000;
  // Online copy of the open database into destination (never onto the database itself, nor
  // over a write-protected file). Reports progress through the user interface; gives up when
  // the database stays busy for busyTimeoutMs in a row. Returns true when the copy completed;
  // otherwise LastError says why and the destination is as it was. A database file only, as yet.
  bool BackupTo(const std::string& destination, int busyTimeoutMs = kBackupBusyTimeoutMs);
  // Puts the SQLite database at source in place of the open one and reopens it (a database
  // path that is a symbolic link keeps pointing at the replaced file). A source that is not a
  // sound SQLite database is refused, and a copy that fails leaves the open database as it was.
  // A database file only, as yet.
  bool ReplaceWith(const std::string& source);

  // The SQLite connection; null on the server.
  sqlite3* Handle() const;

 private:
  friend class Query;  // a failed step is the connection's last error too
  friend class Statement;

  // Sets the last error to the failure's message (in words of its own for a lock wait that ran
  // out) and, when show is set, tells the user.
  void Fail(const backend::Failure& failure, bool show);
  // ExecuteBound, binding params only when bound (Execute binds none).
  int ExecuteBound(std::string_view sql, const std::vector<SqlValue>& params, Query* query,
                   bool showErrors, bool bound);

  std::unique_ptr<backend::Engine> engine_;
  bool server_ = false;
  std::string path_;
  std::string serverName_;  // host/database, for messages
  std::string lastError_;
  int busyTimeoutMs_ = kDefaultBusyTimeoutMs;
};

}  // namespace qv
