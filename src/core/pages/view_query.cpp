// The SELECT statement of a data-view page.
#include "pages/view_query.h"

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

// Applied to the statement and its WHERE text after the alarm and importance pieces are added,
// since those pieces bring their own leading and trailing blanks.
std::string SingleBlanks(std::string text) {
  return ReplaceAll(text, "  ", " ");
}

// The separator goes only between parts: "" then "a" gives "a", and adding "b" with " and " gives
// "a and b".
void AppendWith(std::string& text, std::string_view separator, std::string_view part) {
  if (!text.empty()) text += separator;
  text += part;
}

// The ORDER BY term of a column in one direction: its SortClause when it has one (lower-cased,
// its directions swapped for descending order), else its name and ASC or DESC.
std::string ColumnOrder(const TableDef& table, const std::string& column, bool ascending) {
  // A column without a SortClause is ordered by its name as given, for example "name DESC".
  const char* direction = ascending ? "ASC" : "DESC";
  const ColumnDef* col = table.FindColumn(column);
  if (!col || col->sortClause.empty()) return Format("%s %s", column.c_str(), direction);
  std::string s = ToLowerAscii(TrimValue(col->sortClause));
  // A clause that is only a direction is applied to the column's select expression.
  if (s == "asc" || s == "desc") s = col->selectExpr + " " + s;
  s = ReplaceAll(s, "\t", " ");
  s = ReplaceAll(s, "  ", " ");
  s = ReplaceAll(s, "order by ", "");
  s = ReplaceAll(s, "ORDER BY ", "");
  // The swap goes through a placeholder byte. Turning "asc" into "desc" and then "desc" into "asc"
  // directly would turn every term back to "asc".
  if (!ascending) {
    s = ReplaceAll(s, "asc", "\x01");
    s = ReplaceAll(s, "desc", "asc");
    s = ReplaceAll(s, "\x01", "desc");
  }
  // s is the lowered clause: the meeting column is looked for, and ordered by, in lower case.
  const std::string zevetMeeting = ToLowerAscii(words::kZevetMeetingColumn);
  // When the clause names the meeting column, the whole term is replaced by that column rounded to
  // one decimal. It keeps only the clause's direction.
  if (s.find(zevetMeeting) != std::string::npos)
    return "round(" + zevetMeeting + (s.find("asc") != std::string::npos ? ",1) asc" : ",1) desc");
  // The trailing blank is trimmed by SetInitialOrder before it appends a further term.
  return s + " ";
}

// An ORDER BY clause (or none) as the server reads it in the file's order: NULL below every
// value (first ascending, last descending) and ties in the order of last.
std::string FileOrder(std::string_view order, const std::string& last) {
  // For example, "order by a desc, round(b,1) asc" with last "t.rowid" gives "order by a desc
  // nulls last, round(b,1) asc nulls first, t.rowid". An empty order gives "order by t.rowid".
  std::string_view terms = order;
  while (!terms.empty() && terms.back() == ' ') terms.remove_suffix(1);
  if (terms.size() >= 9 && EqualsNoCase(terms.substr(0, 9), "order by ")) terms.remove_prefix(9);
  std::string out = "order by ";
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= terms.size(); ++i) {
    // A comma is assumed after the last character, so the final term is flushed like the others.
    const char c = i < terms.size() ? terms[i] : ',';
    if (c == '(') ++depth;
    if (c == ')') --depth;
    // Commas inside parentheses, such as those in round(b,1), do not split terms.
    if (c != ',' || depth > 0) continue;
    std::string term(TrimValue(std::string(terms.substr(start, i - start))));
    start = i + 1;
    if (term.empty()) continue;
    const std::string lower = ToLowerAscii(term);
    // A term that already says where its NULLs go is kept as written.
    if (lower.find(" nulls ") == std::string::npos)
      term += lower.ends_with(" desc") ? " nulls last" : " nulls first";
    out += term + ", ";
  }
  return out + last;
}

}  // namespace

// A blank RelevantColumns setting falls back to the table's default list.
std::string ViewSelectList(const ConfigFile& config, const std::string& viewSection,
                           const TableDef& table) {
  std::string list = TrimValue(config.GetString(viewSection, "RelevantColumns"));
  return list.empty() ? DefaultSelectList(table) : list;
}

std::string RowStatement(const TableDef& table, const std::string& selectList, int rowid) {
  std::string sql = Format("select %s from %s where %s.rowid=%d", selectList.c_str(),
                           table.fromList.c_str(), table.name.c_str(), rowid);
  // The join condition is appended so that the row is read with the same joined tables as the
  // list.
  if (!table.joinWhere.empty()) sql += " and " + table.joinWhere;
  return sql;
}

