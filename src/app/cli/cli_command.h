// The commands of quorvane-cli: each file registers its own with a static RegisterCommand.
#pragma once

#include <string>
#include <vector>

namespace qv {
class ConfigFile;
class Program;
class TableDef;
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

}  // namespace qv::cli
