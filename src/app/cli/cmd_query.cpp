// quorvane-cli query: a view's rows as its list shows them, or its statement.
#include <iostream>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// Exit code 2 marks a usage error, as in the other commands.
int Usage() {
  std::cerr
      << "usage: query VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]] [--alarms]\n"
         "             [--importance 1|2|ALL] [--star-first] [--sub-table-of VIEW ROWID] [--sql]\n";
  return 2;
}

// The restriction a sub-table page gets when it is opened from row fatherRowid of the father
// view, as the zoom panel's sub-table link opens it. False, after saying why, when the view is
// no sub-table of the father or the row is not there.
bool SubTableRestriction(Program& app, int fatherView, int fatherRowid, const ViewDef& view,
                         ViewFilter& restriction) {
  // The father view is read the same way as the child, and its sub-table list is searched for the
  // child's view index.
  ViewDef father;
  if (!ReadViewDef(app.config, fatherView, nullptr, 2, {}, father)) return false;
  std::size_t sub = 0;
  while (sub < father.subTables.size() && father.subTables[sub].viewIndex != view.viewIndex) ++sub;
  if (sub == father.subTables.size()) {
    std::cerr << "view " << view.viewIndex << " is not a sub-table of view " << fatherView << "\n";
    return false;
  }
  ViewPage page;
  // The father's page is opened and fatherRowid made current, so the filter is taken as the link
  // would take it from that row.
  if (!page.Open(app.config, app.db, father) || !page.MakeRowidCurrent(fatherRowid)) {
    std::cerr << "view " << fatherView << " has no row " << fatherRowid << "\n";
    return false;
  }
  // The caller passes def.filter here, so the restriction replaces the view's own filter before
  // its page is opened.
  restriction = *page.SubTableFilter(sub);
  return true;
}

// Checks the view, reads the options, then opens the page and applies filters, toggles and sort in
// that order. It prints either the statement or a header line followed by the rows.
int RunQuery(Context& ctx) {
  const ConfigFile& config = ctx.app->config;
  if (ctx.args.empty()) return Usage();
  const int view = ViewArgument(config, ctx.args[0]);
  if (view < 0) {
    std::cerr << "no such view: " << ctx.args[0] << "\n";
    return 2;
  }
  // -1 means that no --sub-table-of was given.
  int fatherView = -1, fatherRowid = -1;

  FilterArguments typed;
  QueryToggles toggles;
  std::string sortColumn;
  bool sort = false, descending = false, printSql = false;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    const bool hasValue = i + 1 < ctx.args.size();
    if (a == "--filter" && hasValue) {
      if (!FilterArgument(ctx.args[++i], typed)) return Usage();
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
      fatherView = ViewArgument(config, ctx.args[++i]);
      // The rowid text is not checked here; a row that the father view lacks is reported later by
      // SubTableRestriction.
      fatherRowid = ReadDecimal(ctx.args[++i]);
      if (fatherView < 0) return Usage();
    } else if (a == "--sql") {
      printSql = true;
    } else {
      return Usage();
    }
  }

  ViewDef def;
  // A view that cannot be read exits 1 with no message added here.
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
  // The DbName must also name a declared table section, which is checked before any page is
  // opened.
  if (FindTableSection(config, dbName).empty()) {
    std::cerr << "view " << view << " [" << def.section << "] shows the table " << U(dbName)
              << ", which the configuration does not declare\n";
    return 2;
  }
  if (fatherView >= 0 && !SubTableRestriction(*ctx.app, fatherView, fatherRowid, def, def.filter))
    return 2;
  ViewPage page;
  if (!page.Open(config, ctx.app->db, def)) return 2;
  if (!TypeFilters(page, std::to_string(view), typed)) return 2;
  page.SetToggles(toggles);
  // Direction 1 sorts ascending and 2 descending; --desc without --sort has no effect.
  if (sort) page.SortByColumn(sortColumn, descending ? 2 : 1);
  // --sql stops once the statement is built, without running it.
  if (printSql) {
    std::cout << U(page.Statement()) << "\n";
    return 0;
  }
  if (!page.RunQuery()) {
    std::cerr << "the statement of view " << view << " failed: " << U(page.LastError()) << "\n"
              << U(page.LastStatement()) << "\n";
    return 1;
  }
  std::string line;
  // The header has one title per layout column; each row then prints ShownColumnCount cells,
  // tab-separated.
  for (const ListColumn& c : page.Layout().columns)
    line += (line.empty() ? "" : "\t") + U(c.header);
  std::cout << line << "\n";
  for (int r = 0; r < page.RowCount(); ++r) {
    line.clear();
    for (int c = 0; c < page.ShownColumnCount(); ++c) {
      // Tabs go only between cells, so no line ends in a tab.
      if (c) line += '\t';
      line += U(page.Cell(r, c));
    }
    std::cout << line << "\n";
  }
  return 0;
}

RegisterCommand query(
    {"query", CommandGroup::SchemaAndQuery,
     "VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]] [--alarms]\n"
     "        [--importance 1|2|ALL] [--star-first] [--sub-table-of VIEW ROWID] [--sql]",
     "a view's rows as its list shows them, or its statement (--sql);\n"
     "--sub-table-of restricts it as the sub-table page opened from that row\n"
     "of that view",
     &RunQuery});

}  // namespace
}  // namespace qv::cli
