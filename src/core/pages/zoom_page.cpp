// The zoom panel's page text, its file and its link commands.
#include "pages/zoom_page.h"

#include <fstream>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "pages/view_page.h"
#include "values/column_types.h"

namespace qv {

namespace {

// The most shared key values one page collects.
constexpr std::size_t kMaxSharedKeyValues = 16;
// The most row fields a page lays out; further fields are ignored.
constexpr std::size_t kMaxRowFields = 512;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Strips only blanks and tabs.
std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return std::string(text.substr(b, e - b));
}

// Splits textualIdFields on commas and drops empty pieces: "a, ,b" gives {"a","b"}, and an empty
// text gives no names.
std::vector<std::string> TitleFieldNames(const TableDef& table) {
  std::vector<std::string> names;
  std::size_t pos = 0;
  const std::string_view text = table.textualIdFields;
  while (pos <= text.size()) {
    std::size_t comma = text.find(',', pos);
    if (comma == std::string_view::npos) comma = text.size();
    std::string piece = Trim(text.substr(pos, comma - pos));
    if (!piece.empty()) names.push_back(std::move(piece));
    pos = comma + 1;
  }
  return names;
}

// The first column whose name matches ignoring case.
const ColumnDef* ColumnNamedNoCase(const TableDef& table, std::string_view name) {
  for (const ColumnDef& column : table.columns)
    if (EqualsNoCase(column.name, name)) return &column;
  return nullptr;
}

// The column a details field is shown by: not hidden, not the grade. A preferences column is
// never shown; its value is handed back as the person's preference text.
const ColumnDef* ShownColumn(const TableDef& table, std::string_view field, ZoomPage& page,
                             std::string_view value) {
  // After recording a preferences column, the loop goes on. A later column of the same name can
  // still be returned.
  for (const ColumnDef& column : table.columns) {
    if (!EqualsNoCase(column.name, field) || column.hidden != 0 ||
        column.name == words::kGradeColumn)
      continue;
    if (column.IsSpecial(SpecialType::Preferences)) {
      page.preferenceText = std::string(value);
      page.preferenceColumn = column.name;
      continue;
    }
    return &column;
  }
  return nullptr;
}

// Dates are kept "d-m-y"; the Gregorian form is shown with slashes.
std::string DateSlashes(std::string text) {
  return ShowHebrewDates() ? text : ReplaceAll(text, "-", "/");
}

// Opens the file only to learn whether it is there and readable.
bool CanRead(const std::string& path) {
  std::ifstream file(FsPath(path), std::ios::binary);
  return file.is_open();
}

// Starts the smaller, coloured span that each parenthesised part of a title band is shown in. The
// colour depends on the table.
std::string TitleParenOpen(std::string_view table) {
  if (table == words::kManTable || table == words::kMeetingsTable)
    return "<small><small style='color:#7AA1CE;'>(";
  if (table == words::kWomanTable) return "<small><small style='color:#9A6B9D;'>(";
  if (table == words::kPairsTable) return "<small><small style='color:#6B9A9D;'>(";
  return "<small><small>(";
}

std::string SectionDiv(std::string_view colour) {
  return "<div width=100% style='padding:8; text-align: justify; background-color:RGB(" +
         std::string(colour) + ");'>\r\n";
}

}  // namespace

// Known columns contribute their select expression; an unknown name is used as written.
std::string ZoomTitleFields(const TableDef& table) {
  std::string joined;
  for (const std::string& name : TitleFieldNames(table)) {
    if (!joined.empty()) joined += ",";
    const ColumnDef* column = ColumnNamedNoCase(table, name);
    joined += column ? column->selectExpr : name;
  }
  return joined;
}

std::string ZoomTitleQuery(const TableDef& table, int rowid) {
  std::string sql = Format("select %s from %s where %s.rowid=%d", ZoomTitleFields(table).c_str(),
                           table.fromList.c_str(), table.name.c_str(), rowid);
  if (!table.joinWhere.empty()) sql += " and " + table.joinWhere;
  return sql;
}

std::string ZoomDetailsQuery(const TableDef& table, std::string_view selectList, int rowid) {
  std::string sql = "select " + std::string(selectList) + " from " + table.fromList +
                    Format(" where %s.rowid=%d", table.name.c_str(), rowid);
  if (!table.joinWhere.empty()) sql += " and " + table.joinWhere;
  return sql;
}

