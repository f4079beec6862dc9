// Grading of candidates against a person's wishes and the candidate's own wishes: one range
// check, one score, the pass that marks the recommended partners, and the coloured mark beside
// a candidate's value.
#pragma once

#include <climits>
#include <string>
#include <string_view>
#include <vector>

#include "matchmaking/preferences.h"

namespace qv {

class ConfigFile;
class Dbase;

// A score that rules the candidate out.
inline constexpr int kRuledOut = INT_MIN;
// The best score; a set without wishes gives it to anyone.
inline constexpr int kBestGrade = 1000;

// The run-time settings of grading, handed down by the program.
struct RecommendationSettings {
  PreferenceTolerances tolerances;
  // A candidate's empty value is left out of the grading instead of being tested.
  bool ignoreDisableOnEmptyField = true;
  // Only the person's own wishes count; the candidate's wishes are not read. Holding F10 at
  // the start of a pass turns it on for that pass.
  bool oneDirectional = false;
};

// One value against one range wish: -1 when name is none of Height, ChildWithHim, Age and
// TshuvaAge, 0 inside, 1 outside, 2 outside but within the tolerance. A tolerance of -1 takes
// the default of tolerances. Ages are counted against Today.
int RangeCheck(std::string_view name, std::string_view value, std::string_view text1,
               std::string_view text2, int number1, int number2,
               const PreferenceTolerances& tolerances);

// The values of one person (names[k] holds values[k]) against the wishes of set: 0..1000, or
// kRuledOut. Texts are compared in the form they have in the set, so values and set must come
// alike from the database (both stored) or alike from memory.
int PreferenceScore(const PreferenceSet& set, const std::vector<std::string>& names,
                    const std::vector<std::string>& values, const RecommendationSettings& settings);

enum class RecommendationResult {
  Done,        // the pass ran to its end
  Married,     // the person is married: refused with a message, nothing marked
  Stopped,     // no such person, the candidate table lacks rowid or a preference column, or a
               // statement failed (told to the user)
  Unwritable,  // the database could not be written (told with a message): nothing marked
};

// The pass for the person in row rowid of table: every row of the partner table
// (PreferancePairTableName) gets Recom=0; the suitable ones, neither married nor already
// proposed to the person in pairs, get Recom=1 and their Grade. One transaction, committed
// also when the pass stops early.
RecommendationResult RecommendationPass(Dbase& db, const ConfigFile& config, std::string_view table,
                                        int rowid, const RecommendationSettings& settings);

// The colour of a mark, by the result of a range check or the level of an option; empty for
// results it has none for.
std::string MarkColour(int result);

// The mark of one value of a candidate against the wishes of the person selected in the
// partner view (set empty when none is loaded): empty, the colour alone (colourOnly), or a
// small square in that colour. marksOn is the "what does the other think of me" switch; a
// married status is marked whatever the switch.
std::string PreferenceMark(const PreferenceSet& wishes, bool loaded, bool marksOn,
                           std::string_view column, std::string_view value, bool colourOnly,
                           const PreferenceTolerances& tolerances);

}  // namespace qv
