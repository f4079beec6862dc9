// Reading SQL text: literals, quoted names, comments, statements and placeholders.
#include "foundation/sql_text.h"

#include <algorithm>
#include <climits>

namespace qv {
namespace {

// Bytes from 0x80 up count as name characters, so a name in a multibyte encoding stays one name.
// "$" counts too.
bool IsNamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// One past the quote that closes the literal or name opened by the quote at i; a doubled quote
// stands for the quote itself and does not close, nor (when backslashes) does one after "\".
std::size_t SkipQuoted(std::string_view text, std::size_t i, bool backslashes) {
  // With backslashes, a "\" skips the character after it, so "\'" does not close. For example,
  // "'it''s'" read from 0 passes the doubled quote at 3 and 4 and returns 7.
  const char quote = text[i];
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (backslashes && text[j] == '\\') {
      ++j;
      continue;
    }
    if (text[j] != quote) continue;
    if (j + 1 < text.size() && text[j + 1] == quote)
      ++j;
    else
      return j + 1;
  }
  return text.size();
}

// The server's comments nest: "/* a /* b */ c */" is one.
std::size_t SkipNestedComment(std::string_view text, std::size_t i) {
  int depth = 0;
  for (std::size_t j = i; j + 1 < text.size(); ++j) {
    if (text[j] == '/' && text[j + 1] == '*') {
      ++depth;
      ++j;
    } else if (text[j] == '*' && text[j + 1] == '/') {
      ++j;
      if (--depth == 0) return j + 1;
    }
  }
  return text.size();
}

// A dollar-quoted literal opened at i ($$ or $tag$) runs to the same opener again; a "$" that
// opens none ($1, a name's "$") is i itself.
std::size_t SkipDollarQuoted(std::string_view text, std::size_t i) {
  // A "$" after a name character belongs to that name, and one before a digit is a parameter such
  // as $1.
  if (i > 0 && IsNamePart(text[i - 1])) return i;
  std::size_t j = i + 1;
  if (j < text.size() && IsDigit(text[j])) return i;
  while (j < text.size() && text[j] != '$' && IsNamePart(text[j])) ++j;
  // Only name characters may come between the two "$". "$fn$ x $fn$" opens with "$fn$" and ends
  // after its second occurrence, while "$ a$" opens nothing.
  if (j >= text.size() || text[j] != '$') return i;
  const std::string_view opener = text.substr(i, j + 1 - i);
  const std::size_t close = text.find(opener, j + 1);
  return close == std::string_view::npos ? text.size() : close + opener.size();
}

}  // namespace

std::size_t SkipQuotedOrComment(std::string_view text, std::size_t i, SqlSyntax syntax) {
  const char c = text[i];
  const bool twoChars = i + 1 < text.size();
  // A "--" comment ends with its line break included, in both syntaxes.
  if (c == '-' && twoChars && text[i + 1] == '-') {
    const std::size_t end = text.find('\n', i + 2);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (syntax == SqlSyntax::Server) {
    if (c == '/' && twoChars && text[i + 1] == '*') return SkipNestedComment(text, i);
    if (c == '$') return SkipDollarQuoted(text, i);
    // E or e begins an escaped literal only where it starts a word, not at the end of a name such
    // as "tablE". Skipping begins at its quote.
    if ((c == 'E' || c == 'e') && twoChars && text[i + 1] == '\'' &&
        (i == 0 || !IsNamePart(text[i - 1])))
      return SkipQuoted(text, i + 1, true);
    if (c == '\'' || c == '"') return SkipQuoted(text, i, false);
    return i;
  }
  if (c == '/' && twoChars && text[i + 1] == '*') {
    const std::size_t end = text.find("*/", i + 2);
    return end == std::string_view::npos ? text.size() : end + 2;
  }
  if (c == '[') {
    const std::size_t end = text.find(']', i + 1);
    return end == std::string_view::npos ? text.size() : end + 1;
  }
  if (c != '\'' && c != '"' && c != '`') return i;
  return SkipQuoted(text, i, false);
}

std::vector<std::string> SplitStatements(std::string_view text, bool bySemicolon,
                                         SqlSyntax syntax) {
  std::vector<std::string> statements;
  auto add = [&](std::string_view piece) {
    if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos)
      statements.emplace_back(piece);
  };
  if (!bySemicolon) {
    add(text);
    return statements;
  }
  while (!text.empty()) {
    // The length is at least 1 for non-empty text, so every turn shortens it. A closing ";" is cut
    // from the piece, so "a;;b" gives "a" and "b".
    const std::size_t length = FirstStatementLength(text, syntax);
    const bool closed = text[length - 1] == ';';
    add(text.substr(0, closed ? length - 1 : length));
    text.remove_prefix(length);
  }
  return statements;
}

std::size_t FirstStatementLength(std::string_view text, SqlSyntax syntax) {
  for (std::size_t i = 0; i < text.size();) {
    if (const std::size_t end = SkipQuotedOrComment(text, i, syntax); end != i)
      i = end;
    else if (text[i] == ';')
      return i + 1;
    else
      ++i;
  }
  return text.size();
}

bool IsBlankSql(std::string_view text, SqlSyntax syntax) {
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    const bool comment = i + 1 < text.size() &&
                         ((c == '-' && text[i + 1] == '-') || (c == '/' && text[i + 1] == '*'));
    // A literal or any other text counts as content, and empty text counts as blank.
    if (!comment) return false;
    i = SkipQuotedOrComment(text, i, syntax);
  }
  return true;
}

std::string NumberedPlaceholders(std::string_view sql, int& count) {
  std::string out;
  out.reserve(sql.size() + 8);
  count = 0;
  for (std::size_t i = 0; i < sql.size();) {
    // Literals, quoted names and comments are copied whole under the server's rules, so a "?"
    // inside them stays as it is.
    if (const std::size_t end = SkipQuotedOrComment(sql, i, SqlSyntax::Server); end != i) {
      out.append(sql.substr(i, end - i));
      i = end;
      continue;
    }
    if (sql[i] != '?') {
      out += sql[i++];
      continue;
    }
    std::size_t j = i + 1;
    int number = 0;
    // Held at the largest int: no database takes such a number, and it must not overflow.
    for (; j < sql.size() && IsDigit(sql[j]); ++j)
      number = number > (INT_MAX - 9) / 10 ? INT_MAX : number * 10 + (sql[j] - '0');
    // A bare "?" takes one more than the largest number so far: "a=? and b=?5 and c=?" gives $1,
    // $5 and $6, and count 6.
    if (j == i + 1) number = count < INT_MAX ? count + 1 : INT_MAX;
    count = std::max(count, number);
    out += '$';
    out += std::to_string(number);
    i = j;
  }
  return out;
}

}  // namespace qv
