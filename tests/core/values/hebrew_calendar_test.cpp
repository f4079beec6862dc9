// The calendar engine against an independent day count, plus its rules, steps and numerals.
#include "values/hebrew_calendar.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "foundation/text_codec.h"

namespace qv {
namespace {

// A second calendar, worked out the other classic way: day counts from 1 January of year 1,
// the new year from the elapsed-days formula with its year-length correction instead of the
// postponement rules. It shares nothing with the engine under test.
namespace oracle {

// Day count used by the whole oracle: FixedFromGregorian gives 1 for 1 January of year 1, and
// NewYear adds ElapsedDays to this constant to place 1 Tishrei of any year on that same count.
constexpr int64_t kHebrewEpoch = -1373427;  // 1 Tishrei of year 1 on that day count

// Every fourth year is leap, except century years not divisible by 400: 1900 is common and 2000 is
// leap, as GregorianRules expects.
bool GregorianLeap(int64_t y) {
  return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
}

// Counts the days of all earlier years (365 each, plus py/4 - py/100 + py/400 leap days), then the
// days before month m as if February had 30 days, then takes 2 back after February (1 in a leap
// year). For 1 March of year 1: py = 0, (1101 - 362) / 12 = 61, minus 2 gives 59, plus 1 gives 60,
// since January and February hold 59 days.
int64_t FixedFromGregorian(int64_t y, int m, int d) {
  const int64_t py = y - 1;
  return 365 * py + py / 4 - py / 100 + py / 400 + (367 * m - 362) / 12 +
         (m <= 2             ? 0
          : GregorianLeap(y) ? -1
                             : -2) +
         d;
}

// Marks 7 years of every 19 as leap. For 5779, 7 * 5779 + 1 = 40454, which is 3 mod 19, so it is
// leap. For 5772 the remainder is 11, so it is common, matching the rules table.
bool HebrewLeap(int64_t y) {
  return (7 * y + 1) % 19 < 7;
}

// The month count grows by 235 for every 19 years. The day is 29 days per elapsed month plus the
// whole days carried in the running part count, and the last line moves it one day on when (3 *
// (day + 1)) % 7 falls below 3.
int64_t ElapsedDays(int64_t y) {
  const int64_t months = (235 * y - 234) / 19;
  const int64_t parts = 12084 + 13753 * months;
  const int64_t day = 29 * months + parts / 25920;
  return (3 * (day + 1)) % 7 < 3 ? day + 1 : day;
}

// The correction looks at both neighbours: it adds 2 days when the following year would be 356
// days long, and otherwise 1 day when the preceding year would be 382. ElapsedDays alone would
// give those lengths, and a year is never 356 or 382 days long.
int64_t NewYear(int64_t y) {
  const int64_t ny0 = ElapsedDays(y - 1), ny1 = ElapsedDays(y), ny2 = ElapsedDays(y + 1);
  const int correction = ny2 - ny1 == 356 ? 2 : ny1 - ny0 == 382 ? 1 : 0;
  return kHebrewEpoch + ny1 + correction;
}

// Months from Tishrei; in a leap year Adar I (30 days) comes in as month 6.
int MonthLength(int64_t y, int m) {
  // The year length comes from the gap between two new years. Cheshvan (2) has 30 days only in a
  // year ending in 5 (355 or 385), and Kislev (3) has 29 only in one ending in 3 (353 or 383). So
  // in 5773, at 353 days, both have 29.
  const int days = static_cast<int>(NewYear(y + 1) - NewYear(y));
  const bool leap = HebrewLeap(y);
  if (m == 2) return days % 10 == 5 ? 30 : 29;
  if (m == 3) return days % 10 == 3 ? 29 : 30;
  if (leap && m == 6) return 30;
  if (leap && m > 6) --m;
  return m % 2 == 1 ? 30 : 29;
}

DayMonthYear HebrewFromFixed(int64_t fixed) {
  // A rough estimate of the year. The loop after it only counts upward until the next new year
  // lies beyond fixed, so the estimate must not be past the true year.
  int64_t y = (fixed - kHebrewEpoch) * 98496 / 35975351;
  while (NewYear(y + 1) <= fixed) ++y;
  // dayOfYear starts at 0 for 1 Tishrei. Whole months are subtracted in order, so m ends on the
  // month holding the day and the remainder plus one is the day of that month.
  int64_t dayOfYear = fixed - NewYear(y);
  int m = 1;
  while (dayOfYear >= MonthLength(y, m)) dayOfYear -= MonthLength(y, m++);
  return {static_cast<int>(dayOfYear + 1), m, static_cast<int>(y)};
}

}  // namespace oracle

// Tests compare and print UTF-8, so a failing Hebrew value reads as text rather than code-page
// bytes.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// 401 years of 365 days is 146365 days, plus 97 leap days (101 multiples of 4 from 1800 to 2200,
// less 1800, 1900, 2100 and 2200), which gives the 146462 checked at the end.
TEST(HebrewCalendar, EveryDayFrom1800To2200MatchesAnIndependentCalendarBothWays) {
  HebrewCalendar& cal = Calendar();
  int days = 0;
  for (int y = 1800; y <= 2200; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= HebrewCalendar::GregorianMonthLength(y, m); ++d) {
        ++days;
        const int64_t fixed = oracle::FixedFromGregorian(y, m, d);
        const DayMonthYear expected = oracle::HebrewFromFixed(fixed);
        DayMonthYear h{d, m, y};
        // Each conversion writes its result back through the three int references. ASSERT stops at
        // the first wrong day, so one error cannot flood the output.
        ASSERT_TRUE(cal.GregorianToHebrew(h.day, h.month, h.year));
        ASSERT_EQ(h, expected) << y << "-" << m << "-" << d;
        // The weekday is expected as fixed % 7 + 1, a number from 1 to 7 that WeekdayName maps
        // with 7 as Shabbat.
        ASSERT_EQ(cal.Weekday(h.day, h.month, h.year), static_cast<int>(fixed % 7) + 1);
        DayMonthYear g = h;
        ASSERT_TRUE(cal.HebrewToGregorian(g.day, g.month, g.year));
        ASSERT_EQ(g, (DayMonthYear{d, m, y}));
      }
    }
  }
  EXPECT_EQ(days, 146462);
}

