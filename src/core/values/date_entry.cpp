// Reading a date as the user types it, in Hebrew letters or Gregorian numbers.
#include "values/date_entry.h"

#include <cstdio>
#include <vector>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "values/column_types.h"

namespace qv {
namespace {

constexpr std::string_view kHebrewLetters = "אבגדהוזחטיכלמנסעפצקרשת"_he;

bool HasHebrewLetter(std::string_view text) {
  return text.find_first_of(kHebrewLetters) != std::string_view::npos;
}

bool HasDigit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A Gregorian year as typed: written with one or two digits, 00-40 this century and 41-99 the
// last one; with more digits, the year written ("0040" is the year 40).
int FullYear(std::string_view yearText) {
  const int year = ReadDecimal(yearText);
  if (yearText.size() > 2) return year;
  return year < 41 ? 2000 + year : 1900 + year;
}

std::vector<std::string> Split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(TrimValue(text.substr(start, end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return parts;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  for (const std::string& piece : Split(text, ' '))
    if (!piece.empty()) words.push_back(piece);
  return words;
}

}  // namespace

namespace {

// ParseDateFields without the question whether the date reads back.
DateFields ReadDateFields(std::string_view dayText, std::string_view monthText,
                          std::string_view yearText) {
  DateFields r;
  const std::string day = TrimValue(dayText), month = TrimValue(monthText),
                    year = TrimValue(yearText);
  if (day.empty() && month.empty() && year.empty()) {
    r.code = DateFieldsCode::Empty;
    r.status = "מלא יום חודש ושנה בעברית או לועזית"_he;
    return r;
  }
  if (day.empty() || month.empty() || year.empty()) {
    r.code = DateFieldsCode::Incomplete;
    r.status = "השלם את נתוני התאריך"_he;
    return r;
  }
  const std::string joined = day + month + year;
  const bool letters = HasHebrewLetter(joined), digits = HasDigit(joined);
  if (letters && digits) {
    r.code = DateFieldsCode::Invalid;
    r.status = "תערובת של תאריך עברי ולועזי!!!"_he;
    return r;
  }
  // Numbers are digits alone: what follows a number is no part of a date the fields could show.
  if ((!letters && !digits) ||
      (!letters && !(AllDigits(day) && AllDigits(month) && AllDigits(year)))) {
    r.code = DateFieldsCode::Invalid;
    r.status = "מבנה התאריך אינו תקין"_he;
    return r;
  }
  if (letters) {
    r.date.ParseText(day, month, year);
  } else {
    r.date.SetDate(ReadDecimal(day), ReadDecimal(month), FullYear(year), false);
  }
  if (!r.date.IsValid()) {
    r.code = DateFieldsCode::Invalid;
    r.status = "התאריך אינו חוקי"_he;
    return r;
  }
  if (letters) {
    r.code = DateFieldsCode::Hebrew;
    r.status = ReplaceAll(r.date.GregorianText(), "/", " / ");
  } else {
    r.code = DateFieldsCode::Gregorian;
    r.status = r.date.FormatText(true, true, true, true);
  }
  return r;
}

// Whether date, shown in the fields in either calendar (as the dialog loads a stored date), is
// read from them as the same date. The Hebrew letters cannot write a year before ה' nor past
// it, and a Gregorian year of one or two digits reads as this century's or the last.
bool ReadsBack(const HebrewDate& date) {
  for (const bool hebrew : {true, false}) {
    const DateFieldTexts shown = DateFieldsOf(date, hebrew);
    const DateFields again = ReadDateFields(shown.day, shown.month, shown.year);
    if (!again.IsDate() || again.date != date) return false;
  }
  return true;
}

}  // namespace

DateFields ParseDateFields(std::string_view dayText, std::string_view monthText,
                           std::string_view yearText) {
  DateFields r = ReadDateFields(dayText, monthText, yearText);
  if (r.IsDate() && !ReadsBack(r.date)) {
    r.code = DateFieldsCode::Invalid;
    r.status = "התאריך אינו חוקי"_he;
  }
  return r;
}

DateFieldTexts DateFieldsOf(const HebrewDate& date, bool hebrew) {
  if (!hebrew) {
    const GregorianDate g = date.ToGregorian();
    // A year below 1000 keeps four digits, so that it is never read as one of two.
    return {std::to_string(g.day), std::to_string(g.month), Format("%04d", g.year)};
  }
  std::string year = HebrewCalendar::YearNumeral(date.year);
  if (year.starts_with("ה'"_he)) year.erase(0, "ה'"_he.size());
  return {HebrewCalendar::DayNumeral(date.day), Calendar().MonthName(date.year, date.month), year};
}

HebrewDate BirthDateFromAge(int age, int todayDay, int todayMonth, int todayYear) {
  HebrewDate birth;
  if (age < 1) {
    birth.invalid = true;
    return birth;
  }
  int month = todayMonth - 6, year = todayYear - age;
  if (month <= 0) month += 12, year -= 1;
  birth.SetDate(todayDay < 28 ? todayDay : 28, month, year, false);
  return birth;
}

bool DateEntry::InHebrew() const {
  const DateFields parsed = Parse();
  return parsed.IsDate() ? parsed.code == DateFieldsCode::Hebrew : ShowHebrewDates();
}

std::optional<HebrewDate> DateEntry::ValidDate() const {
  const DateFields parsed = Parse();
  if (!parsed.IsDate()) return std::nullopt;
  // Numbers of 0 or below never make a day, whatever the conversion makes of them.
  if (parsed.code == DateFieldsCode::Gregorian &&
      (ReadDecimal(fields.day) <= 0 || ReadDecimal(fields.month) <= 0 ||
       ReadDecimal(fields.year) <= 0))
    return std::nullopt;
  return parsed.date;
}

void DateEntry::Load(std::string_view storedValue) {
  const std::string s(storedValue);
  int year = 0, month = 0, day = 0;
  if (std::sscanf(s.c_str(), "%d/%d/%d", &year, &month, &day) != 3) return;
  HebrewDate date;
  if (!date.SetDateChecked(day, month, year, false) || !date.IsValid()) return;
  fields = DateFieldsOf(date, ShowHebrewDates());
  // A date the Hebrew letters cannot write shows its Gregorian numbers, which the status line
  // then refuses: never another date that the letters happen to read as.
  if (const DateFields shown = Parse(); !shown.IsDate() || shown.date != date)
    fields = DateFieldsOf(date, false);
  inexact = s.find('~') != std::string::npos;
}

void DateEntry::SetToday(const HebrewDate& today) {
  fields = DateFieldsOf(today, InHebrew());
  age.clear();
}

bool DateEntry::Step(int days) {
  std::optional<HebrewDate> date = ValidDate();
  if (!date) return false;
  const bool hebrew = InHebrew();
  date->AddDays(days);
  fields = DateFieldsOf(*date, hebrew);
  age.clear();
  return true;
}

bool DateEntry::SwitchCalendar() {
  const std::optional<HebrewDate> date = ValidDate();
  if (!date) return false;
  fields = DateFieldsOf(*date, !InHebrew());
  return true;
}

void DateEntry::Clear() {
  fields = {};
  age.clear();
  inexact = false;
}

bool DateEntry::TypeAge(std::string_view text) {
  age = std::string(text);
  const int years = ReadDecimal(age);
  if (years <= 0) return false;
  const TodayDate& today = Today();
  const HebrewDate birth =
      BirthDateFromAge(years, today.gregorianDay, today.gregorianMonth, today.gregorianYear);
  if (!birth.IsValid()) return false;
  fields = DateFieldsOf(birth, InHebrew());
  inexact = true;
  return true;
}

std::optional<std::string> DateEntry::Result() const {
  const DateFields parsed = Parse();
  if (parsed.code == DateFieldsCode::Empty) return std::string();
  if (!parsed.IsDate()) return std::nullopt;
  return StoredDateText(parsed.date, inexact);
}

TypedDate TypedDateToStored(std::string_view typed) {
  std::string text = TrimValue(typed);
  TypedDate r;
  if (text.empty()) {
    r.ok = true;
    return r;
  }
  // A stored date text: its Gregorian part before the first "|" carries the date, and a "~"
  // anywhere marks it inexact, as it does in a typed text.
  bool inexact = false;
  if (const std::size_t bar = text.find('|'); bar != std::string::npos) {
    inexact = text.find('~', bar) != std::string::npos;
    text = TrimValue(text.substr(0, bar));
  } else if (text.find('~') != std::string::npos) {
    inexact = true;
    text = TrimValue(ReplaceAll(text, "~", ""));
  }

  std::string day, month, year;
  if (HasHebrewLetter(text)) {
    // Day, month (of one word or two: "אדר ב"), year.
    const std::vector<std::string> words = Words(text);
    if (!words.empty()) day = words.front();
    if (words.size() >= 2) year = words.back();
    for (std::size_t i = 1; i + 1 < words.size(); ++i) month += (i > 1 ? " " : "") + words[i];
  } else if (std::vector<std::string> parts = Split(text, '-'); parts.size() == 3) {
    year = parts[0], month = parts[1], day = parts[2];
  } else if (parts = Split(text, '/'); parts.size() == 3) {
    if (parts[0].size() == 4)  // year first, as the stored texts write it
      year = parts[0], month = parts[1], day = parts[2];
    else
      day = parts[0], month = parts[1], year = parts[2];
  } else if (parts = Split(text, '.'); parts.size() == 3) {
    day = parts[0], month = parts[1], year = parts[2];
  } else {
    r.status = "מבנה התאריך אינו תקין"_he;
    return r;
  }
  const DateFields fields = ParseDateFields(day, month, year);
  r.status = fields.status;
  if (!fields.IsDate()) return r;
  r.stored = StoredDateText(fields.date, inexact);
  r.ok = !r.stored.empty();
  if (!r.ok) r.status = "התאריך אינו חוקי"_he;
  return r;
}

}  // namespace qv
