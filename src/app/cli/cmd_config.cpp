// quorvane-cli config: locking and unlocking a configuration file.
#include <iostream>
#include <optional>
#include <string>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "program/maintenance_menu.h"

namespace qv::cli {
namespace {

// The column keys of a configuration file renumbered, each section from its own first key (the
// whole file, or one section of it), rewritten atomically.
int Renumber(Context& ctx) {
  std::string file, section;
  if (ctx.args.size() == 4 && ctx.args[2] == "--section")
    section = Utf8ToCp1255(ctx.args[3]);
  else if (ctx.args.size() != 2) {
    std::cerr << "usage: config renumber FILE [--section NAME]\n";
    return 2;
  }
  if (!PathArgument(ctx.args[1], file)) return 2;
  std::string text;
  if (!ReadWholeFile(file, text)) {
    std::cerr << "cannot read " << ctx.args[1] << "\n";
    return 1;
  }
  const std::optional<std::string> result = RenumberConfigText(text, section);
  if (!result) {
    std::cerr << "no section " << ctx.args[3] << " in " << ctx.args[1] << "\n";
    return 1;
  }
  if (!WriteFileAtomically(file, *result)) {
    std::cerr << "cannot write " << ctx.args[1] << "\n";
    return 1;
  }
  return 0;
}

int RunConfig(Context& ctx) {
  if (!ctx.args.empty() && ctx.args[0] == "renumber") return Renumber(ctx);
  if (ctx.args.size() != 2 || (ctx.args[0] != "lock" && ctx.args[0] != "unlock")) {
    std::cerr << "usage: config lock|unlock|renumber FILE\n";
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
RegisterCommand config({"config", CommandGroup::Maintenance,
                        "lock|unlock FILE | renumber FILE [--section NAME]",
                        "lock (scramble) or unlock a configuration file in place, or renumber\n"
                        "its column keys (of one section) as the developer tool does",
                        &RunConfig, false});

}  // namespace
}  // namespace qv::cli