TEST(HebrewCalendar, FarJumpsBetweenConversionsStayExact) {
  // Scattered dates make every conversion start far from the one before it.
  HebrewCalendar& cal = Calendar();
  uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    // Linear congruential step. uint32_t arithmetic wraps modulo 2^32 without undefined behaviour,
    // and y, m and d read different bit ranges of the same seed.
    seed = seed * 1103515245u + 12345u;
    const int y = 1 + static_cast<int>((seed >> 8) % 4000);
    const int m = 1 + static_cast<int>((seed >> 4) % 12);
    // Days stop at 28, so every generated Gregorian date exists whatever the month and year.
    const int d = 1 + static_cast<int>(seed % 28);
    const DayMonthYear expected = oracle::HebrewFromFixed(oracle::FixedFromGregorian(y, m, d));
    DayMonthYear h{d, m, y};
    ASSERT_TRUE(cal.GregorianToHebrew(h.day, h.month, h.year));
    ASSERT_EQ(h, expected) << y << "-" << m << "-" << d;
    // Gregorian years up to 4000 reach Hebrew years past 7000, which IsValidHebrew refuses, so
    // only dates within that limit are converted back.
    if (h.year <= 7000) {
      ASSERT_TRUE(cal.HebrewToGregorian(h.day, h.month, h.year));
      ASSERT_EQ(h, (DayMonthYear{d, m, y}));
    }
  }
}

