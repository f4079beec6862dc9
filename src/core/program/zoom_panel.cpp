// The zoom panel of a data-view page and its link commands.
#include "program/zoom_panel.h"

#include <filesystem>
#include <system_error>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preference_assets.h"
#include "pages/view_page.h"
#include "program/program.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Picture widths run from 150 to 400 in steps of 50; the zoom runs from 50 to 200 in steps of 5.
constexpr int kPictureStep = 50, kPictureMin = 150, kPictureMax = 400;
constexpr int kZoomStep = 5, kZoomMin = 50, kZoomMax = 200;

// With an error_code, a path that cannot be checked counts as absent instead of throwing.
bool CanRead(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(FsPath(path), error);
}

// For folder "p", table "T", rowid 12 and extension "jpg", the name is "p/T_12.jpg".
std::string PictureName(std::string_view folder, std::string_view table, int rowid,
                        std::string_view extension) {
  return Format("%.*s/%.*s_%d.%.*s", static_cast<int>(folder.size()), folder.data(),
                static_cast<int>(table.size()), table.data(), rowid,
                static_cast<int>(extension.size()), extension.data());
}

// The text after the last dot, in lower case. A path with no dot gives an empty extension.
std::string LowerExtension(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  return ToLowerAscii(path.substr(dot + 1));
}

}  // namespace

PreferenceTolerances RunTolerances(const Program& app) {
  const RuntimeSettings& s = app.settings;
  // The aggregate fills the fields of PreferenceTolerances in their declared order: height, age,
  // then the other age pair, each from-then-to.
  return {s.heightFromAddition, s.heightToAddition,      s.ageFromAddition,
          s.ageToAddition,      s.tshuvaAgeFromAddition, s.tshuvaAgeToAddition};
}

void StoreRunTolerances(Program& app, const PreferenceTolerances& tolerances) {
  RuntimeSettings& s = app.settings;
  s.heightFromAddition = tolerances.heightFrom;
  s.heightToAddition = tolerances.heightTo;
  s.ageFromAddition = tolerances.ageFrom;
  s.ageToAddition = tolerances.ageTo;
  s.tshuvaAgeFromAddition = tolerances.tshuvaAgeFrom;
  s.tshuvaAgeToAddition = tolerances.tshuvaAgeTo;
  // The new defaults are written at once, not at the end of the run.
  app.SaveRuntimeSettings();
}

RecommendationSettings RunRecommendationSettings(const Program& app) {
  RecommendationSettings settings;
  settings.tolerances = RunTolerances(app);
  settings.ignoreDisableOnEmptyField = app.settings.ignoreDisableOnEmptyFieldRecom != 0;
  settings.oneDirectional = app.oneDirectionalRecom;
  return settings;
}

// ---- the panel ----

ZoomPanel::ZoomPanel(Program& app, uint32_t panelNumber)
    : app_(app), file_(ZoomPageFileName(app.tempDir, panelNumber)) {}

// With an error_code, a page file that was never written is ignored.
ZoomPanel::~ZoomPanel() {
  std::error_code error;
  fs::remove(FsPath(file_), error);
}

// nullopt forgets the wishes. The same text as last time is not parsed again. Empty text leaves
// wishesLoaded_ false, so the marks have nothing to measure against.
void ZoomPanel::SetPartnerWishes(const std::optional<std::string>& partnerText) {
  if (!partnerText) {
    wishes_.Clear();
    wishesLoaded_ = false;
    wishesText_.clear();
    return;
  }
  if (*partnerText == wishesText_) return;
  wishesText_ = *partnerText;
  wishes_.Clear();
  // The marks meet the values as the page shows them, with the stored escapes of quotes and
  // apostrophes undone; the wishes are read the same way, or "חב"ד" would never meet itself.
  wishesLoaded_ = !wishesText_.empty() && wishes_.Parse(DecodeForDisplay(wishesText_, false));
}

ZoomPage ZoomPanel::Build(const ViewPage& page, const ZoomRow& row, const ZoomPageState& state) {
  // The run's zoom and folders are laid over a copy, so the caller's state is not changed.
  ZoomPageState withSettings = state;
  withSettings.zoomZoom = app_.settings.zoomZoom;
  withSettings.userPicturesFolder = app_.userPicsDir;
  withSettings.programFolder = app_.programDir;
  const PreferenceTolerances tolerances = RunTolerances(app_);
  ZoomPreferenceHooks hooks;
  // Marks and the summary belong to the matchmaking tables, those with a partner view.
  if (!page.Table().preferancePairViewName.empty()) {
    // The lambda captures this, so the mark reads wishes_ as they are when it is called. The
    // tolerances are copied in.
    hooks.mark = [this, tolerances](std::string_view column, std::string_view text) {
      return PreferenceMark(wishes_, wishesLoaded_, app_.preferenceMarks, column, text, false,
                            tolerances);
    };
  }
  const TableDef& table = page.Table();
  // table is captured by reference, so this hook must not outlive page.
  hooks.summary = [&table, tolerances](std::string_view text) {
    return PreferenceSummary(DecodeForDisplay(text, false), false, table, true, tolerances);
  };
  return BuildZoomPage(page.Table(), page.View(), row, withSettings, hooks);
}

