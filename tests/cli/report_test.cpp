// quorvane-cli report and print on the shipped configuration: the pages they write, escaping,
// the refusals and a page that cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <vector>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

// A word of a PDF as pdftotext -bbox places it, in points from the page's top left.
struct PdfWord {
  int page;
  double x0, y0, x1, y1;
  std::string text;
};
std::vector<PdfWord> PdfWords(const std::string& pdf) {
  const std::string out = pdf + ".words";
  EXPECT_EQ(std::system(("pdftotext -bbox '" + pdf + "' '" + out + "'").c_str()), 0);
  const std::string text = test::ReadFile(out);
  std::vector<PdfWord> words;
  int page = 0;
  static const std::regex item(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
      "yMax=\"([\\d.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator();
       ++it) {
    if ((*it)[1].length() == 0) {
      ++page;
      continue;
    }
    words.push_back({page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]),
                     std::stod((*it)[4]), (*it)[5]});
  }
  return words;
}

// The words of the first line of each page (those as high as the topmost word), page by page.
std::map<int, std::vector<PdfWord>> TopLines(const std::vector<PdfWord>& words) {
  std::map<int, double> top;
  for (const PdfWord& w : words)
    if (!top.count(w.page) || w.y0 < top[w.page]) top[w.page] = w.y0;
  std::map<int, std::vector<PdfWord>> lines;
  for (const PdfWord& w : words)
    if (w.y0 < top[w.page] + 2) lines[w.page].push_back(w);
  return lines;
}

class ReportCommandTest : public test::BothBackendsCliTest {
 protected:
  void SetUp() override {
    BothBackendsCliTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(Cli("tables").code, 0);  // makes the database and its tables
    // Man 1 has no proposal and markup in his name; 2 is in a busy proposal; 3 is married.
    Sql("insert into man(rowid,Name,Family,Status) values (1,'<b>דוד</b>','כהן','רווק'),"
        "(2,'משה','לוי','רווק'),(3,'אבי','כץ','נשוי');"
        "insert into woman(rowid,Name,Family,Status) values (1,'שרה','גל','רווקה');"
        "insert into pairs(rowid,ManId,WomanId,Status) values (1,2,1,'נפגשים');");
  }
  void Sql(const std::string& utf8) {
    Dbase db;
    ASSERT_TRUE(OpenDatabase(db));
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(utf8)));
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, ReportCommandTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

// The layout on paper, the same whatever database the rows come from.
class ReportOnFileTest : public ReportCommandTest {};
INSTANTIATE_TEST_SUITE_P(File, ReportOnFileTest, ::testing::Values(test::Backend::File),
                         test::BackendName);

TEST_P(ReportCommandTest, ReportsWriteThePagesEscaped) {
  Result r = Cli("report idle");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1. &nbsp;&nbsp; &lt;b&gt;דוד&lt;/b&gt; כהן <br>"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("2. &nbsp;"), std::string::npos);
  EXPECT_EQ(r.out.find("3. &nbsp;"), std::string::npos);

  r = Cli("report system --to '" + (dir / "system.html") + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string page = test::ReadFile(dir / "system.html");
  EXPECT_NE(page.find("<td>3</td> <td width=30></td> <td dir=ltr style='color:gray;'>man</td>"),
            std::string::npos);
  EXPECT_EQ(page.find('\n'), page.find("\r\n") + 1) << "CR LF line ends";

  // A value its list does not hold is reported, found by the name of its column.
  Sql("update man set Status='בלי רשימה' where rowid=2");
  r = Cli("report deviation");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("בלי רשימה"), std::string::npos) << r.out;
  for (const char* bad : {"report", "report bogus", "report idle --pdf"})
    EXPECT_EQ(Cli(bad).code, 2) << bad;

  r = Cli("report system --to '" + (dir / "gone/x.html") + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("fail to create HTML file"), std::string::npos) << r.err;
}

