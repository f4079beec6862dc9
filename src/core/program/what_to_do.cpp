// The what-to-do page text and its menu links.
#include "program/what_to_do.h"

#include <algorithm>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "program/program.h"
#include "program/reports.h"
#include "schema/view_def.h"

namespace qv {
namespace {

// The what-to-do pages alive, oldest first; the last receives the menu links.
std::vector<MenuHost*>& MenuHosts() {
  // A function-local static, so the list exists on first use by any registration.
  static std::vector<MenuHost*> hosts;
  return hosts;
}

}  // namespace

MenuHostRegistration::MenuHostRegistration(MenuHost& host) : host_(host) {
  // Pushed at the back, so the newest page is last and receives the links.
  MenuHosts().push_back(&host_);
}

MenuHostRegistration::~MenuHostRegistration() {
  auto& hosts = MenuHosts();
  // The latest registration of this host goes: pages need not end in the order they were made.
  const auto it = std::find(hosts.rbegin(), hosts.rend(), &host_);
  // std::next(it).base() turns the reverse iterator into a forward iterator at the same element,
  // so the last matching entry is erased.
  if (it != hosts.rend()) hosts.erase(std::next(it).base());
}

MenuHost* CurrentMenuHost() {
  const auto& hosts = MenuHosts();
  return hosts.empty() ? nullptr : hosts.back();
}

std::string MenuPageText(const ConfigFile& config, bool debugMode) {
  std::string page =
      "<html dir='rtl' style='border-style:none; background-color:RGB(242,249,255);'>\r\n"
      "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
      "</head>\r\n";
  page += Format(
      "<big style='font-size:30px; font-family:arial; color:RGB(138,165,219);'> <center>%s"
      "</center> </big><br><br>",
      config.GetString("General", "WhatToDoDlgTitle").c_str());
  page += "<div style='padding-right:64; padding-left:64; font-size:20px;'>";

  const int viewsSize = ViewCount(config);
  // Hidden views are listed only in debug mode with the Debug setting nonzero.
  const bool showHidden = debugMode && config.GetInt("Debug", "ShowUnvisibleViewsOnMainMenu", "0");
  for (int i = 0; i < viewsSize; ++i) {
    const std::string section = Format("View_%d", i);
    const bool visible = config.GetInt(section, "VisibleOnMenu", "1") != 0;
    if (!visible && !showHidden) continue;
    // For view 3 the link is "#main_menu_select=3!". The "**" before the name marks a hidden view.
    page += Format("<a href='#%.*s%d!' style='color:RGB(0,83,165);'>%s %s</a><br><br>",
                   static_cast<int>(kMenuLinkCommand.size()), kMenuLinkCommand.data(), i,
                   visible ? "" : "**", config.GetString(section, "Name").c_str());
  }
  page += "</div></html>";
  return page;
}

std::string MenuPagePath(const Program& app) {
  return app.tempDir + "/" + std::string(kMenuPageFileName);
}

bool WriteMenuPage(const Program& app) {
  return WritePageFile(MenuPagePath(app), MenuPageText(app.config, app.debugMode));
}

bool HandleMenuLink(std::string_view command) {
  const std::size_t equals = command.find('=');
  if (equals == std::string_view::npos) return false;
  // Everything after the first "=" is read as a decimal, so "main_menu_select=7!" gives 7.
  const int viewIndex = ReadDecimal(command.substr(equals + 1));
  // The command is looked for anywhere in the text, not only at its start.
  if (command.find(kMenuLinkCommand) == std::string_view::npos) return false;
  if (MenuHost* host = CurrentMenuHost()) host->RequestOpenView(viewIndex);
  return true;
}

}  // namespace qv
