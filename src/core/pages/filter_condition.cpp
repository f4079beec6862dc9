// The filter template of a view: its inputs, the values typed into them, and the WHERE text
// they make.
#include "pages/filter_condition.h"

#include <algorithm>
#include <tuple>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

constexpr std::string_view kKeywords[] = {"<>",  ">=",    "<=",      ">",          "<",
                                          "=",   "like",  "in",      "and",        "where",
                                          "between", "start_with", "end_with", "contains"};

bool IsKeyword(std::string_view token) {
  return std::find(std::begin(kKeywords), std::end(kKeywords), token) != std::end(kKeywords);
}

std::string Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// The title of a placeholder token "{title,second}".
// The title and second title of a placeholder token "{title,second}", trimmed.
std::pair<std::string, std::string> PlaceholderTitles(std::string_view token) {
  token.remove_prefix(1);
  token = token.substr(0, token.find('}'));
  const std::size_t comma = token.find(',');
  return {Trim(token.substr(0, comma)),
          comma == std::string_view::npos ? std::string() : Trim(token.substr(comma + 1))};
}

bool IsAndOr(const std::string& token) { return token == "and" || token == "or"; }

// Hebrew keyboards and pasted text give the geresh and gershayim (0xD7, 0xD8) where names
// such as חב"ד are stored with the apostrophe and double quote; a typed value uses the
// latter so that it finds them.
std::string WithPlainQuotes(std::string text) {
  for (char& c : text) {
    if (c == "׳"_he[0])
      c = '\'';
    else if (c == "״"_he[0])
      c = '"';
  }
  return text;
}

}  // namespace

FilterTemplate ParseFilterTemplate(std::string_view text) {
  std::string t(text);
  std::replace(t.begin(), t.end(), '\'', '\x01');
  std::replace(t.begin(), t.end(), '"', '\x02');
  static const std::pair<std::string_view, std::string_view> kNormalise[] = {
      {"BETWEEN", " between "}, {"LIKE", " like "}, {"IN", " in "}, {"AND", " and "},
      {"WHERE", ""}, {"where", ""},
      {"<>", " ###NE### "}, {">=", " ###GE### "}, {"<=", " ###LE### "},
      {">", " > "}, {"<", " < "}, {"=", " = "}, {"{", " {"}, {"}", "} "}, {"(", " ( "}, {")", " ) "},
      {"###NE###", "<>"}, {"###GE###", ">="}, {"###LE###", "<="}, {"  ", " "}};
  for (const auto& [from, to] : kNormalise) t = ReplaceAll(t, from, to);

  // A placeholder stays one token: its blanks and commas are protected.
  int depth = 0;
  for (char& c : t) {
    if (c == '{') ++depth;
    else if (c == '}' && depth > 0) --depth;
    else if (depth > 0 && (c == ' ' || c == '\t')) c = '\x03';
    else if (depth > 0 && c == ',') c = '\x04';
  }

  FilterTemplate result;
  std::string column;
  std::size_t pos = 0;
  while (pos < t.size() && result.tokens.size() < FilterTemplate::kMaxTokens) {
    const std::size_t start = t.find_first_not_of(" ,\t", pos);
    if (start == std::string::npos) break;
    const std::size_t end = std::min(t.find_first_of(" ,\t", start), t.size());
    std::string token = t.substr(start, end - start);
    pos = end;
    for (char& c : token) {
      c = c == '\x01' ? '\'' : c == '\x02' ? '"' : c == '\x03' ? ' ' : c == '\x04' ? ',' : c;
    }
    const char first = token[0];
    if (first == '{') {
      FilterInput input;
      std::tie(input.title, input.secondTitle) = PlaceholderTitles(token);
      input.column = column;
      const bool known = std::any_of(result.inputs.begin(), result.inputs.end(),
                                     [&](const FilterInput& i) { return i.title == input.title; });
      if (!input.title.empty() && !known && result.inputs.size() < FilterTemplate::kMaxInputs)
        result.inputs.push_back(std::move(input));
    } else if (first != '\'' && first != '"' && !(first >= '0' && first <= '9') &&
               !IsKeyword(token) && token != "or" && token != "(" && token != ")") {
      column = token;
    }
    result.tokens.push_back(std::move(token));
  }
  return result;
}

void PrepareFilterInputs(FilterTemplate& filter, const TableDef& table) {
  for (FilterInput& input : filter.inputs) {
    input.columnDef = table.FindColumnByAnyName(input.column);
    const ColumnDef* def = input.columnDef;
    if (!def) input.kind = FilterInputKind::Edit;
    else if (def->kind == 4 || def->kind == 5) input.kind = FilterInputKind::List;
    else if (def->kind == 3 && def->subKind != 10) input.kind = FilterInputKind::ValueButton;
    else input.kind = FilterInputKind::Edit;
  }
}

