// The pages of the reports and forms page: frame, deviation report, idle persons, system
// information, and writing them into the page file.
#include "program/reports.h"

#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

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
constexpr int kMaxIgnoredNames = 32;
constexpr std::size_t kMaxExaminedColumns = 256;
constexpr std::size_t kMaxItemsPerColumn = 256;

// The size at which the system information counts the database in megabytes.
constexpr int64_t kMegabyteTextFrom = 5000000;

const char kSubtitleStyle[] = "<center><small style='color:RGB(121,141,193); font-size:14;'>";

// A row of the system information's table.
std::string SystemRow(std::string_view name, std::string_view value, std::string_view note) {
  return Format(
      "<tr><td>%s</td><td width=30></td><td>%s</td> <td width=30></td> <td dir=ltr "
      "style='color:gray;'>%s</td></tr>",
      std::string(name).c_str(), std::string(value).c_str(), std::string(note).c_str());
}

// A page written as a text file is read back by the view with CR LF line ends.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

struct ExaminedColumn {
  std::string name, disp;
  std::vector<std::string> items;
  int result = -1;  // its result column, -1 when the table has none of that name
};

}  // namespace

ReportButtons VisibleReportButtons(ReportsPageKind kind, std::string_view specialApplicationType) {
  ReportButtons b;
  if (kind == ReportsPageKind::ReportsAndForms) {
    b.deviation = b.system = b.forms = true;
    b.idle = specialApplicationType == words::kMatchmakingApplication;
  }
  return b;
}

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

std::string BlankReportPage() {
  return ReportFrameBegin() + ReportFrameEnd();
}

std::string ReportHeading(std::string_view title, std::string_view subtitle) {
  return Format(
      "<div width=100%% style='border-style:solid; border-color:RGB(121,141,193); "
      "border-width:1; margin-bottom:4; margin-top:8; font-size:24; "
      "background-color:RGB(220,231,245); color:RGB(52,86,176);'> "
      "<big><center>%s</center></big>%s</div><br>",
      std::string(title).c_str(), std::string(subtitle).c_str());
}

std::string SectionBand(std::string_view title) {
  return Format(
      "<div width=100%% style='margin-bottom:4; margin-top:8; font-size:24; "
      "background-color:RGB(45,83,169); color:white;'> <big><center>%s</center></big></div>",
      std::string(title).c_str());
}

// ---- deviation report ----

