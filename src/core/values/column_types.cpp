// Column types and values: what each type stores and shows, and the helpers around values.
#include "values/column_types.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"

namespace qv {

// Matches the lower-cased name against fixed groups, so several names share one type: "Integer"
// gives Numeric and "time" gives Text. TypeName then writes them back as "numeric" and "text", so
// reading a name and writing it again does not keep the spelling.
ColumnType ParseTypeName(std::string_view typeName) {
  const std::string name = ToLowerAscii(typeName);
  ColumnType t;
  // Every branch but the last keeps this true; an unknown name still gets a usable Text type, but
  // with recognised cleared.
  t.recognised = true;
  if (name == "text" || name == "time") {
    t.base = BaseType::Text;
  } else if (name == "numeric" || name == "integer") {
    t.base = BaseType::Numeric;
  } else if (name == "date" || name == "alarm" || name == "age" || name == "pref" ||
             name == "preferences") {
    t.base = BaseType::Special;
    // The last arm is reached only by "pref" or "preferences", since the enclosing test admits
    // just these five names.
    t.special = name == "date"    ? SpecialType::Date
                : name == "alarm" ? SpecialType::Alarm
                : name == "age"   ? SpecialType::Age
                                  : SpecialType::Preferences;
  } else if (name == "list" || name == "numlist") {
    t.base = BaseType::List;
    t.numericList = name == "numlist";
  } else if (name == "sqllist") {
    t.base = BaseType::SqlList;
  } else {
    t.base = BaseType::Text;
    t.recognised = false;
  }
  return t;
}

std::string_view TypeName(const ColumnType& type) {
  switch (type.base) {
    case BaseType::Numeric:
      return "numeric";
    case BaseType::Special:
      switch (type.special) {
        case SpecialType::Date:
          return "date";
        case SpecialType::Alarm:
          return "alarm";
        case SpecialType::Age:
          return "age";
        case SpecialType::Preferences:
          return "pref";
        case SpecialType::None:
          break;
      }
      return "special";
    case BaseType::List:
      return type.numericList ? "numlist" : "list";
    case BaseType::SqlList:
      return "sqllist";
    case BaseType::Text:
      break;
  }
  return "text";
}

std::string TrimValue(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end &&
         (text[begin] == ' ' || text[begin] == '\t' || text[begin] == '\r' || text[begin] == '\n'))
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) < '!') --end;
  return std::string(text.substr(begin, end - begin));
}

namespace {

// Process-wide switch that DisplayText reads on every call; only SetShowHebrewDates changes it.
bool g_showHebrewDates = true;

// Reads "%d/%d/%d" at the start of a stored date text; false unless all three numbers come.
bool ReadStoredYmd(std::string_view text, int& year, int& month, int& day) {
  const std::string s(text);
  // sscanf needs a NUL-terminated string, hence the copy. Text after the day is ignored, so
  // "2001/05/07 | ..." gives 2001, 5 and 7.
  return std::sscanf(s.c_str(), "%d/%d/%d", &year, &month, &day) == 3;
}

// The Hebrew part of a stored date text, between the first and the second "|".
std::string StoredHebrewPart(std::string_view v) {
  const std::size_t bar = v.find('|');
  // A value with no "|" has no Hebrew part to show.
  if (bar == std::string_view::npos) return "???";
  std::size_t begin = bar + 1;
  while (begin < v.size() && v[begin] == ' ') ++begin;
  std::size_t end = v.find('|', begin);
  if (end == std::string_view::npos) end = v.size();
  while (end > begin && v[end - 1] == ' ') --end;
  // The text may come straight from the database, where its double quotes are "^^".
  std::string out = ReplaceAll(v.substr(begin, end - begin), "^^", "\"");
  // "^^" is replaced first; the other order would turn each "^^" into two apostrophes instead of
  // one double quote.
  return ReplaceAll(out, "^", "'");
}

}  // namespace

void SetShowHebrewDates(bool show) {
  g_showHebrewDates = show;
}
bool ShowHebrewDates() {
  return g_showHebrewDates;
}

