// Spreadsheet text in and out: the order file, the conversion rules, the whole import with its
// backup, the list export with star marks, and the comma or tab import with quotes, empty cells,
// numbers that are not numbers and the encodings spreadsheet programs save in.
#include "maintenance/spreadsheet_transfer.h"

#include <gtest/gtest.h>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "pages/view_page.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "test_support.h"
#include "values/column_types.h"

namespace qv {
namespace {

using test::ReadFile;
using test::WriteFile;

constexpr char kSpreadsheetTransferConfig[] = R"([General]
TablesCount=1
ViewsSize=1
[Table0]
Name=man
RowIdColumnWidth=40
Columns=5
Col0_Name=Name
Col0_Disp=שם
Col1_Name=Family
Col1_Disp=משפחה
Col2_Name=BirthDate
Col2_Disp=לידה
Col2_Type=date
Col3_Name=Height
Col3_Type=numeric
Col3_Disp=גובה
Col4_Name=Notes
Col4_Disp=הערות
[View_0]
Name=גברים
DbName=man
Type=0
)";

// UTF-8 text in the encodings spreadsheet programs save: Windows-1255, UTF-8 with and without a
// byte-order mark, and UTF-16 (little and big endian) with one.
enum class Encoding { Cp1255, Utf8, Utf8Bom, Utf16Le, Utf16Be };
std::string Encode(const std::string& utf8, Encoding e) {
  switch (e) {
    case Encoding::Cp1255:
      return Utf8ToCp1255(utf8);
    case Encoding::Utf8:
      return utf8;
    case Encoding::Utf8Bom:
      return "\xEF\xBB\xBF" + utf8;
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      const bool be = e == Encoding::Utf16Be;
      std::string out = be ? "\xFE\xFF" : "\xFF\xFE";
      for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        i += DecodeUtf8(utf8, i, cp);
        const char hi = static_cast<char>(cp >> 8), lo = static_cast<char>(cp & 0xFF);
        out += be ? std::string{hi, lo} : std::string{lo, hi};
      }
      return out;
    }
  }
  return utf8;
}

class SpreadsheetTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpDatabase(kSpreadsheetTransferConfig));
    ASSERT_TRUE(table.Read(config, "man", false));
    MakeDataFolders();
  }
  // The rows of the statement, a line each, values between bars, in UTF-8.
  std::string Rows(const std::string& sql) { return Cp1255ToUtf8(test::Rows(db, sql)); }

  TableDef table;
};

TEST(ImportOrderTest, MappingsSecondFieldsReplaceFlagAndIgnoredLines) {
  const ImportOrder order = ParseImportOrder(
      Utf8ToCp1255("# מחליף תוכן קיים\r\n"  // in a comment, still asks for the table to be emptied
                   "Name = 1\r\n"
                   "Family = 2 and 3\n"
                   "Notes=4\r\n"        // no blank before the equals sign
                   "Height 4\r\n"       // no equals sign
                   "1Name = 2\r\n"      // starts with a digit
                   " Name = 2\r\n"      // starts with a blank
                   "Height = 0\r\n"     // field 0
                   "Height = none\r\n"  // no field
                   "BirthDate\t= field 5\r\n"));
  EXPECT_TRUE(order.replaceExisting);
  EXPECT_EQ(order.mappings,
            (std::vector<ImportMapping>{{"Name", 0, -1}, {"Family", 1, 2}, {"BirthDate", 4, -1}}));
  EXPECT_FALSE(ParseImportOrder("Name = 1\r\n").replaceExisting);
}

