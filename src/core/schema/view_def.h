// View definitions: the descriptor a page is made from, sub-tables, shared keys, the views
// opened at start and the views the reports go through.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class ConfigFile;
class Dbase;
class TableDef;

// The restriction, title and flags that travel with a page opened from another page.
struct ViewFilter {
  std::string condition;  // WHERE condition restricting the page, empty for none
  int selectRowid = -1;   // row to select after the first load, -1 for none
  std::string title;      // replaces the tab's upper title when not empty
  bool showHiddenTwo = false;
  bool disableShowAll = false;
  // The father row of a sub-table page, -1 for none: a record added on the page is linked to it.
  int fatherRowid = -1;
};

struct SubTableDef {
  int viewIndex = -1;
  bool disableFilterBySharedKey = false;
  bool clearFilteredOnChange = false;
  bool buildRecom = false;
  std::string titleFormat;  // at most 255 characters
  std::string name;         // at most 255 characters
  bool disableShowAllButton = false;
};

struct SharedKey {
  std::string commonName, localName;
  int usage = 0;  // 0 carried only, 1 a rowid to select, 2 restricts the page
};

enum class PageKind {
  None = 0,
  WhatToDo = 1,
  Home = 2,
  DataView = 3,
  SqlConsole = 4,
  Reports = 5,
  PrintReport = 6
};

struct ViewDef {
  static constexpr std::size_t kMaxSubTables = 8;
  static constexpr std::size_t kMaxSharedKeys = 16;
  // Views read: View_0 to View_99, the sections a view can be named by; start-up appends the
  // printable reports view after them.
  static constexpr int kMaxViews = 100;
  // Entries of section AutoLoad read: one for each view there can be.
  static constexpr int kMaxAutoLoad = kMaxViews;

  PageKind kind = PageKind::None;
  std::string title;
  bool hasCloseButton = true;
  bool makesPage = false;
  std::string section;
  int viewIndex = -1;
  std::string viewId;
  std::string tableSection;
  std::string columnsSection;
  ViewFilter filter;
  std::string name;
  int type = 0;
  std::vector<SubTableDef> subTables;
  std::vector<SharedKey> sharedKeys;
};

// One column of the order a view's page opens in.
struct OrderTerm {
  std::string column;  // as the table defines it
  bool ascending = true;
};

// Reads a view's OrderBy setting: "Column [asc|desc]", comma-separated for several, each a
// column of table (its name in any case; asc when no direction is written). A blank setting
// is no order. False, with why in error, for anything else: the setting never reaches a
// statement as typed, only the table's own column names and the two directions do.
bool ParseViewOrder(std::string_view setting, const TableDef& table, std::vector<OrderTerm>& terms,
                    std::string* error);

// What OpenView needs of the main window.
class ViewHost {
 public:
  virtual ~ViewHost() = default;
  // Selects the tab that already shows the view, when pages open only once, giving it the new
  // restriction (a fresh one when filter is null); true if it did.
  virtual bool SelectOpenView(int viewIndex, const ViewFilter* filter) = 0;
  // Selects the SQL console page when one is open; true if it did.
  virtual bool SelectSqlConsole() = 0;
  // Makes the tab and page of the descriptor.
  virtual void CreatePage(const ViewDef& view) = 0;
};

// ViewsSize, held to the views the program reads and the printable reports view.
int ViewCount(const ConfigFile& config);

// Reads view viewIndex into out. closeChoice: 0 no close button, 1 one, 2 as configured.
// False (after telling the user) when a sub-table names a ViewId no view has.
bool ReadViewDef(const ConfigFile& config, int viewIndex, const ViewFilter* filter, int closeChoice,
                 std::string_view title, ViewDef& out);
// Opens a view as a page of host: selects it when it is open already, else reads it and hands
// it over. False when nothing new was handed over.
bool OpenView(const ConfigFile& config, ViewHost& host, int viewIndex, const ViewFilter* filter,
              int closeChoice, std::string_view title);

// "View_%d" for 0..99 to its number, -1 when none matches exactly.
int FindViewBySection(std::string_view section);
// Local name and usage of the shared key commonName in a view section; ("", 0) when none.
std::pair<std::string, int> LookupSharedKey(std::string_view commonName, const ConfigFile& config,
                                            std::string_view viewSection);
// The (column name, value) pairs of one row, as its statement returns them.
using RowFields = std::vector<std::pair<std::string, std::string>>;
// The (common name, value) pairs of the shared keys of a page's current row.
using SharedKeyValues = std::vector<std::pair<std::string, std::string>>;

// The shared keys recorded for the current row of a page of view: the (common name, value) of
// every shared key whose local column is among the row's fields (at most 16). A key on "Recom"
// names the recommendation key: it is recorded last, with the value 1, so that a
// recommendation page shows the persons the last pass marked.
SharedKeyValues RecordSharedKeys(const ViewDef& view, const RowFields& row);
// The restriction of a sub-table page opened from the father's current row: shared keys of
// usage 1 select a row, of usage 2 restrict; the title fills {field} from fatherRow.
ViewFilter BuildSubTableFilter(const ConfigFile& config, const SharedKeyValues& fatherKeys,
                               const SubTableDef& subTable, std::string_view subViewSection,
                               const RowFields& fatherRow);

struct AutoLoadEntry {
  int viewIndex;
  int closeChoice;  // 0 no close button, 1 one, 2 as the view says
};
// The views of section AutoLoad that exist, in order.
std::vector<AutoLoadEntry> AutoLoadList(const ConfigFile& config);
// Opens the AutoLoad views. Returns ShowWhatToDoDialog (default 1): whether the what-to-do tab
// stays.
bool AutoLoadViews(const ConfigFile& config, ViewHost& host);

struct MenuView {
  std::string section, name, tableName;
  bool autoLoaded;
};
// The views the reports go through: the auto-loaded ones, then (when ShowWhatToDoDialog is
// set) every visible view of a table not listed yet.
std::vector<MenuView> ListMenuViews(const ConfigFile& config);

}  // namespace qv
