// Dates as typed: the three fields of the date dialog with their status line, and a date typed
// in one piece brought to its stored text.
#include "values/date_entry.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"
#include "values/column_types.h"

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
      {"1", "1", "7", DateFieldsCode::Gregorian, nullptr, 2007},
      // Only a year of one or two digits is completed; one that cannot be read back as the
      // same date (shown in either calendar) is refused, and so is junk after a number.
      {"16", "3", "0040", DateFieldsCode::Invalid, "התאריך אינו חוקי", 0},
      {"22", "3", "201", DateFieldsCode::Invalid, "התאריך אינו חוקי", 0},
      {"22", "3", "201>", DateFieldsCode::Invalid, "מבנה התאריך אינו תקין", 0},
      {"22", "3x", "2019", DateFieldsCode::Invalid, "מבנה התאריך אינו תקין", 0},
      {"ט\"ז", "ניסן", "תתתתתתתתתר", DateFieldsCode::Invalid, "התאריך אינו חוקי", 0},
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

// The date dialog's buttons, worked on its fields: in the calendar the fields are typed in, or
// in the shown calendar while they hold no date.
class DateEntryTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetShowHebrewDates(true);
    SetForcedDate({});
  }
  static DateEntry Typed(const char* day, const char* month, const char* year) {
    DateEntry entry;
    entry.fields = {Utf8ToCp1255(day), Utf8ToCp1255(month), Utf8ToCp1255(year)};
    return entry;
  }
  static std::string Shown(const DateEntry& entry) {
    return U(entry.fields.day + "|" + entry.fields.month + "|" + entry.fields.year);
  }
};

TEST_F(DateEntryTest, StepsAndSwitchesAValidDateInItsOwnCalendar) {
  struct Case {
    const char *day, *month, *year;
    int days;           // 0: switch the calendar
    const char* after;  // nullptr: not a date, nothing changes
  } const cases[] = {
      {"א", "תשרי", "תש\"פ", -1, "כ\"ט|אלול|תשע\"ט"},
      {"28", "2", "2019", 1, "1|3|2019"},
      {"31", "12", "19", 365, "30|12|2020"},
      {"ט\"ו", "אדר ב", "תשע\"ט", 7, "כ\"ב|אדר-ב|תשע\"ט"},
      {"ט\"ו", "אדר ב", "תשע\"ט", 0, "22|3|2019"},
      {"22", "3", "2019", 0, "ט\"ו|אדר-ב|תשע\"ט"},
      {"29", "2", "2023", 1, nullptr},
      {"0", "3", "2019", 1, nullptr},
      {"", "3", "2019", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.month + " " + c.year);
    DateEntry entry = Typed(c.day, c.month, c.year);
    entry.age = "5";
    const std::string before = Shown(entry);
    const bool acted = c.days ? entry.Step(c.days) : entry.SwitchCalendar();
    EXPECT_EQ(acted, c.after != nullptr);
    EXPECT_EQ(Shown(entry), c.after ? c.after : before);
    EXPECT_EQ(entry.age.empty(), c.after && c.days);  // a step clears the age
  }
}

TEST_F(DateEntryTest, TodayAndAgeFillTheCurrentCalendar) {
  SetForcedDate({true, 31, 1, 2012});
  const HebrewDate today = Today().date;
  for (const bool showHebrew : {true, false}) {
    SCOPED_TRACE(showHebrew);
    SetShowHebrewDates(showHebrew);
    // Empty fields take the shown calendar; a typed date keeps its own.
    DateEntry entry;
    entry.SetToday(today);
    EXPECT_EQ(Shown(entry), showHebrew ? "ז|שבט|תשע\"ב" : "31|1|2012");
    entry = Typed("1", "1", "2000");
    entry.SetToday(today);
    EXPECT_EQ(Shown(entry), "31|1|2012");

    entry = DateEntry();
    EXPECT_TRUE(entry.TypeAge("40"));
    EXPECT_EQ(Shown(entry), showHebrew ? "ו|אב|תשל\"א" : "28|7|1971");
    EXPECT_TRUE(entry.inexact);
    EXPECT_EQ(entry.age, "40");
  }
  // An age that is not a whole number above 0 keeps the fields.
  for (const char* age : {"0", "abc", "", "-3"}) {
    DateEntry entry = Typed("1", "1", "2000");
    EXPECT_FALSE(entry.TypeAge(age)) << age;
    EXPECT_EQ(Shown(entry), "1|1|2000");
    EXPECT_FALSE(entry.inexact);
  }
}

TEST_F(DateEntryTest, LoadsAStoredValueAndGivesTheResult) {
  const std::string stored(Utf8ToCp1255("2019/03/22 | ט\"ו אדר-ב, תשע\"ט"));
  DateEntry entry;
  entry.Load(stored + " | ~");
  EXPECT_EQ(Shown(entry), "ט\"ו|אדר-ב|תשע\"ט");
  EXPECT_TRUE(entry.inexact);
  EXPECT_EQ(entry.Result(), stored + " | ~");
  entry.inexact = false;
  EXPECT_EQ(entry.Result(), stored);
  SetShowHebrewDates(false);
  entry = DateEntry();
  entry.Load(stored);
  EXPECT_EQ(Shown(entry), "22|3|2019");
  EXPECT_FALSE(entry.inexact);
  // A value that does not read leaves the fields empty; empty fields give an empty result.
  for (const char* value : {"", "???", "2019/02/30 | ~"}) {
    entry = DateEntry();
    entry.Load(value);
    EXPECT_EQ(Shown(entry), "||") << value;
    EXPECT_EQ(entry.Result(), "") << value;
  }
  EXPECT_EQ(Typed("1", "", "2000").Result(), std::nullopt);
  EXPECT_EQ(Typed("29", "2", "2023").Result(), std::nullopt);

  // A stored year below 100 comes back as itself, in either calendar, and is refused rather
  // than read as this century's.
  for (const bool showHebrew : {true, false}) {
    SetShowHebrewDates(showHebrew);
    entry = DateEntry();
    entry.Load("0040/03/16 | x");
    EXPECT_EQ(Shown(entry), "16|3|0040");
    EXPECT_EQ(entry.Result(), std::nullopt);
  }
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
      {"0040/03/16 | ט\"ז ניסן, ג'תת", false, "התאריך אינו חוקי"},  // not 2040
      {"22/3/201", false, "התאריך אינו חוקי"},
      {"22/3/201>", false, "מבנה התאריך אינו תקין"},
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