TEST_F(SpreadsheetTest, ConversionOfEachValue) {
  HebrewDate june12;
  ASSERT_TRUE(june12.SetDateChecked(12, 6, 2012, false));
  const std::string stored = StoredDateText(june12, false);
  ASSERT_NE(stored.find('"'), std::string::npos);  // a date text holds a gershayim
  struct Case {
    ImportMapping mapping;
    std::string line, expected;  // UTF-8
  } cases[] = {
      {{"BirthDate", 0, -1}, "12/6/2012", Cp1255ToUtf8(stored)},  // its double quote kept
      {{"BirthDate", 0, 1}, "12/6/2012\textra", Cp1255ToUtf8(stored)},
      {{"BirthDate", 0, -1}, "2012-06-12", Cp1255ToUtf8(stored)},  // as the date entry reads it
      {{"BirthDate", 0, -1}, "June 2012", ""},
      {{"BirthDate", 0, -1}, "31/2/2012", ""},                  // no such day: empty, not today
      {{"BirthDate", 0, -1}, "12/6/12", Cp1255ToUtf8(stored)},  // a year of two digits
      {{"BirthDate", 0, -1}, " 12/06/2012 10:30 ", Cp1255ToUtf8(stored)},  // with its time
      {{"BirthDate", 0, -1}, "12/6/201", ""},  // a year of three digits does not read back
      {{"BirthDate", 0, -1}, "12/6/20x", ""},
      {{"Notes", 0, -1}, "12/6/2012", "12/6/2012"},
      {{"Name", 0, 1}, "משה\tכהן", "משה כהן"},
      {{"Name", 0, 1}, "משה\t", "משה"},
      {{"Name", 0, 1}, "משה", "משה"},
      {{"Name", 3, -1}, "a\tb", ""},
      {{"Notes", 1, -1}, "x\t\tz", ""},  // two tabs: an empty field between
      {{"Notes", 0, -1}, "\"say \"\"hi\"\" now\"", "say ^^hi^^ now"},
      {{"Notes", 0, -1}, "\"\"\"\"", "^^"},        // a cell holding a double quote alone
      {{"Notes", 0, -1}, "5\" tall", "5^^ tall"},  // a quote inside an unquoted cell
      {{"Notes", 0, -1}, "it's", "it^s"},
      // A cell of several lines stays one value, its line breaks in their stored form, and the
      // fields after it stay in their columns.
      {{"Notes", 0, 1}, "\"two\r\nlines\"\t\"and\nmore\ragain\"", "two<>lines and<>more<>again"},
      {{"Notes", 1, -1}, "\"a\nb\"\tc", "c"},
      {{"Notes", 0, -1}, "\"a\tb\"", "a b"},  // a tab inside a cell cannot stay in the file
      {{"Name", 0, 1}, "  משה \t כהן ", "משה כהן"},
      {{"Height", 0, -1}, " 175 ", "175"},
  };
  for (const Case& c : cases) {
    ImportOrder order;
    order.mappings = {c.mapping};
    const std::string out =
        ConvertSpreadsheetText(Utf8ToCp1255("header\n" + c.line + "\n"), table, order, 77, "a\"b");
    const std::vector<std::string_view> lines = SplitTextLines(out);
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(Cp1255ToUtf8(lines[3]), "0\t77\t77\ta^^b\t" + c.expected) << c.line;
  }
}

TEST_F(SpreadsheetTest, ConvertedFileHeaderEmptyLineAndNumbersThatAreNotNumbers) {
  ImportOrder order;
  order.mappings = {{"Name", 0, -1}, {"Height", 1, -1}};
  std::vector<LineProblem> problems;
  // Lines of the file: 1 the header, 2 empty, 3 Dan, 4 and 5 one record, 6 Gad.
  const std::string out = ConvertSpreadsheetText(
      "h1\th2\r\n\r\nDan\t 180 \r\n\"Eli\r\nCohen\"\ttall\r\nGad\t\"5'10\"\"\"\r\n", table, order,
      5, "D", &problems);
  EXPECT_EQ(
      out,
      "#table=man\r\n#seq=10000\r\n#cols=star\tcrtime\tmodtime\tCreationTime\tName\tHeight\r\n"
      "0\t5\t5\tD\t\t\r\n"  // the empty line: a record of the times and the date alone
      "0\t5\t5\tD\tDan\t180\r\n"
      "0\t5\t5\tD\tEli<>Cohen\ttall\r\n"
      "0\t5\t5\tD\tGad\t5^10^^\r\n");
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].line, 4);
  EXPECT_EQ(problems[1].line, 6);
  EXPECT_EQ(problems[1].reason, "Height: 5'10\"");  // as the file holds it, not as stored
}

TEST_F(SpreadsheetTest, ConfirmationNeedsYesWithControl) {
  struct Case {
    Answer answer;
    bool control, confirmed;
    std::size_t messages;
  } cases[] = {{Answer::Yes, true, true, 1},
               {Answer::Yes, false, false, 2},  // told that the key was not held
               {Answer::No, true, false, 1},
               {Answer::Cancel, true, false, 1}};
  for (const Case& c : cases) {
    ui.messages.clear();
    ui.answers = {c.answer};
    ui.control = c.control;
    EXPECT_EQ(ConfirmSpreadsheetImport(), c.confirmed);
    EXPECT_EQ(ui.messages.size(), c.messages);
  }
  ui.messages.clear();
  EXPECT_FALSE(SpreadsheetImportAvailable(ImportOrderPath(dir.Path().string(), "man")));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), "אפשרות זו לא ישימה בטבלה זו");
}

