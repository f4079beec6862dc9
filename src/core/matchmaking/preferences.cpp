// A person's wishes about a partner: the set, its stored text, the groups and the summary.
#include "matchmaking/preferences.h"

#include <algorithm>
#include <array>
#include <cassert>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {

namespace {

// The values of one list column a group offers at most, before its "*".
constexpr std::size_t kMaxGroupValues = 100;

bool StartsWith(std::string_view text, char c) {
  return !text.empty() && text.front() == c;
}

}  // namespace

// Makes a text fit a stored field: a leading '$' gets a space before it, each ';' becomes ',', and
// the result is cut to kPreferenceTextMax; for example "$5;a" becomes " $5,a".
std::string PreferenceFieldText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  // Parse reads a token starting with '$' as a group or range name, so a plain text must not start
  // with it.
  if (StartsWith(text, '$')) out += ' ';
  // ';' ends every token of the stored text, so one inside a value would split it.
  for (char c : text) out += c == ';' ? ',' : c;
  if (out.size() > kPreferenceTextMax) out.resize(kPreferenceTextMax);
  return out;
}

namespace {

// The form a group's or a range's name takes in its item.
std::string PreferenceNameText(std::string_view name) {
  // The same escaping as a field, then cut to the shorter kPreferenceNameMax.
  std::string out = PreferenceFieldText(name);
  if (out.size() > kPreferenceNameMax) out.resize(kPreferenceNameMax);
  return out;
}

}  // namespace

// ---- the set ----

void PreferenceSet::Clear() {
  // The Find cache is reset too, or a cached index could point past the emptied list.
  items_.clear();
  currentGroup_.reset();
  foundName_.clear();
  foundIndex_ = -1;
}

void PreferenceSet::Append(PreferenceItem item) {
  // Sets are filled item by item; growing in steps keeps a long list of options cheap.
  if (items_.size() == items_.capacity()) items_.reserve(items_.size() + 50);
  items_.push_back(std::move(item));
}

// A group header item is written only when the group differs, ignoring case, from the current one,
// so a run of options of one group shares one header. Always returns true.
bool PreferenceSet::AddOption(std::string_view group, std::string_view option, int level) {
  const std::string groupName = PreferenceNameText(group);
  if (!currentGroup_ || !EqualsNoCase(groupName, *currentGroup_)) {
    PreferenceItem header;
    header.name = groupName;
    header.kind = PreferenceKind::Group;
    Append(std::move(header));
    currentGroup_ = groupName;
  }
  PreferenceItem item;
  item.name = PreferenceFieldText(option);
  item.kind = PreferenceKind::Option;
  item.level = static_cast<int8_t>(level);
  Append(std::move(item));
  return true;
}

// A number of -1 means no tolerance of its own: the summary then widens the bound by the table's
// default tolerance.
void PreferenceSet::AddRange(std::string_view name, std::string_view text1, std::string_view text2,
                             int number1, int number2) {
  PreferenceItem item;
  item.name = PreferenceNameText(name);
  item.kind = PreferenceKind::Range;
  item.text1 = PreferenceFieldText(text1);
  item.text2 = PreferenceFieldText(text2);
  item.number1 = number1;
  item.number2 = number2;
  Append(std::move(item));
  // An option after the range would be read back as belonging to no group.
  currentGroup_.reset();
}

// A free text is stored as a range with only its first text and both numbers 0, so IsRange holds
// for it and GetText reads it back.
void PreferenceSet::AddText(std::string_view name, std::string_view text) {
  AddRange(name, text, "", 0, 0);
}

// An empty number text becomes -1 (use the default tolerance); "3" becomes 3.
void PreferenceSet::AddRange(std::string_view name, std::string_view text1, std::string_view text2,
                             std::string_view numberText1, std::string_view numberText2) {
  AddRange(name, text1, text2, ReadDecimal(numberText1.empty() ? "-1" : numberText1),
           ReadDecimal(numberText2.empty() ? "-1" : numberText2));
}

// Only group and range items are searched, as option names repeat across groups; the first exact
// match wins. The last found name and index are kept, so the repeated Find of IsRange followed by
// GetText scans once.
int PreferenceSet::Find(std::string_view name) const {
  if (foundIndex_ >= 0 && name == foundName_) return foundIndex_;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const PreferenceItem& item = items_[i];
    if (item.kind != PreferenceKind::Option && item.name == name) {
      foundName_ = name;
      foundIndex_ = static_cast<int>(i);
      return foundIndex_;
    }
  }
  return -1;
}

