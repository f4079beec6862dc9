// Column types and values: type names, the stored encoding, stored and shown dates, ages and
// their filter bounds, status words, list sources, colours and the alarm condition.
#include "values/column_types.h"

#include <gtest/gtest.h>

#include <map>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "test_support.h"

namespace qv {
namespace {

// The _he literals are CP1255 bytes. U turns them into UTF-8 so that a failing comparison prints
// readable text.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// Builds a std::string vector so CP1255 literals can be compared with what ListItems returns.
std::vector<std::string> Strings(std::initializer_list<std::string_view> items) {
  return {items.begin(), items.end()};
}

// Today stands on a chosen day for the life of the object.
class ForcedToday {
 public:
  // Forces "today" for date and age code until the object is destroyed. The leading true switches
  // forcing on, and the default value set in the destructor switches it off, so later tests see
  // the real clock again.
  ForcedToday(int day, int month, int year) { SetForcedDate({true, day, month, year}); }
  ~ForcedToday() { SetForcedDate({}); }
};

// Builds a Gregorian date, failing the test if it is invalid, and returns its stored text. The
// inexact form appends " | ~".
std::string StoredOf(int day, int month, int year, bool inexact = false) {
  HebrewDate date;
  EXPECT_TRUE(date.SetDateChecked(day, month, year, false));
  return StoredDateText(date, inexact);
}

// Type names match without regard to case. "integer" reads as Numeric, and "TIME" is recognised
// text. NumList is a List with numericList set. Unknown or empty names fall back to Text with
// recognised false.
TEST(ColumnTypes, ParseTypeName) {
  struct Case {
    std::string_view name;
    BaseType base;
    SpecialType special;
    bool numericList, recognised;
  };
  const Case cases[] = {
      {"text", BaseType::Text, SpecialType::None, false, true},
      {"TIME", BaseType::Text, SpecialType::None, false, true},
      {"Numeric", BaseType::Numeric, SpecialType::None, false, true},
      {"integer", BaseType::Numeric, SpecialType::None, false, true},
      {"Date", BaseType::Special, SpecialType::Date, false, true},
      {"DATE", BaseType::Special, SpecialType::Date, false, true},
      {"alarm", BaseType::Special, SpecialType::Alarm, false, true},
      {"Age", BaseType::Special, SpecialType::Age, false, true},
      {"pref", BaseType::Special, SpecialType::Preferences, false, true},
      {"Preferences", BaseType::Special, SpecialType::Preferences, false, true},
      {"list", BaseType::List, SpecialType::None, false, true},
      {"NumList", BaseType::List, SpecialType::None, true, true},
      {"sqllist", BaseType::SqlList, SpecialType::None, false, true},
      {"datetime", BaseType::Text, SpecialType::None, false, false},
      {"", BaseType::Text, SpecialType::None, false, false},
  };
  for (const Case& c : cases) {
    const ColumnType t = ParseTypeName(c.name);
    EXPECT_EQ(t.base, c.base) << c.name;
    EXPECT_EQ(t.special, c.special) << c.name;
    EXPECT_EQ(t.numericList, c.numericList) << c.name;
    EXPECT_EQ(t.recognised, c.recognised) << c.name;
  }
  // These enumerator values are fixed, so reordering either enum fails here.
  EXPECT_EQ(static_cast<int>(SpecialType::Alarm), 9);
  EXPECT_EQ(static_cast<int>(BaseType::SqlList), 5);
}

// TypeName gives each type the one name the tables command prints, and that name reads back as
// the same type; other spellings and unknown names are written the one way.
TEST(ColumnTypes, TypeNameIsTheInverseOfParseTypeName) {
  struct Case {
    std::string_view read, written;
  };
  const Case cases[] = {
      {"text", "text"},        {"TIME", "text"},   {"numeric", "numeric"}, {"Integer", "numeric"},
      {"date", "date"},        {"alarm", "alarm"}, {"AGE", "age"},         {"pref", "pref"},
      {"Preferences", "pref"}, {"list", "list"},   {"numlist", "numlist"}, {"SqlList", "sqllist"},
      {"datetime", "text"},
  };
  for (const Case& c : cases) {
    const ColumnType t = ParseTypeName(c.read);
    EXPECT_EQ(TypeName(t), c.written) << c.read;
    const ColumnType back = ParseTypeName(TypeName(t));
    EXPECT_EQ(back.base, t.base) << c.read;
    EXPECT_EQ(back.special, t.special) << c.read;
    EXPECT_EQ(back.numericList, t.numericList) << c.read;
  }
  // A Special type with no special kind gets the name "special", which no read case above
  // produces.
  EXPECT_EQ(TypeName({BaseType::Special, SpecialType::None}), "special");
}

TEST(ColumnTypes, StoredEncodingRoundTrips) {
  struct Case {
    std::string_view plain, stored, singleLine;
  };
  // An apostrophe is stored as ^, a double quote as ^^, and a CRLF or a lone LF as <>. Single-line
  // display turns <> into "  |  ".
  const Case cases[] = {
      {"it's", "it^s", "it's"},
      {"say \"hi\"", "say ^^hi^^", "say \"hi\""},
      {"one\r\ntwo's", "one<>two^s", "one  |  two's"},
      {"one\ntwo", "one<>two", "one  |  two"},  // a Linux edit box's line break
      {"כ\"א סיון"_he, "כ^^א סיון"_he, "כ\"א סיון"_he},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeForStorage(c.plain), c.stored) << U(c.plain);
    EXPECT_EQ(DecodeForDisplay(c.stored, false), c.singleLine) << U(c.plain);
  }
  // With multiLine true, <> becomes CRLF again.
  EXPECT_EQ(DecodeForDisplay("one<>two^s", true), "one\r\ntwo's");
}

TEST(ColumnTypes, TrimValue) {
  // Whitespace and control characters at the end are removed, but a leading control character
  // stays, as "\x01x" shows; inner spaces are kept.
  EXPECT_EQ(TrimValue(" \t\r\n abc \x01\x1f\r\n"), "abc");
  EXPECT_EQ(TrimValue("  a b  "), "a b");
  EXPECT_EQ(TrimValue("שלום"_he), "שלום"_he);  // bytes above 0x7F are not control characters
  EXPECT_EQ(TrimValue("\x01x"), "\x01x");
  EXPECT_EQ(TrimValue(" \t "), "");
}

TEST(ColumnTypes, StoredDateTexts) {
  struct Case {
    int d, m, y;
    bool inexact;
    std::string_view text;
  };
  // The stored form is "YYYY/MM/DD | " followed by the Hebrew date, with " | ~" added for an
  // inexact date. The year-1820 case shows the thousands letter added to years outside one range.
  const Case cases[] = {
      {11, 6, 2012, false, "2012/06/11 | כ\"א סיון, תשע\"ב"_he},
      {11, 6, 2012, true, "2012/06/11 | כ\"א סיון, תשע\"ב | ~"_he},
      {1, 3, 1935, false, "1935/03/01 | כ\"ו אדר-א, תרצ\"ה"_he},
      {5, 5, 1820, false, "1820/05/05 | כ\"א אייר, ה'תק\"פ"_he},
      {11, 9, 1999, false, "1999/09/11 | א תשרי, תש\"ס"_he},
      {21, 9, 2039, false, "2039/09/21 | ג תשרי, ה'תת"_he},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U(StoredOf(c.d, c.m, c.y, c.inexact)), U(c.text)) << c.d << "/" << c.m << "/" << c.y;
  EXPECT_EQ(EncodeForStorage(StoredOf(11, 6, 2012)), "2012/06/11 | כ^^א סיון, תשע^^ב"_he);
  // A day that does not exist, or a date marked invalid, stores as an empty string.
  EXPECT_EQ(StoredDateText(HebrewDate(30, 4, 5772), false), "");  // no such day
  HebrewDate invalid;
  invalid.invalid = true;
  EXPECT_EQ(StoredDateText(invalid, false), "");
}

TEST(ColumnTypes, StoredDateTextsSortAsStringsByDate) {
  HebrewDate date;
  ASSERT_TRUE(date.SetDateChecked(1, 1, 1800, false));
  std::string previous = StoredDateText(date, true);
  // Walks one day at a time from 1/1/1800 to 31/12/2200, as the final check confirms. Each day's
  // exact text must sort above the day before's inexact text and below its own inexact text, so
  // plain string order is date order, with an estimate after the exact date of the same day.
  for (int i = 0; i < 146461; ++i) {
    ++date;
    const std::string exact = StoredDateText(date, false);
    const std::string inexact = StoredDateText(date, true);
    ASSERT_LT(previous, exact) << U(exact);
    ASSERT_LT(exact, inexact) << U(exact);
    previous = inexact;
  }
  EXPECT_EQ(previous.substr(0, 10), "2200/12/31");
}

TEST(ColumnTypes, DisplayTextOfDates) {
  const std::string exact = StoredOf(11, 6, 2012);
  const std::string inexactInDatabase = EncodeForStorage(StoredOf(11, 6, 2012, true));
  for (SpecialType type : {SpecialType::Date, SpecialType::Alarm}) {
    SetShowHebrewDates(true);
    EXPECT_EQ(U(DisplayText(exact, type)), U("כ\"א סיון, תשע\"ב"_he));
    EXPECT_EQ(U(DisplayText(inexactInDatabase, type)), U("כ\"א סיון, תשע\"ב"_he));
    EXPECT_EQ(U(DisplayText("2012/06/11 |  ט\"ו שבט  | ~"_he, type)), U("ט\"ו שבט"_he));
    EXPECT_EQ(DisplayText("2012/06/11", type), "???");
    EXPECT_EQ(DisplayText("  \r\n", type), "");
    SetShowHebrewDates(false);
    EXPECT_EQ(DisplayText(inexactInDatabase, type), "11-6-2012");
    EXPECT_EQ(DisplayText("2012/6", type), "???");
    EXPECT_EQ(DisplayText("", type), "");
  }
  // Whether Hebrew dates are shown is global state, so it is restored for later tests.
  SetShowHebrewDates(true);
}

TEST(ColumnTypes, DisplayTextOfAgesAndPreferences) {
  ForcedToday today(11, 6, 2012);
  struct Case {
    std::string_view stored, shown;
  };
  const Case ages[] = {
      {"1980/06/12 | x", "31"},  // birthday tomorrow
      {"1980/06/11 | x", "32"},  // birthday today
      {"1980/07/01", "31"},         {"1980/05/30 | x | ~", "32~"}, {"1913/06/12", "98"},
      {"1913/06/11", "מלידה"_he},   {"1900/01/01", "מלידה"_he},    {"born", "???"},
      {"-2147483648/01/01", "???"}, {"1980/13/01", "???"},         {"", ""},
  };
  for (const Case& c : ages)
    EXPECT_EQ(U(DisplayText(c.stored, SpecialType::Age)), U(c.shown)) << c.stored;
  // Preferences display a count: an empty value gives 0, and three $-led entries give 3. Any type
  // without a display rule gives an empty string.
  EXPECT_EQ(DisplayText("", SpecialType::Preferences), "0");
  EXPECT_EQ(DisplayText("$a$b$c", SpecialType::Preferences), "3");
  EXPECT_EQ(DisplayText("$Eda2=1$Eda=2", SpecialType::Preferences), "1");
  EXPECT_EQ(DisplayText("anything", SpecialType::None), "");
}

// The bounds against a plain walk over every birth date: for each age, its first and last day.
TEST(ColumnTypes, AgeBoundsAreTheFirstAndLastBirthDatesOfEachAge) {
  for (const DayMonthYear& t : {DayMonthYear{11, 6, 2012}, DayMonthYear{29, 2, 2012},
                                DayMonthYear{1, 3, 2013}, DayMonthYear{31, 12, 2011}}) {
    SCOPED_TRACE(std::to_string(t.day) + "/" + std::to_string(t.month) + "/" +
                 std::to_string(t.year));
    ForcedToday today(t.day, t.month, t.year);
    std::map<int, DayMonthYear> first, last;
    // Starting 122 years back means age 120 begins inside the walk, so first[120] really is its
    // earliest birth date.
    DayMonthYear b{1, 1, t.year - 122};
    while (!(b == t)) {
      const int age = AgeInYears(b.day, b.month, b.year);
      if (!first.count(age)) first[age] = b;
      last[age] = b;
      HebrewCalendar::StepGregorian(b.day, b.month, b.year, 1);
    }
    // For age a, the true bound is the exact text of the earliest birth date giving that age. The
    // false bound is the inexact text of the latest one, so an estimated date on that last day
    // still compares at or below it. Ages outside 1 to 120 give empty bounds.
    for (int a = 1; a <= 120; ++a) {
      ASSERT_EQ(U(AgeBoundText(a, true)), U(StoredOf(first[a].day, first[a].month, first[a].year)))
          << a;
      ASSERT_EQ(U(AgeBoundText(a, false)),
                U(StoredOf(last[a].day, last[a].month, last[a].year, true)))
          << a;
    }
    for (int a : {-1, 0, 121}) {
      EXPECT_EQ(AgeBoundText(a, true), "") << a;
      EXPECT_EQ(AgeBoundText(a, false), "") << a;
    }
  }
}

TEST(ColumnTypes, AgeBoundsSelectTheRightPeopleByStringComparison) {
  ForcedToday today(11, 6, 2012);
  // "from age 30": the birth date is at most the bound; "up to age 30": at least the bound.
  const std::string from30 = AgeBoundText(30, false), upTo30 = AgeBoundText(30, true);
  EXPECT_LE(StoredOf(11, 6, 1982, true), from30);  // thirty today, an estimated birth date
  EXPECT_GT(StoredOf(12, 6, 1982), from30);        // thirty tomorrow
  EXPECT_GE(StoredOf(12, 6, 1981), upTo30);        // thirty-one tomorrow
  EXPECT_LT(StoredOf(11, 6, 1981), upTo30);        // thirty-one today
}

TEST(ColumnTypes, StatusWordsAreReplacedAsWholeValuesOnly) {
  const std::pair<std::string_view, std::string_view> pairs[] = {
      {"נשוי"_he, "נשואה"_he}, {"רווק"_he, "רווקה"_he},     {"אלמן"_he, "אלמנה"_he},
      {"גרוש"_he, "גרושה"_he}, {"מסורתי"_he, "מסורתית"_he}, {"דתי"_he, "דתיה"_he},
      {"חרדי"_he, "חרדית"_he}, {"פרוד"_he, "פרודה"_he},
  };
  // Each word maps to its pair only when it is the whole value. Converting a word that is already
  // in the target form leaves it as is; a trailing space or an extra word blocks the swap.
  for (const auto& [male, female] : pairs) {
    EXPECT_EQ(U(MaleToFemale(male)), U(female));
    EXPECT_EQ(U(FemaleToMale(female)), U(male));
    EXPECT_EQ(U(FemaleToMale(male)), U(male));
  }
  EXPECT_EQ(U(FemaleToMale("נשואה "_he)), U("נשואה "_he));
  EXPECT_EQ(U(MaleToFemale("לא נשוי"_he)), U("לא נשוי"_he));
}

TEST(ColumnTypes, ListItemsFromTextWithTheSeparator) {
  const std::string list = std::string("א|ב||--------|ג"_he);
  // Items split on '|' and empty items are dropped. With true, the dashed item ends the list. With
  // false, the dashed item is kept as an item.
  EXPECT_EQ(ListItems(list, nullptr, true), Strings({"א"_he, "ב"_he}));
  EXPECT_EQ(ListItems(list, nullptr, false), Strings({"א"_he, "ב"_he, "--------", "ג"_he}));
  // Without a database, a select statement is just one plain item.
  EXPECT_EQ(ListItems("select name from t", nullptr, false),
            (std::vector<std::string>{"select name from t"}));
  // The leading true adds an empty first item, and the last true turns the status words into their
  // other form; "x" is kept.
  EXPECT_EQ(DropDownItems("נשוי|רווק|x"_he, nullptr, false, true),
            Strings({"", "נשואה"_he, "רווקה"_he, "x"}));
  std::string many;
  for (int i = 0; i < 10005; ++i) many += "x|";
  // 10005 items are cut to 10000.
  EXPECT_EQ(ListItems(many, nullptr, false).size(), 10000u);
}

TEST(ColumnTypes, ListItemsRunQueries) {
  test::FakeUI ui;
  test::TempDir dir;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "list.db"));
  ASSERT_TRUE(db.Execute("create table t (rowid integer primary key, star, name, family, crtime);" +
                         std::string("insert into t values (1, 0, 'דוד', 'כהן', 5);"_he) +
                         "insert into t values (2, 1, 'it^s<>x', '', 6);"));
  // A lowercase "select" item runs against db. Each row becomes its values decoded for display and
  // joined by single spaces, leaving out rowid, star and crtime; the empty family leaves a
  // trailing space. "SELECT nothing" stays a plain item and raises no message.
  const auto items = ListItems(
      "select * from t order by rowid|Sunday|SELECT nothing|select * from missing", &db, false);
  EXPECT_EQ(items, Strings({"דוד כהן"_he, "it's  |  x ", "Sunday", "SELECT nothing"}));
  // QueryListItems does not split a result on '|'.
  EXPECT_EQ(QueryListItems("select name || '|' || family from t where rowid = 1", db),
            Strings({"דוד|כהן"_he}));
  // A list query that fails gives no items and is told.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("no such table: missing"), std::string::npos);
}

