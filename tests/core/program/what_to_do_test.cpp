// The menu page: its text, writing it, and the link commands it and the other pages send.
#include "program/what_to_do.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "program/page_links.h"
#include "program/program.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The page's opening: right-to-left, Windows-1255 charset, CRLF line ends.
const std::string kHead =
    "<html dir='rtl' style='border-style:none; background-color:RGB(242,249,255);'>\r\n"
    "<head> <meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\"> "
    "</head>\r\n";
const std::string kListStart = "<div style='padding-right:64; padding-left:64; font-size:20px;'>";

std::string Heading(std::string_view title) {
  return "<big style='font-size:30px; font-family:arial; color:RGB(138,165,219);'> <center>" +
         std::string(title) + "</center> </big><br><br>";
}

// A menu link; Link(3, ...) points to "#main_menu_select=3!". The trailing "!" is what
// OfferPageLink and BeforeNavigate read as a menu command.
std::string Link(int view, std::string_view text) {
  return "<a href='#main_menu_select=" + std::to_string(view) + "!' style='color:RGB(0,83,165);'>" +
         std::string(text) + "</a><br><br>";
}

// Views: a visible Hebrew one, a hidden one, one without a name, one whose name holds HTML.
ConfigFile MenuConfig() {
  // ViewsSize=4 with no View_2 section, so view 2 has an empty name and its link text is just " ".
  ConfigFile config;
  config.SetString("General", "WhatToDoDlgTitle", "מה ברצונך לעשות"_he);
  config.SetInt("General", "ViewsSize", 4);
  config.SetString("View_0", "Name", "מועמדים"_he);
  config.SetString("View_1", "Name", "Hidden");
  config.SetInt("View_1", "VisibleOnMenu", 0);
  config.SetString("View_3", "Name", "<b>Rabbis</b>");
  // Set to 1 here so that in the first test only the debugMode argument keeps the hidden view off
  // the page.
  config.SetInt("Debug", "ShowUnvisibleViewsOnMainMenu", 1);
  return config;
}

TEST(MenuPage, TextListsTheVisibleViewsInWindows1255) {
  // Each link's text is a blank and the view name, with the name's markup passed through
  // unescaped; view 1 is absent because debug mode is off.
  const std::string expected = kHead + Heading("מה ברצונך לעשות"_he) + kListStart +
                               Link(0, " " + std::string("מועמדים"_he)) + Link(2, " ") +
                               Link(3, " <b>Rabbis</b>") + "</div></html>";
  EXPECT_EQ(MenuPageText(MenuConfig(), false), expected);

  ConfigFile empty;
  // With no settings the page keeps its frame, with an empty heading and no links.
  EXPECT_EQ(MenuPageText(empty, false), kHead + Heading("") + kListStart + "</div></html>");
}

TEST(MenuPage, HiddenViewsAreListedOnlyInDebugModeWhenAsked) {
  // A hidden view is marked by "** " before its name.
  const std::string hiddenLink = Link(1, "** Hidden");
  const struct {
    bool debugMode;
    int showHidden;
    bool listed;
  } cases[] = {{false, 1, false}, {true, 0, false}, {true, 1, true}};
  for (const auto& c : cases) {
    ConfigFile config = MenuConfig();
    config.SetInt("Debug", "ShowUnvisibleViewsOnMainMenu", c.showHidden);
    const std::string page = MenuPageText(config, c.debugMode);
    EXPECT_EQ(page.find(hiddenLink) != std::string::npos, c.listed)
        << c.debugMode << " " << c.showHidden;
    // Leaving the hidden view out does not renumber the others: view 2 keeps index 2.
    EXPECT_NE(page.find(Link(2, " ")), std::string::npos) << "the views after it stay";
  }
}

TEST(MenuPage, IsWrittenIntoTheTemporaryFolderOrTheFailureTold) {
  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  app.config = MenuConfig();
  app.tempDir = dir / "temp";
  fs::create_directories(app.tempDir);
  // An existing menu file is overwritten.
  test::WriteFile(dir / "temp/WhatToDo.html", "an older menu");
  ASSERT_TRUE(WriteMenuPage(app));
  EXPECT_EQ(MenuPagePath(app), dir / "temp/WhatToDo.html");
  // The written file holds the non-debug text.
  EXPECT_EQ(test::ReadFile(MenuPagePath(app)), MenuPageText(app.config, false));
  EXPECT_TRUE(ui.messages.empty());

  // The program keeps running without its menu.
  app.tempDir = dir / "no such folder";
  EXPECT_FALSE(WriteMenuPage(app));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text,
            "ERROR: fail to create HTML file '" + dir / "no such folder/WhatToDo.html" + "!");
  // The failure is shown as an information box, not an error.
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Information);
}

class RecordingHost : public MenuHost {
 public:
  void RequestOpenView(int viewIndex) override { requested.push_back(viewIndex); }
  std::vector<int> requested;
};