TEST(HebrewCalendar, YearsAndThePostponementRules) {
  struct Case {
    int year;
    bool leap;
    int length;
    int newYearWeekday;
    const char* why;
  };
  const Case cases[] = {
      {5765, true, 383, 5, "molad Thursday, no postponement; a deficient leap year"},
      {5772, false, 354, 5, "regular common year"},
      {5650, false, 354, 5, "molad Wednesday 7h: one day later"},
      {5571, false, 355, 7, "molad Friday 21h: past noon, one day later"},
      {5576, false, 354, 5, "molad Tuesday 19h: past noon, then off Wednesday"},
      {5620, false, 354, 5, "molad Tuesday 10h 798p in a common year: to Thursday"},
      {5688, false, 354, 3, "molad Monday 16h 271p after a leap year: to Tuesday"},
      {5773, false, 353, 2, "deficient"},
      {5780, false, 355, 2, "complete"},
      {5779, true, 385, 2, "complete leap year"},
  };
  HebrewCalendar& cal = Calendar();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + ": " + c.why);
    EXPECT_EQ(HebrewCalendar::IsLeapYear(c.year), c.leap);
    EXPECT_EQ(cal.MonthsInYear(c.year), c.leap ? 13 : 12);
    EXPECT_EQ(cal.YearLength(c.year), c.length);
    // Weekdays count from 1, so 5 is Thursday and 7 is Saturday, matching WeekdayName(7).
    EXPECT_EQ(cal.NewYearWeekday(c.year), c.newYearWeekday);
    int sum = 0;
    // The month lengths must add up to the year length, and the Cheshvan and Kislev checks below
    // apply the same rule as oracle::MonthLength.
    for (int m = 1; m <= cal.MonthsInYear(c.year); ++m) sum += cal.MonthLength(c.year, m);
    EXPECT_EQ(sum, c.length);
    EXPECT_EQ(cal.MonthLength(c.year, 2), c.length % 10 == 5 ? 30 : 29);
    EXPECT_EQ(cal.MonthLength(c.year, 3), c.length % 10 == 3 ? 29 : 30);
  }
  // The molad of 5620 is read back as Tuesday (3), 10 hours, 798 parts, matching the case in the
  // table that moves that year to Thursday.
  const auto molad = cal.ComputeYear(5620);
  EXPECT_EQ(molad.moladWeekday, 3);
  EXPECT_EQ(molad.moladHour, 10);
  EXPECT_EQ(molad.moladParts, 798);
}

TEST(HebrewCalendar, MonthNamesAndRanges) {
  HebrewCalendar& cal = Calendar();
  EXPECT_EQ(cal.MonthName(5765, 6), "אדר-א"_he);
  EXPECT_EQ(cal.MonthName(5765, 7), "אדר-ב"_he);
  EXPECT_EQ(cal.MonthName(5765, 13), "אלול"_he);
  EXPECT_EQ(cal.MonthName(5772, 6), "אדר"_he);
  EXPECT_EQ(cal.MonthName(5772, 7), "ניסן"_he);
  EXPECT_EQ(cal.MonthName(5772, 13), "???");
  EXPECT_EQ(cal.MonthName(5772, 0), "???");
  EXPECT_EQ(cal.MonthLength(5772, 13), 0);
  EXPECT_EQ(cal.MonthLength(5765, 13), 29);
  EXPECT_EQ(cal.MonthLength(5765, 6), 30);
  EXPECT_TRUE(cal.IsValidHebrew(29, 13, 5765));
  EXPECT_FALSE(cal.IsValidHebrew(1, 13, 5772));
  EXPECT_FALSE(cal.IsValidHebrew(30, 4, 5772));  // Tevet has 29 days
  EXPECT_FALSE(cal.IsValidHebrew(1, 1, 7001));
  EXPECT_FALSE(cal.IsValidHebrew(1, 1, 0));
  EXPECT_EQ(HebrewCalendar::WeekdayName(2), "שני"_he);
  EXPECT_EQ(HebrewCalendar::WeekdayName(7), "שבת"_he);
}

