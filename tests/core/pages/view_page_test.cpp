// One open view: filter texts to rows as shown cells, sorting, the current row, its shared keys
// and the restriction of its sub-table pages.
#include "pages/view_page.h"

#include <gtest/gtest.h>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "test_support.h"

namespace qv {
namespace {

constexpr char kViewPageConfig[] = R"([General]
TablesCount=2
ViewsSize=3
[Table0]
Name=woman
Columns=3
Col0_Name=Name
Col0_Disp=שם
Col1_Name=Status
Col1_Disp=מצב
Col2_Name=IdNum
Col2_Hidden=1
[Table1]
Name=man
Columns=1
Col0_Name=Name
[View_0]
Name=נשים
DbName=woman
Type=0
Filter=Name like {שם} and Status = {סטטוס אישי}
SubTablesNumber=1
SubTableViewId_0=props
SubTableTitleFormat_0=ההצעות של {Name}
SharedKeysSize=1
SharedKeyCommonName_0=WomanKey
SharedKeyLocalName_0=IdNum
[View_1]
Name=הצעות
ViewId=props
DbName=woman
Type=0
SharedKeysSize=1
SharedKeyCommonName_0=WomanKey
SharedKeyLocalName_0=IdNum
SharedKeyUsage_0=2
[View_2]
Name=ללא טבלה
Type=0
)";

class ViewPageTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadConfig(kViewPageConfig));
    ASSERT_NO_FATAL_FAILURE(OpenDatabase());
    ASSERT_TRUE(db.Execute(
        "create table woman(rowid integer primary key, star, crtime, modtime, creator, Name, "
        "Status, IdNum);"
        "create table man(rowid integer primary key, star, crtime, modtime, creator, Name);" +
        Utf8ToCp1255("insert into woman values(1, 0, 0, 0, '', 'רחל', 'רווק', '0123');"
                     "insert into woman values(2, 1, 0, 0, '', 'לאה', 'גרוש', '0456');"
                     "insert into woman values(3, 0, 0, 0, '', 'רבקה', 'רווק', '0123');")));
  }
  ViewDef View(int index) {
    ViewDef view;
    EXPECT_TRUE(ReadViewDef(config, index, nullptr, 2, {}, view));
    return view;
  }
  std::vector<std::string> Column(const ViewPage& page, int column) {
    std::vector<std::string> cells;
    for (int r = 0; r < page.RowCount(); ++r) cells.push_back(Cp1255ToUtf8(page.Cell(r, column)));
    return cells;
  }
};

TEST_F(ViewPageTest, FilterTextsBecomeRowsShownAsTheListShowsThem) {
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, View(0)));
  ASSERT_NE(page.OppositeTable(), nullptr);  // a woman page reads the man table too
  EXPECT_EQ(page.OppositeTable()->name, "man");
  ASSERT_EQ(page.FilterInputs().size(), 2u);

  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(page.RowCount(), 3);
  ASSERT_EQ(page.ShownColumnCount(), 2);  // the hidden IdNum and the system columns are not shown
  EXPECT_EQ(Cp1255ToUtf8(page.Layout().columns[0].header), "שם");
  // Status words of the woman table are shown in feminine form.
  EXPECT_EQ(Column(page, 1), (std::vector<std::string>{"רווקה", "גרושה", "רווקה"}));
  EXPECT_EQ(page.Star(1), 1);
  EXPECT_EQ(page.Rowid(2), 3);

  // The feminine word typed into the status input finds the stored masculine one.
  ASSERT_TRUE(page.SetFilterText(Utf8ToCp1255("סטטוס אישי"), Utf8ToCp1255("רווקה")));
  EXPECT_FALSE(page.SetFilterText("none", "x"));
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"רחל", "רבקה"}));

  page.SortByColumn("Name", 2);
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"רחל", "רבקה"}));
  page.SortByColumn("Name", 1);
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"רבקה", "רחל"}));

  page.ClearFilterTexts();
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(page.RowCount(), 3);
}