TEST(ColumnTypes, Colours) {
  // "r,g,b" packs as r | g<<8 | b<<16. Components are clamped to 0..255, so 300 becomes 0xFF and
  // -5 becomes 0. Fewer than three parts, or an empty string, give 0.
  EXPECT_EQ(ParseColour("255,0,0"), 0xFFu);
  EXPECT_EQ(ParseColour("0,128,255"), 0xFF8000u);
  EXPECT_EQ(ParseColour(" 1, 2, 3"), 0x030201u);
  EXPECT_EQ(ParseColour("300,-5,7"), 0x0700FFu);
  EXPECT_EQ(ParseColour("1,2"), 0u);
  EXPECT_EQ(ParseColour(""), 0u);
  // Blends the given percent of the way from the first colour to the second, truncating. So 10
  // toward 11 at 50 stays 10, and 12.5 becomes 12. The percent is clamped to 0..100, and an
  // unreadable first colour counts as black.
  EXPECT_EQ(BlendColours("0,0,0", "200,100,50", 50), "100,50,25");
  EXPECT_EQ(BlendColours("10,10,10", "11,11,11", 50), "10,10,10");
  EXPECT_EQ(BlendColours("0,0,0", "200,100,50", 150), "200,100,50");
  EXPECT_EQ(BlendColours("0,0,0", "200,100,50", -5), "0,0,0");
  EXPECT_EQ(BlendColours("bad", "200,100,50", 25), "50,25,12");
}

