// The reports page's pages: deviation report, idle persons, system information, page files.
#include "program/reports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The closing line of an idle persons' section.
std::string Total(int listed) {
  // Builds the closing line of an idle persons' section; for listed=2 it is the bold label
  // followed by " 2" and "<br>". The label is converted to Windows-1255 so it matches the report
  // text byte for byte.
  return Format("<b>%s %d</b><br>", Utf8ToCp1255("סה\"כ:").c_str(), listed);
}

// man: a list column, a "list" in small letters, an ignored and a differently cased ignored
// name, a hidden list; woman inherits the columns; notes is a menu view no section declares.
constexpr char kReportsConfig[] = R"([General]
TablesCount=3
[AutoLoad]
size=3
AutoLoadViewSection_0=View_0
AutoLoadViewSection_1=View_1
AutoLoadViewSection_2=View_2
[View_0]
Name=גברים
DbName=man
[View_1]
Name=נשים
DbName=woman
[View_2]
Name=<i>Notes</i>
DbName=notes
[Table0]
Name=man
DispName=רשימת גברים
TextualIdFields=Name,rowid,,Family
IgnoredColumnsSize=2
IgnoredColumn0=eda
IgnoredColumn1=Skip
Columns=7
Col0_Name=Name
Col1_Name=Family
Col2_Name=Status
Col2_Type=LIST
Col2_Disp=מצב
Col2_List=רווק|גרוש|נשוי
Col3_Name=City
Col3_Type=list
Col3_List=ירושלים
Col4_Name=Skip
Col4_Type=LIST
Col4_List=x
Col5_Name=Eda
Col5_Type=LIST
Col5_Disp=עדה
Col5_List=אשכנזי|ספרדי
Col6_Name=Secret
Col6_Type=LIST
Col6_Hidden=1
Col6_List=x
[Table1]
Name=woman
DispName=רשימת נשים
InheritedTableSection=Table0
[Table2]
Name=pairs
Columns=3
Col0_Name=ManId
Col0_Type=INTEGER
Col1_Name=WomanId
Col1_Type=INTEGER
Col2_Name=Status
)";

// Each test gets a fresh temporary folder, config and database; the tables are created in SetUp
// and filled by Person and Pair.
class ReportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config is written in Windows-1255, the encoding every expected string below is converted
    // to.
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kReportsConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    ASSERT_TRUE(db.Open(dir / "d.db"));
    // Made by hand: table creation drops ignored names in any case, and the report must meet
    // a column "Eda" that the ignored name "eda" does not match.
    for (const char* table : {"man", "woman"})
      ASSERT_TRUE(
          db.Execute(Format("create table %s (rowid INTEGER PRIMARY KEY, Name, Family, "
                            "Status, City, Skip, Eda, Secret)",
                            table)));
    // Holds the three columns the idle persons statements read: the man's rowid, the woman's rowid
    // and the proposal status.
    ASSERT_TRUE(db.Execute("create table pairs (ManId NUMERIC, WomanId NUMERIC, Status TEXT)"));
  }

  // Inserts one row. Name and family go through EncodeForStorage, while status and eda are only
  // converted, so a caller can pass a stored form such as "<>" directly. The one value in others
  // fills City, Skip and Secret alike; "zz" lands in all three.
  void Person(const char* table, const char* name, const char* family, const char* status,
              const char* eda = "", const char* others = "") {
    ASSERT_TRUE(db.Execute(
        Format("insert into %s (Name, Family, Status, City, Skip, Eda, Secret) values "
               "('%s','%s','%s','%s','%s','%s','%s')",
               table, EncodeForStorage(Utf8ToCp1255(name)).c_str(),
               EncodeForStorage(Utf8ToCp1255(family)).c_str(), Utf8ToCp1255(status).c_str(), others,
               others, Utf8ToCp1255(eda).c_str(), others)));
  }
  // The man and woman are rowids of man and woman rows; the status is converted to Windows-1255 to
  // match the busy list.
  void Pair(int man, int woman, const char* status) {
    ASSERT_TRUE(db.Execute(Format("insert into pairs values (%d, %d, '%s')", man, woman,
                                  Utf8ToCp1255(status).c_str())));
  }

  test::TempDir dir;
  // Collects the message boxes the code under test shows; the page file test counts them.
  test::FakeUI ui;
  ConfigFile config;
  Dbase db;
};

