// The HTML view and the what-to-do page: Windows-1255 pages, link commands instead of
// navigation, missing files, scrolling, printing to PDF, the menu's links.
#include "controls/html_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <filesystem>
#include <vector>

#include "foundation/text_codec.h"
#include "mainwnd/what_to_do_dlg.h"
#include "program/page_links.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Clicks the middle of the first occurrence of text (UTF-8) in the view, as the user does.
void Click(HtmlView& view, const char* text) {
  const QTextCursor found = view.document()->find(QString::fromUtf8(text));
  ASSERT_FALSE(found.isNull()) << text;
  QTextCursor middle(view.document());
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  const QPointF at = view.cursorRect(middle).center();
  const QPointF global = view.viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &release);
}

void RunEventsFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A page as the program writes them: Windows-1255 bytes, with command and file links.
class HtmlViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    page = dir / "page.html";
    test::WriteFile(page, std::string("<html dir='rtl'><head><meta http-equiv=Content-Type "
                                      "content=\"text/html; charset=windows-1255\"></head>"
                                      "<body><p>שלום עולם</p>"
                                      "<p><a href='#zoom_plus'>הגדל</a></p>"
                                      "<p><a href='missing.html'>חסר</a></p>"
                                      "<p><a href='other.html'>אחר</a></p>"
                                      "<p><img src='pic.png'></p></body></html>"_he));
    test::WriteFile(dir / "other.html", "<html><body><p>other page</p></body></html>");
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    picture.save(QString::fromStdString(dir / "pic.png"));
    previousZoom_ = SetLinkHandler(LinkHandlerSlot::Zoom, [this](std::string_view command) {
      commands.emplace_back(command);
      return command == "#zoom_plus";
    });
    view.resize(500, 400);
    view.show();
  }
  void TearDown() override { SetLinkHandler(LinkHandlerSlot::Zoom, previousZoom_); }

  test::TempDir dir;
  std::string page;
  HtmlView view;
  std::vector<std::string> commands;

 private:
  LinkHandler previousZoom_;
};

TEST_F(HtmlViewTest, ShowsAWindows1255PageRightToLeftWithItsPictures) {
  view.Navigate(page);
  EXPECT_EQ(view.Document(), page);
  EXPECT_TRUE(view.toPlainText().contains(QString::fromUtf8("שלום עולם")))
      << view.toPlainText().toStdString();
  EXPECT_EQ(view.layoutDirection(), Qt::RightToLeft);
  const QVariant picture = view.document()->resource(QTextDocument::ImageResource, QUrl("pic.png"));
  EXPECT_FALSE(picture.isNull()) << "pictures beside the page load";

  // Without a declaration a page is the program's own code page; one that says UTF-8 is UTF-8.
  const struct {
    const char* name;
    std::string bytes;
  } pages[] = {
      {"bare.html", std::string("<html><body>שלום</body></html>"_he)},
      {"utf8.html", "<html><head><meta charset=\"UTF-8\"></head><body>שלום</body></html>"},
  };
  for (const auto& p : pages) {
    test::WriteFile(dir / p.name, p.bytes);
    view.Navigate(dir / p.name);
    EXPECT_EQ(view.toPlainText(), QString::fromUtf8("שלום")) << p.name;
  }
  // "&nbsp" without its ";", as the program's pages write it, is a space as in a browser.
  test::WriteFile(dir / "nbsp.html", "<html><body>a&nbsp&nbspb&nbsp;c</body></html>");
  view.Navigate(dir / "nbsp.html");
  EXPECT_EQ(view.toPlainText(), QString("a  b c"))
      << "the plain text shows no-break spaces as blanks";

  // A row's first cell stands at the start edge (the right), as in a browser: Qt would put it
  // at the left, so the view writes each row's cells the other way round, nested rows too. A
  // row with a cell left open stays as it is.
  test::WriteFile(dir / "table.html",
                  "<html dir='rtl'><body><table><tr><td>A</td> <td>B<table><tr><td>x</td>"
                  "<td>y</td></tr></table></td><td>C</td></tr><tr><td>D<td>E</tr>"
                  "</table></body></html>");
  view.Navigate(dir / "table.html");
  const QStringList cells =
      view.toPlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
  EXPECT_EQ(cells, (QStringList{"C", "B", "y", "x", "A", "D", "E"}))
      << cells.join(",").toStdString();

  // The printable report joins documents: a later <html> and a table's dir=ltr under its own
  // style's direction:rtl leave the page right to left, as in a browser (Qt would turn the
  // cells and everything after the first such tag left to right).
  test::WriteFile(dir / "joined.html",
                  std::string("<html dir='rtl'><body></body></html><html><body><table dir=ltr "
                              "style='direction:rtl'><tr><td>תא</td></tr></table></body></html>"
                              "<br><big>כותרת</big><html><body><p>שורה</p></body></html>"_he));
  view.Navigate(dir / "joined.html");
  int blocks = 0;
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    if (block.text().trimmed().isEmpty()) continue;
    ++blocks;
    EXPECT_EQ(block.textDirection(), Qt::RightToLeft) << block.text().toStdString();
  }
  EXPECT_EQ(blocks, 3);
}

