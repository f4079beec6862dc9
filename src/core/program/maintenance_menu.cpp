// The maintenance menu.
#include "program/maintenance_menu.h"

#include <cctype>

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"

namespace qv {

std::vector<std::string> MaintenanceMenuEntries(bool developer) {
  // The empty strings are blank entries between groups. Each entry's text carries its own number
  // or letter key.
  std::vector<std::string> entries = {
      std::string("1.   יצא קובץ נתונים בדיסק חיצוני"_he),
      std::string("2.   יבא רשומות חדשות מקובץ נתונים חיצוני"_he),
      std::string("3.   שמור מבנה דפית"_he),
      std::string("4.   פתח את סיפריית הגיבויים"_he),
      std::string("5.   יצוא לקובץ QUORVANE - כולל את כל המידע"_he),
      std::string("6.   יבוא הטבלה הנוכחית מקובץ QUORVANE - !!! זהירות !!!"_he),
      std::string("7.   הגדרות"_he),
      "",
      std::string("8.   יבוא קובץ TXT מ EXCEL"_he),
      std::string("a.   יצוא קובץ TXT ל EXCEL"_he),
      std::string("9.   פתח קובץ הגדרות יבוא (חוזר לברירת מחדל בהתקנה מחדש)"_he),
      "",
      std::string("10.  !!! זהירות !!! - החלפת קובץ הנתונים בקובץ מדיסק חיצוני"_he),
      std::string("11.  !!! זהירות !!! - שחזר נתונים מגיבוי בספריית הגיבויים"_he),
      std::string("12.  !!! זהירות !!! - התאם נתונים קיימים לגירסה חדשה"_he),
      std::string(
          "13.  !!! זהירות !!! - יבוא מקובץ QUORVANE - מוחק הכל - מייצר טבלאות מחדש - ומייבא  "_he),
      std::string(
          "14.  !!! זהירות !!! - יבוא מקובץ QUORVANE - יבוא טבלה נוכחית בלבד - מוסיף על הקיים  "_he),
      std::string("15.  !!! זהירות !!! - יבוא מקובץ TXT עם TAB"_he),
      std::string("16.  !!! זהירות !!! - יבוא מקובץ CSV"_he),
  };
  // Developer entries follow a further blank entry, after all the regular ones.
  if (developer) {
    for (const char* entry :
         {"", "Browser", "Tips", "Edit config", "Reload config", "Explore", "Create tables",
          "Debug filter", "Debug date and age filters - force date", "Explore backups folder",
          "Recreate tables", "Delete table completelly - and create an empty table", "",
          "Correct config numerators", "Lock config", "Unlock config"})
      entries.emplace_back(entry);
  }
  return entries;
}

namespace {

// "Col" in any case, a digit, and a "_" before the first "=".
bool IsColumnKey(std::string_view line) {
  // "col3_X=1" passes. "Col_X" fails because the fourth character is not a digit.
  if (line.size() < 4 || !EqualsNoCase(line.substr(0, 3), "col") ||
      !std::isdigit(static_cast<unsigned char>(line[3])))
    return false;
  const std::size_t underscore = line.find('_');
  // Without an "=", find returns npos, so any "_" in the line qualifies.
  return underscore != std::string_view::npos && underscore < line.find('=');
}

}  // namespace

// A run of consecutive column keys shares one number. The first run after a header keeps the
// number it already has; each later run takes the previous number plus one. For example, Col5_A,
// Col5_B, x=1, Col9_A becomes Col5_A, Col5_B, x=1, Col6_A.
std::string CorrectConfigNumerator(std::string_view text) {
  std::string out;
  bool numbered = false, inGroup = false;
  int number = 0;
  ForEachLine(text, [&](std::string_view line, std::string_view) {
    // Lines starting with "/" are copied as they are. They leave inGroup unchanged, so keys on
    // both sides of them stay in one run.
    if (!line.empty() && line[0] == '/') {
      out.append(line);
    } else if (IsColumnKey(line)) {
      if (!inGroup) {
        // ReadDecimal reads the digits after "Col", which IsColumnKey has shown to start with a
        // digit.
        number = numbered ? number + 1 : ReadDecimal(line.substr(3));
        numbered = true;
      }
      out += Format("Col%d", number);
      // The key keeps everything from its first "_" on; the old digits before it are dropped.
      out.append(line.substr(line.find('_')));
      inGroup = true;
    } else {
      // Each section numbers its columns from its own first key: numbering on across a header
      // would move every later table's columns away from the keys its reader looks for.
      if (ConfigFile::SectionName(line)) numbered = false;
      out.append(line);
      inGroup = false;
    }
    // Every output line, the last included, ends in "\r\n", whatever ending the input line had.
    out += "\r\n";
  });
  return out;
}

std::optional<std::string> RenumberConfigText(std::string_view text, std::string_view section) {
  // An empty section name renumbers the whole text.
  if (section.empty()) return CorrectConfigNumerator(text);
  // The section's lines run from the line after its header to the next header.
  std::size_t begin = std::string_view::npos, end = text.size();
  bool ended = false;
  ForEachLine(text, [&](std::string_view line, std::string_view lineEnd) {
    const std::optional<std::string_view> name = ConfigFile::SectionName(line);
    // Once the section's end is found, later headers are ignored. If the section is the last one,
    // end stays at text.size().
    if (!name || ended) return;
    // The offset comes from pointer subtraction, so ForEachLine must hand out views into text
    // itself.
    const auto at = static_cast<std::size_t>(line.data() - text.data());
    if (begin != std::string_view::npos)
      end = at, ended = true;
    else if (EqualsNoCase(*name, section))
      begin = at + line.size() + lineEnd.size();
  });
  // An absent section gives nullopt. Otherwise the text before and after the section is copied
  // unchanged.
  if (begin == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(0, begin)) +
         CorrectConfigNumerator(text.substr(begin, end - begin)) + std::string(text.substr(end));
}

bool UnlockAccepted(std::string_view typed, int accessNumber) {
  std::size_t i = 0;
  while (i < typed.size() && (typed[i] == ' ' || typed[i] == '\t')) ++i;
  if (i >= typed.size() || !std::isdigit(static_cast<unsigned char>(typed[i]))) return false;
  long long value = 0;
  for (; i < typed.size() && std::isdigit(static_cast<unsigned char>(typed[i])); ++i) {
    value = value * 10 + (typed[i] - '0');
    // Stopping past 10^12 keeps value * 10 far inside long long for any further digit. Any such
    // value is beyond every int accessNumber.
    if (value > 1'000'000'000'000LL) return false;
  }
  // value is never negative, so a negative accessNumber is never accepted.
  return value == accessNumber;
}

}  // namespace qv
