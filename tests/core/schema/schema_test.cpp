// Table and view definitions read from a configuration, table creation, sub-table filters.
#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "test_support.h"

namespace qv {
namespace {

// A small matchmaking-shaped configuration.
constexpr char kSchemaConfig[] = R"([General]
TablesCount=5
ViewsSize=8
[Table0]
Name=man
DispName=גברים
Columns=6
UniqueKeys=40
UniqueKey0=Name,Family
Col0_Name=Name
Col0_Disp=שם
Col0_Sort=DESC
Col1_Name=Family
Col2_Name=Height
Col2_Type=Integer
Col3_Name=Age
Col3_Type=date
Col4_Name=Grade
Col4_Type=numeric
Col4_Hidden=2
Col5_Name=Odd
Col5_Type=colour
[Table1]
Name=woman
InheritedTableSection=Table0
IgnoredColumnsSize=1
IgnoredColumn0=GRADE
[Table2]
Name=pairs
Columns=4
Col0_Name=ManId
Col0_NameOnOtherDb=man.rowid
Col1_Name=WomanId
Col1_NameOnOtherDb=woman.rowid
Col2_Name=ManName
Col2_NameOnOtherDb=man.Name
Col2_Virtual=1
Col3_Name=Important
[Table3]
Name=empty
Columns=0
[Table4]
Name=alarms
Columns=1
Col0_Name=Remind
Col0_Type=alarm
[View_0]
Name=גברים
DbName=man
ViewId=men
SubTablesNumber=1
SubTableViewId_0=pairsOfMan
SubTableTitleFormat_0={Name} {Family}
SharedKeysSize=2
SharedKeyCommonName_0=ManKey
SharedKeyLocalName_0=rowid
SharedKeyUsage_0=1
SharedKeyCommonName_1=Other
SharedKeyLocalName_1=Name
[View_1]
DbName=pairs
ViewId=pairsOfMan
HaveCloseButton=0
SharedKeysSize=2
SharedKeyCommonName_0=ManKey
SharedKeyLocalName_0=ManId
SharedKeyUsage_0=2
SharedKeyCommonName_1=Row
SharedKeyLocalName_1=rowid
SharedKeyUsage_1=2
[View_2]
Type=1
[View_3]
Type=2
[View_4]
Type=22
[View_5]
Type=7
[View_6]
DbName=man
SubTablesNumber=1
SubTableViewId_0=nowhere
[View_7]
Name=נשים
DbName=woman
[AutoLoad]
size=3
AutoLoadViewSection_0=View_0
AutoLoadViewSection_1=View_99
AutoLoadViewSection_2=View_7
AutoLoadViewSectionCloseButton_2=1
)";

// Each test gets a fresh temporary directory, a configuration file and an open database. Test code
// and the code under test report through ui, so tests check ui.messages for what would have been
// shown. Members are destroyed in reverse order, so db and config go before dir.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The literal is UTF-8 but the file is written as CP1255, the codepage ConfigFile reads. That
    // is why the tests compare Hebrew names against Utf8ToCp1255 of the expected text. The ASSERTs
    // stop SetUp, and with it the test, if the file does not load or the database does not open.
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kSchemaConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    ASSERT_TRUE(db.Open(dir / "db.db"));
  }
  std::vector<std::string> TableColumns(const std::string& table) {
    std::vector<std::string> names;
    Query q;
    db.Execute("select name, type from pragma_table_info('" + table + "')", &q);
    std::vector<std::string> row;
    while (q.Fetch(row) > 0) names.push_back(row[0] + " " + row[1]);
    return names;
  }
  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
  Dbase db;
};

