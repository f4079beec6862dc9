// Dates as typed: the three fields of the date dialog with their status line, and a date typed
// in one piece brought to its stored text.
#include "values/date_entry.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"

namespace qv {
namespace {

std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

TEST(ParseDateFields, ReadsHebrewAndGregorianFieldsAndSaysWhatIsWrong) {
  struct Case {
    const char *day, *month, *year;
    DateFieldsCode code;
    const char* status;  // nullptr: not compared
    int gregorianYear;   // of a valid date
  } const cases[] = {
      {"ט\"ו", "אדר ב", "תשע\"ט", DateFieldsCode::Hebrew, "22 / 3 / 2019", 2019},
      {" ט\"ו ", "אדר  ב", "ה'תשע\"ט", DateFieldsCode::Hebrew, "22 / 3 / 2019", 2019},
      {"29", "2", "23", DateFieldsCode::Invalid, "התאריך אינו חוקי", 0},
      {"5", "3", "45", DateFieldsCode::Gregorian, nullptr, 1945},
      {"1", "1", "40", DateFieldsCode::Gregorian, nullptr, 2040},
      {"1", "1", "1999", DateFieldsCode::Gregorian, nullptr, 1999},
      {"ה", "3", "5779", DateFieldsCode::Invalid, "תערובת של תאריך עברי ולועזי!!!", 0},
      {"!", "?", "-", DateFieldsCode::Invalid, "מבנה התאריך אינו תקין", 0},
      {"ל", "אייר", "תשפ\"ד", DateFieldsCode::Invalid, "התאריך אינו חוקי", 0},
      {"", " ", "", DateFieldsCode::Empty, "מלא יום חודש ושנה בעברית או לועזית", 0},
      {"1", "", "2000", DateFieldsCode::Incomplete, "השלם את נתוני התאריך", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.month + " " + c.year);
    const DateFields f =
        ParseDateFields(Utf8ToCp1255(c.day), Utf8ToCp1255(c.month), Utf8ToCp1255(c.year));
    EXPECT_EQ(f.code, c.code);
    if (c.status) {
      EXPECT_EQ(U(f.status), c.status);
    }
    EXPECT_EQ(f.Acceptable(), f.IsDate() || c.code == DateFieldsCode::Empty);
    if (f.IsDate()) {
      EXPECT_EQ(f.date.GregorianYear(), c.gregorianYear);
    }
  }
  // A Gregorian date's status is its Hebrew date with the weekday.
  EXPECT_EQ(U(ParseDateFields("22", "3", "2019").status), "יום שישי, ט\"ו אדר-ב, ה'תשע\"ט");
}

TEST(DateFields, AreFilledFromADateInEitherCalendar) {
  HebrewDate date;
  ASSERT_TRUE(date.ParseText("ט\"ו"_he, "אדר ב"_he, "תשע\"ט"_he));
  const DateFieldTexts hebrew = DateFieldsOf(date, true);
  EXPECT_EQ(U(hebrew.day + "|" + hebrew.month + "|" + hebrew.year), "ט\"ו|אדר-ב|תשע\"ט");
  EXPECT_EQ(DateFieldsOf(date, false), (DateFieldTexts{"22", "3", "2019"}));
  // Read back, the fields give the same date.
  EXPECT_EQ(ParseDateFields(hebrew.day, hebrew.month, hebrew.year).date, date);

  // An age typed on 31 January 2012: 28 July of the year before, age years back.
  const HebrewDate birth = BirthDateFromAge(40, 31, 1, 2012);
  EXPECT_EQ(DateFieldsOf(birth, false), (DateFieldTexts{"28", "7", "1971"}));
  EXPECT_EQ(DateFieldsOf(BirthDateFromAge(30, 5, 9, 2020), false),
            (DateFieldTexts{"5", "3", "1990"}));
  EXPECT_FALSE(BirthDateFromAge(0, 5, 9, 2020).IsValid());

  // A step back from 1 Tishrei reaches the last day of Elul of the year before.
  HebrewDate newYear(1, 1, 5780);
  newYear.AddDays(-1);
  EXPECT_EQ(U(newYear.FormatText(false, true, true, true)), "כ\"ט אלול, ה'תשע\"ט");
}

TEST(TypedDateToStored, AcceptsTheUsualWaysOfWritingADate) {
  const char* const example = "2019/03/22 | ט\"ו אדר-ב, תשע\"ט";
  struct Case {
    const char* typed;
    bool ok;
    const char* result;  // the stored text, or the status of a refusal
  } const cases[] = {
      {"ט\"ו אדר ב תשע\"ט", true, example},
      {"ט״ו אדר-ב תשע״ט", true, example},
      {"2019-03-22", true, example},
      {"22/3/2019", true, example},
      {"22/03/19", true, example},
      {"22.3.2019", true, example},
      {example, true, example},
      {"2019/03/22 | ט\"ו אדר-ב, תשע\"ט | ~", true, "2019/03/22 | ט\"ו אדר-ב, תשע\"ט | ~"},
      {"  ", true, ""},
      {"2023-02-29", false, "התאריך אינו חוקי"},
      {"ט\"ו אדר", false, "השלם את נתוני התאריך"},
      {"today", false, "מבנה התאריך אינו תקין"},
      {"22/3", false, "מבנה התאריך אינו תקין"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TypedDate d = TypedDateToStored(Utf8ToCp1255(c.typed));
    EXPECT_EQ(d.ok, c.ok);
    EXPECT_EQ(U(c.ok ? d.stored : d.status), c.result);
  }
}

}  // namespace
}  // namespace qv