std::string ZoomTitleText(const TableDef& table, const RowFields& titleRow) {
  std::string title;
  for (const auto& [name, value] : titleRow) {
    if (!title.empty()) title += " ";
    const ColumnDef* column = ColumnNamedNoCase(table, name);
    // Special columns are shown through DisplayText. Dates get slashes and are kept on one line
    // (Hebrew) or shown smaller.
    if (column && column->IsSpecial()) {
      std::string text = EscapeHtml(DisplayText(value, column->specialType));
      if (column->specialType == SpecialType::Date) {
        text = DateSlashes(std::move(text));
        text = (ShowHebrewDates() ? "<nobr>" : "<small>") + text +
               (ShowHebrewDates() ? "</nobr>" : "</small>");
      }
      title += text;
      continue;
    }
    // Digits are put in parentheses before escaping, so that an entity's digits stay as they are.
    const std::string text = DecodeForDisplay(value, false);
    for (std::size_t i = 0; i < text.size();) {
      if (IsDigit(text[i])) {
        std::size_t end = i;
        while (end < text.size() && IsDigit(text[end])) ++end;
        // For example, "Dan 12" becomes "Dan (12)". BuildZoomPage later shows each parenthesised
        // part small and coloured.
        title += "(" + text.substr(i, end - i) + ")";
        i = end;
      } else {
        title += EscapeHtml(std::string_view(text).substr(i, 1));
        ++i;
      }
    }
  }
  return title;
}