// Every created table gets the five system columns ahead of the declared ones. A declared type of
// Integer or numeric becomes NUMERIC. Date, an unknown type such as colour, and no type at all
// become TEXT.
TEST_F(SchemaTest, CreatesDeclaredTablesWithSystemColumns) {
  CreateAllTables(config, db);
  const std::vector<std::string> system = {"rowid INTEGER", "star INTEGER", "crtime INTEGER",
                                           "modtime INTEGER", "creator TEXT"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> all = system;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
  };
  EXPECT_EQ(TableColumns("man"), with({"Name TEXT", "Family TEXT", "Height NUMERIC", "Age TEXT",
                                       "Grade NUMERIC", "Odd TEXT"}));
  // woman inherits Table0's columns. Grade is dropped even though IgnoredColumn0 spells it
  // "GRADE", so the ignored name is matched without regard to case.
  EXPECT_EQ(TableColumns("woman"),
            with({"Name TEXT", "Family TEXT", "Height NUMERIC", "Age TEXT", "Odd TEXT"}));
  // The virtual ManName column is not created. ManId and WomanId point at other tables' rowids but
  // are still TEXT columns.
  EXPECT_EQ(TableColumns("pairs"), with({"ManId TEXT", "WomanId TEXT", "Important TEXT"}));
  EXPECT_TRUE(TableColumns("empty").empty());

  // Running CreateAllTables again on tables that exist must neither drop the data nor report
  // anything. The renamed "MAN" reaches the same table, so the one inserted row is still counted.
  ASSERT_TRUE(db.Execute("insert into man(Name) values('kept')"));
  CreateAllTables(config, db);
  config.SetString("Table0", "Name", "MAN");  // SQLite names ignore case
  CreateAllTables(config, db);
  // An empty condition counts every row of the table.
  EXPECT_EQ(CountRows(db, "man", ""), 1);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(SchemaTest, ReadsColumnsSourcesAndJoins) {
  TableDef man;
  // The table is looked up by its Name value, and the section it came from is kept. The third
  // argument is false here; the recom read below passes true.
  ASSERT_TRUE(man.Read(config, "man", false));
  ASSERT_EQ(man.columns.size(), 6u);
  EXPECT_EQ(man.section, "Table0");
  EXPECT_EQ(man.columns[0].selectExpr, "man.Name Name");
  // The configuration says DESC, yet the clause is ASC.
  EXPECT_EQ(man.columns[0].sortClause, "Name ASC") << "any sort value gives an ascending clause";
  EXPECT_EQ(man.columns[2].baseType, BaseType::Numeric);
  EXPECT_EQ(man.columns[3].baseType, BaseType::Special);
  EXPECT_EQ(man.columns[3].specialType, SpecialType::Date);
  EXPECT_EQ(man.columns[4].hidden, 2);
  EXPECT_EQ(man.columns[5].baseType, BaseType::Text) << "an unknown type reads as text";
  // The declared count of 40 is kept as written, but only 32 unique keys are stored.
  EXPECT_EQ(man.uniqueKeysCount, 40);
  EXPECT_EQ(man.uniqueKeys.size(), 32u);
  EXPECT_EQ(man.uniqueKeys[0], "Name,Family");
  EXPECT_EQ(man.fromList, "man");
  EXPECT_EQ(man.colorOfTitle, "79,131,203");
  // rowid and star come first with aliases. Then comes each column, qualified by its table and
  // unaliased, because none of man's columns come from another table.
  EXPECT_EQ(
      DefaultSelectList(man),
      "man.rowid rowid, man.star star,man.Name,man.Family,man.Height,man.Age,man.Grade,man.Odd");

  TableDef recom;
  // Reading with true turns the Hidden=2 column into a shown one (hidden 0); the same column keeps
  // hidden 2 in the plain read above.
  recom.Read(config, "man", true);
  EXPECT_EQ(recom.columns[4].hidden, 0);

  TableDef woman;
  woman.Read(config, "woman", false);
  EXPECT_EQ(woman.columns.size(), 5u) << "inherited columns less the ignored one";
  // The column definitions come from Table0, but the select expression is qualified with woman's
  // own name.
  EXPECT_EQ(woman.columns[0].selectExpr, "woman.Name Name");
  // The ignored column is kept aside, read from the section it is declared in.
  ASSERT_EQ(woman.ignoredColumns.size(), 1u);
  // The ignored column keeps its declared spelling "Grade", not the "GRADE" of IgnoredColumn0. Its
  // hidden and number come from Table0, where it is the fifth column (number 4).
  EXPECT_EQ(woman.ignoredColumns[0].name, "Grade");
  EXPECT_EQ(woman.ignoredColumns[0].hidden, 2);
  EXPECT_EQ(woman.ignoredColumns[0].number, 4);
  // Numbers keep the position in the defining section: Odd is 5 although it is woman's fifth
  // column, index 4.
  EXPECT_EQ(woman.columns[4].number, 5);
  EXPECT_TRUE(man.ignoredColumns.empty());

  TableDef pairs;
  pairs.Read(config, "pairs", false);
  // Each table named by a NameOnOtherDb joins the from-list ahead of the table itself. Each rowid
  // reference adds one equality to joinWhere.
  EXPECT_EQ(pairs.fromList, "man,woman,pairs");
  EXPECT_EQ(pairs.joinWhere, "ManId=man.rowid and WomanId=woman.rowid");
  EXPECT_TRUE(pairs.columns[0].isRowidRef);
  // A virtual column's select expression reads the other table's column under the local name.
  // DefaultSelectList keeps that alias, unlike plain columns.
  EXPECT_EQ(pairs.columns[2].selectExpr, "man.Name ManName");
  EXPECT_EQ(DefaultSelectList(pairs),
            "pairs.rowid rowid, pairs.star star,pairs.ManId,pairs.WomanId,"
            "man.Name ManName,pairs.Important");

  TableDef missing;
  // An undeclared table fails, leaves no columns and produces exactly one message.
  EXPECT_FALSE(missing.Read(config, "ghosts", false));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Missing definition of db 'ghosts' on [Tables]");
  EXPECT_TRUE(missing.columns.empty());
}

TEST_F(SchemaTest, SqlHelpers) {
  CreateAllTables(config, db);
  ASSERT_TRUE(db.Execute("insert into man(Name, Height) values('a^b', 180)"));
  // SelectValue returns the stored text as is, with the ^ still in it. A rowid with no row gives
  // an empty string.
  EXPECT_EQ(SelectValue(db, "Name", "man", 1), "a^b");
  EXPECT_EQ(SelectValue(db, "Name", "man", 2), "");
  // QueryFirstValue decodes the stored ^ back to an apostrophe.
  EXPECT_EQ(QueryFirstValue(db, "select Name from man"), "a'b");
  EXPECT_EQ(SelectInt(db, "Height", "man", 1), 180);
  ASSERT_TRUE(UpdateInt(db, "man", 1, "Height", 175));
  ASSERT_TRUE(UpdateField(db, "man", 1, "Family", "Levi", false));
  EXPECT_EQ(CountRows(db, "man", "Height=175 and Family='Levi'"), 1);
  EXPECT_GT(QueryFirstInt(db, "select modtime from man"), 1700000000);
  // A case-insensitive substring search.
  EXPECT_TRUE(ContainsNoCase("Select Name", "NAME"));
  EXPECT_FALSE(ContainsNoCase("Name", "x"));
}

TEST_F(SchemaTest, ViewKindsTitlesAndBrokenReferences) {
  struct Case {
    int view;
    PageKind kind;
    const char* title;
    bool close;
  } cases[] = {{0, PageKind::DataView, "גברים", true},
               {1, PageKind::DataView, "הצגת נתונים", false},
               {2, PageKind::SqlConsole, "שאילתות SQL", false},
               {3, PageKind::Reports, "דוחות תחזוקה וטפסים", true},
               {4, PageKind::PrintReport, "דוח להדפסה", true},
               {5, PageKind::None, "הצגת נתונים XXXX", true}};
  for (const Case& c : cases) {
    ViewDef v;
    // Titles are compared as CP1255, the codepage the configuration is held in.
    ASSERT_TRUE(ReadViewDef(config, c.view, nullptr, 2, {}, v)) << c.view;
    EXPECT_EQ(v.kind, c.kind) << c.view;
    EXPECT_EQ(v.title, Utf8ToCp1255(c.title)) << c.view;
    EXPECT_EQ(v.hasCloseButton, c.close) << c.view;
  }
  ViewDef men;
  // With 0 and a title passed, the same view takes the given title and has no close button, where
  // the loop above with 2 and no title gave a close button.
  ASSERT_TRUE(ReadViewDef(config, 0, nullptr, 0, "other", men));
  EXPECT_EQ(men.title, "other");
  EXPECT_FALSE(men.hasCloseButton);
  EXPECT_EQ(men.tableSection, "Table0");
  ASSERT_EQ(men.subTables.size(), 1u);
  // The sub-table's ViewId "pairsOfMan" is resolved to the index of the view that declares it,
  // View_1.
  EXPECT_EQ(men.subTables[0].viewIndex, 1);
  EXPECT_EQ(men.subTables[0].name, Utf8ToCp1255("")) << "the sub-table view has no Name";
  ViewDef women;
  ReadViewDef(config, 7, nullptr, 1, {}, women);
  // Columns for the woman view come from Table0, the section woman inherits from.
  EXPECT_EQ(women.columnsSection, "Table0");

  ViewDef broken;
  // A sub-table ViewId that no view declares fails the read and produces one error message.
  EXPECT_FALSE(ReadViewDef(config, 6, nullptr, 2, {}, broken));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "ERROR: ViewId referance 'nowhere' not found !");
}