FilterValues CollectFilterValues(const std::vector<FilterInput>& inputs,
                                 const std::vector<std::string>& typed, std::string_view tableName) {
  FilterValues values;
  for (std::size_t i = 0; i < inputs.size() && i < typed.size() && values.size() < 512; ++i) {
    if (typed[i].empty()) continue;
    const FilterInput& input = inputs[i];
    // A list's value is one of its items, compared as the item is stored.
    std::string value = EncodeForStorage(
        input.kind == FilterInputKind::List ? typed[i] : WithPlainQuotes(typed[i]));
    if (tableName == "woman" && (input.title.find("סטטוס אישי"_he) != std::string::npos ||
                                 input.title.find("מצב רוחני"_he) != std::string::npos))
      value = FemaleToMale(value);
    if (input.columnDef && input.columnDef->kind == 3 && input.columnDef->subKind == 10) {
      const bool upper = input.title.find("עד"_he) != std::string::npos ||
                         input.title.find("לגיל"_he) != std::string::npos;
      value = EncodeForStorage(AgeBoundText(ReadDecimal(value), upper));
    }
    values.emplace_back(input.title, std::move(value));
  }
  return values;
}

std::string BuildFilterCondition(const std::vector<std::string>& tokens, const FilterValues& values) {
  std::vector<std::string> t = tokens;  // the caller's list stays as it was
  const auto clear = [&](std::ptrdiff_t i) {
    if (i >= 0 && i < static_cast<std::ptrdiff_t>(t.size())) t[static_cast<std::size_t>(i)].clear();
  };
  const auto at = [&](std::ptrdiff_t i) -> const std::string& {
    static const std::string none;
    return i >= 0 && i < static_cast<std::ptrdiff_t>(t.size()) ? t[static_cast<std::size_t>(i)] : none;
  };

  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(t.size()); ++i) {
    if (at(i).empty() || at(i)[0] != '{') continue;
    const std::string title = PlaceholderTitles(at(i)).first;
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const auto& pair) { return pair.first == title; });
    if (found != values.end() && !found->second.empty()) {
      const std::string& v = found->second;
      const bool empty = v == "-" || v == "<ריק>"_he;
      t[static_cast<std::size_t>(i)] = "'" + (empty ? std::string() : v) + "'";
    } else if (i >= 4 && at(i - 1) == "and") {  // second bound of a between
      for (std::ptrdiff_t k = i - 4; k <= i; ++k) clear(k);
      if (IsAndOr(at(i - 5))) clear(i - 5);
    } else if (i >= 2 && at(i - 1) == "between") {  // first bound of a between
      for (std::ptrdiff_t k = i - 2; k <= i + 2; ++k) clear(k);
      if (IsAndOr(at(i - 3))) clear(i - 3);
    } else if (i >= 2) {
      for (std::ptrdiff_t k = i - 2; k <= i; ++k) clear(k);
      if (IsAndOr(at(i - 3))) clear(i - 3);
    }
  }

  std::string out, previous;
  bool onlyParentheses = true;
  for (const std::string& token : t) {
    if (token.empty()) continue;
    if (onlyParentheses && IsAndOr(token)) continue;
    std::string emitted = token;
    if (token.size() >= 2 && token.front() == '\'' && token.back() == '\'') {
      const std::string inner = token.substr(1, token.size() - 2);
      if (previous == "like" || previous == "contains") emitted = "'%" + inner + "%'";
      else if (previous == "start_with") emitted = "'%" + inner + "'";
      else if (previous == "end_with") emitted = "'" + inner + "%'";
    }
    if (!out.empty()) out += ' ';
    out += emitted;
    if (token != "(" && token != ")") onlyParentheses = false;
    previous = token;
  }
  if (out.empty()) return out;
  out = "(" + out + ")";

  static const std::pair<std::string_view, std::string_view> kCleanUp[] = {
      {"contains", "like"}, {"start_with", "like"}, {"end_with", "like"}, {"  ", " "},
      {"() and", ""}, {"() or", ""}, {"( ", "("}, {" )", ")"}, {"()", ""}, {"( ", "("},
      {" )", ")"}, {"and)", ")"}, {"or)", ")"}, {"(and", "("}, {"(or", "("}, {"()", ""},
      {"  ", " "}, {"and )", " )"}, {" and and ", " and "}};
  for (const auto& [from, to] : kCleanUp) out = ReplaceAll(out, from, to);
  return out;
}

}  // namespace qv
