// quorvane-cli config: locking and unlocking a configuration file.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "program/maintenance_menu.h"

namespace qv::cli {
namespace {

// The column keys of a configuration file renumbered, the whole file or one section of it,
// rewritten atomically.
int Renumber(Context& ctx) {
  std::string file, section;
  if (ctx.args.size() == 4 && ctx.args[2] == "--section")
    section = Utf8ToCp1255(ctx.args[3]);
  else if (ctx.args.size() != 2) {
    std::cerr << "usage: config renumber FILE [--section NAME]\n";
    return 2;
  }
  if (!PathArgument(ctx.args[1], file)) return 2;
  std::ifstream in(FsPath(file), std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << ctx.args[1] << "\n";
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t begin = 0, end = text.size();
  if (!section.empty()) {
    const std::string header = "[" + section + "]";
    std::size_t at = text.find(header);
    while (at != std::string::npos && at > 0 && text[at - 1] != '\n') at = text.find(header, at + 1);
    if (at == std::string::npos) {
      std::cerr << "no section " << ctx.args[3] << " in " << ctx.args[1] << "\n";
      return 1;
    }
    begin = text.find('\n', at);
    begin = begin == std::string::npos ? text.size() : begin + 1;
    for (std::size_t next = text.find("\n[", begin - 1); next != std::string::npos;
         next = text.find("\n[", next + 1)) {
      end = next + 1;
      break;
    }
  }
  const std::string result =
      text.substr(0, begin) + CorrectConfigNumerator(text.substr(begin, end - begin)) +
      text.substr(end);
  if (!WriteFileAtomically(file, result)) {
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
