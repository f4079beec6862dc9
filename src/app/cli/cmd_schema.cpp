// quorvane-cli commands on the configured tables and views: tables, views, query.
#include <iostream>
#include <map>

#include "cli_command.h"
#include "program/program.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "pages/filter_condition.h"
#include "pages/list_columns.h"
#include "pages/view_query.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

// Every name and value the configuration or the database holds is Windows-1255; each one goes
// through this before it reaches stdout or stderr.
std::string U(std::string_view cp1255) { return Cp1255ToUtf8(cp1255); }

// The set properties of a column as comma-joined words, or "-" when none is set, so the
// tab-separated flags field is never empty. For example, a mandatory, readonly column kept out of
// the list gives "mandatory,readonly,notinlist".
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
  // The two hidden levels get different words, and at most one of them can show because hidden
  // holds a single value.
  add(c.hidden == 1, "hidden");
  add(c.hidden == 2, "hidden2");
  add(!c.inList, "notinlist");
  add(c.numericList, "numlist");
  add(!c.sortClause.empty(), "sort");
  add(c.isRowidRef, "join");
  return flags.empty() ? "-" : flags;
}

// Table i is named by the Name key of section TableN, for N from 0 up to TableCount. Each table
// prints one line of its name and display name, then one line per column, indented by two spaces.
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

const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::DataView: return "data";
    case PageKind::SqlConsole: return "sql";
    case PageKind::Reports: return "reports";
    case PageKind::PrintReport: return "print";
    default: return "none";
  }
}

// A view whose definition cannot be read is skipped and makes the exit code 1, while the other
// views are still listed.
int RunViews(Context& ctx) {
  const ConfigFile& config = ctx.app->config;
  const int count = ViewCount(config);
  int rc = 0;
  for (int i = 0; i < count; ++i) {
    ViewDef view;
    if (!ReadViewDef(config, i, nullptr, 2, {}, view)) {
      rc = 1;
      continue;
    }
    // The last field is the view's DbName, which is empty when the view shows no table.
    std::cout << i << "\t" << view.section << "\t" << view.type << "\t" << KindName(view.kind) << "\t"
              << U(view.title)
              << "\t" << U(config.GetString(view.section, "DbName")) << "\n";
  }
  return rc;
}

int Usage() {
  std::cerr << "usage: query VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]] [--alarms]\n"
               "             [--importance 1|2|ALL] [--star-first] [--sub-table-of VIEW ROWID] [--sql]\n";
  return 2;
}

// A view number or section name, or -1.
int ViewNumber(const ConfigFile& config, const std::string& arg) {
  // The argument is looked up as a section name first; only when that fails and the argument is
  // all digits is it read as a number. For example, "12" with no such section and 10 views gives
  // -1.
  int view = FindViewBySection(arg);
  if (view < 0 && !arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos)
    view = ReadDecimal(arg);
  return view >= 0 && view < ViewCount(config) ? view : -1;
}

// The restriction a sub-table page gets when it is opened from row fatherRowid of the father
// view, as the zoom panel's sub-table link opens it. False, after saying why, when the view is
// no sub-table of the father or the row is not there.
bool SubTableRestriction(Program& app, int fatherView, int fatherRowid, const ViewDef& view,
                         ViewFilter& restriction) {
  const ConfigFile& config = app.config;
  ViewDef father;
  if (!ReadViewDef(config, fatherView, nullptr, 2, {}, father)) return false;
  const SubTableDef* sub = nullptr;
  // When the father lists the view more than once, the last entry is used.
  for (const SubTableDef& s : father.subTables)
    if (s.viewIndex == view.viewIndex) sub = &s;
  if (!sub) {
    std::cerr << "view " << view.viewIndex << " is not a sub-table of view " << fatherView << "\n";
    return false;
  }
  TableDef table;
  table.Read(config, config.GetString(father.section, "DbName"), false);
  // The father's own select list, restricted to the one row fatherRowid.
  const std::string sql =
      RowStatement(table, ViewSelectList(config, father.section, table), fatherRowid);
  Query query;
  std::vector<std::string> values, names;
  // A failing statement and an empty result both give the "has no row" message.
  if (app.db.Execute(sql, &query) <= 0 || query.Fetch(values, &names) <= 0) {
    std::cerr << "view " << fatherView << " has no row " << fatherRowid << "\n";
    return false;
  }
  std::vector<std::pair<std::string, std::string>> row;
  // Name and value pairs of the father's row, in result order; the shared keys and then the filter
  // are built from them.
  for (std::size_t i = 0; i < values.size(); ++i) row.emplace_back(names[i], values[i]);
  RecordSharedKeys(father, row, table);
  restriction = BuildSubTableFilter(config, table, *sub, view.section, row);
  return true;
}