int AgeInYears(int birthDay, int birthMonth, int birthYear) {
  const TodayDate& today = Today();
  // The subtraction is done in 64 bits so that an extreme birthYear cannot overflow int before the
  // clamp. Example: today 2024-03-10 and birth 2000-03-11 gives 24, then 23 because the birthday
  // is still to come.
  int64_t age = static_cast<int64_t>(today.gregorianYear) - birthYear;
  if (today.gregorianMonth < birthMonth ||
      (today.gregorianMonth == birthMonth && today.gregorianDay < birthDay))
    --age;
  return static_cast<int>(std::clamp<int64_t>(age, INT_MIN, INT_MAX));
}

std::string DisplayText(std::string_view storedValue, SpecialType type) {
  const std::string v = TrimValue(storedValue);
  if (v.empty()) return type == SpecialType::Preferences ? "0" : "";
  int year = 0, month = 0, day = 0;
  switch (type) {
    case SpecialType::Date:
    case SpecialType::Alarm:
      if (g_showHebrewDates) return StoredHebrewPart(v);
      if (!ReadStoredYmd(v, year, month, day)) return "???";
      return Format("%d-%d-%d", day, month, year);
    case SpecialType::Age: {
      const std::optional<int> age = StoredAgeYears(v);
      if (!age) return "???";
      if (*age > 98) return std::string("מלידה"_he);
      // The "~" may be anywhere in the trimmed value, so an inexact stored date such as
      // "1990/06/01 | ... | ~" shows as, for example, "33~".
      return Format("%d%s", *age, v.find('~') != std::string::npos ? "~" : "");
    }
    case SpecialType::Preferences: {
      // Counts every "$" in the value, then takes one off when "Eda2" occurs anywhere in it.
      // Example: "a$b$Eda2$" gives 3 - 1 = 2.
      int wishes = static_cast<int>(std::count(v.begin(), v.end(), '$'));
      if (v.find("Eda2") != std::string::npos) --wishes;
      return Format("%d", wishes);
    }
    case SpecialType::None:
      break;
  }
  // SpecialType::None shows nothing, even for a non-empty value.
  return "";
}

std::optional<int> StoredAgeYears(std::string_view storedValue) {
  int year = 0, month = 0, day = 0;
  // Only the year and month are range-checked; the day goes to AgeInYears unchecked.
  if (!ReadStoredYmd(TrimValue(storedValue), year, month, day) || year < 1 || year > 9999 ||
      month < 1 || month > 12)
    return std::nullopt;
  return AgeInYears(day, month, year);
}

std::string StoredDateText(const HebrewDate& date, bool inexact) {
  if (!date.IsValid()) return "";
  const GregorianDate g = date.ToGregorian();
  // A Gregorian year of 0 marks a date that has no Gregorian form.
  if (g.year == 0) return "";
  // The two centuries everyone writes without the thousands letter.
  std::string hebrew = date.FormatText(false, true, true, true);
  hebrew = ReplaceAll(hebrew, "ה'תש"_he, "תש"_he);
  hebrew = ReplaceAll(hebrew, "ה'תר"_he, "תר"_he);
  // Zero padding makes string order follow date order. The inexact text extends the exact one, so
  // "2001/05/07 | X" sorts just before "2001/05/07 | X | ~".
  return Format("%04d/%02d/%02d | %s%s", g.year, g.month, g.day, hebrew.c_str(),
                inexact ? " | ~" : "");
}

std::string TodayStoredText() {
  return StoredDateText(HebrewDate::FromClock(), false);
}

std::string ExpandDefault(std::string_view defaultText) {
  // Only the exact, case-sensitive token is expanded; no trimming is done.
  if (defaultText == "<CRDATE>") return TodayStoredText();
  return std::string(defaultText);
}

namespace {

struct WordPair {
  std::string_view male, female;
};
// Each pair is masculine first. Both converters scan in order and return the first whole-value
// match, so text with no match comes back unchanged.
constexpr std::array<WordPair, 8> kStatusWords = {{
    {"נשוי"_he, "נשואה"_he},
    {"רווק"_he, "רווקה"_he},
    {"אלמן"_he, "אלמנה"_he},
    {"גרוש"_he, "גרושה"_he},
    {"פרוד"_he, "פרודה"_he},
    {"מסורתי"_he, "מסורתית"_he},
    {"דתי"_he, "דתיה"_he},
    {"חרדי"_he, "חרדית"_he},
}};

}  // namespace

