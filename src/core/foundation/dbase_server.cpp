// The office's engine: a PostgreSQL server through libpq. A statement's rows come one at a time
// as the server sends them; another statement on the connection first takes the rest of them in.
#include <libpq-fe.h>

#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "foundation/dbase_backend.h"
#include "foundation/sql_dialect.h"
#include "foundation/sql_text.h"
#include "foundation/text_codec.h"

namespace qv::backend {
namespace {

// Type numbers of the server's catalogue for the values bound with a type of their own; a text
// or NULL goes untyped, so that the server takes it as whatever its place in the statement is.
constexpr Oid kInt8Oid = 20;
constexpr Oid kFloat8Oid = 701;
// The server's code for a lock wait that ran out (lock_timeout).
constexpr const char* kLockNotAvailable = "55P03";

std::string Trimmed(const char* text) {
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

void SetFailure(Failure& failure, PGconn* conn, const PGresult* result) {
  const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string message = primary ? Trimmed(primary)
                              : result && *PQresultErrorMessage(result)
                                  ? Trimmed(PQresultErrorMessage(result))
                                  : Trimmed(PQerrorMessage(conn));
  failure.Set(FromStorageText(message), state && std::strcmp(state, kLockNotAvailable) == 0);
}

// The texts params are sent as (NULL as a null pointer), and with types the type of each: its own
// for a number, none for a text or NULL.
void ServerValues(const std::vector<SqlValue>& params, std::vector<std::string>& values,
                  std::vector<const char*>& pointers, std::vector<Oid>* types) {
  values.resize(params.size());
  pointers.clear();
  if (types) types->clear();
  for (std::size_t i = 0; i < params.size(); ++i) {
    const SqlValue& v = params[i];
    Oid type = 0;
    switch (v.kind) {
      case SqlValue::Kind::Null:
        break;
      case SqlValue::Kind::Integer:
        type = kInt8Oid;
        values[i] = std::to_string(v.integer);
        break;
      case SqlValue::Kind::Real: {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.17g", v.real);
        type = kFloat8Oid;
        values[i] = buffer;
        break;
      }
      case SqlValue::Kind::Text:
        ToStorageText(v.text, values[i]);
        break;
    }
    if (types) types->push_back(type);
    pointers.push_back(v.kind == SqlValue::Kind::Null ? nullptr : values[i].c_str());
  }
}

bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// SQLite's "begin deferred|immediate|exclusive [transaction]" is the server's plain "begin": it
// has no database-wide lock to take at the start.
bool IsSqliteBegin(std::string_view sql) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < sql.size();) {
    if (!IsWordChar(sql[i])) {
      if (sql[i] != ' ' && sql[i] != '\t' && sql[i] != '\r' && sql[i] != '\n' && sql[i] != ';')
        return false;
      ++i;
      continue;
    }
    std::string word;
    for (; i < sql.size() && IsWordChar(sql[i]); ++i)
      word += static_cast<char>(sql[i] | 0x20);  // lower case
    words.push_back(std::move(word));
  }
  return (words.size() == 2 || (words.size() == 3 && words[2] == "transaction")) &&
         words[0] == "begin" &&
         (words[1] == "deferred" || words[1] == "immediate" || words[1] == "exclusive");
}

class ServerEngine;

class ServerRows final : public Rows {
 public:
  ServerRows(ServerEngine* engine, const PGresult* described);
  ~ServerRows() override;

  int ColumnCount() const override { return static_cast<int>(names_.size()); }
  bool Step(Failure& failure) override;
  void Text(int column, std::string& out) override {
    if (!current_ || PQgetisnull(current_, row_, column)) {
      out.clear();
      return;
    }
    FromStorageText(std::string_view(PQgetvalue(current_, row_, column),
                                     static_cast<std::size_t>(PQgetlength(current_, row_, column))),
                    out);
  }
  std::string Name(int column) const override { return names_[static_cast<std::size_t>(column)]; }

  // Takes every row still to come from the connection, so that it can run another statement.
  void TakeTheRest();
  // The first row, which came with the statement's answer.
  void Hold(PGresult* row) { waiting_.push_back(row); }

 private:
  // Handles one result of the statement; false once it was the last.
  bool Receive(PGresult* result);

