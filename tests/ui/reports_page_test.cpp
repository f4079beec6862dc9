// The reports page, the printable report page and the main window's "create report": reports
// written into the page's file with their values escaped, PDF files, the setup dialog and the
// report of a data page shown on the printable report page.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>
#include <filesystem>

#include "controls/html_view.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "mainwnd/main_dlg.h"
#include "pages/data_query_dlg.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/report_pieces.h"
#include "program/reports.h"
#include "qt_text.h"
#include "reports/create_report.h"
#include "reports/print_setup_dlg.h"
#include "reports/reports_dlg.h"
#include "shipped_program.h"
#include "shown_caption.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class ReportsPageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 20, 20, 20)); }
  void TearDown() override { SetPdfPathChooser({}); }

  static ViewDef PageView(PageKind kind) {
    ViewDef view;
    view.kind = kind;
    view.makesPage = true;
    view.title = "דוחות"_he;
    return view;
  }
  std::string Bytes(const std::string& path) { return test::ReadFile(path); }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
};

TEST_F(ReportsPageTest, ButtonsOfEachKindOfPage) {
  ReportsDlg reports(PageView(PageKind::Reports), app, nullptr);
  ReportsDlg printable(PageView(PageKind::PrintReport), app, nullptr);
  for (const int id : {1082, 1083, 1087, 1103}) {
    EXPECT_FALSE(reports.Button(id)->isHidden()) << id;
    EXPECT_TRUE(printable.Button(id)->isHidden()) << id;
  }
  for (const int id : {1086, 1084, 1085, 1106}) {
    EXPECT_FALSE(reports.Button(id)->isHidden()) << id;
    EXPECT_FALSE(printable.Button(id)->isHidden()) << id;
  }
  // Each page has its own file, blank until a report is written.
  EXPECT_NE(reports.PageFile(), printable.PageFile());
  PieceText blank;
  ASSERT_TRUE(ReadPieceFile(reports.PageFile(), blank.Sink()));
  EXPECT_EQ(blank.Text(), BlankReportPage());
  EXPECT_NE(Bytes(reports.PageFile()).find("\r\n"), std::string::npos) << "CR LF line ends";
  EXPECT_EQ(reports.Html()->Document(), reports.PageFile());
}

TEST_F(ReportsPageTest, IdleReportShowsANameHoldingMarkupAsText) {
  ASSERT_TRUE(app.db.Execute("insert into man (Name, Family, Status) values ('" +
                             EncodeForStorage("<b>" + std::string("דוד"_he)) + "', 'Levi', 'x')"));
  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  page.Button(1083)->click();

  const std::string file = Bytes(page.PageFile());
  EXPECT_NE(file.find("&lt;b&gt;" + std::string("דוד"_he)), std::string::npos);
  EXPECT_EQ(file.find("<b>" + std::string("דוד"_he)), std::string::npos);
  const QString shown = page.Html()->toPlainText();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("<b>דוד Levi"))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QString::fromUtf8("גברים או נשים שאינם בתהליך")));

  // Another report replaces it in the same file and the view.
  page.Button(1087)->click();
  EXPECT_TRUE(page.Html()->toPlainText().contains(QString::fromUtf8("מידע מערכת")));
  EXPECT_FALSE(page.Html()->toPlainText().contains(QString::fromUtf8("<b>דוד")));
}

TEST_F(ReportsPageTest, APageFileThatCannotBeWrittenIsToldAndThePageGoesOn) {
  app.tempDir = dir / "no such folder";
  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("ERROR: fail to create HTML file"), std::string::npos);
  const std::size_t told = ui.messages.size();
  EXPECT_FALSE(page.ShowReport(ReportKind::SystemInformation));
  EXPECT_EQ(ui.messages.size(), told + 1);
}

TEST_F(ReportsPageTest, SaveAsPdfWritesTheShownReportToTheChosenFile) {
  // The dialog starts in the documents folder, then in the folder of the last PDF saved.
  fs::create_directories(dir / "documents");
  fs::create_directories(dir / "out");
  setenv("XDG_DOCUMENTS_DIR", (dir / "documents").c_str(), 1);
  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  page.Button(1087)->click();
  const QString pdf = ToQ(dir / "out/report");
  std::vector<QString> starts;
  SetPdfPathChooser([&](QWidget*, const QString& start) {
    starts.push_back(start);
    return pdf;
  });
  page.Button(1106)->click();
  // The file gets its extension when the user gave none.
  const std::string written = Bytes(dir / "out/report.pdf");
  ASSERT_GT(written.size(), 1000u);
  EXPECT_EQ(written.substr(0, 5), "%PDF-");

  // Cancelling the file dialog writes nothing.
  SetPdfPathChooser([&](QWidget*, const QString& start) {
    starts.push_back(start);
    return QString();
  });
  EXPECT_FALSE(SaveViewAsPdf(*page.Html(), app, &page));
  unsetenv("XDG_DOCUMENTS_DIR");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(FromQ(starts[0]), dir / "documents");
  EXPECT_EQ(FromQ(starts[1]), dir / "out");
  EXPECT_EQ(app.runtime.GetString("General", "LastPdfFolder"), dir / "out");
}

