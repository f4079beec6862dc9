// quorvane-cli complex-query, rabbi-filter and export-proposals: the queries of the person pages
// over their proposals, and the export of proposals for a spreadsheet.
#include <iostream>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "matchmaking/complex_query.h"
#include "matchmaking/proposals.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

// The table argument of the person queries; empty, after saying why, for any other table.
std::string PersonTableArgument(const std::string& arg) {
  // The argument is compared after conversion to Windows-1255, the form in which the table-name
  // constants are compared.
  const std::string table = Utf8ToCp1255(arg);
  if (table == words::kManTable || table == words::kWomanTable) return table;
  std::cerr << "not a person table (man or woman): " << arg << "\n";
  // An empty string signals the error, so callers test empty() and exit 2.
  return {};
}

// Prints the rowids of table marked with Recom=1, ascending.
int PrintMarked(Dbase& db, const std::string& table) {
  // Both complex-query and rabbi-filter end here: they mark rows in the Recom column, and this
  // reads those marks back.
  Query query;
  std::vector<std::string> row;
  if (!db.Execute(Format("select rowid from %s where %s=1 order by rowid", table.c_str(),
                         words::kRecomColumn.data()),
                  &query, false)) {
    std::cerr << Cp1255ToUtf8(db.LastError()) << "\n";
    return 1;
  }
  while (query.Fetch(row) > 0) std::cout << row[0] << "\n";
  if (query.Failed()) {
    std::cerr << Cp1255ToUtf8(query.ErrorText()) << "\n";
    return 1;
  }
  return 0;
}

int ComplexQueryUsage() {
  std::cerr << "usage: complex-query TABLE [--state N=0|1|2]... [--rabbi NAME]...\n"
               "                     [--never-handed | --handed] [--star | --twice] [--invert]\n";
  return 2;
}

int RunComplexQueryCommand(Context& ctx) {
  // The table comes first, and each later option is read in turn; any unknown or incomplete option
  // prints usage.
  if (ctx.args.empty()) return ComplexQueryUsage();
  const std::string table = PersonTableArgument(ctx.args[0]);
  if (table.empty()) return 2;
  // The dialog's Clear: the complex filter on, no rabbis, every condition untested.
  ComplexQuerySettings settings;
  bool star = false, twice = false;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    // hasValue guards the options that take a value, so a trailing "--state" with nothing after it
    // falls through to usage.
    const bool hasValue = i + 1 < ctx.args.size();
    if (a == "--state" && hasValue) {
      const std::string& v = ctx.args[++i];
      // The value must be exactly three characters: a condition digit below
      // kComplexConditionCount, then '=', then 0 to 2. For example, "3=1" sets states[3] to 1,
      // while "10=1" or "3=" is refused.
      if (v.size() != 3 || v[1] != '=' || v[0] < '0' || v[0] >= '0' + kComplexConditionCount ||
          v[2] < '0' || v[2] > '2')
        return ComplexQueryUsage();
      // The digit arithmetic relies on '0' to '9' being consecutive, which C++ guarantees.
      settings.states[static_cast<std::size_t>(v[0] - '0')] = v[2] - '0';
    } else if (a == "--rabbi" && hasValue) {
      // --rabbi may repeat; the names are added in command-line order.
      settings.rabbis.push_back(Utf8ToCp1255(ctx.args[++i]));
    } else if (a == "--never-handed") {
      // --never-handed and --handed may both appear; the later one wins.
      settings.rabbiHanded = false;
    } else if (a == "--handed") {
      settings.rabbiHanded = true;
    } else if (a == "--star") {
      star = true;
    } else if (a == "--twice") {
      twice = true;
    } else if (a == "--invert") {
      settings.invert = true;
    } else {
      return ComplexQueryUsage();
    }
  }
  // The dialog's three options exclude each other: either one turns the complex filter off.
  if (star && twice) return ComplexQueryUsage();
  if (star) SetExclusiveOption(settings, ComplexOption::Star, true);
  if (twice) SetExclusiveOption(settings, ComplexOption::Twice, true);

  // Exit 1 without a message when the query did not finish or its marked flag is false; otherwise
  // the marked rowids are printed.
  const ComplexQueryResult result = RunComplexQuery(ctx.app->db, table, settings);
  if (result.status != ComplexQueryStatus::Done || !result.marked) return 1;
  return PrintMarked(ctx.app->db, table);
}

int RabbiFilterUsage() {
  std::cerr << "usage: rabbi-filter TABLE (--handed | --not-handed) [--rabbi NAME]\n";
  return 2;
}

int RunRabbiFilterCommand(Context& ctx) {
  if (ctx.args.empty()) return RabbiFilterUsage();
  const std::string table = PersonTableArgument(ctx.args[0]);
  if (table.empty()) return 2;
  // handed stays -1 until one of the two flags is seen, so a second flag, even a repeat of the
  // same one, is refused, and a missing flag is caught after the loop.
  int handed = -1;
  std::string name;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    if (a == "--handed" || a == "--not-handed") {
      if (handed >= 0) return RabbiFilterUsage();
      // The bool converts to 1 for --handed and 0 for --not-handed.
      handed = a == "--handed";
    } else if (a == "--rabbi" && i + 1 < ctx.args.size()) {
      // A repeated --rabbi replaces the earlier name; without one, an empty name is passed on.
      name = Utf8ToCp1255(ctx.args[++i]);
    } else {
      return RabbiFilterUsage();
    }
  }
  if (handed < 0) return RabbiFilterUsage();
  const RabbiFilterResult result = RabbiFilter(ctx.app->db, table, handed == 1, name);
  if (!result.ok) return 1;
  return PrintMarked(ctx.app->db, table);
}