// Records each page created instead of opening a window. SelectOpenView and SelectSqlConsole
// report whether a matching page already exists, which lets OpenView select that page instead of
// creating another.
struct FakeHost : ViewHost {
  std::vector<ViewDef> pages;
  bool SelectOpenView(int index, const ViewFilter*) override {
    for (const ViewDef& p : pages)
      if (p.viewIndex == index && p.kind == PageKind::DataView) return true;
    return false;
  }
  bool SelectSqlConsole() override {
    for (const ViewDef& p : pages)
      if (p.kind == PageKind::SqlConsole) return true;
    return false;
  }
  void CreatePage(const ViewDef& view) override { pages.push_back(view); }
};

TEST_F(SchemaTest, OpenViewAndStartUpViews) {
  FakeHost host;
  // The first call creates the SQL console page. The second finds it already open and returns
  // false without adding a page. View 6 fails to read, so only one page exists in the end.
  EXPECT_TRUE(OpenView(config, host, 2, nullptr, 1, {}));
  EXPECT_FALSE(OpenView(config, host, 2, nullptr, 1, {})) << "one SQL console only";
  EXPECT_FALSE(OpenView(config, host, 6, nullptr, 1, {}));
  EXPECT_EQ(host.pages.size(), 1u);

  // The index is parsed from the exact "View_" prefix, so "view_7" is not found. View_100 lies
  // beyond ViewsSize=8 and gives -1.
  EXPECT_EQ(FindViewBySection("View_7"), 7);
  EXPECT_EQ(FindViewBySection("View_100"), -1);
  EXPECT_EQ(FindViewBySection("view_7"), -1);
  FakeHost start;
  // Of the three [AutoLoad] entries, View_99 is beyond ViewsSize and is skipped. Only the View_7
  // entry sets a close button.
  EXPECT_TRUE(AutoLoadViews(config, start));
  ASSERT_EQ(start.pages.size(), 2u) << "a section beyond the views is skipped";
  EXPECT_EQ(start.pages[1].viewIndex, 7);
  EXPECT_TRUE(start.pages[1].hasCloseButton);
  EXPECT_FALSE(start.pages[0].hasCloseButton);

  const std::vector<MenuView> menu = ListMenuViews(config);
  // Of the eight views, two are listed; the second is View_7's woman, marked as auto-loaded
  // because [AutoLoad] names it.
  ASSERT_EQ(menu.size(), 2u);
  EXPECT_EQ(menu[1].tableName, "woman");
  EXPECT_TRUE(menu[1].autoLoaded);
}

