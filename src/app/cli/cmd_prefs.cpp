// quorvane-cli prefs: a person's wishes about a partner, decoded item by item, changed as the
// preferences editor changes them, or summed up as the editor's summary view shows them.
#include <iostream>
#include <optional>

#include "cli_command.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preferences.h"
#include "matchmaking/preferences_editor.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "records/record_form.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/date_entry.h"

namespace qv::cli {
namespace {

// Converts Windows-1255 text to UTF-8 so that stored names and typed items print readably in the
// messages and output below.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// The stored date text of a person who is age years old today, as the age value buttons
// give it for a typed age; empty for an empty text, nothing for one that is no age.
std::optional<std::string> AgeDate(std::string_view text) {
  // The text is trimmed before the checks, so a side left blank is kept as an empty date rather
  // than refused.
  const std::string age = TrimValue(text);
  if (age.empty()) return std::string();
  DateEntry entry;
  // Only digits pass, so "-3" or "2.5" is no age; TypeAge may still refuse a digit string, and
  // either case returns nothing so the caller can report the item.
  if (age.find_first_not_of("0123456789") != std::string::npos || !entry.TypeAge(age))
    return std::nullopt;
  return entry.Result();
}

// Splits "a-b" (or "a,b") at its first separator; a text without one is the first side.
std::pair<std::string, std::string> Sides(std::string_view text, char separator) {
  // Only the first separator splits: "160-175-180" gives "160" and "175-180", and both sides are
  // trimmed.
  const std::size_t at = text.find(separator);
  // With no separator, e.g. "160", only the low side is set and the high side is emptied.
  if (at == std::string_view::npos) return {TrimValue(text), ""};
  return {TrimValue(text.substr(0, at)), TrimValue(text.substr(at + 1))};
}

// Applies one --set item (Windows-1255) to the editor; false after saying why on stderr.
bool ApplyItem(PreferencesEditor& editor, const TableDef& table, const std::string& item) {
  // The first '=' ends the name, so a value may itself hold '='. An item starting with '=' has an
  // empty name and is refused, which also keeps name non-empty for the back() call below.
  const std::size_t equals = item.find('=');
  if (equals == std::string::npos || equals == 0) {
    std::cerr << "prefs: an item is NAME=VALUE: " << U(item) << "\n";
    return false;
  }
  std::string name = item.substr(0, equals);
  const std::string value = item.substr(equals + 1);
  PreferenceFields& f = editor.Fields();
  // A trailing '~' selects the tolerance fields of the same item, e.g. "Height~=5,3" sets
  // heightBelow to 5 and heightAbove to 3 instead of heightFrom and heightTo.
  const bool tolerance = name.back() == '~';
  if (tolerance) name.pop_back();
  if (name == words::kHeightRange) {
    // Ranges split at '-' and tolerances at ','; a missing side becomes empty, which clears that
    // field.
    auto [low, high] = Sides(value, tolerance ? ',' : '-');
    (tolerance ? f.heightBelow : f.heightFrom) = low;
    (tolerance ? f.heightAbove : f.heightTo) = high;
    return true;
  }
  if (name == words::kAgeRange) {
    auto [low, high] = Sides(value, tolerance ? ',' : '-');
    // Age tolerances are kept as typed; only the range itself is turned from years into dates.
    if (tolerance) {
      f.ageFromTolerance = low;
      f.ageToTolerance = high;
      return true;
    }
    // Both sides are converted before either is assigned, so one bad side leaves ageFrom and ageTo
    // both unchanged.
    const std::optional<std::string> from = AgeDate(low), to = AgeDate(high);
    if (!from || !to) {
      std::cerr << "prefs: ages are whole numbers of years: " << U(item) << "\n";
      return false;
    }
    f.ageFrom = *from;
    f.ageTo = *to;
    return true;
  }
  // This item has one value, not two sides: a whole number of years converted like an age, with
  // its tolerance kept as trimmed text.
  if (name == words::kTshuvaAgeRange) {
    if (tolerance) {
      f.tshuvaTolerance = TrimValue(value);
      return true;
    }
    const std::optional<std::string> from = AgeDate(value);
    if (!from) {
      std::cerr << "prefs: years are a whole number: " << U(item) << "\n";
      return false;
    }
    f.tshuvaFrom = *from;
    return true;
  }
  // These two items take no tolerance; with a '~' they fall through to the unknown-item message.
  if (!tolerance && name == words::kChildWithHimRange) {
    f.children = TrimValue(value);
    return true;
  }
  if (!tolerance && name == words::kPsharaRange) {
    // Each '|' becomes CR LF, so one command-line argument can carry several lines of remarks.
    f.remarks = ReplaceAll(value, "|", "\r\n");
    return true;
  }
  // COLUMN:VALUE=LEVEL, the value as stored or as the grid shows it, "*" for all the rest.
  const std::size_t colon = name.find(':');
  // A name with ':' names a grid group and one of its options, split at the first ':'. For
  // example, "Eda:*=1" sets option "*" of the group Eda to level 1.
  if (!tolerance && colon != std::string::npos) {
    const std::string column = name.substr(0, colon), option = name.substr(colon + 1);
    const std::string levelText = TrimValue(value);
    // The digit check below refuses what ReadDecimal alone would not show, such as "" or "2a"; a
    // value above kLevelStrong is also refused, so the accepted levels are 0 to kLevelStrong.
    const int level = ReadDecimal(levelText);
    if (levelText.empty() || levelText.find_first_not_of("0123456789") != std::string::npos ||
        level > kLevelStrong) {
      std::cerr << "prefs: a level is 0 to 4: " << U(item) << "\n";
      return false;
    }
    // On the man table the MaleToFemale form of each option's value is also accepted as a match.
    const bool man = table.name == words::kManTable;
    const std::vector<PreferenceGridGroup>& groups = editor.Groups();
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // Group names compare without case. Only the first matching group is searched: an option
      // missing there ends the item rather than trying later groups.
      if (!EqualsNoCase(groups[g].name, column)) continue;
      for (std::size_t o = 0; o < groups[g].options.size(); ++o) {
        const std::string& v = groups[g].options[o].value;
        if (v == option || (man && MaleToFemale(v) == option)) {
          // The first option whose value matches is the one set.
          editor.SetLevel(static_cast<int>(g), static_cast<int>(o), level);
          return true;
        }
      }
      std::cerr << "prefs: " << U(column) << " offers no value " << U(option) << "\n";
      return false;
    }
    std::cerr << "prefs: no wishes are kept about a column " << U(column) << "\n";
    return false;
  }
  std::cerr << "prefs: unknown item " << U(item) << "\n";
  return false;
}

// The mode is chosen by the arguments. Two print the decoded items, three ending in --summary
// print the summary, and four or more with --set apply the items and store them; anything else
// prints usage.
int RunPrefs(Context& ctx) {
  const std::vector<std::string>& args = ctx.args;
  // --set needs at least one item, so "TABLE ROWID --set" alone is a usage error.
  const bool set = args.size() >= 4 && args[2] == "--set";
  const bool summary = args.size() == 3 && args[2] == "--summary";
  if (args.size() != 2 && !set && !summary) {
    std::cerr << "usage: prefs TABLE ROWID [--set ITEM... | --summary]\n";
    return 2;
  }
  Program& app = *ctx.app;
  const std::string& rowArg = args[1];
  TableDef table;
  int rowid = 0;
  // PersonArguments fills table and rowid or returns a nonzero exit code, which is passed on
  // unchanged.
  if (const int code = PersonArguments(app, args[0], rowArg, table, rowid)) return code;
  const ColumnDef* column = WishesColumn(table);
  if (!column) {
    std::cerr << "table " << args[0] << " has no preference column\n";
    return 1;
  }
  Query query;
  std::vector<std::string> values;
  // A statement that fails is told on stderr by the database layer.
  if (!app.db.Execute(Format("select %s from %s where rowid=%d", column->name.c_str(),
                             table.name.c_str(), rowid),
                      &query) ||
      query.Fetch(values) == 0) {
    // No message is added when the query failed, because the database layer has already printed
    // it; a query that succeeds but returns no row means the rowid is absent.
    if (!query.Failed()) std::cerr << "table " << args[0] << " has no row " << rowArg << "\n";
    return 1;
  }
  // Decoded once and shared by all three modes, so --set edits from the same text that printing
  // would show.
  const std::string stored = DecodeForDisplay(values[0], true);
  if (summary) {
    std::cout << U(PreferenceSummary(stored, true, table, false, RunTolerances(app)));
    return 0;
  }
  if (set) {
    PreferencesEditor editor(table, &app.db);
    // The editor is loaded with the stored wishes first, so fields that no --set item names keep
    // their current values.
    editor.Load(stored);
    // Items are applied in order, so a later item on the same field overrides an earlier one. The
    // first bad item exits 2 before anything is stored.
    for (std::size_t i = 3; i < args.size(); ++i)
      if (!ApplyItem(editor, table, Utf8ToCp1255(args[i]))) return 2;
    std::string text = stored;
    // text starts as the stored wishes; when Save refuses, Refusal gives the reason and the row is
    // not updated.
    if (!editor.Save(text)) {
      std::cerr << U(editor.Refusal()) << "\n";
      return 1;
    }
    // Stored as the record form stores the field's text.
    FormField field;
    field.column = column;
    field.name = column->name;
    // The value is bound as a parameter rather than formatted into the statement, so quotes in the
    // remarks need no escaping; the table and column names come from the configuration.
    if (!app.db.ExecuteBound(Format("update %s set %s=? where rowid=%d", table.name.c_str(),
                                    column->name.c_str(), rowid),
                             {StoredValue(field, TrimValue(text))}, nullptr, false)) {
      std::cerr << "prefs: the wishes could not be stored\n";
      return 1;
    }
    return 0;
  }
  // Print mode: each parsed item goes on one tab-separated line, with its kind as the first field.
  PreferenceSet prefs;
  prefs.Parse(stored);
  for (const PreferenceItem& item : prefs.Items()) {
    switch (item.kind) {
      case PreferenceKind::Range:
        std::cout << "range\t" << U(item.name) << "\t" << U(item.text1) << "\t" << U(item.text2)
                  << "\t" << item.number1 << "\t" << item.number2 << "\n";
        break;
      case PreferenceKind::Group:
        std::cout << "group\t" << U(item.name) << "\n";
        break;
      case PreferenceKind::Option:
        // level is cast to int so that it prints as a number even if its type is a character type.
        std::cout << "option\t" << U(item.name) << "\t" << static_cast<int>(item.level) << "\n";
        break;
    }
  }
  return 0;
}

// A namespace-scope object, so it is constructed before main runs; its help text lists the item
// forms that ApplyItem accepts.
RegisterCommand prefs({"prefs", CommandGroup::Data, "TABLE ROWID [--set ITEM... | --summary]",
                       "a person's wishes decoded, one item a line, fields between tabs:\n"
                       "range NAME TEXT1 TEXT2 NUMBER1 NUMBER2, group NAME, option NAME LEVEL\n"
                       "--set changes them as the preferences editor does, the rest kept:\n"
                       "Height=160-175  Height~=5,3 (tolerances; an empty side is none)\n"
                       "Age=25-32  Age~=2,1  TshuvaAge=5  TshuvaAge~=1  ChildWithHim=3\n"
                       "Pshara=TEXT (| breaks lines)  COLUMN:VALUE=LEVEL (0-4, VALUE * for\n"
                       "all the rest), e.g. Eda:*=1\n"
                       "--summary prints the editor's summary page of the wishes\n",
                       &RunPrefs});

}  // namespace
}  // namespace qv::cli