  ServerEngine* engine_;  // while rows are still to come from the connection
  std::vector<std::string> names_;
  std::deque<PGresult*> waiting_;  // rows taken in, not yet stepped to
  PGresult* current_ = nullptr;
  int row_ = 0;
  Failure late_;  // a failure that came after rows taken in
};

class ServerEngine final : public Engine {
 public:
  explicit ServerEngine(PGconn* conn) : conn_(conn) { NoteIdle(); }
  ~ServerEngine() override {
    if (streaming_) streaming_->TakeTheRest();
    PQfinish(conn_);
  }

  const SqlDialect& Dialect() const override { return kServerDialect; }

  std::unique_ptr<Rows> Prepare(std::string_view sql, const std::vector<SqlValue>* params,
                                std::size_t* consumed, Failure& failure) override {
    // The server's extended protocol takes one statement.
    const std::size_t length = FirstStatementLength(sql, SqlSyntax::Server);
    if (consumed) *consumed = length;
    std::string_view statement = sql.substr(0, length);
    if (statement.ends_with(';')) statement.remove_suffix(1);
    if (IsBlankSql(statement, SqlSyntax::Server)) return nullptr;
    std::string text = IsSqliteBegin(statement) ? std::string("begin") : std::string(statement);

    std::vector<std::string> values;
    std::vector<const char*> pointers;
    std::vector<Oid> types;
    if (params) {
      int count = 0;
      text = NumberedPlaceholders(text, count);
      // Every "?" gets a value, as on the file.
      assert(count == static_cast<int>(params->size()));
      ServerValues(*params, values, pointers, &types);
    }

    Settle();
    stale_ = true;
    if (!PQsendQueryParams(conn_, text.c_str(), static_cast<int>(pointers.size()),
                           types.empty() ? nullptr : types.data(),
                           pointers.empty() ? nullptr : pointers.data(), nullptr, nullptr, 0)) {
      SetFailure(failure, conn_, nullptr);
      return nullptr;
    }
    // Rows one at a time as they come: a list of 100,000 rows never waits for the last of them,
    // nor holds them all twice.
    PQsetSingleRowMode(conn_);
    PGresult* first = PQgetResult(conn_);
    switch (first ? PQresultStatus(first) : PGRES_FATAL_ERROR) {
      case PGRES_SINGLE_TUPLE: {
        auto rows = std::make_unique<ServerRows>(this, first);
        rows->Hold(first);
        streaming_ = rows.get();
        return rows;
      }
      case PGRES_TUPLES_OK:
      case PGRES_COMMAND_OK:
      case PGRES_EMPTY_QUERY: {
        auto rows = std::make_unique<ServerRows>(nullptr, first);
        PQclear(first);
        Finish();
        return rows;
      }
      default:
        SetFailure(failure, conn_, first);
        PQclear(first);
        Finish();
        return nullptr;
    }
  }

  bool RunScript(std::string_view sql, const ScriptRowFn& row, Failure& failure) override {
    Settle();
    stale_ = true;
    const std::string text = IsSqliteBegin(sql) ? std::string("begin") : std::string(sql);
    if (!PQsendQuery(conn_, text.c_str())) {
      SetFailure(failure, conn_, nullptr);
      return false;
    }
    while (PGresult* result = PQgetResult(conn_)) {
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_TUPLES_OK) {
        const int n = PQnfields(result);
        std::vector<const char*> names(static_cast<std::size_t>(n)), values(names.size());
        for (int c = 0; c < n; ++c) names[static_cast<std::size_t>(c)] = PQfname(result, c);
        for (int r = 0; r < PQntuples(result); ++r) {
          for (int c = 0; c < n; ++c)
            values[static_cast<std::size_t>(c)] =
                PQgetisnull(result, r, c) ? nullptr : PQgetvalue(result, r, c);
          row(n, values.data(), names.data());
        }
      } else if (status != PGRES_COMMAND_OK && status != PGRES_EMPTY_QUERY && !failure.failed) {
        SetFailure(failure, conn_, result);
      }
      PQclear(result);
    }
    NoteIdle();
    return !failure.failed;
  }

  // Prepared under a name of its own on the server, its parameters typed by their places in the
  // statement (a value's own type cannot be known before its first run), values sent as text.
  std::unique_ptr<Prepared> PrepareReusable(std::string_view sql, Failure& failure) override;

  int64_t Counter(std::string_view table, Failure& failure) override {
    return FirstNumber(
        "select coalesce(pg_sequence_last_value("
        "pg_get_serial_sequence(?, 'rowid')::regclass), 0)",
        {SqlValue::Text(FromStorageText(StoredTable(kServerDialect, table)))}, failure);
  }

