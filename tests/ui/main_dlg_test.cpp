// The main window: right to left, titled from the configuration, its tabs and their order, the
// timer that opens requested views, tab reuse, F6, the importance buttons, settings on close.
#include "mainwnd/main_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "controls/tab_ctrl.h"
#include "foundation/text_util.h"
#include "mainwnd/page_dlg.h"
#include "program/main_window_rules.h"
#include "program/page_links.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(MainDlg, ShowsTheDataFolderAndSavesItsPlacement) {
  test::TempDir dir;
  test::FakeUI ui;
  test::WriteFile(dir / "QuorvaneConfig.txt",
                  "[General]\r\nDisplayProjectName=" + std::string("שידוכים"_he) + "\r\n");
  Program app;
  ProgramOptions options;
  options.programDir = dir.Path().string();
  options.dataDir = dir / "data";
  options.commandLine = " -nsecond.db";
  app.Run(options);

  MainDlg window(app);
  window.show();
  EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("שידוכים - <<<<<<<<< second.db >>>>>>>>>>"));
  auto* label = window.findChild<QLabel*>("DataFolder");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains(ToQ(app.dataDir)));
  // With no views there is only the what-to-do tab.
  ASSERT_EQ(window.TabCount(), 1);
  EXPECT_EQ(window.Page(0)->Kind(), PageKind::WhatToDo);

  window.close();
  ConfigFile saved;
  ASSERT_TRUE(saved.Load(app.runtimeConfigPath));
  EXPECT_GT(saved.GetRect("General", "Location").right, 0);
}

// The program on the shipped configuration, with an empty data folder.
class ShippedMainDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProgramOptions options;
    options.programDir = QV_BIN_DIR;
    options.dataDir = dir / "data";
    app.Run(options);
    window = std::make_unique<MainDlg>(app);
    window->show();
  }
  std::vector<std::string> Sections() {
    std::vector<std::string> sections;
    for (int i = 0; i < window->TabCount(); ++i)
      sections.push_back(window->Page(i)->View().section);
    return sections;
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(window.get(), &press);
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  std::unique_ptr<MainDlg> window;
};

TEST_F(ShippedMainDlgTest, AutoLoadedViewsThenRequestedOnesOpenBeforeTheWhatToDoTab) {
  EXPECT_EQ(Sections(), (std::vector<std::string>{"View_0", "View_1", "View_2", ""}));
  EXPECT_EQ(window->Page(3)->Kind(), PageKind::WhatToDo);
  EXPECT_EQ(window->CurrentTab(), 0);

  // The menu page lists the views; its link for the rabbis' view asks for it, and the next tick
  // opens it just before the last tab.
  const std::string menu = test::ReadFile(app.tempDir + "/WhatToDo.html");
  EXPECT_NE(menu.find("charset=windows-1255"), std::string::npos);
  EXPECT_NE(menu.find("#main_menu_select=3!"), std::string::npos);
  EXPECT_TRUE(OfferPageLink("WhatToDo.html#main_menu_select=3!"));
  EXPECT_EQ(window->TabCount(), 4) << "nothing happens before the timer ticks";
  window->OnTimer();
  EXPECT_EQ(Sections(), (std::vector<std::string>{"View_0", "View_1", "View_2", "View_3", ""}));
  EXPECT_EQ(window->CurrentTab(), 3);

  // Pages open once: the men's view again selects its tab; the recommended men (same table)
  // reuse it too. Held Control asks for another tab.
  window->RequestOpenView(0);
  window->OnTimer();
  EXPECT_EQ(window->TabCount(), 5);
  EXPECT_EQ(window->CurrentTab(), 0);
  ui.control = true;
  window->RequestOpenView(0);
  window->OnTimer();
  EXPECT_EQ(window->TabCount(), 6);
  EXPECT_EQ(window->Page(4)->View().section, "View_0");
  EXPECT_EQ(window->Page(5)->Kind(), PageKind::WhatToDo);
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ShippedMainDlgTest, F6WrapsEscapeIsSwallowedAndOnlyClosableTabsClose) {
  window->SelectTab(3);
  Key(Qt::Key_F6);
  EXPECT_EQ(window->CurrentTab(), 0);
  Key(Qt::Key_F6, Qt::ControlModifier);
  EXPECT_EQ(window->CurrentTab(), 3);
  Key(Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible());

  window->ClosePage(0);  // the auto-loaded pages have no close button
  EXPECT_EQ(window->TabCount(), 4);
  window->RequestOpenView(3);
  window->OnTimer();
  window->ClosePage(3);
  EXPECT_EQ(window->TabCount(), 4);
}

