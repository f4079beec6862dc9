// The pages of the reports and forms page: the page frame, the blank page, the deviation report,
// the report of idle persons and the system information, and the page file they are written to.
// Each report is made in pieces (report_pieces.h), so that one of any size is written and printed
// a piece at a time. The window only picks the report, writes it through WriteReport and shows
// the file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "program/report_pieces.h"

namespace qv {

class ConfigFile;
class Dbase;
class Program;

// The kind of page a view of the reports page family shows (its view Type).
enum class ReportsPageKind { ReportsAndForms = 2, PrintableReport = 22 };

// The report buttons a page shows. Print, preview and page setup are on both kinds.
struct ReportButtons {
  bool deviation = false, idle = false, system = false, forms = false;
  bool print = true, preview = true, pageSetup = true;
};
// The deviation, system and forms buttons are on the reports page only; the idle-persons report
// needs the proposals table, so only a matchmaking office gets it.
ReportButtons VisibleReportButtons(ReportsPageKind kind, std::string_view specialApplicationType);

// Every page file begins and ends with these; the blank page is the two together.
std::string ReportFrameBegin();
std::string ReportFrameEnd();
std::string BlankReportPage();
// The blue-framed heading of a report; title and subtitle are HTML of the program.
std::string ReportHeading(std::string_view title, std::string_view subtitle);
// The dark band above each section of a report.
std::string SectionBand(std::string_view title);

// The values of the list columns that are not among their lists' items, table after table of
// ListMenuViews, as a whole page. Table headings and column names are configuration and go as
// they stand; every value of a row is escaped.
std::string DeviationReportPage(const ConfigFile& config, Dbase& db);
bool DeviationReportPieces(const ConfigFile& config, Dbase& db, const PieceSink& sink);
// The part of one table (empty when the table has no deviation or no Table%d section).
std::string DeviationTablePart(const ConfigFile& config, Dbase& db, std::string_view table);

// The men and women not married and in no proposal whose Status is one of busyStates (the
// setting BusyStatesForFindIdles: quoted statuses joined with ","), as a whole page.
std::string IdlePersonsPage(Dbase& db, std::string_view busyStates);
bool IdlePersonsPieces(Dbase& db, std::string_view busyStates, const PieceSink& sink);
// One table's section: the busy persons are found with one query over the proposals, so a
// large office does not read the proposals once per person.
std::string IdlePersonsSection(Dbase& db, std::string_view table, std::string_view title,
                               std::string_view busyStates);

// The row counts of the tables of ListMenuViews and the size of the database file.
std::string SystemInformationPage(const ConfigFile& config, Dbase& db);
bool SystemInformationPieces(const ConfigFile& config, Dbase& db, const PieceSink& sink);
// "%dK" of bytes / 1000 up to 5000000 bytes, "%dM" of bytes / 1000000 above.
std::string DatabaseSizeText(int64_t bytes);

// The page file of the reports page numbered pageNumber: "<temp>/Report_%08x.html".
std::string ReportPageFileName(std::string_view tempFolder, uint32_t pageNumber);
// The forms page that lies beside the program: "<program>/html/tfasim.html".
std::string FormsPagePath(std::string_view programDir);

// Writes a page the program generates over the file at path; nothing is lost with it, so without
// a flush to disk. When the file cannot be written the user is told ("ERROR: fail to create HTML
// file ...") and false is returned: the program goes on and the view shows what it showed.
bool WritePageFile(const std::string& path, std::string_view html);

// Writes html (lines ending "\n") into path as a text file with CR LF line ends. When the file
// cannot be written the user is told ("ERROR: fail to create HTML file ...") and false is
// returned; the program goes on and the page shows what it showed.
bool WriteReportPage(const std::string& path, std::string_view html);

enum class ReportKind { Blank, Deviation, IdlePersons, SystemInformation };
// The pieces of the report of the run's database and configuration; false when sink stopped.
bool ReportPieces(Program& app, ReportKind kind, const PieceSink& sink);
// Builds the report under a wait cursor with its progress (UI().Progress, which may stop it) and
// writes it into path piece by piece (a new file renamed over the old one when whole). False
// when it was stopped or could not be written (path untouched; the user told either way).
bool WriteReport(Program& app, ReportKind kind, const std::string& path);

// A printable report copied over the page file of the printable report page (the page keeps its
// own copy). False, with the user told, when the copy failed.
bool CopyReportToPage(const std::string& report, const std::string& pageFile);

// The folder the save-as-PDF dialog opens in: the last folder a PDF was saved in (the runtime
// setting General/LastPdfFolder) while it still exists, else the documents folder.
std::string PdfStartFolder(const Program& app);
// Remembers the folder of pdfPath for the next save and writes the runtime settings.
void RememberPdfFolder(Program& app, std::string_view pdfPath);

// Tells the user that a report was stopped before it was whole, so none was written.
void TellReportStopped();

// Writes the pieces produce gives into the page file at path, showing progress. A stop is told
// and leaves the old file; a failure is told as a page that cannot be written. True when the
// file holds the whole report.
bool WritePiecesToPage(const std::string& path,
                       const std::function<bool(const PieceSink&)>& produce);

// Tells the user that the selected page cannot make a printable report.
void TellNoPrintableReport();

}  // namespace qv
