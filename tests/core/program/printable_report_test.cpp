// The printable table report: parameters, setup, flat layout, rows chosen, sub-headings, pages.
#include "program/printable_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

// The report writes this rule after each record, so counting it counts the records printed.
const std::string kRecordRule =
    "<html><body><hr style='height:1; color:RGB(79,131,203); padding:0; margin:0;'></body></html>";

// A list held in vectors: column 0 is the star image.
struct FakeRows final : PrintableRows {
  // Both lists start with an entry for column 0, the star image, so each Column call adds list
  // column 1, 2 and so on.
  std::vector<std::string> titles{""}, names{""};
  struct Row {
    int rowid = 0, star = 0;
    bool selected = false;
    std::vector<std::string> cells;  // from list column 1
  };
  std::vector<Row> rows;
  // Returned by CurrentRowid; the Selected case sets it to the row the list stands on.
  int current = -1;

  void Column(const char* title, const char* name = "") {
    // Titles and cells are kept in CP1255, as the report writes them, while column names stay
    // ASCII.
    titles.push_back(Utf8ToCp1255(title));
    names.push_back(name);
  }
  // The reference lets a test set star or selected right after adding. It must be used before the
  // next Add, since push_back may move the rows.
  Row& Add(int rowid, std::vector<std::string> cells) {
    for (std::string& c : cells) c = Utf8ToCp1255(c);
    rows.push_back({rowid, 0, false, std::move(cells)});
    return rows.back();
  }

  int ColumnCount() const override { return static_cast<int>(titles.size()); }
  std::string ColumnTitle(int c) const override { return titles[static_cast<std::size_t>(c)]; }
  std::string ColumnName(int c) const override { return names[static_cast<std::size_t>(c)]; }
  int RowCount() const override { return static_cast<int>(rows.size()); }
  // List column c maps to cells[c - 1]. Column 0 and any column past the given cells read as
  // empty, so a row added with one cell prints empty in the others.
  std::string Cell(int r, int c) const override {
    const auto& cells = rows[static_cast<std::size_t>(r)].cells;
    return c >= 1 && c <= static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(c - 1)]
                                                         : "";
  }
  int Rowid(int r) const override { return rows[static_cast<std::size_t>(r)].rowid; }
  int Star(int r) const override { return rows[static_cast<std::size_t>(r)].star; }
  bool IsSelected(int r) const override { return rows[static_cast<std::size_t>(r)].selected; }
  int CurrentRowid() const override { return current; }
};

// Titles take list columns 1, 2, 3 in order; the second string is the width code.
std::vector<PrintedColumn> Printed(const std::vector<std::pair<const char*, const char*>>& list) {
  std::vector<PrintedColumn> out;
  int n = 1;
  for (const auto& [title, code] : list) out.push_back({Utf8ToCp1255(title), n++, code});
  return out;
}

