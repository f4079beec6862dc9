// The printable table report: parameters per table, the setup, the flat-table layout and the
// document of the chosen rows.
#include "program/printable_report.h"

#include <algorithm>
#include <cassert>

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "program/report_pieces.h"
#include "program/reports.h"
#include "schema/table_def.h"

namespace qv {

namespace {

// Printed columns remembered at most, as many as a list may offer.
constexpr int kMaxPrintedColumns = 512;

// Drawn under the header and under each sub-heading; the record rule below differs only in having
// no padding or margin, so it sits tight between records.
const char kHeadRule[] = "<hr style='height:1; color:RGB(79,131,203);'>";
const char kRecordRule[] = "<hr style='height:1; color:RGB(79,131,203); padding:0; margin:0;'>";
// The width a flat table spreads over, in percent of the page (the cells' padding is outside).
constexpr int kFlatTableWidth = 130;

// Each table's parameters live in their own section of the runtime settings, so reading and
// storing for one table never touch another's keys.
std::string ParamsSection(std::string_view table) {
  return std::string(table) + "_ReportParams";
}

bool IsDigitChar(char c) {
  return c >= '0' && c <= '9';
}

int CountChar(std::string_view text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

// Starts with a newline, which the records' copy drops so that each record's table starts right
// after the text before it.
std::string FlatTableStart() {
  return Format("\n<table dir=ltr width=%d%% style='direction:rtl; padding:0;'><tbody><tr>",
                kFlatTableWidth);
}
const char kFlatTableEnd[] = "\n<td></td></tr></tbody></table>\n";

// A small document of its own whose empty table carries page-break-before, so the next piece
// starts a new printed page.
std::string PageBreak() {
  return "\n\n<html><body><table style='page-break-before: always'> <tr>\n<td></td></tr></table>"
         "</body></html>\n\n";
}

// The text of a flat-table cell: the column's own cell, or the texts of the list columns it
// joins, a number after the first put under the text before it.
std::string FlatCellText(const PrintableRows& rows, int row, const FlatColumn& column) {
  // A plain column escapes its one cell; a joined column walks from preceding columns before its
  // own to following ones after it, clamped to the list's columns.
  std::string text;
  if (column.following == 0 && column.preceding == 0) {
    text = EscapeHtml(rows.Cell(row, column.listColumn));
  } else {
    // Column 0 is the star image, so a join never reaches below column 1.
    const int first = std::max(1, column.listColumn - column.preceding);
    const int last = std::min(rows.ColumnCount() - 1, column.listColumn + column.following);
    for (int c = first; c <= last; ++c) {
      const std::string value = rows.Cell(row, c);
      // Empty values add nothing, not even a separator.
      if (value.empty()) continue;
      // The conditional applies to the whole "&&", so each value gets a leading blank, except a
      // later value starting with a digit, which goes on a new line.
      text += c != first && IsDigitChar(value[0]) ? "<br>" : " ";
      // A value under a column with this particular title gets a short label in front of it.
      if (rows.ColumnTitle(c) == "פקס"_he) text += "פ."_he;
      text += EscapeHtml(value);
    }
  }
  // Applied after escaping, so a "|" in the data prints as a line break in every cell.
  return ReplaceAll(text, "|", "<br>");
}

}  // namespace

// ---- parameters ----

ReportParams ReadReportParams(const ConfigFile& runtime, std::string_view table) {
  const std::string s = ParamsSection(table);
  ReportParams p;
  // Negative values read as 0, which means no page breaks.
  p.maxLinesPerPage = std::max(0, ReadDecimal(runtime.GetString(s, "MaxLinesPerPage")));
  p.printTableName = runtime.GetInt(s, "PrintTableName", "0") != 0;
  // The default "3" makes a table never printed before come up as None; any number outside 0..2
  // does too, so the user must choose.
  const int mode = runtime.GetInt(s, "Mode", "3");
  p.mode = mode >= 0 && mode <= 2 ? static_cast<PrintRows>(mode) : PrintRows::None;
  p.flatTable = runtime.GetInt(s, "FlatTable", "0") != 0;
  p.breakTitles = runtime.GetInt(s, "BreakTitles", "0") != 0;
  p.forcedTitle = runtime.GetString(s, "ForcedTitle");
  p.firstLetterOnText = runtime.GetInt(s, "FirstLetterOnText", "0") != 0;
  p.clearDayFromDate = runtime.GetInt(s, "ClearDayFromDate", "0") != 0;
  // The count is read with kMaxPrintedColumns as its limit; the pairs colname0/width0 onward are
  // then read by index.
  const int count = runtime.GetCount(s, "UsedColumnsSize", kMaxPrintedColumns);
  for (int i = 0; i < count; ++i) {
    PrintedColumn column;
    column.title = runtime.GetString(s, Format("colname%d", i));
    column.widthCode = runtime.GetString(s, Format("width%d", i));
    p.columns.push_back(std::move(column));
  }
  return p;
}

void StoreReportParams(ConfigFile& runtime, std::string_view table, const ReportParams& p) {
  const std::string s = ParamsSection(table);
  // Booleans are stored as 0 or 1, which the reader's "!= 0" turns back.
  runtime.SetInt(s, "MaxLinesPerPage", p.maxLinesPerPage);
  runtime.SetInt(s, "PrintTableName", p.printTableName);
  runtime.SetInt(s, "Mode", static_cast<int>(p.mode));
  runtime.SetInt(s, "FlatTable", p.flatTable);
  runtime.SetInt(s, "BreakTitles", p.breakTitles);
  runtime.SetString(s, "ForcedTitle", p.forcedTitle);
  runtime.SetInt(s, "FirstLetterOnText", p.firstLetterOnText);
  runtime.SetInt(s, "ClearDayFromDate", p.clearDayFromDate);
  // Pairs from a longer earlier list may stay in the section, but the reader stops at this count
  // and never sees them.
  runtime.SetInt(s, "UsedColumnsSize", static_cast<int>(p.columns.size()));
  for (std::size_t i = 0; i < p.columns.size(); ++i) {
    runtime.SetString(s, Format("colname%zu", i), p.columns[i].title);
    runtime.SetString(s, Format("width%zu", i), p.columns[i].widthCode);
  }
}

// ---- width codes and the flat layout ----

WidthCode ParseWidthCode(std::string_view code) {
  WidthCode w;
  w.width = std::max(0, ReadDecimal(code));
  // "--" is checked before "-" and "++" before "+", since the single sign is also found inside the
  // double one.
  if (code.find("--") != std::string_view::npos)
    w.sizeSteps = -2;
  else if (code.find('-') != std::string_view::npos)
    w.sizeSteps = -1;
  else if (code.find("++") != std::string_view::npos)
    w.sizeSteps = 2;
  else if (code.find('+') != std::string_view::npos)
    w.sizeSteps = 1;
  // Signs are looked for anywhere in the code, so "12fb" gives width 12 joining one following and
  // one preceding column, and "9++*" width 9, two sizes larger and bold.
  w.bold = code.find('*') != std::string_view::npos;
  w.following = CountChar(code, 'f');
  w.preceding = CountChar(code, 'b');
  return w;
}

std::string WidthCodeHelp() {
  return std::string(
      "רוחב העמודה הוא מספר יחסי: העמודות מתחלקות ברוחב הדף לפי היחס בין המספרים, "
      "ומותר לחרוג מ-100. עמודה ללא מספר מקבלת חלק שווה.\n"
      "- או -- : גופן קטן או קטן מאוד\n"
      "+ או ++ : גופן גדול או גדול מאוד\n"
      "* : גופן מודגש\n"
      "f, ff, fff : צירוף השדה הבא, שני הבאים, שלושת הבאים לאותו תא\n"
      "b, bb, bbb : צירוף השדה הקודם, שני הקודמים, שלושת הקודמים לאותו תא\n"
      "דוגמאות: 12fb - רוחב 12 עם השדה הקודם והשדה הבא, "
      "9fff - רוחב 9 עם שלושת השדות הבאים"_he);
}

std::vector<FlatColumn> LayOutFlatColumns(const std::vector<PrintedColumn>& printed,
                                          std::string_view sortTitle) {
  // n counts every printed column, including the sort column left out below, and sets both the
  // default shares and the margin taken off.
  const int n = static_cast<int>(printed.size());
  std::vector<FlatColumn> out;
  if (n == 0) return out;
  std::vector<std::pair<const PrintedColumn*, WidthCode>> kept;
  int total = 0;
  for (const PrintedColumn& column : printed) {
    if (!sortTitle.empty() && column.title == sortTitle) continue;
    const WidthCode code = ParseWidthCode(column.widthCode);
    // A column with no width counts kFlatTableWidth / n toward the total, while its share below
    // uses 100 / n.
    total += code.width ? code.width : kFlatTableWidth / n;
    kept.emplace_back(&column, code);
  }
  // Guards the division below when every kept width adds up to zero.
  if (total == 0) total = 1;
  // Example: two printed columns coded "30" and "" give total 30 + 65 = 95 and available 89, so
  // shares 30*89/95 = 28 and 50*89/95 = 46 percent.
  const int available = 93 - 2 * n;
  for (const auto& [column, code] : kept) {
    FlatColumn f;
    f.title = column->title;
    f.listColumn = column->listColumn;
    // Integer arithmetic: a share may come out 0, and such columns are skipped in both the header
    // and the records.
    f.share = (code.width ? code.width : 100 / n) * available / total;
    switch (code.sizeSteps) {
      case -2:
        f.prefix = "<small><small>", f.suffix = "</small></small>";
        break;
      case -1:
        f.prefix = "<small>", f.suffix = "</small>";
        break;
      case 2:
        f.prefix = "<big><big>", f.suffix = "</big></big>";
        break;
      case 1:
        f.prefix = "<big>", f.suffix = "</big>";
        break;
      default:
        break;
    }
    f.bold = code.bold;
    f.following = code.following;
    f.preceding = code.preceding;
    out.push_back(std::move(f));
  }
  return out;
}

// ---- the rows of a page ----

int ViewPageRows::ColumnCount() const {
  // One more than the page shows, for the star image column 0.
  return page_.ShownColumnCount() + 1;
}

std::string ViewPageRows::ColumnTitle(int column) const {
  // List column c is the page's column c - 1; column 0 and columns past the shown ones have no
  // title.
  if (column <= 0 || column > page_.ShownColumnCount()) return {};
  return page_.Layout().columns[static_cast<std::size_t>(column - 1)].header;
}

std::string ViewPageRows::ColumnName(int column) const {
  if (column <= 0 || column > page_.ShownColumnCount()) return {};
  return page_.Layout().columns[static_cast<std::size_t>(column - 1)].name;
}

int ViewPageRows::RowCount() const {
  return page_.RowCount();
}

std::string ViewPageRows::Cell(int row, int column) const {
  if (column <= 0 || column > page_.ShownColumnCount()) return {};
  return std::string(page_.Cell(row, column - 1));
}

int ViewPageRows::Rowid(int row) const {
  return page_.Rowid(row);
}

int ViewPageRows::Star(int row) const {
  // The window's shown star, when given, wins over the page's own.
  return shownStar ? shownStar(row) : page_.Star(row);
}

bool ViewPageRows::IsSelected(int row) const {
  // Rows beyond the selection vector count as not selected.
  return row >= 0 && row < static_cast<int>(selected.size()) &&
         selected[static_cast<std::size_t>(row)];
}

int ViewPageRows::CurrentRowid() const {
  return page_.CurrentRowid();
}

// ---- the setup ----

PrintSetup::PrintSetup(const PrintableRows& rows, ReportParams params)
    : params_(std::move(params)) {
  // Only list columns with a title can be printed; their list order is the order NotPrinted shows.
  std::vector<PrintedColumn> available;
  for (int c = 1; c < rows.ColumnCount(); ++c) {
    std::string title = rows.ColumnTitle(c);
    if (!title.empty()) available.push_back({std::move(title), c, {}});
  }
  std::vector<PrintedColumn> printed;
  // Remembered columns keep their remembered order and codes; their list column is looked up
  // afresh by title, since the list's columns may have moved.
  for (PrintedColumn& column : params_.columns) {
    const auto found =
        std::find_if(available.begin(), available.end(),
                     [&](const PrintedColumn& a) { return a.title == column.title; });
    if (found == available.end()) continue;
    column.listColumn = found->listColumn;
    printed.push_back(std::move(column));
  }
  params_.columns = std::move(printed);
  // Whatever is available and not printed goes to NotPrinted, so each titled column appears in one
  // of the two lists.
  for (const PrintedColumn& a : available) {
    const bool isPrinted = std::any_of(params_.columns.begin(), params_.columns.end(),
                                       [&](const PrintedColumn& p) { return p.title == a.title; });
    if (!isPrinted) notPrinted_.push_back(a);
  }
}

namespace {
// Moves the rows (indexes into from, any order, repeats ignored) to the end of to, in order.
void MoveRows(std::vector<PrintedColumn>& from, std::vector<PrintedColumn>& to,
              std::vector<int> rows) {
  // Sorting, dropping repeats and out-of-range indexes lets the dialog pass any selection; e.g.
  // {3, 1, 3} moves rows 1 then 3.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [&](int r) { return r < 0 || r >= static_cast<int>(from.size()); }),
             rows.end());
  for (int r : rows) {
    PrintedColumn moved = from[static_cast<std::size_t>(r)];
    // A column changing lists loses its width code in either direction.
    moved.widthCode.clear();
    to.push_back(std::move(moved));
  }
  // Erased from the highest index down, so the indexes still to erase stay valid.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) from.erase(from.begin() + *r);
}
}  // namespace

void PrintSetup::Print(std::vector<int> notPrintedRows) {
  MoveRows(notPrinted_, params_.columns, std::move(notPrintedRows));
}

void PrintSetup::Unprint(std::vector<int> printedRows) {
  MoveRows(params_.columns, notPrinted_, std::move(printedRows));
}

int PrintSetup::MoveUp(int row) {
  // The first row and out-of-range rows stay where they are, and the same row is returned.
  if (row <= 0 || row >= static_cast<int>(params_.columns.size())) return row;
  std::swap(params_.columns[static_cast<std::size_t>(row)],
            params_.columns[static_cast<std::size_t>(row - 1)]);
  return row - 1;
}

int PrintSetup::MoveDown(int row) {
  // The last row and out-of-range rows stay where they are.
  if (row < 0 || row + 1 >= static_cast<int>(params_.columns.size())) return row;
  std::swap(params_.columns[static_cast<std::size_t>(row)],
            params_.columns[static_cast<std::size_t>(row + 1)]);
  return row + 1;
}

void PrintSetup::SetWidthCode(int row, std::string code) {
  // Out-of-range rows are ignored.
  if (row < 0 || row >= static_cast<int>(params_.columns.size())) return;
  params_.columns[static_cast<std::size_t>(row)].widthCode = std::move(code);
}

// ---- sub-headings ----

std::string_view HebrewMonthName(int month) {
  static constexpr std::string_view kMonths[] = {
      "ינואר"_he, "פברואר"_he, "מרץ"_he,    "אפריל"_he,   "מאי"_he,    "יוני"_he,
      "יולי"_he,  "אוגוסט"_he, "ספטמבר"_he, "אוקטובר"_he, "נובמבר"_he, "דצמבר"_he};
  // Month 1 is kMonths[0].
  return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view();
}

std::string MonthSubheading(std::string_view shown) {
  if (shown.empty()) return {};
  // A date starting with a digit is taken as day-month-year; "12-6-2012" gives the month read
  // after the first dash, 6, then that name, a blank and the text after the second dash, "2012".
  if (shown[0] >= '1' && shown[0] <= '9') {
    const std::size_t dash = shown.find('-');
    if (dash == std::string_view::npos) return std::string(shown);
    const int month = ReadDecimal(shown.substr(dash + 1));
    const std::size_t dash2 = shown.find('-', dash + 1);
    // Without a second dash or with a month outside 1..12, the text is kept as shown.
    if (month < 1 || month > 12 || dash2 == std::string_view::npos) return std::string(shown);
    return Format("%s %s", std::string(HebrewMonthName(month)).c_str(),
                  std::string(shown.substr(dash2 + 1)).c_str());
  }
  // A Hebrew date: its day is the first word.
  const std::size_t blank = shown.find(' ');
  // Without a blank, the text is kept whole.
  return blank == std::string_view::npos ? std::string(shown)
                                         : std::string(shown.substr(blank + 1));
}

// ---- the document ----

namespace {
// Whether the row is one the parameters print.
bool IsPrinted(const PrintableRows& rows, int row, PrintRows mode, int currentRowid) {
  const int rowid = rows.Rowid(row);
  // Rows without a rowid are never printed, whatever the mode.
  if (rowid <= 0) return false;
  // In Selected mode the current row prints even when it is not selected.
  if (mode == PrintRows::Selected && !rows.IsSelected(row) && rowid != currentRowid) return false;
  if (mode == PrintRows::Starred && rows.Star(row) == 0) return false;
  return true;
}
}  // namespace

bool PrintableReportPieces(const PrintablePage& page, const ReportParams& params,
                           const PieceSink& sink) {
  // The caller must give rows; CreatePrintableReport checks the same.
  assert(page.rows);
  const PrintableRows& rows = *page.rows;

  // The sort column: its definition by name (any case) or select expression, then its list
  // column. A sort the list does not show gives no sub-headings.
  const ColumnDef* sortDef = nullptr;
  int sortColumn = -1;
  if (!page.lastSortColumn.empty() && page.table) {
    // By name ignoring case first; only when no name matches, an exact match on the select
    // expression.
    for (const ColumnDef& c : page.table->columns)
      if (EqualsNoCase(c.name, page.lastSortColumn)) {
        sortDef = &c;
        break;
      }
    if (!sortDef)
      for (const ColumnDef& c : page.table->columns)
        if (c.selectExpr == page.lastSortColumn) {
          sortDef = &c;
          break;
        }
    // The list column must show exactly the definition's name; otherwise sortColumn stays -1.
    if (sortDef)
      for (int c = 1; c < rows.ColumnCount() && sortColumn < 0; ++c)
        if (rows.ColumnName(c) == sortDef->name) sortColumn = c;
  }
  // Sub-headings need the option, a remembered sort and the sort column shown in the list.
  const bool subheadings = params.breakTitles && !page.lastSortColumn.empty() && sortColumn > 0;

  // A flat table leaves out the column the list is sorted by, with sub-headings or without: its
  // value is the sub-heading, or the order the rows come in.
  std::vector<FlatColumn> flat;
  std::string headerRow;
  if (params.flatTable) {
    // Matched by the definition's display title against the printed titles.
    flat = LayOutFlatColumns(params.columns, sortDef ? std::string_view(sortDef->disp) : "");
    headerRow = FlatTableStart();
    for (const FlatColumn& f : flat) {
      // The same skip as in each record keeps header cells and record cells lined up.
      if (f.share <= 0) continue;
      headerRow += Format(
          "\n<td width=%d%% valign=top style='border-style:none; padding-top:0; "
          "padding-bottom:0; padding-right:%d; padding-left:%d; margin:0; background-color:%s'>",
          f.share, 2, 2, "#ffffff");
      headerRow += "<b><big>" + f.title + "</big></b></td>";
    }
    headerRow += kFlatTableEnd;
  }

  // Counted first so every piece carries done and total for the progress; a sink returning false
  // stops the document at once.
  const int currentRowid = rows.CurrentRowid();
  int64_t total = 0;
  for (int row = 0; row < rows.RowCount(); ++row)
    total += IsPrinted(rows, row, params.mode, currentRowid);
  int64_t done = 0;
  auto emit = [&](PieceKind kind, std::string html) {
    // done is captured by reference, so the head, title and header pieces carry 0, and each record
    // its own count from 1.
    return sink(ReportPiece{kind, std::move(html), done, total});
  };

  std::string head = Format(
      "<html dir='rtl' style='padding:12; margin:0;' style='border-style:none; "
      "background-color:RGB(%s);'>\n",
      "255,255,255");
  head += Format(
      "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
      "%s</head><body></body></html>\n",
      "");
  if (!emit(PieceKind::Frame, std::move(head))) return false;

  // A forced title replaces the page's title both on the title page and in the header's title.
  const std::string title = params.forcedTitle.empty() ? page.upperTitle : params.forcedTitle;
  const int perPage = params.maxLinesPerPage;
  if (params.printTableName) {
    std::string shownTitle = title;
    std::string titlePage;
    // With page breaks the title gets a page of its own, pushed down by blank lines and followed
    // by a page break.
    if (perPage > 0) {
      // A title page of its own: the title stands lower down.
      titlePage += "<html><body><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR><BR></body></html>";
      shownTitle = "<BIG><BIG>" + title + "</BIG></BIG> <BR><BR><BR><BR><BR><BR>";
    }
    titlePage += Format(
        "<html dir='rtl' style='padding:0; margin:0;' style='border-style:none; "
        "background-color:RGB(%s);'>\n",
        "255,255,255");
    titlePage += Format(
        "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
        "%s</head>\n",
        "");
    titlePage += Format(
        "<body><center><big style='font-size:32;'>%s</big></center></body><br></body></html>",
        shownTitle.c_str());
    if (!emit(PieceKind::Block, std::move(titlePage))) return false;
    if (perPage > 0 && !emit(PieceKind::PageBreak, PageBreak())) return false;
  }
  // A flat table's header heads every page it prints on.
  const PieceKind headerKind = params.flatTable ? PieceKind::Header : PieceKind::Block;
  // Only the first header holds the document's title element.
  if (!emit(headerKind, Format("<html><title>%s</title><body>%s%s</body></html>", title.c_str(),
                               headerRow.c_str(), kHeadRule)))
    return false;

  const bool dateSort = subheadings && sortDef->IsSpecial(SpecialType::Date);
  const bool textSort = subheadings && sortDef->baseType == BaseType::Text;
  std::string lastSubheading;
  bool breakPending = false;
  for (int row = 0; row < rows.RowCount(); ++row) {
    if (!IsPrinted(rows, row, params.mode, currentRowid)) continue;
    const int rowid = rows.Rowid(row);

    // The break waits for the next printed record, so no page break or repeated header follows the
    // last record.
    if (breakPending) {
      if (!emit(PieceKind::PageBreak, PageBreak())) return false;
      // A flat table's column heads are repeated after each break; otherwise this is only the
      // rule.
      if (!emit(headerKind,
                Format("<html><body>%s %s</body></html>", headerRow.c_str(), kHeadRule)))
        return false;
      breakPending = false;
    }
    // A record is one piece with its sub-heading, so a heading never ends a page alone.
    std::string record;
    if (subheadings) {
      const std::string value = rows.Cell(row, sortColumn);
      std::string heading;
      if (value.empty()) {
        // An empty value gets a gray placeholder heading of its own.
        heading = "<span style='color:gray;'>&lt;ריק&gt;</span>"_he;
      } else if (dateSort && params.clearDayFromDate) {
        heading = EscapeHtml(MonthSubheading(value));
      } else if (textSort && params.firstLetterOnText) {
        // Only the first byte of the value, enlarged.
        heading = "<big>" + EscapeHtml(value.substr(0, 1)) + "</big>";
      } else {
        heading = EscapeHtml(value);
      }
      // A heading is written only when it differs from the previous record's, so rows with the
      // same value share one heading.
      if (heading != lastSubheading) {
        lastSubheading = heading;
        record += Format("<br><br><big><big><b> %s</b></big></big>%s", heading.c_str(), kHeadRule);
      }
    }
    if (params.flatTable) {
      // Drops the leading newline so the table follows the sub-heading directly.
      record += FlatTableStart().substr(1);  // a record's table starts its own line
      for (const FlatColumn& f : flat) {
        if (f.share <= 0) continue;
        record += Format(
            "\n<td width=%d%% valign=top style='border-style:none; padding-top:0; "
            "padding-bottom:0; padding-right:%d; padding-left:%d; margin:0; "
            "background-color:%s;'>",
            f.share, 2, 2, "#ffffff");
        record += f.prefix;
        if (f.bold) record += "<b>";
        record += FlatCellText(rows, row, f);
        if (f.bold) record += "</b>";
        record += f.suffix + "</td>";
      }
      record += kFlatTableEnd;
    } else if (page.zoomPage) {
      // Without a flat table the record is the row's zoom page, or only the rule when no zoom page
      // is given.
      record += page.zoomPage(rowid);
    }
    record += Format("<html><body>%s</body></html>", kRecordRule);
    ++done;
    if (!emit(PieceKind::Block, std::move(record))) return false;
    // With perPage 3, breaks come before the 4th and 7th record; with exactly 6 records none
    // follows.
    if (perPage > 0 && done % perPage == 0) breakPending = true;
  }
  return true;
}

std::string PrintableReportText(const PrintablePage& page, const ReportParams& params) {
  PieceText text;
  // The sink's stop result is ignored here: whatever was emitted is returned.
  PrintableReportPieces(page, params, text.Sink());
  return std::move(text.Text());
}

std::string PrintableReportPath(std::string_view tempDir) {
  // A fixed name under the temporary folder, so each report overwrites the last.
  return std::string(tempDir) + "/CurReport.html";
}

std::optional<std::string> CreatePrintableReport(
    Program& app, const PrintablePage& page,
    const std::function<bool(PrintSetup& setup)>& runDialog) {
  assert(page.table && page.rows);
  PrintSetup setup(*page.rows, ReadReportParams(app.runtime, page.table->name));
  // A cancelled dialog stores nothing.
  if (!runDialog(setup)) return std::nullopt;
  const ReportParams& params = setup.Params();
  // Without a row choice nothing is stored or written, so the next report asks again.
  if (params.mode == PrintRows::None) return std::nullopt;
  // Stored and saved before writing, so the choices stay even when the user stops the writing or
  // it fails.
  StoreReportParams(app.runtime, page.table->name, params);
  app.SaveRuntimeSettings();

  // Written piece by piece with its progress; a stop leaves the last report where it was.
  const std::string path = PrintableReportPath(app.tempDir);
  if (!WritePiecesToPage(
          path, [&](const PieceSink& sink) { return PrintableReportPieces(page, params, sink); }))
    return std::nullopt;
  return path;
}

}  // namespace qv