TEST_F(SchemaTest, SubTableFilterFromTheFatherRow) {
  ViewDef men;
  ASSERT_TRUE(ReadViewDef(config, 0, nullptr, 2, {}, men));
  const SharedKeyValues father = {{"ManKey", "17"}, {"Row", "5"}, {"Unknown", "x"}};
  // The fixture's pairs.ManId is declared as text: every value is compared as text.
  for (const auto& [value, condition] :
       std::vector<std::pair<std::string, std::string>>{{"-4.5", "ManId='-4.5'"},
                                                        {"1 or 1=1", "ManId='1 or 1=1'"},
                                                        {"O'Hara", "ManId='O^Hara'"},
                                                        {"", "ManId=''"},
                                                        {"12a", "ManId='12a'"},
                                                        {"0123", "ManId='0123'"}}) {
    const SharedKeyValues keyed = {{"ManKey", value}};
    EXPECT_EQ(BuildSubTableFilter(config, keyed, SubTableDef(), "View_1", {}).condition, condition);
  }
  const std::vector<std::pair<std::string, std::string>> row = {{"Name", "Dan "},
                                                                {"Family", "Levi"}};
  // Row maps to rowid in View_1 and adds nothing, and Unknown is declared by no view. The title
  // fills {Name} and {Family} from the row, with "Dan " trimmed, so there is a single space
  // between the names.
  ViewFilter f = BuildSubTableFilter(config, father, men.subTables[0], "View_1", row);
  EXPECT_EQ(f.condition, "ManId='17'") << "a rowid local name never restricts";
  EXPECT_EQ(f.title, "Dan Levi");
  // -1 means no row is preselected; compare View_0 below, whose ManKey maps to rowid with usage 1
  // and so preselects rowid 17.
  EXPECT_EQ(f.selectRowid, -1);
  // The server gives the names in lower case; a brace that names no field stays as written.
  SubTableDef braces = men.subTables[0];
  // Field names in braces match without regard to case: {FAMILY} finds "family". "{x " has no
  // closing brace before the next one, and {none} matches no field, so both are copied as written.
  braces.titleFormat = "{x {Name} {FAMILY} {none}";
  EXPECT_EQ(
      BuildSubTableFilter(config, father, braces, "View_1", {{"name", "Dan"}, {"family", "Levi"}})
          .title,
      "{x Dan Levi {none}");

  SubTableDef unfiltered = men.subTables[0];
  unfiltered.disableFilterBySharedKey = true;
  unfiltered.buildRecom = true;
  // Disabling the shared-key filter leaves no condition. buildRecom asks that fields hidden with
  // value 2 be shown.
  f = BuildSubTableFilter(config, father, unfiltered, "View_1", row);
  EXPECT_EQ(f.condition, "");
  EXPECT_TRUE(f.showHiddenTwo);

  f = BuildSubTableFilter(config, father, men.subTables[0], "View_0", row);
  EXPECT_EQ(f.selectRowid, 17);
  // Returns the local name and usage for a common name. Other declares no usage and gets 0, and an
  // unknown common name gives an empty name and 0.
  EXPECT_EQ(LookupSharedKey("Other", config, "View_0"), (std::pair<std::string, int>{"Name", 0}));
  EXPECT_EQ(LookupSharedKey("None", config, "View_0"), (std::pair<std::string, int>{"", 0}));
}

