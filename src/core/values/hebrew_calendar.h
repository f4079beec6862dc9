// The calendar engine: the fixed Hebrew calendar and the Gregorian one, conversion, stepping,
// weekdays, and the Hebrew-letter forms of days, months and years.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// A day given as three numbers; which calendar they belong to is the caller's knowledge.
struct DayMonthYear {
  int day = 0;
  int month = 0;
  int year = 0;
  bool operator==(const DayMonthYear&) const = default;
};

struct GregorianDate {
  int day = 0, month = 0, year = 0;
  int hour = 0, minute = 0, second = 0;
};

// Hebrew months count from Tishrei (1). In a leap year 6 is Adar I and 7 Adar II; in a common
// year 6 is Adar and 7 Nisan. Weekdays run 1 (Sunday) to 7 (Saturday).
//
// One instance serves the whole program (Calendar()). It keeps a cache of computed years and
// two remembered conversion pairs, so that converting a run of nearby dates costs a few
// additions per date; nothing is locked, every call comes from the one user-interface thread.
class HebrewCalendar {
 public:
  // The years the calendar steps through and converts day numbers into, far beyond the
  // valid ones: a date beyond them is not stepped, and a step that would carry a date beyond
  // them is refused, so that no count of days overflows the year or the day.
  static constexpr int kFarYear = 1000000;

  // What the differences return when either date is invalid.
  static constexpr int kInvalidDifference = INT_MAX;

  // Everything the calendar knows about one Hebrew year.
  struct YearRecord {
    int year = 0;
    bool filled = false;
    bool leap = false;
    int months = 12;            // 12 or 13
    int length = 354;           // days: 353..355 or 383..385
    int newYearWeekday = 7;     // weekday of 1 Tishrei, 1..7
    int moladWeekday = 7;       // the molad of Tishrei: weekday 1..7 (7 = Saturday),
    int moladHour = 0;          // hour counted from 6 p.m. of the eve,
    int moladParts = 0;         // parts of the hour (1080 to the hour)
    int64_t monthsElapsed = 0;  // months from the epoch to Tishrei of this year
    int64_t newYearDay = 0;     // day number of 1 Tishrei on the calendar's own day count
    int monthLength[14] = {};   // [1..months]
    int monthStart[15] = {};    // days from 1 Tishrei to the first of month m, [1..months + 1]
  };

  HebrewCalendar();

  // Fills the record of year unless it is cached already; the reference stays good until the
  // next call that computes another year.
  const YearRecord& ComputeYear(int year);

  static bool IsLeapYear(int year);
  int MonthsInYear(int year);
  int YearLength(int year);
  // Days of the month; 0 when month is outside 1..MonthsInYear(year).
  int MonthLength(int year, int month);
  // The month's name as that year calls it; "???" outside 1..MonthsInYear(year).
  std::string MonthName(int year, int month);
  int NewYearWeekday(int year);
  int Weekday(int day, int month, int year);
  static std::string WeekdayName(int weekday);  // "???" outside 1..7
  // day >= 1, 1 <= month <= MonthsInYear(year), day <= MonthLength, 1 <= year <= 7000.
  bool IsValidHebrew(int day, int month, int year);

  static bool IsGregorianLeapYear(int year);
  static int GregorianMonthLength(int year, int month);  // 0 outside 1..12
  // 1 <= year <= 4000, 1 <= month <= 12, 1 <= day <= month length.
  static bool IsValidGregorian(int day, int month, int year);

  // Move the date in place n days forward (n > 0) or back (n < 0). A date whose day lies
  // outside its month (stored unchecked) first takes single steps by the month-end rule —
  // forward, a day past 28 and at or past the month's length becomes the 1st of the next
  // month — until it is an ordinary date; the rest of the way is counted in day numbers.
  // A date whose year lies beyond kFarYear, or a step that would end there, leaves the date
  // as it was.
  void StepHebrew(int& day, int& month, int& year, int n);
  static void StepGregorian(int& day, int& month, int& year, int n);

  // a - b in days; kInvalidDifference when either is not a valid date of its calendar.
  int HebrewDifference(const DayMonthYear& a, const DayMonthYear& b);
  static int GregorianDifference(const DayMonthYear& a, const DayMonthYear& b);

  // Replaces a valid Gregorian date by its Hebrew date; false, arguments untouched, otherwise.
  bool GregorianToHebrew(int& day, int& month, int& year);
  // Replaces a Hebrew date by its Gregorian date (a negative day counts as positive). False
  // with the arguments untouched when the Hebrew date is invalid; false with the arguments
  // replaced when the Gregorian date falls outside the valid Gregorian years.
  bool HebrewToGregorian(int& day, int& month, int& year);

  // Day numbers: consecutive integers for consecutive days, the same count for both calendars.
  // A day number beyond the years kFarYear reaches is taken as the first or last day of them.
  int64_t HebrewDayNumber(int day, int month, int year);  // the date must be an ordinary one
  DayMonthYear HebrewFromDayNumber(int64_t dayNumber);
  static int64_t GregorianDayNumber(int day, int month, int year);
  static DayMonthYear GregorianFromDayNumber(int64_t dayNumber);

  // The day in letters: "ט", "י", "י\"א", "ט\"ו", "כ", "ל". Empty for day <= 0.
  static std::string DayNumeral(int day);
  // The year in letters with the thousands letter and apostrophe: 5772 is "ה'תשע\"ב".
  static std::string YearNumeral(int year);

 private:
  bool IsOrdinaryHebrew(int day, int month, int year);

  static constexpr int kCacheSize = 64;
  YearRecord cache_[kCacheSize];
  // Remembered pairs: the last Gregorian date converted and its Hebrew date, and the reverse.
  DayMonthYear toHebrewGregorian_, toHebrewHebrew_;
  DayMonthYear toGregorianHebrew_, toGregorianGregorian_;
};

// The shared calendar, created on first use.
HebrewCalendar& Calendar();

// Sum of the letter values of the run of Hebrew letters at the start of text (after the
// characters that are not Hebrew letters when skipLeading); final forms count as their letter.
int GematriaValue(std::string_view text, bool skipLeading);

}  // namespace qv
