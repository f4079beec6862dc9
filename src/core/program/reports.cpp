// The pages of the reports and forms page: frame, deviation report, idle persons, system
// information, and writing them into the page file.
#include "program/reports.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "foundation/column_names.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "values/column_types.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

// Working room of the deviation report, per table.
constexpr std::size_t kMaxTitleFields = 256;
// Upper bound handed to GetCount for IgnoredColumnsSize, so at most this many IgnoredColumn<i>
// entries are read.
constexpr int kMaxIgnoredNames = 32;
// The column scan stops at the 256th examined column (a break, not a skip), so later LIST columns
// of the table are never checked.
constexpr std::size_t kMaxExaminedColumns = 256;
// A column's list is cut to its first 256 items, so a value that matches only a later item counts
// as outside the list.
constexpr std::size_t kMaxItemsPerColumn = 256;

// Lines of a report in one piece: a page of paper or so.
constexpr int kDeviationLinesPerPiece = 40;
// Counts listed persons only; busy persons skipped by the idle report do not move a run toward its
// piece.
constexpr int kIdleLinesPerPiece = 50;

// The size at which the system information counts the database in megabytes.
constexpr int64_t kMegabyteTextFrom = 5000000;

// Opens a center and a small element; every caller closes them with "</small></center>" after its
// text.
const char kSubtitleStyle[] = "<center><small style='color:RGB(121,141,193); font-size:14;'>";

// A row of the system information's table.
std::string SystemRow(std::string_view name, std::string_view value, std::string_view note) {
  // The three values go in as they are, without escaping, so callers may pass markup such as
  // "<b>…</b>" or "&nbsp;"; the note cell is left-to-right and gray.
  return Format(
      "<tr><td>%s</td><td width=30></td><td>%s</td> <td width=30></td> <td dir=ltr "
      "style='color:gray;'>%s</td></tr>",
      std::string(name).c_str(), std::string(value).c_str(), std::string(note).c_str());
}

// A page written as a text file is read back by the view with CR LF line ends.
std::string WithCrLf(std::string_view text) {
  // Room for about one added CR per 32 bytes; the string grows past it if there are more line
  // ends.
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR is added only before a lone LF, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and text already
    // in CR LF is left as it is, the same rule the page file writer uses for pieces.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// One LIST or SQLLIST column under examination: its configured name, its display name for the
// report line, and the values allowed in it.
struct ExaminedColumn {
  std::string name, disp;
  std::vector<std::string> items;
  int result = -1;  // its result column, -1 when the table has none of that name
};

}  // namespace

// Buttons not set here stay as a default ReportButtons gives them; idle persons are offered only
// when the special application type equals the matchmaking word.
ReportButtons VisibleReportButtons(ReportsPageKind kind, std::string_view specialApplicationType) {
  ReportButtons b;
  if (kind == ReportsPageKind::ReportsAndForms) {
    b.deviation = b.system = b.forms = true;
    b.idle = specialApplicationType == words::kMatchmakingApplication;
  }
  return b;
}

// The Windows-1255 charset in the head must match the encoding of the pieces' HTML; the body is
// left open for ReportFrameEnd to close.
std::string ReportFrameBegin() {
  return Format(
             "<html dir='rtl' style='padding:0; margin:0;' style='border-style:none; "
             "background-color:RGB(%s);'>\n",
             "255,255,255") +
         Format(
             "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
             "%s</head>\n",
             "") +
         "<body style='padding:16;'>";
}

std::string ReportFrameEnd() {
  return "</body></html>";
}

// The frame's two halves with nothing between them: an empty page for the view.
std::string BlankReportPage() {
  return ReportFrameBegin() + ReportFrameEnd();
}