TEST(HebrewCalendar, GregorianRules) {
  struct Case {
    int d, m, y;
    bool valid;
  };
  // The accepted Gregorian range runs from 1 January of year 1 to 31 December 4000. Year 0, day 0
  // and month 13 are refused.
  const Case cases[] = {{29, 2, 1900, false}, {29, 2, 2000, true}, {29, 2, 2012, true},
                        {29, 2, 2100, false}, {28, 2, 2100, true}, {31, 4, 2012, false},
                        {31, 12, 4000, true}, {1, 1, 4001, false}, {1, 1, 1, true},
                        {1, 1, 0, false},     {0, 1, 2000, false}, {1, 13, 2000, false}};
  for (const Case& c : cases)
    EXPECT_EQ(HebrewCalendar::IsValidGregorian(c.d, c.m, c.y), c.valid)
        << c.d << "/" << c.m << "/" << c.y;
  EXPECT_EQ(HebrewCalendar::GregorianMonthLength(2012, 0), 0);
}

TEST(HebrewCalendar, StepsCrossMonthsYearsAndLeapMonths) {
  struct Case {
    DayMonthYear from;
    int n;
    DayMonthYear to;
  };
  // 5765 is a 383-day year, so stepping 383 days from 1 Tishrei lands exactly on the next 1
  // Tishrei, in both directions. In leap 5779, 30 Shevat (5) steps into Adar I (6).
  const Case hebrew[] = {
      {{29, 12, 5772}, 1, {1, 1, 5773}},
      {{1, 1, 5773}, -1, {29, 12, 5772}},
      {{30, 5, 5779}, 1, {1, 6, 5779}},
      {{30, 6, 5779}, 1, {1, 7, 5779}},
      {{1, 8, 5779}, -1, {29, 7, 5779}},
      {{29, 2, 5773}, 1, {1, 3, 5773}},
      {{1, 1, 5765}, 383, {1, 1, 5766}},
      {{1, 1, 5766}, -383, {1, 1, 5765}},
      {{21, 9, 5772}, 0, {21, 9, 5772}},
      // Stored unchecked: 30 Cheshvan of a year whose Cheshvan has 29 days.
      {{30, 2, 5773}, 1, {1, 3, 5773}},
      {{30, 2, 5773}, -1, {29, 2, 5773}},
  };
  HebrewCalendar& cal = Calendar();
  for (const Case& c : hebrew) {
    DayMonthYear d = c.from;
    cal.StepHebrew(d.day, d.month, d.year, c.n);
    EXPECT_EQ(d, c.to) << c.from.day << "/" << c.from.month << "/" << c.from.year << " + " << c.n;
  }
  const Case gregorian[] = {
      {{31, 12, 1999}, 1, {1, 1, 2000}}, {{1, 3, 2000}, -1, {29, 2, 2000}},
      {{1, 3, 1900}, -1, {28, 2, 1900}}, {{1, 1, 2000}, 366, {1, 1, 2001}},
      {{31, 2, 2001}, 1, {1, 3, 2001}},  // unchecked 31 February
  };
  for (const Case& c : gregorian) {
    DayMonthYear d = c.from;
    HebrewCalendar::StepGregorian(d.day, d.month, d.year, c.n);
    EXPECT_EQ(d, c.to) << c.from.day << "/" << c.from.month << "/" << c.from.year << " + " << c.n;
  }
}

TEST(HebrewCalendar, DifferencesAgreeWithSteps) {
  HebrewCalendar& cal = Calendar();
  const DayMonthYear start{15, 7, 5779};
  // Steps up to 48000 days in either direction must be undone exactly by HebrewDifference. The
  // difference is the first date minus the second, so swapping the arguments negates it.
  for (int n : {-48000, -1000, -330, -1, 0, 1, 29, 364, 48000}) {
    DayMonthYear d = start;
    cal.StepHebrew(d.day, d.month, d.year, n);
    EXPECT_EQ(cal.HebrewDifference(d, start), n);
    EXPECT_EQ(cal.HebrewDifference(start, d), -n);
    DayMonthYear g{22, 3, 2019};
    HebrewCalendar::StepGregorian(g.day, g.month, g.year, n);
    EXPECT_EQ(HebrewCalendar::GregorianDifference(g, {22, 3, 2019}), n);
  }
  // A date that does not exist, such as 30 Tevet or 29 February 1900, gives kInvalidDifference
  // instead of a count.
  EXPECT_EQ(cal.HebrewDifference({30, 4, 5772}, start), HebrewCalendar::kInvalidDifference);
  EXPECT_EQ(HebrewCalendar::GregorianDifference({29, 2, 1900}, {1, 1, 1900}),
            HebrewCalendar::kInvalidDifference);
}