// A saved record shows in the list at once: a changed row in its place, a new one at the end,
// the other rows untouched.
TEST_F(ViewPageTest, RefreshRowShowsASavedRecordInPlaceOrAddsIt) {
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, View(0)));
  ASSERT_TRUE(page.RunQuery());
  ASSERT_TRUE(page.SelectRowid(2));
  ASSERT_TRUE(
      db.Execute(Utf8ToCp1255("update woman set Name='דינה', star=2 where rowid=2;"
                              "insert into woman values(7, 0, 0, 0, '', 'שרה', 'נשוי', '');")));
  EXPECT_EQ(page.RefreshRow(2), 1);
  EXPECT_EQ(page.RefreshRow(7), 3);
  EXPECT_EQ(page.RefreshRow(99), -1);
  EXPECT_EQ(Column(page, 0), (std::vector<std::string>{"רחל", "דינה", "רבקה", "שרה"}));
  EXPECT_EQ(Column(page, 1), (std::vector<std::string>{"רווקה", "גרושה", "רווקה", "נשואה"}));
  EXPECT_EQ(page.Star(1), 2);
  EXPECT_EQ(page.Rowid(3), 7);
  // The current row's fields follow, for the zoom panel.
  bool found = false;
  for (const auto& [name, value] : page.CurrentFields())
    if (name == "Name") found = Cp1255ToUtf8(value) == "דינה";
  EXPECT_TRUE(found);
  // ...read afresh, each field once, as a page opened now reads them.
  ViewPage fresh;
  ASSERT_TRUE(fresh.Open(config, db, View(0)));
  ASSERT_TRUE(fresh.RunQuery());
  ASSERT_TRUE(fresh.SelectRowid(2));
  EXPECT_EQ(page.CurrentFields(), fresh.CurrentFields());
  EXPECT_EQ(page.SharedKeys(), fresh.SharedKeys());
}

TEST_F(ViewPageTest, CurrentRowRecordsSharedKeysForItsSubTables) {
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, View(0)));
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(page.CurrentRow(), -1);
  ASSERT_TRUE(page.SelectRowid(1));
  EXPECT_EQ(page.CurrentRowid(), 1);
  ASSERT_EQ(page.SharedKeys().size(), 1u);
  EXPECT_EQ(page.SharedKeys()[0], (std::pair<std::string, std::string>{"WomanKey", "0123"}));

  // The sub-table page is restricted to the rows sharing the key (an ID with a leading zero
  // included) and titled after the father row.
  const std::optional<ViewFilter> filter = page.SubTableFilter(0);
  ASSERT_TRUE(filter);
  EXPECT_FALSE(page.SubTableFilter(1));
  EXPECT_EQ(Cp1255ToUtf8(filter->title), "ההצעות של רחל");
  ViewDef subView = View(1);
  subView.filter = *filter;
  ViewPage sub;
  ASSERT_TRUE(sub.Open(config, db, subView));
  ASSERT_TRUE(sub.RunQuery());
  EXPECT_EQ(Column(sub, 0), (std::vector<std::string>{"רחל", "רבקה"}));

  // The current row stays current across a new query while it is listed.
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(page.CurrentRowid(), 1);
  ASSERT_TRUE(page.SetFilterText(Utf8ToCp1255("שם"), Utf8ToCp1255("לאה")));
  ASSERT_TRUE(page.RunQuery());
  EXPECT_EQ(page.CurrentRow(), -1);
  EXPECT_TRUE(page.SharedKeys().empty());
}

TEST_F(ViewPageTest, RestrictionRowIsSelectedOnTheFirstLoadOnly) {
  ViewDef view = View(0);
  view.filter.selectRowid = 2;
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, view));
  ASSERT_TRUE(page.RunQuery());
  EXPECT_TRUE(page.SelectedRestrictionRow());
  EXPECT_EQ(page.CurrentRowid(), 2);
  ASSERT_TRUE(page.SelectRowid(3));
  ASSERT_TRUE(page.RunQuery());
  EXPECT_FALSE(page.SelectedRestrictionRow());
  EXPECT_EQ(page.CurrentRowid(), 3);
}

// The list's title: a restriction's caption wins over the view's name; the stored apostrophe
// and the caption's <small> marks never show.
TEST_F(ViewPageTest, UpperTitleIsTheCaptionElseTheViewName) {
  const struct {
    const char* viewName;
    const char* caption;
    const char* expected;
  } cases[] = {
      {"נשים", "", "נשים"},
      {"נשים של ^אבא^", "", "נשים של 'אבא'"},
      {"נשים", "ההצעות של רחל", "ההצעות של רחל"},
      {"נשים", "ההצעות של <small>רחל ^ב^</small>", "ההצעות של רחל 'ב'"},
  };
  for (const auto& c : cases) {
    ViewDef view = View(0);
    view.title = Utf8ToCp1255(c.viewName);
    view.filter.title = Utf8ToCp1255(c.caption);
    ViewPage page;
    ASSERT_TRUE(page.Open(config, db, view));
    EXPECT_EQ(Cp1255ToUtf8(page.UpperTitle()), c.expected) << c.caption;
  }
}

