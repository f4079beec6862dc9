// Reading a date as the user types it: three fields (day, month, year) in Hebrew letters or in
// Gregorian numbers, with the status line that says what was understood, and a whole typed text
// brought to the stored date text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "values/hebrew_date.h"

namespace qv {

// What three date fields hold. The numbers are the ones the date dialog has always used.
enum class DateFieldsCode : int {
  Empty = 0,       // all three fields empty: the value is removed
  Incomplete = 1,  // some field empty
  Invalid = 2,     // letters mixed with digits, neither, or a day that does not exist
  Hebrew = 3,      // a valid date typed in Hebrew letters
  Gregorian = 4,   // a valid date typed in numbers
};

struct DateFields {
  DateFieldsCode code = DateFieldsCode::Empty;
  std::string status;  // the status line (Windows-1255)
  HebrewDate date;     // meaningful for Hebrew and Gregorian only
  bool IsDate() const {
    return code == DateFieldsCode::Hebrew || code == DateFieldsCode::Gregorian;
  }
  // Whether the dialog may accept these fields: a date, or nothing at all.
  bool Acceptable() const { return IsDate() || code == DateFieldsCode::Empty; }
};

// Reads the three fields (trimmed first). Letters read as a Hebrew date; fields of digits alone
// as a Gregorian date, a year written with one or two digits taken as 20yy below 41 and 19yy
// from 41, a longer one as written. A date that would not read back as itself from the fields
// the dialog shows it in, in either calendar, is refused as invalid: what is stored can always
// be loaded again. The status of a valid date shows it in the other calendar: a Hebrew date as
// "d / m / yyyy", a Gregorian one as its Hebrew date with the weekday.
DateFields ParseDateFields(std::string_view dayText, std::string_view monthText,
                           std::string_view yearText);

// The three field texts that show date: in Hebrew letters (day and year numerals, the year
// without its thousands "ה'", the month's name) or in Gregorian numbers ("%d", the year with
// four digits at least).
struct DateFieldTexts {
  std::string day, month, year;
  bool operator==(const DateFieldTexts&) const = default;
};
DateFieldTexts DateFieldsOf(const HebrewDate& date, bool hebrew);

// The birth date estimated from an age typed on the Gregorian day given (Today's): its day
// (at most 28), the month six months before, and the year age years before (a year more when
// the month falls before January). An invalid date for an age below 1.
HebrewDate BirthDateFromAge(int age, int todayDay, int todayMonth, int todayYear);

// The date dialog's fields and what its buttons do to them, so that every rule of the dialog
// works without a window; the dialog copies its controls in and out. "The current calendar" is
// the one the fields are typed in when they hold a valid date, else the one dates are shown in
// (ShowHebrewDates).
class DateEntry {
 public:
  DateFieldTexts fields;
  std::string age;
  bool inexact = false;

  DateFields Parse() const { return ParseDateFields(fields.day, fields.month, fields.year); }
  bool InHebrew() const;

  // Fills the fields from a stored date text in the calendar dates are shown in (in Gregorian
  // numbers when the Hebrew letters cannot write it); its "~" ticks inexact. A value whose
  // "yyyy/mm/dd" does not read as a date leaves everything as it was.
  void Load(std::string_view storedValue);
  // today (the dialog gives the clock's) in the current calendar; the age is cleared.
  void SetToday(const HebrewDate& today);
  // A valid date stepped by days and refilled in its own calendar, the age cleared. False, and
  // nothing changes, without a valid date.
  bool Step(int days);
  // A valid date refilled in the other calendar. False without one.
  bool SwitchCalendar();
  // Empty fields and age, not inexact.
  void Clear();
  // The age field typed: a whole number above 0 fills the fields with the birth date estimated
  // on Today's Gregorian day, in the current calendar, and ticks inexact. Anything else only
  // changes the age text.
  bool TypeAge(std::string_view text);
  // What accepting gives: the stored date text of a valid date (inexact as ticked), "" for
  // empty fields (the value is removed), nothing while the fields hold neither.
  std::optional<std::string> Result() const;

 private:
  // The typed date when it is one the buttons may work on.
  std::optional<HebrewDate> ValidDate() const;
};

// A date typed in one piece, for the tool and scripts: "YYYY-MM-DD", "d/m/y", Hebrew letters
// (day, month of one or two words, year: "ט\"ו אדר ב תשע\"ט"), or a stored date text as the
// lists give it ("2019/03/22 | ...", its "~" kept). ok with the stored date text (empty for an
// empty input), or not ok with the status text that says why.
struct TypedDate {
  bool ok = false;
  std::string stored;
  std::string status;
};
TypedDate TypedDateToStored(std::string_view typed);

}  // namespace qv