// Installs a zoom handler that takes "#zoom_plus" and a preferences handler that takes
// "#pref_..." commands, recording what each was offered.
class PageLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetLinkHandler returns the handler it replaced; both are kept and put back in TearDown so
    // other tests see the original handlers.
    previousZoom_ = SetLinkHandler(LinkHandlerSlot::Zoom, [this](std::string_view command) {
      zoomOffered.emplace_back(command);
      // Accepts only "#zoom_plus", so every other command passes on to the preferences handler.
      return command == "#zoom_plus";
    });
    previousPreferences_ =
        SetLinkHandler(LinkHandlerSlot::Preferences, [this](std::string_view command) {
          preferencesOffered.emplace_back(command);
          return command.starts_with("#pref_");
        });
  }
  void TearDown() override {
    SetLinkHandler(LinkHandlerSlot::Zoom, previousZoom_);
    SetLinkHandler(LinkHandlerSlot::Preferences, previousPreferences_);
  }

  RecordingHost host;
  std::vector<std::string> zoomOffered, preferencesOffered;

 private:
  LinkHandler previousZoom_, previousPreferences_;
};

// A menu command goes to the registered host, and a non-number gives view 0. The part from the
// last "#" is what the handlers see, so "a#b#...=12!" selects 12. A command without "=...!" passes
// to zoom and then preferences. A link with no "#" is offered to none.
TEST_F(PageLinks, OfferPageLinkAsksTheMenuThenTheZoomThenThePreferences) {
  MenuHostRegistration registration(host);
  const struct {
    const char* link;
    bool handled;
    std::vector<int> requested;
    std::vector<std::string> zoom, preferences;
  } cases[] = {
      {"file:///t/WhatToDo.html#main_menu_select=3!", true, {3}, {}, {}},
      {"#main_menu_select=x!", true, {0}, {}, {}},
      {"a#b#main_menu_select=12!", true, {12}, {}, {}},
      {"#zoom_plus", true, {}, {"#zoom_plus"}, {}},
      {"page.html#pref_level=2", true, {}, {"#pref_level=2"}, {"#pref_level=2"}},
      {"#main_menu_select", false, {}, {"#main_menu_select"}, {"#main_menu_select"}},
      {"#other=5", false, {}, {"#other=5"}, {"#other=5"}},
      {"page.html", false, {}, {}, {}},
  };
  for (const auto& c : cases) {
    host.requested.clear(), zoomOffered.clear(), preferencesOffered.clear();
    EXPECT_EQ(OfferPageLink(c.link), c.handled) << c.link;
    EXPECT_EQ(host.requested, c.requested) << c.link;
    EXPECT_EQ(zoomOffered, c.zoom) << c.link;
    EXPECT_EQ(preferencesOffered, c.preferences) << c.link;
  }
}

TEST_F(PageLinks, MenuLinksGoToTheLatestWhatToDoPageAlive) {
  // A menu command counts as handled even when no host is registered.
  EXPECT_TRUE(OfferPageLink("#main_menu_select=1!")) << "taken even with no page to act on it";
  EXPECT_TRUE(zoomOffered.empty());

  RecordingHost later;
  // The latest registration receives the commands; dropping an earlier one out of order leaves it
  // in place. Once all are gone, there is no current host.
  auto first = std::make_unique<MenuHostRegistration>(host);
  {
    MenuHostRegistration second(later);
    OfferPageLink("#main_menu_select=1!");
    first.reset();
    OfferPageLink("#main_menu_select=2!");
  }
  EXPECT_EQ(later.requested, (std::vector<int>{1, 2}));
  EXPECT_TRUE(host.requested.empty());
  EXPECT_EQ(CurrentMenuHost(), nullptr);
}

TEST_F(PageLinks, BeforeNavigateCancelsCommandsAndMissingFilesAndOffersEveryAddress) {
  test::TempDir dir;
  const std::string shown = dir / "Shown.html", other = dir / "other.html",
                    missing = dir / "missing.html";
  test::WriteFile(shown, "<html></html>");
  test::WriteFile(other, "<html></html>");
  MenuHostRegistration registration(host);
  const struct {
    std::string address, document;
    Navigation decision;
    std::vector<int> requested;
  } cases[] = {
      {shown + "#main_menu_select=2!", shown, Navigation::BangEnding, {2}},
      {"plain text!", shown, Navigation::BangEnding, {}},
      {"file://" + shown + "#zoom_plus", shown, Navigation::Handled, {}},
      {"#zoom_plus", shown, Navigation::Handled, {}},
      {other, shown, Navigation::Follow, {}},
      {"file://" + other + "#section", shown, Navigation::Follow, {}},
      {missing, shown, Navigation::MissingFile, {}},
      {"file://" + missing + "#section", shown, Navigation::MissingFile, {}},
      // The page being shown is left alone even when its file has gone.
      {dir / "GONE.html", dir / "gone.html", Navigation::Follow, {}},
      {"http://example.org/", shown, Navigation::Follow, {}},
  };
  for (const auto& c : cases) {
    host.requested.clear(), zoomOffered.clear();
    EXPECT_EQ(BeforeNavigate(c.address, c.document), c.decision) << c.address;
    EXPECT_EQ(host.requested, c.requested) << c.address;
  }
  zoomOffered.clear();
  // The fragment is still offered to the zoom handler, yet the missing file decides the result.
  EXPECT_EQ(BeforeNavigate(missing + "#zoom_plus", shown), Navigation::MissingFile);
  EXPECT_EQ(zoomOffered, (std::vector<std::string>{"#zoom_plus"})) << "offered all the same";
}

}  // namespace
}  // namespace qv