std::string MaleToFemale(std::string_view text) {
  for (const WordPair& w : kStatusWords)
    if (text == w.male) return std::string(w.female);
  return std::string(text);
}

std::string FemaleToMale(std::string_view text) {
  for (const WordPair& w : kStatusWords)
    if (text == w.female) return std::string(w.male);
  return std::string(text);
}

namespace {

constexpr int kMaxAge = 120;

struct AgeBounds {
  // All zero at first, which no real date matches, so the first AgeBoundText call always builds
  // the tables.
  int day = 0, month = 0, year = 0;               // the day they were worked out for
  std::array<std::string, kMaxAge + 1> earliest;  // exact text, earliest birth date of age a
  std::array<std::string, kMaxAge + 1> latest;    // inexact text, latest birth date of age a
};

// Gives "" when SetDateChecked rejects the Gregorian day, and that empty text then bounds nothing.
std::string StoredTextOfGregorian(int day, int month, int year, bool inexact) {
  HebrewDate date;
  if (!date.SetDateChecked(day, month, year, false)) return "";
  return StoredDateText(date, inexact);
}

// People aged a today were born from the day after today's month and day a + 1 years ago up
// to today's month and day a years ago. When today is 29 February and that year has none,
// the range ends on 28 February and the next one starts on 1 March.
void BuildAgeBounds(AgeBounds& bounds, int d, int m, int y) {
  bounds.day = d, bounds.month = m, bounds.year = y;
  for (int a = 0; a <= kMaxAge; ++a) {
    // Example: on 2024-03-10 with a = 30, 1993-03-10 exists and steps to 1993-03-11, the earliest
    // birth date. The latest is 1994-03-10.
    int ld = d, lm = m, ly = y - a - 1;
    if (HebrewCalendar::IsValidGregorian(ld, lm, ly)) {
      HebrewCalendar::StepGregorian(ld, lm, ly, 1);
    } else {
      // Today's month and day does not exist in that year, which can only be 29 February, so the
      // range starts on 1 March.
      ld = 1, lm = 3;
    }
    // The upper bound keeps today's month and uses day 28 only when today's day is missing in year
    // y - a.
    const int ud = HebrewCalendar::IsValidGregorian(d, m, y - a) ? d : 28;
    // Age 0 bounds nothing: a number typed wrongly reads as 0 and must not filter.
    bounds.earliest[a] = a == 0 ? "" : StoredTextOfGregorian(ld, lm, ly, false);
    bounds.latest[a] = a == 0 ? "" : StoredTextOfGregorian(ud, m, y - a, true);
  }
}

}  // namespace

std::string AgeBoundText(int age, bool upper) {
  if (age < 0 || age > kMaxAge) return "";
  // Kept across calls and rebuilt only when Today's Gregorian date differs from the day it was
  // built for.
  static AgeBounds bounds;
  const TodayDate& today = Today();
  if (bounds.day != today.gregorianDay || bounds.month != today.gregorianMonth ||
      bounds.year != today.gregorianYear)
    BuildAgeBounds(bounds, today.gregorianDay, today.gregorianMonth, today.gregorianYear);
  return upper ? bounds.earliest[age] : bounds.latest[age];
}

namespace {

// Shared by ListItems and AppendQueryItems; both check it against the same vector, so it caps the
// total across all pieces.
constexpr std::size_t kMaxListItems = 10000;

bool IsSystemColumn(std::string_view name) {
  // Compared without regard to case against these five names.
  for (std::string_view system : {"rowid", "crtime", "modtime", "star", "creator"})
    if (EqualsNoCase(name, system)) return true;
  return false;
}

bool IsListQuery(std::string_view piece) {
  // The first letter is checked before lowercasing the whole piece. A query must then contain both
  // "select " and " from ".
  if (piece.empty() || (piece[0] != 'S' && piece[0] != 's')) return false;
  const std::string lower = ToLowerAscii(piece);
  return lower.find("select ") != std::string::npos && lower.find(" from ") != std::string::npos;
}

// Appends one item per row of sql, up to the list's capacity.
void AppendQueryItems(std::string_view sql, Dbase& db, std::vector<std::string>& items) {
  Query query;
  if (db.Execute(sql, &query) <= 0) return;  // a list query that fails is told
  std::vector<std::string> values, names;
  // Capacity is checked before each Fetch, so rows beyond the cap are never read. Items from
  // earlier pieces stay when Execute fails.
  while (items.size() < kMaxListItems && query.Fetch(values, &names) > 0) {
    std::string item;
    bool first = true;
    for (std::size_t i = 0; i < values.size(); ++i) {
      // Columns are skipped by name only; when names has fewer entries than values, the extra
      // columns are kept.
      if (i < names.size() && IsSystemColumn(names[i])) continue;
      // A blank goes only between kept columns, so skipped system columns leave no double blanks.
      if (!first) item += ' ';
      item += DecodeForDisplay(values[i], false);
      first = false;
    }
    items.push_back(std::move(item));
  }
}

}  // namespace

