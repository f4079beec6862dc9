// The SELECT statement of a data-view page: filter, restriction, join, alarms, importance and
// order, and the ORDER BY state that a click on a list header changes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/sql_dialect.h"

namespace qv {

class ConfigFile;
class TableDef;
struct ViewFilter;
struct OrderTerm;

// The program-wide toolbar toggles the statement depends on.
struct QueryToggles {
  bool showAlarms = false;
  std::string importanceMode = "1";  // "1", "2" or "ALL"
  bool sortByStar = false;
};

enum class SortMark { None, Ascending, Descending };

// The SELECT column list of a view: its RelevantColumns, or the table's default list.
std::string ViewSelectList(const ConfigFile& config, const std::string& viewSection,
                           const TableDef& table);
// The statement of one row of a view's table, selected by rowid, with the table's join:
// what a row is refreshed or zoomed with.
std::string RowStatement(const TableDef& table, const std::string& selectList, int rowid);

class ViewQuery {
 public:
  // Builds the statement of the page: takes selectList from the view's RelevantColumns (or the
  // table's default list), combines filterCondition, the page's restriction and the table's join,
  // adds the alarm and importance parts and the order, and keeps the pieces below. For a
  // database whose rows come in no lasting order the statement's order ends with the rowid.
  std::string BuildStatement(const ConfigFile& config, const std::string& viewSection,
                             const TableDef& table, const ViewFilter& restriction,
                             const std::string& filterCondition, const QueryToggles& toggles,
                             const SqlDialect& dialect = kSqliteDialect);
  // Sets the order for a header click (mode 0), ascending (1) or descending (2) by column; an
  // empty column sorts by rowid. Returns the mark the column's header gets. The caller then
  // builds the statement again.
  SortMark SortByColumn(const TableDef& table, const std::string& column, int mode);
  // Sets the order a page opens in, as a sort command on the first column would, with the
  // further columns after it. Nothing changes for no terms. Returns the first column's mark.
  SortMark SetInitialOrder(const TableDef& table, const std::vector<OrderTerm>& terms);
  // Back to no order at all, as before the first sort.
  void ResetOrder();

  std::string orderBy;
  std::string lastSortColumn = "?";
  bool sortAscending = false;
  SortMark sortMark = SortMark::None;  // the mark the header of lastSortColumn shows
  // Pieces of the last statement, reused by other commands; selectList is also what a row of
  // the page is read with (RowStatement).
  std::string selectList, currentWhere, filterCondition, joinCondition, restrictionCondition,
      alarmCondition, importanceCondition, currentOrder;
};

}  // namespace qv