TEST_F(ViewPageTest, FailuresAreToldAndLeaveAnEmptyList) {
  ViewPage noTable;
  EXPECT_FALSE(noTable.Open(config, db, View(2)));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("Missing 'DbName"), std::string::npos);

  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, View(0)));
  ASSERT_TRUE(page.RunQuery());
  ASSERT_TRUE(db.Execute("drop table woman"));
  EXPECT_FALSE(page.RunQuery());
  EXPECT_EQ(page.RowCount(), 0);
  EXPECT_NE(page.LastError().find("no such table"), std::string::npos) << page.LastError();
}

constexpr char kOrderConfig[] = R"([General]
TablesCount=1
ViewsSize=2
[Table0]
Name=person
Columns=2
Col0_Name=Name
Col1_Name=Grade
Col1_Type=INTEGER
Col1_Hidden=2
[View_0]
DbName=person
OrderBy=Grade desc
[View_1]
DbName=person
OrderBy=Grade desc limit 1
[View_2]
DbName=person
)";

using ViewPageOrder = test::ConfiguredDatabase;

// A recommendation page opens best grade first until the user sorts it otherwise; a view whose
// order is refused opens in the table's order, as one without an order does.
TEST_F(ViewPageOrder, OpensInTheViewsOrderUntilSortedOtherwise) {
  ASSERT_NO_FATAL_FAILURE(LoadConfig(kOrderConfig));
  ASSERT_NO_FATAL_FAILURE(OpenDatabase());
  ASSERT_TRUE(db.Execute(
      "create table person(rowid integer primary key, star, crtime, modtime, creator, Name, Grade);"
      "insert into person values(1, 0, 0, 0, '', 'a', 333), (2, 0, 0, 0, '', 'b', 1000), "
      "(3, 0, 0, 0, '', 'c', 0), (4, 0, 0, 0, '', 'd', 667);"));
  auto rowids = [](const ViewPage& page) {
    std::vector<int> ids;
    for (int r = 0; r < page.RowCount(); ++r) ids.push_back(page.Rowid(r));
    return ids;
  };
  for (const int index : {0, 1}) {
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config, index, nullptr, 2, {}, view));
    ViewPage page;
    ASSERT_TRUE(page.Open(config, db, view));
    ASSERT_TRUE(page.RunQuery()) << page.LastError();
    if (index == 0) {
      EXPECT_EQ(rowids(page), (std::vector<int>{2, 4, 1, 3}));
      EXPECT_EQ(page.QueryState().sortMark, SortMark::Descending);
      EXPECT_EQ(page.SortByColumn("Grade", 0), SortMark::Ascending);
      ASSERT_TRUE(page.RunQuery());
      EXPECT_EQ(rowids(page), (std::vector<int>{3, 1, 4, 2}));
      // Opened again for a new restriction, the page keeps the user's order.
      view.filter.condition = "Grade > 0";
      ASSERT_TRUE(page.Open(config, db, view));
      ASSERT_TRUE(page.RunQuery());
      EXPECT_EQ(rowids(page), (std::vector<int>{1, 4, 2}));
    } else {
      EXPECT_EQ(rowids(page), (std::vector<int>{1, 2, 3, 4}));
      EXPECT_EQ(page.QueryState().orderBy, "");
    }
  }
  // A page of the unordered view reused for the ordered one takes its order; reused for the
  // same view again it keeps a sort made since; back on its own view, its own order again.
  ViewDef plain;
  ASSERT_TRUE(ReadViewDef(config, 2, nullptr, 2, {}, plain));
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, plain));
  struct Step {
    const char* view;
    const char* sortBy;  // sorted by it, descending, before the next step; or none
    std::vector<int> rows;
  } steps[] = {
      {"View_2", nullptr, {1, 2, 3, 4}}, {"View_0", "Name", {2, 4, 1, 3}},
      {"View_0", nullptr, {4, 3, 2, 1}},  // by name, as the user sorted it
      {"View_2", nullptr, {1, 2, 3, 4}}, {"View_0", nullptr, {2, 4, 1, 3}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.view);
    page.TakeOrderOf(step.view);
    ASSERT_TRUE(page.Open(config, db, plain));
    ASSERT_TRUE(page.RunQuery()) << page.LastError();
    EXPECT_EQ(rowids(page), step.rows);
    if (step.sortBy) page.SortByColumn(step.sortBy, 2);
  }
  for (const auto& m : ui.messages) ADD_FAILURE() << Cp1255ToUtf8(m.text);
}

