// The zoom panel of a data-view page: what it remembers between writes, the page file it
// shows, the wishes its preference marks measure against, and its link commands. The window is
// a thin view of it: it shows File() after each Write and carries out what a command asks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "matchmaking/preferences.h"
#include "matchmaking/recommendation.h"
#include "pages/zoom_page.h"

namespace qv {

class Program;
class ViewHost;
class ViewPage;

// The grading settings of the run: the runtime tolerances and empty-field rule, one-way when
// the program is set so.
RecommendationSettings RunRecommendationSettings(const Program& app);
PreferenceTolerances RunTolerances(const Program& app);
// Makes tolerances the run's defaults and writes the runtime settings (the preferences editor's
// "settings for all registered persons").
void StoreRunTolerances(Program& app, const PreferenceTolerances& tolerances);

class ZoomPanel {
 public:
  // panelNumber tells the live panels' page files apart.
  ZoomPanel(Program& app, uint32_t panelNumber);
  // The page file goes with the panel.
  ~ZoomPanel();
  ZoomPanel(const ZoomPanel&) = delete;
  ZoomPanel& operator=(const ZoomPanel&) = delete;

  ZoomPageState& State() { return state_; }
  const ZoomPageState& State() const { return state_; }
  const std::string& File() const { return file_; }
  // What the last write left: the title text, the shown person's preference text, the shared
  // keys of the shown row.
  const ZoomPage& Last() const { return last_; }
  int ShownRowid() const { return shownRowid_; }

  // Before a write: the preference text the panel of the partner view keeps (nullopt when no
  // page of that view is open). The marks then measure the shown values against it.
  void SetPartnerWishes(const std::optional<std::string>& partnerText);
  // Writes the page of page's current row into File(); false when the file cannot be written
  // (the user is told, once until a write succeeds again; the panel then shows nothing and the
  // program goes on).
  bool Write(const ViewPage& page);
  // The page of rowid for the printable report: no commands, white sections. The shown row and
  // the file are left as they are.
  std::string PrintPage(const ViewPage& page, int rowid);

 private:
  ZoomPage Build(const ViewPage& page, const ZoomRow& row, const ZoomPageState& state);

  Program& app_;
  ZoomPageState state_;
  std::string file_;
  ZoomPage last_;
  int shownRowid_ = -1;
  bool toldUnwritable_ = false;
  PreferenceSet wishes_;
  bool wishesLoaded_ = false;
  std::string wishesText_;
};

// What the window does after the panel took a link command.
enum class ZoomAction {
  None,           // nothing to show
  Redraw,         // write and show this panel again
  RedrawAll,      // every page's panel, the zoom size changed
  EditCurrent,    // the page edits its current row (the record form)
  ChoosePicture,  // ask for a picture file, then SetPersonPicture
  OpenFile,       // open `file` with the desktop's program for it
};
struct ZoomCommand {
  ZoomAction action = ZoomAction::None;
  std::string file;
};

// Carries out link on panel (the zoom size in the run's settings, saved when it changed; the
// picture and mode switches; a picture deleted with Control held; a picture opened only with
// Control held). "#open_sub_table=" is the page's: see OpenSubTableLink.
ZoomCommand ApplyZoomLink(Program& app, ZoomPanel& panel, std::string_view table, int rowid,
                          const ZoomLink& link);

// "#open_sub_table=V,S,R" on page: the restriction of sub-table S from the current row's shared
// keys; with R the partner page is refreshed (refreshPartner) and the recommendation pass runs
// for the current row first; then view V opens (or its open page takes the restriction) titled
// by the sub-table's name. False when nothing was opened.
bool OpenSubTableLink(Program& app, ViewHost& host, const ViewPage& page, const ZoomLink& link,
                      const std::function<void()>& refreshPartner);

// The picture file of a person: "<folder>/<table>_<rowid>.jpg", else ".bmp", else empty.
std::string PersonPictureFile(std::string_view folder, std::string_view table, int rowid);
// Copies source to be the picture of the person, replacing the one there was. False when the
// copy failed (the old picture is then kept).
bool SetPersonPicture(std::string_view folder, std::string_view table, int rowid,
                      const std::string& source);
// Whether a dropped file is a picture the panel takes: extension jpg or bmp, any case.
bool IsPictureFile(std::string_view path);
// A picture file dropped on a page of table whose panel shows rowid with title: asks, and on
// Yes makes it the person's picture. True when the picture changed.
bool DropPersonPicture(Program& app, std::string_view table, int rowid, std::string_view title,
                       const std::string& path);

}  // namespace qv