bool PreferenceSet::IsGroup(std::string_view name) const {
  const int i = Find(name);
  return i >= 0 && items_[i].kind == PreferenceKind::Group;
}

bool PreferenceSet::IsRange(std::string_view name) const {
  const int i = Find(name);
  return i >= 0 && items_[i].kind == PreferenceKind::Range;
}

std::optional<std::string> PreferenceSet::GetText(std::string_view name) const {
  if (!IsRange(name)) return std::nullopt;
  return items_[Find(name)].text1;
}

std::optional<PreferenceRange> PreferenceSet::GetRange(std::string_view name) const {
  if (!IsRange(name)) return std::nullopt;
  const PreferenceItem& item = items_[Find(name)];
  return PreferenceRange{item.text1, item.text2, item.number1, item.number2};
}

// Options belong to the header they directly follow, up to the next group or range item. The group
// name is matched exactly, the option name ignoring case.
std::optional<int> PreferenceSet::GetLevel(std::string_view group, std::string_view option) const {
  const int header = Find(group);
  if (header < 0 || items_[header].kind != PreferenceKind::Group) return std::nullopt;
  for (std::size_t i = header + 1; i < items_.size(); ++i) {
    if (items_[i].kind != PreferenceKind::Option) break;
    if (EqualsNoCase(items_[i].name, option)) return items_[i].level;
  }
  return std::nullopt;
}

// The same scan as GetLevel, stopping after maximum options; a maximum of 0 or less gives an empty
// list.
std::vector<PreferenceOption> PreferenceSet::ListOptions(std::string_view group,
                                                         int maximum) const {
  std::vector<PreferenceOption> options;
  const int header = Find(group);
  if (header < 0 || items_[header].kind != PreferenceKind::Group) return options;
  for (std::size_t i = header + 1; i < items_.size(); ++i) {
    if (items_[i].kind != PreferenceKind::Option || static_cast<int>(options.size()) >= maximum)
      break;
    options.push_back({items_[i].name, items_[i].level});
  }
  return options;
}

// nullptr for an index outside 0..Count()-1.
const PreferenceItem* PreferenceSet::Item(int index) const {
  return index >= 0 && index < Count() ? &items_[index] : nullptr;
}

// Every token ends with ';': a group is "$name;e;", an option "name;level;", a range
// "$name;r;text1;text2;number1;number2;". For example group A with option B at level 1 gives
// "$A;e;B;1;".
std::string PreferenceSet::Serialize() const {
  std::string text;
  for (const PreferenceItem& item : items_) {
    switch (item.kind) {
      case PreferenceKind::Group:
        text += "$" + item.name + ";e;";
        break;
      case PreferenceKind::Option:
        text += item.name + ";" + std::to_string(item.level) + ";";
        break;
      case PreferenceKind::Range:
        text += "$" + item.name + ";r;" + item.text1 + ";" + item.text2 + ";" +
                std::to_string(item.number1) + ";" + std::to_string(item.number2) + ";";
        break;
    }
  }
  return text;
}

// Splits on ';' into at most kPreferenceTokenMax tokens, each cut to kPreferenceTextMax; text
// after the last ';' is dropped. The set is replaced, and the result is true even for a text that
// held nothing readable.
bool PreferenceSet::Parse(std::string_view text) {
  Clear();
  std::vector<std::string_view> tokens;
  std::size_t start = 0;
  for (std::size_t end; static_cast<int>(tokens.size()) < kPreferenceTokenMax &&
                        (end = text.find(';', start)) != std::string_view::npos;
       start = end + 1)
    tokens.push_back(text.substr(start, std::min(end - start, kPreferenceTextMax)));

  const std::size_t n = tokens.size();
  std::string_view group;
  bool insideGroup = false;
  for (std::size_t k = 0; k < n;) {
    const std::string_view token = tokens[k];
    // A '$' token followed by a token starting with 'r' is a range; any other follower starts a
    // group; a '$' token at the very end is skipped.
    if (StartsWith(token, '$')) {
      if (k + 1 >= n) {
        ++k;
      } else if (StartsWith(tokens[k + 1], 'r')) {
        insideGroup = false;
        if (k + 5 >= n) break;  // a cut range: what follows cannot be trusted
        AddRange(token.substr(1), tokens[k + 2], tokens[k + 3], ReadDecimal(tokens[k + 4]),
                 ReadDecimal(tokens[k + 5]));
        k += 6;
      } else {
        // The group's options that follow go through AddOption, which writes its header once for
        // the run.
        group = token.substr(1);
        insideGroup = true;
        k += 2;
      }
    } else if (insideGroup && k + 1 < n) {
      AddOption(group, token, static_cast<int8_t>(ReadDecimal(tokens[k + 1])));
      k += 2;
    } else {
      ++k;
    }
  }
  return true;
}