TEST_F(SchemaTest, SharedKeysRestrictTextColumnsAsTextAndNumericColumnsAsNumbers) {
  // A page of man restricted by a text key (an ID number) and a numeric one.
  config.SetString("View_9", "DbName", "man");
  config.SetInt("View_9", "SharedKeysSize", 3);
  const char* keys[][2] = {{"Id", "Name"}, {"Tall", "Height"}, {"Loose", "Undeclared"}};
  for (int i = 0; i < 3; ++i) {
    config.SetString("View_9", "SharedKeyCommonName_" + std::to_string(i), keys[i][0]);
    config.SetString("View_9", "SharedKeyLocalName_" + std::to_string(i), keys[i][1]);
    config.SetInt("View_9", "SharedKeyUsage_" + std::to_string(i), 2);
  }
  CreateAllTables(config, db);
  ASSERT_TRUE(
      db.Execute("insert into man(Name, Height) values('0123', 180), ('123', 175), "
                 "('+123', 170), ('1e2', 100)"));
  // A key on a TEXT column is always quoted. A key on a NUMERIC column is left bare only for a
  // plain integer such as "180"; "0175" and "170.0" are quoted, and Height's numeric affinity
  // still compares them as 175 and 170. A quoted "1 or 1=1" matches no row.
  struct Case {
    const char* common;
    const char* value;
    const char* condition;
    const char* names;  // the rows the condition keeps
  } cases[] = {
      {"Id", "0123", "Name='0123'", "0123"},
      {"Id", "123", "Name='123'", "123"},
      {"Id", "+123", "Name='+123'", "+123"},
      {"Id", "1e2", "Name='1e2'", "1e2"},
      {"Tall", "180", "Height=180", "0123"},
      {"Tall", "0175", "Height='0175'", "123"},  // the column's affinity reads it as 175
      {"Tall", "170.0", "Height='170.0'", "+123"},
      {"Tall", "1 or 1=1", "Height='1 or 1=1'", ""},
      {"Loose", "-7", "Undeclared=-7", nullptr},  // a column the table does not declare
      {"Loose", "-0", "Undeclared='-0'", nullptr},
  };
  for (const Case& c : cases) {
    const SharedKeyValues father = {{c.common, c.value}};
    const std::string condition =
        BuildSubTableFilter(config, father, SubTableDef(), "View_9", {}).condition;
    EXPECT_EQ(condition, c.condition) << c.value;
    // The undeclared column would make SQLite reject the query, so only the condition text is
    // checked.
    if (!c.names) continue;
    Query q;
    ASSERT_GT(db.Execute("select Name from man where " + condition + " order by Name", &q), 0)
        << condition;
    std::string names, name;
    while (q.Fetch(&name, nullptr, 1) > 0) names += (names.empty() ? "" : ",") + name;
    EXPECT_EQ(names, c.names) << condition;
  }
  // None of these conditions produced a message.
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
