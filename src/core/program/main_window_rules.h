// The rules of the main window that need no window: where a page's tab goes, which open tab
// can show a view, moving between tabs, the toolbar's buttons and where they stand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/config_file.h"
#include "schema/view_def.h"

namespace qv {

// What the main window knows of one tab when it looks for a page to reuse.
struct TabInfo {
  PageKind kind = PageKind::None;
  std::string viewSection;  // the view the page shows
  std::string tableName;    // a data view's table
};

// The index a new tab of this kind takes among count tabs: the what-to-do page goes last, the
// home page first, every other page just before the last tab (the what-to-do page stays last).
int TabInsertPosition(PageKind kind, int count);

// The tab, from the last to the first, that can show view viewIndex: for a reports view (Type 2
// or 22) a tab showing the same view section, for any other a data-view tab of the view's
// table; -1 when none, and always -1 when pages do not open only once (loadOnce false) or the
// user holds Control (a new tab is asked for).
int FindOpenTab(const std::vector<TabInfo>& tabs, const ConfigFile& config, int viewIndex,
                bool loadOnce, bool controlHeld);

// The tab after current (before it with backwards), wrapping around at both ends; -1 with no
// tabs.
int NextTab(int current, int count, bool backwards);

enum class ToolButtonKind { Push, Check };

// One button of the main window's toolbar.
struct ToolButtonDef {
  int id;
  const char* caption;  // the control's name (objectName carries the id)
  ToolButtonKind kind;
  std::string_view tooltip;  // Windows-1255
  const char* picture;       // file in the pictures folder, empty for none
  bool hidden;
  bool gapBefore;  // a separator stands before it
};

// The toolbar in its order (visible buttons from the start edge), then the hidden ones.
const std::vector<ToolButtonDef>& ToolbarButtons();
// Buttons 1043, 1044 and 1047: checking one clears the other two.
bool IsImportanceButton(int id);
// The importance mode a button sets ("1", "2" or "ALL"), empty for other buttons.
std::string_view ImportanceModeOf(int id);

struct ButtonRect {
  int id;
  int x, y, width, height;  // in window coordinates, x from the left edge
};
// Where the visible buttons stand in a window windowWidth by windowHeight: horizontal, in a row
// from the right edge leftwards 12 pixels from the top; vertical, in a column at the right edge
// from 12 pixels down. Buttons are 48 pixels square and 2 apart, with 14 pixels where a
// separator stands; the importance buttons are 32 pixels on the long side. A button that would
// pass the window's far edge (11 pixels before it) starts a further column to the left (a
// further row below), so that no button is ever out of reach in a small window.
std::vector<ButtonRect> ToolbarLayout(const std::vector<int>& visibleIds, bool vertical,
                                      int windowWidth, int windowHeight);
// The columns (vertical) or rows (horizontal) the toolbar's buttons take.
int ToolbarLines(const std::vector<ButtonRect>& buttons, bool vertical);
struct PageArea {
  int left, top, right, bottom;  // margins from the window's edges
};
// The margins of the tab area beside a toolbar of this many columns or rows.
PageArea TabAreaMargins(bool vertical, int toolbarLines = 1);

// Where the window opens: the saved placement (left, top, right, bottom) when it has one, else
// defaultWidth by defaultHeight, made to fit the screen's free area so that nothing opens
// beyond its edges; frame is what the window's own frame (title bar) adds above it.
Rect FirstWindowPlacement(const Rect& saved, int defaultWidth, int defaultHeight,
                          const Rect& available, int frame);

}  // namespace qv