// ---- groups of a person table ----

const ColumnDef* WishesColumn(const TableDef& table) {
  // The last visible column of the Preferences type wins; nullptr when there is none.
  const ColumnDef* found = nullptr;
  for (const ColumnDef& c : table.columns)
    if (c.hidden == 0 && c.IsSpecial(SpecialType::Preferences)) found = &c;
  return found;
}

// Only real, visible, non-numeric list columns. Eda2 is left out as AddPreferenceGroup writes it
// together with Eda, and a hidden name must stand between commas in preferanceHiddenColumns,
// matched ignoring case.
bool IsPreferenceColumn(const TableDef& table, const ColumnDef& column) {
  return column.IsList() && !column.numericList && !column.isVirtual && column.hidden == 0 &&
         column.name != words::kEda2Column &&
         !ContainsNoCase(table.preferanceHiddenColumns, "," + column.name + ",");
}

std::vector<const ColumnDef*> PreferenceColumns(const TableDef& table) {
  // A column the table ignores is no column of its own, but a partner's column of that name
  // can still be wished for: it takes its place in the declared order.
  std::vector<const ColumnDef*> columns;
  for (const std::vector<ColumnDef>* list : {&table.columns, &table.ignoredColumns})
    for (const ColumnDef& c : *list)
      if (IsPreferenceColumn(table, c)) columns.push_back(&c);
  // Stable, so an ignored column with the same number as a table column comes after it.
  std::stable_sort(columns.begin(), columns.end(),
                   [](const ColumnDef* a, const ColumnDef* b) { return a->number < b->number; });
  return columns;
}

// The table's own column first, then an ignored one of exactly that name.
const ColumnDef* FindPreferenceColumn(const TableDef& table, std::string_view name) {
  if (const ColumnDef* column = table.FindColumn(name)) return column;
  for (const ColumnDef& c : table.ignoredColumns)
    if (c.name == name) return &c;
  return nullptr;
}

std::vector<std::string> PreferenceOptionNames(const ColumnDef& column, Dbase* db) {
  std::vector<std::string> names;
  // A SQL list needs a database; without one its values stay empty.
  if (column.baseType == BaseType::SqlList) {
    if (db) names = QueryListItems(column.list, *db);
  } else {
    names = ListItems(column.list, db, false);
  }
  if (names.size() > kMaxGroupValues) names.resize(kMaxGroupValues);
  // The status column loses the married value and gets no all-the-rest option; every other column
  // ends with it.
  if (column.name == words::kStatusColumn)
    std::erase(names, std::string(words::kMarriedStatus));
  else
    names.emplace_back(kRestOption);
  return names;
}

// Writes the group only when some offered option has a level other than neutral, and returns
// whether it did. For the status column the married and all-the-rest options are never written.
bool AddPreferenceGroup(PreferenceSet& set, std::string_view column,
                        const std::vector<PreferenceOption>& options) {
  const bool status = column == words::kStatusColumn;
  auto offered = [&](const PreferenceOption& o) {
    return !status || (o.name != words::kMarriedStatus && o.name != kRestOption);
  };
  bool any = false;
  for (const PreferenceOption& o : options) any = any || (offered(o) && o.level != kLevelNeutral);
  if (!any) return false;
  auto write = [&](std::string_view group) {
    for (const PreferenceOption& o : options)
      if (offered(o)) set.AddOption(group, o.name, o.level);
  };
  write(column);
  // Eda is written a second time under the Eda2 name; the changed name makes AddOption write a
  // second header.
  if (column == words::kEdaColumn) write(words::kEda2Column);
  return true;
}

// ---- the summary ----