class SpreadsheetImportTest : public SpreadsheetTest,
                              public ::testing::WithParamInterface<Encoding> {};

TEST_P(SpreadsheetImportTest, ReplacesTheTableAfterABackupReadingLongLinesWhole) {
  ASSERT_TRUE(db.Execute("insert into man (Name) values ('old')"));
  const std::string orderPath = ImportOrderPath(dir.Path().string(), "man");
  WriteFile(orderPath, Utf8ToCp1255("# מחליף תוכן קיים\r\nName = 1 2\r\nNotes = 3\r\n"
                                    "BirthDate = 4\r\nHeight = 5\r\n"));
  const std::string longNote(2000, 'x');  // far past any fixed line buffer
  WriteFile(dir / "sheet.txt", Encode("שם\tמשפחה\tהערות\tלידה\tגובה\r\n"
                                      "משה\tכהן\t\"O'Neil \"\"q\"\"\"\t12/6/2012\t180\r\n"
                                      "רחל\t\t" +
                                          longNote + "\t\t\r\n",
                                      GetParam()));
  SpreadsheetImportResult result;
  const MaintenanceOutcome outcome =
      RunSpreadsheetImport(Context(), table, orderPath, dir / "sheet.txt", &result);
  ASSERT_TRUE(outcome.ok) << (ui.messages.empty() ? "" : ui.messages[0].text);
  EXPECT_EQ(result.rows, 2);
  EXPECT_TRUE(outcome.backupPath.find("Backup_before_excel_import_") != std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(outcome.backupPath));
  EXPECT_EQ(result.convertedPath, dir / "temp/TempQuorvane.txt");
  EXPECT_EQ(Rows("select Name, Notes, Height, creator, star, substr(BirthDate,1,10) from man "
                 "order by rowid"),
            "משה כהן|O^Neil ^^q^^|180|stamp|0|2012/06/12\n"
            "רחל|" +
                longNote + "||stamp|0|\n");
}

INSTANTIATE_TEST_SUITE_P(Encodings, SpreadsheetImportTest,
                         ::testing::Values(Encoding::Cp1255, Encoding::Utf8, Encoding::Utf8Bom,
                                           Encoding::Utf16Le, Encoding::Utf16Be));

TEST_F(SpreadsheetTest, ANonNumberInANumericColumnImportsNothingAndNamesItsLine) {
  ASSERT_TRUE(db.Execute("insert into man (Name) values ('old')"));
  const std::string orderPath = ImportOrderPath(dir.Path().string(), "man");
  WriteFile(orderPath, Utf8ToCp1255("# מחליף תוכן קיים\r\nName = 1\r\nHeight = 2\r\n"));
  WriteFile(dir / "sheet.txt", "h\th\r\nDan\t180\r\nEli\t1; drop table man\r\n");
  const MaintenanceOutcome outcome =
      RunSpreadsheetImport(Context(), table, orderPath, dir / "sheet.txt");
  EXPECT_FALSE(outcome.ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find("שורה 3"), std::string::npos);
  EXPECT_EQ(Rows("select Name from man"), "old\n");  // not emptied either
}

TEST_F(SpreadsheetTest, ExportWritesEveryShownCellWithStarMarksAndTheStarHeader) {
  ASSERT_TRUE(db.Execute(Utf8ToCp1255(
      "insert into man (rowid, star, Name, Height) values (1, 0, 'דן', 180), (2, 1, 'אלי', NULL),"
      " (3, 2, 'O^Neil', 170)")));
  ViewDef view;
  ASSERT_TRUE(ReadViewDef(config, 0, nullptr, 2, {}, view));
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, view));
  ASSERT_TRUE(page.RunQuery());
  const std::string expected =
      "כוכב\tשם\tמשפחה\tלידה\tגובה\tהערות\t\r\n"
      "1\tדן\t\t\t180\t\t\r\n"
      "*2\tאלי\t\t\t\t\t\r\n"
      "**3\tO'Neil\t\t\t170\t\t\r\n";
  EXPECT_EQ(Cp1255ToUtf8(SpreadsheetExportText(page)), expected);
  ASSERT_TRUE(SpreadsheetExport(page, dir / "out.txt", false));
  EXPECT_EQ(ReadFile(dir / "out.txt"), Utf8ToCp1255(expected));
  ASSERT_TRUE(SpreadsheetExport(page, dir / "out8.txt", true));
  EXPECT_EQ(ReadFile(dir / "out8.txt"), "\xEF\xBB\xBF" + expected);

  ui.messages.clear();
  EXPECT_FALSE(SpreadsheetExport(page, dir / "no/such/folder/out.txt", false));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), "כשלון ביצירת קובץ זמני!");
}

