// quorvane-cli report and print: the reports page's reports and the printable table report of a
// view's rows, written as the program writes them.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "pages/view_page.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/report_pieces.h"
#include "program/reports.h"
#include "program/zoom_panel.h"
#include "reports/page_to_pdf.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

int ReportUsage() {
  std::cerr << "usage: report deviation|idle|system [--to FILE.html] [--pdf FILE.pdf]\n";
  return 2;
}

// Where a page goes: stdout unless --to or --pdf is given.
struct Output {
  std::optional<std::string> to;   // the page file, Windows-1255 path
  std::optional<std::string> pdf;  // the PDF file, Windows-1255 path
};

// Reads --to FILE or --pdf FILE at args[i] into out (i then at FILE). 1 when it was one of them,
// 0 when not, -1 when its path cannot be named.
int OutputArgument(const std::vector<std::string>& args, std::size_t& i, Output& out) {
  if ((args[i] != "--to" && args[i] != "--pdf") || i + 1 >= args.size()) return 0;
  std::string path;
  if (!PathArgument(args[i + 1], path)) return -1;
  (args[i] == "--to" ? out.to : out.pdf) = path;
  ++i;
  return 1;
}

// Whether a file can be made at path: its folder is there and path is no folder.
bool CanWriteBeside(const std::string& path) {
  const std::filesystem::path fs = FsPath(path);
  std::error_code error;
  if (std::filesystem::is_directory(fs, error)) return false;
  const std::filesystem::path folder =
      fs.has_parent_path() ? fs.parent_path() : std::filesystem::path(".");
  return std::filesystem::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

// The report printed into the PDF by the program's own page-by-page path (and written into
// --to's file on the way); Qt starts only here. The PDF takes its name only when complete.
int EmitPdf(const PieceSource& source, const Output& out) {
  const std::string& pdf = *out.pdf;
  if (!CanWriteBeside(pdf)) {
    std::cerr << "cannot write the PDF file " << Cp1255ToUtf8(pdf) << "\n";
    return 1;
  }
  std::optional<PieceFileWriter> page;
  if (out.to) page.emplace(*out.to);
  const PieceSource teed = [&](const PieceSink& sink) {
    return source(
        [&](const ReportPiece& piece) { return (!page || page->Add(piece)) && sink(piece); });
  };
  int pages = 0;
  const PrintResult printed = PrintReportToPdf(
      teed, pdf, [](int, int64_t done, int64_t total) { return UI().Progress(done, total); },
      &pages);
  if (page && !page->Commit()) {
    AskUser("", "ERROR: fail to create HTML file '%s!", out.to->c_str());
    return 1;
  }
  if (printed == PrintResult::Done) return 0;
  // No empty or partial file is left to pass for the report.
  std::cerr << "the report was not printed into " << Cp1255ToUtf8(pdf)
            << (printed == PrintResult::Cancelled ? " (stopped)" : "")
            << "; no PDF file was written\n";
  return 1;
}

// Without --to or --pdf the page goes to stdout in UTF-8, a piece at a time; with --to, into
// the file as the program writes its page file; with --pdf, printed as the program prints it.
int Emit(const PieceSource& source, const Output& out) {
  if (out.pdf) return EmitPdf(source, out);
  if (!out.to) {
    source([](const ReportPiece& piece) {
      std::cout << Cp1255ToUtf8(piece.html);
      return static_cast<bool>(std::cout);
    });
    std::cout << "\n";
    return 0;
  }
  PieceFileWriter page(*out.to);
  const bool written = source(page.Sink()) && page.Commit();
  if (!written) AskUser("", "ERROR: fail to create HTML file '%s!", out.to->c_str());
  return written ? 0 : 1;
}

int RunReport(Context& ctx) {
  if (ctx.args.empty()) return ReportUsage();
  Output out;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const int read = OutputArgument(ctx.args, i, out);
    if (read < 0) return 2;
    if (read == 0) return ReportUsage();
  }
  Program& app = *ctx.app;
  const std::string& name = ctx.args[0];
  ReportKind kind;
  if (name == "deviation") {
    kind = ReportKind::Deviation;
  } else if (name == "idle") {
    if (!app.general.IsMatchmaking()) {
      std::cerr << "the report of idle persons is for a matchmaking office "
                   "(SpecialApplicationType=shiduchim)\n";
      return 2;
    }
    kind = ReportKind::IdlePersons;
  } else if (name == "system") {
    kind = ReportKind::SystemInformation;
  } else {
    return ReportUsage();
  }
  return Emit([&](const PieceSink& sink) { return ReportPieces(app, kind, sink); }, out);
}

RegisterCommand report({"report", CommandGroup::Data,
                        "deviation|idle|system [--to FILE.html] [--pdf FILE.pdf]",
                        "a page of the reports page: values outside the lists, persons in no\n"
                        "busy proposal, or table sizes; to stdout, or into FILE as the program\n"
                        "writes it (Windows-1255), or printed into a PDF as the program prints\n"
                        "it (right to left, offscreen)",
                        &RunReport});

int PrintUsage() {
  std::cerr << "usage: print VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]]\n"
               "             [--columns TITLE[:CODE],...] [--flat] [--title T] [--per-page N]\n"
               "             [--title-page] [--sub-headings] [--month] [--first-letter]\n"
               "             [--starred] [--to FILE.html] [--pdf FILE.pdf]\n";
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
  FilterArguments typed;
  std::string sortColumn, columns;
  bool sort = false, descending = false;
  Output out;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    const bool hasValue = i + 1 < ctx.args.size();
    if (a == "--filter" && hasValue) {
      if (!FilterArgument(ctx.args[++i], typed)) return PrintUsage();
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
    } else if (const int read = OutputArgument(ctx.args, i, out); read != 0) {
      if (read < 0) return 2;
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
  if (!TypeFilters(page, std::to_string(view), typed)) return 2;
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
  printable.upperTitle = page.UpperTitle();
  printable.lastSortColumn = sort ? page.QueryState().lastSortColumn : "";
  printable.rows = &rows;
  printable.zoomPage = [&](int rowid) { return zoom.PrintPage(page, rowid); };
  // Each zoom page is built when its piece is printed, so no report is held whole.
  return Emit(
      [&](const PieceSink& sink) { return PrintableReportPieces(printable, setup.Params(), sink); },
      out);
}

RegisterCommand print({"print", CommandGroup::Data,
                       "VIEW [--filter TITLE=VALUE]... [--sort COLUMN [--desc]]\n"
                       "        [--columns TITLE[:CODE],...] [--flat] [--title T] [--per-page N]\n"
                       "        [--title-page] [--sub-headings] [--month] [--first-letter]\n"
                       "        [--starred] [--to FILE.html] [--pdf FILE.pdf]",
                       "the printable table report of a view's rows: their zoom pages, or with\n"
                       "--flat one table line each of the --columns (CODE: width and style);\n"
                       "--sub-headings after --sort heads each run of the sort column's value;\n"
                       "to stdout, or into FILE as the program writes it (Windows-1255), or\n"
                       "printed into a PDF as the program prints it (right to left, offscreen)",
                       &RunPrint});

}  // namespace
}  // namespace qv::cli