  // setval(…, false) when nothing was numbered yet: the next row then gets 1.
  bool SetCounter(std::string_view table, int64_t value, Failure& failure) override {
    const std::string stored = StoredTable(kServerDialect, table);
    const std::string sql =
        "select setval(s, greatest(v, 1), v > 0) from (select pg_get_serial_sequence(?, 'rowid') "
        "as s, greatest(?::bigint, (select coalesce(max(rowid), 0) from " +
        stored + ")) as v) as x";
    FirstNumber(sql, {SqlValue::Text(FromStorageText(stored)), SqlValue::Integer(value)}, failure);
    return !failure.failed;
  }

  bool InTransaction() const override {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    if (status == PQTRANS_ACTIVE) return inTransaction_;  // rows still coming
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
  }

  // lastval() of the session, read once after statements ran. Within a transaction it is read
  // under a savepoint: a session that made no number yet fails there, and the failure must not
  // end the caller's transaction.
  int64_t LastInsertRowid() override {
    if (!stale_) return lastRowid_;
    Settle();
    stale_ = false;
    const bool guarded = InTransaction();
    const char* read =
        guarded ? "savepoint qv_lastval; select lastval(); release qv_lastval" : "select lastval()";
    bool failed = !PQsendQuery(conn_, read);
    while (PGresult* result = PQgetResult(conn_)) {
      const ExecStatusType status = PQresultStatus(result);
      if (status == PGRES_TUPLES_OK && PQntuples(result) == 1)
        lastRowid_ = std::strtoll(PQgetvalue(result, 0, 0), nullptr, 10);
      else if (status != PGRES_COMMAND_OK)
        failed = true;
      PQclear(result);
    }
    if (failed && guarded) Run("rollback to qv_lastval; release qv_lastval");
    NoteIdle();
    return lastRowid_;
  }

  // The server waits for ever at 0; a file that waits 0 does not wait.
  void SetBusyTimeout(int ms) override {
    Settle();
    Run("set lock_timeout = " + std::to_string(ms > 0 ? ms : 1));
  }

  void SetPlainPlans() { Run("set jit = off"); }

  PGresult* NextResult() { return PQgetResult(conn_); }
  PGconn* Connection() {
    Settle();
    stale_ = true;
    return conn_;
  }
  void NoteRan() { NoteIdle(); }
  // The statement that was sending rows has given its last.
  void Finish() {
    while (PGresult* rest = PQgetResult(conn_)) PQclear(rest);
    streaming_ = nullptr;
    NoteIdle();
  }

 private:
  // Before another statement: the rows still coming are taken in by their query.
  void Settle() {
    if (streaming_) streaming_->TakeTheRest();
    streaming_ = nullptr;
  }
  void Run(const std::string& sql) {
    PQclear(PQexec(conn_, sql.c_str()));
    NoteIdle();
  }
  // The first value of the first row of sql, as a whole number (0 when there is none).
  int64_t FirstNumber(std::string_view sql, const std::vector<SqlValue>& params, Failure& failure) {
    std::unique_ptr<Rows> rows = Prepare(sql, &params, nullptr, failure);
    int64_t number = 0;
    if (rows && rows->Step(failure)) {
      std::string text;
      rows->Text(0, text);
      number = std::strtoll(text.c_str(), nullptr, 10);
      while (rows->Step(failure)) {
      }
    }
    return number;
  }
  void NoteIdle() {
    const PGTransactionStatusType status = PQtransactionStatus(conn_);
    inTransaction_ = status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
  }

  PGconn* conn_;
  ServerRows* streaming_ = nullptr;
  bool inTransaction_ = false;
  bool stale_ = false;  // statements ran since lastval() was read
  int64_t lastRowid_ = 0;
  int prepared_ = 0;  // statements prepared so far, for their names
};

ServerRows::ServerRows(ServerEngine* engine, const PGresult* described) : engine_(engine) {
  const int n = described ? PQnfields(described) : 0;
  for (int i = 0; i < n; ++i) names_.push_back(FromStorageText(PQfname(described, i)));
}

ServerRows::~ServerRows() {
  PQclear(current_);
  for (PGresult* row : waiting_) PQclear(row);
  if (engine_) engine_->Finish();  // the rows nobody stepped to are dropped as they come
}

