// quorvane-cli: starts up like the program and runs one core operation, for scripts and jobs.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "cli_command.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

// Runs one command from the command line. Options before the command word set the program and data
// folders, the database file, the server, debug mode and --yes. The first other word must name a
// registered command, and the arguments after it go to that command's run function. Commands add
// themselves to Registry through RegisterCommand objects; the list is a function-local static, so
// it exists before any file's static initializer pushes to it. TerminalInterface answers in place
// of dialogs, and the helpers below turn UTF-8 arguments into the Windows-1255 paths, tables,
// rows, views and filters that commands use.
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}

// Messages go to stderr in UTF-8; questions are answered by --yes (which also stands for the
// keys a destructive command asks to hold down).
class TerminalInterface final : public UserInterface {
 public:
  bool assumeYes = false;
  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override {
    std::string line = Cp1255ToUtf8(text);
    if (!caption.empty()) line = Cp1255ToUtf8(caption) + ": " + line;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    std::cerr << line << "\n";
    // Only a question gets an answer other than Ok, and the note printed after it shows in a log
    // which way it went.
    if (kind != BoxKind::Question) return Answer::Ok;
    std::cerr << (assumeYes ? "(--yes: answered yes)\n" : "(answered no; pass --yes to agree)\n");
    return assumeYes ? Answer::Yes : Answer::No;
  }
  // With --yes every key except F10 reads as held down; without it, no key does.
  bool IsKeyDown(Key key) override { return assumeYes && key != Key::F10; }
  // Long copies, exports and imports show how far they are on a terminal; a script's log
  // gets no carriage-return noise.
  bool Progress(int64_t done, int64_t total) override {
    // Nothing prints when stderr is not a terminal (showProgress_ is fixed at construction) or the
    // total is not positive. The operation always goes on, because true is returned on every path.
    if (!showProgress_ || total <= 0) return true;
    // This is a whole percent, rounded down in 64-bit arithmetic; e.g. 3 of 8 gives 37. The line
    // is redrawn only when that number changes.
    const int percent = static_cast<int>(done * 100 / total);
    if (percent == shown_) return true;
    shown_ = percent;
    std::fprintf(stderr, "\r%3d%%", percent);
    if (done >= total) {
      std::fputs("\r    \r", stderr);  // the next stage starts its own count
      shown_ = -1;
    }
    std::fflush(stderr);
    return true;
  }

 private:
  const bool showProgress_ = ::isatty(STDERR_FILENO) != 0;
  int shown_ = -1;
};

void PrintHelp() {
  std::cout
      << "usage: quorvane-cli [--program-dir DIR] [--data-dir DIR] [-n NAME] [--server CONN] "
         "[-debug] [--yes] COMMAND [ARGS...]\n\n"
         "  --program-dir DIR  folder of QuorvaneConfig.txt and the pictures (default: the\n"
         "                     folder of this program when it holds a configuration, else\n"
         "                     ../share/quorvane with ~/.config/quorvane/QuorvaneConfig.txt\n"
         "                     read first)\n"
         "  --data-dir DIR     the data folder (default: ~/Documents/<ProjectName>)\n"
         "  -n NAME            use the database file NAME in the data folder\n"
         "  --server CONN      work on the office's PostgreSQL server (a libpq connection\n"
         "                     string or URI; default: $QUORVANE_SERVER, else DatabaseServer\n"
         "                     of the runtime settings, else the database file)\n"
         "  -debug             debug mode\n"
         "  --yes              answer yes to every question\n\n"
         "commands:\n";
  // The group names are indexed by the numeric value of CommandGroup, so their order must follow
  // that enum; a command whose group falls outside this list never prints.
  static constexpr const char* kGroups[] = {"start-up and SQL", "schema and query", "dates", "data",
                                            "maintenance"};
  for (int g = 0; g < static_cast<int>(std::size(kGroups)); ++g) {
    std::cout << "\n " << kGroups[g] << ":\n";
    for (const Command& c : Registry()) {
      if (static_cast<int>(c.group) != g) continue;
      std::cout << "  " << c.name << (*c.arguments ? " " : "") << c.arguments << "\n";
      std::string_view text = c.description;
      while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::cout << "        " << text.substr(0, end) << "\n";
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
      }
    }
  }
}

}  // namespace

RegisterCommand::RegisterCommand(const Command& command) {
  Registry().push_back(command);
}

bool PathArgument(const std::string& utf8, std::string& path) {
  const std::optional<std::string> converted = PathToCp1255(utf8);
  if (!converted) {
    std::cerr << "the path " << utf8
              << " holds characters Windows-1255 lacks; use a path of Hebrew or Latin letters\n";
    return false;
  }
  path = *converted;
  return true;
}
const std::vector<Command>& Commands() {
  return Registry();
}