bool ZoomPanel::Write(const ViewPage& page) {
  const ZoomRow row = CurrentZoomRow(page, app_.db);
  // The shown row is recorded even when the file then fails to be written.
  shownRowid_ = row.rowid;
  last_ = Build(page, row, state_);
  // The summary names its images relative to the temporary folder.
  if (state_.preferencesMode) CopyPreferenceAssets(app_.programDir, app_.picsDir, app_.tempDir);
  if (WriteZoomPageFile(file_, last_.html)) {
    // A success resets the flag, so the next failure is told again.
    toldUnwritable_ = false;
    return true;
  }
  // The page is written at every row change: one word is enough until it works again.
  if (!toldUnwritable_) AskUser("", "ERROR: fail to create HTML file '%s!", file_.c_str());
  toldUnwritable_ = true;
  return false;
}

std::string ZoomPanel::PrintPage(const ViewPage& page, int rowid) {
  // A copy with print mode set. state_, last_, shownRowid_ and the file stay as they are.
  ZoomPageState print = state_;
  print.printMode = true;
  return Build(page, ReadZoomRow(page, app_.db, rowid), print).html;
}

// ---- link commands ----

ZoomCommand ApplyZoomLink(Program& app, ZoomPanel& panel, std::string_view table, int rowid,
                          const ZoomLink& link) {
  ZoomPageState& state = panel.State();
  // Most switches only change the panel's state and ask for this panel to be redrawn.
  ZoomCommand done{ZoomAction::Redraw, {}};
  switch (link.kind) {
    case ZoomLink::Kind::ZoomPlus:
    case ZoomLink::Kind::ZoomMinus: {
      int& zoom = app.settings.zoomZoom;
      const bool plus = link.kind == ZoomLink::Kind::ZoomPlus;
      // At a limit nothing changes and nothing is saved. For example, zoom 195 plus gives 200,
      // then 200 plus returns None.
      if (plus ? zoom >= kZoomMax : zoom <= kZoomMin) return {};
      zoom += plus ? kZoomStep : -kZoomStep;
      app.SaveRuntimeSettings();
      return {ZoomAction::RedrawAll, {}};
    }
    case ZoomLink::Kind::EditCurrent:
      return {ZoomAction::EditCurrent, {}};
    case ZoomLink::Kind::ShowDetails:
    case ZoomLink::Kind::ShowPreferences:
      state.preferencesMode = link.kind == ZoomLink::Kind::ShowPreferences;
      return done;
    case ZoomLink::Kind::ShowPicture:
    case ZoomLink::Kind::HidePicture:
      state.pictureShown = link.kind == ZoomLink::Kind::ShowPicture;
      return done;
    case ZoomLink::Kind::IncreasePicture:
      // Clamped: a width of 380 plus 50 gives 400, not 430.
      state.pictureWidth = std::min(kPictureMax, state.pictureWidth + kPictureStep);
      return done;
    case ZoomLink::Kind::DecreasePicture:
      state.pictureWidth = std::max(kPictureMin, state.pictureWidth - kPictureStep);
      return done;
    case ZoomLink::Kind::ChangePicture: {
      // The page's title is HTML; a dialog's title and a question show text as it stands.
      const std::string title = HtmlAsPlainText(panel.Last().titleText);
      // A plain click asks for a new picture. A click with Control held deletes the picture, after
      // a question.
      if (!UI().IsKeyDown(Key::Control)) {
        // A title "A (B)" is shown as "A - B".
        std::string shown = ReplaceAll(ReplaceAll(title, "(", " - "), ")", "");
        return {ZoomAction::ChoosePicture,
                Format(std::string("בחר קובץ תמונה של %s"_he).c_str(), shown.c_str())};
      }
      const std::string question =
          Format(std::string("האם כוונתך למחוק לגמרי את התמונה של %s ?"_he).c_str(), title.c_str());
      if (UI().ShowMessage("האם אתה בטוח"_he, question, BoxKind::Question) != Answer::Yes)
        return {};
      std::error_code error;
      // Both extensions are removed; a missing file or failed removal is ignored.
      for (const char* extension : {"bmp", "jpg"})
        fs::remove(FsPath(PictureName(app.userPicsDir, table, rowid, extension)), error);
      return done;
    }
    case ZoomLink::Kind::OpenPicture: {
      if (!UI().IsKeyDown(Key::Control)) return {};
      const std::string file =
          PersonPictureFile(app.userPicsDir, link.pictureTable, link.pictureRowid);
      if (file.empty()) return {};
      return {ZoomAction::OpenFile, file};
    }
    case ZoomLink::Kind::OpenSubTable:
      return {};  // the page's command: OpenSubTableLink
  }
  return {};
}