bool ServerRows::Receive(PGresult* result) {
  switch (result ? PQresultStatus(result) : PGRES_TUPLES_OK) {
    case PGRES_SINGLE_TUPLE:
      waiting_.push_back(result);
      return true;
    case PGRES_TUPLES_OK:
    case PGRES_COMMAND_OK:
      break;
    default:
      // A statement that stops half-way has not given all its rows: taken for the end, it
      // would pass a part for the whole.
      SetFailure(late_, nullptr, result);
  }
  PQclear(result);
  ServerEngine* engine = engine_;
  engine_ = nullptr;
  engine->Finish();
  return false;
}

void ServerRows::TakeTheRest() {
  while (engine_ && Receive(engine_->NextResult())) {
  }
}

bool ServerRows::Step(Failure& failure) {
  if (current_ && row_ + 1 < PQntuples(current_)) {
    ++row_;
    return true;
  }
  PQclear(current_);
  current_ = nullptr;
  if (waiting_.empty() && engine_) Receive(engine_->NextResult());
  if (!waiting_.empty()) {
    current_ = waiting_.front();
    waiting_.pop_front();
    row_ = 0;
    return true;
  }
  if (late_.failed) {
    failure = late_;
    late_ = {};
  }
  return false;
}

class ServerPrepared final : public Prepared {
 public:
  ServerPrepared(ServerEngine* engine, std::string name)
      : engine_(engine), name_(std::move(name)) {}
  ~ServerPrepared() override {
    PGconn* conn = engine_->Connection();
    PQclear(PQexec(conn, ("deallocate " + name_).c_str()));
    engine_->NoteRan();
  }

  bool Run(const std::vector<SqlValue>& params, Failure& failure) override {
    ServerValues(params, values_, pointers_, nullptr);
    PGconn* conn = engine_->Connection();
    PGresult* result =
        PQexecPrepared(conn, name_.c_str(), static_cast<int>(pointers_.size()),
                       pointers_.empty() ? nullptr : pointers_.data(), nullptr, nullptr, 0);
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) SetFailure(failure, conn, result);
    PQclear(result);
    engine_->NoteRan();
    return ok;
  }

 private:
  ServerEngine* engine_;
  std::string name_;
  std::vector<std::string> values_;
  std::vector<const char*> pointers_;
};

std::unique_ptr<Prepared> ServerEngine::PrepareReusable(std::string_view sql, Failure& failure) {
  std::string_view statement = sql.substr(0, FirstStatementLength(sql, SqlSyntax::Server));
  if (statement.ends_with(';')) statement.remove_suffix(1);
  if (IsBlankSql(statement, SqlSyntax::Server)) return nullptr;
  int count = 0;
  const std::string text = NumberedPlaceholders(std::string(statement), count);
  const std::string name = "qv_prepared_" + std::to_string(++prepared_);
  PGconn* conn = Connection();
  PGresult* result = PQprepare(conn, name.c_str(), text.c_str(), 0, nullptr);
  const bool ok = result && PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) SetFailure(failure, conn, result);
  PQclear(result);
  NoteIdle();
  if (!ok) return nullptr;
  return std::make_unique<ServerPrepared>(this, name);
}

}  // namespace

std::unique_ptr<Engine> OpenServer(const std::string& connection, int busyTimeoutMs,
                                   std::string& error, std::string& name) {
  PGconn* conn = PQconnectdb(connection.c_str());
  if (conn) {
    const char* host = PQhost(conn);
    const char* db = PQdb(conn);
    name = FromStorageText(std::string(host && *host ? host : "localhost") + "/" + (db ? db : ""));
  }
  if (!conn || PQstatus(conn) != CONNECTION_OK) {
    error = FromStorageText(conn ? Trimmed(PQerrorMessage(conn)) : "out of memory");
    PQfinish(conn);
    return nullptr;
  }
  // Notices ("... does not exist, skipping") are the server talking to itself, not to the user.
  PQsetNoticeProcessor(
      conn, [](void*, const char*) {}, nullptr);
  if (PQsetClientEncoding(conn, "UTF8") != 0) {
    error = FromStorageText(Trimmed(PQerrorMessage(conn)));
    PQfinish(conn);
    return nullptr;
  }
  auto engine = std::make_unique<ServerEngine>(conn);
  engine->SetBusyTimeout(busyTimeoutMs);
  // The marks looked up row by row (SqlDialect::ownMarks) make a list's statement look costly
  // enough for the server to compile it to machine code first, which takes longer than the list.
  engine->SetPlainPlans();
  return engine;
}

}  // namespace qv::backend
