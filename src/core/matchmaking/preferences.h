// A person's wishes about a partner: the in-memory set, its text in the preference column, the
// groups a person table offers, and the HTML summary of the wishes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Dbase;
class TableDef;
struct ColumnDef;

enum class PreferenceKind : uint8_t { Group = 0, Option = 1, Range = 2 };

// Grades of an option. From worst to best: Blocked, Reservation, Neutral, Preferred, Strong.
inline constexpr int kLevelNeutral = 0;
inline constexpr int kLevelBlocked = 1;
inline constexpr int kLevelReservation = 2;
inline constexpr int kLevelPreferred = 3;
inline constexpr int kLevelStrong = 4;

// Every text of an item holds at most this many characters; a longer one is cut.
inline constexpr std::size_t kPreferenceTextMax = 128;
// The name of a group header or a range follows the "$" of its record, and the stored text
// keeps 128 characters of a token: such a name holds one less, so that it reads back whole.
inline constexpr std::size_t kPreferenceNameMax = kPreferenceTextMax - 1;
// Tokens of a preference text read at most; the rest of a longer text is ignored.
inline constexpr int kPreferenceTokenMax = 2000;
// The all-the-rest option: grades every value a group does not list.
inline constexpr std::string_view kRestOption = "*";

// The form a text takes in an item, and so in the stored text: ";" ends a token there and a
// leading "$" starts a record, so every ";" becomes "," and a leading "$" gets a blank before
// it; then the text is cut to kPreferenceTextMax characters. A value compared with an option
// name goes through the same form, so a wish about "$x" still meets the value "$x".
std::string PreferenceFieldText(std::string_view text);

struct PreferenceItem {
  std::string name;  // group name (a column), option value or range name
  PreferenceKind kind = PreferenceKind::Group;
  int8_t level = 0;  // an option's grade; meaningless for the other kinds
  std::string text1, text2;
  int32_t number1 = 0, number2 = 0;  // a range's tolerances; -1 when not given

  bool operator==(const PreferenceItem&) const = default;
};

struct PreferenceRange {
  std::string text1, text2;
  int number1 = 0, number2 = 0;
  bool operator==(const PreferenceRange&) const = default;
};

struct PreferenceOption {
  std::string name;
  int level = 0;
  bool operator==(const PreferenceOption&) const = default;
};

// An ordered list of items. The options of a group follow its header directly; a header is
// appended only together with its first option, so no group is empty; ranges stand outside
// groups. Texts are compared exactly unless a function says otherwise.
class PreferenceSet {
 public:
  // Removes every item and forgets the current group and the lookup memory.
  void Clear();
  // Appends an option of level to group; a header first unless the last item is an option of a
  // group of that name (ignoring ASCII case), so an option never follows a range. Always true:
  // memory never fails short of the program ending.
  bool AddOption(std::string_view group, std::string_view option, int level);
  // Appends a range item; the group of the options before it ends there.
  void AddRange(std::string_view name, std::string_view text1, std::string_view text2, int number1,
                int number2);
  // A range holding only a text: AddRange(name, text, "", 0, 0).
  void AddText(std::string_view name, std::string_view text);
  // AddRange with the numbers as typed: an empty text counts as -1, others read as decimals.
  void AddRange(std::string_view name, std::string_view text1, std::string_view text2,
                std::string_view numberText1, std::string_view numberText2);

  // The index of the first group header or range item named name, or -1; options are never
  // found. A repeated lookup of the last name found is answered from memory.
  int Find(std::string_view name) const;
  bool IsGroup(std::string_view name) const;
  bool IsRange(std::string_view name) const;
  // text1 of the range item name; nothing when there is none.
  std::optional<std::string> GetText(std::string_view name) const;
  std::optional<PreferenceRange> GetRange(std::string_view name) const;
  // The level of option (ignoring ASCII case) in group; nothing when either is missing.
  std::optional<int> GetLevel(std::string_view group, std::string_view option) const;
  // The options of group in order, at most maximum; none when group is no group.
  std::vector<PreferenceOption> ListOptions(std::string_view group, int maximum) const;

  int Count() const { return static_cast<int>(items_.size()); }
  // The item at index, or nullptr outside the set.
  const PreferenceItem* Item(int index) const;
  const std::vector<PreferenceItem>& Items() const { return items_; }

  // The stored text: "$name;e;" per group header, "name;level;" per option and
  // "$name;r;text1;text2;number1;number2;" per range, in set order, nothing between them.
  std::string Serialize() const;
  // Replaces the set with what text holds. Never fails: a malformed text gives the records
  // that could be read (an option outside a group is dropped, a cut range ends the reading,
  // tokens past kPreferenceTokenMax are ignored). Returns true.
  bool Parse(std::string_view text);

 private:
  void Append(PreferenceItem item);

  std::vector<PreferenceItem> items_;
  // The group the next option joins without a header of its own; none after a range or Clear
  // (an empty name is a group name like any other).
  std::optional<std::string> currentGroup_;
  mutable std::string foundName_;
  mutable int foundIndex_ = -1;
};

// The column a person's wishes are stored in: the last shown column of type pref, or nullptr.
const ColumnDef* WishesColumn(const TableDef& table);

// Whether a person's wishes hold a group for column: a list or sqllist column (not numlist),
// not virtual, not hidden, not Eda2 and not named in the table's PreferanceHiddenColumns.
bool IsPreferenceColumn(const TableDef& table, const ColumnDef& column);
// The eligible columns of a person table, in declared order, the columns the table ignores
// among them: hidden only by being ignored, a column still takes wishes.
std::vector<const ColumnDef*> PreferenceColumns(const TableDef& table);
// The column name of table or of its ignored columns, for a group of wishes; nullptr if none.
const ColumnDef* FindPreferenceColumn(const TableDef& table, std::string_view name);
// The options a group of column offers: the column's values in list order (at most 100, an
// sqllist's read from db) and then "*"; for Status without the married word and without "*".
std::vector<std::string> PreferenceOptionNames(const ColumnDef& column, Dbase* db);
// Appends the group of column with all of options, when at least one of them has a nonzero
// level; the group of Eda is appended again as Eda2, so one wish covers both community columns.
// Status never gets the married word nor "*". Returns whether anything was appended.
bool AddPreferenceGroup(PreferenceSet& set, std::string_view column,
                        const std::vector<PreferenceOption>& options);

// The default tolerances of the ranges (runtime settings), used where a wish gives -1.
struct PreferenceTolerances {
  int heightFrom = 0, heightTo = 0;
  int ageFrom = 0, ageTo = 0;
  int tshuvaAgeFrom = 0, tshuvaAgeTo = 0;
  bool operator==(const PreferenceTolerances&) const = default;
};

// The HTML summary of a preference text for a person of table: a whole page (Windows-1255)
// with withPage, the ranges with withRanges, and always the groups and the remarks. Images are
// named relative to the temporary pages folder.
std::string PreferenceSummary(std::string_view preferenceText, bool withPage, const TableDef& table,
                              bool withRanges, const PreferenceTolerances& tolerances);

}  // namespace qv