namespace {

// The level images, indexed by level; the all-the-rest option uses them with a leading "w".
constexpr std::array<const char*, 5> kLevelImages = {"p3.bmp", "p1.bmp", "p2.bmp", "p4.bmp",
                                                     "p5.bmp"};
constexpr const char* kRowStart = "\n<tr><td valign='top' style='padding:valign:'top';'>";

const char* LevelImage(int level) {
  // A level no writer gives (a hand-made text) is shown as neutral.
  return level >= 0 && level < static_cast<int>(kLevelImages.size()) ? kLevelImages[level]
                                                                     : kLevelImages[0];
}

// Empty when the table has no such column.
std::string ColumnTitle(const TableDef& table, std::string_view name) {
  const ColumnDef* column = FindPreferenceColumn(table, name);
  return column ? column->disp : std::string();
}

// Picks the default tolerances by the range's name and uses them where a stored number is -1. For
// a height range "160" to "175" with numbers -1 and 2 and a default heightFrom of 3, low is 157
// and high 177, so the cell shows both bounds and then "(157 עד 177)".
std::string RangeCell(const PreferenceItem& item, const PreferenceTolerances& tolerances) {
  std::string from = item.text1, to = item.text2;
  int tLow = item.number1, tHigh = item.number2;
  int dLow = 0, dHigh = 0;
  if (item.name == words::kAgeRange) {
    dLow = tolerances.ageFrom;
    dHigh = tolerances.ageTo;
  } else if (item.name == words::kTshuvaAgeRange) {
    dLow = tolerances.tshuvaAgeFrom;
    dHigh = tolerances.tshuvaAgeTo;
  } else if (item.name == words::kHeightRange) {
    dLow = tolerances.heightFrom;
    dHigh = tolerances.heightTo;
  }
  // Wide enough that no bound or tolerance overflows.
  long long fromN = ReadDecimal(from), toN = ReadDecimal(to);
  // For age ranges text1 and text2 swap, and so do their numbers; a date whose years cannot be
  // read counts as 0.
  if (item.name.find("Age") != std::string::npos) {
    // Age bounds are birth dates: the later date is the lower age. Above 98 years the shown
    // age is "מלידה", but its number is still the years, which the tolerance counts from.
    auto age = [](const std::string& date) {
      return date.empty() ? date : ReplaceAll(DisplayText(date, SpecialType::Age), "~", "");
    };
    auto years = [](const std::string& date) {
      return date.empty() ? 0 : StoredAgeYears(date).value_or(0);
    };
    from = age(item.text2);
    to = age(item.text1);
    fromN = years(item.text2);
    toN = years(item.text1);
    tLow = item.number2;
    tHigh = item.number1;
  }
  // With no tolerance low and high equal the bounds, and the cell shows no parentheses.
  const long long low = fromN - (tLow != -1 ? tLow : dLow);
  const long long high = toN + (tHigh != -1 ? tHigh : dHigh);
  from = EscapeHtml(from);
  to = EscapeHtml(to);
  const std::string f = from, t = to;
  // Format takes its format as a C string, so the literal is made a std::string first.
  auto he = [](std::string_view format) { return std::string(format); };
  std::string cell;
  // Four forms: only a lower bound, only an upper bound, both unchanged, or both with the widened
  // bounds.
  if (!from.empty() && to.empty())
    cell = low == fromN ? Format(he("מ - %s"_he).c_str(), f.c_str())
                        : Format(he("מ - %s &nbsp; (%lld)"_he).c_str(), f.c_str(), low);
  else if (from.empty() && !to.empty())
    cell = high == toN ? Format(he("עד - %s"_he).c_str(), t.c_str())
                       : Format(he("עד - %s &nbsp; (%lld)"_he).c_str(), t.c_str(), high);
  else if (low == fromN && high == toN)
    cell = Format(he("מ - %s עד - %s"_he).c_str(), f.c_str(), t.c_str());
  else
    cell = Format(he("מ - %s עד - %s &nbsp; (%lld עד %lld)"_he).c_str(), f.c_str(), t.c_str(), low,
                  high);
  // An open lower age shown as "מלידה" drops the prefix before it.
  cell = ReplaceAll(cell, "מ - מלידה"_he, "מלידה"_he);
  // The parenthesised widened bounds go in a coloured span; the placeholder colour is then
  // replaced by an RGB value.
  cell = ReplaceAll(cell, "(", "\n<span style='color:cccccc;'>(");
  cell = ReplaceAll(cell, ")", ")</span>");
  return ReplaceAll(cell, "cccccc", "RGB(238,100,93)");
}

}  // namespace

