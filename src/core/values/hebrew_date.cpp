// HebrewDate: setting, parsing and formatting a date; Today and the forced date.
#include "values/hebrew_date.h"

#include <ctime>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"

namespace qv {

// Takes the local calendar day and converts it through the shared calendar. The time of day is
// kept only when the conversion succeeds; a clock date outside the valid Gregorian years gives an
// invalid date of zeros.
HebrewDate HebrewDate::FromClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  HebrewDate date;
  int d = local.tm_mday, m = local.tm_mon + 1, y = local.tm_year + 1900;
  if (Calendar().GregorianToHebrew(d, m, y)) {
    date.day = d, date.month = m, date.year = y;
    date.hour = local.tm_hour, date.minute = local.tm_min, date.second = local.tm_sec;
  } else {
    date.day = date.month = date.year = 0;
    date.invalid = true;
  }
  return date;
}

void HebrewDate::SetDate(int d, int m, int y, bool isHebrew) {
  SetDateChecked(d, m, y, isHebrew);
}

bool HebrewDate::SetDateChecked(int d, int m, int y, bool isHebrew) {
  // A Gregorian date is converted in place to its Hebrew date and refused when it is not a valid
  // Gregorian date. Hebrew numbers are stored as given, without a check here.
  if (!isHebrew && !Calendar().GregorianToHebrew(d, m, y)) {
    invalid = true;
    return false;
  }
  day = d, month = m, year = y;
  invalid = false;
  hour = minute = second = 0;
  return true;
}

namespace {

// Drops the numeral marks: the ASCII quote and apostrophe we write, and the Hebrew gershayim
// and geresh that a Hebrew keyboard types.
std::string WithoutQuotes(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '"' && c != '\'' && c != "״"_he[0] && c != "׳"_he[0]) out += c;
  return out;
}

// The month as typed, brought to the spelling of the month names.
std::string NormaliseMonthText(std::string_view text) {
  std::string s(text);
  while (s.find("  ") != std::string::npos) s = ReplaceAll(s, "  ", " ");
  s = ReplaceAll(s, "חשוון"_he, "חשון"_he);
  s = ReplaceAll(s, "אדר א"_he, "אדר-א"_he);
  s = ReplaceAll(s, "אדר ב"_he, "אדר-ב"_he);
  s = ReplaceAll(s, "איר"_he, "אייר"_he);
  s = ReplaceAll(s, "כסליו"_he, "כסלו"_he);
  return s;
}

}  // namespace

bool HebrewDate::ParseText(std::string_view dayText, std::string_view monthText,
                           std::string_view yearText) {
  HebrewCalendar& cal = Calendar();
  // The quotes are removed first because GematriaValue stops at the first character that is not a
  // letter. For example, "ט\"ו" becomes "טו", which sums 9 + 6 = 15.
  const std::string dayLetters = WithoutQuotes(dayText);
  const std::string yearLetters = WithoutQuotes(yearText);
  const int d = GematriaValue(dayLetters, true);
  const int yearValue = GematriaValue(yearLetters, true);
  int y = yearValue;
  // A year written without its thousands letter is read in the sixth millennium. For example, תשעט
  // sums 400 + 300 + 70 + 9 = 779 and becomes 5779.
  if (y < 1000) y += 5000;
  // A year written with its thousands letter ("ה'תשעב") has counted that ה as 5 among the
  // hundreds; 5000 stands in for it.
  for (std::size_t i = 0; i < yearLetters.size(); ++i) {
    if (GematriaValue(std::string_view(yearLetters).substr(i, 1), false) == 0) continue;
    if (yearLetters[i] == "ה"_he[0]) y -= 5;
    break;
  }
  // An empty day or year, or a year past 6000, is refused before the month is looked up.
  if (d == 0 || yearValue == 0 || y > 6000) {
    invalid = true;
    return false;
  }
  const std::string name = NormaliseMonthText(monthText);
  int m = 0;
  // The month is matched against that year's own names. So "אדר-א" matches only in a leap year,
  // and plain "אדר" only in a common one.
  for (int k = 1; k <= cal.MonthsInYear(y) && m == 0; ++k)
    if (cal.MonthName(y, k) == name) m = k;
  if (m == 0) {
    invalid = true;
    return false;
  }
  // The fields are written before the month-length check, so a day too large for its month stays
  // stored with the date marked invalid.
  day = d, month = m, year = y;
  if (d > cal.MonthLength(y, m)) {
    invalid = true;
    return false;
  }
  hour = minute = second = 0;
  invalid = false;
  return true;
}

