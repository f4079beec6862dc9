// The filter template of a view: its inputs, the values typed into them, and the WHERE text
// they make.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

class TableDef;
struct ColumnDef;

enum class FilterInputKind { Edit = 0, List = 1, ValueButton = 2 };

struct FilterInput {
  std::string title;        // text before the comma in the braces, trimmed
  std::string column;       // the column name last seen before the placeholder
  std::string secondTitle;  // text after the comma, trimmed
  FilterInputKind kind = FilterInputKind::Edit;
  const ColumnDef* columnDef = nullptr;  // set by PrepareFilterInputs
};

struct FilterTemplate {
  static constexpr std::size_t kMaxTokens = 512;
  static constexpr std::size_t kMaxInputs = 40;
  std::vector<std::string> tokens;
  std::vector<FilterInput> inputs;  // unique by title, none with an empty title
};

using FilterValues = std::vector<std::pair<std::string, std::string>>;  // (title, value)

// Splits a template into tokens and inputs.
FilterTemplate ParseFilterTemplate(std::string_view text);
// Looks up each input's column in table and derives its kind: lists give List, dates, alarms
// and preferences a value button, ages (typed as numbers) and the rest an edit box.
void PrepareFilterInputs(FilterTemplate& filter, const TableDef& table);
// Turns what the user typed (one text per input, in input order) into the values the
// condition is built from: a typed geresh or gershayim as the apostrophe or double quote,
// encoded for storage, status words of the woman table in their stored (masculine) form, ages
// as birth-date bounds, a date typed as text ("d/m/y", "YYYY-MM-DD", Hebrew letters) for a date
// input as the stored date text its button gives. Empty texts are skipped.
FilterValues CollectFilterValues(const std::vector<FilterInput>& inputs,
                                 const std::vector<std::string>& typed, std::string_view tableName);
// The titles of the inputs that give a stored date (a date or an alarm chosen on its button).
std::vector<std::string> DateInputTitles(const std::vector<FilterInput>& inputs);
// The WHERE text of the template for these values, in parentheses, or empty. A condition
// whose placeholder has no value is removed with its connecting "and"/"or". A value goes
// between apostrophes of its own, or, where the template writes quotes around a placeholder,
// inside that literal; either way it stays a text (its quotes in their stored form), whatever
// the template does around it. The template's comments are left out. The value of a title in
// dateTitles bounds a range (>=, <=, <, >, between) by its whole day: a stored date of that
// day is inside an inclusive bound and outside a strict one, whatever its Hebrew part or
// inexact mark.
std::string BuildFilterCondition(const std::vector<std::string>& tokens, const FilterValues& values,
                                 const std::vector<std::string>& dateTitles = {});

}  // namespace qv
