// Where tabs go, which tab a view reuses, moving between tabs and the toolbar's layout.
#include "program/main_window_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/text_codec.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(MainWindowRules, NewTabsGoBeforeTheWhatToDoTab) {
  struct Case {
    PageKind kind;
    int count, position;
  } cases[] = {
      {PageKind::WhatToDo, 0, 0}, {PageKind::WhatToDo, 3, 3}, {PageKind::Home, 3, 0},
      {PageKind::DataView, 1, 0}, {PageKind::DataView, 4, 3}, {PageKind::SqlConsole, 2, 1},
      {PageKind::DataView, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TabInsertPosition(c.kind, c.count), c.position)
        << static_cast<int>(c.kind) << c.count;
}

TEST(MainWindowRules, AViewReusesTheLastTabOfItsTableOrOfItsReportsSection) {
  test::TempDir dir;
  test::WriteFile(dir / "c.txt",
                  "[View_0]\r\nDbName=man\r\n[View_1]\r\nDbName=man\r\n[View_2]\r\nType=2\r\n"
                  "[View_3]\r\nType=22\r\n[View_4]\r\nDbName=woman\r\n");
  ConfigFile config;
  ASSERT_TRUE(config.Load(dir / "c.txt"));
  const std::vector<TabInfo> tabs = {{PageKind::DataView, "View_0", "man"},
                                     {PageKind::Reports, "View_2", ""},
                                     {PageKind::DataView, "View_1", "man"},
                                     {PageKind::WhatToDo, "", ""}};
  EXPECT_EQ(FindOpenTab(tabs, config, 0, true, false), 2) << "the last tab of the table";
  EXPECT_EQ(FindOpenTab(tabs, config, 1, true, false), 2);
  EXPECT_EQ(FindOpenTab(tabs, config, 2, true, false), 1);
  EXPECT_EQ(FindOpenTab(tabs, config, 3, true, false), -1) << "another reports section";
  EXPECT_EQ(FindOpenTab(tabs, config, 4, true, false), -1);
  EXPECT_EQ(FindOpenTab(tabs, config, 0, false, false), -1) << "pages open more than once";
  EXPECT_EQ(FindOpenTab(tabs, config, 0, true, true), -1) << "Control asks for a new tab";
}

TEST(MainWindowRules, NextTabWrapsAtBothEnds) {
  EXPECT_EQ(NextTab(2, 3, false), 0);
  EXPECT_EQ(NextTab(0, 3, true), 2);
  EXPECT_EQ(NextTab(1, 3, false), 2);
  EXPECT_EQ(NextTab(1, 3, true), 0);
  EXPECT_EQ(NextTab(-1, 3, false), 0);
  EXPECT_EQ(NextTab(0, 0, false), -1);
}

TEST(MainWindowRules, ToolbarButtonsAndTheirPlaces) {
  // Every button has a findable id once, and the visible ones a picture and a tooltip.
  std::vector<int> visible;
  std::set<int> ids;
  for (const ToolButtonDef& b : ToolbarButtons()) {
    EXPECT_TRUE(ids.insert(b.id).second) << b.id;
    if (b.hidden) continue;
    visible.push_back(b.id);
    EXPECT_FALSE(std::string(b.picture).empty()) << b.id;
    EXPECT_FALSE(b.tooltip.empty()) << b.id;
  }
  EXPECT_EQ(ImportanceModeOf(1047), "ALL");
  EXPECT_EQ(ImportanceModeOf(1043), "1");
  EXPECT_EQ(ImportanceModeOf(1023), "");

  // Horizontal: from the right edge leftwards, 12 from the top; Maint first, then a separator.
  const auto row = ToolbarLayout({1023, 1018, 1025, 1047, 1043}, false, 1000, 700);
  ASSERT_EQ(row.size(), 5u);
  EXPECT_EQ(row[0].x + row[0].width, 1000 - 11);
  EXPECT_EQ(row[0].y, 12);
  EXPECT_EQ(row[0].x - (row[1].x + row[1].width), 14);
  EXPECT_EQ(row[1].x - (row[2].x + row[2].width), 2);
  EXPECT_EQ(row[3].width, 32);
  EXPECT_EQ(row[3].height, 48);
  // Vertical: a column at the right edge; 10 more before ALL, 5 less before 1 and 2.
  const auto column = ToolbarLayout({1020, 1047, 1043}, true, 1000, 700);
  EXPECT_EQ(column[0].y, 12);
  EXPECT_EQ(column[0].x + column[0].width, 1000 - 12);
  EXPECT_EQ(column[1].y - (column[0].y + column[0].height), 14 + 10);
  EXPECT_EQ(column[2].y - (column[1].y + column[1].height), 2 - 5);
  EXPECT_EQ(column[1].height, 32);
  EXPECT_EQ(ToolbarLines(column, true), 1);
  const PageArea area = TabAreaMargins(true, 1);
  EXPECT_EQ(area.right, 72);
  EXPECT_EQ(TabAreaMargins(false, 1).top, 72);
}

