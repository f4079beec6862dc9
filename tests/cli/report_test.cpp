// quorvane-cli report and print on the shipped configuration: the pages they write, escaping,
// the refusals and a page that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

class ReportCommandTest : public test::ShippedCliTest {
 protected:
  void SetUp() override {
    ShippedCliTest::SetUp();
    ASSERT_EQ(Cli("tables").code, 0);  // makes the database and its tables
    // Man 1 has no proposal and markup in his name; 2 is in a busy proposal; 3 is married.
    Sql("insert into man(rowid,Name,Family,Status) values (1,'<b>דוד</b>','כהן','רווק'),"
        "(2,'משה','לוי','רווק'),(3,'אבי','כץ','נשוי');"
        "insert into woman(rowid,Name,Family,Status) values (1,'שרה','גל','רווקה');"
        "insert into pairs(rowid,ManId,WomanId,Status) values (1,2,1,'נפגשים');");
  }
  void Sql(const std::string& utf8) {
    Dbase db;
    ASSERT_TRUE(db.Open(dir / "data/dbase.db"));
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(utf8)));
  }
};

TEST_F(ReportCommandTest, ReportsWriteThePagesEscaped) {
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

  EXPECT_EQ(Cli("report deviation").code, 0);
  for (const char* bad : {"report", "report bogus", "report idle --pdf"})
    EXPECT_EQ(Cli(bad).code, 2) << bad;

  r = Cli("report system --to '" + (dir / "gone/x.html") + "'");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("fail to create HTML file"), std::string::npos) << r.err;
}

TEST_F(ReportCommandTest, PrintWritesTheTableReportOfAView) {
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
TEST_F(ReportCommandTest, PdfPrintsThePage) {
  const std::string pdf = dir / "pdfs/r.pdf";
  std::filesystem::create_directories(dir / "pdfs");
  for (const std::string& args :
       {"report idle --pdf '" + pdf + "'",
        "print 0 --sort Eda --sub-headings --flat --columns 'שם פרטי,שם משפחה:20*,גיל' --title "
        "'גברים' --pdf '" + pdf + "' --to '" + (dir / "p.html") + "'"}) {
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

}  // namespace
}  // namespace qv
