// quorvane-cli commands on the database and the configuration file: sql, backup, config.
#include <iostream>

#include "cli_command.h"
#include "foundation/startup.h"
#include "foundation/text_codec.h"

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
  for (const std::string& arg : ctx.args) {
    const std::string sql = Utf8ToCp1255(arg);
    Query query;
    if (db.Execute(sql, &query, false) > 0) {
      PrintRow(query.ColumnNames());
      std::vector<std::string> values;
      while (query.Fetch(values) > 0) PrintRow(values);
      if (const std::string error = query.ErrorText(); !error.empty()) {
        std::cerr << Cp1255ToUtf8(error) << '\n';
        return 1;
      }
    } else if (!db.Execute(sql, nullptr, false)) {
      std::cerr << Cp1255ToUtf8(db.LastError()) << '\n';
      return 1;
    }
  }
  return 0;
}

int RunBackup(Context& ctx) {
  if (ctx.args.size() != 2 || ctx.args[0] != "--to") {
    std::cerr << "usage: backup --to FILE\n";
    return 2;
  }
  std::string target;
  if (!PathArgument(ctx.args[1], target)) return 2;
  if (!ctx.app->db.BackupTo(target)) {
    std::cerr << "backup to " << ctx.args[1] << " failed\n";
    return 1;
  }
  return 0;
}

int RunConfig(Context& ctx) {
  if (ctx.args.size() != 2 || (ctx.args[0] != "lock" && ctx.args[0] != "unlock")) {
    std::cerr << "usage: config lock|unlock FILE\n";
    return 2;
  }
  std::string file;
  if (!PathArgument(ctx.args[1], file)) return 2;
  if (!ConfigFile::LockFile(file, ctx.args[0] == "unlock", kMainConfigLockKey)) {
    std::cerr << "cannot " << ctx.args[0] << " " << ctx.args[1] << "\n";
    return 1;
  }
  return 0;
}

RegisterCommand sql({"sql", "STATEMENT...   run statements; rows print tab-separated", &RunSql});
RegisterCommand backup({"backup", "--to FILE      copy the database to FILE", &RunBackup});
RegisterCommand config({"config", "lock|unlock FILE  lock or unlock a configuration file", &RunConfig});

}  // namespace
}  // namespace qv::cli