// The subtitle is placed raw after the centered title inside the bordered box, so callers pass
// ready HTML; "%%" in the format yields a literal percent sign.
std::string ReportHeading(std::string_view title, std::string_view subtitle) {
  return Format(
      "<div width=100%% style='border-style:solid; border-color:RGB(121,141,193); "
      "border-width:1; margin-bottom:4; margin-top:8; font-size:24; "
      "background-color:RGB(220,231,245); color:RGB(52,86,176);'> "
      "<big><center>%s</center></big>%s</div><br>",
      std::string(title).c_str(), std::string(subtitle).c_str());
}

// The dark band that heads one table's or one list's section of a report; the title is not
// escaped.
std::string SectionBand(std::string_view title) {
  return Format(
      "<div width=100%% style='margin-bottom:4; margin-top:8; font-size:24; "
      "background-color:RGB(45,83,169); color:white;'> <big><center>%s</center></big></div>",
      std::string(title).c_str());
}

// ---- deviation report ----

bool DeviationTablePieces(const ConfigFile& config, Dbase& db, std::string_view table,
                          const PieceSink& sink) {
  // A table no section declares has nothing to examine.
  const std::string section = FindTableSection(config, table);
  // Returning true lets the deviation report go on with the next view.
  if (section.empty()) return true;
  const std::string heading = config.GetString(section, "DispName");

  // rowid is always the first title field, so every reported row starts with its rowid in bold,
  // set apart by spaces.
  std::vector<std::string> titleFields{"rowid"};
  {
    const std::string ids = config.GetString(section, "TextualIdFields");
    std::size_t start = 0;
    // The "<=" runs one last round after the final comma: "Name,,Family," gives "Name" and
    // "Family", empty pieces and a repeated "rowid" are dropped, and rowid counts toward the 256.
    while (start <= ids.size() && titleFields.size() < kMaxTitleFields) {
      std::size_t comma = ids.find(',', start);
      if (comma == std::string::npos) comma = ids.size();
      const std::string piece = ids.substr(start, comma - start);
      if (!piece.empty() && piece != "rowid") titleFields.push_back(piece);
      start = comma + 1;
    }
  }

  // Only the room of 32 names is kept: names configured beyond it are not ignored.
  std::vector<std::string> ignored;
  const int ignoredCount = config.GetCount(section, "IgnoredColumnsSize", kMaxIgnoredNames);
  for (int i = 0; i < ignoredCount; ++i)
    ignored.push_back(config.GetString(section, Format("IgnoredColumn%d", i)));

  // Column types are compared in capital letters exactly: "list" is not a list here.
  const std::string cs = ColumnsSectionOf(config, section);
  std::vector<ExaminedColumn> columns;
  const int columnCount =
      config.GetCount(cs, "Columns", static_cast<int>(TableDef::kMaxColumnKeys));
  for (int c = 0; c < columnCount; ++c) {
    // Hidden and virtual columns are never examined, even when they are lists.
    if (config.GetInt(cs, Format("Col%d_Hidden", c), "0") != 0) continue;
    if (config.GetInt(cs, Format("Col%d_Virtual", c), "0") != 0) continue;
    const std::string type = config.GetString(cs, Format("Col%d_Type", c));
    if (type != "LIST" && type != "SQLLIST") continue;
    const std::string name = config.GetString(cs, Format("Col%d_Name", c), "0");
    bool isIgnored = false;
    for (const std::string& n : ignored) isIgnored = isIgnored || n == name;
    if (isIgnored) continue;
    // Checked after the ignore test, so ignored columns do not use up the 256 places.
    if (columns.size() == kMaxExaminedColumns) break;
    ExaminedColumn column;
    column.name = name;
    column.disp = config.GetString(cs, Format("Col%d_Disp", c));
    // The items are drawn from the list text with db at hand, so SQL-backed lists are resolved
    // against the database.
    column.items = ListItems(config.GetString(cs, Format("Col%d_List", c)), &db, false);
    if (column.items.size() > kMaxItemsPerColumn) column.items.resize(kMaxItemsPerColumn);
    columns.push_back(std::move(column));
  }
  // No examinable column means no band and no piece for this table.
  if (columns.empty()) return true;

  Query query;
  // A select that fails or finds nothing is not an error: true lets the report continue.
  if (db.Execute("select * from " + std::string(table), &query) <= 0) return true;
  // The lines go in runs of their own table, each run a piece of the page.
  std::string out;
  // Set once the first deviating line is written; only the first run of a table carries the
  // table's band, so a table with no deviation sends nothing.
  bool any = false;
  int lines = 0;
  int64_t rowsRead = 0;
  // done is rowsRead at the time a run is sent and total the table's row count, for the progress
  // bar.
  const int64_t total = CountRows(db, table, "");
  // Closes the open table, sends it as one Flow piece and starts a new run; with nothing open it
  // sends nothing and returns true.
  auto flush = [&] {
    if (out.empty()) return true;
    out += "</tbody></table>";
    lines = 0;
    const bool going = sink(ReportPiece{PieceKind::Flow, std::move(out), rowsRead, total});
    out.clear();
    return going;
  };
  std::vector<std::string> values, names;
  std::vector<int> titleResults;
  bool first = true;
  // Result column names are fetched with the first row only, to map title fields and examined
  // columns to indexes once.
  while (query.Fetch(values, first ? &names : nullptr) > 0) {
    ++rowsRead;
    // The count is checked before a row, and a row may add one line per deviating column, so a run
    // can pass 40: 39 lines plus a row with 3 deviations gives 42.
    if (lines >= kDeviationLinesPerPiece && !flush()) return false;
    if (first) {
      first = false;
      for (const std::string& field : titleFields)
        if (const int r = ColumnIndex(names, field); r >= 0) titleResults.push_back(r);
      for (ExaminedColumn& column : columns) column.result = ColumnIndex(names, column.name);
    }
    bool rowStarted = false;
    for (const ExaminedColumn& column : columns) {
      if (column.result < 0) continue;
      const std::string& stored = values[static_cast<std::size_t>(column.result)];
      // An empty value is never a deviation.
      if (stored.empty()) continue;
      // The stored text is decoded before it is compared with the list items, and the decoded text
      // is what is shown in red.
      const std::string value = DecodeForDisplay(stored, false);
      bool inList = false;
      for (const std::string& item : column.items) inList = inList || item == value;
      if (inList) continue;
      // Each run opens a table of its own, since flush closed the previous one.
      if (out.empty()) out = (any ? std::string() : SectionBand(heading)) + "<table ><tbody>";
      any = true;
      ++lines;
      out += "<tr><td>";
      // The row's title goes only in the first of its deviating lines; later lines of the same row
      // leave that cell empty.
      if (!rowStarted) {
        rowStarted = true;
        for (std::size_t t = 0; t < titleResults.size(); ++t) {
          const std::string shown = EscapeHtml(
              DecodeForDisplay(values[static_cast<std::size_t>(titleResults[t])], false));
          out += Format(t == 0 ? "<b>%s</b> &nbsp;&nbsp;&nbsp; " : "<b>%s</b> ", shown.c_str());
        }
      }
      out += "</td><td width=10></td><td>";
      out += Format(
          "%s </td><td width=10></td><td> <span style='color:red;'><b>%s</b></span></td></tr>",
          column.disp.c_str(), EscapeHtml(value).c_str());
    }
  }
  // Sends the last unfinished run and gives back the sink's answer.
  return flush();
}