// The export's encoding is asked once and remembered; Control asks again; cancel keeps it.
TEST(SpreadsheetExportEncodingTest, AskedOnceRememberedAndAskedAgainOnRequest) {
  test::FakeUI ui;
  ConfigFile runtime;
  ui.answers = {Answer::No};
  EXPECT_EQ(SpreadsheetExportUtf8(runtime, false), std::optional<bool>(false));
  EXPECT_EQ(SpreadsheetExportUtf8(runtime, false), std::optional<bool>(false));
  EXPECT_EQ(ui.messages.size(), 1u);
  ui.answers = {Answer::Cancel};
  EXPECT_EQ(SpreadsheetExportUtf8(runtime, true), std::nullopt);
  EXPECT_EQ(runtime.GetInt("General", "ExcelExportUtf8", "-1"), 0);
  ui.answers = {Answer::Yes};
  EXPECT_EQ(SpreadsheetExportUtf8(runtime, true), std::optional<bool>(true));
  EXPECT_EQ(SpreadsheetExportUtf8(runtime, false), std::optional<bool>(true));
  EXPECT_EQ(ui.messages.size(), 3u);
}

TEST(DelimitedTextTest, EmptyFieldsKeptAndSpreadsheetQuoting) {
  struct Case {
    char separator;
    std::string text;
    std::vector<std::vector<std::string>> records;
  } cases[] = {
      {',', "a,,b,", {{"a", "", "b", ""}}},
      {',', "a,b\r\n\r\nc\n", {{"a", "b"}, {"c"}}},  // an empty line is no record
      {',', "\"x, y\",\"say \"\"hi\"\"\",z", {{"x, y", "say \"hi\"", "z"}}},
      {',', "\"two\nlines\",b\nc", {{"two\nlines", "b"}, {"c"}}},
      {',', "5\" tall,'a'", {{"5\" tall", "'a'"}}},  // a quote inside a field is a character
      {',', ",", {{"", ""}}},
      {',', "a\n\"\"\nb\n", {{"a"}, {""}, {"b"}}},  // one quoted empty field is a record
      {'\t', "\"\"\r\n", {{""}}},
      {'\t', "a\t\tb,c\t", {{"a", "", "b,c", ""}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<std::string>> got;
    for (const DelimitedRecord& r : SplitDelimitedText(c.text, c.separator))
      got.push_back(r.fields);
    EXPECT_EQ(got, c.records) << c.text;
  }
  // Counted from where the record starts, a line end inside quotes counted as any other: LF,
  // CR LF, or a CR alone.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    const std::vector<DelimitedRecord> lines =
        SplitDelimitedText(std::string("\"a") + end + "b\",1\nc\n", ',');
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].line, 3) << end[0] + 0 << " " << end[1] + 0;
  }
}

TEST_F(SpreadsheetTest, FieldMapFromTypedTexts) {
  // One text per column: Name, Family, BirthDate, Height, Notes.
  const std::vector<DelimitedField> map = DelimitedFieldMap(table, {"1", "", "abc", " 2", "0"});
  ASSERT_EQ(map.size(), 4u);
  EXPECT_EQ(map[0].name, "Name");
  EXPECT_EQ(map[0].field, 1);
  EXPECT_EQ(map[1].field, 0);  // no digits: field 0
  EXPECT_TRUE(map[1].date);
  EXPECT_FALSE(map[0].date);
  EXPECT_EQ(map[2].name, "Height");
  EXPECT_EQ(map[2].field, 2);
  EXPECT_TRUE(map[2].numeric);
  EXPECT_FALSE(map[3].numeric);
}

TEST_F(SpreadsheetTest, PreviewShowsTheNextRecordWhileControlIsHeld) {
  const std::vector<DelimitedRecord> records = SplitDelimitedText("a,b\nc\n", ',');
  EXPECT_EQ(
      Cp1255ToUtf8(DelimitedPreviewText(records[0])),
      "0)\ta\r\n1)\tb\r\n\r\n\r\n\r\n*** החזק את מקש CONTROL בזמן האישור - להצגת רשומות נוספות");
  PreviewDelimitedRecords(records);
  EXPECT_EQ(ui.messages.size(), 1u);
  ui.messages.clear();
  ui.control = true;  // the last is shown once more, then the preview ends
  PreviewDelimitedRecords(records);
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[2].text, ui.messages[1].text);
}

