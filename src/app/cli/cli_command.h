// The commands of quorvane-cli: each file registers its own with a static RegisterCommand.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qv {
class ConfigFile;
class Program;
class TableDef;
class ViewPage;
}  // namespace qv

namespace qv::cli {

struct Context {
  std::vector<std::string> args;  // the command's own arguments, UTF-8, command name removed
  Program* app = nullptr;         // the started-up program state (folders, configuration, database)
};

// The groups --help lists the commands in, in a reader's order.
enum class CommandGroup { StartupAndSql, SchemaAndQuery, Dates, Data, Maintenance };

struct Command {
  const char* name;
  CommandGroup group;
  const char* arguments;    // the usage after the name
  const char* description;  // what it does; lines end with \n
  int (*run)(Context&);
  // Whether the command needs the program started up (folders, configuration, database).
  // Without it the context's app is not started: no folder or database is made.
  bool startsUp = true;
};

struct RegisterCommand {
  explicit RegisterCommand(const Command& command);
};

const std::vector<Command>& Commands();

// A path argument (UTF-8) in Windows-1255 for the core. False, after saying why on stderr, when
// the path holds a character Windows-1255 lacks: the core could not name that file.
bool PathArgument(const std::string& utf8, std::string& path);

// The TABLE and ROWID arguments of a command on one person: a declared table, read into table,
// and a row number of digits. 0 when both read, else the exit code after saying why on stderr.
int PersonArguments(Program& app, const std::string& tableArg, const std::string& rowArg,
                    TableDef& table, int& rowid);

// A VIEW argument: a view number or section name; -1 when the configuration has no such view.
int ViewArgument(const ConfigFile& config, const std::string& arg);

// The --filter TITLE=VALUE arguments of a command on a view's rows: title and value in
// Windows-1255, in the order given.
using FilterArguments = std::vector<std::pair<std::string, std::string>>;
// Reads one "TITLE=VALUE" (UTF-8) into filters; false when it has no "=".
bool FilterArgument(const std::string& utf8, FilterArguments& filters);
// Types each value into the input of its title on the page's filter panel. False, after saying
// on stderr which title the view named viewArg lacks.
bool TypeFilters(ViewPage& page, const std::string& viewArg, const FilterArguments& filters);

}  // namespace qv::cli