// Rows come in order: the leading ranges, then one row a shown group with an image a level, then
// the remarks. withPage wraps them in a full page loading preferences.js, which
// CopyPreferenceAssets puts beside the pages.
std::string PreferenceSummary(std::string_view preferenceText, bool withPage, const TableDef& table,
                              bool withRanges, const PreferenceTolerances& tolerances) {
  std::string html;
  if (withPage)
    html +=
        "\n<html dir='rtl' style='border-style:none; '>\n"
        "\n<head>\n\n<meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\">\n\n"
        "\n<script type=\"text/javascript\" src=\"preferences.js\"></script>\n\n"
        "\n</head>\n"
        "\n<body style='padding:0; margin:12;'>\n";
  PreferenceSet set;
  set.Parse(preferenceText);
  html += "\n<table><tbody>";
  std::string remarks;

  if (withRanges) {
    for (const PreferenceItem& item : set.Items()) {
      // Only ranges at the start of the text become rows; the first other item ends the loop.
      if (item.kind != PreferenceKind::Range) break;
      // The Pshara range is no row: its text becomes the remarks, each '|' a line break.
      if (item.name == words::kPsharaRange) {
        remarks =
            ReplaceAll(EscapeHtml(set.GetText(words::kPsharaRange).value_or("")), "|", "<br>");
        continue;
      }
      html += kRowStart;
      html += Format("\n<b>%s:</b>&nbsp; ", ColumnTitle(table, item.name).c_str());
      html += "\n</td><td width = 5></td>";
      html += "\n<td>" + RangeCell(item, tolerances) + "\n</td></tr>";
    }
  }

  // On the man table option names go through MaleToFemale.
  const bool man = table.name == words::kManTable;
  bool shown = false, titleWritten = false, rowOpen = false, restBlocked = false,
       someAllowed = false;
  std::string title;
  const std::vector<PreferenceItem>& items = set.Items();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const PreferenceItem& item = items[i];
    // Each header closes the open row and resets the group's state. Eda2 leaves shown false, so
    // its options, which repeat Eda, are skipped.
    if (item.kind == PreferenceKind::Group) {
      shown = restBlocked = someAllowed = false;
      if (rowOpen) {
        html += "\n</td></tr>";
        rowOpen = false;
      }
      if (!EqualsNoCase(item.name, words::kEda2Column)) {
        shown = true;
        titleWritten = false;
        title = ColumnTitle(table, item.name);
      }
      // Looks ahead among the group's options for the all-the-rest option, which decides whether
      // only allowed values are listed.
      for (std::size_t j = i + 1; j < items.size() && items[j].kind == PreferenceKind::Option; ++j)
        if (items[j].name == kRestOption) {
          restBlocked = items[j].level == kLevelBlocked;
          break;
        }
      continue;
    }
    if (item.kind != PreferenceKind::Option || !shown) continue;
    const bool rest = item.name == kRestOption;
    if (rest && item.level == kLevelNeutral) continue;
    // The title cell opens only with the group's first shown option, so a group with nothing shown
    // writes no row.
    if (!titleWritten) {
      html += kRowStart;
      html += Format("\n<b>%s:</b>&nbsp; ", title.c_str());
      html += "\n</td><td width = 5></td><td>";
      titleWritten = rowOpen = true;
    }
    int width = 14;
    std::string image = LevelImage(item.level), prefix;
    std::string text = EscapeHtml(man ? MaleToFemale(item.name) : item.name);
    if (rest) {
      text = "\n<span style='color:RGB(160,160,160);'>כל השאר</span>"_he;
      prefix = "w";
    }
    // With all the rest blocked, blocked options are hidden and the rest option becomes the wide
    // "only" image; if no allowed option came before it, an error note is written first.
    if (restBlocked) {
      if (!rest) {
        if (item.level == kLevelBlocked) continue;
        someAllowed = true;
      } else {
        if (!someAllowed)
          html += " <span style='color:red;'>נתון שגוי: שום אפשרות לא נבחרה</span> "_he;
        text.clear();
        prefix.clear();
        image = "only.bmp";
        width = 32;
      }
    }
    html += "\n<nobr>";
    html += Format("\n<img width=%d height=14 src='%s%s'></img>&nbsp;", width, prefix.c_str(),
                   image.c_str());
    html += text + "&nbsp;&nbsp;</nobr> ";
  }
  // Closes the last group's row, which no later header did.
  if (rowOpen) html += "\n</td></tr>";
  if (!remarks.empty()) {
    html +=
        "<tr><td valign='top' style='padding:valign:'top';'><b>הערות:</b></td><td></td>"
        "<td valign='top' style='padding:valign:'top';'>"_he;
    html += remarks + "\n</td></tr>";
  }
  html += "\n</tbody></table>";
  if (withPage) html += "\n</body></html>\n";
  return html;
}

}  // namespace qv
