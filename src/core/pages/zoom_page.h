// The zoom panel's page: the HTML text (Windows-1255) that shows one row of a data view with its
// title band, link bar, sections, picture and preference marks; its file in the temporary
// folder; and the link commands the page offers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv {

class Dbase;
class ViewPage;

// What the panel remembers between writes and the program-wide settings the page follows.
struct ZoomPageState {
  bool preferencesMode = false;  // the preference summary instead of the fields
  bool pictureShown = false;
  int pictureWidth = 150;     // 150..400, in steps of 50
  int zoomZoom = 100;         // the ZoomZoom setting, percent
  bool printMode = false;     // written for the printable report: no commands, white sections
  std::string titlePrefix;    // the table's HtmlZoomTitlePrefix
  std::string titleTemplate;  // a sub-table page's title, "{SQL}" standing for the title text
  std::string userPicturesFolder;
  std::string programFolder;  // its Pics folder holds the missing-picture images
};

// The preference layer sits above the pages: the page asks it through these, and shows neither
// marks nor a summary when they are not given.
struct ZoomPreferenceHooks {
  // The mark beside a value (square form): column name, the value's text before escaping.
  std::function<std::string(std::string_view column, std::string_view text)> mark;
  // The summary of the shown person's preference text (no page, the table, with ranges).
  std::function<std::string(std::string_view preferenceText)> summary;
};

// The row to show: rowid -1 (or any negative) shows no row. titleRow is the first row of
// ZoomTitleQuery, fields the first row of ZoomDetailsQuery, both (column name, stored value).
struct ZoomRow {
  int rowid = -1;
  RowFields titleRow;
  RowFields fields;
};

// What a write leaves besides the text: the title text (also the page's caption texts), the
// shown person's preference text and its column, and the shared keys the row records for its
// sub-tables.
struct ZoomPage {
  std::string html;
  std::string titleText;
  std::string preferenceText, preferenceColumn;
  SharedKeyValues sharedKeys;
};

// The fields of the title: the table's TextualIdFields, each name replaced by the SelectExpr of
// its column, joined with ",".
std::string ZoomTitleFields(const TableDef& table);
std::string ZoomTitleQuery(const TableDef& table, int rowid);
std::string ZoomDetailsQuery(const TableDef& table, std::string_view selectList, int rowid);
// The title text of a title row: the field texts joined by blanks, runs of digits in "(" ")".
std::string ZoomTitleText(const TableDef& table, const RowFields& titleRow);

// The title of the row rowid of table as its zoom page names it, in plain text (for a question
// or a window title); empty when the row cannot be read.
std::string ZoomPlainTitle(Dbase& db, const TableDef& table, int rowid);

// The page of row in a page of view on table.
ZoomPage BuildZoomPage(const TableDef& table, const ViewDef& view, const ZoomRow& row,
                       const ZoomPageState& state, const ZoomPreferenceHooks& hooks);
// The row the page's current row shows: its fields as the page read them and its title row
// read from db. A page without a current row gives rowid -1.
ZoomRow CurrentZoomRow(const ViewPage& page, Dbase& db);
// Any row of the page's table, its title row and its fields both read from db as the page
// reads its rows. A row that is gone gives rowid -1.
ZoomRow ReadZoomRow(const ViewPage& page, Dbase& db, int rowid);

// "<temp folder>/Zoom_%08x.html": panelNumber tells the live panels' files apart.
std::string ZoomPageFileName(std::string_view tempFolder, uint32_t panelNumber);
// Writes the page text over path atomically; false (the file untouched) when that fails.
bool WriteZoomPageFile(const std::string& path, std::string_view html);

// A link of the page, read from its text after the last "#" (the "#" included).
struct ZoomLink {
  enum class Kind {
    ZoomPlus,
    ZoomMinus,
    EditCurrent,
    ShowDetails,
    ShowPreferences,
    ShowPicture,
    HidePicture,
    IncreasePicture,
    DecreasePicture,
    ChangePicture,
    OpenPicture,   // pictureTable, pictureRowid
    OpenSubTable,  // view, subTable, buildRecom
  };
  Kind kind = Kind::EditCurrent;
  std::string pictureTable;
  int pictureRowid = 0;
  int view = 0, subTable = 0;
  bool buildRecom = false;
};
// The command of a link, or nullopt for a link that is not the zoom panel's or is malformed:
// "#open_sub_table=" needs three decimal numbers "V,S,R" (V and S not negative, R 0 or 1) and
// nothing else; "#open_picture=" needs "<table>_<rowid>" with a table name of letters, digits and
// "_" and a rowid of digits, so that it cannot name any other file.
std::optional<ZoomLink> ParseZoomLink(std::string_view link);

}  // namespace qv