std::string DeviationTablePart(const ConfigFile& config, Dbase& db, std::string_view table) {
  // A table no section declares has nothing to examine.
  const std::string section = FindTableSection(config, table);
  if (section.empty()) return {};
  const std::string heading = config.GetString(section, "DispName");

  std::vector<std::string> titleFields{"rowid"};
  {
    const std::string ids = config.GetString(section, "TextualIdFields");
    std::size_t start = 0;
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
    if (config.GetInt(cs, Format("Col%d_Hidden", c), "0") != 0) continue;
    if (config.GetInt(cs, Format("Col%d_Virtual", c), "0") != 0) continue;
    const std::string type = config.GetString(cs, Format("Col%d_Type", c));
    if (type != "LIST" && type != "SQLLIST") continue;
    const std::string name = config.GetString(cs, Format("Col%d_Name", c), "0");
    bool isIgnored = false;
    for (const std::string& n : ignored) isIgnored = isIgnored || n == name;
    if (isIgnored) continue;
    if (columns.size() == kMaxExaminedColumns) break;
    ExaminedColumn column;
    column.name = name;
    column.disp = config.GetString(cs, Format("Col%d_Disp", c));
    column.items = ListItems(config.GetString(cs, Format("Col%d_List", c)), &db, false);
    if (column.items.size() > kMaxItemsPerColumn) column.items.resize(kMaxItemsPerColumn);
    columns.push_back(std::move(column));
  }
  if (columns.empty()) return {};

  Query query;
  if (db.Execute("select * from " + std::string(table), &query) <= 0) return {};
  std::string out;
  std::vector<std::string> values, names;
  std::vector<int> titleResults;
  bool first = true;
  while (query.Fetch(values, first ? &names : nullptr) > 0) {
    if (first) {
      first = false;
      auto find = [&](const std::string& name) {
        for (std::size_t i = 0; i < names.size(); ++i)
          if (names[i] == name) return static_cast<int>(i);
        return -1;
      };
      for (const std::string& field : titleFields)
        if (const int r = find(field); r >= 0) titleResults.push_back(r);
      for (ExaminedColumn& column : columns) column.result = find(column.name);
    }
    bool rowStarted = false;
    for (const ExaminedColumn& column : columns) {
      if (column.result < 0) continue;
      const std::string& stored = values[static_cast<std::size_t>(column.result)];
      if (stored.empty()) continue;
      const std::string value = DecodeForDisplay(stored, false);
      bool inList = false;
      for (const std::string& item : column.items) inList = inList || item == value;
      if (inList) continue;
      if (out.empty()) out = SectionBand(heading) + "<table ><tbody>";
      out += "<tr><td>";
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
  if (!out.empty()) out += "</tbody></table>";
  return out;
}

std::string DeviationReportPage(const ConfigFile& config, Dbase& db) {
  std::string page = ReportFrameBegin();
  page += ReportHeading("דוח חריגה מהרשימות"_he,
                        std::string(kSubtitleStyle) +
                            std::string("ערכים שנמצאו בשדות שאינם מוגדרים ברשימות הבחירה"_he) +
                            "</small></center>");
  for (const MenuView& view : ListMenuViews(config))
    page += DeviationTablePart(config, db, view.tableName);
  return page + ReportFrameEnd();
}

// ---- idle persons ----

std::string IdlePersonsSection(Dbase& db, std::string_view table, std::string_view title,
                               std::string_view busyStates) {
  std::string out = SectionBand(title);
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
    if (db.Execute(sql, &query, false) > 0) {
      std::string id;
      while (query.Fetch(&id, nullptr, 1) > 0) busy.insert(id);
    }
  }

  Query persons;
  const std::string sql =
      Format("select rowid,Name,Family from %s where Status <> '%s' and Status <> '%s'",
             std::string(table).c_str(), std::string(words::kMarriedStatus).c_str(),
             std::string(words::kMarriedFemaleStatus).c_str());
  if (db.Execute(sql, &persons, false) <= 0) return out;
  std::string row[3];
  while (persons.Fetch(row, nullptr, 3) > 0) {
    if (busy.count(row[0])) continue;
    out += Format("%s. &nbsp;&nbsp; %s %s <br>", EscapeHtml(row[0]).c_str(),
                  EscapeHtml(row[1]).c_str(), EscapeHtml(row[2]).c_str());
  }
  return out;
}

std::string IdlePersonsPage(Dbase& db, std::string_view busyStates) {
  std::string page = ReportFrameBegin();
  // The status list is configuration, shown as it stands.
  const std::string subtitle =
      std::string(kSubtitleStyle) +
      Format("%s<br>%s</small></center>",
             std::string("יתכן שהם שמופיעים ברשימת הצעות אבל אינם באחד מהסטטוסים הבאים"_he).c_str(),
             std::string(busyStates).c_str());
  page += ReportHeading("גברים או נשים שאינם בתהליך"_he, subtitle);
  page += IdlePersonsSection(db, words::kManTable, "רשימת גברים"_he, busyStates);
  page += "<br><br>";
  page += IdlePersonsSection(db, words::kWomanTable, "רשימת נשים"_he, busyStates);
  return page + ReportFrameEnd();
}

// ---- system information ----

std::string DatabaseSizeText(int64_t bytes) {
  if (bytes <= kMegabyteTextFrom) return Format("%lldK", static_cast<long long>(bytes / 1000));
  return Format("%lldM", static_cast<long long>(bytes / 1000000));
}

std::string SystemInformationPage(const ConfigFile& config, Dbase& db) {
  const std::vector<MenuView> views = ListMenuViews(config);
  std::error_code error;
  const std::uintmax_t size = fs::file_size(FsPath(db.Path()), error);
  const int64_t bytes = error ? 0 : static_cast<int64_t>(size);

  std::string page = ReportFrameBegin();
  page += ReportHeading("מידע מערכת"_he, "");
  page += "<div style=padding:20;'>";
  page += std::string("<br><b><big>גודלי טבלאות</big></b><br><br>"_he);
  page += "<table><tbody>";
  for (const MenuView& view : views) {
    page += SystemRow(view.name, std::to_string(CountRows(db, view.tableName, "")), view.tableName);
  }
  page += SystemRow(" ", "&nbsp;", "");
  page += SystemRow("<b>גודל הקובץ</b>"_he, "", DatabaseSizeText(bytes));
  page += SystemRow(" ", "&nbsp;", "");
  page += "</tbody></table>";
  page += "</div>";
  return page + ReportFrameEnd();
}

// ---- page files ----

std::string ReportPageFileName(std::string_view tempFolder, uint32_t pageNumber) {
  return std::string(tempFolder) + Format("/Report_%08x.html", pageNumber);
}

std::string FormsPagePath(std::string_view programDir) {
  return std::string(programDir) + "/html/tfasim.html";
}

bool WritePageFile(const std::string& path, std::string_view html) {
  if (WriteFileAtomically(path, html, Durability::Unsynced)) return true;
  AskUser("", "ERROR: fail to create HTML file '%s!", path.c_str());
  return false;
}

bool WriteReportPage(const std::string& path, std::string_view html) {
  return WritePageFile(path, WithCrLf(html));
}

bool WriteReport(Program& app, ReportKind kind, const std::string& path) {
  std::string page;
  {
    WaitCursor wait;
    switch (kind) {
      case ReportKind::Blank:
        page = BlankReportPage();
        break;
      case ReportKind::Deviation:
        page = DeviationReportPage(app.config, app.db);
        break;
      case ReportKind::IdlePersons:
        page = IdlePersonsPage(app.db, app.general.busyStatesForFindIdles);
        break;
      case ReportKind::SystemInformation:
        page = SystemInformationPage(app.config, app.db);
        break;
    }
  }
  return WriteReportPage(path, page);
}

bool CopyReportToPage(const std::string& report, const std::string& pageFile) {
  std::error_code error;
  fs::copy_file(FsPath(report), FsPath(pageFile), fs::copy_options::overwrite_existing, error);
  if (!error) return true;
  AskUser("", "ERROR: fail to create HTML file '%s!", pageFile.c_str());
  return false;
}

void TellNoPrintableReport() {
  UI().ShowMessage("לא ניתן לביצוע"_he, "בדף הנבחר לא ניתן לבצע את הפעולה המבוקשת"_he,
                   BoxKind::Plain);
}

}  // namespace qv