std::vector<std::string> QueryListItems(std::string_view sql, Dbase& db) {
  std::vector<std::string> items;
  AppendQueryItems(sql, db, items);
  return items;
}

std::vector<std::string> ListItems(std::string_view listText, Dbase* db, bool stopAtSeparator) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // Using "<=" lets the last piece after the final "|" be read. Example: "a||b|" gives the pieces
  // "a", "", "b", "", which yield the items a and b.
  while (start <= listText.size() && items.size() < kMaxListItems) {
    std::size_t bar = listText.find('|', start);
    if (bar == std::string_view::npos) bar = listText.size();
    const std::string_view piece = listText.substr(start, bar - start);
    // This can pass the end of the text, which ends the loop.
    start = bar + 1;
    if (piece.empty()) continue;
    // Checked before query detection, so a separator piece is never run as a query.
    if (stopAtSeparator && piece.find("--------") != std::string_view::npos) break;
    if (db && IsListQuery(piece)) {
      AppendQueryItems(piece, *db, items);
    } else {
      items.emplace_back(piece);
    }
  }
  return items;
}

std::vector<std::string> DropDownItems(std::string_view listText, Dbase* db, bool stopAtSeparator,
                                       bool feminine) {
  // The empty first entry lets a drop-down pick nothing, so there are at most 10001 entries.
  std::vector<std::string> entries{""};
  for (std::string& item : ListItems(listText, db, stopAtSeparator))
    entries.push_back(feminine ? MaleToFemale(item) : std::move(item));
  return entries;
}

uint32_t ParseColour(std::string_view text) {
  const std::string s(text);
  int r = 0, g = 0, b = 0;
  if (std::sscanf(s.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return 0;
  auto channel = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  // Example: "255,128,0" gives 0x0080FF.
  return channel(r) | channel(g) << 8 | channel(b) << 16;
}

std::string BlendColours(std::string_view first, std::string_view second, int percent) {
  percent = std::clamp(percent, 0, 100);
  const uint32_t a = ParseColour(first), b = ParseColour(second);
  int channel[3];
  for (int i = 0; i < 3; ++i) {
    const int x = static_cast<int>((a >> (8 * i)) & 0xFF);
    const int y = static_cast<int>((b >> (8 * i)) & 0xFF);
    // Integer division truncates. Example: 200 and 100 at 25 percent give (200*75 + 100*25)/100 =
    // 175. An unreadable colour counts as black.
    channel[i] = (x * (100 - percent) + y * percent) / 100;
  }
  return Format("%d,%d,%d", channel[0], channel[1], channel[2]);
}

std::string AlarmDueText() {
  // Because the due text is inexact, "<=" takes in both the exact and the inexact texts of today,
  // since each is a prefix of or equal to it.
  return EncodeForStorage(StoredDateText(Today().date, true));
}

std::string AlarmConditionText(std::string_view column) {
  const std::string col(column);
  // The "<> ''" part is needed because an empty value sorts below every date and would otherwise
  // pass "<=".
  return Format("%s<='%s' and %s <> ''", col.c_str(), AlarmDueText().c_str(), col.c_str());
}

std::string AlarmConditionText(const std::vector<std::string>& columns) {
  std::string out;
  for (const std::string& column : columns) {
    // " and " goes only between conditions, so an empty vector gives "".
    if (!out.empty()) out += " and ";
    out += AlarmConditionText(column);
  }
  return out;
}

}  // namespace qv