// The date dialog's step buttons will hand the calendar whatever the fields hold: counts near
// the integer limits must neither overflow nor walk for minutes. A step that would end beyond
// the far years is refused; one that stays within them goes there and back exactly.
TEST(HebrewCalendar, FarOffStepsAreRefusedOrExactNeverOverflow) {
  struct Case {
    DayMonthYear gregorian, hebrew;
    int n;
    bool moves;
  };
  const Case cases[] = {
      {{1, 1, 2000}, {1, 1, 5760}, INT_MAX, false},
      {{1, 1, 2000}, {1, 1, 5760}, INT_MIN, false},
      {{1, 1, -1000000}, {1, 1, -1000000}, -1, false},
      {{31, 12, 1000000}, {29, 13, 1000000}, 1, false},  // the last days
      // An unchecked day first walks to an ordinary date; the jump after it is refused.
      {{30, 2, 2001}, {30, 2, 5773}, INT_MIN, false},
      {{1, 1, 2000}, {1, 1, 5760}, 300000000, true},  // about 820,000 years
      {{1, 1, 2000}, {1, 1, 5760}, -300000000, true},
      {{0, 1, 2000}, {0, 1, 5760}, INT_MIN, true},          // a day below the month counts down...
      {{INT_MIN, 1, 2000}, {INT_MIN, 1, 5760}, -1, false},  // ... to INT_MIN and no further
      {{1, INT_MIN, 2000}, {1, INT_MIN, 5760}, INT_MAX, true},
      {{INT_MAX, INT_MAX, 2000}, {INT_MAX, INT_MAX, 5760}, INT_MIN, true},
      {{1, 1, INT_MAX}, {1, 1, INT_MAX}, 1, false},
      {{1, 1, INT_MIN}, {1, 1, INT_MIN}, -1, false},
  };
  HebrewCalendar& cal = Calendar();
  // Builds the failure message, for example "1/1/2000 + 2147483647".
  auto text = [](const DayMonthYear& d, int n) {
    return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" + std::to_string(d.year) +
           " + " + std::to_string(n);
  };
  for (const Case& c : cases) {
    DayMonthYear g = c.gregorian, h = c.hebrew;
    HebrewCalendar::StepGregorian(g.day, g.month, g.year, c.n);
    cal.StepHebrew(h.day, h.month, h.year, c.n);
    // A refused step must leave all three fields untouched, and a moving step must change at least
    // one. After a move only the year is checked against ±kFarYear.
    EXPECT_EQ(g != c.gregorian, c.moves) << "gregorian " << text(c.gregorian, c.n);
    EXPECT_EQ(h != c.hebrew, c.moves) << "hebrew " << text(c.hebrew, c.n);
    if (c.moves) {
      for (const DayMonthYear& d : {g, h}) {
        EXPECT_LE(d.year, HebrewCalendar::kFarYear) << text(c.gregorian, c.n);
        EXPECT_GE(d.year, -HebrewCalendar::kFarYear) << text(c.gregorian, c.n);
      }
    }
  }
  // Round trips of hundreds of millions of days start on a leap day (29 February 2000) and on 30
  // Adar I, so any drift across leap days or leap months would show.
  for (const int n : {300000000, -300000000, 360000000}) {
    DayMonthYear g{29, 2, 2000};
    HebrewCalendar::StepGregorian(g.day, g.month, g.year, n);
    HebrewCalendar::StepGregorian(g.day, g.month, g.year, -n);
    EXPECT_EQ(g, (DayMonthYear{29, 2, 2000})) << n;
    DayMonthYear h{30, 6, 5779};
    cal.StepHebrew(h.day, h.month, h.year, n);
    cal.StepHebrew(h.day, h.month, h.year, -n);
    EXPECT_EQ(h, (DayMonthYear{30, 6, 5779})) << n;
  }
}

