// The view statement: where, join, restriction, alarms, importance and order.
#include "pages/view_query.h"

#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// Reads an inline configuration into two table definitions. In pairs, ManId and WomanId name
// columns of the man and woman tables, so its statements join them. tasks has no such columns; it
// has an alarm column typed in upper case and a Title with a Sort entry.
class ViewQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = Utf8ToCp1255(R"([General]
TablesCount=2
[Table0]
Name=pairs
Columns=5
Col0_Name=ManId
Col0_NameOnOtherDb=man.rowid
Col1_Name=WomanId
Col1_NameOnOtherDb=woman.rowid
Col2_Name=Important
Col3_Name=Remind
Col3_Type=alarm
Col4_Name=ZevetMeeting
Col4_Sort=1
[Table1]
Name=tasks
Columns=3
Col0_Name=Title
Col0_Sort=desc
Col1_Name=Remind
Col1_Type=ALARM
Col2_Name=Important
[View_0]
RelevantColumns=pairs.rowid rowid, pairs.Important Important
[View_1]
RelevantColumns=tasks.Title Title
)");
    test::WriteFile(dir / "c.txt", text);
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    pairs.Read(config, "pairs", false);
    tasks.Read(config, "tasks", false);
  }
  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
  TableDef pairs, tasks;
  // none is an empty restriction, used wherever a statement is built without one. After each call,
  // query keeps the parts of the last statement it built, and the tests read them back.
  ViewFilter none;
  ViewQuery query;
};

TEST_F(ViewQueryTest, JoinImportanceAndStarOrder) {
  QueryToggles toggles;
  toggles.sortByStar = true;
  // With no restriction or filter, the statement names the joined tables before pairs. Each
  // NameOnOtherDb column becomes an equality, and rows whose Important holds the word מחוק are
  // hidden. sortByStar alone makes the order.
  const std::string sql = query.BuildStatement(config, "View_0", pairs, none, "", toggles);
  EXPECT_EQ(
      Cp1255ToUtf8(sql),
      "select pairs.rowid rowid, pairs.Important Important from man,woman,pairs where "
      "ManId=man.rowid and WomanId=woman.rowid and pairs.Important <> 'מחוק' order by star desc");
  // Here currentWhere is the condition alone, without the where keyword. In the tasks statement
  // below, currentWhere begins with ' where '.
  EXPECT_EQ(query.currentWhere, "ManId=man.rowid and WomanId=woman.rowid and " +
                                    std::string("pairs.Important <> 'מחוק'"_he));
  EXPECT_EQ(query.currentOrder, "order by star desc");

  ViewFilter restriction;
  restriction.condition = "ManId=7";
  toggles = {};
  toggles.importanceMode = "2";
  // Importance mode 2 keeps only the rows marked מחוק. In the where clause the filter text comes
  // first, then the restriction, then the joins. The filter and the restriction are also kept in
  // their own members.
  const std::string restricted =
      query.BuildStatement(config, "View_0", pairs, restriction, "(Status = 'x')", toggles);
  EXPECT_NE(restricted.find(" where (Status = 'x') and ManId=7 and ManId=man.rowid"),
            std::string::npos);
  EXPECT_NE(restricted.find(std::string("pairs.Important = 'מחוק'"_he)), std::string::npos);
  EXPECT_EQ(query.restrictionCondition, "ManId=7");
  EXPECT_EQ(query.filterCondition, "(Status = 'x')");

  // ALL leaves the importance condition out altogether.
  toggles.importanceMode = "ALL";
  EXPECT_EQ(query.BuildStatement(config, "View_0", pairs, none, "", toggles).find("Important <>"),
            std::string::npos);
}

TEST_F(ViewQueryTest, AlarmsAndImportanceWithoutOtherConditions) {
  QueryToggles toggles;
  toggles.showAlarms = true;
  // tasks has no joins, so its where clause holds only the alarm and importance conditions. Its
  // select list has no rowid, and this is reported once through the UI.
  const std::string sql = query.BuildStatement(config, "View_1", tasks, none, "", toggles);
  const std::string due = AlarmDueText();
  EXPECT_EQ(sql, "select tasks.Title Title from tasks where Remind<='" + due +
                     "' and Remind <> '' and Important <> '" + std::string("מחוק"_he) + "'");
  // '~' is the highest printable ASCII byte. So a stored value with the same date, written with
  // ASCII text after ' | ', compares at or below the due text.
  EXPECT_EQ(due.substr(due.size() - 4), " | ~");
  EXPECT_EQ(query.currentWhere.rfind(" where ", 0), 0u);
  ASSERT_EQ(ui.messages.size(), 1u) << "a select list without rowid is reported";
  EXPECT_NE(ui.messages[0].text.find("Missing 'rowid'"), std::string::npos);

  // The alarm text sorts after every stored text of today, so today's alarms are due.
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  CreateAllTables(config, db);
  const std::string today = EncodeForStorage(TodayStoredText());
  // The three rows test the bounds. Today's row is due. The empty one is dropped by Remind <> ''.
  // The one dated 2999 compares above the due text.
  ASSERT_TRUE(db.Execute("insert into tasks(Title, Remind, Important) values('today', '" + today +
                         "', ''), ('none', '', ''), ('later', '2999/01/01 | x', '')"));
  Query rows;
  ASSERT_GT(db.Execute(sql, &rows), 0);
  std::vector<std::string> row, titles;
  while (rows.Fetch(row) > 0) titles.push_back(row[0]);
  EXPECT_EQ(titles, std::vector<std::string>{"today"});
}

