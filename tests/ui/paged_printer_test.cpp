// Printing reports piece by piece: every page of a long report comes out, records stay whole on
// their page, and a print that is cancelled or fails leaves no file under the chosen name.
#include "reports/paged_printer.h"

#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <string>

#include "controls/html_view.h"
#include "foundation/text_util.h"
#include "program/report_pieces.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// A report of count records, each on a page of its own.
PieceSource RecordPerPage(int count) {
  return [count](const PieceSink& sink) {
    if (!sink({PieceKind::Frame, "<html dir='rtl'><body>"})) return false;
    for (int i = 1; i <= count; ++i) {
      if (i > 1 && !sink({PieceKind::PageBreak, "", i, count})) return false;
      if (!sink({PieceKind::Block, Format("<p>record %d</p>", i), i, count})) return false;
    }
    return sink({PieceKind::Frame, "</body></html>"});
  };
}

// Beyond what one laid-out document can hold (about 2,450 A4 pages) every page still comes out,
// from the page file the view shows.
TEST(PagedPrinter, AReportOfThousandsOfPagesPrintsEveryPage) {
  test::TempDir dir;
  const std::string page = dir / "report.html";
  {
    PieceFileWriter file(page);
    ASSERT_TRUE(RecordPerPage(2600)(file.Sink()));
    ASSERT_TRUE(file.Commit());
  }
  HtmlView view;
  view.Navigate(page);
  const QString pdf = ToQ(dir / "report.pdf");
  int pages = 0;
  ASSERT_EQ(view.PrintToPdf(pdf, {}, &pages), PrintResult::Done);
  EXPECT_EQ(pages, 2600);
  EXPECT_EQ(test::PdfPageCount(dir / "report.pdf"), 2600);
}

TEST(PagedPrinter, RecordsStayWholeAndFlowingLinesFillThePages) {
  test::TempDir dir;
  // Records a third of a page high: three on a page, none cut between two pages.
  const auto records = [](PieceKind kind) -> PieceSource {
    return [kind](const PieceSink& sink) {
      for (int i = 0; i < 10; ++i)
        if (!sink({kind,
                   "<div style='height:300px'><table height=300><tr><td>x</td></tr>"
                   "</table></div>"}))
          return false;
      return true;
    };
  };
  int pages = 0;
  ASSERT_EQ(PrintPiecesToPdf(ToQ(dir / "blocks.pdf"), DefaultPrintLayout(),
                             records(PieceKind::Block), {}, &pages),
            PrintResult::Done);
  EXPECT_EQ(pages, 4);

  // A long run of lines breaks between them, page after page.
  const PieceSource lines = [](const PieceSink& sink) {
    std::string html;
    for (int i = 0; i < 400; ++i) html += Format("%d. name family <br>", i);
    return sink({PieceKind::Flow, html});
  };
  ASSERT_EQ(PrintPiecesToPdf(ToQ(dir / "lines.pdf"), DefaultPrintLayout(), lines, {}, &pages),
            PrintResult::Done);
  EXPECT_GE(pages, 5);
  EXPECT_LE(pages, 12);
}

TEST(PagedPrinter, ACancelledOrFailedPrintLeavesNoFileUnderTheName) {
  test::TempDir dir;
  const std::string pdf = dir / "report.pdf";
  test::WriteFile(pdf, "earlier");
  int calls = 0;
  EXPECT_EQ(PrintPiecesToPdf(ToQ(pdf), DefaultPrintLayout(), RecordPerPage(50),
                             [&](int, int64_t, int64_t) { return ++calls < 10; }),
            PrintResult::Cancelled);
  // A source that stops by itself (a page file that cannot be read on) is a failure.
  const PieceSource broken = [](const PieceSink& sink) {
    return sink({PieceKind::Block, "<p>first</p>"}) && false;
  };
  EXPECT_EQ(PrintPiecesToPdf(ToQ(pdf), DefaultPrintLayout(), broken), PrintResult::Failed);
  EXPECT_EQ(PrintPiecesToPdf(ToQ(dir / "gone/report.pdf"), DefaultPrintLayout(), RecordPerPage(1)),
            PrintResult::Failed);
  EXPECT_EQ(test::ReadFile(pdf), "earlier");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), {}), 1) << "no temporary is left";

  ASSERT_EQ(PrintPiecesToPdf(ToQ(pdf), DefaultPrintLayout(), RecordPerPage(3)), PrintResult::Done);
  EXPECT_EQ(test::PdfPageCount(pdf), 3);
}

}  // namespace
}  // namespace qv
