// The preferences editor without its window: the field texts of a person's wishes, the grid of
// grades over the person's list columns, the grid page and its link commands, and the stored
// text the record form saves. The Qt panel copies its controls in and out; the tool's prefs
// command drives the same class, so wishes set either way grade alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "matchmaking/preferences.h"

namespace qv {

class Dbase;
class TableDef;

// The grid holds at most this many groups and this many options in a group.
inline constexpr int kPreferenceGridMax = 128;

// The texts of the editor's fields, as typed (Windows-1255). Ages and years are stored date
// texts as the age value buttons hold them.
struct PreferenceFields {
  std::string heightFrom, heightTo;              // 1070, 1071
  std::string heightBelow, heightAbove;          // 1069, 1072: tolerances
  std::string ageFrom, ageTo;                    // 1066, 1067: birth dates of the youngest, eldest
  std::string ageFromTolerance, ageToTolerance;  // 1073, 1074
  std::string tshuvaFrom, tshuvaTolerance;       // 1025, 1075
  std::string children;                          // 1068
  std::string remarks;                           // 1111, lines broken by CR LF
  bool operator==(const PreferenceFields&) const = default;
};

// The five default tolerance fields (1076, 1077, 1078, 1079, 1028), in that order.
struct PreferenceDefaultTexts {
  std::string heightFrom, heightTo, ageFrom, ageTo, tshuvaAgeFrom;
};
PreferenceDefaultTexts DefaultToleranceTexts(const PreferenceTolerances& tolerances);
// What the five fields store: their decimal values, and no tolerance above the years.
PreferenceTolerances TolerancesFromTexts(const PreferenceDefaultTexts& texts);

// Which fields a run shows: remarks when ZemMode is not 0, else the children and the years
// since repentance in their place.
struct PreferenceFieldChoice {
  bool remarks = true;
  bool childrenAndYears = false;
};
PreferenceFieldChoice ChoosePreferenceFields(int zemMode);

// The line painted under the panel: empty for a name shorter than two letters.
std::string PreferenceTitleLine(const TableDef& table, std::string_view personName);
// The window text of the panel.
std::string PreferenceWindowText(std::string_view personName);

// The message a field holding ";" gets: the stored text has no escaping.
std::string_view PreferenceSemicolonMessage();
// The message remarks longer than the stored text can keep get, rather than being cut.
std::string PreferenceRemarksTooLongMessage();

struct PreferenceGridOption {
  std::string value;  // as stored; "*" for the all-the-rest option
  int level = kLevelNeutral;
  bool rest = false;
  int line = 0;  // unique on the page, from 1, in page order
};

struct PreferenceGridGroup {
  std::string name;   // the column
  std::string title;  // its Col%d_Disp
  std::vector<PreferenceGridOption> options;
};

class PreferencesEditor {
 public:
  // An editor over the person table (kept by reference); db feeds sqllist columns (may be null).
  PreferencesEditor(const TableDef& table, Dbase* db);

  // Shows text: every field the text does not set is emptied, so nothing of the person shown
  // before is ever stored for this one; every value of the grid takes its stored grade or 0.
  void Load(std::string_view text);

  PreferenceFields& Fields() { return fields_; }
  const PreferenceFields& Fields() const { return fields_; }
  const std::vector<PreferenceGridGroup>& Groups() const { return groups_; }
  // The titles of eligible columns the grid had no room for; their stored wishes are kept.
  const std::vector<std::string>& LeftOut() const { return leftOut_; }

  // The stored text the fields and the grid make, without any check.
  std::string Encode() const;
  // Whether the fields or the grid now make another stored text than they did when loaded.
  bool Changed() const { return Encode() != loadedText_; }
  // Whether some field holds ";", which the stored text cannot carry.
  bool HoldsSemicolon() const;
  // Whether the remarks, as the stored text would hold them, pass kPreferenceTextMax.
  bool RemarksTooLong() const;
  // Why the save is refused (";" in a field, remarks too long), or empty when it is not.
  std::string Refusal() const;
  // The save: false, text untouched, when it is refused; else text becomes Encode().
  bool Save(std::string& text) const;

  // The grid page, a whole Windows-1255 page whose images are named relative to its folder.
  std::string GridPage() const;
  // The summary view: the wishes as the fields and grid hold them now, without the ranges.
  std::string SummaryPage(const PreferenceTolerances& tolerances) const;

  // A followed link's target from its "#". False for one that is not "#pref_"; true for every
  // "#pref_" link, which changes the grid only when its numbers are in range.
  bool FollowLink(std::string_view target);
  // Sets one grade; false, nothing changed, when a number is out of range.
  bool SetLevel(int group, int option, int level);
  // Every option of group gets level; false when there is no such group.
  bool SetGroupLevel(int group, int level);

 private:
  void BuildGrid();

  const TableDef& table_;
  Dbase* db_;
  PreferenceSet set_;       // as last loaded
  std::string loadedText_;  // Encode() right after the last Load
  PreferenceFields fields_;
  std::vector<PreferenceGridGroup> groups_;
  std::vector<std::string> leftOut_;
  std::vector<std::string> leftOutNames_;
};

}  // namespace qv
