// The "Debug filter" tool: a filter template tried on test values, as text.
#include "pages/filter_debug.h"

#include <algorithm>
#include <vector>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "pages/filter_condition.h"

namespace qv {
namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// What the parser would read without complaint but the condition would get wrong: a brace or
// parenthesis without its partner, a literal never closed. Parentheses inside literals and
// placeholders are text; placeholders may stand inside literals.
void CheckTemplate(std::string_view text, std::vector<std::string>& errors) {
  if (Trim(text).empty()) {
    errors.emplace_back("the template is empty");
    return;
  }
  int braces = 0, parentheses = 0;
  char closer = '\0';  // the quote that ends the literal we are in
  for (const char c : text) {
    if (c == '{') {
      ++braces;
    } else if (c == '}') {
      if (--braces < 0) {
        errors.emplace_back("a '}' without its '{'");
        braces = 0;
      }
    } else if (braces > 0) {
      continue;
    } else if (closer) {
      if (c == closer) closer = '\0';  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      closer = c;
    } else if (c == '(') {
      ++parentheses;
    } else if (c == ')' && --parentheses < 0) {
      errors.emplace_back("a ')' without its '('");
      parentheses = 0;
    }
  }
  if (braces > 0) errors.emplace_back("a '{' without its '}'");
  if (parentheses > 0) errors.emplace_back("a '(' without its ')'");
  if (closer) errors.push_back(Format("a %c that is never closed", closer));
}

// One input line: the title, then the value between a pair of apostrophes or double quotes
// (the value may hold the quote itself: the last one on the line closes it).
bool ReadInputLine(std::string_view line, std::string& title, std::string& value) {
  const std::size_t open = line.find_first_of("'\"");
  if (open == std::string_view::npos) return false;
  title = Trim(line.substr(0, open));
  const std::string_view rest = Trim(line.substr(open));
  if (title.empty() || rest.size() < 2 || rest.back() != rest.front()) return false;
  value = rest.substr(1, rest.size() - 2);
  return true;
}

}  // namespace

std::string DebugFilterTemplate(std::string_view templateText, std::string_view inputsText) {
  std::vector<std::string> errors;
  CheckTemplate(templateText, errors);
  const FilterTemplate filter = ParseFilterTemplate(templateText);
  if (filter.tokens.size() >= FilterTemplate::kMaxTokens)
    errors.push_back(Format("the template is longer than %zu tokens", FilterTemplate::kMaxTokens));

  std::vector<std::string> typed(filter.inputs.size());
  int number = 0;
  for (std::size_t from = 0; from <= inputsText.size();) {
    std::size_t end = inputsText.find('\n', from);
    if (end == std::string_view::npos) end = inputsText.size();
    const std::string_view line = Trim(inputsText.substr(from, end - from));
    from = end + 1;
    ++number;
    if (line.empty()) continue;
    std::string title, value;
    if (!ReadInputLine(line, title, value)) {
      errors.push_back(Format("line %d: expected a title and a value in quotes, as: %s", number,
                              std::string("שם 'כהן'"_he).c_str()));
      continue;
    }
    const auto input = std::find_if(filter.inputs.begin(), filter.inputs.end(),
                                    [&](const FilterInput& i) { return i.title == title; });
    if (input == filter.inputs.end()) {
      errors.push_back(Format("line %d: the template has no input {%s}", number, title.c_str()));
      continue;
    }
    typed[static_cast<std::size_t>(input - filter.inputs.begin())] = value;
  }

  std::string out;
  if (!errors.empty()) {
    for (const std::string& error : errors) out += "Error: " + error + "\n";
    return out;
  }
  // The answer first, then what it was made of.
  const FilterValues values = CollectFilterValues(filter.inputs, typed, "");
  const std::string condition = BuildFilterCondition(filter.tokens, values);
  out += "Condition:";
  out += condition.empty() ? " none (every row)" : "\n  " + condition;
  out += "\nValues:";
  if (values.empty()) out += " none";
  // Each line begins with a word of its own and has one between its Hebrew parts, so that it
  // reads the same in a left-to-right box whatever the titles are.
  for (const auto& [title, value] : values) out += "\n  value '" + value + "' for {" + title + "}";
  out += "\nInputs:";
  if (filter.inputs.empty()) out += " none";
  for (const FilterInput& input : filter.inputs) {
    out += "\n  " + (input.column.empty() ? std::string("no column") : "column " + input.column) +
           ": {" + input.title + "}";
    if (!input.secondTitle.empty()) out += ", second title " + input.secondTitle;
  }
  out += Format("\nTokens (%zu):", filter.tokens.size());
  for (std::size_t i = 0; i < filter.tokens.size(); ++i)
    out += (i == 0 ? " " : " | ") + filter.tokens[i];
  out += "\n";
  return out;
}

}  // namespace qv