bool OpenSubTableLink(Program& app, ViewHost& host, const ViewPage& page, const ZoomLink& link,
                      const std::function<void()>& refreshPartner) {
  const std::vector<SubTableDef>& subTables = page.View().subTables;
  // An index outside the view's sub-tables opens nothing.
  if (link.subTable < 0 || link.subTable >= static_cast<int>(subTables.size())) return false;
  const SubTableDef& sub = subTables[static_cast<std::size_t>(link.subTable)];
  ViewFilter filter = BuildSubTableFilter(app.config, page.SharedKeys(), sub,
                                          Format("View_%d", link.view), page.CurrentFields());
  // The filter remembers the row it was made from.
  filter.fatherRowid = page.CurrentRowid();
  if (link.buildRecom) {
    if (refreshPartner) refreshPartner();
    // With no current row, or when the pass does not finish, nothing opens. The partner page is
    // already refreshed by then.
    if (page.CurrentRowid() < 0 ||
        RecommendationPass(app.db, app.config, page.Table().name, page.CurrentRowid(),
                           RunRecommendationSettings(app)) != RecommendationResult::Done)
      return false;
  }
  OpenView(app.config, host, link.view, &filter, 2, sub.name);
  return true;
}

// ---- pictures ----

std::string PersonPictureFile(std::string_view folder, std::string_view table, int rowid) {
  // The JPEG is looked for first, so it wins when both exist.
  for (const char* extension : {"jpg", "bmp"}) {
    std::string file = PictureName(folder, table, rowid, extension);
    if (CanRead(file)) return file;
  }
  return {};
}

bool SetPersonPicture(std::string_view folder, std::string_view table, int rowid,
                      const std::string& source) {
  // A bitmap stays a bitmap; anything else is taken as a JPEG, as the panel looks for those two.
  const bool bitmap = LowerExtension(source) == "bmp";
  const std::string target = PictureName(folder, table, rowid, bitmap ? "bmp" : "jpg");
  std::error_code error;
  fs::create_directories(FsPath(std::string(folder)), error);
  RemoveStaleTempsBeside(FsPath(target));
  // The copy goes to a temporary file beside the target and is renamed over it. The old picture is
  // replaced only by a whole copy; on failure it stays.
  const fs::path temp = CopyToTempBeside(FsPath(source), FsPath(target));
  if (temp.empty()) return false;
  fs::rename(temp, FsPath(target), error);
  if (error) {
    fs::remove(temp, error);
    return false;
  }
  // The JPEG is looked for first: an older one would hide a new bitmap, so it goes.
  fs::remove(FsPath(PictureName(folder, table, rowid, bitmap ? "jpg" : "bmp")), error);
  return true;
}

bool IsPictureFile(std::string_view path) {
  const std::string extension = LowerExtension(path);
  return extension == "jpg" || extension == "bmp";
}

bool DropPersonPicture(Program& app, std::string_view table, int rowid, std::string_view title,
                       const std::string& path) {
  // Only a person of the man or woman table with a positive rowid and a title can take a picture.
  if ((table != words::kManTable && table != words::kWomanTable) || rowid <= 0 || title.empty()) {
    UI().ShowMessage(
        "שים לב"_he,
        "כדי לשנות תמונה\r\n\r\nיש לבחור בחור או בחורה\r\n\r\nולזרוק את התמונה לתכנית"_he,
        BoxKind::Information);
    return false;
  }
  if (UI().ShowMessage("שים לב"_he,
                       "זרקת תמונה לתוך התכנית\r\n\r\nהאם לעדכן את התמונה של הבחור[ה] הנבחר[ת]?"_he,
                       BoxKind::Question) != Answer::Yes)
    return false;
  return SetPersonPicture(app.userPicsDir, table, rowid, path);
}

}  // namespace qv
