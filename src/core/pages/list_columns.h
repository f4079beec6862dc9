// Which result columns of a view's statement the data list shows, and how each value is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class TableDef;
struct ColumnDef;

struct ListColumn {
  int resultIndex = -1;  // position in the statement's result
  std::string name;      // the result column's name (sorting, saved widths)
  std::string header;    // Disp, or RowIdColumnTitle for the rowid
  int width = 0;         // at most 150; the rowid column's RowIdColumnWidth
  const ColumnDef* def = nullptr;
  bool isRowid = false;
};

struct ListLayout {
  int rowidIndex = -1, starIndex = -1, crtimeIndex = -1, modtimeIndex = -1;
  std::vector<ListColumn> columns;
};

// The shown columns for a result with these column names: crtime, modtime and star never;
// rowid only when the table gives it a width; others only with a definition that is not hidden
// and not kept out of the list (Col%d_InList=0).
ListLayout BuildListLayout(const TableDef& table, const std::vector<std::string>& resultNames);
// The text a list cell shows for a stored value.
std::string ShownValue(const TableDef& table, const ListColumn& column, const std::string& stored);
// The same into out, reusing its buffer: the list shows every cell of every row.
void ShownValue(const TableDef& table, const ListColumn& column, std::string_view stored,
                std::string& out);

}  // namespace qv
