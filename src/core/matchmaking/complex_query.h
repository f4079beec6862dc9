// The complex query: selects the persons of the man or woman table by the shape of their
// proposals (importance, rabbis, stars, handled twice), marks them in Recom, and keeps its
// settings in small settings files (the last used and five quick settings).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_codec.h"

namespace qv {

class Dbase;

// The conditions on a person's proposals: 0..3 a proposal of each importance ("לטיפול",
// "המתנה", "ארכיון", "מחוק"), 4 any proposal.
inline constexpr int kComplexConditionCount = 5;
// A condition's state: no such proposal, at least one, or not tested.
enum ConditionState : int { kStateNone = 0, kStateSome = 1, kStateAny = 2 };
// The most rabbi names the settings hold.
inline constexpr std::size_t kMaxComplexRabbis = 4096;
// A chosen rabbi name holding this word stands for any rabbi (the list's "+++ כלשהוא +++").
inline constexpr std::string_view kAnyRabbiWord = "כלשהו"_he;

struct ComplexQuerySettings {
  bool star = false;         // persons with a starred proposal
  bool withPairs = true;     // the conditions and the rabbi list apply
  bool twice = false;        // persons handled in two proposals at once
  bool invert = false;       // mark everyone but the result
  bool rabbiHanded = false;  // rabbi mode: keep persons handed (true) or never handed (false)
  std::vector<std::string> rabbis;  // chosen names, shown form
  std::array<int, kComplexConditionCount> states{2, 2, 2, 2, 2};

  // The dialog's Clear: everything back to its default except invert.
  void Clear();
  bool operator==(const ComplexQuerySettings&) const = default;
};

// Which of the three exclusive options a check box is.
enum class ComplexOption { Star, WithPairs, Twice };
// Checking or unchecking one of the three exclusive options clears the other two.
void SetExclusiveOption(ComplexQuerySettings& settings, ComplexOption option, bool on);

// The text of condition index in state (0, 1 or 2).
std::string_view ComplexConditionText(int index, int state);
// The next state of a clicked condition row: 0 -> 1 -> 2 -> 0.
inline int NextConditionState(int state) {
  return (state + 1) % 3;
}
// The text of the rabbi-mode toggle.
std::string_view RabbiModeText(bool handed);
// The last entry of the rabbi picker, standing for any rabbi.
std::string_view AnyRabbiEntry();
// The picker of the "+" button: the rabbi names (at most 511), then the any-rabbi entry.
std::vector<std::string> RabbiPickerEntries(const std::vector<std::string>& names);

// The caption of the dialog and the title and filter caption of the page after a run.
std::string_view ComplexQueryTitle();
// The file of quick setting n (1..5) in the data folder.
std::string QuickSettingPath(const std::string& dataDir, int n);
// Reads a settings file into settings (a missing file or key gives the defaults).
void ReadComplexQuerySettings(const std::string& path, ComplexQuerySettings& settings);
// Writes settings to path, replacing the file atomically; false when it cannot be written.
bool WriteComplexQuerySettings(const std::string& path, const ComplexQuerySettings& settings);

enum class ComplexQueryStatus {
  Done,
  WrongTable,  // neither man nor woman: told, nothing changed
  NoMemory,    // the person flags could not grow: told, nothing marked
  Failed,      // a statement failed: told (the database's message), nothing marked
};
struct ComplexQueryResult {
  ComplexQueryStatus status = ComplexQueryStatus::Done;
  std::vector<int> selected;          // the result before invert, ascending
  std::string condition = "Recom=1";  // the page's filter condition after the run
  bool marked = false;                // Recom was written
};

// Bits of a person's flags while the query runs.
enum PersonFlag : uint8_t {
  kFlagHandling = 1,  // a proposal "לטיפול"
  kFlagWaiting = 2,   // "המתנה"
  kFlagArchived = 4,  // "ארכיון"
  kFlagDeleted = 8,   // "מחוק"
  kFlagAny = 0x10,    // any proposal
  kFlagTwice = 0x20,  // a second proposal "לטיפול"
  kFlagStar = 0x40,   // a starred proposal
  kFlagRabbi = 0x80,  // a proposal handed to one of the chosen rabbis
};

// Runs the query on table with settings and marks Recom: 1 for the selected persons and 0 for
// the rest (swapped with invert). The caller then shows the page with ComplexQueryTitle() and
// the result's condition.
ComplexQueryResult RunComplexQuery(Dbase& db, std::string_view table,
                                   const ComplexQuerySettings& settings);

}  // namespace qv
