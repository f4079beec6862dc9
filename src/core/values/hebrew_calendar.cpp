// The calendar engine: molad and postponements, month lengths, day numbers, conversion and
// the letter numerals.
#include "values/hebrew_calendar.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <functional>

#include "foundation/text_codec.h"

namespace qv {
namespace {

constexpr int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int64_t FloorMod(int64_t a, int64_t b) {
  return a - FloorDiv(a, b) * b;
}

// Leap flags of the 19-year cycle, indexed by (year - 1) mod 19: years 3, 6, 8, 11, 14, 17, 19.
constexpr bool kLeapInCycle[19] = {false, false, true,  false, false, true,  false,
                                   true,  false, false, true,  false, false, true,
                                   false, false, true,  false, true};

constexpr bool IsLeap(int64_t year) {
  return kLeapInCycle[FloorMod(year - 1, 19)];
}

// Months from the epoch molad to Tishrei of year.
constexpr int64_t MonthsElapsed(int64_t year) {
  const int64_t cycles = FloorDiv(year - 1, 19);
  const int64_t inCycle = FloorMod(year - 1, 19);
  int64_t leaps = 0;
  for (int64_t i = 0; i < inCycle; ++i) leaps += kLeapInCycle[i] ? 1 : 0;
  return 12 * (year - 1) + 7 * cycles + leaps;
}

struct Molad {
  int64_t day;  // day count; day mod 7 is the weekday with 0 = Saturday
  int hour;     // from 6 p.m. of the eve
  int parts;    // 1080 to the hour
};

// The molad of Tishrei of the year whose Tishrei is monthsElapsed months after the epoch
// molad (day 2, hour 5, 204 halakim).
constexpr Molad MoladOf(int64_t monthsElapsed) {
  int64_t parts = 793 * monthsElapsed + 204;
  int64_t hours = 12 * monthsElapsed + 5 + FloorDiv(parts, 1080);
  parts = FloorMod(parts, 1080);
  const int64_t days = 29 * monthsElapsed + 2 + FloorDiv(hours, 24);
  hours = FloorMod(hours, 24);
  return {days, static_cast<int>(hours), static_cast<int>(parts)};
}

// Days by which 1 Tishrei of year follows the day of its molad: 0, 1 or 2.
constexpr int Postponement(int64_t year, const Molad& molad) {
  const int w = static_cast<int>(FloorMod(molad.day, 7));
  const int h = molad.hour, p = molad.parts;
  // Tuesday rule: a common year whose molad falls on Tuesday at 9h 204p or later would be too
  // long; Monday rule: after a leap year, a Monday molad at 15h 589p or later would make the
  // previous year too short.
  const bool tuesday = !IsLeap(year) && w == 3 && ((h == 9 && p >= 204) || (h >= 10 && h <= 17));
  const bool monday = IsLeap(year - 1) && w == 2 && ((h == 15 && p >= 589) || (h >= 16 && h <= 17));
  if (!(w == 1 || w == 4 || w == 6 || h >= 18 || tuesday || monday)) return 0;
  const int r = (w + 1) % 7;
  // Rosh Hashana never falls on Sunday, Wednesday or Friday.
  return (r == 1 || r == 4 || r == 6) ? 2 : 1;
}

constexpr int64_t NewYearDay(int64_t year) {
  const Molad molad = MoladOf(MonthsElapsed(year));
  return molad.day + Postponement(year, molad);
}

// Civil days from 1 March of year 0 shifted to 1 January 1970 (proleptic Gregorian, any year).
constexpr int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const int64_t era = FloorDiv(year, 400);
  const int64_t yearOfEra = year - era * 400;
  const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

// The two day counts meet at 16 September 2004 = 1 Tishrei 5765.
constexpr int64_t kGregorianToHebrewDays = NewYearDay(5765) - DaysFromCivil(2004, 9, 16);

static_assert(FloorMod(NewYearDay(5765), 7) == 5, "1 Tishrei 5765 is a Thursday");

// The first and last day numbers of the years the calendar reaches, in either calendar.
constexpr int64_t kFirstHebrewDay = NewYearDay(-HebrewCalendar::kFarYear);
constexpr int64_t kLastHebrewDay = NewYearDay(int64_t{HebrewCalendar::kFarYear} + 1) - 1;
constexpr int64_t kFirstGregorianDay =
    DaysFromCivil(-HebrewCalendar::kFarYear, 1, 1) + kGregorianToHebrewDays;
constexpr int64_t kLastGregorianDay =
    DaysFromCivil(HebrewCalendar::kFarYear, 12, 31) + kGregorianToHebrewDays;

constexpr int kCommonMonthLengths[13] = {0, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29, 30, 29};
constexpr int kLeapMonthLengths[14] = {0, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30, 29, 30, 29};
constexpr int kGregorianMonthLengths[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

constexpr std::string_view kLeapMonthNames[14] = {
    "",         "תשרי"_he, "חשון"_he, "כסלו"_he, "טבת"_he,  "שבט"_he, "אדר-א"_he,
    "אדר-ב"_he, "ניסן"_he, "אייר"_he, "סיון"_he, "תמוז"_he, "אב"_he,  "אלול"_he};
constexpr std::string_view kCommonMonthNames[13] = {
    "",        "תשרי"_he, "חשון"_he, "כסלו"_he, "טבת"_he, "שבט"_he, "אדר"_he,
    "ניסן"_he, "אייר"_he, "סיון"_he, "תמוז"_he, "אב"_he,  "אלול"_he};
constexpr std::string_view kWeekdayNames[8] = {"",         "ראשון"_he, "שני"_he,  "שלישי"_he,
                                               "רביעי"_he, "חמישי"_he, "שישי"_he, "שבת"_he};

constexpr std::string_view kUnitLetters = "אבגדהוזחט"_he;  // [u - 1], u = 1..9
constexpr std::string_view kTensLetters = "יכלמנסעפצ"_he;  // [t - 1], t = 1..9
constexpr std::string_view kHundreds[10] = {"",      "ק"_he,  "ר"_he,  "ש"_he,  "ת"_he,
                                            "תק"_he, "תר"_he, "תש"_he, "תת"_he, "תתק"_he};

// Appends the tens and units of n (0..99) as the day and year numerals write them; 15 and 16
// are written ט"ו and ט"ז rather than spell a divine name.
void AppendTensAndUnits(std::string& out, int n, bool quoteBareTens) {
  const int t = n / 10, u = n % 10;
  if (quoteBareTens && n != 0 && u == 0) out += '"';
  if (t != 0) out += kTensLetters[t - 1];
  if (u != 0) {
    out += '"';
    out += kUnitLetters[u - 1];
  }
  if (n == 15 || n == 16) {
    out.resize(out.size() - 3);
    out += "ט"_he;
    out += '"';
    out += n == 15 ? "ו"_he : "ז"_he;
  }
}

// Letter values by position in the alphabet, final forms last.
constexpr std::string_view kAlphabet = "אבגדהוזחטיכלמנסעפצקרשתםןץףך"_he;
constexpr int kAlphabetValues[27] = {1,  2,  3,  4,  5,   6,   7,   8,   9,  10, 20, 30, 40, 50,
                                     60, 70, 80, 90, 100, 200, 300, 400, 40, 50, 90, 80, 20};

struct LetterValues {
  int value[256] = {};
  constexpr LetterValues() {
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
      value[static_cast<unsigned char>(kAlphabet[i])] = kAlphabetValues[i];
  }
};
constexpr LetterValues kLetterValues;

}  // namespace

HebrewCalendar::HebrewCalendar() {
  toHebrewGregorian_ = toGregorianGregorian_ = {16, 9, 2004};
  toHebrewHebrew_ = toGregorianHebrew_ = {1, 1, 5765};
}

HebrewCalendar& Calendar() {
  static HebrewCalendar calendar;
  return calendar;
}

const HebrewCalendar::YearRecord& HebrewCalendar::ComputeYear(int year) {
  YearRecord& r = cache_[static_cast<unsigned>(year) % kCacheSize];
  if (r.filled && r.year == year) return r;
  r.year = year;
  r.filled = true;
  r.leap = IsLeap(year);
  r.months = r.leap ? 13 : 12;
  r.monthsElapsed = MonthsElapsed(year);
  const Molad molad = MoladOf(r.monthsElapsed);
  const int moladWeekday = static_cast<int>(FloorMod(molad.day, 7));
  r.moladWeekday = moladWeekday == 0 ? 7 : moladWeekday;
  r.moladHour = molad.hour;
  r.moladParts = molad.parts;
  r.newYearDay = molad.day + Postponement(year, molad);
  const int newYearWeekday = static_cast<int>(FloorMod(r.newYearDay, 7));
  r.newYearWeekday = newYearWeekday == 0 ? 7 : newYearWeekday;
  r.length = static_cast<int>(NewYearDay(static_cast<int64_t>(year) + 1) - r.newYearDay);
  assert(r.length == 353 || r.length == 354 || r.length == 355 || r.length == 383 ||
         r.length == 384 || r.length == 385);
  const int* base = r.leap ? kLeapMonthLengths : kCommonMonthLengths;
  for (int m = 1; m <= r.months; ++m) r.monthLength[m] = base[m];
  // A complete year lengthens Cheshvan, a deficient one shortens Kislev.
  const int regular = r.leap ? 384 : 354;
  r.monthLength[2] = r.length > regular ? 30 : 29;
  r.monthLength[3] = r.length < regular ? 29 : 30;
  r.monthStart[1] = 0;
  for (int m = 1; m <= r.months; ++m) r.monthStart[m + 1] = r.monthStart[m] + r.monthLength[m];
  return r;
}

bool HebrewCalendar::IsLeapYear(int year) {
  return IsLeap(year);
}

int HebrewCalendar::MonthsInYear(int year) {
  return IsLeap(year) ? 13 : 12;
}

int HebrewCalendar::YearLength(int year) {
  return ComputeYear(year).length;
}

int HebrewCalendar::MonthLength(int year, int month) {
  const YearRecord& r = ComputeYear(year);
  return month < 1 || month > r.months ? 0 : r.monthLength[month];
}

std::string HebrewCalendar::MonthName(int year, int month) {
  if (IsLeap(year)) {
    if (month >= 1 && month <= 13) return std::string(kLeapMonthNames[month]);
  } else if (month >= 1 && month <= 12) {
    return std::string(kCommonMonthNames[month]);
  }
  return "???";
}

int HebrewCalendar::NewYearWeekday(int year) {
  return ComputeYear(year).newYearWeekday;
}

int HebrewCalendar::Weekday(int day, int month, int year) {
  const YearRecord& r = ComputeYear(year);
  int64_t d = static_cast<int64_t>(day) - 1;
  for (int m = 1; m < month && m <= r.months; ++m) d += r.monthLength[m];
  return static_cast<int>(FloorMod(r.newYearWeekday + d - 1, 7)) + 1;
}

std::string HebrewCalendar::WeekdayName(int weekday) {
  return weekday >= 1 && weekday <= 7 ? std::string(kWeekdayNames[weekday]) : "???";
}

bool HebrewCalendar::IsValidHebrew(int day, int month, int year) {
  return year >= 1 && year <= 7000 && IsOrdinaryHebrew(day, month, year);
}

bool HebrewCalendar::IsOrdinaryHebrew(int day, int month, int year) {
  return day >= 1 && month >= 1 && month <= MonthsInYear(year) && day <= MonthLength(year, month);
}

bool HebrewCalendar::IsGregorianLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int HebrewCalendar::GregorianMonthLength(int year, int month) {
  if (month < 1 || month > 12) return 0;
  if (month == 2) return IsGregorianLeapYear(year) ? 29 : 28;
  return kGregorianMonthLengths[month];
}

bool HebrewCalendar::IsValidGregorian(int day, int month, int year) {
  return year >= 1 && year <= 4000 && month >= 1 && month <= 12 && day >= 1 &&
         day <= GregorianMonthLength(year, month);
}

int64_t HebrewCalendar::HebrewDayNumber(int day, int month, int year) {
  const YearRecord& r = ComputeYear(year);
  assert(month >= 1 && month <= r.months);
  return r.newYearDay + r.monthStart[month] + day - 1;
}

DayMonthYear HebrewCalendar::HebrewFromDayNumber(int64_t dayNumber) {
  dayNumber = std::clamp(dayNumber, kFirstHebrewDay, kLastHebrewDay);
  // Mean year of the calendar: 35975351 / 98496 days. The estimate is off by a year at most.
  const int64_t fromEpoch = dayNumber - NewYearDay(1);
  int year = static_cast<int>(FloorDiv(fromEpoch * 98496, 35975351)) + 1;
  const YearRecord* r = &ComputeYear(year);
  while (dayNumber < r->newYearDay) r = &ComputeYear(--year);
  while (dayNumber >= r->newYearDay + r->length) r = &ComputeYear(++year);
  const int dayOfYear = static_cast<int>(dayNumber - r->newYearDay);
  int month = 1;
  while (dayOfYear >= r->monthStart[month + 1]) ++month;
  return {dayOfYear - r->monthStart[month] + 1, month, year};
}

int64_t HebrewCalendar::GregorianDayNumber(int day, int month, int year) {
  return DaysFromCivil(year, month, day) + kGregorianToHebrewDays;
}

DayMonthYear HebrewCalendar::GregorianFromDayNumber(int64_t dayNumber) {
  dayNumber = std::clamp(dayNumber, kFirstGregorianDay, kLastGregorianDay);
  const int64_t z = dayNumber - kGregorianToHebrewDays + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;
  const int day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  return {day, month, year};
}

namespace {

// One calendar's shape as the stepping walk sees it.
struct MonthShape {
  int sure;  // below this day every month has a next day
  std::function<int(int year, int month)> length;
  std::function<int(int year)> months;
};

// One day forward or back; a day past its month's end goes on to the next month's first day.
void StepOnce(int& day, int& month, int& year, bool forward, const MonthShape& shape) {
  if (forward) {
    if (day > shape.sure && day >= shape.length(year, month)) {
      day = 1;
      if (month >= shape.months(year)) {
        month = 1;
        ++year;
      } else {
        ++month;
      }
    } else {
      ++day;
    }
  } else if (day == 1) {
    if (month <= 1) {
      --year;
      month = shape.months(year);
    } else {
      --month;
    }
    day = shape.length(year, month);
  } else {
    --day;
  }
}

// Walks a date whose day lies outside its month by single steps until it is an ordinary date
// or n is used up; for a day far outside, the steps that only count the day are taken at once.
// False, with the arguments in an unspecified state, when the day would pass the range of int.
bool WalkOddDay(int& day, int& month, int& year, int64_t& n, const MonthShape& shape,
                const std::function<bool(int, int, int)>& ordinary) {
  while (n != 0 && !ordinary(day, month, year)) {
    const bool forward = n > 0;
    if (forward && day == 1 && month < 1) {
      // A month below the first has no days: the walk crosses each in sure + 1 steps.
      const int64_t months = std::min(int64_t{1} - month, n / (shape.sure + 1));
      if (months > 0) {
        month += static_cast<int>(months);
        n -= months * (shape.sure + 1);
        continue;
      }
    }
    const int64_t length = shape.length(year, month);
    int64_t run = 0;
    if (forward && day < 1)
      run = 1 - int64_t{day};
    else if (forward && day < shape.sure)
      run = shape.sure - day;
    else if (!forward && day > 1 && day > length + 1)
      run = day - length - 1;
    else if (!forward && day < 1)
      run = -n;
    if (run > 0) {
      const int64_t k = std::min(run, forward ? n : -n);
      const int64_t moved = day + (forward ? k : -k);
      if (moved < INT_MIN) return false;
      day = static_cast<int>(moved);
      n += forward ? -k : k;
      continue;
    }
    StepOnce(day, month, year, forward, shape);
    n += forward ? -1 : 1;
  }
  return true;
}

bool IsFarYear(int64_t year) {
  return year < -HebrewCalendar::kFarYear || year > HebrewCalendar::kFarYear;
}

}  // namespace

// Both steps work on copies and store the result only when it is a date the calendar can
// name: a step that would carry the year past kFarYear (or the day past the range of int) is
// refused and leaves the date as it was, so no count of days, however large, overflows.
void HebrewCalendar::StepHebrew(int& day, int& month, int& year, int n) {
  if (IsFarYear(year)) return;  // far beyond any date: left as it is
  const MonthShape shape{28, [this](int y, int m) { return MonthLength(y, m); },
                         [this](int y) { return MonthsInYear(y); }};
  int d = day, m = month, y = year;
  int64_t left = n;
  if (!WalkOddDay(d, m, y, left, shape,
                  [this](int dd, int mm, int yy) { return IsOrdinaryHebrew(dd, mm, yy); }))
    return;
  if (left != 0) {
    if (d + left >= 1 && d + left <= MonthLength(y, m)) {
      d += static_cast<int>(left);  // the common case of a nearby date in the same month
    } else {
      const int64_t target = HebrewDayNumber(d, m, y) + left;
      if (target < kFirstHebrewDay || target > kLastHebrewDay) return;
      const DayMonthYear r = HebrewFromDayNumber(target);
      d = r.day, m = r.month, y = r.year;
    }
  }
  if (IsFarYear(y)) return;
  day = d, month = m, year = y;
}

void HebrewCalendar::StepGregorian(int& day, int& month, int& year, int n) {
  if (IsFarYear(year)) return;  // far beyond any date: left as it is
  const MonthShape shape{27, GregorianMonthLength, [](int) { return 12; }};
  int d = day, m = month, y = year;
  int64_t left = n;
  if (!WalkOddDay(d, m, y, left, shape, [](int dd, int mm, int yy) {
        return mm >= 1 && mm <= 12 && dd >= 1 && dd <= GregorianMonthLength(yy, mm);
      }))
    return;
  if (left != 0) {
    const int64_t target = GregorianDayNumber(d, m, y) + left;
    if (target < kFirstGregorianDay || target > kLastGregorianDay) return;
    const DayMonthYear r = GregorianFromDayNumber(target);
    d = r.day, m = r.month, y = r.year;
  }
  if (IsFarYear(y)) return;
  day = d, month = m, year = y;
}

int HebrewCalendar::HebrewDifference(const DayMonthYear& a, const DayMonthYear& b) {
  if (!IsValidHebrew(a.day, a.month, a.year) || !IsValidHebrew(b.day, b.month, b.year))
    return kInvalidDifference;
  return static_cast<int>(HebrewDayNumber(a.day, a.month, a.year) -
                          HebrewDayNumber(b.day, b.month, b.year));
}

int HebrewCalendar::GregorianDifference(const DayMonthYear& a, const DayMonthYear& b) {
  if (!IsValidGregorian(a.day, a.month, a.year) || !IsValidGregorian(b.day, b.month, b.year))
    return kInvalidDifference;
  return static_cast<int>(GregorianDayNumber(a.day, a.month, a.year) -
                          GregorianDayNumber(b.day, b.month, b.year));
}

bool HebrewCalendar::GregorianToHebrew(int& day, int& month, int& year) {
  const int k = GregorianDifference({day, month, year}, toHebrewGregorian_);
  if (k == kInvalidDifference) return false;
  toHebrewGregorian_ = {day, month, year};
  DayMonthYear& h = toHebrewHebrew_;
  StepHebrew(h.day, h.month, h.year, k);
  day = h.day, month = h.month, year = h.year;
  return true;
}

bool HebrewCalendar::HebrewToGregorian(int& day, int& month, int& year) {
  const int positiveDay = day < 0 && day != INT_MIN ? -day : day;
  const int k = HebrewDifference({positiveDay, month, year}, toGregorianHebrew_);
  if (k == kInvalidDifference) return false;
  toGregorianHebrew_ = {positiveDay, month, year};
  DayMonthYear& g = toGregorianGregorian_;
  StepGregorian(g.day, g.month, g.year, k);
  day = g.day, month = g.month, year = g.year;
  return IsValidGregorian(day, month, year);
}

std::string HebrewCalendar::DayNumeral(int day) {
  if (day <= 0) return "";
  if (day < 10) return std::string(1, kUnitLetters[day - 1]);
  std::string out;
  AppendTensAndUnits(out, day % 100, false);
  return out;
}

std::string HebrewCalendar::YearNumeral(int year) {
  if (year <= 0) return "";
  std::string out;
  const int thousands = year / 1000;
  if (thousands >= 1 && thousands <= 9) {
    out += kUnitLetters[thousands - 1];
    out += '\'';
  }
  out += kHundreds[(year % 1000) / 100];
  AppendTensAndUnits(out, year % 100, true);
  return out;
}

int GematriaValue(std::string_view text, bool skipLeading) {
  std::size_t i = 0;
  auto valueAt = [&](std::size_t k) {
    return kLetterValues.value[static_cast<unsigned char>(text[k])];
  };
  if (skipLeading)
    while (i < text.size() && valueAt(i) == 0) ++i;
  int sum = 0;
  for (; i < text.size() && valueAt(i) != 0; ++i) sum += valueAt(i);
  return sum;
}

}  // namespace qv
