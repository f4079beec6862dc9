// A matchmaker's day through the real main window, by keys and clicks: a new man with his birth
// date and two wishes, found again through the filter panel, the women recommended for him best
// first, a proposal made from the two pages' selections, the men's list printed as a flat table
// to PDF, and a full backup. The database, the PDF and the backup are checked at each step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "controls/html_view.h"
#include "controls/value_button.h"
#include "controls/x_button.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "maintenance/backups.h"
#include "mainwnd/main_dlg.h"
#include "matchmaking/preferences.h"
#include "matchmaking/preferences_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_query_dlg.h"
#include "pages/query_filter_dlg.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "reports/create_report.h"
#include "reports/print_setup_dlg.h"
#include "reports/reports_dlg.h"
#include "shipped_program.h"
#include "test_support.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

class MatchmakerDayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 60, 60, 40));
    window = std::make_unique<MainDlg>(app);
    window->resize(1400, 900);
    window->show();
  }
  DataQueryDlg* PageOf(const std::string& table) {
    for (int i = 0; i < window->TabCount(); ++i)
      if (auto* page = qobject_cast<DataQueryDlg*>(window->Page(i));
          page && page->TableName() == table)
        return page;
    return nullptr;
  }
  // Runs act; once the modal window it opens is up, watch drives it (and must close it).
  static void WhileModal(const std::function<void()>& act,
                         const std::function<void(QWidget*)>& watch) {
    QTimer::singleShot(0, [watch] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr) << "no window opened";
      modal->activateWindow();
      (void)QTest::qWaitForWindowActive(modal);
      watch(modal);
    });
    act();
  }
  // Clicks a control, then types text into it key by key.
  static void ClickAndType(QWidget* control, const QString& text) {
    QTest::mouseClick(control, Qt::LeftButton);
    // The click gives the control the focus; its inner box (a drop-down's) takes the keys.
    QWidget* target = QApplication::focusWidget();
    if (!target || (target != control && !control->isAncestorOf(target))) target = control;
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // Clicks the link of view whose address is href, where the view shows it.
  static void ClickLink(HtmlView* view, const QString& href) {
    QTextCursor at;
    for (QTextBlock block = view->document()->begin(); block.isValid() && at.isNull();
         block = block.next())
      for (auto it = block.begin(); !it.atEnd() && at.isNull(); ++it)
        if (it.fragment().charFormat().anchorHref() == href) {
          at = QTextCursor(view->document());
          at.setPosition(it.fragment().position() + it.fragment().length() / 2);
        }
    ASSERT_FALSE(at.isNull()) << href.toStdString();
    view->ensureCursorVisible();
    view->setTextCursor(at);
    view->ensureCursorVisible();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->cursorRect(at).center());
  }
  static QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  std::unique_ptr<MainDlg> window;
};