// The third argument of SortByColumn is 0 for a header click, 1 for ascending and 2 for
// descending. A click starts a new column ascending and reverses the same column on the next
// click.
TEST_F(ViewQueryTest, SortingByHeaderClicks) {
  QueryToggles star;
  star.sortByStar = true;
  EXPECT_EQ(query.SortByColumn(tasks, "Remind", 0), SortMark::Ascending);
  EXPECT_EQ(query.orderBy, "order by Remind ASC");
  EXPECT_EQ(query.SortByColumn(tasks, "Remind", 0), SortMark::Descending);
  EXPECT_EQ(query.orderBy, "order by Remind DESC");
  EXPECT_EQ(query.SortByColumn(tasks, "Important", 0), SortMark::Ascending);
  EXPECT_EQ(query.orderBy, "order by Important ASC");
  // Building the statement puts the star order ahead of the column order.
  query.BuildStatement(config, "View_1", tasks, none, "", star);
  EXPECT_EQ(query.currentOrder, "order by star desc, Important ASC");

  // A column with a sort key sorts by its clause, reversed by the next click.
  query.SortByColumn(tasks, "Title", 0);
  // Title's Sort entry replaces the plain column clause with its own lower-case one, which ends in
  // a space. ZevetMeeting's Sort=1 yields a round to one place.
  EXPECT_EQ(query.orderBy, "order by title asc ");
  query.SortByColumn(tasks, "Title", 0);
  EXPECT_EQ(query.orderBy, "order by title desc ");
  query.SortByColumn(pairs, "ZevetMeeting", 1);
  EXPECT_EQ(query.orderBy, "order by round(zevetmeeting,1) asc");
  query.SortByColumn(pairs, "ZevetMeeting", 2);
  EXPECT_EQ(query.orderBy, "order by round(zevetmeeting,1) desc");
  // An empty column name sorts by rowid and clears lastSortColumn.
  EXPECT_EQ(query.SortByColumn(tasks, "", 2), SortMark::Descending);
  EXPECT_EQ(query.orderBy, "order by rowid DESC");
  EXPECT_EQ(query.lastSortColumn, "");
}

// A page's opening order is the state a sort command on its first column leaves: the header
// shows its mark and the next click on it reverses it; any other sort replaces the whole order.
TEST_F(ViewQueryTest, AnOpeningOrderIsASortByItsFirstColumn) {
  // sorted is the reference: a descending sort command on Title, whose orderBy the initial order
  // must equal.
  ViewQuery sorted;
  EXPECT_EQ(sorted.SortByColumn(tasks, "Title", 2), SortMark::Descending);
  // Each pair is a column and whether it is ascending. The mark returned is that of the first
  // column.
  EXPECT_EQ(query.SetInitialOrder(tasks, {{"Title", false}}), SortMark::Descending);
  EXPECT_EQ(query.orderBy, sorted.orderBy);
  EXPECT_EQ(query.lastSortColumn, "Title");
  EXPECT_EQ(query.sortMark, SortMark::Descending);
  EXPECT_EQ(query.SortByColumn(tasks, "Title", 0), SortMark::Ascending);

  ViewQuery several;
  QueryToggles star;
  star.sortByStar = true;
  EXPECT_EQ(
      several.SetInitialOrder(tasks, {{"Important", true}, {"Title", false}, {"Remind", false}}),
      SortMark::Ascending);
  // Several columns are joined in one clause, each in its own form: Title through its Sort entry,
  // the others as name and direction.
  EXPECT_EQ(several.orderBy, "order by Important ASC, title desc, Remind DESC");
  several.BuildStatement(config, "View_1", tasks, none, "", star);
  EXPECT_EQ(several.currentOrder, "order by star desc, Important ASC, title desc, Remind DESC");
  several.SortByColumn(tasks, "Remind", 0);
  EXPECT_EQ(several.orderBy, "order by Remind ASC");

  ViewQuery plain;
  // With no columns there is no order. lastSortColumn is then '?', not empty as after the rowid
  // sort above.
  EXPECT_EQ(plain.SetInitialOrder(tasks, {}), SortMark::None);
  EXPECT_EQ(plain.orderBy, "");
  EXPECT_EQ(plain.lastSortColumn, "?");
}

}  // namespace
}  // namespace qv
