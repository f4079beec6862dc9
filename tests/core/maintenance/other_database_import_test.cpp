// Records from another database: the marks of rows that seem to exist already, checking and
// acknowledging them, and the insert of exactly the checked rows.
#include "maintenance/other_database_import.h"

#include <gtest/gtest.h>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

using S = ImportRowStatus;

constexpr char kOtherDatabaseImportConfig[] = R"([General]
TablesCount=2
[Table0]
Name=man
Columns=5
Col0_Name=Id
Col0_Disp=ת"ז
Col1_Name=Name
Col1_Disp=שם
Col2_Name=Family
Col2_Disp=משפחה
Col3_Name=Status
Col4_Name=Notes
[Table1]
Name=woman
Columns=4
Col0_Name=Id
Col1_Name=Name
Col2_Name=Family
Col3_Name=Status
)";

class OtherDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kOtherDatabaseImportConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    ASSERT_TRUE(db.Open(dir / "db.db"));
    CreateAllTables(config, db);
    ASSERT_TRUE(man.Read(config, "man", false));
    ASSERT_TRUE(woman.Read(config, "woman", false));
    ASSERT_TRUE(db.Execute(
        Utf8ToCp1255("insert into man (rowid, Id, Name, Family) values (1, '123', 'דן', 'לוי'),"
                     " (2, 'x', 'אבי', 'כהן')")));
    // The other office's file: its own rowids, a column this office lacks, none of Notes.
    Dbase other;
    ASSERT_TRUE(other.Open(dir / "other.db"));
    ASSERT_TRUE(other.Execute(Utf8ToCp1255(
        "create table man (rowid integer primary key, star, crtime, modtime, creator, Id, Name,"
        " Family, Status, OnlyThere);"
        "insert into man values (1, 1, 5, 5, 'them', '123', 'דני', 'לוי', '', 'a');"   // same Id
        "insert into man values (2, 0, 5, 5, 'them', 'none', 'אבי', 'כהן', '', 'b');"  // same name
        "insert into man values (3, 0, 5, 5, 'them', '', 'O''Neil', 'כהן', 'רווק', 'c');"
        "create table woman as select * from man where 0; insert into woman select * from man;")));
  }
  std::vector<S> Statuses(const OtherDatabaseImport& import) {
    std::vector<S> s;
    for (int r = 0; r < import.RowCount(); ++r) s.push_back(import.Status(r));
    return s;
  }
  std::vector<bool> Checks(const OtherDatabaseImport& import) {
    std::vector<bool> c;
    for (int r = 0; r < import.RowCount(); ++r) c.push_back(import.Checked(r));
    return c;
  }
  std::string Rows(const std::string& sql) { return Cp1255ToUtf8(test::Rows(db, sql)); }

  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
  Dbase db;
  TableDef man, woman;
};

TEST_F(OtherDatabaseTest, MarksChecksAndAcknowledging) {
  OtherDatabaseImport import;
  ASSERT_TRUE(import.Open(db, man, dir / "other.db"));
  // A digit-less Id is never compared: "none" against "x" only by Name and Family.
  EXPECT_EQ(Statuses(import), (std::vector<S>{S::SameId, S::SameName, S::New}));

  import.CheckAll();
  EXPECT_EQ(Checks(import), (std::vector<bool>{false, false, true}));
  ui.control = true;
  import.CheckAll();
  EXPECT_EQ(Checks(import), (std::vector<bool>{true, true, true}));
  ui.control = false;
  import.UncheckAll();
  EXPECT_EQ(Checks(import), (std::vector<bool>{false, false, false}));

  // The picture of the warning acknowledges it, "check all" then takes it; a second click
  // restores the warning and unchecks the row.
  import.ClickImage(1);
  EXPECT_EQ(import.Status(1), S::SameNameAccepted);
  import.CheckAll();
  EXPECT_TRUE(import.Checked(1));
  import.ClickImage(1);
  EXPECT_EQ(import.Status(1), S::SameName);
  EXPECT_FALSE(import.Checked(1));

  // The check box of an error checks and acknowledges it at once.
  import.ClickCheckBox(0);
  EXPECT_EQ(import.Status(0), S::SameIdAccepted);
  EXPECT_TRUE(import.Checked(0));

  // The highlighted rows alone.
  import.UncheckAll();
  import.Check({1, 2});
  EXPECT_EQ(Checks(import), (std::vector<bool>{false, false, true}));
  import.Uncheck({2});
  EXPECT_EQ(Checks(import), (std::vector<bool>{false, false, false}));
}

