// HebrewDate, the date value used everywhere, and Today, the shared current date.
#pragma once

#include <compare>
#include <string>
#include <string_view>

#include "values/hebrew_calendar.h"

namespace qv {

// A Hebrew date (month counted from Tishrei) with an invalid flag and, for a date built from
// the clock, the time of day. Order and equality look at year, month and day only.
class HebrewDate {
 public:
  int day = 1;
  int month = 1;
  int year = 1;
  bool invalid = false;
  int hour = 0, minute = 0, second = 0;

  HebrewDate() = default;  // 1/1/1, valid
  // A Hebrew date stored as given, unchecked.
  HebrewDate(int day, int month, int year) : day(day), month(month), year(year) {}
  // Today's date and time from the system clock. Invalid (0/0/0) when the clock's date does
  // not convert.
  static HebrewDate FromClock();

  // Stores the date; a Gregorian one (isHebrew false) is converted first. A Hebrew date is
  // stored unchecked. A Gregorian date that does not convert leaves the fields and marks the
  // date invalid. Time fields become 0.
  void SetDate(int day, int month, int year, bool isHebrew);
  // As SetDate, and says whether the date could be taken.
  bool SetDateChecked(int day, int month, int year, bool isHebrew);

  // Reads a date typed in Hebrew letters: "כ\"א", "סיון", "ה'תשע\"ב" (or "תשעב"); the marks
  // may be ASCII or the Hebrew gershayim and geresh. The month accepts the spellings חשוון,
  // כסליו, איר and "אדר א"/"אדר ב". False, with the invalid flag set, when the day or the year
  // has no letters, the year is past 6000, the month is unknown in that year, or the day does
  // not exist in that month (the date is stored all the same in that last case).
  bool ParseText(std::string_view dayText, std::string_view monthText, std::string_view yearText);
  // "יום שני, כ\"א סיון, ה'תשע\"ב" with every piece asked for; "ERROR" for an invalid date.
  std::string FormatText(bool withWeekday, bool withYear, bool withMonth, bool withDay) const;

  GregorianDate ToGregorian() const;  // all zero when the date does not convert
  int GregorianYear() const { return ToGregorian().year; }
  int GregorianMonth() const { return ToGregorian().month; }
  int GregorianDay() const { return ToGregorian().day; }
  std::string GregorianText() const;  // "d/m/y"

  // The invalid flag is clear and day, month and year are above 0 (the month's length is not
  // checked).
  bool IsValid() const { return !invalid && day > 0 && month > 0 && year > 0; }
  void AddDays(int n);
  HebrewDate& operator++() {
    AddDays(1);
    return *this;
  }
  HebrewDate& operator-=(int n) {
    AddDays(-n);
    return *this;
  }
  // -1, 0 or +1 by year, then month, then day.
  int Compare(const HebrewDate& other) const;
  bool operator==(const HebrewDate& other) const { return Compare(other) == 0; }
  std::strong_ordering operator<=>(const HebrewDate& other) const { return Compare(other) <=> 0; }
};

// The shared current date: the Hebrew date and the Gregorian day, month and year of the same
// day (ages are counted against the Gregorian numbers).
struct TodayDate {
  HebrewDate date;
  int gregorianDay = 0;
  int gregorianMonth = 0;
  int gregorianYear = 0;
};

// The current date; read from the clock on first use, then kept by RefreshToday.
const TodayDate& Today();
// Re-reads the date: the forced date while one is set, else the clock. The program calls it
// at start-up and from its periodic timer (every tick while a date is forced).
void RefreshToday();

// A Gregorian date that stands in for the clock, so that date and age filters can be tried
// on any day. Setting or clearing it refreshes Today at once; while the forced date is not a
// valid Gregorian date, Today keeps the day it had.
struct ForcedDate {
  bool active = false;
  int day = 0, month = 0, year = 0;
};
void SetForcedDate(const ForcedDate& forced);
const ForcedDate& GetForcedDate();

}  // namespace qv
