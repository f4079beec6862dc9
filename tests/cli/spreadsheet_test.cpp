// The tool's spreadsheet and other-database commands on the shipped configuration: sheet-import
// with its order file and confirmation, sheet-export, csv-import of a spreadsheet's comma file,
// and import-db of a copy of the database itself.
#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/text_codec.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

using test::ReadFile;
using test::WriteFile;

class SpreadsheetCliTest : public test::BothBackendsCliTest {
 protected:
  // The rows sql gives, without the line of column names (the server gives them in lower case).
  std::string Sql(const std::string& sql) {
    const std::string out = Cli("sql \"" + sql + "\"").out;
    return out.substr(std::min(out.size(), out.find('\n') + 1));
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, SpreadsheetCliTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

TEST_P(SpreadsheetCliTest, SheetImportAsksForTheOrderFileAndTheConfirmation) {
  ASSERT_EQ(Cli("sql \"insert into man (Name) values ('old')\"").code, 0);
  WriteFile(dir / "sheet.txt", "שם\tמשפחה\tגובה\r\nמשה\tכהן\t180\r\nרחל\t\"לוי\"\t\r\n");
  const Result noOrder = Cli("--yes sheet-import man '" + (dir / "sheet.txt") + "'");
  EXPECT_EQ(noOrder.code, 1);
  EXPECT_NE(noOrder.err.find("אפשרות זו לא ישימה בטבלה זו"), std::string::npos) << noOrder.err;

  WriteFile(dir / "data/import_order_man.txt",
            "# \xEE\xE7\xEC\xE9\xF3 \xFA\xE5\xEB\xEF \xF7\xE9\xE9\xED\r\n"  // replace, Windows-1255
            "Name = 1\r\nFamily = 2\r\nHeight = 3\r\n");
  EXPECT_EQ(Cli("sheet-import man '" + (dir / "sheet.txt") + "'").code, 1);  // not confirmed
  EXPECT_EQ(Sql("select Name from man"), "old\n");

  const Result imported = Cli("sheet-import man '" + (dir / "sheet.txt") + "' --yes");
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "man\t2\n");
  EXPECT_NE(imported.err.find("Backup_before_excel_import_"), std::string::npos) << imported.err;
  EXPECT_EQ(Sql("select Name, Family, Height from man order by rowid"),
            "משה\tכהן\t180\nרחל\tלוי\t\n");
}

// One tab text as a spreadsheet program saves it, in Windows-1255: a cell of two lines, a cell
// holding a double quote alone, a number with blanks around it and a year of two digits. Read by
// either import, it gives the same rows.
TEST_P(SpreadsheetCliTest, SheetImportAndCsvImportOfOneFileGiveTheSameRows) {
  WriteFile(dir / "sheet.txt",
            Utf8ToCp1255("שם\tמשפחה\tגובה\tלידה\tהערות\r\n"
                         "משה\t\"כהן\r\nהלוי\"\t 175 \t12/6/12\t\"\"\"\"\r\n"
                         "\"רחל \"\"רוחי\"\"\"\tלוי\t\t1/1/1990\t\"O'Neil, \"\"the\"\" 2nd\"\r\n"));
  std::filesystem::create_directories(dir.Path() / "data");
  WriteFile(dir / "data/import_order_man.txt",
            "Name = 1\r\nFamily = 2\r\nHeight = 3\r\nAge = 4\r\nRemarks = 5\r\n");
  const Result sheet = Cli("--yes sheet-import man '" + (dir / "sheet.txt") + "'");
  ASSERT_EQ(sheet.code, 0) << sheet.err;
  EXPECT_EQ(sheet.out, "man\t2\n");
  // The comma and tab import reads the header line too, and leaves it out as no number.
  const Result csv = Cli("csv-import man '" + (dir / "sheet.txt") +
                         "' --tab --map Name=0 Family=1 Height=2 Age=3 Remarks=4");
  EXPECT_EQ(csv.code, 3) << csv.err;
  EXPECT_EQ(csv.out.substr(0, csv.out.find("\t", csv.out.find('\n'))), "man\t2\nline 1");

  // A number is stored as one: the file tells its kind of each value, the server's column is one.
  const std::string kind = OnServer() ? "" : ", typeof(Height)";
  const std::string rows = "Name, Family, Height" + kind + ", Age, Remarks from man ";
  EXPECT_EQ(Sql("select " + rows + "where rowid > 2 order by rowid"),
            Sql("select " + rows + "where rowid <= 2 order by rowid"));
  EXPECT_EQ(Sql("select Name, Family, Height" + kind +
                ", substr(Age, 1, 13), Remarks from man where rowid <= 2 order by rowid"),
            "משה\tכהן<>הלוי\t175\t" + std::string(OnServer() ? "" : "integer\t") +
                "2012/06/12 | \t^^\n"
                "רחל ^^רוחי^^\tלוי\t\t" +
                std::string(OnServer() ? "" : "null\t") + "1990/01/01 | \tO^Neil, ^^the^^ 2nd\n");
}

TEST_P(SpreadsheetCliTest, SheetExportWritesTheListInUtf8WithAMark) {
  ASSERT_EQ(Cli("sql \"insert into man (Name, Family, star) values ('דן', 'לוי', 1)\"").code, 0);
  const Result exported = Cli("sheet-export 0 --to '" + (dir / "out.txt") + "' --utf8");
  ASSERT_EQ(exported.code, 0) << exported.err;
  EXPECT_EQ(exported.out, "1\n");
  const std::string text = ReadFile(dir / "out.txt");
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(text.find("\r\n*"), std::string::npos) << text;  // the starred row
  EXPECT_NE(text.find("דן\t"), std::string::npos) << text;
  EXPECT_EQ(Cli("sheet-export 0 --to").code, 2);
}

TEST_P(SpreadsheetCliTest, CsvImportOfASpreadsheetsCommaFile) {
  // As a spreadsheet program saves it: UTF-8 with a mark, empty cells, quoted commas and quotes.
  WriteFile(dir / "in.csv",
            "\xEF\xBB\xBF"
            "שמעון,,\"כהן, הלוי\"\r\n"
            "\"O'Neil\",175,\"ה\"\"ר\"\r\n"
            "דוד,גבוה,לוי\r\n");
  const Result imported =
      Cli("csv-import man '" + (dir / "in.csv") + "' --map Name=0 Height=1 --map Family=2");
  EXPECT_EQ(imported.code, 3) << imported.err;  // one line left out
  EXPECT_EQ(imported.out.substr(0, imported.out.find('\n') + 1), "man\t2\n");
  EXPECT_NE(imported.out.find("line 3\t"), std::string::npos) << imported.out;
  EXPECT_EQ(Sql("select Name, Height, Family from man order by rowid"),
            "שמעון\t\tכהן, הלוי\nO^Neil\t175\tה^^ר\n");
  EXPECT_EQ(Cli("csv-import man '" + (dir / "in.csv") + "' --map Nothing=0").code, 2);
}

TEST_P(SpreadsheetCliTest, ImportDbOfTheSameFileMarksEveryRow) {
  ASSERT_EQ(Cli("demo --men 20 --women 0 --pairs 0").code, 0);
  ASSERT_EQ(Cli("backup --to '" + (dir / "other.db") + "'").code, 0);
  const Result listed = Cli("import-db man '" + (dir / "other.db") + "'");
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_EQ(listed.out.find("\tnew\t"), std::string::npos) << listed.out;
  const Result none = Cli("import-db man '" + (dir / "other.db") + "' --all");
  EXPECT_NE(none.out.find("imported\t0\n"), std::string::npos) << none.out;
  const Result one = Cli("import-db man '" + (dir / "other.db") + "' --rowid 3 --include-marked");
  ASSERT_EQ(one.code, 0) << one.err;
  EXPECT_NE(one.out.find("imported\t1\n"), std::string::npos) << one.out;
  EXPECT_EQ(Sql("select count(*) from man"), "21\n");
  EXPECT_EQ(Cli("import-db pairs '" + (dir / "other.db") + "' --all").code, 1);
}

}  // namespace
}  // namespace qv