// Printing a long report shows a progress dialog with the page it is on after half a second,
// the window goes on answering, and a cancel leaves no file and says so.
TEST_F(ReportsPageTest, ALongPrintShowsItsPagesAndCanBeCancelled) {
  const std::string report = dir / "long.html";
  {
    PieceFileWriter file(report);
    for (int i = 1; i <= 20000; ++i) {
      file.Add({PieceKind::PageBreak, ""});
      file.Add({PieceKind::Block, Format("<p>record %d</p>", i), i, 20000});
    }
    ASSERT_TRUE(file.Commit());
  }
  ReportsDlg page(PageView(PageKind::PrintReport), app, nullptr);
  ASSERT_TRUE(page.ShowFile(report));
  const std::string pdf = dir / "long.pdf";
  SetPdfPathChooser([&](QWidget*, const QString&) { return ToQ(pdf); });

  QElapsedTimer clock;
  clock.start();
  qint64 shownAt = -1, longestGap = 0, lastTick = 0;
  QString label;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, clock.elapsed() - lastTick);
    lastTick = clock.elapsed();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
        if (shownAt < 0) shownAt = clock.elapsed();
        label = progress->labelText();
        if (clock.elapsed() - shownAt > 300) progress->cancel();
      }
  });
  ticks.start(20);
  EXPECT_FALSE(SaveViewAsPdf(*page.Html(), app, &page));
  ticks.stop();
  EXPECT_GE(shownAt, 450);
  EXPECT_LT(longestGap, 200) << "the window answers while it prints";
  EXPECT_TRUE(label.contains(QRegularExpression("\\d+"))) << label.toStdString();
  EXPECT_FALSE(fs::exists(pdf));
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages.back().text.find("בוטלה"_he), std::string::npos);
}

// Right to left on screen as on paper: the table of the system information stands at the right
// edge of the page.
TEST_F(ReportsPageTest, ReportTablesStandAtTheRightEdgeOnScreen) {
  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  page.resize(900, 600);
  page.show();
  page.Button(1087)->click();
  QApplication::processEvents();
  QTextDocument* doc = page.Html()->document();
  ASSERT_GT(doc->textWidth(), 400);
  int tables = 0;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    QTextTable* table = QTextCursor(block).currentTable();
    if (!table || table->parentFrame() != doc->rootFrame() ||
        block != table->firstCursorPosition().block())
      continue;
    ++tables;
    const QRectF box = doc->documentLayout()->frameBoundingRect(table);
    EXPECT_GT(box.left(), doc->textWidth() / 2);
  }
  EXPECT_GT(tables, 0);
}

// The program-wide refresh leaves a shown report as it is: no file is read again.
TEST_F(ReportsPageTest, RefreshDoesNotReadTheReportAgain) {
  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  page.Button(1087)->click();
  ASSERT_TRUE(page.Html()->toPlainText().contains(ToQ("מידע מערכת"_he)));
  test::WriteFile(page.PageFile(), "<html><body>changed</body></html>");
  page.Refresh();
  EXPECT_TRUE(page.Html()->toPlainText().contains(ToQ("מידע מערכת"_he)));
  EXPECT_FALSE(page.Html()->toPlainText().contains("changed"));
}