class DelimitedImportTest : public SpreadsheetTest,
                            public ::testing::WithParamInterface<Encoding> {};

TEST_P(DelimitedImportTest, EveryValueInItsColumnFailedLinesReportedOnce) {
  WriteFile(dir / "in.csv", Encode("רחל,,170\r\n"
                                   "O'Neil,\"x, \"\"y\"\"\",\r\n"
                                   "bad,n,tall\r\n"
                                   "a\r\n"
                                   "1,2,3); drop table man; --\r\n"
                                   "long,,-123456789012345678\r\n"
                                   "too long,,99999999999999999999\r\n",
                                   GetParam()));
  const std::vector<DelimitedField> map = {
      {"Name", 0, false}, {"Notes", 1, false}, {"Height", 2, true}};
  const DelimitedImportResult result =
      RunDelimitedImport(db, table, dir / "in.csv", ',', map, "stamp");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.rows, 4);
  ASSERT_EQ(result.failed.size(), 3u);
  EXPECT_EQ(result.failed[0].line, 3);
  EXPECT_EQ(result.failed[1].line, 5);
  EXPECT_EQ(result.failed[2].line, 7);
  ASSERT_EQ(ui.messages.size(), 1u);  // one report at the end, not one box a line
  EXPECT_EQ(Rows("select Name, Notes, Height, typeof(Height), creator, crtime > 0 from man "
                 "order by rowid"),
            "רחל||170|integer|stamp|1\n"
            "O^Neil|x, ^^y^^||null|stamp|1\n"
            "a|||null|stamp|1\n"
            "long||-123456789012345678|integer|stamp|1\n");
}

INSTANTIATE_TEST_SUITE_P(Encodings, DelimitedImportTest,
                         ::testing::Values(Encoding::Cp1255, Encoding::Utf8, Encoding::Utf8Bom,
                                           Encoding::Utf16Le, Encoding::Utf16Be));

// A cell reads as the spreadsheet import reads it: a number with blanks around it is a number,
// a date the way the date dialog reads it; a refusal shows the value as the file holds it.
TEST_F(SpreadsheetTest, DelimitedImportTrimsNumbersAndReadsDatesAsTheSpreadsheetImport) {
  HebrewDate june12;
  ASSERT_TRUE(june12.SetDateChecked(12, 6, 2012, false));
  WriteFile(dir / "in.txt", Utf8ToCp1255(" 175 \t12/6/12\t\"two\nlines\"\r\n"
                                         "\"5'10\"\"\"\t1/1/2000\tx\r\n"
                                         "180\tJune 2012\ty\r\n"
                                         "\t\t\r\n"));
  const std::vector<DelimitedField> map = {
      {"Height", 0, true, false}, {"BirthDate", 1, false, true}, {"Notes", 2, false, false}};
  const DelimitedImportResult result =
      RunDelimitedImport(db, table, dir / "in.txt", '\t', map, "s");
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(Rows("select Height, typeof(Height), BirthDate, Notes from man order by rowid"),
            "175|integer|" + Cp1255ToUtf8(EncodeForStorage(StoredDateText(june12, false))) +
                "|two<>lines\n"
                "|null||\n");
  ASSERT_EQ(result.failed.size(), 2u);
  EXPECT_EQ(result.failed[0].line, 3);  // the first record holds lines 1 and 2
  EXPECT_EQ(Cp1255ToUtf8(result.failed[0].reason), "ערך שאינו מספר בעמודה מספרית Height: 5'10\"");
  EXPECT_EQ(result.failed[1].line, 4);
  EXPECT_EQ(Cp1255ToUtf8(result.failed[1].reason),
            "ערך שאינו תאריך בעמודת תאריך BirthDate: June 2012");
}

TEST_F(SpreadsheetTest, DelimitedImportOfAMissingFileSaysSo) {
  const DelimitedImportResult result =
      RunDelimitedImport(db, table, dir / "none.csv", ',', {{"Name", 0, false}}, "stamp");
  EXPECT_FALSE(result.ok);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text).find("הקריאה מהקובץ נכשלה:"), 0u);
}

}  // namespace
}  // namespace qv