std::string ViewQuery::BuildStatement(const ConfigFile& config, const std::string& viewSection,
                                      const TableDef& table, const ViewFilter& restriction,
                                      const std::string& filter, const QueryToggles& toggles,
                                      const SqlDialect& dialect) {
  selectList = ViewSelectList(config, viewSection, table);
  // The test is a plain substring search: any "rowid" anywhere in the list, including a qualified
  // one, counts as present.
  if (selectList.find("rowid") == std::string::npos) {
    AskUser("",
            "ERROR: Missing 'rowid' definition on view section \r\n\r\n    [%s]\r\n    "
            "RelevantColumns=...\r\n\r\nSome operations (zoom, update) will be impossible!",
            viewSection.c_str());
  }

  std::string sql = "select " + selectList + " from " + table.fromList;
  std::string c = filter;
  if (!restriction.condition.empty()) AppendWith(c, " and ", restriction.condition);
  if (!table.joinWhere.empty()) AppendWith(c, " and ", table.joinWhere);
  if (!c.empty()) {
    // Semicolons are dropped from the select and from parts only when a WHERE clause follows them.
    sql = ReplaceAll(sql, ";", "");
    sql += " where " + c;
  }

  std::string alarm;
  if (toggles.showAlarms) {
    for (const ColumnDef& col : table.columns)
      if (col.IsAlarm()) AppendWith(alarm, " and ", AlarmConditionText(col.name));
  }

  std::string importance;
  // Mode "1" keeps rows not marked deleted and "2" only those marked deleted. Any other mode gives
  // an empty part, so no importance condition is added.
  if (toggles.importanceMode != "ALL") {
    const std::string important(words::kImportantColumn), deleted(words::kImportanceDeleted);
    const std::string part = toggles.importanceMode == "1"   ? important + " <> '" + deleted + "'"
                             : toggles.importanceMode == "2" ? important + " = '" + deleted + "' "
                                                             : std::string();
    // The part is added only when the table has the importance column.
    for (const ColumnDef& col : table.columns)
      if (col.name == important && !part.empty()) AppendWith(importance, " and ", part);
    // On the pairs and meetings tables, the importance column is qualified with the table's name.
    if (table.name == words::kPairsTable || table.name == words::kMeetingsTable)
      importance = ReplaceAll(importance, important, table.name + "." + important);
  }

  // The WHERE text collects the same pieces as the statement, so currentWhere matches what was
  // run.
  std::string where = c;
  if (!alarm.empty()) {
    const std::string piece = (c.empty() ? " where " : " and ") + alarm;
    sql = SingleBlanks(sql + piece);
    where += piece;
  }
  if (!importance.empty()) {
    // The importance piece opens the WHERE clause only when neither a condition nor an alarm piece
    // did.
    const std::string piece = (c.empty() && alarm.empty() ? " where " : " and ") + importance;
    sql = SingleBlanks(sql + piece);
    where += piece;
  }
  currentWhere = SingleBlanks(where);
  filterCondition = filter;
  joinCondition = table.joinWhere;
  restrictionCondition = restriction.condition;
  alarmCondition = alarm;
  importanceCondition = importance;

  std::string order = orderBy;
  // Starred rows come first unless the order already begins with, or contains, "star desc".
  if (toggles.sortByStar) {
    if (order.empty())
      order = "order by star desc";
    else if (order.find("star desc") == std::string::npos)
      order = ReplaceAll(order, "order by ", "order by star desc, ");
  }
  currentOrder = order;
  // Such a database (the server) also sorts NULL above every value, where the file sorts it below.
  if (dialect.unorderedScans) order = FileOrder(order, table.name + ".rowid");
  if (!order.empty()) sql += " " + order;
  return sql;
}

SortMark ViewQuery::SortByColumn(const TableDef& table, const std::string& column, int mode) {
  orderBy.clear();
  if (mode != 0) {
    // Modes 1 and 2 preset the direction to the opposite of the wanted one, and the toggle below
    // flips it. Mode 1 ends ascending and mode 2 descending.
    sortAscending = mode != 1;
    lastSortColumn = column;
  }
  SortMark mark = SortMark::None;
  // A header click on the sorted column flips its direction. The first click on another column
  // sorts ascending. The initial "?" matches no column, so the first click is ascending.
  if (column == lastSortColumn) {
    sortAscending = !sortAscending;
    mark = sortAscending ? (column.empty() ? SortMark::None : SortMark::Ascending)
                         : SortMark::Descending;
  } else {
    sortAscending = true;
    if (!column.empty()) mark = SortMark::Ascending;
  }
  sortMark = mark;
  // An empty column orders by rowid. An ascending rowid sort shows no header mark.
  if (column.empty()) {
    lastSortColumn.clear();
    orderBy = Format("order by %s %s", "rowid", sortAscending ? "ASC" : "DESC");
    return mark;
  }
  lastSortColumn = column;
  orderBy = "order by " + ColumnOrder(table, column, sortAscending);
  return mark;
}

SortMark ViewQuery::SetInitialOrder(const TableDef& table, const std::vector<OrderTerm>& terms) {
  if (terms.empty()) return sortMark;
  SortByColumn(table, terms[0].column, terms[0].ascending ? 1 : 2);
  for (std::size_t i = 1; i < terms.size(); ++i) {
    while (orderBy.ends_with(' ')) orderBy.pop_back();
    orderBy += ", " + ColumnOrder(table, terms[i].column, terms[i].ascending);
  }
  if (terms.size() > 1)
    while (orderBy.ends_with(' ')) orderBy.pop_back();
  return sortMark;
}

void ViewQuery::ResetOrder() {
  // The defaults are taken from a fresh object, so they are written only where the members are
  // declared.
  const ViewQuery fresh;
  orderBy = fresh.orderBy;
  lastSortColumn = fresh.lastSortColumn;
  sortAscending = fresh.sortAscending;
  sortMark = fresh.sortMark;
}

}  // namespace qv