// The forms page shipped beside the program: a Windows-1255 file the forms button shows as it
// lies there, two forms on pages of their own; the next report comes from the page file again.
TEST_F(ReportsPageTest, FormsButtonShowsTheShippedFormsAndTheNextReportReplacesThem) {
  const std::string forms = FormsPagePath(app.programDir);
  const std::string bytes = Bytes(forms);
  ASSERT_FALSE(bytes.empty()) << forms;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    ASSERT_TRUE(b < 0x80 || kCp1255High[b - 0x80] != 0) << "byte " << int(b) << " in " << forms;
  }
  EXPECT_NE(bytes.find("charset=windows-1255"), std::string::npos);
  const std::string intake("טופס רישום מועמד/ת"_he), proposal("טופס הצעת שידוך"_he);
  EXPECT_NE(bytes.find(intake), std::string::npos);

  ReportsDlg page(PageView(PageKind::Reports), app, nullptr);
  const std::string pageFile = Bytes(page.PageFile());
  page.Button(1103)->click();
  EXPECT_EQ(page.Html()->Document(), forms);
  EXPECT_EQ(Bytes(page.PageFile()), pageFile);
  const QString shown = page.Html()->toPlainText();
  ASSERT_TRUE(shown.contains(ToQ(intake))) << shown.left(200).toStdString();
  ASSERT_TRUE(shown.contains(ToQ(proposal)));
  // The proposal form starts a printed page of its own, after the whole intake form.
  int breakAt = -1;
  for (QTextBlock block = page.Html()->document()->begin(); block.isValid(); block = block.next())
    if (block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
      breakAt = block.position();
  EXPECT_GT(breakAt, shown.indexOf(ToQ("מולא על ידי"_he)));
  EXPECT_LT(breakAt, shown.indexOf(ToQ(proposal)));

  page.Button(1087)->click();
  EXPECT_EQ(page.Html()->Document(), page.PageFile());
  EXPECT_TRUE(page.Html()->toPlainText().contains(ToQ("מידע מערכת"_he)));
}

// The printable report of the men's page, from the main window as the user runs it.
class PrintableReportPageTest : public ReportsPageTest {
 protected:
  void SetUp() override {
    ReportsPageTest::SetUp();
    window = std::make_unique<MainDlg>(app);
    window->show();
  }
  DataQueryDlg* MenPage() {
    for (int i = 0; i < window->TabCount(); ++i)
      if (auto* page = qobject_cast<DataQueryDlg*>(window->Page(i));
          page && page->View().section == "View_0")
        return page;
    return nullptr;
  }
  std::unique_ptr<MainDlg> window;
};

TEST_F(PrintableReportPageTest, FlatReportOfTheMensPageIsShownOnThePrintableReportPage) {
  DataQueryDlg* men = MenPage();
  ASSERT_NE(men, nullptr);
  ASSERT_GT(men->Page().RowCount(), 0);
  window->SelectPage(men);

  std::vector<PrintedColumn> chosen;
  CreateReport(app, *window, men, window.get(), [&](PrintSetup& setup) {
    EXPECT_EQ(setup.Params().mode, PrintRows::None);  // the first report of the table
    setup.Print({0, 1, 2});
    setup.SetWidthCode(0, "20*");
    setup.Params().mode = PrintRows::All;
    setup.Params().flatTable = true;
    chosen = setup.Printed();
    return true;
  });
  ASSERT_EQ(chosen.size(), 3u);

  auto* shown = qobject_cast<ReportsDlg*>(window->Page(window->CurrentTab()));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->View().section, app.reportsViewSection);
  const std::string file = Bytes(shown->PageFile());
  ViewPageRows rows(men->Page());
  for (const PrintedColumn& column : chosen) {
    EXPECT_NE(file.find("<b><big>" + column.title + "</big></b>"), std::string::npos)
        << Cp1255ToUtf8(column.title);
    EXPECT_NE(file.find(EscapeHtml(rows.Cell(0, column.listColumn))), std::string::npos);
  }
  EXPECT_TRUE(shown->Html()->toPlainText().contains(ToQ(rows.Cell(0, chosen[1].listColumn))));
  // The choice is remembered for the table's next report.
  const ReportParams kept = ReadReportParams(app.runtime, men->Page().Table().name);
  EXPECT_EQ(kept.mode, PrintRows::All);
  ASSERT_EQ(kept.columns.size(), 3u);
  EXPECT_EQ(kept.columns[0].widthCode, "20*");

  // A second report goes to the same kind of page; the what-to-do page refuses.
  const int tabs = window->TabCount();
  CreateReport(app, *window, window->Page(tabs - 1), window.get(), [](PrintSetup&) {
    ADD_FAILURE() << "no setup on a page without a table";
    return false;
  });
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, "בדף הנבחר לא ניתן לבצע את הפעולה המבוקשת"_he);
}