// However small the window, every visible button stands inside it, none on another, and the
// tab area keeps clear of them; a window of room enough keeps one line.
TEST(MainWindowRules, TheToolbarWrapsRatherThanLoseAButton) {
  std::vector<int> visible;
  for (const ToolButtonDef& def : ToolbarButtons())
    if (!def.hidden && def.id != 1081) visible.push_back(def.id);
  struct Case {
    bool vertical;
    int width, height, lines;
  } cases[] = {
      {true, 1100, 900, 1}, {true, 1024, 700, 2},  {true, 1024, 580, 2},
      {true, 800, 300, 3},  {false, 1100, 700, 1}, {false, 600, 580, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vertical << " " << c.width << "x" << c.height);
    const auto rects = ToolbarLayout(visible, c.vertical, c.width, c.height);
    ASSERT_EQ(rects.size(), visible.size());
    EXPECT_EQ(ToolbarLines(rects, c.vertical), c.lines);
    const PageArea area = TabAreaMargins(c.vertical, ToolbarLines(rects, c.vertical));
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const ButtonRect& r = rects[i];
      EXPECT_GE(r.x, 0) << r.id;
      EXPECT_GE(r.y, 0) << r.id;
      EXPECT_LE(r.x + r.width, c.width) << r.id;
      EXPECT_LE(r.y + r.height, c.height) << r.id;
      // Beside the tab area, not over it.
      if (c.vertical)
        EXPECT_LE(c.width - area.right, r.x) << r.id;
      else
        EXPECT_LE(r.y + r.height, area.top) << r.id;
      for (std::size_t j = 0; j < i; ++j) {
        const ButtonRect& o = rects[j];
        // The importance buttons' pictures are drawn to stand 3 pixels into one another.
        if (IsImportanceButton(r.id) && IsImportanceButton(o.id) && r.x == o.x) continue;
        const bool apart = r.x + r.width <= o.x || o.x + o.width <= r.x || r.y + r.height <= o.y ||
                           o.y + o.height <= r.y;
        EXPECT_TRUE(apart) << r.id << " on " << o.id;
      }
    }
  }
}

TEST(MainWindowRules, TheFirstWindowFitsTheScreen) {
  const Rect none;
  const Rect screen{0, 0, 1024, 700};
  struct Case {
    Rect saved, available;
    int frame;
    Rect expected;
  } cases[] = {
      // Room enough: the default size, centred.
      {none, {0, 0, 1920, 1080}, 30, {410, 195, 1510, 915}},
      // A small screen: as large as it leaves room for, title bar included.
      {none, screen, 30, {0, 30, 1024, 700}},
      // A saved placement that fits stays as it is.
      {{100, 100, 900, 600}, screen, 30, {100, 100, 900, 600}},
      // One saved on a larger or another monitor comes back onto this one.
      {{1500, 50, 2900, 1050}, screen, 30, {0, 30, 1024, 700}},
      {{-600, 200, -100, 500}, screen, 0, {0, 200, 500, 500}},
  };
  for (const Case& c : cases) {
    const Rect r = FirstWindowPlacement(c.saved, 1100, 720, c.available, c.frame);
    EXPECT_EQ(r, c.expected) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
}  // namespace qv
