// The filter template of a view: its inputs, the values typed into them, and the WHERE text
// they make.
#include "pages/filter_condition.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <tuple>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/date_entry.h"

namespace qv {
namespace {

constexpr std::string_view kKeywords[] = {"<>",      ">=",         "<=",       ">",       "<",
                                          "=",       "like",       "in",       "and",     "where",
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

bool IsAndOr(const std::string& token) {
  return token == "and" || token == "or";
}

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

// A piece of the condition being built: a token of the template, or the part of one before or
// after a quoted part that begins or ends inside it.
struct Piece {
  enum class Kind { Plain, Placeholder, QuotedPart, QuotedText };
  Kind kind = Kind::Plain;
  std::string text;    // empty once cleared
  bool glued = false;  // written right after the piece before it (when that one is written)
  // A quoted part of the template that holds placeholders: its text and its placeholder
  // tokens (marked true) in order, without the quotes. (A quoted part without placeholders
  // that spans tokens is one piece of text, so that a removal takes it whole.)
  std::vector<std::pair<std::string, bool>> parts;
};

bool IsPlaceholder(const std::string& token) {
  return !token.empty() && token[0] == '{';
}

// The quote that ends a quoted part SQLite begins with c ('text', "name", `name`, [name]), or
// 0 when c begins none.
char CloserOf(char c) {
  return c == '\'' || c == '"' || c == '`' ? c : c == '[' ? ']' : '\0';
}

// The template's tokens without its comments, which SQLite reads as blanks. Kept, a comment
// could lose its end when a condition is removed, and a value inside one could end it; a
// line comment would also hide the rest of the statement.
std::vector<std::string> WithoutComments(const std::vector<std::string>& tokens) {
  enum class State { Code, Quoted, LineComment, BlockComment } state = State::Code;
  char closer = '\0';
  std::vector<std::string> out;
  for (const std::string& token : tokens) {
    if (IsPlaceholder(token)) {  // the parser makes every placeholder a token of its own
      if (state == State::Code || state == State::Quoted) out.push_back(token);
      continue;
    }
    std::string part;
    for (std::size_t k = 0; k < token.size(); ++k) {
      const char c = token[k];
      const char next = k + 1 < token.size() ? token[k + 1] : '\0';
      if (state == State::Code && ((c == '-' && next == '-') || (c == '/' && next == '*'))) {
        state = c == '-' ? State::LineComment : State::BlockComment;
        if (!part.empty()) out.push_back(std::move(part));
        part.clear();
        ++k;
      } else if (state == State::Code) {
        part += c;
        closer = CloserOf(c);
        if (closer) state = State::Quoted;
      } else if (state == State::Quoted) {
        part += c;
        if (c == closer && closer != ']' && next == c)
          part += token[++k];  // stands for itself
        else if (c == closer)
          state = State::Code;
      } else if (state == State::LineComment) {
        if (c == '\n') state = State::Code;
      } else if (c == '*' && next == '/') {  // the end of a block comment
        state = State::Code;
        ++k;
      }
    }
    if (!part.empty()) out.push_back(std::move(part));
  }
  return out;
}

// Splits the template's tokens into pieces as SQLite reads them. A placeholder the template
// puts inside a quoted part (a literal 'text', or a quoted name "name", `name`, [name]) must
// not get quotes of its own, which would pair with the template's and let the value out:
// the whole quoted part becomes one piece, and its values go inside it.
std::vector<Piece> SplitTemplatePieces(const std::vector<std::string>& tokens) {
  struct QuotedSpan {
    std::size_t openToken = 0, openAt = 0, closeToken = 0, closeAt = 0;
    bool closed = false, holds = false;
    char closer = '\'';
  };
  std::vector<QuotedSpan> spans;  // the quoted parts that hold placeholders or span tokens
  QuotedSpan open;
  bool quoted = false;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (IsPlaceholder(token)) {
      open.holds = open.holds || quoted;
      continue;
    }
    for (std::size_t k = 0; k < token.size(); ++k) {
      const char c = token[k];
      if (!quoted) {
        if (const char closer = CloserOf(c)) {
          quoted = true;
          open = {i, k, 0, 0, false, false, closer};
        }
      } else if (c == open.closer) {
        if (c != ']' && k + 1 < token.size() && token[k + 1] == c) {
          ++k;  // a doubled quote stands for itself
          continue;
        }
        quoted = false;
        open.closeToken = i, open.closeAt = k, open.closed = true;
        if (open.holds || i != open.openToken) spans.push_back(open);
      }
    }
  }
  if (quoted && open.holds) spans.push_back(open);  // never closed: it runs to the end

  std::vector<Piece> pieces;
  std::size_t nextSpan = 0, from = 0;  // from: where the rest of token i begins
  for (std::size_t i = 0; i < tokens.size();) {
    const std::string& token = tokens[i];
    if (nextSpan == spans.size() || spans[nextSpan].openToken != i) {
      const auto kind = IsPlaceholder(token) ? Piece::Kind::Placeholder : Piece::Kind::Plain;
      pieces.push_back({kind, token.substr(from), from > 0, {}});
      ++i, from = 0;
      continue;
    }
    const QuotedSpan& span = spans[nextSpan++];
    if (span.openAt > from)
      pieces.push_back({Piece::Kind::Plain, token.substr(from, span.openAt - from), from > 0, {}});
    // Written as a literal in apostrophes, a quoted name must not join what stands before it
    // (x'..' is a blob).
    Piece part{Piece::Kind::QuotedPart, "'", span.openAt > 0 && span.closer == '\'', {}};
    const std::size_t last = span.closed ? span.closeToken : tokens.size() - 1;
    if (!span.holds) {  // the tokens as written, blanks between them
      part.kind = Piece::Kind::QuotedText;
      part.glued = span.openAt > 0;
      part.text = token.substr(span.openAt);
      for (std::size_t j = i + 1; j < last; ++j) part.text += " " + tokens[j];
      part.text += " " + tokens[last].substr(0, span.closeAt + 1);
    }
    const std::string closer(1, span.closer);
    for (std::size_t j = i; j <= last && span.holds; ++j) {
      if (IsPlaceholder(tokens[j])) {
        part.parts.emplace_back(tokens[j], true);
        continue;
      }
      const std::size_t begin = j == i ? span.openAt + 1 : 0;
      const std::size_t end = span.closed && j == last ? span.closeAt : tokens[j].size();
      std::string text = tokens[j].substr(begin, end - begin);
      if (span.closer != ']') text = ReplaceAll(text, closer + closer, closer);
      part.parts.emplace_back(std::move(text), false);
    }
    pieces.push_back(std::move(part));
    if (!span.closed) break;
    i = span.closeToken, from = span.closeAt + 1;
    if (from == tokens[i].size()) ++i, from = 0;
  }
  return pieces;
}

// A value as it stands between apostrophes. Callers give values in their stored form already;
// encoding here again keeps any quote from ending the literal whatever a caller did, and a NUL
// would cut the statement short.
std::string LiteralContent(std::string_view value) {
  std::string out = EncodeForStorage(value);
  std::erase(out, '\0');
  return out;
}

// The Gregorian day a stored date text begins with ("YYYY/MM/DD"), or empty when it does not.
std::string_view StoredDay(std::string_view value) {
  constexpr std::size_t kDayLength = 10;  // "%04d/%02d/%02d"
  if (value.size() < kDayLength || (value.size() > kDayLength && value[kDayLength] != ' '))
    return {};
  for (std::size_t k = 0; k < kDayLength; ++k) {
    const bool slash = k == 4 || k == 7;
    if (slash ? value[k] != '/' : !(value[k] >= '0' && value[k] <= '9')) return {};
  }
  return value.substr(0, kDayLength);
}

// A date value as the bound of a range, when the operator before it makes it one. A stored
// date text goes on from its day with " | " and its Hebrew part (and " | ~" when inexact), so
// the day alone sorts before every stored text of that day and the day followed by "~" after
// every one of them (and before the next day). Anything else is left as it is.
std::string DayBound(const std::string& value, const std::string& before,
                     const std::string& twoBefore) {
  const std::string_view day = StoredDay(value);
  if (day.empty()) return value;
  // A bound the day's own texts meet from above (>=, <, the first of a between) starts the
  // day; one they meet from below (<=, >, the second of a between) ends it.
  if (before == ">=" || before == "<" || before == "between") return std::string(day);
  if (before == "<=" || before == ">" || (before == "and" && twoBefore == "between"))
    return std::string(day) + "~";
  return value;
}

// An input that gives a stored date: a date or an alarm chosen on its button.
bool IsDateInput(const FilterInput& input) {
  return input.kind == FilterInputKind::ValueButton && input.columnDef &&
         (input.columnDef->IsSpecial(SpecialType::Date) || input.columnDef->IsAlarm());
}

}  // namespace

FilterTemplate ParseFilterTemplate(std::string_view text) {
  std::string t(text);
  std::replace(t.begin(), t.end(), '\'', '\x01');
  std::replace(t.begin(), t.end(), '"', '\x02');
  static const std::pair<std::string_view, std::string_view> kNormalise[] = {
      {"BETWEEN", " between "},
      {"LIKE", " like "},
      {"IN", " in "},
      {"AND", " and "},
      {"WHERE", ""},
      {"where", ""},
      {"<>", " ###NE### "},
      {">=", " ###GE### "},
      {"<=", " ###LE### "},
      {">", " > "},
      {"<", " < "},
      {"=", " = "},
      {"{", " {"},
      {"}", "} "},
      {"(", " ( "},
      {")", " ) "},
      {"###NE###", "<>"},
      {"###GE###", ">="},
      {"###LE###", "<="},
      {"  ", " "}};
  for (const auto& [from, to] : kNormalise) t = ReplaceAll(t, from, to);

  // A placeholder stays one token: its blanks and commas are protected.
  int depth = 0;
  for (char& c : t) {
    if (c == '{')
      ++depth;
    else if (c == '}' && depth > 0)
      --depth;
    else if (depth > 0 && (c == ' ' || c == '\t'))
      c = '\x03';
    else if (depth > 0 && c == ',')
      c = '\x04';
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
    if (!def)
      input.kind = FilterInputKind::Edit;
    else if (def->IsList())
      input.kind = FilterInputKind::List;
    else if (def->IsSpecial() && !def->IsAge())
      input.kind = FilterInputKind::ValueButton;
    else
      input.kind = FilterInputKind::Edit;
  }
}

FilterValues CollectFilterValues(const std::vector<FilterInput>& inputs,
                                 const std::vector<std::string>& typed,
                                 std::string_view tableName) {
  FilterValues values;
  for (std::size_t i = 0; i < inputs.size() && i < typed.size() && values.size() < 512; ++i) {
    if (typed[i].empty()) continue;
    const FilterInput& input = inputs[i];
    // A date given as text (the tool's filter arguments) counts as the date its button gives.
    std::string text = typed[i];
    if (IsDateInput(input))
      if (const TypedDate date = TypedDateToStored(text); date.ok && !date.stored.empty())
        text = date.stored;
    // A list's value is one of its items and a button's a stored text: each is compared as it
    // is written.
    std::string value =
        EncodeForStorage(input.kind == FilterInputKind::Edit ? WithPlainQuotes(text) : text);
    if (tableName == words::kWomanTable &&
        (input.title.find(words::kPersonalStatusCaption) != std::string::npos ||
         input.title.find(words::kSpiritualStateCaption) != std::string::npos))
      value = FemaleToMale(value);
    if (input.columnDef && input.columnDef->IsAge()) {
      const bool upper = input.title.find("עד"_he) != std::string::npos ||
                         input.title.find("לגיל"_he) != std::string::npos;
      value = EncodeForStorage(AgeBoundText(ReadDecimal(value), upper));
    }
    values.emplace_back(input.title, std::move(value));
  }
  return values;
}

std::vector<std::string> DateInputTitles(const std::vector<FilterInput>& inputs) {
  std::vector<std::string> titles;
  for (const FilterInput& input : inputs)
    if (IsDateInput(input)) titles.push_back(input.title);
  return titles;
}

std::string BuildFilterCondition(const std::vector<std::string>& tokens, const FilterValues& values,
                                 const std::vector<std::string>& dateTitles) {
  // The caller's list stays as it was; quoted parts of the template that hold placeholders
  // become one piece each.
  std::vector<Piece> t = SplitTemplatePieces(WithoutComments(tokens));
  const auto clear = [&](std::ptrdiff_t i) {
    if (i >= 0 && i < static_cast<std::ptrdiff_t>(t.size())) t[static_cast<std::size_t>(i)] = {};
  };
  const auto at = [&](std::ptrdiff_t i) -> const std::string& {
    static const std::string none;
    return i >= 0 && i < static_cast<std::ptrdiff_t>(t.size()) ? t[static_cast<std::size_t>(i)].text
                                                               : none;
  };
  // The value of a placeholder token, as it goes between apostrophes; nullopt when it has none.
  const auto valueOf = [&](const std::string& placeholder) -> std::optional<std::string> {
    const std::string title = PlaceholderTitles(placeholder).first;
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const auto& pair) { return pair.first == title; });
    if (found == values.end() || found->second.empty()) return std::nullopt;
    const std::string& v = found->second;
    if (v == "-" || v == "<ריק>"_he) return std::string();
    return LiteralContent(v);
  };

  for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(t.size()); ++i) {
    Piece& piece = t[static_cast<std::size_t>(i)];
    if (piece.kind == Piece::Kind::QuotedPart) {
      // The values go inside the template's own literal, beside its text.
      std::string content;
      bool complete = true, afterText = false;
      for (const auto& [text, isPlaceholder] : piece.parts) {
        if (isPlaceholder) {
          const std::optional<std::string> v = valueOf(text);
          complete = complete && v.has_value();
          if (v) content += *v;
        } else {
          if (afterText) content += ' ';
          content += text;
        }
        afterText = !isPlaceholder;
      }
      if (complete) {
        piece.text = "'" + ReplaceAll(content, "'", "''") + "'";
        piece.parts.clear();
        continue;
      }
    } else if (piece.kind == Piece::Kind::Placeholder) {
      if (std::optional<std::string> v = valueOf(piece.text)) {
        const std::string title = PlaceholderTitles(piece.text).first;
        if (std::find(dateTitles.begin(), dateTitles.end(), title) != dateTitles.end())
          v = DayBound(*v, at(i - 1), at(i - 3));
        piece.text = "'" + *v + "'";
        piece.kind = Piece::Kind::Plain;
        continue;
      }
    } else {
      continue;
    }
    // No value: the condition that holds the placeholder goes, the window [from, to] of the
    // pieces that make it (a between's bounds reach past the placeholder), with the "and" or "or"
    // before it.
    std::ptrdiff_t from = i, to = i;
    if (i >= 4 && at(i - 1) == "and") {  // second bound of a between
      from = i - 4;
    } else if (i >= 2 && at(i - 1) == "between") {  // first bound of a between
      from = i - 2, to = i + 2;
    } else if (i >= 2) {
      from = i - 2;
    }  // else a placeholder with nothing before it has no condition to take along
    assert(from >= 0 && from <= i && to >= i);
    for (std::ptrdiff_t k = from; k <= to; ++k) clear(k);
    if (from < i && IsAndOr(at(from - 1))) clear(from - 1);
  }

  std::string out, previous;
  bool onlyParentheses = true, lastWritten = false;
  for (const Piece& piece : t) {
    const std::string& token = piece.text;
    const bool glued = piece.glued && lastWritten;  // as the template wrote them side by side
    lastWritten = false;
    if (token.empty()) continue;
    if (onlyParentheses && IsAndOr(token)) continue;
    std::string emitted = token;
    // A literal the template wrote around its placeholders keeps the wildcards it wrote.
    if (piece.kind == Piece::Kind::Plain && token.size() >= 2 && token.front() == '\'' &&
        token.back() == '\'') {
      const std::string inner = token.substr(1, token.size() - 2);
      if (previous == "like" || previous == "contains")
        emitted = "'%" + inner + "%'";
      else if (previous == "start_with")
        emitted = "'%" + inner + "'";
      else if (previous == "end_with")
        emitted = "'" + inner + "%'";
    }
    if (!out.empty() && !glued) out += ' ';
    out += emitted;
    lastWritten = true;
    if (token != "(" && token != ")") onlyParentheses = false;
    previous = token;
  }
  if (out.empty()) return out;
  out = "(" + out + ")";

  static const std::pair<std::string_view, std::string_view> kCleanUp[] = {{"contains", "like"},
                                                                           {"start_with", "like"},
                                                                           {"end_with", "like"},
                                                                           {"  ", " "},
                                                                           {"() and", ""},
                                                                           {"() or", ""},
                                                                           {"( ", "("},
                                                                           {" )", ")"},
                                                                           {"()", ""},
                                                                           {"( ", "("},
                                                                           {" )", ")"},
                                                                           {"and)", ")"},
                                                                           {"or)", ")"},
                                                                           {"(and", "("},
                                                                           {"(or", "("},
                                                                           {"()", ""},
                                                                           {"  ", " "},
                                                                           {"and )", " )"},
                                                                           {" and and ", " and "}};
  for (const auto& [from, to] : kCleanUp) out = ReplaceAll(out, from, to);
  return out;
}

}  // namespace qv