TEST_F(PrintableReportPageTest, SetupDialogMovesColumnsAndKeepsTheirCodes) {
  DataQueryDlg* men = MenPage();
  ASSERT_NE(men, nullptr);
  ViewPageRows rows(men->Page());
  PrintSetup setup(rows, ReportParams());
  ASSERT_GE(setup.NotPrinted().size(), 3u);
  const std::string second = setup.NotPrinted()[1].title, third = setup.NotPrinted()[2].title;

  PrintSetupDlg dialog(setup);
  dialog.show();
  QTableWidget* notPrinted = dialog.NotPrintedList();
  QTableWidget* printed = dialog.PrintedList();
  // A report of zoom pages has no columns to choose: the narrow dialog, without the lists.
  EXPECT_EQ(dialog.width(), 410);
  EXPECT_FALSE(printed->isVisible());
  EXPECT_FALSE(notPrinted->isVisible());
  QApplication::processEvents();
  EXPECT_EQ(dialog.width(), 410);
  dialog.findChild<QAbstractButton*>("1090")->click();  // flat: the wide dialog and its lists
  EXPECT_EQ(dialog.width(), 858);
  EXPECT_TRUE(printed->isVisible());
  EXPECT_TRUE(notPrinted->isVisible());

  // The user highlights the second and third columns.
  notPrinted->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
  ASSERT_EQ(notPrinted->selectionModel()->selectedRows().size(), 2);
  dialog.findChild<QAbstractButton*>("1095")->click();
  ASSERT_EQ(printed->rowCount(), 2);
  EXPECT_EQ(FromQ(printed->item(0, 1)->text()), second);

  // The width edit writes into the current row; "v" takes the row with its code down.
  printed->setCurrentCell(0, 0);
  dialog.findChild<QLineEdit*>("1097")->setText("12fb");
  EXPECT_EQ(printed->item(0, 2)->text(), "12fb");
  dialog.findChild<QAbstractButton*>("1100")->click();
  EXPECT_EQ(printed->currentRow(), 1);
  EXPECT_EQ(printed->item(1, 2)->text(), "12fb");
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1097")->text(), "12fb");
  // The codes stand in sight, in a column of their own beside the titles.
  QApplication::processEvents();
  const QRect code = printed->visualRect(printed->model()->index(1, 2));
  EXPECT_TRUE(printed->viewport()->rect().contains(code)) << code.x() << "," << code.width();
  EXPECT_EQ(printed->horizontalHeader()->sectionSize(2), 50);

  // Each move button's arrow points at the list it moves columns to; a shift-click highlights
  // the range from the row clicked before.
  auto* print = dialog.findChild<QAbstractButton*>("1095");
  auto* unprint = dialog.findChild<QAbstractButton*>("1096");
  const auto sideOf = [&](QWidget* w) { return w->mapTo(&dialog, w->rect().center()).x(); };
  ASSERT_GT(sideOf(printed), sideOf(print));
  ASSERT_LT(sideOf(notPrinted), sideOf(print));
  EXPECT_TRUE(test::ShowsAs(*print, ">>"));
  EXPECT_TRUE(test::ShowsAs(*unprint, "<<"));
  const auto click = [&](QTableWidget* list, int row, Qt::KeyboardModifiers modifiers) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                      list->visualRect(list->model()->index(row, 1)).center());
  };
  click(notPrinted, 0, Qt::NoModifier);
  click(notPrinted, 2, Qt::ShiftModifier);
  EXPECT_EQ(notPrinted->selectionModel()->selectedRows().size(), 3);
  const int left = notPrinted->rowCount();
  print->click();
  EXPECT_EQ(printed->rowCount(), 5);
  click(printed, 2, Qt::NoModifier);
  click(printed, 4, Qt::ShiftModifier);
  unprint->click();
  EXPECT_EQ(printed->rowCount(), 2);
  EXPECT_EQ(notPrinted->rowCount(), left);
  ASSERT_EQ(FromQ(printed->item(0, 1)->text()), third);
  dialog.findChild<QAbstractButton*>("1093")->click();  // starred rows
  dialog.findChild<QLineEdit*>("1088")->setText("10");
  dialog.accept();

  ASSERT_EQ(setup.Printed().size(), 2u);
  EXPECT_EQ(setup.Printed()[0].title, third);
  EXPECT_EQ(setup.Printed()[1].title, second);
  EXPECT_EQ(setup.Printed()[1].widthCode, "12fb");
  EXPECT_EQ(setup.Params().mode, PrintRows::Starred);
  EXPECT_TRUE(setup.Params().flatTable);
  EXPECT_EQ(setup.Params().maxLinesPerPage, 10);
}

}  // namespace
}  // namespace qv
