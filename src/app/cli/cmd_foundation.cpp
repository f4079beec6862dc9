// quorvane-cli commands on the database and the configuration file: sql, backup, config.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "program/program.h"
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
  // Every statement of every argument, in order: one that yields rows prints its header and its
  // rows, whether it stands alone in its argument or among others.
  std::vector<std::string> values;
  const auto print = [&](Query& query) {
    if (query.column_count() == 0) return;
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

// Whole seconds, 0 to a few weeks; false for anything else.
bool ReadSeconds(const std::string& text, int& seconds) {
  if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  seconds = std::stoi(text);
  return seconds <= 2000000;
}

int RunBackup(Context& ctx) {
  std::string to;
  int waitSeconds = Dbase::kBackupBusyTimeoutMs / 1000;
  bool usage = ctx.args.size() % 2 != 0;
  for (std::size_t i = 0; !usage && i < ctx.args.size(); i += 2) {
    if (ctx.args[i] == "--to")
      to = ctx.args[i + 1];
    else if (ctx.args[i] != "--wait" || !ReadSeconds(ctx.args[i + 1], waitSeconds))
      usage = true;
  }
  if (usage || to.empty()) {
    std::cerr << "usage: backup --to FILE [--wait SECONDS]\n";
    return 2;
  }
  std::string target;
  if (!PathArgument(to, target)) return 2;
  Dbase& db = ctx.app->db;
  if (!db.BackupTo(target, waitSeconds * 1000)) {
    std::cerr << "backup to " << to << " failed: " << Cp1255ToUtf8(db.LastError()) << "\n";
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

RegisterCommand sql({"sql",
                     "STATEMENT...   run statements (several to an argument, separated by \";\"),\n"
                     "        in order, up to the first that fails; rows print tab-separated",
                     &RunSql});
RegisterCommand backup({"backup",
                        "--to FILE [--wait SECONDS]\n"
                        "        copy the database to FILE; gives up when another program keeps\n"
                        "        the database busy for SECONDS in a row (default 30)",
                        &RunBackup});
// Rewriting a configuration file needs no folders and no database: it runs without the start-up.
RegisterCommand config({"config", "lock|unlock FILE  lock or unlock a configuration file",
                        &RunConfig, false});

}  // namespace
}  // namespace qv::cli