int ExportUsage() {
  std::cerr << "usage: export-proposals --to FILE [--view VIEW [--filter TITLE=VALUE]...\n"
               "                        [--importance 1|2|ALL]]\n";
  return 2;
}

// Reads the options in any order and checks that they agree. It then builds the export statement
// either for the whole table or from a data view's page, and writes the file.
int RunExportProposals(Context& ctx) {
  Program& app = *ctx.app;
  std::string to, viewArg;
  FilterArguments typed;
  QueryToggles toggles;
  bool hasToggles = false;
  for (std::size_t i = 0; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    const bool hasValue = i + 1 < ctx.args.size();
    if (a == "--to" && hasValue) {
      // PathArgument is left to explain its own refusal, so this exits 2 without printing usage.
      if (!PathArgument(ctx.args[++i], to)) return 2;
    } else if (a == "--view" && hasValue) {
      viewArg = ctx.args[++i];
    } else if (a == "--filter" && hasValue) {
      if (!FilterArgument(ctx.args[++i], typed)) return ExportUsage();
    } else if (a == "--importance" && hasValue) {
      toggles.importanceMode = ctx.args[++i];
      hasToggles = true;
      if (toggles.importanceMode != "1" && toggles.importanceMode != "2" &&
          toggles.importanceMode != "ALL")
        return ExportUsage();
    } else {
      return ExportUsage();
    }
  }
  // A destination is required, and filters or an importance mode need a view to apply to: "--to
  // out.txt --importance 1" without --view is refused.
  if (to.empty() || (viewArg.empty() && (!typed.empty() || hasToggles))) return ExportUsage();

  // An empty condition and order give the statement for the whole table, which is kept when no
  // view is named.
  std::string statement = ProposalsExportStatement({}, {});
  if (!viewArg.empty()) {
    const int view = ViewArgument(app.config, viewArg);
    ViewDef def;
    // The view must exist, be readable and be a data view; all three failures give the same
    // message.
    if (view < 0 || !ReadViewDef(app.config, view, nullptr, 2, {}, def) ||
        def.kind != PageKind::DataView) {
      std::cerr << "no such data view: " << viewArg << "\n";
      return 2;
    }
    ViewPage page;
    // The page must open and show the pairs table, because its condition and order are reused in
    // the proposals statement.
    if (!page.Open(app.config, app.db, def) || page.Table().name != words::kPairsTable) {
      std::cerr << "view " << viewArg << " does not show the proposals (" << words::kPairsTable
                << ")\n";
      return 2;
    }
    // Filters are typed into the page first and the toggles set next; only then is the statement
    // built.
    if (!TypeFilters(page, viewArg, typed)) return 2;
    page.SetToggles(toggles);
    // The returned text is not used. The order matters because QueryState is read only after this
    // call, with the filters and toggles just set.
    page.Statement();
    // The rows the page shows: its WHERE condition and order, as the page's export takes them.
    statement =
        ProposalsExportStatement(page.QueryState().currentWhere, page.QueryState().currentOrder);
  }
  // Exit 0 when the file is written, 1 otherwise.
  return WriteProposalsExport(app.db, statement, to) ? 0 : 1;
}

RegisterCommand complexQuery(
    {"complex-query", CommandGroup::Data,
     "TABLE [--state N=0|1|2]... [--rabbi NAME]... [--never-handed | --handed]\n"
     "        [--star | --twice] [--invert]",
     "runs the complex query on man or woman, as the dialog's OK does from its\n"
     "Clear state (complex filter on, every condition 2): condition N (0 handled,\n"
     "1 waiting, 2 archive, 3 deleted, 4 any proposal) in state 0 none, 1 some,\n"
     "2 untested; rabbi NAME as shown (one holding \"כלשהו\" is any rabbi);\n"
     "--star and --twice turn the complex filter off. Marks Recom and prints the\n"
     "marked rowids, one a line, ascending\n",
     &RunComplexQueryCommand});

RegisterCommand rabbiFilter(
    {"rabbi-filter", CommandGroup::Data, "TABLE (--handed | --not-handed) [--rabbi NAME]",
     "limits man or woman to the persons with a proposal handed (or not handed)\n"
     "to the rabbi NAME as shown, any rabbi without one; marks Recom and prints\n"
     "the marked rowids, one a line, ascending\n",
     &RunRabbiFilterCommand});

RegisterCommand exportProposals(
    {"export-proposals", CommandGroup::Data,
     "--to FILE [--view VIEW [--filter TITLE=VALUE]... [--importance 1|2|ALL]]",
     "writes the proposals as tab-separated spreadsheet text (Windows-1255):\n"
     "the whole table, or the proposals the view's page shows with that filter\n",
     &RunExportProposals});

}  // namespace
}  // namespace qv::cli