// The result of DeviationTablePieces is dropped: whatever was gathered before a stop is returned.
std::string DeviationTablePart(const ConfigFile& config, Dbase& db, std::string_view table) {
  PieceText text;
  DeviationTablePieces(config, db, table, text.Sink());
  return std::move(text.Text());
}

// Frame start, heading, then each menu view's table in menu order, then frame end; the first false
// from any step ends the report at once.
bool DeviationReportPieces(const ConfigFile& config, Dbase& db, const PieceSink& sink) {
  if (!sink({PieceKind::Frame, ReportFrameBegin()})) return false;
  if (!sink({PieceKind::Block,
             ReportHeading("דוח חריגה מהרשימות"_he,
                           std::string(kSubtitleStyle) +
                               std::string("ערכים שנמצאו בשדות שאינם מוגדרים ברשימות הבחירה"_he) +
                               "</small></center>")}))
    return false;
  for (const MenuView& view : ListMenuViews(config))
    if (!DeviationTablePieces(config, db, view.tableName, sink)) return false;
  return sink({PieceKind::Frame, ReportFrameEnd()});
}

std::string DeviationReportPage(const ConfigFile& config, Dbase& db) {
  PieceText text;
  DeviationReportPieces(config, db, text.Sink());
  return std::move(text.Text());
}