ZoomPage BuildZoomPage(const TableDef& table, const ViewDef& view, const ZoomRow& row,
                       const ZoomPageState& state, const ZoomPreferenceHooks& hooks) {
  ZoomPage page;
  std::string& out = page.html;
  const bool print = state.printMode;
  const bool withPicture = !state.preferencesMode && table.allowPicture && state.pictureShown;
  const std::vector<std::string> titleNames = TitleFieldNames(table);
  // Both sizes follow the zoom level by integer division: a zoomZoom of 100 gives a body size of
  // 14 and a gap size of 25.
  const int bodySize = state.zoomZoom / 7;
  const int gapSize = state.zoomZoom / 4;

  if (row.rowid >= 0) page.titleText = ZoomTitleText(table, row.titleRow);
  std::string shownTitle;
  // A template's "{SQL}" mark is replaced by the row's title text; otherwise the prefix and the
  // title are joined by a blank.
  if (!state.titleTemplate.empty())
    shownTitle = ReplaceAll(state.titleTemplate, "{SQL}", page.titleText);
  else
    shownTitle = state.titlePrefix + " " + page.titleText;

  // In print mode, backgrounds are white and data boxes a pale blend of the table's background.
  const std::string background = print ? "255,255,255" : table.colorOfBg;
  const std::string dataBox =
      print ? BlendColours(table.colorOfBg, "255,255,255", 50) : table.colorOfDataBg;
  const std::string titleDark = BlendColours(table.colorOfTitle, "0,0,0", 10);

  out +=
      "<html dir='rtl' style='padding:0; margin:0;' style='border-style:none; "
      "background-color:RGB(" +
      background + ");'>\r\n";
  out +=
      "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
      "</head>\r\n";

  // The title band and the command bar appear only when there is a row.
  if (row.rowid >= 0) {
    out += "<table width=100% style='background-color:RGB(" + table.colorOfTitle +
           ");'><tbody><tr><td width=50 style='padding-right:8;'>";
    if (!print)
      out += "<a href='#edit_current' style='color:white;'>" + std::string("עריכה"_he) + "</a>";
    out += "</td>";
    std::string bandTitle = ReplaceAll(shownTitle, "(", TitleParenOpen(table.name));
    bandTitle = ReplaceAll(bandTitle, ")", ")</small></small>");
    out +=
        "<td><big style='font-size:30px; font-family:arial; color:RGB(255,255,255);'> "
        "<center>" +
        bandTitle + "</center> </big></td>";
    out += "<td width=50 dir=ltr style='padding-left:8; '>";
    if (!print) {
      out +=
          "<a href='#zoom_plus' style='font-size:14; text-decoration:none; background-color: "
          "RGB(" +
          titleDark + "); color:white;'>&nbsp;+&nbsp;</a> ";
      out +=
          "<a href='#zoom_minus' style='font-size:14; text-decoration:none; background-color: "
          "RGB(" +
          titleDark + "); color:white;'>&nbsp;&nbsp;-&nbsp;&nbsp;</a> ";
    }
    out += "</td></tr></tbody></table>";

    const bool hasSubTables = !view.subTables.empty();
    // The command bar is shown only for a table with sub-tables or pictures, and never in print.
    if ((hasSubTables || table.allowPicture) && !print) {
      const std::string light50 = BlendColours(table.colorOfTitle, "255,255,255", 50);
      const std::string light60 = BlendColours(table.colorOfTitle, "255,255,255", 60);
      const std::string dark20 = BlendColours(table.colorOfTitle, "0,0,0", 20);
      out += "<div width=100%  style='margin:0; padding-top:2; " +
             std::string(table.preferancePairTableName.empty() ? "padding:2;" : "padding-top:2;") +
             " background-color:RGB(" + titleDark + "); color:RGB(" + light50 + ");' ><center>";
      // With a preference pair table, the current mode is drawn as a tab and the other mode as a
      // link to switch.
      if (!table.preferancePairTableName.empty()) {
        const auto tab = [&](std::string_view word) {
          return "<span style='font-size:18; color:RGB(" + dark20 + "); background-color:RGB(" +
                 table.colorOfBg + "); border-color:RGB(" + dark20 +
                 "); border-style:solid; border-width:1; border-bottom-width:0; '>&nbsp;<b> " +
                 std::string(word) + "</b>&nbsp; </span> &nbsp;&nbsp ";
        };
        if (state.preferencesMode) {
          out += "<a href='#show_details_insetead_of_pref' style='color:RGB(" + light60 +
                 "); text-decoration:none;'> <b> " + std::string("פרטים"_he) +
                 "</b></a> &nbsp;&nbsp";
          out += tab("העדפות"_he);
        } else {
          out += tab("פרטים"_he);
          out += "<a href='#show_pref_insetead_of_details' style='color:RGB(" + light60 +
                 "); text-decoration:none;'> <b> " + std::string("העדפות"_he) +
                 "</b> </a> &nbsp;&nbsp | &nbsp;&nbsp;";
        }
      }
      if (!state.preferencesMode && table.allowPicture) {
        if (state.pictureShown)
          out += "<a href='#hide_picture' style='color:RGB(" + light60 +
                 "); text-decoration:none;'> <b> " + std::string("רק טקסט"_he) + "</b> </a>";
        else
          out += "<a href='#show_picture' style='color:RGB(" + light60 +
                 "); text-decoration:none;'> <b> " + std::string("תמונה"_he) + "</b> </a>";
        if (hasSubTables) out += " &nbsp;&nbsp | &nbsp;&nbsp;";
      }
      // Each link carries the sub-table's view index, its position and its build flag.
      // ParseZoomLink reads these back as "#open_sub_table=v,i,b".
      for (std::size_t i = 0; i < view.subTables.size(); ++i) {
        const SubTableDef& sub = view.subTables[i];
        if (i > 0) out += "&nbsp;&nbsp;|&nbsp;&nbsp;";
        out += Format("<a href='#open_sub_table=%d,%d,%d' style='color:RGB(", sub.viewIndex,
                      static_cast<int>(i), sub.buildRecom ? 1 : 0) +
               light50 + "); text-decoration:none;'>" + sub.name + "</a> ";
      }
      out += "</center></div>";
    }
  }

  const std::string bg2 = print ? "255,255,255" : table.colorOfBg2;
  const std::string bg = print ? "255,255,255" : table.colorOfBg;
  // With a picture, the text goes in the first cell of a two-cell table; the picture cell closes
  // it further down.
  if (withPicture) out += "<table width=100%><tbody><tr><td>";
  out += "<div dwidth=100% style='padding:8; text-align: justify; background-color:RGB(" + bg +
         ");'>\r\n";
  out += Format("<span style='font-size:%d;'>", bodySize);

  bool recomKeyNamed = false;
  const SharedKey* recomKey = nullptr;
  std::string wantedSection, currentSection;
  bool otherColour = false;  // the sections alternate, starting with the background colour
  // A page without a row lays out no fields.
  const std::size_t fieldCount = row.rowid >= 0 ? std::min(row.fields.size(), kMaxRowFields) : 0;
  for (std::size_t f = 0; f < fieldCount; ++f) {
    const auto& [name, value] = row.fields[f];
    // Shared keys are gathered before the shown test, so hidden and title fields yield keys too. A
    // key named for the recommendation column takes no field value.
    for (const SharedKey& key : view.sharedKeys) {
      if (page.sharedKeys.size() >= kMaxSharedKeyValues) break;
      if (key.localName == words::kRecomColumn) {
        recomKeyNamed = true;
        recomKey = &key;
      } else if (EqualsNoCase(key.localName, name)) {
        page.sharedKeys.emplace_back(key.commonName, value);
      }
    }
    // ShownColumn may record the preference text here, even though it returns no column.
    const ColumnDef* column = ShownColumn(table, name, page, value);
    if (!column) continue;
    // The prefix and section of a title field still apply, even though the field itself is skipped
    // below.
    if (!state.preferencesMode && !column->htmlPrefix.empty()) out += column->htmlPrefix;
    if (!column->newSection.empty()) wantedSection = column->newSection;
    bool isTitleField = false;
    for (const std::string& titleName : titleNames)
      if (EqualsNoCase(titleName, name)) isTitleField = true;
    if (isTitleField) continue;
    // Each change of section closes the current block and opens one in the other background
    // colour.
    if (wantedSection != currentSection) {
      currentSection = wantedSection;
      if (!state.preferencesMode) {
        otherColour = !otherColour;
        out += "</div>" + SectionDiv(otherColour ? bg2 : bg);
      }
    }

    std::string text = DecodeForDisplay(value, false);
    // The mark hook gets the value before DisplayText and date slashes change it.
    const std::string rawText = text;
    if (column->IsSpecial()) text = DisplayText(text, column->specialType);
    if (column->IsSpecial(SpecialType::Date) || column->IsSpecial(SpecialType::Alarm))
      text = DateSlashes(std::move(text));
    const bool multiLine = column->height > 1 && !text.empty();
    // In preferences mode, fields only feed the shared keys and the preference text; nothing of
    // them is written.
    if (state.preferencesMode) continue;
    // On the woman table, every text except the zerem column's is feminised.
    if (table.name == words::kWomanTable && column->name != words::kZeremColumn)
      text = MaleToFemale(text);
    text = EscapeHtml(text);
    // In a multi-line field, "|" separates items, each shown on its own line.
    if (multiLine) text = ReplaceAll(text, "|", ",<br>");

    if (multiLine) {
      out +=
          "<div width=100% style='margin-top:4; margin-bottom:4; padding:8; "
          "background-color:white;'>";
      out += "<span style='color:gray;'>" + column->disp + ": </span><b>" + text + "</b>";
      out += "</div>";
    } else {
      // The mark hook is optional; without it, nothing follows the value.
      const std::string mark = hooks.mark ? hooks.mark(column->name, rawText) : std::string();
      out += "\r\n<nobr><span style='color:RGB(" + table.colorOfFieldName + ");'>" +
             ReplaceAll(column->disp, "*", "") +
             ":</span> <span dir=ltr;\tstyle='dir=ltr; "
             "background-color:RGB(" +
             dataBox +
             "); border-style:solid; border-width:2; "
             "border-color:RGB(" +
             dataBox + "); '>&nbsp;<b>" + (text.empty() ? std::string("&nbsp;&nbsp;") : text) +
             "</b>&nbsp;</span>" + mark + "</nobr>&nbsp;&nbsp;" +
             Format("<span style='font-size:%d;'>&nbsp; </span>", gapSize) + column->htmlSuffix;
    }
  }
  // The recommendation key is added once, with the value "1", when a view key names that column.
  if (recomKeyNamed) page.sharedKeys.emplace_back(recomKey->commonName, "1");

  // The preferences block holds the summary hook's text for the recorded preference text. On
  // screen it is given a tall fixed height.
  if (state.preferencesMode) {
    out += print ? "<div width=100% style='padding:4; margin-top:4; margin-bottom:4; "
                   "background-color:white;'>"
                 : "<div width=100% style='height:2000; padding:4; margin-top:4; "
                   "margin-bottom:4; background-color:white;'>";
    out += "<span style='color:RGB(" + table.colorOfFieldName + ");'></span> ";
    if (hooks.summary) out += hooks.summary(page.preferenceText);
    out += "</div>";
  }
  out += "</div>";

  // The picture is looked for as "<table>_<rowid>.jpg" and then ".bmp" in the user's folder. If
  // neither is found, the table's missing-picture image from the program's Pics folder is used,
  // with a separate default for the woman table.
  if (withPicture) {
    const std::string missing =
        state.programFolder + "/Pics/" +
        (!table.missingPictureImage.empty() ? table.missingPictureImage
         : table.name == words::kWomanTable ? std::string("MissingPicture2.PNG")
                                            : std::string("MissingPicture1.PNG"));
    std::string file =
        Format("%s/%s_%d.jpg", state.userPicturesFolder.c_str(), table.name.c_str(), row.rowid);
    bool present = true;
    if (!CanRead(file)) {
      file =
          Format("%s/%s_%d.bmp", state.userPicturesFolder.c_str(), table.name.c_str(), row.rowid);
      if (!CanRead(file)) {
        file = missing;
        present = false;
      }
    }
    std::string commands;
    if (!print) {
      // The last command reads "change" for a found picture and "add" for the missing-picture
      // image.
      commands = "<small><a href='#hide_picture' style='color:black;'>" + std::string("הסתר"_he) +
                 "</a> &nbsp;&nbsp;<a href='#increase_picture' style='color:black;'>" +
                 std::string("הגדל"_he) +
                 "</a> &nbsp;&nbsp;<a href='#decrease_picture' style='color:black;'>" +
                 std::string("הקטן"_he) +
                 "</a> &nbsp;&nbsp;<a href='#change_picture' style='color:black;'>" +
                 std::string(present ? "שנה"_he : "הוסף"_he) + "</a>\t</small><br>";
    }
    const std::string src = EscapeHtml(file);
    const std::string img = Format(
        "<img src='%s' width=%d style='border-style:none; "
        "margin-top:3; margin-bottom:12; margin-right:12; "
        "style='background-color:white;'></img>",
        src.c_str(), state.pictureWidth);
    // Only a found picture links to "#open_picture=<table>_<rowid>".
    const std::string image =
        present ? Format(
                      "<a href='#open_picture=%s_%d' style='text-decoration:none; "
                      "border-size:0;'>",
                      table.name.c_str(), row.rowid) +
                      img + "</a>"
                : img;
    out += Format(
               "</td><td width=8></td><td align='left'  valign='top' width=%d "
               "style='padding-botton:10; background-color:RGB(%s); padding-left:14;'>",
               state.pictureWidth, dataBox.c_str()) +
           commands + image + "</td></tr></tbody></table>";
  }
  out += "</body></html>";
  return page;
}