// A table wider than the page (the flat report's 130%) is cut on its right side by Qt, where a
// right-to-left page has its first column: it is drawn at the page's width with its cells grown
// by the same factor, a nested table of normal width left alone.
TEST_F(HtmlViewTest, ATableWiderThanThePageKeepsItsCellsOnThePage) {
  test::WriteFile(dir / "wide.html",
                  "<html dir='rtl'><body><table dir=ltr width=130% style='direction:rtl;'><tr>"
                  "<td width=22%>A</td><td width=22%>B<table width=50%><tr><td width=40%>x</td>"
                  "</tr></table></td><td width='20%'>C</td><td></td></tr></table></body></html>");
  view.Navigate(dir / "wide.html");
  std::vector<QTextTable*> tables;
  for (QTextFrame* frame : view.document()->rootFrame()->childFrames()) {
    if (auto* table = qobject_cast<QTextTable*>(frame)) tables.push_back(table);
    for (QTextFrame* inner : frame->childFrames())
      if (auto* table = qobject_cast<QTextTable*>(inner)) tables.push_back(table);
  }
  ASSERT_EQ(tables.size(), 2u);
  auto percents = [](const QTextTable* table) {
    std::vector<int> out{static_cast<int>(table->format().width().rawValue())};
    for (const QTextLength& w : table->format().columnWidthConstraints())
      out.push_back(static_cast<int>(w.rawValue()));
    return out;
  };
  // Cells are written right to left: the filler first.
  EXPECT_EQ(percents(tables[0]), (std::vector<int>{100, 0, 26, 29, 29}));
  EXPECT_EQ(percents(tables[1]), (std::vector<int>{50, 40}));
}

// A report's list of names, lines broken by <br>, is laid out a block a line: Qt prints one
// paragraph whole on every page it covers, which made a list of thousands take minutes. The
// text reads the same; a break inside bold text stays as it was.
TEST_F(HtmlViewTest, ALongListOfLinesPrintsAsBlocksOfOneLine) {
  std::string page = "<html dir='rtl'><body><div>title</div>";
  for (int i = 1; i <= 3000; ++i) page += std::to_string(i) + ". &nbsp;&nbsp; name <br>";
  page += "<p><b>one<br>two</b></p></body></html>";
  test::WriteFile(dir / "list.html", page);
  view.Navigate(dir / "list.html");
  EXPECT_GE(view.document()->blockCount(), 3000);
  EXPECT_EQ(view.document()->findBlockByNumber(1).text(),
            QString::fromUtf8("1. \u00a0\u00a0 name "));
  const QTextCursor bold = view.document()->find("two");
  ASSERT_FALSE(bold.isNull());
  EXPECT_TRUE(bold.charFormat().fontWeight() >= QFont::Bold);
  EXPECT_TRUE(bold.block().text().startsWith("one")) << "a break inside bold text stays a break";

  const QString pdf = QString::fromStdString(dir / "list.pdf");
  QElapsedTimer clock;
  clock.start();
  ASSERT_EQ(view.PrintToPdf(pdf), PrintResult::Done);
  EXPECT_LT(clock.elapsed(), 5000) << "60 pages of names";
}

TEST_F(HtmlViewTest, ACommandLinkRunsItsCommandAndTheViewStays) {
  view.Navigate(page);
  const QString before = view.toHtml();
  Click(view, "הגדל");
  EXPECT_EQ(commands, (std::vector<std::string>{"#zoom_plus"}));
  EXPECT_EQ(view.source(), QUrl::fromLocalFile(QString::fromStdString(page)));
  EXPECT_EQ(view.toHtml(), before);
}

TEST_F(HtmlViewTest, ALinkToAMissingFileIsNotFollowedOneToAnExistingFileIs) {
  view.Navigate(page);
  Click(view, "חסר");
  EXPECT_EQ(view.Document(), page);
  EXPECT_TRUE(view.toPlainText().contains(QString::fromUtf8("שלום עולם")));

  Click(view, "אחר");
  EXPECT_EQ(view.Document(), dir / "other.html");
  EXPECT_TRUE(view.toPlainText().contains("other page"));

  // A page's own file gone missing is not shown either: the view keeps what it had.
  view.Navigate(dir / "gone.html");
  EXPECT_EQ(view.Document(), dir / "other.html");
}