// ---- idle persons ----

bool IdlePersonsSectionPieces(Dbase& db, std::string_view table, std::string_view title,
                              std::string_view busyStates, const PieceSink& sink) {
  // The band opens the first piece, so even when the persons query fails the section still shows
  // its band.
  std::string out = SectionBand(title);
  // Any table other than the man table uses the woman id column.
  const std::string_view key =
      table == words::kManTable ? words::kManIdColumn : words::kWomanIdColumn;

  // The busy persons, once. Compared as the texts SQLite gives for the key and for the rowid:
  // the proposals table keeps its keys as numbers or as text, and either reads back as the
  // rowid's digits exactly when "key=<rowid>" would match. A statement that fails (an empty
  // status list) finds nobody busy.
  std::unordered_set<std::string> busy;
  {
    Query query;
    const std::string sql =
        Format("select %s from %s where Status in (%s)", std::string(key).c_str(),
               std::string(words::kPairsTable).c_str(), std::string(busyStates).c_str());
    // With no rows or a failing statement the set stays empty and every unmarried person is
    // listed.
    if (db.Execute(sql, &query, false) > 0) {
      std::string id;
      while (query.Fetch(&id, nullptr, 1) > 0) busy.insert(id);
    }
  }

  // The same condition is given to CountRows below, so total counts exactly the rows the select
  // can return.
  const std::string condition =
      Format("Status <> '%s' and Status <> '%s'", std::string(words::kMarriedStatus).c_str(),
             std::string(words::kMarriedFemaleStatus).c_str());
  Query persons;
  const std::string sql = Format("select rowid,Name,Family from %s where %s",
                                 std::string(table).c_str(), condition.c_str());
  if (db.Execute(sql, &persons, false) <= 0) return sink({PieceKind::Flow, std::move(out)});
  const int64_t total = CountRows(db, table, condition);
  int64_t read = 0, listed = 0;
  int lines = 0;
  std::string row[3];
  while (persons.Fetch(row, nullptr, 3) > 0) {
    ++read;
    // row[0] is the rowid text, compared with the keys gathered from the pairs table.
    if (busy.count(row[0])) continue;
    ++listed;
    out += Format("%s. &nbsp;&nbsp; %s %s <br>", EscapeHtml(row[0]).c_str(),
                  EscapeHtml(row[1]).c_str(), EscapeHtml(row[2]).c_str());
    // The list goes in runs of lines, each a piece of the page.
    if (++lines == kIdleLinesPerPiece) {
      if (!sink({PieceKind::Flow, std::move(out), read, total})) return false;
      out.clear();
      lines = 0;
    }
  }
  // listed counts the persons shown, read counts all fetched rows including busy ones.
  out += Format("<b>%s %lld</b><br>", std::string("סה\"כ:"_he).c_str(),
                static_cast<long long>(listed));
  return sink({PieceKind::Flow, std::move(out), read, total});
}

std::string IdlePersonsSection(Dbase& db, std::string_view table, std::string_view title,
                               std::string_view busyStates) {
  PieceText text;
  IdlePersonsSectionPieces(db, table, title, busyStates, text.Sink());
  return std::move(text.Text());
}

