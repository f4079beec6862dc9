// The rules of the main window that need no window.
#include "program/main_window_rules.h"

#include <algorithm>
#include <cassert>
#include <set>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"

namespace qv {

// With the what-to-do page last, a new ordinary page goes at count - 1. For example, with 4 tabs
// it takes index 3 and pushes the last tab to 4. With no tabs it takes 0.
int TabInsertPosition(PageKind kind, int count) {
  assert(count >= 0);
  if (kind == PageKind::WhatToDo) return count;
  if (kind == PageKind::Home) return 0;
  return count > 0 ? count - 1 : 0;
}

int FindOpenTab(const std::vector<TabInfo>& tabs, const ConfigFile& config, int viewIndex,
                bool loadOnce, bool controlHeld) {
  // Returning -1 here makes the caller open a new tab, whatever tabs exist.
  if (!loadOnce || controlHeld) return -1;
  // For viewIndex 5 this reads section "View_5". A missing Type counts as 0, which is not a
  // reports view.
  const std::string section = Format("View_%d", viewIndex);
  const std::string tableName = config.GetString(section, "DbName");
  const int type = config.GetInt(section, "Type", "0");
  // Reports views (Type 2 or 22) match only a tab of the same section. Every other type matches
  // any data-view tab on the same table, even one showing a different view section.
  const bool reports = type == 2 || type == 22;
  // Scanning backwards returns the highest matching index when several tabs qualify.
  for (int i = static_cast<int>(tabs.size()) - 1; i >= 0; --i) {
    const TabInfo& tab = tabs[static_cast<std::size_t>(i)];
    if (reports ? tab.viewSection == section
                : tab.kind == PageKind::DataView && tab.tableName == tableName)
      return i;
  }
  return -1;
}

// Adding count before subtracting keeps the left operand of % non-negative. With 3 tabs, going
// backwards from 0 gives (0+3-1)%3 = 2, and going forwards from 2 gives 0.
int NextTab(int current, int count, bool backwards) {
  if (count <= 0) return -1;
  if (current < 0 || current >= count) return 0;
  return backwards ? (current + count - 1) % count : (current + 1) % count;
}

const std::vector<ToolButtonDef>& ToolbarButtons() {
  using K = ToolButtonKind;
  // The function-local static is built on first use and lives for the whole run, so the returned
  // reference stays valid. Hidden entries follow the visible ones.
  static const std::vector<ToolButtonDef> buttons = {
      {1023, "Maint", K::Push, "פעולות תחזוקה"_he, "kservices-3.bmp", false, false},
      {1018, "Insert", K::Push, "הכנסת רשומה חדשה לטבלה - F2"_he, "user-new-2.bmp", false, true},
      {1025, "Edit", K::Push, "עריכת רשומה קיימת - F3"_he, "text-x-generic-2.bmp", false, false},
      {1026, "Refresh", K::Push, "רענון תצוגה לאחר שינויים בטופס אחר או בכוכביות"_he, "refresh.bmp",
       false, false},
      {1020, "X", K::Push, "מחיקת הרשומות המסומנות ב  V"_he, "dialog-cancel-7.bmp", false, false},
      {1040, "SortByStar", K::Check, "מקם את הכוכביות תמיד בראש התצוגה"_he, "help-about-2.bmp",
       false, true},
      {1041, "GregDate", K::Check, "הצג תאריכים לועזיים - גרגוריאנים"_he, "vcalendar.bmp", false,
       false},
      {1047, "ALL", K::Check, "הצכ הכל"_he, "important_all.bmp", false, true},
      {1043, "1", K::Check, "הצג פעילים או ללא הגדרת חשיבות בלבד"_he, "important1.bmp", false,
       false},
      {1044, "2", K::Check, "הצג מחוקים בלבד"_he, "important2.bmp", false, false},
      {1042, "ShowAlarms", K::Check, "הצג אך ורק התראות שהגיע זמנם - במסכים בהם מוגדרות התראות"_he,
       "appointment-new-2.bmp", false, true},
      {1081, "ThinkAboutMe", K::Check, "מה השני חושב עלי"_he, "mishkefet.bmp", false, false},
      {1022, "FBackup", K::Push, "בצע גיבוי מלא - מהיר - בספריית הגיבויים"_he,
       "document-save-all.bmp", false, true},
      {1029, "ExtBackup", K::Push, "גבה בסיס נתונים בקובץ חיצוני"_he, "ExtBackup.bmp", false,
       false},
      {1085, "CreateReport", K::Push, "צור דוח להדפסה"_he, "printer-5.bmp", false, true},
      {1024, "Open tab", K::Push, {}, "", true, false},
      {1027, "MenuOrient", K::Push, {}, "", true, false},
      {1021, "CreateTables", K::Push, {}, "", true, false},
      {1014, "Browser", K::Push, {}, "", true, false},
      {1015, "EditConfig", K::Push, {}, "", true, false},
      {1016, "ReloadConfig", K::Push, {}, "", true, false},
      {1017, "Explore", K::Push, {}, "", true, false},
      {1019, "Tips", K::Push, {}, "", true, false},
      {1028, "InsertPair", K::Push, {}, "", true, false},
      {1045, "3", K::Check, {}, "", true, false},
      {1046, "0", K::Check, {}, "", true, false},
  };
  return buttons;
}

bool IsImportanceButton(int id) {
  return id == 1043 || id == 1044 || id == 1047;
}

std::string_view ImportanceModeOf(int id) {
  return id == 1043 ? "1" : id == 1044 ? "2" : id == 1047 ? "ALL" : "";
}

// Worked example, horizontal, window 500 wide: room is 477. Button 1023 gets at=0, x=441, y=12.
// Button 1018 has gapBefore, so at=48+14=62 and x=379.
std::vector<ButtonRect> ToolbarLayout(const std::vector<int>& visibleIds, bool vertical,
                                      int windowWidth, int windowHeight) {
  constexpr int kSize = 48, kShort = 32, kSpacing = 2, kSeparator = 14, kTop = 12;
  constexpr int kLine = kSize + kSpacing;  // from one column (row) of buttons to the next
  // How far along the toolbar a button may reach before it goes to the next line.
  const int room = vertical ? windowHeight - 11 - kTop : windowWidth - 11 - 12;
  std::vector<ButtonRect> rects;
  int along = 0;  // distance covered along the current line from its start
  int line = 0;
  bool lineStart = true;
  for (const int id : visibleIds) {
    const ToolButtonDef* def = nullptr;
    // Linear search over the button table. When no entry has the id, def stays null and the assert
    // fires.
    for (const ToolButtonDef& d : ToolbarButtons())
      if (d.id == id) def = &d;
    assert(def);
    const int length = IsImportanceButton(id) ? kShort : kSize;
    int at = along;
    // Only buttons after the first on a line get a gap and may wrap. So the first button is placed
    // even when it is longer than room.
    if (!lineStart) {
      at += def->gapBefore ? kSeparator : kSpacing;
      // In a vertical toolbar the gap before 1047 is 10 pixels wider, and the gap before 1043 or
      // 1044 is 5 pixels narrower.
      if (vertical && id == 1047) at += 10;
      if (vertical && (id == 1043 || id == 1044)) at -= 5;
      // A wrapped button starts its new line at offset 0 with no gap. along then restarts from
      // that button's end.
      if (at + length > room) {
        ++line;
        at = 0;
      }
    }
    if (vertical)
      rects.push_back({id, windowWidth - 12 - kSize - line * kLine, kTop + at, kSize, length});
    else
      rects.push_back({id, windowWidth - 11 - at - length, kTop + line * kLine, length, kSize});
    along = at + length;
    lineStart = false;
  }
  return rects;
}

int ToolbarLines(const std::vector<ButtonRect>& buttons, bool vertical) {
  std::set<int> lines;
  // Buttons on one line share x (vertical) or y (horizontal), so distinct values count the lines.
  // An empty list still gives 1.
  for (const ButtonRect& r : buttons) lines.insert(vertical ? r.x : r.y);
  return std::max<int>(1, static_cast<int>(lines.size()));
}

PageArea TabAreaMargins(bool vertical, int toolbarLines) {
  // Each extra line adds 50, which is one kLine. For example, two horizontal rows give a top
  // margin of 122.
  const int more = (std::max(toolbarLines, 1) - 1) * 50;
  return vertical ? PageArea{12, 12, 72 + more, 11} : PageArea{12, 72 + more, 11, 11};
}

Rect FirstWindowPlacement(const Rect& saved, int defaultWidth, int defaultHeight,
                          const Rect& available, int frame) {
  // A saved placement counts only with a positive width and height; an all-zero rectangle means
  // none.
  const bool hasSaved = saved.left < saved.right && saved.top < saved.bottom;
  const int freeWidth = available.right - available.left;
  // The frame is taken off the free height, so the client area starts frame pixels below
  // available.top.
  const int freeHeight = available.bottom - available.top - frame;
  const int width = std::min(hasSaved ? saved.right - saved.left : defaultWidth, freeWidth);
  const int height = std::min(hasSaved ? saved.bottom - saved.top : defaultHeight, freeHeight);
  // A new window is centred; a saved one keeps its place unless that leaves part of it off the
  // screen (another monitor, a smaller one).
  int left = hasSaved ? saved.left : available.left + (freeWidth - width) / 2;
  int top = hasSaved ? saved.top : available.top + frame + (freeHeight - height) / 2;
  // std::clamp needs lo <= hi. Capping width to freeWidth and height to freeHeight above keeps
  // that true. For example, a saved left of 2500 with width 800 on a 0..1920 screen becomes 1120.
  left = std::clamp(left, available.left, available.right - width);
  top = std::clamp(top, available.top + frame, available.bottom - height);
  return {left, top, left + width, top + height};
}

}  // namespace qv
