// HebrewDate: parsing typed Hebrew dates, formatting, conversion, stepping; Today and the
// forced date.
#include "values/hebrew_date.h"

#include <gtest/gtest.h>

#include <climits>

#include "foundation/text_codec.h"

namespace qv {
namespace {

std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

TEST(HebrewDate, ParseTextReadsTypedDates) {
  struct Case {
    std::string_view day, month, year;
    int d, m, y;  // 0: the text is refused
  };
  const Case cases[] = {
      {"כ\"א"_he, "סיון"_he, "ה'תשע\"ב"_he, 21, 9, 5772},
      {"כא"_he, "סיון"_he, "תשעב"_he, 21, 9, 5772},
      {" כ״א"_he, "סיון"_he, " ה׳תשע״ב"_he, 21, 9, 5772},  // Hebrew marks, leading blanks
      {"ט\"ו"_he, "אדר ב"_he, "תשע\"ט"_he, 15, 7, 5779},
      {"ט\"ו"_he, "אדר  א"_he, "תשע\"ט"_he, 15, 6, 5779},
      {"ט\"ו"_he, "אדר-ב"_he, "תשעט"_he, 15, 7, 5779},
      {"א"_he, "חשוון"_he, "תשעג"_he, 1, 2, 5773},
      {"א"_he, "כסליו"_he, "תשעג"_he, 1, 3, 5773},
      {"ה"_he, "איר"_he, "תשח"_he, 5, 9, 5708},       // a leap year: Iyar is month 9
      {"ט\"ו"_he, "אדר"_he, "תשע\"ט"_he, 0, 0, 0},    // a leap year has no plain Adar
      {"ט\"ו"_he, "אדר ב"_he, "תשע\"ב"_he, 0, 0, 0},  // and a common year no Adar II
      {"ל"_he, "טבת"_he, "תשעב"_he, 0, 0, 0},         // Tevet has 29 days
      {"ל"_he, "חשון"_he, "תשעג"_he, 0, 0, 0},        // so has Cheshvan of a deficient year
      {"ל"_he, "חשון"_he, "תשפ"_he, 30, 2, 5780},     // but not of a complete one
      {""_he, "סיון"_he, "תשעב"_he, 0, 0, 0},
      {"א"_he, "סיון"_he, ""_he, 0, 0, 0},
      {"א"_he, "סיון"_he, "2012", 0, 0, 0},
      {"א"_he, "סיוון"_he, "תשעב"_he, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U(c.day) + " " + U(c.month) + " " + U(c.year));
    HebrewDate date;
    const bool ok = date.ParseText(c.day, c.month, c.year);
    EXPECT_EQ(ok, c.d != 0);
    EXPECT_EQ(date.IsValid(), c.d != 0);
    if (ok) {
      EXPECT_EQ(date.day, c.d);
      EXPECT_EQ(date.month, c.m);
      EXPECT_EQ(date.year, c.y);
    }
  }
}

TEST(HebrewDate, FormatText) {
  HebrewDate date;
  ASSERT_TRUE(date.SetDateChecked(11, 6, 2012, false));  // a Monday
  EXPECT_EQ(U(date.FormatText(true, true, true, true)), U("יום שני, כ\"א סיון, ה'תשע\"ב"_he));
  EXPECT_EQ(U(date.FormatText(false, true, true, true)), U("כ\"א סיון, ה'תשע\"ב"_he));
  EXPECT_EQ(U(date.FormatText(false, false, true, true)), U("כ\"א סיון"_he));
  EXPECT_EQ(U(date.FormatText(false, true, true, false)), U("סיון, ה'תשע\"ב"_he));
  EXPECT_EQ(U(date.FormatText(true, false, false, false)), U("יום שני"_he));
  date.invalid = true;
  EXPECT_EQ(date.FormatText(true, true, true, true), "ERROR");
  EXPECT_EQ(HebrewDate(0, 9, 5772).FormatText(true, true, true, true), "ERROR");
}

TEST(HebrewDate, SettingAndConvertingBack) {
  HebrewDate date;
  EXPECT_TRUE(date.IsValid());  // 1/1/1
  ASSERT_TRUE(date.SetDateChecked(11, 6, 2012, false));
  EXPECT_EQ(date.Compare(HebrewDate(21, 9, 5772)), 0);
  EXPECT_EQ(date.GregorianText(), "11/6/2012");
  EXPECT_EQ(date.GregorianYear(), 2012);

  EXPECT_FALSE(date.SetDateChecked(29, 2, 2023, false));
  EXPECT_TRUE(date.invalid);
  EXPECT_EQ(date.day, 21);  // the fields stay
  date.SetDate(1, 1, 5765, true);
  EXPECT_TRUE(date.IsValid());
  EXPECT_EQ(date.GregorianText(), "16/9/2004");

  // A Hebrew date is stored unchecked; one that does not exist has no Gregorian date.
  date.SetDate(30, 4, 5772, true);
  EXPECT_TRUE(date.IsValid());
  const GregorianDate none = date.ToGregorian();
  EXPECT_EQ(none.day + none.month + none.year, 0);
  EXPECT_EQ(date.GregorianText(), "0/0/0");
}

TEST(HebrewDate, AddDaysAndOrder) {
  HebrewDate date(29, 12, 5772);
  ++date;
  EXPECT_EQ(date, HebrewDate(1, 1, 5773));
  date -= 1;
  EXPECT_EQ(date, HebrewDate(29, 12, 5772));
  date.AddDays(-365 * 100);
  EXPECT_EQ(date.GregorianText(), "11/10/1912");

  HebrewDate far(1, 1, INT_MAX - 1);  // unchecked: stepping leaves it rather than overflowing
  far.AddDays(800);
  EXPECT_EQ(far.year, INT_MAX - 1);

  HebrewDate withTime(5, 5, 5772);
  withTime.hour = 13;
  EXPECT_EQ(withTime.Compare(HebrewDate(5, 5, 5772)), 0);
  EXPECT_LT(HebrewDate(30, 13, 5771), HebrewDate(1, 1, 5772));
  EXPECT_LT(HebrewDate(29, 6, 5779), HebrewDate(1, 7, 5779));
  EXPECT_GT(HebrewDate(2, 1, 5772).Compare(HebrewDate(1, 1, 5772)), 0);
}

TEST(Today, FollowsTheForcedDateAndReturnsToTheClock) {
  SetForcedDate({true, 31, 1, 2012});
  EXPECT_EQ(Today().date, HebrewDate(7, 5, 5772));
  EXPECT_EQ(Today().gregorianDay, 31);
  EXPECT_EQ(Today().gregorianMonth, 1);
  EXPECT_EQ(Today().gregorianYear, 2012);

  // A forced day that does not exist (typed half-way) leaves Today as it was.
  SetForcedDate({true, 31, 2, 2012});
  EXPECT_EQ(Today().date, HebrewDate(7, 5, 5772));

  SetForcedDate({});
  const HebrewDate now = HebrewDate::FromClock();
  ASSERT_TRUE(now.IsValid());
  EXPECT_EQ(Today().date, now);
  EXPECT_EQ(Today().gregorianYear, now.GregorianYear());
  EXPECT_EQ(Today().gregorianDay, now.GregorianDay());
}

}  // namespace
}  // namespace qv
