// One open data view without a window: its table, filter inputs, statement, rows held as shown
// cells, list layout, sort order, current row and the shared keys that row records. The list,
// filter and zoom panels of the program are thin views of it; the tool and the tests drive it
// the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pages/filter_condition.h"
#include "pages/list_columns.h"
#include "pages/view_query.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv {

class ConfigFile;
class Dbase;

// The shown texts of a list, row after row, in one buffer. Most shown cells are a few bytes
// long, so a cell costs its text and a one-byte length (two from 128 bytes on) and a row one
// offset: a list of 100,000 rows stays within a small multiple of its text.
class CellStore {
 public:
  void Clear(std::size_t columns);
  void AppendCell(std::string_view text);  // the next cell of the row being filled
  // Puts cells (one per column) in place of row's: the new texts go to the end of the buffer,
  // the old ones stay unused until the next load.
  void ReplaceRow(std::size_t row, const std::vector<std::string>& cells);
  // All rows are in: gives back the room the buffers reserved while growing.
  void Finish();
  std::size_t RowCount() const { return columns_ ? cells_ / columns_ : 0; }
  std::size_t ColumnCount() const { return columns_; }
  // Walks the row's cells before column: a row has tens of cells, read only for those shown.
  std::string_view Cell(std::size_t row, std::size_t column) const;
  // The bytes the store holds, reserved room included.
  std::size_t HeldBytes() const;

 private:
  std::size_t columns_ = 0, cells_ = 0;
  std::string data_;                 // per cell: its length (7 bits a byte, low first), its text
  std::vector<uint32_t> rowStarts_;  // where each row's first cell begins in data_
};

class ViewPage {
 public:
  ViewPage() = default;
  // The filter inputs point into the table definition: a page moves, it is never copied.
  ViewPage(const ViewPage&) = delete;
  ViewPage& operator=(const ViewPage&) = delete;
  ViewPage(ViewPage&&) = default;
  ViewPage& operator=(ViewPage&&) = default;

  // Opens a data view on db: reads its table (and, for a person table, the opposite one), parses
  // its filter template and prepares the inputs. A view whose section names no table is told
  // to the user and opened without one (the page then shows nothing); returns false for it and
  // for a view that is no data view. The view's OrderBy setting, when valid, is the page's
  // first order, as if sorted by it; opened again, the page keeps a sort made since.
  bool Open(const ConfigFile& config, Dbase& db, const ViewDef& view);

  // The next Open shows the page in view viewSection's order (its OrderBy, else the table's own
  // order) when that is another view than the one whose order it shows now, dropping a sort made
  // since: a page reused to show another view of its table shows it as that view is ordered.
  void TakeOrderOf(std::string_view viewSection);

  const ViewDef& View() const { return view_; }
  const TableDef& Table() const { return table_; }
  // The opposite person table of a man or woman page, else nullptr.
  const TableDef* OppositeTable() const { return opposite_ ? &*opposite_ : nullptr; }
  bool HasTable() const { return !table_.name.empty(); }
  // The title above the list and of its printed report: the restriction's caption, else the
  // view's name; "^" shows as an apostrophe and the <small> marks of a caption are dropped.
  std::string UpperTitle() const;

  // The filter inputs and what is typed into each (Windows-1255, one per input, in order).
  // Reads the row rowid again as the page's statement reads it (after a record was saved):
  // a listed row shows its new values, a new one is added at the end. Its index, or -1 when
  // the row cannot be read (it stays as it was).
  int RefreshRow(int rowid);

  const std::vector<FilterInput>& FilterInputs() const { return filter_.inputs; }
  // Whether the view has a filter at all: one of fixed conditions still gets its panel.
  bool HasFilter() const { return !filter_.tokens.empty(); }
  // Types value into the input titled title; false when the view has no such input.
  bool SetFilterText(std::string_view title, std::string value);
  void ClearFilterTexts();
  // The entries of the drop-down of the filter input at index: an empty first entry (no
  // value), then the items of its column (an SqlList's query run on the page's database, a
  // List's whole text, separators included), feminine on the woman table's page. Empty for an
  // input that is no list.
  std::vector<std::string> FilterListEntries(std::size_t index) const;

  // The program-wide toolbar toggles this page's statement uses.
  void SetToggles(const QueryToggles& toggles) { toggles_ = toggles; }
  // Orders by column as a header click (mode 0), ascending (1) or descending (2) would; the
  // caller runs the query again. Returns the header's mark.
  SortMark SortByColumn(const std::string& column, int mode);

  // The statement the page runs for its filter, restriction, toggles and order.
  std::string Statement();
  // Builds and runs the statement and holds its rows as shown cells. The previously current
  // row stays current when it is still listed; the restriction's row to select is taken after
  // the first load only. Returns false when the statement failed (the list is then empty and
  // LastError says why).
  bool RunQuery();
  // Whether the last RunQuery selected the restriction's row.
  bool SelectedRestrictionRow() const { return selectedRestrictionRow_; }
  const std::string& LastError() const { return lastError_; }
  const ViewQuery& QueryState() const { return query_; }
  const std::string& LastStatement() const { return lastStatement_; }

  // The listed rows.
  const ListLayout& Layout() const { return layout_; }
  int RowCount() const { return static_cast<int>(rowids_.size()); }
  int ShownColumnCount() const { return static_cast<int>(layout_.columns.size()); }
  // The shown text of a cell, Windows-1255.
  std::string_view Cell(int row, int column) const;
  int Rowid(int row) const;
  int Star(int row) const;
  // The row listing rowid, or -1.
  int FindRowid(int rowid) const;
  // The bytes the listed rows hold (cells, rowids and stars, reserved room included).
  std::size_t HeldBytes() const;

  // The current row: its place in the list (-1 when none, or when it is not listed), its rowid
  // (-1 when none) and its fields as the view's select list reads them.
  int CurrentRow() const { return currentRow_; }
  int CurrentRowid() const { return currentRowid_; }
  // Makes row current (-1 for none): reads its fields by rowid and records its shared keys.
  // False when the row is out of range or the database no longer has it.
  bool SetCurrentRow(int row);
  // Makes the listed row with this rowid current; false when it is not listed.
  bool SelectRowid(int rowid);
  // Makes the row with this rowid current whether the list shows it or not, as a page opened on
  // a given row does; false when the database has no such row.
  bool MakeRowidCurrent(int rowid);
  const RowFields& CurrentFields() const { return currentFields_; }
  const SharedKeyValues& SharedKeys() const { return sharedKeys_; }
  // The restriction of the page of the view's sub-table index opened from the current row;
  // nullopt when there is no such sub-table.
  std::optional<ViewFilter> SubTableFilter(std::size_t index) const;

 private:
  void ReadTables();
  // Reads the fields of the row rowid in place of the current ones and records its shared keys;
  // false when there is none.
  bool LoadCurrentFields(int rowid);

  const ConfigFile* config_ = nullptr;
  Dbase* db_ = nullptr;
  ViewDef view_;
  TableDef table_;
  std::optional<TableDef> opposite_;
  FilterTemplate filter_;
  std::vector<std::string> typed_;
  QueryToggles toggles_;
  ViewQuery query_;
  std::string orderSection_;  // the view whose order the page shows
  std::string selectList_;
  std::string lastStatement_, lastError_;
  bool selectedRestrictionRow_ = false;

  ListLayout layout_;
  CellStore cells_;
  std::vector<int> rowids_, stars_;
  int currentRow_ = -1, currentRowid_ = -1;
  RowFields currentFields_;
  SharedKeyValues sharedKeys_;
};

}  // namespace qv
