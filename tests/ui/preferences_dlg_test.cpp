// The preferences panel of a man's record form on the shipped configuration with demonstration
// data: a level link changes the grid at once and keeps the scroll, the save stores the editor's
// text, a reopened form shows the same grid, and ";" leaves the stored wishes alone.
#include "matchmaking/preferences_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstdlib>

#include "controls/html_view.h"
#include "demo/demo_data.h"
#include "foundation/sql_helpers.h"
#include "foundation/vocabulary.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "test_support.h"

namespace qv {
namespace {

class PreferencesPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramOptions options;
    options.programDir = QV_BIN_DIR;
    options.dataDir = dir / "data";
    app.Run(options);
    DemoOptions demo;
    demo.men = 5;
    demo.women = 5;
    demo.pairs = 0;
    std::string error;
    ASSERT_TRUE(FillDemoData(app.db, app.config, app.creator, demo, &error)) << error;
    ASSERT_TRUE(men.Read(app.config, "man", false));
  }
  FormOptions Options() {
    FormOptions options;
    options.matchmaking = true;
    options.creator = app.creator;
    return options;
  }
  std::string Wishes(int rowid) {
    return DecodeForDisplay(SelectValue(app.db, "Pref", "man", rowid), true);
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  TableDef men;
};

TEST_F(PreferencesPanelTest, ALevelLinkShowsAtOnceAndIsSaved) {
  std::string grid;
  {
    DataInsertionDlg form(app, men, FormMode::Update, 1, Options(), {});
    form.show();
    form.SelectSection(form.Layout().preferencesSection);
    PreferencesDlg* panel = form.Preferences();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->TitleLine().isEmpty());
    HtmlView* view = panel->View();
    EXPECT_EQ(view->Document(), panel->PageFile());
    EXPECT_EQ(test::ReadFile(panel->PageFile()), panel->Editor().GridPage());
    // The demo man's wishes are on the grid as stored.
    EXPECT_EQ(panel->Editor().Encode(), Wishes(1));

    // Far down the page, a click on the first group's first "5" grades it at once, and the
    // page stays where it was.
    view->verticalScrollBar()->setValue(300);
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    view->FollowLink(QUrl("#pref_set_level=0,0,4"));
    EXPECT_EQ(panel->Editor().Groups()[0].options[0].level, 4);
    grid = panel->Editor().GridPage();
    EXPECT_EQ(test::ReadFile(panel->PageFile()), grid);
    EXPECT_NE(view->toHtml().size(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);

    form.Save(SaveAction::SaveAndStay);
    EXPECT_EQ(Wishes(1), panel->Editor().Encode());
  }
  // Opened again: the same grid.
  DataInsertionDlg again(app, men, FormMode::Update, 1, Options(), {});
  EXPECT_EQ(again.Preferences()->Editor().GridPage(), grid);
  EXPECT_TRUE(ui.messages.empty());
}

// The grid tells what each level means, its index links take the user to their group, and the
// small boxes beside the ranges say what they hold.
TEST_F(PreferencesPanelTest, TheGridExplainsItselfAndItsIndexScrolls) {
  DataInsertionDlg form(app, men, FormMode::Update, 1, Options(), {});
  form.resize(1000, 640);
  form.show();
  form.SelectSection(form.Layout().preferencesSection);
  PreferencesDlg* panel = form.Preferences();
  HtmlView* view = panel->View();
  const QString text = view->toPlainText();
  for (const char* meaning : {"חסום", "הסתייגות", "ללא העדפה", "מועדף מאוד"})
    EXPECT_TRUE(text.contains(QString::fromUtf8(meaning))) << meaning;
  // A level cell's tooltip is its meaning.
  QStringList tips;
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().anchorHref().contains("pref_set_level=0,0,4"))
        tips << it.fragment().charFormat().toolTip();
  EXPECT_EQ(tips.value(0), QString::fromUtf8("מועדף מאוד"));

  const int groups = static_cast<int>(panel->Editor().Groups().size());
  ASSERT_GT(groups, 3);
  // A click on the index's last entry, where it shows.
  view->verticalScrollBar()->setValue(0);
  const QString last = QString("#Group%1").arg(groups - 1);
  QTextCursor at;
  for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (at.isNull() && it.fragment().charFormat().anchorHref() == last) {
        at = QTextCursor(view->document());
        at.setPosition(it.fragment().position() + it.fragment().length() / 2);
      }
  ASSERT_FALSE(at.isNull());
  const QPoint point = view->cursorRect(at).center();
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
  EXPECT_GT(view->verticalScrollBar()->value(), 0) << "the last group's link scrolls to it";
  EXPECT_TRUE(ui.messages.empty());

