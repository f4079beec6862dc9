// The embedded engine: one SQLite database file.
#include <cassert>

#include "foundation/dbase_backend.h"
#include "foundation/sql_dialect.h"
#include "foundation/text_codec.h"

namespace qv::backend {
namespace {

bool IsBusy(int rc) {
  return (rc & 0xff) == SQLITE_BUSY;
}

class SqliteRows final : public Rows {
 public:
  SqliteRows(sqlite3* db, sqlite3_stmt* stmt)
      : db_(db), stmt_(stmt), columnCount_(sqlite3_column_count(stmt)) {}
  ~SqliteRows() override { sqlite3_finalize(stmt_); }

  int ColumnCount() const override { return columnCount_; }

  bool Step(Failure& failure) override {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // A statement that stops half-way (a malformed value, a busy or broken file) has not given
    // all its rows: taken for the end, it would pass a part for the whole.
    if (rc != SQLITE_DONE) failure.Set(FromStorageText(sqlite3_errmsg(db_)), IsBusy(rc));
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return false;
  }

  // Into out's own buffer: rows are fetched into the same strings.
  void Text(int column, std::string& out) override {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    if (!text) {
      out.clear();
      return;
    }
    FromStorageText(
        std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))), out);
  }

  std::string Name(int column) const override {
    return stmt_ ? FromStorageText(sqlite3_column_name(stmt_, column)) : std::string();
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  int columnCount_;
};

// Binds params to the "?" of stmt in order, the texts in their stored form kept in texts (they
// must outlive the run when bound SQLITE_STATIC). Every "?" gets a value: a statement left with
// unbound ones would compare with NULL.
int BindAll(sqlite3_stmt* stmt, const std::vector<SqlValue>& params,
            std::vector<std::string>& texts, sqlite3_destructor_type keep) {
  assert(sqlite3_bind_parameter_count(stmt) == static_cast<int>(params.size()));
  texts.resize(params.size());
  int rc = SQLITE_OK;
  for (std::size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i) {
    const SqlValue& v = params[i];
    const int index = static_cast<int>(i) + 1;
    switch (v.kind) {
      case SqlValue::Kind::Null:
        rc = sqlite3_bind_null(stmt, index);
        break;
      case SqlValue::Kind::Integer:
        rc = sqlite3_bind_int64(stmt, index, v.integer);
        break;
      case SqlValue::Kind::Real:
        rc = sqlite3_bind_double(stmt, index, v.real);
        break;
      case SqlValue::Kind::Text:
        ToStorageText(v.text, texts[i]);
        rc = sqlite3_bind_text(stmt, index, texts[i].data(), static_cast<int>(texts[i].size()),
                               keep);
        break;
    }
  }
  return rc;
}

// Values are converted into buffers of the statement's own and bound without a copy: a row of an
// import binds dozens of them.
class SqlitePrepared final : public Prepared {
 public:
  SqlitePrepared(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~SqlitePrepared() override { sqlite3_finalize(stmt_); }

  bool Run(const std::vector<SqlValue>& params, Failure& failure) override {
    // The texts stay in texts_ while the statement runs: bound without a copy.
    int rc = BindAll(stmt_, params, texts_, SQLITE_STATIC);
    if (rc == SQLITE_OK) {
      while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
      }
    }
    if (rc != SQLITE_DONE) failure.Set(FromStorageText(sqlite3_errmsg(db_)), IsBusy(rc));
    sqlite3_reset(stmt_);
    return rc == SQLITE_DONE;
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::vector<std::string> texts_;
};

class SqliteEngine final : public Engine {
 public:
  explicit SqliteEngine(sqlite3* db) : db_(db) {}
  ~SqliteEngine() override { sqlite3_close(db_); }

  const SqlDialect& Dialect() const override { return kSqliteDialect; }

