// What Dbase asks of a database engine: the embedded SQLite file or the office's server.
// Used by the connection's own files only; the rest of the program sees Dbase and Query.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dbase.h"

namespace qv::backend {

// Why a statement failed, in the engine's words (Windows-1255).
struct Failure {
  bool failed = false;
  // A wait for a lock another program or user holds ran out: nothing is wrong with the statement.
  bool busy = false;
  std::string message;
  void Set(std::string text, bool lockWait = false) {
    failed = true;
    busy = lockWait;
    message = text.empty() ? "ERROR" : std::move(text);
  }
};

// The rows of one statement, stepped one at a time.
class Rows {
 public:
  virtual ~Rows() = default;
  virtual int ColumnCount() const = 0;
  // Moves to the next row. False at the end, and on a failure, which failure then holds.
  virtual bool Step(Failure& failure) = 0;
  // The value of column of the current row, converted (NULL gives an empty text).
  virtual void Text(int column, std::string& out) = 0;
  // The column's name, converted; available before the first Step.
  virtual std::string Name(int column) const = 0;
};

// One statement prepared once, run to its end with new values each time.
class Prepared {
 public:
  virtual ~Prepared() = default;
  virtual bool Run(const std::vector<SqlValue>& params, Failure& failure) = 0;
};

// A row of a script, handed over as the engine's text (UTF-8; null for NULL).
using ScriptRowFn = std::function<void(int n, const char* const* values, const char* const* names)>;

class Engine {
 public:
  virtual ~Engine() = default;
  virtual const SqlDialect& Dialect() const = 0;
  // Prepares the first statement of sql (UTF-8) with params bound to its "?" when given, and
  // sets consumed (when given) to how much of sql the statement took. Text without a statement
  // (blanks, a comment, a lone ";") gives no rows and no failure.
  virtual std::unique_ptr<Rows> Prepare(std::string_view sql, const std::vector<SqlValue>* params,
                                        std::size_t* consumed, Failure& failure) = 0;
  // Runs every statement of sql, handing each row a statement gives to row.
  virtual bool RunScript(std::string_view sql, const ScriptRowFn& row, Failure& failure) = 0;
  // Prepares the one statement of sql (UTF-8) for runs with values; null with failure set when
  // it cannot be prepared.
  virtual std::unique_ptr<Prepared> PrepareReusable(std::string_view sql, Failure& failure) = 0;
  // The counter of table (UTF-8) by the engine's own book-keeping; 0 when it has none.
  virtual int64_t Counter(std::string_view table, Failure& failure) = 0;
  virtual bool SetCounter(std::string_view table, int64_t value, Failure& failure) = 0;
  virtual bool InTransaction() const = 0;
  virtual int64_t LastInsertRowid() = 0;
  virtual void SetBusyTimeout(int ms) = 0;
  virtual sqlite3* SqliteHandle() const { return nullptr; }
};

// The SQLite database file at path (created when missing), or null with error set.
std::unique_ptr<Engine> OpenFile(const std::string& path, int busyTimeoutMs, std::string& error);
// A connection to the server that connection (a libpq connection string or URI, UTF-8) names, or
// null with error set to the server's reason. name gets "host/database" for messages.
std::unique_ptr<Engine> OpenServer(const std::string& connection, int busyTimeoutMs,
                                   std::string& error, std::string& name);

}  // namespace qv::backend
