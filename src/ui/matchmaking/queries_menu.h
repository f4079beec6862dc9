// The queries button ("...") of a data page's filter panel: the complex query and the rabbi
// filter of the person pages, the spreadsheet export of the proposals page, and the message of
// any other page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace qv {

class Program;
class ViewPage;

// Shows a popup menu of entries (Windows-1255) at the mouse, right to left, with a separator
// before entry separatorBefore (none when it is out of range). Returns the chosen index, or -1
// when the menu closed without a choice.
int PopupMenuChoice(QWidget* parent, const std::vector<std::string>& entries,
                    std::size_t separatorBefore = static_cast<std::size_t>(-1));

struct QueriesMenuHooks {
  // Required: the page shows caption as its filter caption and title, takes condition
  // ("Recom=1") as its filter condition and reloads. Called after each run of a query.
  std::function<void(const std::string& caption, const std::string& condition)> showMarked;
  // The popup menus; PopupMenuChoice when empty.
  std::function<int(const std::vector<std::string>& entries, std::size_t separatorBefore)> choose;
  // Opens an exported file with the program the desktop associates with it; QDesktopServices
  // when empty.
  std::function<void(const std::string& path)> open;
};

// What the "..." button does on page: on man or woman the complex query dialog (with Ctrl held,
// a menu of the two rabbi filters and the complex query); on pairs a menu of the two exports,
// written into the data folder's temp and opened from there; elsewhere a message.
void RunQueriesButton(Program& app, QWidget* parent, const ViewPage& page,
                      const QueriesMenuHooks& hooks);

}  // namespace qv
