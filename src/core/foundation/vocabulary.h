// The words of the matchmaking data that the program's rules test for: table, column and
// status names. Each is named here once; rules use the names, never the literal.
#pragma once

#include <string_view>

#include "foundation/text_codec.h"

namespace qv::words {

// The application type that turns on the matchmaking face.
inline constexpr std::string_view kMatchmakingApplication = "shiduchim";

// Tables.
inline constexpr std::string_view kManTable = "man";
inline constexpr std::string_view kWomanTable = "woman";
inline constexpr std::string_view kPairsTable = "pairs";
inline constexpr std::string_view kMeetingsTable = "meetings";
inline constexpr std::string_view kRabbisTable = "rabanim";

// Columns.
inline constexpr std::string_view kImportantColumn = "Important";
inline constexpr std::string_view kRecomColumn = "Recom";
inline constexpr std::string_view kGradeColumn = "Grade";
inline constexpr std::string_view kStatusColumn = "Status";
// The spiritual state: with Status, the words a woman's record form shows in feminine form.
inline constexpr std::string_view kSpiritColumn = "Spirit";
// The two community columns: a wish about Eda covers Eda2 too.
inline constexpr std::string_view kEdaColumn = "Eda";
inline constexpr std::string_view kEda2Column = "Eda2";
inline constexpr std::string_view kZevetMeetingColumn = "ZevetMeeting";
// The two persons of a proposal in pairs.
inline constexpr std::string_view kManIdColumn = "ManId";
inline constexpr std::string_view kWomanIdColumn = "WomanId";
// The column of the woman table whose words stay in their masculine form when shown.
inline constexpr std::string_view kZeremColumn = "Zerem";

// Names of the range wishes of a preference text; Pshara holds the remarks.
inline constexpr std::string_view kPsharaRange = "Pshara";
inline constexpr std::string_view kHeightRange = "Height";
inline constexpr std::string_view kAgeRange = "Age";
inline constexpr std::string_view kTshuvaAgeRange = "TshuvaAge";
inline constexpr std::string_view kChildWithHimRange = "ChildWithHim";

// The status of a married person, as stored (masculine) and as a woman's form shows it.
inline constexpr std::string_view kMarriedStatus = "נשוי"_he;
inline constexpr std::string_view kMarriedFemaleStatus = "נשואה"_he;

// Importance values of a proposal: being handled, waiting, archived, deleted.
inline constexpr std::string_view kImportanceHandling = "לטיפול"_he;
inline constexpr std::string_view kImportanceWaiting = "המתנה"_he;
inline constexpr std::string_view kImportanceArchived = "ארכיון"_he;
inline constexpr std::string_view kImportanceDeleted = "מחוק"_he;

// Captions of the filter inputs whose words the woman table shows in feminine form.
inline constexpr std::string_view kPersonalStatusCaption = "סטטוס אישי"_he;
inline constexpr std::string_view kSpiritualStateCaption = "מצב רוחני"_he;

// The person table opposite to a person table ("man" for "woman" and back), else empty.
constexpr std::string_view OppositePersonTable(std::string_view table) {
  return table == kManTable ? kWomanTable : table == kWomanTable ? kManTable : std::string_view();
}

}  // namespace qv::words