  // Every tolerance box beside a range has a visible label of its own.
  for (const char* id : {"1069", "1072", "1073", "1074"}) {
    auto* box = panel->findChild<QLineEdit*>(id);
    ASSERT_NE(box, nullptr) << id;
    const QRect r = box->geometry();
    bool labelled = false;
    for (QLabel* label : panel->findChildren<QLabel*>())
      if (label->isVisibleTo(panel) && label->text() == QString::fromUtf8("±") &&
          std::abs(label->geometry().center().y() - r.center().y()) < 4 &&
          std::abs(label->geometry().center().x() - r.center().x()) < r.width())
        labelled = true;
    EXPECT_TRUE(labelled) << id;
  }
  // The box of general settings says it is for everybody.
  auto* everybody = panel->findChild<QLabel*>("everybody");
  ASSERT_NE(everybody, nullptr);
  EXPECT_TRUE(everybody->isVisibleTo(panel));
  EXPECT_TRUE(everybody->text().contains(QString::fromUtf8("על כל הנרשמים")));
  EXPECT_TRUE(everybody->parentWidget()->geometry().contains(
      everybody->geometry().translated(everybody->parentWidget()->pos())));
}

TEST_F(PreferencesPanelTest, SemicolonLeavesTheStoredWishes) {
  const std::string before = Wishes(2);
  DataInsertionDlg form(app, men, FormMode::Update, 2, Options(), {});
  PreferencesDlg* panel = form.Preferences();
  // The shipped configuration has ZemMode 0: children and years, no remarks.
  EXPECT_TRUE(panel->findChild<QPlainTextEdit*>("1111")->isHidden());
  EXPECT_FALSE(panel->findChild<QLineEdit*>("1068")->isHidden());
  // A default tolerance typed before the refused save is not stored either.
  const PreferenceTolerances tolerances = RunTolerances(app);
  QLineEdit* heightDefault = panel->findChild<QLineEdit*>("1076");
  heightDefault->clear();
  QTest::keyClicks(heightDefault, QString::number(tolerances.heightFrom + 7));
  panel->findChild<QLineEdit*>("1070")->setText("1;60");
  form.Save(SaveAction::SaveAndStay);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "השימוש בסימן ; אינו חוקי !"_he);
  EXPECT_EQ(Wishes(2), before);
  EXPECT_EQ(RunTolerances(app).heightFrom, tolerances.heightFrom);

  // Once the field is mended the same save stores both.
  ui.messages.clear();
  panel->findChild<QLineEdit*>("1070")->setText("160");
  form.Save(SaveAction::SaveAndStay);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(RunTolerances(app).heightFrom, tolerances.heightFrom + 7);
}

TEST_F(PreferencesPanelTest, OverlongRemarksAreRefusedNotCut) {
  app.general.zemMode = 1;
  const std::string before = Wishes(3);
  DataInsertionDlg form(app, men, FormMode::Update, 3, Options(), {});
  auto* remarks = form.Preferences()->findChild<QPlainTextEdit*>("1111");
  ASSERT_FALSE(remarks->isHidden());
  // Line breaks are stored as one character each, so 128 characters over two lines still fit.
  const QString fits = QString(60, QChar(0x05D0)) + "\n" + QString(67, QChar(0x05D1));
  const QString overlong = fits + "x";
  remarks->setPlainText(overlong);
  form.Save(SaveAction::SaveAndStay);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("128"), std::string::npos) << ui.messages[0].text;
  EXPECT_EQ(Wishes(3), before);

  ui.messages.clear();
  remarks->setPlainText(fits);
  form.Save(SaveAction::SaveAndStay);
  EXPECT_TRUE(ui.messages.empty());
  PreferenceSet stored;
  stored.Parse(Wishes(3));
  EXPECT_EQ(stored.GetText(words::kPsharaRange).value_or(""),
            FromQ(QString(fits).replace("\n", "|")));
}

}  // namespace
}  // namespace qv
