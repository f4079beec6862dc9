// quorvane-cli config: locking, unlocking and renumbering a configuration file.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "program/maintenance_menu.h"
#include "program/program.h"

namespace qv::cli {
namespace {

// After a configuration could not be changed: where the user's copy goes, when file is a main
// configuration other than that copy.
void TellWhereTheUsersCopyGoes(const std::string& file, const std::string& utf8) {
  namespace fs = std::filesystem;
  const std::string copy = UserConfigFolder();
  std::error_code ec;
  if (copy.empty() || FsPath(file).filename() != kMainConfigFile ||
      fs::equivalent(FsPath(file), FsPath(copy + "/" + kMainConfigFile), ec))
    return;
  const std::string folder = Cp1255ToUtf8(copy);
  std::cerr << "The program reads your own copy first: make it and change that instead:\n"
            << "  mkdir -p '" << folder << "' && cp '" << utf8 << "' '" << folder << "/"
            << kMainConfigFile << "'\n";
}

// The configuration an installed program reads from its program folder belongs to the package:
// the commands change the user's copy instead, which the program reads first. True, after
// saying so and how to make the copy, when file is that configuration.
bool RefusedAsInstalled(const std::string& file, const std::string& utf8) {
  const ProgramFolders folders =
      FindProgramFolders("", ExecutableFolder().value_or(""), UserConfigFolder());
  std::error_code ec;
  if (!folders.installed ||
      !std::filesystem::equivalent(FsPath(file), FsPath(folders.programDir + "/" + kMainConfigFile),
                                   ec))
    return false;
  std::cerr << utf8 << " is the configuration the package installed; it is not changed.\n";
  TellWhereTheUsersCopyGoes(file, utf8);
  return true;
}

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
  if (RefusedAsInstalled(file, ctx.args[1])) return 1;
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
    TellWhereTheUsersCopyGoes(file, ctx.args[1]);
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
  if (RefusedAsInstalled(file, ctx.args[1])) return 1;
  if (!ConfigFile::LockFile(file, ctx.args[0] == "unlock", kMainConfigLockKey)) {
    std::cerr << "cannot " << ctx.args[0] << " " << ctx.args[1] << "\n";
    std::error_code ec;
    if (std::filesystem::is_regular_file(FsPath(file), ec))
      TellWhereTheUsersCopyGoes(file, ctx.args[1]);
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