  std::unique_ptr<Rows> Prepare(std::string_view sql, const std::vector<SqlValue>* params,
                                std::size_t* consumed, Failure& failure) override {
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (consumed) *consumed = tail ? static_cast<std::size_t>(tail - sql.data()) : sql.size();
    if (rc != SQLITE_OK) {
      // A statement that cannot be prepared (a missing column, an expression too deep for
      // SQLite) gives no rows: the caller and the user learn why rather than see none.
      failure.Set(FromStorageText(sqlite3_errmsg(db_)), IsBusy(rc));
      return nullptr;
    }
    if (!stmt) return nullptr;  // blanks or a comment: nothing to run, nothing failed
    auto rows = std::make_unique<SqliteRows>(db_, stmt);
    if (params && !Bind(stmt, *params)) {
      failure.Set(FromStorageText(sqlite3_errmsg(db_)));
      return nullptr;
    }
    return rows;
  }

  bool RunScript(std::string_view sql, const ScriptRowFn& row, Failure& failure) override {
    char* error = nullptr;
    auto each = [](void* context, int n, char** values, char** names) -> int {
      (*static_cast<const ScriptRowFn*>(context))(n, values, names);
      return 0;
    };
    const std::string text(sql);
    const int rc = sqlite3_exec(db_, text.c_str(), each, const_cast<ScriptRowFn*>(&row), &error);
    if (rc != SQLITE_OK)
      failure.Set(FromStorageText(error ? error : sqlite3_errmsg(db_)), IsBusy(rc));
    sqlite3_free(error);
    return rc == SQLITE_OK;
  }

  std::unique_ptr<Prepared> PrepareReusable(std::string_view sql, Failure& failure) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
        SQLITE_OK) {
      failure.Set(FromStorageText(sqlite3_errmsg(db_)));
      return nullptr;
    }
    if (!stmt) return nullptr;
    return std::make_unique<SqlitePrepared>(db_, stmt);
  }

  // AUTOINCREMENT keeps each table's counter in sqlite_sequence, which exists once the first
  // such table does.
  int64_t Counter(std::string_view table, Failure&) override {
    sqlite3_stmt* stmt = nullptr;
    int64_t counter = 0;
    if (sqlite3_prepare_v2(db_, "select seq from sqlite_sequence where name=?", -1, &stmt,
                           nullptr) == SQLITE_OK &&
        sqlite3_bind_text(stmt, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      counter = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return counter;
  }

  // A table that never numbered a row has no line there yet; one that did has one: the line is
  // written afresh either way.
  bool SetCounter(std::string_view table, int64_t value, Failure& failure) override {
    const std::string name(table);
    const char* const steps[] = {"delete from sqlite_sequence where name=?1",
                                 "insert into sqlite_sequence (name,seq) values (?1,?2)"};
    for (const char* sql : steps) {
      sqlite3_stmt* stmt = nullptr;
      int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr);
      if (rc == SQLITE_OK) {
        sqlite3_bind_text(stmt, 1, name.data(), static_cast<int>(name.size()), SQLITE_STATIC);
        if (sqlite3_bind_parameter_count(stmt) == 2) sqlite3_bind_int64(stmt, 2, value);
        rc = sqlite3_step(stmt);
      }
      const bool failed = rc != SQLITE_DONE && rc != SQLITE_OK;
      if (failed) failure.Set(FromStorageText(sqlite3_errmsg(db_)), IsBusy(rc));
      sqlite3_finalize(stmt);
      if (failed) return false;
    }
    return true;
  }

  // SQLite ends a transaction by itself on some failures (a full disk).
  bool InTransaction() const override { return !sqlite3_get_autocommit(db_); }
  int64_t LastInsertRowid() override { return sqlite3_last_insert_rowid(db_); }
  void SetBusyTimeout(int ms) override { sqlite3_busy_timeout(db_, ms); }
  sqlite3* SqliteHandle() const override { return db_; }

 private:
  static bool Bind(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    std::vector<std::string> texts;
    return BindAll(stmt, params, texts, SQLITE_TRANSIENT) == SQLITE_OK;
  }

  sqlite3* db_;
};

}  // namespace

std::unique_ptr<Engine> OpenFile(const std::string& path, int busyTimeoutMs, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open(ToStorageText(path).c_str(), &db) != SQLITE_OK) {
    error = FromStorageText(db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, busyTimeoutMs);
  return std::make_unique<SqliteEngine>(db);
}

}  // namespace qv::backend
