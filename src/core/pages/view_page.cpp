// One open data view without a window.
#include "pages/view_page.h"

#include <cassert>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "values/column_types.h"

namespace qv {

// ---- CellStore ----

void CellStore::Clear(std::size_t columns) {
  // Clear(0) leaves the store without columns, so AppendCell must not be called until Clear has
  // been given the shown column count.
  columns_ = columns;
  cells_ = 0;
  data_.clear();
  rowStarts_.clear();
}

void CellStore::AppendCell(std::string_view text) {
  assert(columns_ > 0);
  // A row starts whenever the cell count reaches a multiple of the column count. rowStarts_ holds
  // the byte offset of each row's first cell, limited to 32 bits.
  if (cells_ % columns_ == 0) {
    assert(data_.size() <= UINT32_MAX);
    rowStarts_.push_back(static_cast<uint32_t>(data_.size()));
  }
  std::size_t length = text.size();
  // Each cell is written as a length prefix, seven bits per byte with the low bits first and the
  // high bit set on every byte but the last, followed by the text. A length of 300 gives 0xAC
  // 0x02, and a length under 128 takes one byte.
  for (; length >= 0x80; length >>= 7) data_.push_back(static_cast<char>((length & 0x7f) | 0x80));
  data_.push_back(static_cast<char>(length));
  data_.append(text);
  ++cells_;
}

// The new cells are appended at the end of data_ and the row's start is pointed there. The row's
// earlier bytes stay in data_ until the next Clear.
void CellStore::ReplaceRow(std::size_t row, const std::vector<std::string>& cells) {
  assert(row < RowCount() && cells.size() == columns_);
  const std::size_t cellsBefore = cells_;
  const std::size_t start = data_.size();
  cells_ = 0;  // AppendCell starts a row: its start is then taken back for row
  for (const std::string& cell : cells) AppendCell(cell);
  // Setting cells_ to zero made the first AppendCell push a new row start. That start is dropped
  // here and written into row's slot instead, and restoring cells_ keeps later appends aligned
  // with rows.
  rowStarts_.pop_back();
  assert(start <= UINT32_MAX);
  rowStarts_[row] = static_cast<uint32_t>(start);
  cells_ = cellsBefore;
}

// Releases spare capacity once loading is done; RefreshRow may still append afterwards.
void CellStore::Finish() {
  data_.shrink_to_fit();
  rowStarts_.shrink_to_fit();
}

// A cell is reached by walking the length prefixes from its row's start, so reading column c skips
// c earlier cells.
std::string_view CellStore::Cell(std::size_t row, std::size_t column) const {
  assert(column < columns_ && row < RowCount());
  std::size_t at = rowStarts_[row];
  for (std::size_t c = 0;; ++c) {
    std::size_t length = 0;
    for (int shift = 0;; shift += 7) {
      const auto byte = static_cast<unsigned char>(data_[at++]);
      length |= static_cast<std::size_t>(byte & 0x7f) << shift;
      if (byte < 0x80) break;
    }
    if (c == column) return std::string_view(data_).substr(at, length);
    at += length;
  }
}

// Counts capacity rather than size, which is the memory the store actually holds.
std::size_t CellStore::HeldBytes() const {
  return data_.capacity() + rowStarts_.capacity() * sizeof(uint32_t);
}

// ---- ViewPage ----

bool ViewPage::Open(const ConfigFile& config, Dbase& db, const ViewDef& view) {
  // Only pointers to config and db are kept, so both must outlive the page.
  config_ = &config;
  db_ = &db;
  view_ = view;
  if (view_.kind != PageKind::DataView) return false;
  ReadTables();
  if (!HasTable()) return false;
  filter_ = ParseFilterTemplate(config.GetString(view_.section, "Filter"));
  PrepareFilterInputs(filter_, table_);
  // One typed text per input, kept in input order as CollectFilterValues expects.
  typed_.assign(filter_.inputs.size(), std::string());
  // The order the page opens in, when the view sets one (start-up has told a refused one). A
  // page opened again for a new restriction keeps an order the user chose.
  if (orderSection_.empty()) orderSection_ = view_.section;
  std::vector<OrderTerm> order;
  // The OrderBy of orderSection_ is applied only while the query's last sort column still has its
  // default value, and only when ParseViewOrder accepts it.
  if (query_.lastSortColumn == ViewQuery().lastSortColumn &&
      ParseViewOrder(config.GetString(orderSection_, "OrderBy"), table_, order, nullptr))
    query_.SetInitialOrder(table_, order);
  return true;
}

// Passing the section already in use keeps the current order. Any other section drops the current
// order and becomes the one Open reads OrderBy from.
void ViewPage::TakeOrderOf(std::string_view viewSection) {
  if (viewSection == orderSection_) return;
  orderSection_ = std::string(viewSection);
  query_.ResetOrder();
}

// Carets are shown as apostrophes and <small> tags are dropped, so "a^b<small>x</small>" becomes
// "a'bx".
std::string ViewPage::UpperTitle() const {
  const std::string& caption = view_.filter.title.empty() ? view_.title : view_.filter.title;
  const std::string title = ReplaceAll(caption, "^", "'");
  return ReplaceAll(ReplaceAll(title, "<small>", ""), "</small>", "");
}

// Both definitions are reset first, so a missing DbName leaves table_ empty and opposite_ unset.
void ViewPage::ReadTables() {
  table_ = TableDef();
  opposite_.reset();
  const std::string tableName = config_->GetString(view_.section, "DbName");
  if (tableName.empty()) {
    AskUser("", "Missing 'DbName definition not found on Action '%s'!", view_.section.c_str());
    return;
  }
  table_.Read(*config_, tableName, view_.filter.showHiddenTwo);
  // A table that has an opposite person table also reads that table's definition, with the same
  // hidden setting.
  if (const std::string_view other = words::OppositePersonTable(tableName); !other.empty()) {
    opposite_.emplace();
    opposite_->Read(*config_, other, view_.filter.showHiddenTwo);
  }
}

// Returns false when no input has this exact title.
bool ViewPage::SetFilterText(std::string_view title, std::string value) {
  for (std::size_t i = 0; i < filter_.inputs.size(); ++i) {
    if (filter_.inputs[i].title != title) continue;
    typed_[i] = std::move(value);
    return true;
  }
  return false;
}

void ViewPage::ClearFilterTexts() {
  typed_.assign(filter_.inputs.size(), std::string());
}

// The entries begin with an empty string, followed by the column's list items; for the woman table
// these are in feminine form.
std::vector<std::string> ViewPage::FilterListEntries(std::size_t index) const {
  if (index >= filter_.inputs.size()) return {};
  const FilterInput& input = filter_.inputs[index];
  if (input.kind != FilterInputKind::List || !input.columnDef) return {};
  const ColumnDef& column = *input.columnDef;
  // A filter offers every item, those a form lists below its separator too.
  std::vector<std::string> items;
  // An SqlList column needs the database for its items, so without one it offers only the empty
  // entry.
  if (column.baseType != BaseType::SqlList)
    items = ListItems(column.list, db_, false);
  else if (db_)
    items = QueryListItems(column.list, *db_);
  std::vector<std::string> entries{""};
  const bool feminine = table_.name == words::kWomanTable;
  for (std::string& item : items)
    entries.push_back(feminine ? MaleToFemale(item) : std::move(item));
  return entries;
}

SortMark ViewPage::SortByColumn(const std::string& column, int mode) {
  return query_.SortByColumn(table_, column, mode);
}

// The condition is rebuilt from the typed texts on every call. The SQLite dialect is used when
// there is no database.
std::string ViewPage::Statement() {
  const std::string condition =
      BuildFilterCondition(filter_.tokens, CollectFilterValues(filter_.inputs, typed_, table_.name),
                           DateInputTitles(filter_.inputs));
  lastStatement_ = query_.BuildStatement(*config_, view_.section, table_, view_.filter, condition,
                                         toggles_, db_ ? db_->Dialect() : kSqliteDialect);
  return lastStatement_;
}

// The current rowid is taken before everything is cleared, so that record is selected again after
// the reload if it is still in the result.
bool ViewPage::RunQuery() {
  const int keptRowid = CurrentRowid();
  const std::string sql = Statement();
  lastError_.clear();
  rowids_.clear();
  stars_.clear();
  layout_ = ListLayout();
  cells_.Clear(0);
  SetCurrentRow(-1);

  Query rows;
  // A return of zero or less counts as failure. The error text is taken from the query, then from
  // the database, then from a fixed message.
  if (db_->Execute(sql, &rows, false) <= 0) {
    lastError_ = rows.ErrorText();
    if (lastError_.empty()) lastError_ = db_->LastError();
    if (lastError_.empty()) lastError_ = "the statement selects no column";
    return false;
  }
  layout_ = BuildListLayout(table_, rows.ColumnNames());
  cells_.Clear(layout_.columns.size());
  // Only what the list shows is read: the rowid, the star and the shown columns.
  std::vector<bool> wanted(static_cast<std::size_t>(rows.ColumnCount()), false);
  for (const int index : {layout_.rowidIndex, layout_.starIndex})
    if (index >= 0) wanted[static_cast<std::size_t>(index)] = true;
  for (const ListColumn& c : layout_.columns)
    wanted[static_cast<std::size_t>(c.resultIndex)] = true;
  std::vector<std::string> row;
  std::string cell;
  while (rows.Fetch(row, wanted) > 0) {
    // field reads a recorded position as a decimal number, or gives 0 when the result lacks that
    // column.
    const auto field = [&](int index) {
      return index < 0 ? 0 : ReadDecimal(row[static_cast<std::size_t>(index)]);
    };
    rowids_.push_back(field(layout_.rowidIndex));
    stars_.push_back(field(layout_.starIndex));
    for (const ListColumn& c : layout_.columns) {
      assert(c.resultIndex >= 0 && static_cast<std::size_t>(c.resultIndex) < row.size());
      // cell is reused for every value so its buffer is not allocated again each time.
      ShownValue(table_, c, row[static_cast<std::size_t>(c.resultIndex)], cell);
      cells_.AppendCell(cell);
    }
  }
  if (const std::string error = rows.ErrorText(); !error.empty()) {
    // A statement that fails half-way shows nothing rather than a part that looks whole.
    lastError_ = error;
    rowids_.clear();
    stars_.clear();
    cells_.Clear(layout_.columns.size());
    return false;
  }
  cells_.Finish();
  rowids_.shrink_to_fit();
  stars_.shrink_to_fit();

  // A restriction's selectRowid takes precedence over the kept rowid. It is cleared so that later
  // reloads keep the user's selection instead.
  selectedRestrictionRow_ = view_.filter.selectRowid != -1;
  if (selectedRestrictionRow_) {
    SelectRowid(view_.filter.selectRowid);
    view_.filter.selectRowid = -1;  // it applies to the first load only
  } else if (keptRowid != -1) {
    SelectRowid(keptRowid);
  }
  return true;
}

// Reads one row again by rowid with the current select list and rebuilds its shown cells. A listed
// row is replaced in place, and an unlisted one is appended. Returns its index, or -1 when there
// is no layout, the row cannot be read, or the result is too short for a shown column.
int ViewPage::RefreshRow(int rowid) {
  if (!HasTable() || layout_.columns.empty() || query_.selectList.empty()) return -1;
  Query query;
  std::vector<std::string> row;
  if (db_->Execute(RowStatement(table_, query_.selectList, rowid), &query, false) <= 0 ||
      query.Fetch(row) <= 0)
    return -1;
  std::vector<std::string> cells(layout_.columns.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const ListColumn& c = layout_.columns[i];
    if (static_cast<std::size_t>(c.resultIndex) >= row.size()) return -1;
    ShownValue(table_, c, row[static_cast<std::size_t>(c.resultIndex)], cells[i]);
  }
  const int star =
      layout_.starIndex < 0 ? 0 : ReadDecimal(row[static_cast<std::size_t>(layout_.starIndex)]);
  int index = FindRowid(rowid);
  if (index >= 0) {
    cells_.ReplaceRow(static_cast<std::size_t>(index), cells);
    stars_[static_cast<std::size_t>(index)] = star;
  } else {
    for (const std::string& cell : cells) cells_.AppendCell(cell);
    rowids_.push_back(rowid);
    stars_.push_back(star);
    index = RowCount() - 1;
  }
  // When the refreshed row is the current one, its field values are read again too.
  if (index == currentRow_) LoadCurrentFields(rowid);
  return index;
}

std::string_view ViewPage::Cell(int row, int column) const {
  assert(row >= 0 && row < RowCount() && column >= 0 && column < ShownColumnCount());
  return cells_.Cell(static_cast<std::size_t>(row), static_cast<std::size_t>(column));
}

std::size_t ViewPage::HeldBytes() const {
  return cells_.HeldBytes() + (rowids_.capacity() + stars_.capacity()) * sizeof(int);
}

int ViewPage::Rowid(int row) const {
  assert(row >= 0 && row < RowCount());
  return rowids_[static_cast<std::size_t>(row)];
}

int ViewPage::Star(int row) const {
  assert(row >= 0 && row < RowCount());
  return stars_[static_cast<std::size_t>(row)];
}

// Linear search; the first row holding this rowid wins.
int ViewPage::FindRowid(int rowid) const {
  for (std::size_t i = 0; i < rowids_.size(); ++i)
    if (rowids_[i] == rowid) return static_cast<int>(i);
  return -1;
}

// The state is cleared first, so a failed load leaves no row current.
bool ViewPage::SetCurrentRow(int row) {
  currentRow_ = currentRowid_ = -1;
  currentFields_.clear();
  sharedKeys_.clear();
  if (row == -1) return true;
  if (row < 0 || row >= RowCount() || !LoadCurrentFields(Rowid(row))) return false;
  currentRow_ = row;
  return true;
}

bool ViewPage::SelectRowid(int rowid) {
  const int row = FindRowid(rowid);
  return row >= 0 && SetCurrentRow(row);
}

// Unlike SelectRowid, this makes the record current even when the list does not hold it, in which
// case currentRow_ becomes -1.
bool ViewPage::MakeRowidCurrent(int rowid) {
  SetCurrentRow(-1);
  if (!LoadCurrentFields(rowid)) return false;
  currentRow_ = FindRowid(rowid);
  return true;
}

// Pairs each fetched value with its result name and recomputes sharedKeys_, which SubTableFilter
// relies on.
bool ViewPage::LoadCurrentFields(int rowid) {
  // The select list is the view's own even before the first query.
  if (query_.selectList.empty())
    query_.selectList = ViewSelectList(*config_, view_.section, table_);
  Query query;
  std::vector<std::string> values, names;
  if (db_->Execute(RowStatement(table_, query_.selectList, rowid), &query, false) <= 0 ||
      query.Fetch(values, &names) <= 0)
    return false;
  currentRowid_ = rowid;
  // A row read again (after a save) replaces what was read before.
  currentFields_.clear();
  for (std::size_t i = 0; i < values.size(); ++i)
    currentFields_.emplace_back(std::move(names[i]), std::move(values[i]));
  sharedKeys_ = RecordSharedKeys(view_, currentFields_);
  return true;
}

// The filter is built from the current record's fields and shared keys, so a current record should
// be loaded first. The sub-table's view section is "View_" followed by its view index.
std::optional<ViewFilter> ViewPage::SubTableFilter(std::size_t index) const {
  if (index >= view_.subTables.size()) return std::nullopt;
  const SubTableDef& sub = view_.subTables[index];
  ViewFilter filter = BuildSubTableFilter(*config_, sharedKeys_, sub,
                                          Format("View_%d", sub.viewIndex), currentFields_);
  filter.fatherRowid = CurrentRowid();
  return filter;
}

}  // namespace qv