// The search resumes one character after each match, so overlapping occurrences are counted too.
int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PrintableReportLayout, SharesOfTheFlatTable) {
  const struct {
    std::vector<std::pair<const char*, const char*>> printed;
    const char* sortTitle;
    std::vector<int> shares;
  } cases[] = {
      // 3 x (130 / 3) = 129; (100 / 3) x (93 - 6) / 129.
      {{{"a", ""}, {"b", ""}, {"c", ""}}, "", {22, 22, 22}},
      {{{"a", "20"}, {"b", "10"}, {"c", "10"}}, "", {43, 21, 21}},
      // The sort column is left out but still counts in n.
      {{{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}, "b", {22, 22, 22}},
      // 50 x 89 / 265 and 200 x 89 / 265.
      {{{"a", "0*"}, {"b", "200--"}}, "", {16, 67}},
  };
  // In the second case the widths 20, 10 and 10 keep their 2:1:1 ratio as shares of 43, 21 and 21.
  for (const auto& c : cases) {
    std::vector<int> shares;
    for (const FlatColumn& f : LayOutFlatColumns(Printed(c.printed), c.sortTitle))
      shares.push_back(f.share);
    EXPECT_EQ(shares, c.shares) << c.printed[0].second;
  }
}

TEST(PrintableReportLayout, WidthAndStyleCodes) {
  const struct {
    const char* code;
    int width, size;
    bool bold;
    int following, preceding;
  } cases[] = {
      {"", 0, 0, false, 0, 0},    {"12fb", 12, 0, false, 1, 1},  {"9fff", 9, 0, false, 3, 0},
      {"--*", 0, -2, true, 0, 0}, {"30-+", 30, -1, false, 0, 0}, {"++bb", 0, 2, false, 0, 2},
      {"+", 0, 1, false, 0, 0},
  };
  // As these cases show, leading digits give the width and each 'f' or 'b' adds one column
  // following or preceding. '*' makes the text bold, and '+' and '-' step the size: "30-+" still
  // ends one step smaller.
  for (const auto& c : cases) {
    const WidthCode w = ParseWidthCode(c.code);
    EXPECT_EQ(w.width, c.width) << c.code;
    EXPECT_EQ(w.sizeSteps, c.size) << c.code;
    EXPECT_EQ(w.bold, c.bold) << c.code;
    EXPECT_EQ(w.following, c.following) << c.code;
    EXPECT_EQ(w.preceding, c.preceding) << c.code;
  }
}

TEST(PrintableReportLayout, MonthSubheadings) {
  const struct {
    const char* shown;
    const char* heading;
  } cases[] = {
      {"12-6-2012", "יוני 2012"},
      {"1-12-1999", "דצמבר 1999"},
      {"3-13-2012", "3-13-2012"},
      {"5-6", "5-6"},
      {"0-6-2012", "0-6-2012"},
      {"י\"ב סיון תשע\"ב", "סיון תשע\"ב"},
      {"", ""},
  };
  // A day-month-year date loses its day and gets the Hebrew month name. A month of 0 or above 12,
  // or a date with no year, is returned unchanged. A Hebrew date loses its first word, the day.
  for (const auto& c : cases)
    EXPECT_EQ(MonthSubheading(Utf8ToCp1255(c.shown)), Utf8ToCp1255(c.heading)) << c.shown;
}

class PrintableReportTest : public ::testing::Test {
 protected:
  // The list has eight columns, 1 to 8, but the table defines only Date, as a special date column,
  // and Name. So only those two can give sub-headings.
  void SetUp() override {
    rows.Column("שם", "Name");
    rows.Column("תואר", "Title");
    rows.Column("פרטי", "First");
    rows.Column("משפחה", "Family");
    rows.Column("טלפון", "Phone");
    rows.Column("טלפון 2", "Phone2");
    rows.Column("פקס", "Fax");
    rows.Column("תאריך", "Date");
    ColumnDef date;
    date.name = "Date";
    date.disp = Utf8ToCp1255("תאריך");
    date.baseType = BaseType::Special;
    date.specialType = SpecialType::Date;
    ColumnDef name;
    name.name = "Name";
    name.disp = Utf8ToCp1255("שם");
    table.name = "man";
    table.columns = {date, name};
    // The page points at the fixture's own members, so it stays valid for the whole test.
    page.table = &table;
    page.rows = &rows;
    page.upperTitle = "Title";
    // Each record prints as "<zoom rowid>", which lets the tests find a record and its order in
    // the text.
    page.zoomPage = [](int rowid) { return Format("<zoom %d>", rowid); };
  }

  FakeRows rows;
  TableDef table;
  PrintablePage page;
};

TEST_F(PrintableReportTest, FlatCellsJoinColumnsAndEscapeValues) {
  // The first cell checks escaping and '|' turning into "<br>". The others feed the joined
  // columns.
  rows.Add(1, {"<b>x</b>|y", "הרב", "יוסי", "כהן", "050-1", "02-2", "03-3", ""});
  ReportParams params;
  params.mode = PrintRows::All;
  params.flatTable = true;
  // "12fb" on First joins one column before (Title) and one after (Family) into a single cell.
  // "10ff*" on Phone joins Phone2 and Fax in bold, each on its own line, and Fax gets the "פ."
  // prefix.
  params.columns = {{Utf8ToCp1255("שם"), 1, "10"},
                    {Utf8ToCp1255("פרטי"), 3, "12fb"},
                    {Utf8ToCp1255("טלפון"), 5, "10ff*"}};
  const std::string text = PrintableReportText(page, params);
  EXPECT_NE(text.find(">&lt;b&gt;x&lt;/b&gt;<br>y</td>"), std::string::npos) << text;
  EXPECT_NE(text.find(Utf8ToCp1255("> הרב יוסי כהן</td>")), std::string::npos);
  EXPECT_NE(text.find(Utf8ToCp1255("><b> 050-1<br>02-2<br>פ.03-3</b></td>")), std::string::npos);
  // The header names the columns once.
  EXPECT_EQ(Count(text, "<b><big>"), 3);
  EXPECT_EQ(Count(text, kRecordRule), 1);
}

TEST_F(PrintableReportTest, RowsTheChoicePrints) {
  // The row with rowid 0 is starred yet prints in no mode.
  rows.Add(1, {"a"}).star = 1;
  rows.Add(0, {"no rowid"}).star = 1;
  rows.Add(2, {"b"}).selected = true;
  rows.Add(3, {"c"});
  const struct {
    PrintRows mode;
    int current;
    bool anySelected;
    std::vector<int> printed;
  } cases[] = {
      {PrintRows::All, -1, true, {1, 2, 3}},
      {PrintRows::Starred, -1, true, {1}},
      {PrintRows::Selected, 3, true, {2, 3}},
      // With no row selected only the current row prints.
      {PrintRows::Selected, 3, false, {3}},
  };
  // rows.rows[2] is the row with rowid 2, so each case sets whether any row is selected.
  for (const auto& c : cases) {
    rows.current = c.current;
    rows.rows[2].selected = c.anySelected;
    ReportParams params;
    params.mode = c.mode;
    const std::string text = PrintableReportText(page, params);
    std::string expected;
    // The expected text joins each record with its rule in rowid order, so order and adjacency are
    // both checked.
    for (int rowid : c.printed) expected += Format("<zoom %d>", rowid) + kRecordRule;
    EXPECT_NE(text.find(expected), std::string::npos) << static_cast<int>(c.mode);
    EXPECT_EQ(Count(text, kRecordRule), static_cast<int>(c.printed.size()));
  }
}

TEST_F(PrintableReportTest, PageBreaksAndTitlePage) {
  // With 10 per page, 25 records need breaks before 11 and 21. A title page adds one more break
  // after it, 0 means no limit, and 25 per page fits on one page.
  for (int i = 1; i <= 25; ++i) rows.Add(i, {"x"});
  const std::string breakTag = "page-break-before: always";
  const struct {
    int perPage;
    bool titlePage;
    int breaks;
  } cases[] = {{10, false, 2}, {0, false, 0}, {10, true, 3}, {0, true, 0}, {25, false, 0}};
  for (const auto& c : cases) {
    ReportParams params;
    params.mode = PrintRows::All;
    params.maxLinesPerPage = c.perPage;
    params.printTableName = c.titlePage;
    const std::string text = PrintableReportText(page, params);
    EXPECT_EQ(Count(text, breakTag), c.breaks) << c.perPage << c.titlePage;
    if (c.perPage == 10 && !c.titlePage) {
      // Before records 11 and 21.
      const std::size_t first = text.find(breakTag);
      EXPECT_LT(text.find("<zoom 10>"), first);
      EXPECT_GT(text.find("<zoom 11>"), first);
      EXPECT_LT(text.find("<zoom 20>"), text.rfind(breakTag));
      EXPECT_GT(text.find("<zoom 21>"), text.rfind(breakTag));
    }
    // The title page is the only text written at font size 32.
    EXPECT_EQ(Count(text, "<big style='font-size:32;'>"), c.titlePage ? 1 : 0);
  }
}

TEST_F(PrintableReportTest, SubheadingsOfASortedList) {
  // Rebuilds the markup of one sub-heading, so a heading's text can be searched for.
  const auto heading = [](const std::string& value) {
    return "<br><br><big><big><b> " + value + "</b></big></big>";
  };
  // By date, 12-6 and 3-6 share the June heading, 1-7 opens July, and the empty date gets a gray
  // "<ריק>" heading: three in all.
  rows.Add(1, {"אבי", "", "", "", "", "", "", "12-6-2012"});
  rows.Add(2, {"אהרן", "", "", "", "", "", "", "3-6-2012"});
  rows.Add(3, {"<ב>", "", "", "", "", "", "", "1-7-2012"});
  rows.Add(4, {"", "", "", "", "", "", "", ""});
  ReportParams params;
  params.mode = PrintRows::All;
  params.breakTitles = true;
  params.clearDayFromDate = true;
  params.firstLetterOnText = true;

  page.lastSortColumn = "date";  // a name in another case
  std::string text = PrintableReportText(page, params);
  EXPECT_EQ(Count(text, "<br><br><big><big><b>"), 3);
  EXPECT_NE(text.find(heading(Utf8ToCp1255("יוני 2012"))), std::string::npos);
  EXPECT_NE(text.find(heading(Utf8ToCp1255("יולי 2012"))), std::string::npos);
  EXPECT_NE(text.find(heading(Utf8ToCp1255("<span style='color:gray;'>&lt;ריק&gt;</span>"))),
            std::string::npos);

  // By name, "first letter" joins אבי and אהרן under א. "<ב>" opens an escaped "<" heading, and
  // the empty name gives the third.
  page.lastSortColumn = "Name";
  text = PrintableReportText(page, params);
  EXPECT_EQ(Count(text, "<br><br><big><big><b>"), 3);
  EXPECT_NE(text.find(heading("<big>" + Utf8ToCp1255("א") + "</big>")), std::string::npos);
  EXPECT_NE(text.find(heading("<big>&lt;</big>")), std::string::npos);

  // Flat: the sort column's value is the heading, not a cell.
  params.flatTable = true;
  params.columns = {{Utf8ToCp1255("שם"), 1, ""}, {Utf8ToCp1255("תאריך"), 8, ""}};
  // The sort column is still Name here, so Date is the only header cell.
  text = PrintableReportText(page, params);
  EXPECT_EQ(Count(text, "<b><big>"), 1);
  EXPECT_NE(text.find(Utf8ToCp1255("<b><big>תאריך</big></b>")), std::string::npos);

  // No sub-headings without the switch, for a column the table lacks, or when not shown.
  for (const char* sort : {"", "Nothing", "Phone"}) {
    // "Nothing" is in neither the list nor the table, and "Phone" is a list column the table does
    // not define.
    page.lastSortColumn = sort;
    EXPECT_EQ(Count(PrintableReportText(page, params), "<br><br><big><big><b>"), 0) << sort;
  }
  params.breakTitles = false;
  // Date is a valid sort column, so the missing headings come only from breakTitles being off.
  page.lastSortColumn = "Date";
  EXPECT_EQ(Count(PrintableReportText(page, params), "<br><br><big><big><b>"), 0);
}

// A flat table never repeats the column the list is sorted by, with sub-headings or without;
// unsorted, or sorted by a column the table lacks, it prints every chosen column.
TEST_F(PrintableReportTest, FlatTableLeavesTheSortColumnOut) {
  rows.Add(1, {"אבי", "", "", "", "", "", "", "12-6-2012"});
  ReportParams params;
  params.mode = PrintRows::All;
  params.flatTable = true;
  params.columns = {{Utf8ToCp1255("שם"), 1, ""}, {Utf8ToCp1255("תאריך"), 8, ""}};
  const struct {
    const char* sort;
    bool breakTitles;
    const char* heads;
  } cases[] = {
      {"", false, "שם|תאריך|"},  {"Nothing", false, "שם|תאריך|"}, {"date", false, "שם|"},
      {"Name", false, "תאריך|"}, {"Name", true, "תאריך|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.sort) + (c.breakTitles ? " with sub-headings" : ""));
    page.lastSortColumn = c.sort;
    params.breakTitles = c.breakTitles;
    const std::string text = Cp1255ToUtf8(PrintableReportText(page, params));
    std::string heads;
    // Collects each header cell's text, between "<b><big>" (8 characters) and the next
    // "</big></b>", joined by '|'.
    for (std::size_t at = text.find("<b><big>"); at != std::string::npos;
         at = text.find("<b><big>", at + 1))
      heads += text.substr(at + 8, text.find("</big></b>", at) - at - 8) + "|";
    EXPECT_EQ(heads, c.heads);
    // The header row and the one record have a cell for each printed column.
    EXPECT_EQ(Count(text, "\n<td width="), 2 * Count(heads, "|"));
  }
}

TEST_F(PrintableReportTest, SetupKeepsAvailableColumnsAndMovesThem) {
  ReportParams params;
  params.columns = {
      {Utf8ToCp1255("משפחה"), 0, "20"}, {"Gone", 0, "5"}, {Utf8ToCp1255("שם"), 0, "*"}};
  // Stored columns are matched to the list by title: "Gone" has no column and is dropped. משפחה
  // becomes list column 4 and שם column 1. The six remaining columns, from 2, are not printed, in
  // list order.
  PrintSetup setup(rows, params);
  ASSERT_EQ(setup.Printed().size(), 2u);
  EXPECT_EQ(setup.Printed()[0].listColumn, 4);
  EXPECT_EQ(setup.Printed()[1].listColumn, 1);
  EXPECT_EQ(setup.NotPrinted().size(), 6u);
  EXPECT_EQ(setup.NotPrinted()[0].listColumn, 2);

  // Indexes refer to NotPrinted, which is [2, 3, 5, 6, 7, 8], so 0 and 2 pick columns 2 and 5.
  setup.Print({2, 0});  // טלפון and תואר go to the end in list order
  ASSERT_EQ(setup.Printed().size(), 4u);
  EXPECT_EQ(setup.Printed()[2].listColumn, 2);
  EXPECT_EQ(setup.Printed()[3].listColumn, 5);
  // Moves return the new index. Moving the top up or the last down leaves it in place.
  EXPECT_EQ(setup.MoveUp(3), 2);
  EXPECT_EQ(setup.Printed()[2].listColumn, 5);
  EXPECT_EQ(setup.MoveUp(0), 0);
  EXPECT_EQ(setup.MoveDown(3), 3);
  setup.SetWidthCode(0, "12fb");
  // The unprinted column goes to the end of NotPrinted, not back to its list place, and loses its
  // width code.
  setup.Unprint({0});
  EXPECT_EQ(setup.Printed()[0].listColumn, 1);
  EXPECT_EQ(setup.NotPrinted().back().listColumn, 4);
  EXPECT_EQ(setup.NotPrinted().back().widthCode, "");
  EXPECT_EQ(setup.DialogWidth(), 410);
}

TEST_F(PrintableReportTest, CommandStoresTheChoiceAndWritesTheDocument) {
  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  app.tempDir = dir.Path().string();
  app.runtimeConfigPath = dir / "RuntimeConfig.cfg";
  rows.Add(1, {"a"});

  // The first report of a table has no row choice: OK without one stores and makes nothing.
  EXPECT_FALSE(CreatePrintableReport(app, page, [](PrintSetup& s) {
                 EXPECT_EQ(s.Params().mode, PrintRows::None);
                 return true;
               }).has_value());
  EXPECT_FALSE(app.runtime.Find("man_ReportParams", "Mode").has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "CurReport.html"));
  EXPECT_FALSE(CreatePrintableReport(app, page, [](PrintSetup& s) {
                 s.Params().mode = PrintRows::All;
                 return false;  // cancelled
               }).has_value());
  EXPECT_FALSE(app.runtime.Find("man_ReportParams", "Mode").has_value());

  // With all eight columns unprinted, Print({2}) picks list column 3, פרטי. The choice is stored
  // under "man_ReportParams" in the runtime config, and the document is written as CurReport.html
  // in tempDir, with forcedTitle as its title.
  const auto path = CreatePrintableReport(app, page, [](PrintSetup& s) {
    s.Params().mode = PrintRows::Starred;
    s.Params().forcedTitle = "T";
    s.Print({2});
    s.SetWidthCode(0, "7f");
    return true;
  });
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, dir / "CurReport.html");
  EXPECT_NE(test::ReadFile(*path).find("<html><title>T</title>"), std::string::npos);
  ConfigFile stored;
  ASSERT_TRUE(stored.Load(app.runtimeConfigPath));
  const ReportParams back = ReadReportParams(stored, "man");
  EXPECT_EQ(back.mode, PrintRows::Starred);
  EXPECT_EQ(back.forcedTitle, "T");
  ASSERT_EQ(back.columns.size(), 1u);
  EXPECT_EQ(back.columns[0].title, Utf8ToCp1255("פרטי"));
  EXPECT_EQ(back.columns[0].widthCode, "7f");

  // A report that cannot be written is told; the parameters stay stored.
  app.tempDir = dir / "gone";
  EXPECT_FALSE(CreatePrintableReport(app, page, [](PrintSetup&) { return true; }).has_value());
  EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace qv