namespace {

// The first row of sql as (column name, stored value) pairs; false when no row came.
bool ReadFirstRow(Dbase& db, const std::string& sql, RowFields& fields) {
  // Appends to fields without clearing them. A failed statement or no row gives false, and fields
  // is left untouched.
  Query query;
  std::vector<std::string> values, names;
  if (db.Execute(sql, &query, false) <= 0 || query.Fetch(values, &names) <= 0) return false;
  for (std::size_t i = 0; i < values.size(); ++i)
    fields.emplace_back(std::move(names[i]), std::move(values[i]));
  return true;
}

}  // namespace

// Empty when the row cannot be read.
std::string ZoomPlainTitle(Dbase& db, const TableDef& table, int rowid) {
  RowFields titleRow;
  if (!ReadFirstRow(db, ZoomTitleQuery(table, rowid), titleRow)) return {};
  return HtmlAsPlainText(ZoomTitleText(table, titleRow));
}

ZoomRow CurrentZoomRow(const ViewPage& page, Dbase& db) {
  ZoomRow row;
  if (page.CurrentRowid() < 0) return row;
  // The title is read also to confirm that the row still exists. The fields are taken from the
  // page, not read again.
  if (!ReadFirstRow(db, ZoomTitleQuery(page.Table(), page.CurrentRowid()), row.titleRow))
    return row;  // the row is gone: shown as no row
  row.rowid = page.CurrentRowid();
  row.fields = page.CurrentFields();
  return row;
}