// One row of the deviation table: titles cell, spacer, the column's display name and a blank,
// spacer, and the value in bold red. A second deviation of the same record gets empty titles.
std::string DeviationLine(std::string_view titles, std::string_view disp, std::string_view value) {
  return "<tr><td>" + std::string(titles) + "</td><td width=10></td><td>" + std::string(disp) +
         " </td><td width=10></td><td> <span style='color:red;'><b>" + std::string(value) +
         "</b></span></td></tr>";
}

TEST_F(ReportsTest, DeviationReportListsValuesOutsideTheListsEscaped) {
  // In order; City ("list"), Skip (ignored) and Secret (hidden) are never examined.
  Person("man", "דוד", "כהן", "רווק", "אשכנזי", "zz");
  // Two deviations in one row; a name holding markup.
  Person("man", "<b>x</b>", "לוי", "אחר", "תימני");
  // A stored line break is compared and shown as "  |  ".
  Person("man", "משה", "כץ", "רווק<>גרוש");
  // Empty values are not deviations: this row adds no line.
  Person("man", "ריק", "", "");
  // Ignored names are the table's own: Skip is examined on woman.
  Person("woman", "שרה", "כהן", "גרוש", "ספרדי", "x");

  // Row 2 has two deviations, so its second line has empty titles. Each titles cell starts with
  // the rowid in bold, then Name and Family, each HTML-escaped in bold with a trailing blank. Row
  // 1 holds only listed values and row 3 only its joined status.
  const std::string expected =
      SectionBand("רשימת גברים"_he) + "<table ><tbody>" +
      DeviationLine("<b>2</b> &nbsp;&nbsp;&nbsp; <b>&lt;b&gt;x&lt;/b&gt;</b> " +
                        std::string("<b>לוי</b> "_he),
                    "מצב"_he, "אחר"_he) +
      DeviationLine("", "עדה"_he, "תימני"_he) +
      DeviationLine("<b>3</b> &nbsp;&nbsp;&nbsp; " + std::string("<b>משה</b> <b>כץ</b> "_he),
                    "מצב"_he, "רווק  |  גרוש"_he) +
      "</tbody></table>";
  // The section opens with a band carrying the table's DispName, not its name.
  EXPECT_EQ(DeviationTablePart(config, db, "man"), expected);
  // Every value in its list: not even the heading.
  EXPECT_EQ(DeviationTablePart(config, db, "woman"), "");

  // The whole page: the tables of the menu views in order; notes has no section.
  const std::string page = DeviationReportPage(config, db);
  // rfind at position 0 checks that the page starts with the frame's opening.
  EXPECT_EQ(page.rfind(ReportFrameBegin(), 0), 0u);
  EXPECT_NE(page.find(expected), std::string::npos);
  // The name's markup reaches the page only in escaped form.
  EXPECT_EQ(page.find("<b>x</b>"), std::string::npos);
  EXPECT_EQ(page.substr(page.size() - ReportFrameEnd().size()), ReportFrameEnd());
}

TEST_F(ReportsTest, IdlePersonsAreTheUnmarriedOutsideBusyProposals) {
  Person("man", "אין", "הצעות", "רווק");   // 1: no proposal: listed
  Person("man", "בתהליך", "א", "גרוש");    // 2: a busy proposal
  Person("man", "<b>", "ישן", "רווק");     // 3: only a proposal of another status
  Person("man", "נשוי", "ב", "נשוי");      // 4: married: never listed
  Person("woman", "נשואה", "ג", "נשואה");  // 1
  Person("woman", "פנויה", "ד", "רווקה");  // 2
  // Man 2 and woman 2 become busy. Man 3's proposal has a status outside the busy list, so he
  // stays listed. Man 4 and woman 1 are married and never listed whatever their proposals.
  Pair(2, 2, "פגישה");
  Pair(3, 1, "נסגר");
  Pair(4, 1, "הצעה");

  // The busy statuses as an SQL list of quoted items, the form an "in (...)" clause takes.
  const std::string busy = Utf8ToCp1255("'פגישה','הצעה'");
  // Rows 1 and 3 are listed with "rowid. name family", and row 3's "<b>" is escaped, so the total
  // is 2.
  EXPECT_EQ(IdlePersonsSection(db, "man", "גברים"_he, busy),
            SectionBand("גברים"_he) + Utf8ToCp1255("1. &nbsp;&nbsp; אין הצעות <br>") +
                Utf8ToCp1255("3. &nbsp;&nbsp; &lt;b&gt; ישן <br>") + Total(2));
  // Woman 1 is married in the feminine form and woman 2 is busy, so only the band and a zero total
  // remain.
  EXPECT_EQ(IdlePersonsSection(db, "woman", "נשים"_he, busy), SectionBand("נשים"_he) + Total(0));
  // An empty status list makes the proposals statement fail: nobody counts as busy.
  EXPECT_EQ(IdlePersonsSection(db, "woman", "נשים"_he, ""),
            SectionBand("נשים"_he) + Utf8ToCp1255("2. &nbsp;&nbsp; פנויה ד <br>") + Total(1));
  const std::string page = IdlePersonsPage(db, busy);
  // The page heading repeats the busy statuses as SqlListAsWords renders them, joined by ", ".
  EXPECT_NE(page.find(Utf8ToCp1255("פגישה, הצעה</small></center>")), std::string::npos)
      << "the statuses as words";
}