TEST_P(ReportCommandTest, PrintWritesTheTableReportOfAView) {
  Result r = Cli("print 0 --flat --columns 'שם פרטי,שם משפחה:20*' --title 'גברים' --to '" +
                 (dir / "p.html") + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string page = Cp1255ToUtf8(test::ReadFile(dir / "p.html"));
  EXPECT_NE(page.find("<html><title>גברים</title>"), std::string::npos);
  EXPECT_NE(page.find(">&lt;b&gt;דוד&lt;/b&gt;</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("><b>כהן</b></td>"), std::string::npos);
  const std::string rule = "<hr style='height:1; color:RGB(79,131,203); padding:0; margin:0;'>";
  int records = 0;
  for (std::size_t at = page.find(rule); at != std::string::npos; at = page.find(rule, at + 1))
    ++records;
  EXPECT_EQ(records, 3);

  // Zoom pages: each man's page, with a break after every two.
  r = Cli("print 0 --per-page 2");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("&lt;b&gt;דוד&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(r.out.find("<b>דוד</b>"), std::string::npos);
  EXPECT_NE(r.out.find("page-break-before: always"), std::string::npos);

  for (const char* bad : {"print", "print 99", "print 6", "print 0 --columns 'אין כזה'"})
    EXPECT_EQ(Cli(bad).code, 2) << bad;
}

// --pdf prints the page through the program's HTML view, offscreen; a temporary page beside the
// PDF goes again, a page of --to stays.
TEST_P(ReportOnFileTest, PdfPrintsThePage) {
  const std::string pdf = dir / "pdfs/r.pdf";
  std::filesystem::create_directories(dir / "pdfs");
  for (const std::string& args :
       {"report idle --pdf '" + pdf + "'",
        "print 0 --sort Eda --sub-headings --flat --columns 'שם פרטי,שם משפחה:20*,גיל' --title "
        "'גברים' --pdf '" +
            pdf + "' --to '" + (dir / "p.html") + "'"}) {
    std::filesystem::remove(pdf);
    const Result r = Cli(args);
    ASSERT_EQ(r.code, 0) << args << "\n" << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(test::ReadFile(pdf).substr(0, 4), "%PDF") << args;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pdfs"), {}), 1)
        << "only the PDF is left beside it";
  }
  EXPECT_NE(test::ReadFile(dir / "p.html").find("<html>"), std::string::npos);

  for (const std::string& bad : {dir / "gone/r.pdf", dir / "pdfs"}) {
    const Result r = Cli("report idle --pdf '" + bad + "'");
    EXPECT_NE(r.code, 0) << bad;
    EXPECT_NE(r.err.find("cannot write the PDF file"), std::string::npos) << r.err;
  }
}

// Page after page from the same path whatever the length: a report beyond what one laid-out
// document holds (about 2,450 A4 pages) still prints every page, a flat row per page here.
TEST_P(ReportOnFileTest, PdfOfThousandsOfPagesHoldsEveryPage) {
  Sql("with recursive n(i) as (select 4 union all select i + 1 from n where i < 2603) "
      "insert into man(rowid,Name,Family,Status) select i, 'אדם' || i, 'כהן', 'רווק' from n;");
  const std::string pdf = dir / "all.pdf";
  const Result r = Cli("print 0 --flat --columns 'שם פרטי' --per-page 1 --pdf '" + pdf + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::PdfPageCount(pdf), 2603);
}

// On paper: the name in a zoom page's band is at least as large as the text under it; a flat
// table's cells break only between words (a phone number stays whole), no row runs over a page
// break and every page starts with the table's header.
TEST_P(ReportOnFileTest, PrintedPagesAreReadable) {
  const std::string zoom = dir / "zoom.pdf";
  Result r = Cli("print 0 --pdf '" + zoom + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  const std::vector<PdfWord> words = PdfWords(zoom);
  ASSERT_FALSE(words.empty());
  std::vector<double> heights;
  for (const PdfWord& w : words) heights.push_back(w.y1 - w.y0);
  std::sort(heights.begin(), heights.end());
  // The first card's title: the words above its first field ("name:"), but for the row number.
  double firstField = 1e9;
  for (const PdfWord& w : words)
    if (w.page == 1 && w.text.find(':') != std::string::npos)
      firstField = std::min(firstField, w.y0);
  int title = 0;
  for (const PdfWord& w : words) {
    if (w.page != 1 || w.y1 > firstField || w.text.find('(') != std::string::npos) continue;
    ++title;
    EXPECT_GE(w.y1 - w.y0, 12) << w.text;
    EXPECT_GE(w.y1 - w.y0, heights[heights.size() / 2]) << w.text;
  }
  EXPECT_GT(title, 0);

  // A title page's title is large.
  const std::string titled = dir / "titled.pdf";
  r = Cli("print 0 --title-page --per-page 5 --title Weekly --pdf '" + titled + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  int titles = 0;
  for (const PdfWord& w : PdfWords(titled))
    if (w.page == 1 && w.text == "Weekly") {
      ++titles;
      EXPECT_GE(w.y1 - w.y0, 24);
    }
  EXPECT_EQ(titles, 1);

  Sql("with recursive n(i) as (select 4 union all select i + 1 from n where i < 123) "
      "insert into man(rowid,Name,Family,Status,Age,Height,City,Phone,Phone2) "
      "select i, 'אדם', 'כהן', 'רווק', 20 + i % 30, 170, 'ירושלים', '02-5371234', "
      "'058-3942771' from n;");
  const std::string columns = "שם פרטי,שם משפחה,סטטוס אישי,גיל,גובה,זרם,עדה,עיר,נייד";
  for (const std::string perPage : {"0", "7"}) {
    const std::string flat = dir / ("flat" + perPage + ".pdf");
    r = Cli("print 0 --flat --columns '" + columns + "' --per-page " + perPage + " --pdf '" + flat +
            "'");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<PdfWord> cells = PdfWords(flat);
    int mobiles = 0;
    for (const PdfWord& w : cells) mobiles += w.text == "058-3942771";
    EXPECT_EQ(mobiles, 120) << perPage;
    const auto tops = TopLines(cells);
    EXPECT_GE(tops.size(), perPage == "0" ? 3u : 17u);
    for (const auto& [page, line] : tops)
      for (const PdfWord& w : line)
        EXPECT_EQ(w.text.find_first_of("0123456789"), std::string::npos)
            << "page " << page << " starts with a row, not the header: " << w.text;
  }
}

// Right to left on paper: a report's table stands at the right edge of the page.
TEST_P(ReportOnFileTest, ReportTablesStandAtTheRightEdge) {
  const std::string pdf = dir / "system.pdf";
  const Result r = Cli("report system --pdf '" + pdf + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  bool found = false;
  for (const PdfWord& w : PdfWords(pdf))
    if (w.text == "man") {
      found = true;
      EXPECT_GT(w.x0, 595 / 2) << "the table's leftmost column is right of the middle";
    }
  EXPECT_TRUE(found);
}

}  // namespace
}  // namespace qv
