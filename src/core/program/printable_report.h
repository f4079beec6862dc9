// The printable table report of a data-view page: its parameters per table in the runtime
// settings, the setup the dialog edits (printed columns, width and style codes, row choice),
// the flat-table layout and the HTML document of the chosen rows. The dialog is a thin view of
// PrintSetup; CreatePrintableReport runs the whole command around it.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program/report_pieces.h"

namespace qv {

class ConfigFile;
class Program;
class TableDef;
class ViewPage;

// Which rows a report prints. None is the first report of a table: the user must choose.
enum class PrintRows { All = 0, Starred = 1, Selected = 2, None = 3 };

struct PrintedColumn {
  std::string title;      // the list column's title
  int listColumn = 0;     // its list column (1 = the first after the star image); "#" of the lists
  std::string widthCode;  // width and style code, see ParseWidthCode
};

// The parameters of one table, section "<table>_ReportParams" of the runtime settings.
struct ReportParams {
  int maxLinesPerPage = 0;      // records per printed page; 0: no page breaks
  bool printTableName = false;  // a title page
  PrintRows mode = PrintRows::None;
  bool flatTable = false;    // one table line per record instead of the zoom page
  bool breakTitles = false;  // sub-headings when the list is sorted
  std::string forcedTitle;   // empty: the page's title
  bool firstLetterOnText = false, clearDayFromDate = false;
  std::vector<PrintedColumn> columns;  // listColumn is 0 until matched with the list
};
ReportParams ReadReportParams(const ConfigFile& runtime, std::string_view table);
// Stores every parameter (UsedColumnsSize and one colname%d/width%d pair per printed column).
void StoreReportParams(ConfigFile& runtime, std::string_view table, const ReportParams& params);

// A width and style code: the leading decimal is the relative width (0: a default share); "--"
// two sizes smaller, else "-" one, else "++" two larger, else "+" one; "*" bold; each "f" joins
// one more following list column into the cell, each "b" one more preceding one.
struct WidthCode {
  int width = 0;
  int sizeSteps = 0;  // -2..2
  bool bold = false;
  int following = 0, preceding = 0;
};
WidthCode ParseWidthCode(std::string_view code);
// The explanation the help button of the setup shows (caption "הסבר מקוצר").
std::string WidthCodeHelp();

// A printed column of a flat table: its list column, share of the width in percent and style.
struct FlatColumn {
  std::string title;
  int listColumn = 0;
  int share = 0;
  std::string prefix, suffix;  // <small>/<big> pairs of its size code
  bool bold = false;
  int following = 0, preceding = 0;
};
// The columns of a flat table: the one titled sortTitle (the list's sort column) is left out;
// the others share 93 - 2n percent by their relative widths.
std::vector<FlatColumn> LayOutFlatColumns(const std::vector<PrintedColumn>& printed,
                                          std::string_view sortTitle);

// What the report reads of a page's list. List columns are numbered as the list shows them:
// column 0 is the star image and has no title.
class PrintableRows {
 public:
  virtual ~PrintableRows() = default;
  virtual int ColumnCount() const = 0;
  virtual std::string ColumnTitle(int column) const = 0;
  virtual std::string ColumnName(int column) const = 0;  // the result column it shows
  virtual int RowCount() const = 0;
  virtual std::string Cell(int row, int column) const = 0;  // the shown text
  virtual int Rowid(int row) const = 0;                     // 0 or less: none
  virtual int Star(int row) const = 0;
  virtual bool IsSelected(int row) const = 0;
  virtual int CurrentRowid() const = 0;
};

// The rows of a ViewPage. The window gives its selection and, when the list shows stars the
// page has not read again, the star it shows.
class ViewPageRows final : public PrintableRows {
 public:
  explicit ViewPageRows(const ViewPage& page) : page_(page) {}
  std::vector<bool> selected;             // per row; rows beyond it are not selected
  std::function<int(int row)> shownStar;  // empty: the page's star

  int ColumnCount() const override;
  std::string ColumnTitle(int column) const override;
  std::string ColumnName(int column) const override;
  int RowCount() const override;
  std::string Cell(int row, int column) const override;
  int Rowid(int row) const override;
  int Star(int row) const override;
  bool IsSelected(int row) const override;
  int CurrentRowid() const override;

 private:
  const ViewPage& page_;
};

// The setup the dialog edits: the parameters, the printed columns in order and the available
// columns not printed. Rows are indexes into Printed() or NotPrinted().
class PrintSetup {
 public:
  // Available columns: the list columns with a title, in list order. Remembered printed
  // columns whose title is no longer available are dropped.
  PrintSetup(const PrintableRows& rows, ReportParams params);

  ReportParams& Params() { return params_; }
  const ReportParams& Params() const { return params_; }
  const std::vector<PrintedColumn>& Printed() const { return params_.columns; }
  const std::vector<PrintedColumn>& NotPrinted() const { return notPrinted_; }

  // "<<": the given rows of NotPrinted go to the end of Printed with an empty code.
  void Print(std::vector<int> notPrintedRows);
  // ">>": the given rows of Printed go back to NotPrinted; their codes are dropped.
  void Unprint(std::vector<int> printedRows);
  // "^" / "v": swaps row with its neighbour; the row it moved to, or row when it did not move.
  int MoveUp(int row);
  int MoveDown(int row);
  void SetWidthCode(int row, std::string code);

  // The dialog's width: the column lists lie in the part the flat table widens.
  int DialogWidth() const { return params_.flatTable ? 858 : 410; }

 private:
  ReportParams params_;
  std::vector<PrintedColumn> notPrinted_;
};

// Everything the document needs of the page besides its parameters.
struct PrintablePage {
  const TableDef* table = nullptr;  // the page's table definition
  std::string upperTitle;           // the title the list shows
  std::string lastSortColumn;       // the column the list was last sorted by
  const PrintableRows* rows = nullptr;
  // The zoom page of a rowid in print mode (the window gives ZoomPanel::PrintPage).
  std::function<std::string(int rowid)> zoomPage;
};

// The HTML document of the rows the parameters choose (lines end "\n"), in pieces: the head,
// the title page, the header (a flat table's heads every printed page), then each record with
// its sub-heading as one piece. Values of the rows are escaped; titles and the zoom pages are
// the program's HTML and go as they stand. False when sink stopped it.
bool PrintableReportPieces(const PrintablePage& page, const ReportParams& params,
                           const PieceSink& sink);
// The same document as one text.
std::string PrintableReportText(const PrintablePage& page, const ReportParams& params);

// The sub-heading of a sorted date column without its day: "12-6-2012" gives the name of June,
// a blank and 2012; a text that does not start with a digit 1-9 loses up to its first blank.
std::string MonthSubheading(std::string_view shownDate);
// The name of month 1..12, empty outside.
std::string_view HebrewMonthName(int month);

// "<temp>/CurReport.html": each report overwrites it.
std::string PrintableReportPath(std::string_view tempDir);

// The whole command. Reads the table's parameters, lets runDialog edit the setup (false:
// cancelled), and with a row choice made stores the parameters, saves the runtime settings and
// writes the document piece by piece with its progress (UI().Progress; the user may stop it).
// The written file's path (for ShowPrintableReport), or nullopt when
// cancelled, no row choice was made, the user stopped it or the file could not be written (the
// user was told of the last two).
std::optional<std::string> CreatePrintableReport(
    Program& app, const PrintablePage& page,
    const std::function<bool(PrintSetup& setup)>& runDialog);

}  // namespace qv
