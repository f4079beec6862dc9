// quorvane-cli tables: each configured table with its columns.
#include <iostream>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "program/program.h"
#include "schema/table_def.h"

namespace qv::cli {
namespace {

// Lists every configured table: the Name key of section Table<i> (Format gives e.g. Table0) is
// passed to TableDef::Read. The table's name and caption print on one line, then each column on an
// indented tab-separated line with name, caption, type and flags. Windows-1255 text goes out as
// UTF-8 through U, and the command always exits 0.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// Set flags are joined with commas in a fixed order, e.g. a mandatory column with hidden 2 gives
// "mandatory,hidden2"; when no flag is set, "-" keeps the last field from being empty.
std::string Flags(const ColumnDef& c) {
  std::string flags;
  auto add = [&](bool on, const char* word) {
    if (!on) return;
    if (!flags.empty()) flags += ",";
    flags += word;
  };
  add(c.mandatory, "mandatory");
  add(c.isVirtual, "virtual");
  add(c.readonly, "readonly");
  // hidden 1 and 2 give two different words; any other value adds neither.
  add(c.hidden == 1, "hidden");
  add(c.hidden == 2, "hidden2");
  add(!c.inList, "notinlist");
  add(c.numericList, "numlist");
  add(!c.sortClause.empty(), "sort");
  add(c.isRowidRef, "join");
  return flags.empty() ? "-" : flags;
}

int RunTables(Context& ctx) {
  const ConfigFile& config = ctx.app->config;
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) {
    TableDef table;
    table.Read(config, config.GetString(Format("Table%d", i), "Name"), false);
    std::cout << U(table.name) << "\t" << U(table.dispName) << "\n";
    for (const ColumnDef& c : table.columns)
      std::cout << "  " << U(c.name) << "\t" << U(c.disp) << "\t" << TypeName(c.Type()) << "\t"
                << Flags(c) << "\n";
  }
  return 0;
}

RegisterCommand tables({"tables", CommandGroup::SchemaAndQuery, "",
                        "each table with its columns: name, caption, type, flags", &RunTables});

}  // namespace
}  // namespace qv::cli