bool IdlePersonsPieces(Dbase& db, std::string_view busyStates, const PieceSink& sink) {
  // The status list is an SQL list in the configuration; the reader sees its words.
  const std::string subtitle =
      std::string(kSubtitleStyle) +
      Format("%s<br>%s</small></center>",
             std::string("יתכן שהם שמופיעים ברשימת הצעות אבל אינם באחד מהסטטוסים הבאים"_he).c_str(),
             EscapeHtml(SqlListAsWords(busyStates)).c_str());
  // The && chain stops at the first step that returns false, so a stopped sink ends the page
  // without its closing frame.
  return sink({PieceKind::Frame, ReportFrameBegin()}) &&
         sink({PieceKind::Block, ReportHeading("גברים או נשים שאינם בתהליך"_he, subtitle)}) &&
         IdlePersonsSectionPieces(db, words::kManTable, "רשימת גברים"_he, busyStates, sink) &&
         sink({PieceKind::Flow, "<br><br>"}) &&
         IdlePersonsSectionPieces(db, words::kWomanTable, "רשימת נשים"_he, busyStates, sink) &&
         sink({PieceKind::Frame, ReportFrameEnd()});
}

std::string IdlePersonsPage(Dbase& db, std::string_view busyStates) {
  PieceText text;
  IdlePersonsPieces(db, busyStates, text.Sink());
  return std::move(text.Text());
}

// ---- system information ----

std::string DatabaseSizeText(int64_t bytes) {
  // Integer division truncates: 4,999,999 bytes gives "4999K" and 5,000,001 gives "5M".
  if (bytes <= kMegabyteTextFrom) return Format("%lldK", static_cast<long long>(bytes / 1000));
  return Format("%lldM", static_cast<long long>(bytes / 1000000));
}

bool SystemInformationPieces(const ConfigFile& config, Dbase& db, const PieceSink& sink) {
  const std::vector<MenuView> views = ListMenuViews(config);
  std::error_code error;
  // A size that cannot be read shows as "0K".
  const std::uintmax_t size = fs::file_size(FsPath(db.Path()), error);
  const int64_t bytes = error ? 0 : static_cast<int64_t>(size);

  if (!sink({PieceKind::Frame, ReportFrameBegin()})) return false;
  std::string page = ReportHeading("מידע מערכת"_he, "");
  page += "<div style=padding:20;'>";
  page += std::string("<br><b><big>גודלי טבלאות</big></b><br><br>"_he);
  page += "<table><tbody>";
  for (const MenuView& view : views) {
    page += SystemRow(view.name, std::to_string(CountRows(db, view.tableName, "")), view.tableName);
  }
  // Rows of a blank and a non-breaking space set the file size apart from the table sizes.
  page += SystemRow(" ", "&nbsp;", "");
  page += SystemRow("<b>גודל הקובץ</b>"_he, "", DatabaseSizeText(bytes));
  page += SystemRow(" ", "&nbsp;", "");
  page += "</tbody></table>";
  page += "</div>";
  // The whole table goes as one Block, so printing keeps it on one page.
  return sink({PieceKind::Block, std::move(page)}) && sink({PieceKind::Frame, ReportFrameEnd()});
}

std::string SystemInformationPage(const ConfigFile& config, Dbase& db) {
  PieceText text;
  SystemInformationPieces(config, db, text.Sink());
  return std::move(text.Text());
}

// ---- page files ----

std::string ReportPageFileName(std::string_view tempFolder, uint32_t pageNumber) {
  // The page number becomes eight hex digits: 255 gives "Report_000000ff.html".
  return std::string(tempFolder) + Format("/Report_%08x.html", pageNumber);
}

std::string FormsPagePath(std::string_view programDir) {
  return std::string(programDir) + "/html/tfasim.html";
}

bool WritePageFile(const std::string& path, std::string_view html) {
  // Written unsynced; on failure the user is told and false returned.
  if (WriteFileAtomically(path, html, Durability::Unsynced)) return true;
  AskUser("", "ERROR: fail to create HTML file '%s!", path.c_str());
  return false;
}

