// quorvane-cli prefs: a person's wishes about a partner, decoded item by item.
#include <iostream>

#include "cli_command.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "matchmaking/preferences.h"
#include "program/program.h"
#include "schema/table_def.h"

namespace qv::cli {
namespace {

std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

int RunPrefs(Context& ctx) {
  if (ctx.args.size() != 2) {
    std::cerr << "usage: prefs TABLE ROWID\n";
    return 2;
  }
  Program& app = *ctx.app;
  const std::string& rowArg = ctx.args[1];
  TableDef table;
  int rowid = 0;
  if (const int code = PersonArguments(app, ctx.args[0], rowArg, table, rowid)) return code;
  const ColumnDef* column = WishesColumn(table);
  if (!column) {
    std::cerr << "table " << ctx.args[0] << " has no preference column\n";
    return 1;
  }
  Query query;
  std::vector<std::string> values;
  if (!app.db.Execute(Format("select %s from %s where rowid=%d", column->name.c_str(),
                             table.name.c_str(), rowid),
                      &query, false) ||
      query.Fetch(values) == 0) {
    std::cerr << "table " << ctx.args[0] << " has no row " << rowArg << "\n";
    return 1;
  }
  PreferenceSet set;
  set.Parse(DecodeForDisplay(values[0], true));
  for (const PreferenceItem& item : set.Items()) {
    switch (item.kind) {
      case PreferenceKind::Range:
        std::cout << "range\t" << U(item.name) << "\t" << U(item.text1) << "\t" << U(item.text2)
                  << "\t" << item.number1 << "\t" << item.number2 << "\n";
        break;
      case PreferenceKind::Group:
        std::cout << "group\t" << U(item.name) << "\n";
        break;
      case PreferenceKind::Option:
        std::cout << "option\t" << U(item.name) << "\t" << static_cast<int>(item.level) << "\n";
        break;
    }
  }
  return 0;
}

RegisterCommand prefs({"prefs", CommandGroup::Data, "TABLE ROWID",
                       "a person's wishes decoded, one item a line, fields between tabs:\n"
                       "range NAME TEXT1 TEXT2 NUMBER1 NUMBER2, group NAME, option NAME LEVEL\n",
                       &RunPrefs});

}  // namespace
}  // namespace qv::cli
