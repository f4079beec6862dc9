// quorvane-cli backup: an online copy of the database.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "program/program.h"

namespace qv::cli {
namespace {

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

RegisterCommand backup({"backup", CommandGroup::Maintenance, "--to FILE [--wait SECONDS]",
                        "copy the database to FILE; gives up when another program keeps the\n"
                        "database busy for SECONDS in a row (default 30)",
                        &RunBackup});

}  // namespace
}  // namespace qv::cli
