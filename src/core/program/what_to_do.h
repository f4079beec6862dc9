// The what-to-do page: the menu of the application, one link per view, written as an HTML file
// into the temporary folder; and the handler that turns its links into requests to open a view.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class ConfigFile;
class Program;

// The file name of the menu page in the temporary folder.
inline constexpr std::string_view kMenuPageFileName = "WhatToDo.html";
// The command of a menu link; the number of the view follows it.
inline constexpr std::string_view kMenuLinkCommand = "main_menu_select=";

// What a menu link needs of the main window.
class MenuHost {
 public:
  virtual ~MenuHost() = default;
  // Records that view viewIndex is to be opened; the main window opens it later, on its own
  // timer, so that no page is made while the HTML view is still handling the click.
  virtual void RequestOpenView(int viewIndex) = 0;
};

// Makes host the receiver of menu links for the life of the object. Each what-to-do page holds
// one; while several live, the latest made receives the links.
class MenuHostRegistration {
 public:
  explicit MenuHostRegistration(MenuHost& host);
  ~MenuHostRegistration();
  MenuHostRegistration(const MenuHostRegistration&) = delete;
  MenuHostRegistration& operator=(const MenuHostRegistration&) = delete;

 private:
  MenuHost& host_;
};
// The registered receiver of menu links, or nullptr while no what-to-do page exists.
MenuHost* CurrentMenuHost();

// The text of the menu page, in Windows-1255 with CR LF line ends: the heading WhatToDoDlgTitle,
// then a link "#main_menu_select=N!" for each view 0..ViewsSize-1 that is visible on the menu.
// In debug mode with ShowUnvisibleViewsOnMainMenu set, hidden views are listed too, marked "**".
// Names and the title are configuration and are written as they stand (they may hold HTML).
std::string MenuPageText(const ConfigFile& config, bool debugMode);

// The path of the menu page of a run.
std::string MenuPagePath(const Program& app);
// Writes the menu page of the run's configuration into the temporary folder, replacing the
// earlier file atomically. When it cannot be written the user is told and false is returned;
// the program goes on without its menu.
bool WriteMenuPage(const Program& app);

// A menu link command (the text from the last "#"): "main_menu_select=" and a view number read
// as a decimal, so the closing "!" is ignored and a missing number reads as 0. Asks the current
// menu host to open that view. True when the text was a menu command, also when no host exists
// to act on it.
bool HandleMenuLink(std::string_view command);

}  // namespace qv