// Cells of every length class of the stored lengths (empty, one byte, two, three) and bytes
// that look like length marks, read back from the middle and both ends of the rows.
TEST(CellStore, ReadsBackEveryCellOfEveryRow) {
  const std::vector<std::string> texts = {"",
                                          "\x80\xff\x7f",
                                          std::string(127, 'a'),
                                          std::string(128, '\xe0'),
                                          std::string(16383, 'b'),
                                          std::string(16384, 'c'),
                                          std::string(70000, '\x01')};
  constexpr std::size_t kColumns = 3;
  CellStore store;
  store.Clear(kColumns);
  const std::size_t cells = texts.size() * kColumns;
  for (std::size_t i = 0; i < cells; ++i) store.AppendCell(texts[i % texts.size()]);
  store.AppendCell("a row begun and not finished");
  store.Finish();
  ASSERT_EQ(store.RowCount(), texts.size());
  EXPECT_EQ(store.ColumnCount(), kColumns);
  for (std::size_t i = 0; i < cells; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(store.Cell(i / kColumns, i % kColumns), texts[i % texts.size()]);
  }
  store.Clear(2);
  EXPECT_EQ(store.RowCount(), 0u);
}

constexpr char kFilterListsConfig[] = R"([General]
TablesCount=2
ViewsSize=2
[Table0]
Name=woman
Columns=3
Col0_Name=Name
Col1_Name=Status
Col1_Type=list
Col1_List=נשוי|רווק|--------|גרוש|כהן
Col2_Name=Town
Col2_Type=sqllist
Col2_List=select distinct Name from town order by Name
[Table1]
Name=man
Columns=1
Col0_Name=Status
Col0_Type=list
Col0_List=נשוי|רווק
[View_0]
DbName=woman
Filter=Name like {שם} and Status = {סטטוס אישי} and Town = {עיר}
[View_1]
DbName=man
Filter=Status = {מצב}
)";

using ViewPageFilterLists = test::ConfiguredDatabase;

// The drop-downs of a filter offer every item of the column, separators included, feminine on
// the woman table; an SqlList runs its query; other inputs have none.
TEST_F(ViewPageFilterLists, ListInputsOfferTheColumnsItems) {
  ASSERT_NO_FATAL_FAILURE(LoadConfig(kFilterListsConfig));
  ASSERT_NO_FATAL_FAILURE(OpenDatabase());
  ASSERT_TRUE(
      db.Execute(Utf8ToCp1255("create table town(rowid integer primary key, Name);"
                              "insert into town(Name) values('צפת'), ('חיפה'), ('צפת');")));
  auto entries = [&](int view, std::size_t input) {
    ViewDef def;
    EXPECT_TRUE(ReadViewDef(config, view, nullptr, 2, {}, def));
    ViewPage page;
    EXPECT_TRUE(page.Open(config, db, def));
    std::vector<std::string> out;
    for (const std::string& e : page.FilterListEntries(input)) out.push_back(Cp1255ToUtf8(e));
    return out;
  };
  using List = std::vector<std::string>;
  EXPECT_EQ(entries(0, 0), List{});
  EXPECT_EQ(entries(0, 1), (List{"", "נשואה", "רווקה", "--------", "גרושה", "כהן"}));
  EXPECT_EQ(entries(0, 2), (List{"", "חיפה", "צפת"}));
  EXPECT_EQ(entries(0, 3), List{});
  EXPECT_EQ(entries(1, 0), (List{"", "נשוי", "רווק"}));
  for (const auto& m : ui.messages) ADD_FAILURE() << Cp1255ToUtf8(m.text);
}

}  // namespace
}  // namespace qv
