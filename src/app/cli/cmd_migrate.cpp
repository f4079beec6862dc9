// quorvane-cli migrate-from: a single-user database file moved onto the office's server.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/dbase.h"
#include "maintenance/office_copy.h"
#include "program/maintenance_context.h"
#include "program/program.h"

namespace qv::cli {
namespace {

// The server is the one the run is connected to (the global --server, QUORVANE_SERVER or the
// DatabaseServer setting).
int RunMigrateFrom(Context& ctx) {
  if (ctx.args.size() != 1 || ctx.args[0].starts_with("--")) {
    std::cerr << "usage: quorvane-cli --server CONN migrate-from FILE.db\n";
    return 2;
  }
  std::string path;
  if (!PathArgument(ctx.args[0], path)) return 2;
  if (!ctx.app->db.IsServer()) {
    std::cerr << "migrate-from copies into a server database: name one with --server CONN\n";
    return 2;
  }
  if (!MigrateToServer(MaintenanceContextOf(*ctx.app), path)) {
    std::cerr << "migrate-from " << ctx.args[0] << " failed\n";
    return 1;
  }
  return 0;
}

RegisterCommand migrateFrom({"migrate-from", CommandGroup::Maintenance, "FILE.db",
                             "copy the single-user database FILE.db into the empty server\n"
                             "database of --server (every table of the configuration, every\n"
                             "row with its rowid, every counter)",
                             &RunMigrateFrom});

}  // namespace
}  // namespace qv::cli