// Items lose their quotes and surrounding blanks; a doubled quote becomes one, a comma inside
// quotes stays, an unquoted item is kept, and the stored "^^" becomes a double quote.
TEST(SqlListAsWords, QuotesDroppedAndItemsDecoded) {
  const struct {
    const char* list;
    const char* words;
  } cases[] = {
      {"'הוצע לבחור','בבירורים'", "הוצע לבחור, בבירורים"},
      {" 'a' , 'b''c',3 ", "a, b'c, 3"},
      {"'x,y'", "x,y"},
      {"'^^ציטוט^^'", "\"ציטוט\""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Cp1255ToUtf8(SqlListAsWords(Utf8ToCp1255(c.list))), c.words) << c.list;
}

// The report finds the busy persons in one query; what it lists is what asking the proposals
// once per person finds.
TEST_F(ReportsTest, IdlePersonsMatchTheReadingPersonByPersonOnDemoData) {
  // The demo tables: people with a Status list, and pairs with a fourth column that FillDemoData
  // may fill.
  constexpr char kDemoConfig[] = R"([General]
TablesCount=3
[Table0]
Name=man
Columns=3
Col0_Name=Name
Col1_Name=Family
Col2_Name=Status
Col2_Type=LIST
Col2_List=רווק|גרוש|אלמן|פרוד|נשוי
[Table1]
Name=woman
InheritedTableSection=Table0
[Table2]
Name=pairs
Columns=4
Col0_Name=ManId
Col0_Type=INTEGER
Col1_Name=WomanId
Col1_Type=INTEGER
Col2_Name=Status
Col3_Name=Important
)";
  test::WriteFile(dir / "demo.txt", Utf8ToCp1255(kDemoConfig));
  ConfigFile demoConfig;
  ASSERT_TRUE(demoConfig.Load(dir / "demo.txt"));
  Dbase demo;
  ASSERT_TRUE(demo.Open(dir / "demo.db"));
  CreateAllTables(demoConfig, demo);
  std::string error;
  DemoCounts counts;
  // On failure the assertion shows the text FillDemoData left in error.
  ASSERT_TRUE(FillDemoData(demo, demoConfig, "t", {300, 300, 400, 0, 3}, &error, &counts)) << error;
  // The demo data must report a positive engaged count before its proposals are used.
  ASSERT_GT(counts.engaged, 0);

  // Busy: every proposal status but the last one the data uses.
  std::vector<std::string> statuses;
  {
    Query q;
    ASSERT_GT(demo.Execute("select distinct Status from pairs order by Status", &q, false), 0);
    std::string s;
    while (q.Fetch(&s, nullptr, 1) > 0) statuses.push_back(s);
  }
  // With three or more statuses, the busy list gets at least two and one status stays outside it.
  ASSERT_GE(statuses.size(), 3u);
  std::string busy;
  // Leaves out the last status in sort order; {A, B, C} gives "'A','B'".
  for (std::size_t i = 0; i + 1 < statuses.size(); ++i)
    busy += (i ? ",'" : "'") + statuses[i] + "'";

  for (const char* table : {"man", "woman"}) {
    // The pairs column that refers to this table's rowid.
    const char* key = std::string(table) == "man" ? "ManId" : "WomanId";
    std::string expected = SectionBand("T");
    int listed = 0, skipped = 0;
    Query q;
    // The reference reading takes every row whose Status is neither married form, then asks pairs
    // once per row whether a busy proposal exists.
    ASSERT_GT(
        demo.Execute(Format("select rowid,Name,Family from %s where Status <> '%s' and "
                            "Status <> '%s'",
                            table, Utf8ToCp1255("נשוי").c_str(), Utf8ToCp1255("נשואה").c_str()),
                     &q, false),
        0);
    std::string row[3];
    while (q.Fetch(row, nullptr, 3) > 0) {
      if (demo.HasRows(Format("select * from pairs where %s=%s and Status in (%s)", key,
                              row[0].c_str(), busy.c_str()))) {
        ++skipped;
        continue;
      }
      ++listed;
      // The same line format the report writes: rowid, name and family, each HTML-escaped.
      expected += Format("%s. &nbsp;&nbsp; %s %s <br>", EscapeHtml(row[0]).c_str(),
                         EscapeHtml(row[1]).c_str(), EscapeHtml(row[2]).c_str());
    }
    expected += Total(listed);
    // Both counts must be positive so that the comparison covers listed and skipped persons.
    ASSERT_GT(listed, 0) << table;
    ASSERT_GT(skipped, 0) << table;
    EXPECT_EQ(IdlePersonsSection(demo, table, "T", busy), expected) << table;
  }
}