// A failed details read is not checked: the row keeps its rowid with no fields.
ZoomRow ReadZoomRow(const ViewPage& page, Dbase& db, int rowid) {
  ZoomRow row;
  if (!ReadFirstRow(db, ZoomTitleQuery(page.Table(), rowid), row.titleRow)) return row;
  ReadFirstRow(db, ZoomDetailsQuery(page.Table(), page.QueryState().selectList, rowid), row.fields);
  row.rowid = rowid;
  return row;
}

// The panel number is written as eight hex digits: 26 gives "Zoom_0000001a.html".
std::string ZoomPageFileName(std::string_view tempFolder, uint32_t panelNumber) {
  return std::string(tempFolder) + Format("/Zoom_%08x.html", panelNumber);
}

bool WriteZoomPageFile(const std::string& path, std::string_view html) {
  // Written again at every row change; a page nothing is lost with needs no flush to disk.
  return WriteFileAtomically(path, html, Durability::Unsynced);
}

namespace {

// A decimal number of digits only, with an optional "-"; false for anything else or overflow.
bool ReadStrictInt(std::string_view text, int& value) {
  // At most nine digits are read, so the value always fits an int. Longer numbers are refused even
  // when they would fit. "" and "-" are refused, and "-0" reads as 0.
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 9) return false;
  long long n = 0;
  for (char c : text) {
    if (!IsDigit(c)) return false;
    n = n * 10 + (c - '0');
  }
  value = static_cast<int>(negative ? -n : n);
  return true;
}