std::string HebrewDate::FormatText(bool withWeekday, bool withYear, bool withMonth,
                                   bool withDay) const {
  if (!IsValid()) return "ERROR";
  HebrewCalendar& cal = Calendar();
  std::string out;
  std::string_view separator;
  // Each piece is preceded by the separator the previous piece chose, so the text never starts or
  // ends with one. With every part shown, the weekday is followed by ", ", the day by " " and the
  // month by ", ".
  auto piece = [&](const std::string& text, std::string_view next) {
    out += separator;
    out += text;
    separator = next;
  };
  if (withWeekday) {
    const int weekday = cal.Weekday(day, month, year);
    if (weekday >= 1 && weekday <= 7)
      piece(std::string("יום "_he) + HebrewCalendar::WeekdayName(weekday), ", ");
  }
  if (withDay) piece(HebrewCalendar::DayNumeral(day), " ");
  if (withMonth) piece(cal.MonthName(year, month), ", ");
  if (withYear) piece(HebrewCalendar::YearNumeral(year), "");
  return out;
}

GregorianDate HebrewDate::ToGregorian() const {
  int d = day, m = month, y = year;
  // When the conversion fails, every field is zero, so GregorianText gives "0/0/0".
  if (!Calendar().HebrewToGregorian(d, m, y)) return {};
  return {d, m, y, 0, 0, 0};
}

std::string HebrewDate::GregorianText() const {
  const GregorianDate g = ToGregorian();
  return std::to_string(g.day) + "/" + std::to_string(g.month) + "/" + std::to_string(g.year);
}

void HebrewDate::AddDays(int n) {
  Calendar().StepHebrew(day, month, year, n);
}

// Time and the invalid flag are ignored. Because months count from Tishrei, this order follows the
// calendar within a year.
int HebrewDate::Compare(const HebrewDate& other) const {
  if (year != other.year) return year < other.year ? -1 : 1;
  if (month != other.month) return month < other.month ? -1 : 1;
  if (day != other.day) return day < other.day ? -1 : 1;
  return 0;
}

namespace {

TodayDate& SharedToday() {
  static TodayDate today;
  return today;
}
ForcedDate& SharedForcedDate() {
  static ForcedDate forced;
  return forced;
}
bool& TodayLoaded() {
  static bool loaded = false;
  return loaded;
}

void SetToday(const HebrewDate& date, int gregorianDay, int gregorianMonth, int gregorianYear) {
  TodayDate& today = SharedToday();
  today.date = date;
  today.gregorianDay = gregorianDay;
  today.gregorianMonth = gregorianMonth;
  today.gregorianYear = gregorianYear;
}

}  // namespace

const TodayDate& Today() {
  // The first call loads the shared date; later calls change it only through RefreshToday.
  if (!TodayLoaded()) RefreshToday();
  return SharedToday();
}

void RefreshToday() {
  TodayLoaded() = true;
  const ForcedDate& forced = SharedForcedDate();
  if (forced.active) {
    // The forced day moves the Gregorian numbers too: ages and age filters follow it.
    HebrewDate date;
    // A forced date that does not convert leaves Today as it was.
    if (date.SetDateChecked(forced.day, forced.month, forced.year, false))
      SetToday(date, forced.day, forced.month, forced.year);
    return;
  }
  const HebrewDate now = HebrewDate::FromClock();
  const TodayDate& today = SharedToday();
  // When the clock's date matches the one already set, nothing is rewritten. A gregorianYear of 0
  // marks a Today that has never been set.
  if (now == today.date && !today.date.invalid && today.gregorianYear != 0) return;
  SetToday(now, now.GregorianDay(), now.GregorianMonth(), now.GregorianYear());
}

void SetForcedDate(const ForcedDate& forced) {
  SharedForcedDate() = forced;
  // Refreshing at once makes Today() follow the new forced date. An inactive one brings back the
  // clock's date.
  RefreshToday();
}

const ForcedDate& GetForcedDate() {
  return SharedForcedDate();
}

}  // namespace qv
