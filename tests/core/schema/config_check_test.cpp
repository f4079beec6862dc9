// Counts beyond the slots the program fills, and columns without a name: each is told in one
// line, and the readers neither loop over nor make what they cannot hold.
#include "schema/config_check.h"

#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "test_support.h"

namespace qv {
namespace {

// Writes the UTF-8 text to c.txt as CP1255 and loads it back. Every call reuses the same path, so
// each loop case overwrites the one before. EXPECT rather than ASSERT lets a failed load still
// return a config.
ConfigFile Load(const test::TempDir& dir, const std::string& utf8) {
  test::WriteFile(dir / "c.txt", Utf8ToCp1255(utf8));
  ConfigFile config;
  EXPECT_TRUE(config.Load(dir / "c.txt"));
  return config;
}

// "Columns=N" and Col%d_Name=cK for K in 0..n-1, with "Col%d_NameOnOtherDb=tK.x" when joined.
std::string Columns(int declared, int named, bool joined = false) {
  // The declared count and the number of named groups can differ. For example, Columns(2000000000,
  // 2) writes Columns=2000000000 but only Col0_Name=c0 and Col1_Name=c1, so the check must trust
  // the count without walking two billion groups.
  std::string text = "Columns=" + std::to_string(declared) + "\n";
  for (int c = 0; c < named; ++c) {
    text += "Col" + std::to_string(c) + "_Name=c" + std::to_string(c) + "\n";
    // Each joined column names its own table tK. Columns(17, 17, true) therefore references t0
    // through t16, one source table past the 16 allowed.
    if (joined) text += "Col" + std::to_string(c) + "_NameOnOtherDb=t" + std::to_string(c) + ".x\n";
  }
  return text;
}

TEST(ConfigurationCheck, CountsBeyondCapacityAreToldOnceAndNotRead) {
  // A single [Table0] section named 't' that the column cases append to, so their messages name
  // table 't' [Table0].
  const std::string table = "[General]\nTablesCount=1\n[Table0]\nName=t\n";
  const struct {
    std::string config;
    std::string error;
  } cases[] = {
      {"[General]\nTablesCount=100000000\n",
       "ERROR: [General] TablesCount=100000000 is more than 100; only the first 100 tables are "
       "read!"},
      {table + Columns(2000000000, 2),
       "ERROR: table 't' [Table0] Columns=2000000000 is more than the 128 columns a table holds; "
       "the rest are not read!"},
      {table + Columns(140, 140),
       "ERROR: table 't' [Table0] Columns=140 is more than the 128 columns a table holds; the "
       "rest are not read!"},
      {table + Columns(17, 17, true),
       "ERROR: table 't' [Table0] takes columns from 17 tables, more than 16; the tables after "
       "the 16th are not joined!"},
      {table + "IgnoredColumnsSize=100000000\n" + Columns(1, 1),
       "ERROR: [Table0] IgnoredColumnsSize=100000000 is more than 256; only the first 256 ignored "
       "column names are read!"},
      {table + "UniqueKeys=40\n",
       "ERROR: [Table0] UniqueKeys=40 is more than 32; only the first 32 unique keys are read!"},
      {table + "SuspiciousUniqueKeys=0x7fffffff\n",
       "ERROR: [Table0] SuspiciousUniqueKeys=0x7fffffff is more than 32; only the first 32 "
       "suspicious unique keys are read!"},
      {"[General]\nViewsSize=99999999999\n",
       "ERROR: [General] ViewsSize=99999999999 is more than 100; only the first 100 views are "
       "read!"},
      {"[General]\nViewsSize=1\n[View_0]\nSubTablesNumber=1000000000\n",
       "ERROR: [View_0] SubTablesNumber=1000000000 is more than 8; only the first 8 sub-tables "
       "are read!"},
      {"[General]\nViewsSize=1\n[View_0]\nSharedKeysSize=20000000\n",
       "ERROR: [View_0] SharedKeysSize=20000000 is more than 16; only the first 16 shared keys "
       "are read!"},
      {"[AutoLoad]\nsize=100000000\n",
       "ERROR: [AutoLoad] size=100000000 is more than 100; only the first 100 views to open at "
       "start are read!"},
  };
  test::TempDir dir;
  test::FakeUI ui;
  for (const auto& c : cases) {
    const ConfigFile config = Load(dir, c.config);
    // Each oversized count yields exactly one error line. The config text is printed on failure to
    // show which case broke.
    EXPECT_EQ(ConfigurationErrors(config), std::vector<std::string>{c.error}) << c.config;

    // Every reader stops at its slots.
    TableDef t;
    // The result of Read is not checked: several cases have no table 't', and only the size bounds
    // below matter.
    t.Read(config, "t", false);
    EXPECT_LE(t.columns.size(), TableDef::kMaxColumns);
    EXPECT_LE(t.uniqueKeys.size(), TableDef::kMaxUniqueKeys);
    EXPECT_LE(t.sourceTables.size(), TableDef::kMaxSourceTables);
    // A create statement is expected exactly when Table0 declares a nonzero Columns. Even the
    // 2000000000 case must produce one, built from at most 128 columns.
    EXPECT_EQ(CreateTableStatement(config, "Table0").empty(),
              config.GetInt("Table0", "Columns") == 0);
    ViewDef v;
    ReadViewDef(config, 0, nullptr, 2, {}, v);
    EXPECT_LE(v.subTables.size(), ViewDef::kMaxSubTables);
    EXPECT_LE(v.sharedKeys.size(), ViewDef::kMaxSharedKeys);
    // Even with size=100000000, no entries are written, so the list must stay empty rather than
    // hold made-up slots.
    EXPECT_TRUE(AutoLoadList(config).empty());
    // These lookups by an absent name only have to return. Their results are beside the point;
    // what matters is that none loops over an oversized count.
    EXPECT_TRUE(FindTableSection(config, "none").empty());
    LookupSharedKey("none", config, "View_0");
    ListMenuViews(config);
  }
  // Exactly 128 declared and named columns is no error, since only counts above the capacity are
  // told.
  EXPECT_TRUE(ConfigurationErrors(Load(dir, table + Columns(128, 128))).empty());
}

// A column group whose name was deleted by hand, the numbering left with a gap: the table is
// made without it (not with a column named after its type), its views keep working, and one
// line names the table and the missing keys.
TEST(ConfigurationCheck, AColumnWithoutANameIsLeftOutAndTold) {
  test::TempDir dir;
  test::FakeUI ui;
  // Col1 has a type but no name, and Col3 has an empty name. Table1 inherits Table0's groups, so
  // it carries the same gap.
  const ConfigFile config = Load(dir, R"([General]
TablesCount=2
ViewsSize=1
[Table0]
Name=person
Columns=5
Col0_Name=Name
Col1_Type=Integer
Col2_Name=Family
Col3_Name=
Col3_Type=date
Col4_Name=Height
Col4_Type=Integer
[Table1]
Name=copy
InheritedTableSection=Table0
[View_0]
Name=אנשים
DbName=person
)");
  // One line per table, in table order. The inheriting table is told with the section its columns
  // come from.
  EXPECT_EQ(ConfigurationErrors(config),
            (std::vector<std::string>{
                "ERROR: table 'person' [Table0] has no Col1_Name, Col3_Name; those columns are "
                "left out!",
                "ERROR: table 'copy' [Table1] (columns of [Table0]) has no Col1_Name, Col3_Name; "
                "those columns are left out!"}));

  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  CreateAllTables(config, db);
  Query q;
  std::vector<std::string> row, columns;
  // Lists the real SQL columns. The five leading fixed columns come first, then only the three
  // named ones; neither the Integer Col1 nor the date Col3 appears.
  ASSERT_GT(db.Execute("select group_concat(name, ' ') from pragma_table_info('person')", &q), 0);
  ASSERT_GT(q.Fetch(row), 0);
  EXPECT_EQ(row[0], "rowid star crtime modtime creator Name Family Height");

  TableDef person;
  ASSERT_TRUE(person.Read(config, "person", false));
  for (const ColumnDef& c : person.columns) columns.push_back(c.name);
  EXPECT_EQ(columns, (std::vector<std::string>{"Name", "Family", "Height"}));
  // Height is third once the gaps are left out. It still takes Col4_Type=Integer, so it is read by
  // its own key number, not by its position.
  EXPECT_EQ(person.columns[2].baseType, BaseType::Numeric) << "Height keeps its own keys";
  ASSERT_TRUE(db.Execute("insert into person(Name, Height) values('Dan', 180)"));
  Query view;
  // The default select list built from the remaining columns must be valid SQL that returns the
  // inserted row.
  EXPECT_GT(db.Execute("select " + DefaultSelectList(person) + " from person", &view), 0);
  EXPECT_GT(view.Fetch(row), 0);
  // ConfigurationErrors only returns strings. Nothing reaches the UI unless
  // TellConfigurationErrors is called.
  EXPECT_TRUE(ui.messages.empty()) << "the readers themselves stay silent";
}

TEST(ConfigurationCheck, ErrorsAreToldInOneInformationMessage) {
  test::FakeUI ui;
  // An empty list shows no box at all.
  TellConfigurationErrors({});
  EXPECT_TRUE(ui.messages.empty());
  std::vector<std::string> errors;
  for (int i = 0; i < 25; ++i) errors.push_back("ERROR: table '?' " + std::to_string(i) + "!");
  TellConfigurationErrors(errors);
  // All 25 errors go into a single box.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Information) << "a '?' in a name asks nothing";
  EXPECT_TRUE(ui.messages[0].text.starts_with("ERROR: table '?' 0!\nERROR: table '?' 1!\n"));
  // The box lists errors 0 through 19 one per line, then one summary line for the rest: 25 - 20 =
  // 5 not listed.
  EXPECT_TRUE(
      ui.messages[0].text.ends_with("19!\nERROR: 5 more configuration errors are not listed!"));
}

// A view's opening order names columns of its table and directions, nothing else: a wrong one
// is told in one line and read as no order.
TEST(ConfigurationCheck, AViewOrderIsColumnsOfItsTableWithDirections) {
  // Accepted settings match column names regardless of case and give the table's own spelling
  // ("grade" becomes "Grade"). A missing direction means ascending, blanks and tabs may surround
  // items, and an all-blank setting means no order.
  const struct {
    const char* setting;
    const char* terms;  // "Column+" or "Column-" each, blank-separated; "!" when refused
    const char* why;
  } cases[] = {
      {"Grade desc", "Grade-", ""},
      {"grade DESC", "Grade-", ""},
      {"Grade", "Grade+", ""},
      {" Grade\tdesc ,Name  asc, Height", "Grade- Name+ Height+", ""},
      {"   ", "", ""},
      {"Grde desc", "!", "'Grde' is no column of table 'person'"},
      {"rowid desc", "!", "'rowid' is no column of table 'person'"},
      {"person.Grade desc", "!", "'person.Grade' is no column of table 'person'"},
      {"Grade down", "!", "'down' is neither asc nor desc"},
      {"Grade desc,", "!", "a column is missing between the commas"},
      {",Grade", "!", "a column is missing between the commas"},
      {"Grade desc; drop table person", "!",
       "'Grade desc; drop table person' is more than a column and a direction"},
      {"Grade, Name collate nocase", "!",
       "'Name collate nocase' is more than a column and a direction"},
      {"(select 1)", "!", "'(select' is no column of table 'person'"},
  };
  test::TempDir dir;
  test::FakeUI ui;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    // Each case rewrites c.txt with only the OrderBy value changed.
    const ConfigFile config = Load(dir, std::string(R"([General]
TablesCount=1
ViewsSize=1
[Table0]
Name=person
Columns=3
Col0_Name=Name
Col1_Name=Height
Col2_Name=Grade
[View_0]
DbName=person
OrderBy=)") + c.setting + "\n");
    TableDef table;
    table.Read(config, "person", false);
    std::vector<OrderTerm> terms;
    std::string why;
    // "!" marks a refused setting. Then no terms may be left behind and why must be filled in.
    const bool refused = std::string(c.terms) == "!";
    // ParseViewOrder returns true on success and leaves why empty.
    EXPECT_EQ(ParseViewOrder(config.GetString("View_0", "OrderBy"), table, terms, &why), !refused);
    std::string shown;
    for (const OrderTerm& t : terms)
      shown += (shown.empty() ? "" : " ") + t.column + (t.ascending ? "+" : "-");
    EXPECT_EQ(shown, refused ? "" : c.terms);
    EXPECT_EQ(why, c.why);
    const std::vector<std::string> errors = ConfigurationErrors(config);
    if (refused) {
      // The expected message quotes the value the config returns, which may differ from c.setting
      // in surrounding blanks.
      EXPECT_EQ(errors, std::vector<std::string>{
                            "ERROR: [View_0] OrderBy=" + config.GetString("View_0", "OrderBy") +
                            " is refused: " + c.why + "; the page opens unsorted!"});
    } else {
      EXPECT_TRUE(errors.empty());
    }
  }
  // Grade is a fine column elsewhere, but this view's DbName matches no table, so there is nothing
  // to check the order against and it is refused.
  EXPECT_EQ(ConfigurationErrors(Load(dir,
                                     "[General]\nViewsSize=1\n[View_0]\nDbName=none\n"
                                     "OrderBy=Grade\n")),
            std::vector<std::string>{"ERROR: [View_0] OrderBy=Grade is refused: the view has no "
                                     "table to order; the page opens unsorted!"});
  // None of the parsing or checking above raised a box.
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