bool WriteReportPage(const std::string& path, std::string_view html) {
  return WritePageFile(path, WithCrLf(html));
}

// A kind not handled by the switch gives false.
bool ReportPieces(Program& app, ReportKind kind, const PieceSink& sink) {
  switch (kind) {
    case ReportKind::Blank:
      return sink({PieceKind::Frame, ReportFrameBegin()}) &&
             sink({PieceKind::Frame, ReportFrameEnd()});
    case ReportKind::Deviation:
      return DeviationReportPieces(app.config, app.db, sink);
    case ReportKind::IdlePersons:
      return IdlePersonsPieces(app.db, app.general.busyStatesForFindIdles, sink);
    case ReportKind::SystemInformation:
      return SystemInformationPieces(app.config, app.db, sink);
  }
  return false;
}

bool WritePiecesToPage(const std::string& path,
                       const std::function<bool(const PieceSink&)>& produce) {
  // The writer's destructor deletes the temporary file when Commit is not reached, so an earlier
  // page under path is left untouched.
  PieceFileWriter file(path);
  bool written = false, stopped = false;
  {
    // The wait cursor lasts only while pieces are produced, so it is gone before any message box.
    WaitCursor wait;
    written = produce([&](const ReportPiece& piece) {
      // A failed write stops production without setting stopped, so it ends in the error message
      // below rather than the stopped notice.
      if (!file.Add(piece)) return false;
      stopped = !UI().Progress(piece.done, piece.total);
      return !stopped;
    });
  }
  // A cancelled report gets only the stopped notice and is never committed.
  if (stopped) {
    TellReportStopped();
    return false;
  }
  // Both must hold: produce went through to the end, and the file was flushed, closed and renamed.
  if (written && file.Commit()) return true;
  AskUser("", "ERROR: fail to create HTML file '%s!", path.c_str());
  return false;
}

bool WriteReport(Program& app, ReportKind kind, const std::string& path) {
  return WritePiecesToPage(path,
                           [&](const PieceSink& sink) { return ReportPieces(app, kind, sink); });
}

bool CopyReportToPage(const std::string& report, const std::string& pageFile) {
  std::error_code error;
  // An existing page file is overwritten.
  fs::copy_file(FsPath(report), FsPath(pageFile), fs::copy_options::overwrite_existing, error);
  if (!error) return true;
  AskUser("", "ERROR: fail to create HTML file '%s!", pageFile.c_str());
  return false;
}

std::string PdfStartFolder(const Program& app) {
  const std::string last = app.runtime.GetString("General", "LastPdfFolder");
  std::error_code error;
  // Falls back to the documents folder when nothing was saved or the saved folder is no longer a
  // directory.
  if (!last.empty() && fs::is_directory(FsPath(last), error)) return last;
  return DocumentsFolder();
}

void RememberPdfFolder(Program& app, std::string_view pdfPath) {
  // A path without a slash remembers nothing; "/x.pdf" keeps "/", since the slash at 0 is kept as
  // length 1, and "/a/b.pdf" keeps "/a".
  const std::size_t slash = pdfPath.rfind('/');
  if (slash == std::string_view::npos) return;
  app.runtime.SetString("General", "LastPdfFolder",
                        std::string(pdfPath.substr(0, slash == 0 ? 1 : slash)));
  // Saved at once, so the folder is remembered even if the program ends without saving settings
  // again.
  app.SaveRuntimeSettings();
}

void TellReportStopped() {
  UI().ShowMessage("", "הדוח הופסק לפני שהושלם; לא נכתב דוח."_he, BoxKind::Plain);
}

void TellNoPrintableReport() {
  UI().ShowMessage("לא ניתן לביצוע"_he, "בדף הנבחר לא ניתן לבצע את הפעולה המבוקשת"_he,
                   BoxKind::Plain);
}

}  // namespace qv