TEST_F(HtmlViewTest, ReloadReadsTheFileAgainAndScrollToReachesTopAndEnd) {
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "<p>line " + std::to_string(i) + "</p>";
  test::WriteFile(page, "<html><body>" + lines + "</body></html>");
  view.Navigate(page);
  view.ScrollTo(-1);
  const QScrollBar* bar = view.verticalScrollBar();
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  view.ScrollTo(50);
  EXPECT_EQ(bar->value(), 50);

  test::WriteFile(page, "<html><body>" + lines + "<p>added</p></body></html>");
  view.Reload();
  EXPECT_TRUE(view.toPlainText().contains("added"));
  EXPECT_EQ(bar->value(), 50) << "the reader keeps his place";
  view.ScrollTo(0);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(HtmlViewTest, PrintsToAPdfFile) {
  view.Navigate(page);
  const QString pdf = QString::fromStdString(dir / "page.pdf");
  ASSERT_EQ(view.PrintToPdf(pdf), PrintResult::Done);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
}

class RecordingHost : public MenuHost {
 public:
  void RequestOpenView(int viewIndex) override { requested.push_back(viewIndex); }
  std::vector<int> requested;
};

class WhatToDoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.tempDir = dir / "temp";
    fs::create_directories(app.tempDir);
    app.config.SetString("General", "WhatToDoDlgTitle", "מה לעשות"_he);
    app.config.SetInt("General", "ViewsSize", 3);
    app.config.SetString("View_0", "Name", "לקוחות"_he);
    app.config.SetString("View_1", "Name", "נסתר"_he);
    app.config.SetInt("View_1", "VisibleOnMenu", 0);
    app.config.SetString("View_2", "Name", "ספקים"_he);
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  RecordingHost host;
};

TEST_F(WhatToDoTest, ListsTheVisibleViewsAndALinkRequestsItsView) {
  WhatToDoDlg page(app, host);
  page.resize(600, 400);
  page.show();
  HtmlView& view = page.View();
  EXPECT_EQ(view.objectName(), "1234");
  EXPECT_TRUE(fs::exists(dir.Path() / "temp/WhatToDo.html"));
  const QString text = view.toPlainText();
  EXPECT_TRUE(text.contains(QString::fromUtf8("מה לעשות"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("לקוחות"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QString::fromUtf8("ספקים"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QString::fromUtf8("נסתר"))) << text.toStdString();
  // The page's look survives Qt's rich text: heading size and colour, the list's inset.
  const QTextCursor heading = view.document()->find(QString::fromUtf8("מה לעשות"));
  EXPECT_EQ(heading.charFormat().font().pixelSize(), 30);
  EXPECT_EQ(heading.charFormat().foreground().color(), QColor(138, 165, 219));
  const QTextCursor link = view.document()->find(QString::fromUtf8("ספקים"));
  EXPECT_EQ(link.charFormat().foreground().color(), QColor(0, 83, 165));
  EXPECT_EQ(link.blockFormat().rightMargin(), 64);

  const QUrl shown = view.source();
  Click(view, "ספקים");
  EXPECT_EQ(host.requested, (std::vector<int>{2}));
  EXPECT_EQ(view.source(), shown) << "the menu stays";
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(WhatToDoTest, ReloadMenuShowsTheReloadedConfigurationAndAResizeRereadsThePage) {
  WhatToDoDlg page(app, host);
  page.resize(600, 400);
  page.show();
  app.config.SetString("View_2", "Name", "ספקים חדשים"_he);
  page.ReloadMenu();
  EXPECT_TRUE(page.View().toPlainText().contains(QString::fromUtf8("ספקים חדשים")));

  // Read again once, shortly after the last resize.
  RunEventsFor(300);
  test::WriteFile(dir / "temp/WhatToDo.html", "<html><body>changed on disk</body></html>");
  page.resize(700, 500);
  EXPECT_FALSE(page.View().toPlainText().contains("changed on disk"));
  RunEventsFor(350);
  EXPECT_TRUE(page.View().toPlainText().contains("changed on disk"));
  EXPECT_EQ(page.View().geometry(), QRect(0, 0, 701, 489));
}

TEST_F(WhatToDoTest, AMenuThatCannotBeWrittenIsToldAndLeavesThePageEmpty) {
  WhatToDoDlg page(app, host);
  ASSERT_FALSE(page.View().toPlainText().isEmpty());
  const fs::path file = dir.Path() / "temp/WhatToDo.html";
  // A folder in the file's place: the earlier menu cannot be replaced.
  fs::remove(file);
  fs::create_directory(file);
  page.ReloadMenu();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "ERROR: fail to create HTML file '" + file.string() + "!");
  EXPECT_TRUE(page.View().toPlainText().isEmpty());
  EXPECT_TRUE(page.View().Document().empty());

  fs::remove(file);
  page.ReloadMenu();
  EXPECT_TRUE(page.View().toPlainText().contains(QString::fromUtf8("ספקים")));
}

}  // namespace
}  // namespace qv