bool IsNameChar(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

// Plain commands must match exactly; parameterised ones are parsed below.
std::optional<ZoomLink> ParseZoomLink(std::string_view link) {
  using Kind = ZoomLink::Kind;
  static constexpr std::pair<std::string_view, Kind> kPlain[] = {
      {"#zoom_plus", Kind::ZoomPlus},
      {"#zoom_minus", Kind::ZoomMinus},
      {"#edit_current", Kind::EditCurrent},
      {"#show_details_insetead_of_pref", Kind::ShowDetails},
      {"#show_pref_insetead_of_details", Kind::ShowPreferences},
      {"#show_picture", Kind::ShowPicture},
      {"#hide_picture", Kind::HidePicture},
      {"#increase_picture", Kind::IncreasePicture},
      {"#decrease_picture", Kind::DecreasePicture},
      {"#change_picture", Kind::ChangePicture},
  };
  ZoomLink result;
  for (const auto& [text, kind] : kPlain) {
    if (link == text) {
      result.kind = kind;
      return result;
    }
  }
  constexpr std::string_view kPicture = "#open_picture=";
  constexpr std::string_view kSubTable = "#open_sub_table=";
  if (link.starts_with(kPicture)) {
    const std::string_view name = link.substr(kPicture.size());
    // The last underscore splits the name, so a table name may contain underscores: "man_table_42"
    // gives table "man_table" and rowid 42.
    const std::size_t underscore = name.rfind('_');
    if (underscore == std::string_view::npos || underscore == 0) return std::nullopt;
    const std::string_view table = name.substr(0, underscore);
    const std::string_view rowid = name.substr(underscore + 1);
    for (char c : table)
      if (!IsNameChar(c)) return std::nullopt;
    // A negative rowid is refused here, although ReadStrictInt itself accepts a sign.
    if (rowid.starts_with('-') || !ReadStrictInt(rowid, result.pictureRowid)) return std::nullopt;
    result.kind = Kind::OpenPicture;
    result.pictureTable = std::string(table);
    return result;
  }
  if (link.starts_with(kSubTable)) {
    std::string_view rest = link.substr(kSubTable.size());
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
      // The first two numbers end at a comma and the third takes the rest: "3,0,1" gives view 3,
      // sub-table 0 and buildRecom true. Anything extra in the third part makes it fail.
      const std::size_t comma = i < 2 ? rest.find(',') : rest.size();
      if (comma == std::string_view::npos || !ReadStrictInt(rest.substr(0, comma), numbers[i]))
        return std::nullopt;
      rest = i < 2 ? rest.substr(comma + 1) : std::string_view();
    }
    // Indexes must not be negative, and the flag must be 0 or 1.
    if (numbers[0] < 0 || numbers[1] < 0 || (numbers[2] != 0 && numbers[2] != 1))
      return std::nullopt;
    result.kind = Kind::OpenSubTable;
    result.view = numbers[0];
    result.subTable = numbers[1];
    result.buildRecom = numbers[2] == 1;
    return result;
  }
  return std::nullopt;
}

}  // namespace qv