// Up to 5000000 bytes the size is in K, truncated by 1000 (999 is 0K). Above that it is in M
// (5000001 is 5M).
TEST(ReportSizeText, KilobytesUpToFiveMillionBytes) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0K"}, {999, "0K"}, {5000000, "5000K"}, {5000001, "5M"}, {2500000000, "2500M"}};
  for (const auto& c : cases) EXPECT_EQ(DatabaseSizeText(c.bytes), c.text) << c.bytes;
}

// Each menu view gets a row with its name, its table's row count and the table name; notes has no
// table and shows 0.
TEST_F(ReportsTest, SystemInformationCountsTheMenuTables) {
  Person("man", "א", "ב", "רווק");
  Person("man", "ג", "ד", "רווק");
  const std::string page = SystemInformationPage(config, db);
  const auto row = [](std::string_view a, std::string_view b, std::string_view c) {
    return "<tr><td>" + std::string(a) + "</td><td width=30></td><td>" + std::string(b) +
           "</td> <td width=30></td> <td dir=ltr style='color:gray;'>" + std::string(c) +
           "</td></tr>";
  };
  EXPECT_NE(
      page.find("<table><tbody>" + row("גברים"_he, "2", "man") + row("נשים"_he, "0", "woman") +
                row("<i>Notes</i>", "0", "notes") + row(" ", "&nbsp;", "") +
                row("<b>גודל הקובץ</b>"_he, "",
                    DatabaseSizeText(static_cast<int64_t>(fs::file_size(dir / "d.db")))) +
                row(" ", "&nbsp;", "") + "</tbody></table></div>" + ReportFrameEnd()),
      std::string::npos)
      << page;
}

TEST_F(ReportsTest, PageFileIsWrittenWithCrLfAndAFailureIsToldOnce) {
  // The file name carries the number as eight hex digits: 42 becomes 0000002a.
  const std::string path = dir / "Report_0000002a.html";
  EXPECT_EQ(ReportPageFileName(dir.Path().string(), 42), path);
  ASSERT_TRUE(WriteReportPage(path, BlankReportPage()));
  const std::string written = test::ReadFile(path);
  // Every "\n" of the page is written as "\r\n".
  EXPECT_EQ(written, ReplaceAll(BlankReportPage(), "\n", "\r\n"));
  EXPECT_TRUE(ui.messages.empty());

  const std::string missing = dir / "gone/Report_00000001.html";
  // The folder does not exist, so writing fails and exactly one message is shown.
  EXPECT_FALSE(WriteReportPage(missing, BlankReportPage()));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "ERROR: fail to create HTML file '" + missing + "!");
  // A failed copy shows its own message as well.
  EXPECT_FALSE(CopyReportToPage(path, missing));
  EXPECT_EQ(ui.messages.size(), 2u);
  ASSERT_TRUE(CopyReportToPage(path, dir / "copy.html"));
  EXPECT_EQ(test::ReadFile(dir / "copy.html"), written);
}

TEST(ReportButtonsTest, IdlePersonsOnlyForAMatchmakingOffice) {
  // The idle persons button appears only for this second argument; the other report buttons do not
  // depend on it.
  const ReportButtons office = VisibleReportButtons(ReportsPageKind::ReportsAndForms, "shiduchim");
  EXPECT_TRUE(office.deviation && office.idle && office.system && office.forms && office.print);
  const ReportButtons plain = VisibleReportButtons(ReportsPageKind::ReportsAndForms, "");
  EXPECT_TRUE(plain.deviation && !plain.idle);
  const ReportButtons printable =
      VisibleReportButtons(ReportsPageKind::PrintableReport, "shiduchim");
  // A printable report shows only the printing buttons.
  EXPECT_FALSE(printable.deviation || printable.idle || printable.system || printable.forms);
  EXPECT_TRUE(printable.print && printable.preview && printable.pageSetup);
}

}  // namespace
}  // namespace qv
