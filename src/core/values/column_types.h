// Column types and values: type names, the stored-text encoding, stored and shown dates, ages,
// gendered status words, list sources, colours and the alarm condition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sql_helpers.h"
#include "values/hebrew_date.h"

namespace qv {

class Dbase;

// The numbers are the program's own and are kept in table definitions as they are.
enum class BaseType : int { Text = 1, Numeric = 2, Special = 3, List = 4, SqlList = 5 };
enum class SpecialType : int { None = 0, Date = 7, Alarm = 9, Age = 10, Preferences = 11 };

struct ColumnType {
  BaseType base = BaseType::Text;
  SpecialType special = SpecialType::None;  // None unless base is Special
  bool numericList = false;                 // "numlist": a List whose items are numbers
  bool recognised = false;                  // false: an unknown name, kept as Text
};

// Reads a Col%d_Type name, ignoring the case of its letters: text, time, numeric, integer,
// date, alarm, age, pref, preferences, list, numlist, sqllist.
ColumnType ParseTypeName(std::string_view typeName);
// The name a type is written with, in lower case: ParseTypeName's inverse for every type it
// gives ("text", "numeric", "date", "alarm", "age", "pref", "list", "numlist", "sqllist").
// "special" for a Special type of no kind, which no name gives.
std::string_view TypeName(const ColumnType& type);

// Without leading blanks, tabs, CRs and LFs, and without trailing characters below "!".
std::string TrimValue(std::string_view text);

// Whether dates are shown as Hebrew dates (the default) or Gregorian ones; start-up sets it
// from the runtime settings and the toolbar's Gregorian-dates button switches it.
void SetShowHebrewDates(bool show);
bool ShowHebrewDates();

// The shown form of a Special column's stored value: the Hebrew or Gregorian date ("d-m-y")
// for Date and Alarm, the age in years for Age ("~" after an inexact one, "מלידה" above 98),
// the count of wishes for Preferences. "???" for a date that does not read, "" for an empty
// value ("0" for Preferences).
std::string DisplayText(std::string_view storedValue, SpecialType type);
// Whole years from the Gregorian birth date to Today's Gregorian date.
int AgeInYears(int birthDay, int birthMonth, int birthYear);
// The age in years of a stored Age value, also above 98 where DisplayText says "מלידה";
// nothing for a value that does not read as a date.
std::optional<int> StoredAgeYears(std::string_view storedValue);

// "yyyy/mm/dd | <Hebrew date>" with " | ~" added for an inexact date; the Hebrew date drops
// the thousands letter for the years ה'תר to ה'תש. As strings these texts sort by date, an
// inexact date just after the exact one of the same day. Empty for a date that is not valid
// or has no Gregorian date.
std::string StoredDateText(const HebrewDate& date, bool inexact);
// The stored text of today's date from the clock, exact.
std::string TodayStoredText();
// "<CRDATE>" (exactly) becomes TodayStoredText(); any other default stays as it is.
std::string ExpandDefault(std::string_view defaultText);

// The status words of the matchmaking tables: the database keeps the masculine form and the
// woman table shows the feminine one. Only a whole value that equals a word is replaced.
std::string MaleToFemale(std::string_view text);
std::string FemaleToMale(std::string_view text);

// The stored date text that bounds the birth date of an age typed in a filter, on Today's
// date. upper (an "up to age" input): the exact text of the earliest birth date of people of
// that age, a lower bound of the birth date. Otherwise (a "from age" input): the inexact text
// of the latest birth date of people of that age, an upper bound. "" for ages outside 1..120.
// The bounds are worked out once a day.
std::string AgeBoundText(int age, bool upper);

// The items of a Col%d_List text: pieces between "|", empty ones skipped; a piece that is a
// SELECT (run on db when one is given) gives one item per row, its columns but the system
// ones decoded and joined with blanks. With stopAtSeparator the first piece holding
// "--------" ends the list. At most 10000 items.
std::vector<std::string> ListItems(std::string_view listText, Dbase* db, bool stopAtSeparator);
// The items of an SqlList column: its whole Col%d_List text is one query (it may hold "||"),
// one item per row as above.
std::vector<std::string> QueryListItems(std::string_view sql, Dbase& db);
// The entries of a drop-down list fed by ListItems: an empty first entry, then the items,
// turned feminine when asked.
std::vector<std::string> DropDownItems(std::string_view listText, Dbase* db, bool stopAtSeparator,
                                       bool feminine);

// "r,g,b" packed with red in the low byte, then green, then blue; 0 (black) unless the text
// gives three numbers. Each channel is held to 0..255.
uint32_t ParseColour(std::string_view text);
// "r,g,b" of the mix: percent (held to 0..100) of the second colour, the rest of the first.
std::string BlendColours(std::string_view first, std::string_view second, int percent);

// The alarm condition of a view: rows whose alarm is due today (Today, which is the forced
// date while one is set) or earlier and not empty. AlarmDueText is the encoded inexact stored
// text of today; AlarmConditionText gives "col<='due' and col <> ''" per column, joined with
// " and " ("" for no columns).
std::string AlarmDueText();
std::string AlarmConditionText(std::string_view column);
std::string AlarmConditionText(const std::vector<std::string>& columns);

}  // namespace qv