TEST(ColumnTypes, AlarmConditionUsesTodayOrTheForcedDate) {
  ForcedToday today(11, 6, 2012);
  // The due text is today's date in storage encoding and inexact form, so every alarm dated today,
  // exact or estimated, compares at or below it.
  EXPECT_EQ(AlarmDueText(), "2012/06/11 | כ^^א סיון, תשע^^ב | ~"_he);
  // The "<> ''" test keeps rows with no alarm out. Several columns are joined with "and", and no
  // columns give an empty condition.
  EXPECT_EQ(AlarmConditionText("Alarm1"),
            std::string("Alarm1<='") + std::string(AlarmDueText()) + "' and Alarm1 <> ''");
  EXPECT_EQ(AlarmConditionText(std::vector<std::string>{"A", "B"}),
            AlarmConditionText("A") + " and " + AlarmConditionText("B"));
  EXPECT_EQ(AlarmConditionText(std::vector<std::string>{}), "");
  // Due today or earlier, whether exact or estimated; not tomorrow.
  EXPECT_LE(EncodeForStorage(StoredOf(11, 6, 2012, true)), AlarmDueText());
  EXPECT_GT(EncodeForStorage(StoredOf(12, 6, 2012)), AlarmDueText());
}

TEST(ColumnTypes, CreationDateDefault) {
  // Only the exact "<CRDATE>" expands to today's stored date; with a trailing space or any other
  // text, the value is returned unchanged.
  EXPECT_EQ(ExpandDefault("<CRDATE>"), TodayStoredText());
  EXPECT_EQ(TodayStoredText(), StoredDateText(HebrewDate::FromClock(), false));
  EXPECT_EQ(ExpandDefault("<CRDATE> "), "<CRDATE> ");
  EXPECT_EQ(ExpandDefault("abc"), "abc");
}

}  // namespace
}  // namespace qv
