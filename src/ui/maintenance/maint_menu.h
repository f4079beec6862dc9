// The "Maint" button's menu: every maintenance command one click away, the developer ones in
// debug mode with DebugMenu.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace qv {

class MainDlg;
class Program;

// The menu of entries (Windows-1255, an empty one a separator), right to left; its actions are
// the entries in order.
std::unique_ptr<QMenu> MakeMaintMenu(QWidget* parent, const std::vector<std::string>& entries);

// The menu shown at the mouse, right to left; the chosen entry, or -1. Tests put a scripted
// one in place.
using MaintMenuChooser = std::function<int(QWidget* parent, const std::vector<std::string>&)>;
MaintMenuChooser& MaintMenuChoice();

// Shows the menu and runs the chosen command.
void RunMaintenanceMenu(MainDlg& window, Program& app);
// Runs command entry (its place in the menu).
void RunMaintenanceCommand(MainDlg& window, Program& app, int entry);

}  // namespace qv
