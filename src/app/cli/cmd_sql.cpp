// quorvane-cli sql: statements run on the database, rows printed tab-separated.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "program/program.h"
#include "program/sql_console.h"

namespace qv::cli {
namespace {

void PrintRow(const std::vector<std::string>& values) {
  std::string line;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i) line += '\t';
    line += Cp1255ToUtf8(values[i]);
  }
  std::cout << line << '\n';
}

int RunSql(Context& ctx) {
  Dbase& db = ctx.app->db;
  if (!db.IsOpen()) {
    std::cerr << "the database is not open\n";
    return 1;
  }
  // Every statement of every argument, in order: one that yields rows prints its header and its
  // rows, whether it stands alone in its argument or among others.
  // --trace: the statements the program runs go to stderr as the console's trace writes them.
  std::vector<std::string> statements;
  bool trace = false;
  for (const std::string& arg : ctx.args) {
    if (arg == "--trace")
      trace = true;
    else
      statements.push_back(arg);
  }
  if (trace)
    SetSqlTrace([](std::string_view tag, std::string_view sql) {
      std::cerr << tag << ": " << Cp1255ToUtf8(PrettySql(sql)) << "\n";
    });
  std::vector<std::string> values;
  const auto print = [&](Query& query) {
    if (query.ColumnCount() == 0) return;
    PrintRow(query.ColumnNames());
    while (query.Fetch(values) > 0) PrintRow(values);
  };
  for (const std::string& arg : statements) {
    if (!db.ExecuteEach(Utf8ToCp1255(arg), print)) {
      std::cout.flush();
      std::cerr << Cp1255ToUtf8(db.LastError()) << '\n';
      return 1;
    }
  }
  return 0;
}

RegisterCommand sql(
    {"sql", CommandGroup::StartupAndSql, "[--trace] STATEMENT...",
     "run statements (several to an argument, separated by \";\"), in order, up to\n"
     "the first that fails; rows print tab-separated with a header line; --trace\n"
     "prints each statement run on stderr as the SQL console's trace shows it",
     &RunSql});

}  // namespace
}  // namespace qv::cli