TEST_F(OtherDatabaseTest, ColumnsAndShownCells) {
  OtherDatabaseImport import;
  ASSERT_TRUE(import.Open(db, woman, dir / "other.db"));
  std::vector<std::string> headers, names;
  std::vector<int> widths;
  std::vector<bool> imported;
  for (const OtherDatabaseColumn& c : import.Columns()) {
    names.push_back(c.name);
    widths.push_back(c.width);
    imported.push_back(c.imported);
  }
  EXPECT_EQ(widths, (std::vector<int>{40, 0, 0, 0, 0, 130, 130, 130, 100, 100}));
  EXPECT_EQ(imported,
            (std::vector<bool>{false, false, false, false, false, true, true, true, true, false}));
  EXPECT_EQ(import.ShownCell(2, 0), "");                      // rowid
  EXPECT_EQ(Cp1255ToUtf8(import.ShownCell(2, 6)), "O'Neil");  // decoded
  EXPECT_EQ(Cp1255ToUtf8(import.ShownCell(2, 8)), "רווקה");   // feminine form shown
  EXPECT_EQ(Cp1255ToUtf8(import.StoredCell(2, 8)), "רווק");
}

TEST_F(OtherDatabaseTest, ImportsTheCheckedRowsWithNewRowidsAndASecondTimeMarksThemAll) {
  OtherDatabaseImport import;
  ASSERT_TRUE(import.Open(db, man, dir / "other.db"));
  EXPECT_EQ(Cp1255ToUtf8(man.FindColumn("Id")->disp), "ת\"ז");
  EXPECT_EQ(Cp1255ToUtf8(import.Columns()[5].header), "ת\"ז");
  EXPECT_EQ(import.Columns()[9].header, "OnlyThere");
  import.ClickCheckBox(0);
  import.ClickCheckBox(2);
  // The file changing after it was read does not change what is inserted.
  {
    Dbase other;
    ASSERT_TRUE(other.Open(dir / "other.db"));
    ASSERT_TRUE(other.Execute("delete from man where rowid = 1"));
  }
  const OtherDatabaseImport::Outcome outcome = import.Import();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.inserted, 2);
  // New rowids; the apostrophe stays; times, creator, star and a column the file lacks unset.
  EXPECT_EQ(Rows("select rowid, Id, Name, Family, Status, Notes, star, crtime, creator from man "
                 "where rowid > 2 order by rowid"),
            "3|123|דני|לוי|||||\n"
            "4||O'Neil|כהן|רווק||||\n");

  OtherDatabaseImport again;
  ASSERT_TRUE(again.Open(db, man, dir / "other.db"));
  EXPECT_EQ(Statuses(again), (std::vector<S>{S::SameName, S::SameName}));
}

TEST_F(OtherDatabaseTest, RefusedFilesAndTables) {
  Dbase other;
  ASSERT_TRUE(other.Open(dir / "bad.db"));
  ASSERT_TRUE(
      other.Execute("create table man (rowid integer primary key, Id, Name);"
                    "insert into man values (1, '5', 'a');"
                    "create table woman (rowid integer primary key, Id, Name, Family);"));
  struct Case {
    std::string file;
    const TableDef* table;
    std::string message;
  } cases[] = {
      {"bad.db", &man, "מבנה הנתונים המיובא אינו חוקי"},
      {"bad.db", &woman, "קובץ הנתונים שבחרת ריק לגמרי"},  // no rows
      {"none.db", &man, "קובץ הנתונים שבחרת ריק לגמרי"},
      {"c.txt", &man, "קובץ הנתונים שבחרת ריק לגמרי"},  // no database
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    OtherDatabaseImport import;
    EXPECT_FALSE(import.Open(db, *c.table, dir / c.file)) << c.file;
    ASSERT_EQ(ui.messages.size(), 1u) << c.file;
    EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), c.message);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "none.db"));
  ui.messages.clear();
  EXPECT_TRUE(CanImportFromOtherDatabase("woman"));
  EXPECT_FALSE(CanImportFromOtherDatabase("pairs"));
  EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace qv