int RunQuery(Context& ctx) {
  const ConfigFile& config = ctx.app->config;
  if (ctx.args.empty()) return Usage();
  const int view = ViewNumber(config, ctx.args[0]);
  if (view < 0) {
    std::cerr << "no such view: " << ctx.args[0] << "\n";
    return 2;
  }
  // -1 means --sub-table-of was not given.
  int fatherView = -1, fatherRowid = -1;

  std::map<std::string, std::string> typed;  // title -> value, Windows-1255
  QueryToggles toggles;
  std::string sortColumn;
  bool sort = false, descending = false, printSql = false;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    const bool hasValue = i + 1 < ctx.args.size();
    // The text is split at its first '=', after conversion to Windows-1255, so a value may itself
    // contain '='. A repeated title keeps its last value.
    if (a == "--filter" && hasValue) {
      const std::string f = Utf8ToCp1255(ctx.args[++i]);
      const std::size_t eq = f.find('=');
      if (eq == std::string::npos) return Usage();
      typed[f.substr(0, eq)] = f.substr(eq + 1);
    } else if (a == "--sort" && hasValue) {
      sort = true;
      sortColumn = Utf8ToCp1255(ctx.args[++i]);
    } else if (a == "--desc") {
      descending = true;
    } else if (a == "--alarms") {
      toggles.showAlarms = true;
    } else if (a == "--importance" && hasValue) {
      toggles.importanceMode = ctx.args[++i];
      if (toggles.importanceMode != "1" && toggles.importanceMode != "2" &&
          toggles.importanceMode != "ALL")
        return Usage();
    } else if (a == "--star-first") {
      toggles.sortByStar = true;
    } else if (a == "--sub-table-of" && i + 2 < ctx.args.size()) {
      fatherView = ViewNumber(config, ctx.args[++i]);
      fatherRowid = ReadDecimal(ctx.args[++i]);
      if (fatherView < 0) return Usage();
    } else if (a == "--sql") {
      printSql = true;
    } else {
      return Usage();
    }
  }

  ViewDef def;
  if (!ReadViewDef(config, view, nullptr, 2, {}, def)) return 1;
  if (def.kind != PageKind::DataView) {
    std::cerr << "view " << view << " is not a data view\n";
    return 2;
  }
  // A view without a table has no statement: its page would show nothing, and a statement
  // made without the table would only fail.
  const std::string dbName = config.GetString(def.section, "DbName");
  if (dbName.empty()) {
    std::cerr << "view " << view << " [" << def.section << "] shows no table: it has no DbName\n";
    return 2;
  }
  if (FindTableSection(config, dbName).empty()) {
    std::cerr << "view " << view << " [" << def.section << "] shows the table " << U(dbName)
              << ", which the configuration does not declare\n";
    return 2;
  }
  // The restriction is written into def.filter before the table is read, because both the read and
  // the statement take it from there.
  if (fatherView >= 0 && !SubTableRestriction(*ctx.app, fatherView, fatherRowid, def, def.filter))
    return 2;
  TableDef table;
  // viewSection is set before Read so the read sees it.
  table.viewSection = def.section;
  table.Read(config, dbName, def.filter.showHiddenTwo);

  FilterTemplate filter = ParseFilterTemplate(config.GetString(def.section, "Filter"));
  PrepareFilterInputs(filter, table);
  std::vector<std::string> values;
  // Values line up with the filter's inputs in order, and an input with no --filter gets an empty
  // value. Each matched title is erased, so what remains in typed names no input.
  for (const FilterInput& input : filter.inputs) {
    const auto it = typed.find(input.title);
    values.push_back(it == typed.end() ? "" : it->second);
    if (it != typed.end()) typed.erase(it);
  }
  // Only the first unknown title, in map order, is reported before the command returns.
  for (const auto& [title, value] : typed) {
    std::cerr << "view " << view << " has no filter input titled " << U(title) << "\n";
    return 2;
  }
  const std::string condition =
      BuildFilterCondition(filter.tokens, CollectFilterValues(filter.inputs, values, table.name));

  ViewQuery query;
  // Sort direction code 2 is descending and 1 is ascending.
  if (sort) query.SortByColumn(table, sortColumn, descending ? 2 : 1);
  const std::string sql = query.BuildStatement(config, def.section, table, def.filter, condition, toggles);
  // --sql prints the statement and runs nothing.
  if (printSql) {
    std::cout << U(sql) << "\n";
    return 0;
  }

  Query rows;
  if (ctx.app->db.Execute(sql, &rows) <= 0) {
    std::string reason = rows.ErrorText();
    if (reason.empty())
      reason = ctx.app->db.IsOpen() ? "it selects no column" : "the database is not open";
    std::cerr << "the statement of view " << view << " failed: " << U(reason) << "\n"
              << U(sql) << "\n";
    return 1;
  }
  // Each list column points into the result row through resultIndex, so the printed order follows
  // the list layout, not the select order.
  const ListLayout layout = BuildListLayout(table, rows.ColumnNames());
  std::string line;
  for (const ListColumn& c : layout.columns) line += (line.empty() ? "" : "\t") + U(c.header);
  std::cout << line << "\n";
  std::vector<std::string> row;
  while (rows.Fetch(row) > 0) {
    line.clear();
    for (std::size_t i = 0; i < layout.columns.size(); ++i) {
      const ListColumn& c = layout.columns[i];
      if (i) line += '\t';
      line += U(ShownValue(table, c, row[static_cast<std::size_t>(c.resultIndex)]));
    }
    std::cout << line << "\n";
  }
  // Fetch also stops on an error, so the error text is checked after the loop. The rows already
  // printed stay on stdout, and the exit is 1.
  if (const std::string error = rows.ErrorText(); !error.empty()) {
    std::cerr << U(error) << "\n";
    return 1;
  }
  return 0;
}

RegisterCommand tables({"tables", CommandGroup::SchemaAndQuery, "",
                        "each table with its columns: name, caption, type, flags", &RunTables});
RegisterCommand views({"views", CommandGroup::SchemaAndQuery, "",
                       "each view: number, section, type, kind, name, table", &RunViews});
RegisterCommand query({"query", CommandGroup::SchemaAndQuery,
                       "VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]] [--alarms]\n"
                       "        [--importance 1|2|ALL] [--star-first] [--sub-table-of VIEW ROWID] [--sql]",
                       "a view's rows as its list shows them, or its statement (--sql);\n"
                       "--sub-table-of restricts it as the sub-table page opened from that row\n"
                       "of that view",
                       &RunQuery});

}  // namespace
}  // namespace qv::cli
