// quorvane-cli migrate-from: a single-user database file moved onto the office's server.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "maintenance/office_copy.h"
#include "program/maintenance_context.h"
#include "program/program.h"

namespace qv::cli {
namespace {

// The server is the one named after --server, else the one the run is connected to.
int RunMigrateFrom(Context& ctx) {
  std::string source, connection;
  bool usage = false;
  for (std::size_t i = 0; i < ctx.args.size(); ++i) {
    if (ctx.args[i] == "--server" && i + 1 < ctx.args.size())
      connection = ctx.args[++i];
    else if (source.empty() && !ctx.args[i].starts_with("--"))
      source = ctx.args[i];
    else
      usage = true;
  }
  if (usage || source.empty()) {
    std::cerr << "usage: migrate-from FILE.db [--server CONN]\n";
    return 2;
  }
  std::string path;
  if (!PathArgument(source, path)) return 2;
  Dbase named;
  if (!connection.empty() && !named.OpenServer(Utf8ToCp1255(connection))) {
    std::cerr << "cannot connect to " << connection << ": " << Cp1255ToUtf8(named.LastError())
              << "\n";
    return 1;
  }
  Dbase& server = connection.empty() ? ctx.app->db : named;
  if (!server.IsServer()) {
    std::cerr << "migrate-from copies into a server database: name one with --server CONN\n";
    return 2;
  }
  MaintenanceContext mctx = MaintenanceContextOf(*ctx.app);
  const MaintenanceContext target{server,          mctx.config,  mctx.backupsDir, mctx.tempDir,
                                  mctx.programDir, mctx.creator, mctx.debugMode,  mctx.progress};
  if (!MigrateToServer(target, path)) {
    std::cerr << "migrate-from " << source << " failed\n";
    return 1;
  }
  return 0;
}

RegisterCommand migrateFrom({"migrate-from", CommandGroup::Maintenance, "FILE.db [--server CONN]",
                             "copy the single-user database FILE.db into an empty server\n"
                             "database (every table of the configuration, every row with its\n"
                             "rowid, every counter)",
                             &RunMigrateFrom});

}  // namespace
}  // namespace qv::cli
