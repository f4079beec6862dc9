// quorvane-cli config: locking and unlocking a configuration file.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/config_file.h"

namespace qv::cli {
namespace {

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

// Rewriting a configuration file needs no folders and no database: it runs without the start-up.
RegisterCommand config({"config", CommandGroup::Maintenance, "lock|unlock FILE",
                        "lock (scramble) or unlock a configuration file in place", &RunConfig,
                        false});

}  // namespace
}  // namespace qv::cli
