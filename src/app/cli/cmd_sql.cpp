// quorvane-cli sql: statements run on the database, rows printed tab-separated.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "program/program.h"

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
  std::vector<std::string> values;
  const auto print = [&](Query& query) {
    if (query.ColumnCount() == 0) return;
    PrintRow(query.ColumnNames());
    while (query.Fetch(values) > 0) PrintRow(values);
  };
  for (const std::string& arg : ctx.args) {
    if (!db.ExecuteEach(Utf8ToCp1255(arg), print)) {
      std::cout.flush();
      std::cerr << Cp1255ToUtf8(db.LastError()) << '\n';
      return 1;
    }
  }
  return 0;
}

RegisterCommand sql(
    {"sql", CommandGroup::StartupAndSql, "STATEMENT...",
     "run statements (several to an argument, separated by \";\"), in order, up to\n"
     "the first that fails; rows print tab-separated with a header line",
     &RunSql});

}  // namespace
}  // namespace qv::cli