// Every page stands 12 pixels inside the tab frame at the sides and the bottom, and just under the
// tab row and the frame's line below it, wherever a font puts them.
TEST_F(ShippedMainDlgTest, PagesStandInsideTheTabFrame) {
  auto* tabs = window->findChild<NiceTabCtrl*>("1000");
  ASSERT_NE(tabs, nullptr);
  QFont small = tabs->font(), large = tabs->font();
  small.setPixelSize(11);  // the row at its smallest: 24 pixels from the top
  large.setPixelSize(30);
  for (const QFont& font : {small, large}) {
    tabs->setFont(font);
    const int rowBottom = tabs->TabRect(0).bottom();
    for (int tab : {0, 3}) {  // a data page and the what-to-do page
      window->SelectTab(tab);
      const QRect page = window->Page(tab)->geometry();
      SCOPED_TRACE(::testing::Message() << "font " << font.pixelSize() << ", tab " << tab);
      EXPECT_EQ(window->Page(tab)->parentWidget(), tabs);
      EXPECT_EQ(page.left(), 12);
      EXPECT_EQ(tabs->width() - 1 - page.right(), 12);
      EXPECT_EQ(tabs->height() - 1 - page.bottom(), 12);
      EXPECT_EQ(page.top(), rowBottom + 3);
    }
  }
}

TEST_F(ShippedMainDlgTest, ImportanceButtonsActAsOneGroup) {
  QAbstractButton* one = window->Button(1043);
  QAbstractButton* two = window->Button(1044);
  QAbstractButton* all = window->Button(1047);
  ASSERT_TRUE(one && two && all);
  EXPECT_TRUE(one->isChecked());
  EXPECT_EQ(window->Toggles().importanceMode, "1");
  two->click();
  EXPECT_FALSE(one->isChecked());
  EXPECT_TRUE(two->isChecked());
  EXPECT_FALSE(all->isChecked());
  EXPECT_EQ(window->Toggles().importanceMode, "2");
  all->click();
  EXPECT_EQ(window->Toggles().importanceMode, "ALL");
  EXPECT_FALSE(two->isChecked());
  // The hidden buttons exist (their ids are findable) but are not shown.
  ASSERT_NE(window->Button(1027), nullptr);
  EXPECT_TRUE(window->Button(1027)->isHidden());
  EXPECT_FALSE(window->Button(1081)->isHidden()) << "the shipped configuration turns it on";
}

// The first window fits the screen, and at any height from 600 pixels every button of the
// toolbar stands whole inside the window, above the status bar, beside the tabs and on no other.
TEST_F(ShippedMainDlgTest, EveryToolbarButtonStaysWithinReachInASmallWindow) {
  const QRect screen = window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(window->geometry()))
      << window->width() << "x" << window->height() << " on " << screen.width() << "x"
      << screen.height();

  auto* tabs = window->findChild<QWidget*>("1000");
  ASSERT_NE(tabs, nullptr);
  for (const QSize size : {QSize(1024, 600), QSize(1024, 700), QSize(800, 600)}) {
    SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
    window->resize(size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == size; }));
    const QRect free(QPoint(0, 0), QSize(window->width(), window->statusBar()->y()));
    const QRect tabArea(tabs->mapTo(window.get(), QPoint(0, 0)), tabs->size());
    std::vector<std::pair<int, QRect>> placed;
    for (const ToolButtonDef& def : ToolbarButtons()) {
      QAbstractButton* button = window->Button(def.id);
      if (button->isHidden()) continue;
      const QRect at(button->mapTo(window.get(), QPoint(0, 0)), button->size());
      EXPECT_TRUE(button->isVisible()) << def.caption;
      EXPECT_TRUE(free.contains(at)) << def.caption << " at " << at.y() << ".." << at.bottom();
      EXPECT_FALSE(at.intersects(tabArea)) << def.caption;
      for (const auto& [other, rect] : placed) {
        if (!IsImportanceButton(def.id) || !IsImportanceButton(other)) {  // they touch by design
          EXPECT_FALSE(at.intersects(rect)) << def.caption << " on " << other;
        }
      }
      placed.emplace_back(def.id, at);
    }
    EXPECT_EQ(placed.size(), 15u);
  }
}

// A menu link that opens a page brings its tab to the front, whatever kind of page it is.
TEST_F(ShippedMainDlgTest, AMenuLinkSelectsThePageItOpens) {
  for (const int view : {6, 7, 3}) {
    SCOPED_TRACE(view);
    window->SelectTab(window->TabCount() - 1);
    ASSERT_TRUE(OfferPageLink(Format("WhatToDo.html#main_menu_select=%d!", view)));
    window->OnTimer();
    const PageDlg* current = window->Page(window->CurrentTab());
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->View().section, Format("View_%d", view));
    EXPECT_TRUE(current->isVisible());
  }
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace qv