TEST_F(MatchmakerDayTest, RegisterFindRecommendProposePrintAndBackUp) {
  // ---- Register a new man: F2 on the men's list, his fields, his birth date, two wishes.
  DataQueryDlg* men = PageOf("man");
  ASSERT_NE(men, nullptr);
  window->SelectPage(men);
  QTableView* menList = men->List()->List();
  menList->setFocus();
  const int menBefore = CountRows(app.db, "man", "");
  HebrewDate birth;
  ASSERT_TRUE(birth.ParseText("י\"ב"_he, "אייר"_he, "תשנ\"ח"_he));
  const GregorianDate born = birth.ToGregorian();
  std::string wishGroup0, wishValue0, wishGroup1, wishValue1;

  WhileModal([&] { QTest::keyClick(menList, Qt::Key_F2); },
             [&](QWidget* modal) {
               auto* form = qobject_cast<DataInsertionDlg*>(modal);
               ASSERT_NE(form, nullptr);
               ClickAndType(form->Control("Name"), Q("נחום"));
               ClickAndType(form->Control("Family"), Q("זילברשטיין"));
               ClickAndType(form->Control("Status"), Q("רווק"));
               ClickAndType(form->Control("Phone2"), Q("058-3216549"));

               // The birth date through the date dialog, in Hebrew.
               auto* age = qobject_cast<ValueButton*>(form->Control("Age"));
               ASSERT_NE(age, nullptr);
               WhileModal([&] { QTest::mouseClick(age, Qt::LeftButton); },
                          [&](QWidget* dialog) {
                            ClickAndType(dialog->findChild<QLineEdit*>("1056"), Q("י\"ב"));
                            ClickAndType(dialog->findChild<QLineEdit*>("1057"), Q("אייר"));
                            ClickAndType(dialog->findChild<QLineEdit*>("1058"), Q("תשנ\"ח"));
                            QTest::mouseClick(dialog->findChild<QPushButton*>("1"), Qt::LeftButton);
                          });
               EXPECT_FALSE(age->Value().empty());

               // Two wishes on the preferences section's grid: the first option of the first group
               // strongly preferred, the first of the second group blocked.
               QTest::keyClick(
                   form->Control("Family"),
                   static_cast<Qt::Key>(Qt::Key_F1 + form->Layout().preferencesSection));
               PreferencesDlg* wishes = form->Preferences();
               ASSERT_NE(wishes, nullptr);
               ASSERT_TRUE(wishes->isVisible());
               const auto& groups = wishes->Editor().Groups();
               ASSERT_GE(groups.size(), 2u);
               wishGroup0 = groups[0].name;
               wishValue0 = groups[0].options[0].value;
               wishGroup1 = groups[1].name;
               wishValue1 = groups[1].options[0].value;
               ClickLink(wishes->View(), "#pref_set_level=0,0,4");
               ClickLink(wishes->View(), "#pref_set_level=1,0,1");

               // Control+S saves the new man; the form stands ready for the next, and Escape
               // leaves.
               QTest::keyClick(form->Control("Family"), Qt::Key_S, Qt::ControlModifier);
               EXPECT_EQ(CountRows(app.db, "man", ""), menBefore + 1);
               QTest::keyClick(form->Control("Name"), Qt::Key_Escape);
               if (form->isVisible()) form->close();
             });
  ASSERT_EQ(CountRows(app.db, "man", ""), menBefore + 1) << "the man was saved";
  const int man = QueryFirstInt(app.db, "select max(rowid) from man");
  EXPECT_EQ(SelectValue(app.db, "Family", "man", man), std::string("זילברשטיין"_he));
  EXPECT_EQ(SelectValue(app.db, "Status", "man", man), std::string("רווק"_he));
  EXPECT_EQ(SelectValue(app.db, "Phone2", "man", man), "058-3216549");
  EXPECT_EQ(SelectValue(app.db, "Age", "man", man)
                .rfind(Format("%04d/%02d/%02d", born.year, born.month, born.day), 0),
            0u)
      << SelectValue(app.db, "Age", "man", man);
  PreferenceSet stored;
  stored.Parse(DecodeForDisplay(SelectValue(app.db, "Pref", "man", man), true));
  EXPECT_EQ(stored.GetLevel(wishGroup0, wishValue0).value_or(-1), kLevelStrong);
  EXPECT_EQ(stored.GetLevel(wishGroup1, wishValue1).value_or(-1), kLevelBlocked);

  // ---- Find him through the filter panel.
  auto* filter = men->findChild<QueryFilterDlg*>();
  ASSERT_NE(filter, nullptr);
  ASSERT_TRUE(filter->SetValue("שם משפחה"_he, "זילברשטיין"_he));
  QTest::mouseClick(filter->findChild<XButton*>("1038"), Qt::LeftButton);
  ASSERT_EQ(men->Page().RowCount(), 1);
  EXPECT_EQ(men->Page().Rowid(0), man);
  QTest::keyClick(menList, Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(men->Zoom().ShownRowid(), man);

  // ---- The women recommended for him, best grade first. The zoom panel takes clicks again a
  // moment after the row changed, as a person looking at it would wait.
  QTest::qWait(600);
  ClickLink(men->ZoomView(), "#open_sub_table=4,1,1");
  auto* recommended = qobject_cast<DataQueryDlg*>(window->Page(window->CurrentTab()));
  ASSERT_NE(recommended, nullptr);
  ASSERT_EQ(recommended->TableName(), "woman");
  ASSERT_GT(recommended->Page().RowCount(), 1);
  const int best = QueryFirstInt(app.db, "select max(Grade) from woman where Recom=1");
  EXPECT_EQ(SelectInt(app.db, "Grade", "woman", recommended->Page().Rowid(0)), best);
  const int woman = recommended->Page().Rowid(0);
  QTest::keyClick(recommended->List()->List(), Qt::Key_Home, Qt::ControlModifier);
  ASSERT_EQ(recommended->Zoom().ShownRowid(), woman);

  // ---- A proposal of the two selections: F2 on the proposals' page.
  ASSERT_TRUE(window->SelectOpenView(2, nullptr));
  DataQueryDlg* proposals = PageOf("pairs");
  ASSERT_NE(proposals, nullptr);
  const int pairsBefore = CountRows(app.db, "pairs", "");
  QTest::keyClick(proposals->List()->List(), Qt::Key_F2);
  ASSERT_EQ(CountRows(app.db, "pairs", ""), pairsBefore + 1) << ui.messages.size();
  EXPECT_EQ(CountRows(app.db, "pairs", Format("ManId=%d and WomanId=%d", man, woman)), 1);

  // ---- The men's list as a flat table, saved as PDF.
  window->SelectPage(men);
  QTest::mouseClick(filter->findChild<XButton*>("1090"), Qt::LeftButton);  // "X": every man
  ASSERT_GT(men->Page().RowCount(), 50);
  CreateReport(app, *window, men, window.get(), [&](PrintSetup& setup) {
    setup.Print({0, 1, 2});
    setup.Params().mode = PrintRows::All;
    setup.Params().flatTable = true;
    return true;
  });
  auto* report = qobject_cast<ReportsDlg*>(window->Page(window->CurrentTab()));
  ASSERT_NE(report, nullptr);
  const QString pdf = ToQ(dir / "men.pdf");
  SetPdfPathChooser([&](QWidget*, const QString&) { return pdf; });
  report->Button(1106)->click();
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("%PDF-"));
  const int pages =
      static_cast<int>(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")));
  EXPECT_GE(pages, 2) << "over sixty men fill more than one page";
  EXPECT_TRUE(window->statusBar()->currentMessage().contains(pdf));

  // ---- A full backup holds the day's work.
  window->Button(1022)->click();
  const std::vector<std::string> backups = test::FolderNames(app.backupsDir);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_TRUE(window->statusBar()->currentMessage().contains(ToQ(backups[0])));
  Dbase copy;
  ASSERT_TRUE(copy.Open(app.backupsDir + "/" + backups[0]));
  EXPECT_EQ(SelectValue(copy, "Family", "man", man), std::string("זילברשטיין"_he));
  EXPECT_EQ(CountRows(copy, "pairs", Format("ManId=%d and WomanId=%d", man, woman)), 1);
  EXPECT_TRUE(ui.messages.empty()) << Cp1255ToUtf8(ui.messages.front().text);
}

}  // namespace
}  // namespace qv