// Returns 0 with table read and rowid set, 1 for an unknown table, and 2 for a row id that is
// empty or holds anything but digits. The table is read only after both checks pass, and leading
// zeros such as "007" are accepted.
int PersonArguments(Program& app, const std::string& tableArg, const std::string& rowArg,
                    TableDef& table, int& rowid) {
  const std::string tableName = Utf8ToCp1255(tableArg);
  if (FindTableSection(app.config, tableName).empty()) {
    std::cerr << "no such table: " << tableArg << "\n";
    return 1;
  }
  if (rowArg.empty() || rowArg.find_first_not_of("0123456789") != std::string::npos) {
    std::cerr << "not a row id: " << rowArg << "\n";
    return 2;
  }
  table.Read(app.config, tableName, false);
  rowid = ReadDecimal(rowArg);
  return 0;
}

int ViewArgument(const ConfigFile& config, const std::string& arg) {
  // A section name is tried first, and only an argument made of digits alone then counts as a
  // number. Either result must be below ViewCount; e.g. "5" with five views gives -1.
  int view = FindViewBySection(arg);
  if (view < 0 && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos)
    view = ReadDecimal(arg);
  return view >= 0 && view < ViewCount(config) ? view : -1;
}

bool FilterArgument(const std::string& utf8, FilterArguments& filters) {
  const std::string f = Utf8ToCp1255(utf8);
  // The text is split at the first "=", so the value may hold more of them: "Name=a=b" gives title
  // Name and value a=b. Without any "=", filters is left unchanged.
  const std::size_t eq = f.find('=');
  if (eq == std::string::npos) return false;
  filters.emplace_back(f.substr(0, eq), f.substr(eq + 1));
  return true;
}

bool TypeFilters(ViewPage& page, const std::string& viewArg, const FilterArguments& filters) {
  // Stops at the first title the page has no input for; the filters set before it stay set on the
  // page.
  for (const auto& [title, value] : filters) {
    if (page.SetFilterText(title, value)) continue;
    std::cerr << "view " << viewArg << " has no filter input titled " << Cp1255ToUtf8(title)
              << "\n";
    return false;
  }
  return true;
}

}  // namespace qv::cli

int main(int argc, char** argv) {
  using namespace qv;
  ProgramOptions options;
  cli::TerminalInterface terminal;
  std::string commandLine;
  int i = 1;
  // Options are read only before the command word; the first argument that is not an option ends
  // the loop with i pointing at the command.
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      cli::PrintHelp();
      return 0;
    } else if (arg == "--version") {
      std::cout << "quorvane-cli " << QV_VERSION << "\n";
      return 0;
    } else if ((arg == "--program-dir" || arg == "--data-dir" || arg == "-n") && i + 1 < argc) {
      std::string value;
      if (!cli::PathArgument(argv[++i], value)) return 2;
      if (arg == "--program-dir")
        options.programDir = value;
      else if (arg == "--data-dir")
        options.dataDir = value;
      else
        options.dbName = value;
    } else if (arg == "--server" && i + 1 < argc) {
      options.server = Utf8ToCp1255(argv[++i]);
    } else if (arg.starts_with("-n") && arg.size() > 2) {
      std::string value;
      if (!cli::PathArgument(arg.substr(2), value)) return 2;
      options.dbName = value;
    } else if (arg == "-debug") {
      commandLine += " -debug";
    } else if (arg == "--yes") {
      terminal.assumeYes = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::cerr << "unknown option: " << arg << " (see --help)\n";
      return 2;
    } else {
      break;
    }
  }
  if (i >= argc) {
    cli::PrintHelp();
    return 2;
  }
  const std::string name = argv[i++];
  const cli::Command* command = nullptr;
  // The loop runs to the end, so when two commands share a name, the one registered later wins.
  for (const cli::Command& c : cli::Commands())
    if (name == c.name) command = &c;
  if (!command) {
    std::cerr << "unknown command: " << name << " (see --help)\n";
    return 2;
  }

  SetUserInterface(&terminal);
  options.commandLine = commandLine;
  Program app;
  // A command whose startsUp is false receives a Program on which Run was never called.
  if (command->startsUp) app.Run(options);
  cli::Context context;
  context.app = &app;
  // --yes may also follow the command, where a reader of "rebuild --yes" expects it.
  for (; i < argc; ++i) {
    // Every --yes after the command is taken out here, so no command ever receives it as an
    // argument.
    if (std::strcmp(argv[i], "--yes") == 0)
      terminal.assumeYes = true;
    else
      context.args.emplace_back(argv[i]);
  }
  const int rc = command->run(context);
  std::cout.flush();
  SetUserInterface(nullptr);
  return rc;
}