TEST(HebrewCalendar, FailedConversionsLeaveTheirArguments) {
  HebrewCalendar& cal = Calendar();
  int d = 29, m = 2, y = 1900;
  // 29 February 1900 does not exist, so the conversion fails and the in-out arguments must keep
  // their values.
  EXPECT_FALSE(cal.GregorianToHebrew(d, m, y));
  EXPECT_EQ((DayMonthYear{d, m, y}), (DayMonthYear{29, 2, 1900}));
  d = 30, m = 4, y = 5772;
  EXPECT_FALSE(cal.HebrewToGregorian(d, m, y));
  EXPECT_EQ((DayMonthYear{d, m, y}), (DayMonthYear{30, 4, 5772}));
  // A Hebrew date before the Gregorian years converts, but is not a valid Gregorian date.
  d = 1, m = 1, y = 3000;
  EXPECT_FALSE(cal.HebrewToGregorian(d, m, y));
  // A negative day is read as positive; the next conversion is not disturbed.
  d = -21, m = 9, y = 5772;
  // 21 Sivan 5772 is 11 June 2012. The conversion that follows, 16 September 2004 to 1 Tishrei
  // 5765, checks that nothing left over from the negative day affects later calls.
  EXPECT_TRUE(cal.HebrewToGregorian(d, m, y));
  EXPECT_EQ((DayMonthYear{d, m, y}), (DayMonthYear{11, 6, 2012}));
  d = 16, m = 9, y = 2004;
  EXPECT_TRUE(cal.GregorianToHebrew(d, m, y));
  EXPECT_EQ((DayMonthYear{d, m, y}), (DayMonthYear{1, 1, 5765}));
}

TEST(HebrewCalendar, DayAndYearNumerals) {
  const std::pair<int, std::string_view> days[] = {
      {1, "א"_he},     {9, "ט"_he},     {10, "י"_he}, {11, "י\"א"_he}, {15, "ט\"ו"_he},
      {16, "ט\"ז"_he}, {19, "י\"ט"_he}, {20, "כ"_he}, {21, "כ\"א"_he}, {30, "ל"_he},
  };
  // 15 and 16 are written with ט rather than the letters of 10 plus 5 or 6, and a single letter
  // carries no quotation mark.
  for (const auto& [day, text] : days)
    EXPECT_EQ(U(HebrewCalendar::DayNumeral(day)), U(text)) << day;
  // The thousands become a prefix letter with an apostrophe, so 5000 is that prefix alone. The
  // mark before the last letter appears only when there are tens or units, so 5700 and 5900 have
  // none.
  const std::pair<int, std::string_view> years[] = {
      {5772, "ה'תשע\"ב"_he}, {5770, "ה'תש\"ע"_he}, {5700, "ה'תש"_he},    {5715, "ה'תשט\"ו"_he},
      {5716, "ה'תשט\"ז"_he}, {5705, "ה'תש\"ה"_he}, {5580, "ה'תק\"פ"_he}, {5695, "ה'תרצ\"ה"_he},
      {5900, "ה'תתק"_he},    {5000, "ה'"_he},
  };
  for (const auto& [year, text] : years)
    EXPECT_EQ(U(HebrewCalendar::YearNumeral(year)), U(text)) << year;
}

TEST(HebrewCalendar, GematriaValues) {
  const struct {
    std::string_view text;
    bool skip;
    int value;
  } cases[] = {
      {"תשעב"_he, false, 772}, {"ה'תשעב"_he, false, 5},  {"  כא"_he, true, 21},
      {"  כא"_he, false, 0},   {"ךםןףץ"_he, false, 280}, {"יא7ב"_he, true, 11},
      {"", true, 0},           {"abc", true, 0},
  };
  // Final letter forms count like ordinary ones: 20 + 40 + 50 + 80 + 90 = 280. Reading stops at
  // the apostrophe, which gives 5 for the prefixed year, and at a digit. Leading blanks are passed
  // over only when skip is true, and give 0 otherwise.
  for (const auto& c : cases) EXPECT_EQ(GematriaValue(c.text, c.skip), c.value) << U(c.text);
}

}  // namespace
}  // namespace qv
