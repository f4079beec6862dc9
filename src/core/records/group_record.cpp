// A group record made from the rows selected in the linked tables' pages.
#include "records/group_record.h"

#include <cstdint>
#include <ctime>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "records/record_form.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

// Returns the first link whose table matches, or null when no link names it; if a table is listed
// twice, only its first entry is ever seen.
const GroupLink* LinkOf(const std::vector<GroupLink>& links, const std::string& table) {
  for (const GroupLink& link : links)
    if (link.table == table) return &link;
  return nullptr;
}

}  // namespace

// Collects each distinct linked table name in the order its first column appears; for columns
// linking to A, B and A the result is {A, B}. Columns without a link are skipped.
std::vector<std::string> GroupLinkTables(const TableDef& table) {
  std::vector<std::string> tables;
  for (const ColumnDef& column : table.columns) {
    if (column.keyOnOtherDbaseDbName.empty()) continue;
    bool known = false;
    for (const std::string& t : tables) known = known || t == column.keyOnOtherDbaseDbName;
    if (!known) tables.push_back(column.keyOnOtherDbaseDbName);
  }
  return tables;
}

int CreateGroupRecord(Dbase& db, const TableDef& table, const std::vector<GroupLink>& links,
                      const std::string& creator) {
  std::string requirements, errors;
  for (const std::string& linked : GroupLinkTables(table)) {
    const GroupLink* link = LinkOf(links, linked);
    // A linked table the caller gave no link for counts as having no open page and is titled by
    // its own name, so it always lands in the "not open" error below.
    const GroupLink none{linked, linked};
    const GroupLink& l = link ? *link : none;
    const char* title = l.title.c_str();
    // Every linked table's requirement is listed, not just the failing ones, so the message shows
    // all the conditions beside the errors found.
    requirements +=
        Format(std::string("  * יש לפתוח את  '%s'  ולבחור בה שורה\r\n"_he).c_str(), title);
    // Only exactly one selected page passes: openPages 2 with selectedPages 1 is accepted, while
    // openPages 1 with selectedPages 0 reports that no row was chosen.
    if (l.selectedPages >= 2)
      errors +=
          Format(std::string("  * '%s'  פתוחה יותר מפעם אחת וכן נבחרה שורה יותר מבמקום אחד\r\n"_he)
                     .c_str(),
                 title);
    else if (l.selectedPages == 0 && l.openPages > 0)
      errors += Format(std::string("   * לא נבחרה שורה ב -  '%s' \r\n"_he).c_str(), title);
    else if (l.openPages == 0)
      errors += Format(std::string("   * '%s'  אינה פתוחה כעת\r\n"_he).c_str(), title);
  }
  if (!errors.empty()) {
    UI().ShowMessage(
        "הפעולה נכשלה"_he,
        Format(std::string("לביצוע פעולת הוספת קבוצה דרושים התנאים הבאים\r\n\r\n%s\r\n\r\n"
                           "התגלו הטעויות הבאות\r\n\r\n%s"_he)
                   .c_str(),
               requirements.c_str(), errors.c_str()),
        BoxKind::Plain);
    // Nothing is inserted when any linked table fails its check.
    return 0;
  }

  std::string names, marks, condition, description;
  std::vector<SqlValue> values, conditionValues;
  auto add = [&](const std::string& name, SqlValue value) {
    names += "," + name;
    marks += ",?";
    values.push_back(std::move(value));
  };
  for (const ColumnDef& column : table.columns) {
    if (!column.keyOnOtherDbaseDbName.empty()) {
      // Never null here, because a missing link took the default above with openPages 0, which
      // always adds an error and returns earlier. Two columns naming the same table get the same
      // rowid.
      const int rowid = LinkOf(links, column.keyOnOtherDbaseDbName)->rowid;
      add(column.name, SqlValue::Integer(rowid));
      // Only the link columns form the uniqueness condition, joined with "and" in column order.
      condition += (condition.empty() ? "" : " and ") + column.name + "=?";
      conditionValues.push_back(SqlValue::Integer(rowid));
      description += (description.empty() ? "" : std::string(" ו"_he)) + column.disp;
    } else if (!column.defaultValue.empty() && !column.isVirtual) {
      // Other columns are written only when they have a default and are not virtual; the rest are
      // left out of the insert.
      add(column.name, SqlValue::Text(EncodeForStorage(ExpandDefault(column.defaultValue))));
    }
  }

  if (table.checkUniqueOnOtherDbGrouping && !condition.empty()) {
    if (db.HasRows("select 1 from " + table.name + " where " + condition + " limit 1",
                   conditionValues)) {
      UI().ShowMessage(
          "שים לב"_he,
          Format(std::string("הצירוף של '%s' כבר קיים"_he).c_str(), description.c_str()),
          BoxKind::Plain);
      return 0;
    }
  }

  // One timestamp serves as both the creation and the modification time.
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::vector<SqlValue> params = {SqlValue::Integer(now), SqlValue::Integer(now),
                                  SqlValue::Text(creator)};
  params.insert(params.end(), values.begin(), values.end());
  // The three leading markers take the first three params, so values must follow in the same order
  // in which names was built.
  const BoundStatement insert{"insert into " + table.name + " (star,crtime,modtime,creator" +
                                  names + ") values (0,?,?,?" + marks + ")",
                              std::move(params)};
  int rowid = 0;
  // A failed transaction gives 0, the same result as a refused check.
  return RunInTransaction(db, insert, &rowid) ? rowid : 0;
}

}  // namespace qv
