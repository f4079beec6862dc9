// quorvane-cli backup and restore: an online copy of the database, and a copy put back in its
// place.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "maintenance/backups.h"
#include "program/maintenance_context.h"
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
  bool usage = ctx.args.size() % 2 != 0, waitGiven = false;
  for (std::size_t i = 0; !usage && i < ctx.args.size(); i += 2) {
    if (ctx.args[i] == "--to")
      to = ctx.args[i + 1];
    else if (ctx.args[i] != "--wait" || !ReadSeconds(ctx.args[i + 1], waitSeconds))
      usage = true;
    else
      waitGiven = true;
  }
  // The backups folder's copy waits as the program's button does; only a copy elsewhere is
  // for scripts that choose their own patience.
  if (usage || (waitGiven && to.empty())) {
    std::cerr << "usage: backup [--to FILE [--wait SECONDS]]\n";
    return 2;
  }
  if (to.empty()) {
    // The program's own backup button: a UserBackup copy in the backups folder.
    const std::string path = BackupWithPrefix(MaintenanceContextOf(*ctx.app), backup_prefix::kUser);
    if (path.empty()) {
      std::cerr << "backup failed: " << Cp1255ToUtf8(ctx.app->db.LastError()) << "\n";
      return 1;
    }
    std::cout << Cp1255ToUtf8(path) << "\n";
    return 0;
  }
  std::string target;
  if (!PathArgument(to, target)) return 2;
  Dbase& db = ctx.app->db;
  if (!CopyDatabaseTo(MaintenanceContextOf(*ctx.app), target, waitSeconds * 1000)) {
    std::cerr << "backup to " << to << " failed: " << Cp1255ToUtf8(db.LastError()) << "\n";
    return 1;
  }
  return 0;
}

int RunRestore(Context& ctx) {
  std::string source;
  if (ctx.args.size() != 1) {
    std::cerr << "usage: restore FILE [--yes]\n";
    return 2;
  }
  if (!PathArgument(ctx.args[0], source)) return 2;
  if (!ConfirmDestructive(DestructiveCommand::RestoreFromBackups)) return 1;
  const MaintenanceOutcome outcome =
      RestoreDatabaseFrom(MaintenanceContextOf(*ctx.app), source, false);
  if (!outcome.backupPath.empty())
    std::cerr << "the database before the restore: " << Cp1255ToUtf8(outcome.backupPath) << "\n";
  return outcome.ok ? 0 : 1;
}

RegisterCommand backup({"backup", CommandGroup::Maintenance, "[--to FILE [--wait SECONDS]]",
                        "copy the database to FILE, or without --to into the backups folder\n"
                        "(printing the copy's path); gives up when another program keeps the\n"
                        "database busy for SECONDS in a row (default 30)",
                        &RunBackup});
RegisterCommand restore({"restore", CommandGroup::Maintenance, "FILE [--yes]",
                         "put the database FILE in place of the database, after a\n"
                         "BackupBeforeRestore copy of it; asks first unless --yes",
                         &RunRestore});

}  // namespace
}  // namespace qv::cli
