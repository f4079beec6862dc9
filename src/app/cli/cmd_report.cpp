// quorvane-cli report and print: the reports page's reports and the printable table report of a
// view's rows, written as the program writes them.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "pages/view_page.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/reports.h"
#include "program/zoom_panel.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

int ReportUsage() {
  std::cerr << "usage: report deviation|idle|system [--to FILE.html]\n";
  return 2;
}

// Without --to the page goes to stdout in UTF-8; with it, into the file as the program writes
// its page file.
int Emit(const std::string& page, const std::optional<std::string>& to) {
  if (!to) {
    std::cout << Cp1255ToUtf8(page) << "\n";
    return 0;
  }
  return WriteReportPage(*to, page) ? 0 : 1;
}

int RunReport(Context& ctx) {
  if (ctx.args.empty()) return ReportUsage();
  std::optional<std::string> to;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    if (ctx.args[i] == "--to" && i + 1 < ctx.args.size()) {
      std::string path;
      if (!PathArgument(ctx.args[++i], path)) return 2;
      to = path;
    } else {
      return ReportUsage();
    }
  }
  Program& app = *ctx.app;
  const std::string& kind = ctx.args[0];
  std::string page;
  if (kind == "deviation") {
    page = DeviationReportPage(app.config, app.db);
  } else if (kind == "idle") {
    if (!app.general.IsMatchmaking()) {
      std::cerr << "the report of idle persons is for a matchmaking office "
                   "(SpecialApplicationType=shiduchim)\n";
      return 2;
    }
    page = IdlePersonsPage(app.db, app.general.busyStatesForFindIdles);
  } else if (kind == "system") {
    page = SystemInformationPage(app.config, app.db);
  } else {
    return ReportUsage();
  }
  return Emit(page, to);
}

RegisterCommand report({"report", CommandGroup::Data, "deviation|idle|system [--to FILE.html]",
                        "a page of the reports page: values outside the lists, persons in no\n"
                        "busy proposal, or table sizes; to stdout, or into FILE as the program\n"
                        "writes it (Windows-1255)",
                        &RunReport});

int PrintUsage() {
  std::cerr << "usage: print VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]]\n"
               "             [--columns TITLE[:CODE],...] [--flat] [--title T] [--per-page N]\n"
               "             [--title-page] [--sub-headings] [--month] [--first-letter]\n"
               "             [--starred] [--to FILE.html]\n";
  return 2;
}

int RunPrint(Context& ctx) {
  Program& app = *ctx.app;
  const ConfigFile& config = app.config;
  if (ctx.args.empty()) return PrintUsage();
  const int view = ViewArgument(config, ctx.args[0]);
  if (view < 0) {
    std::cerr << "no such view: " << ctx.args[0] << "\n";
    return 2;
  }
  ReportParams params;
  params.mode = PrintRows::All;
  std::vector<std::pair<std::string, std::string>> typed;
  std::string sortColumn, columns;
  bool sort = false, descending = false;
  std::optional<std::string> to;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    const bool hasValue = i + 1 < ctx.args.size();
    if (a == "--filter" && hasValue) {
      const std::string f = Utf8ToCp1255(ctx.args[++i]);
      const std::size_t eq = f.find('=');
      if (eq == std::string::npos) return PrintUsage();
      typed.emplace_back(f.substr(0, eq), f.substr(eq + 1));
    } else if (a == "--sort" && hasValue) {
      sort = true;
      sortColumn = Utf8ToCp1255(ctx.args[++i]);
    } else if (a == "--desc") {
      descending = true;
    } else if (a == "--columns" && hasValue) {
      columns = Utf8ToCp1255(ctx.args[++i]);
    } else if (a == "--flat") {
      params.flatTable = true;
    } else if (a == "--title" && hasValue) {
      params.forcedTitle = Utf8ToCp1255(ctx.args[++i]);
    } else if (a == "--per-page" && hasValue) {
      params.maxLinesPerPage = std::max(0, ReadDecimal(ctx.args[++i]));
    } else if (a == "--title-page") {
      params.printTableName = true;
    } else if (a == "--sub-headings") {
      params.breakTitles = true;
    } else if (a == "--month") {
      params.clearDayFromDate = true;
    } else if (a == "--first-letter") {
      params.firstLetterOnText = true;
    } else if (a == "--starred") {
      params.mode = PrintRows::Starred;
    } else if (a == "--to" && hasValue) {
      std::string path;
      if (!PathArgument(ctx.args[++i], path)) return 2;
      to = path;
    } else {
      return PrintUsage();
    }
  }

  ViewDef def;
  if (!ReadViewDef(config, view, nullptr, 2, {}, def)) return 1;
  if (def.kind != PageKind::DataView || config.GetString(def.section, "DbName").empty()) {
    std::cerr << "view " << view << " is not a data view of a table\n";
    return 2;
  }
  ViewPage page;
  if (!page.Open(config, app.db, def)) return 2;
  for (const auto& [title, value] : typed) {
    if (!page.SetFilterText(title, value)) {
      std::cerr << "view " << view << " has no filter input titled " << Cp1255ToUtf8(title) << "\n";
      return 2;
    }
  }
  if (sort) page.SortByColumn(sortColumn, descending ? 2 : 1);
  if (!page.RunQuery()) {
    std::cerr << "the statement of view " << view << " failed: " << Cp1255ToUtf8(page.LastError())
              << "\n";
    return 1;
  }

  ViewPageRows rows(page);
  // The printed columns by title, each with its width code, as the setup would keep them.
  ReportParams asked = params;
  std::size_t start = 0;
  while (!columns.empty() && start <= columns.size()) {
    std::size_t comma = columns.find(',', start);
    if (comma == std::string::npos) comma = columns.size();
    const std::string piece = columns.substr(start, comma - start);
    const std::size_t colon = piece.rfind(':');
    PrintedColumn column;
    column.title = colon == std::string::npos ? piece : piece.substr(0, colon);
    if (colon != std::string::npos) column.widthCode = piece.substr(colon + 1);
    if (!column.title.empty()) asked.columns.push_back(column);
    start = comma + 1;
  }
  PrintSetup setup(rows, asked);
  if (setup.Printed().size() != asked.columns.size()) {
    std::cerr << "a column of --columns is not a title of the list of view " << view << "\n";
    return 2;
  }

  ZoomPanel zoom(app, 0x7fffffffu);
  PrintablePage printable;
  printable.table = &page.Table();
  printable.upperTitle = def.title;
  printable.lastSortColumn = sort ? page.QueryState().lastSortColumn : "";
  printable.rows = &rows;
  printable.zoomPage = [&](int rowid) { return zoom.PrintPage(page, rowid); };
  const std::string text = PrintableReportText(printable, setup.Params());
  return Emit(text, to);
}

RegisterCommand print({"print", CommandGroup::Data,
                       "VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]]\n"
                       "        [--columns TITLE[:CODE],...] [--flat] [--title T] [--per-page N]\n"
                       "        [--title-page] [--sub-headings] [--month] [--first-letter]\n"
                       "        [--starred] [--to FILE.html]",
                       "the printable table report of a view's rows: their zoom pages, or with\n"
                       "--flat one table line each of the --columns (CODE: width and style);\n"
                       "to stdout, or into FILE as the program writes it (Windows-1255)",
                       &RunPrint});

}  // namespace
}  // namespace qv::cli
