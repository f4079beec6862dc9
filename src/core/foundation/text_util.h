// Small text helpers shared by the whole core: decimal reading, ASCII case, replacing, formatting.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

namespace qv {

// Reads a text as a decimal number: leading blanks skipped, an optional sign, then digits up to
// the first other character; a text without digits reads as 0. Saturates at the int range.
int ReadDecimal(std::string_view text);

inline char ToLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
std::string ToLowerAscii(std::string_view text);
// Compares ignoring the case of the ASCII letters only; Hebrew and other bytes compare exactly.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Replaces every occurrence of from by to.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Whether needle occurs in text, ignoring the case of ASCII letters.
bool ContainsNoCase(std::string_view text, std::string_view needle);

// A data value as text of an HTML page, never markup: & < > " and ' as entities.
std::string EscapeHtml(std::string_view text);
// What a piece of HTML this program wrote reads as, for a window title or a message, which show
// text as it stands: tags dropped, the entities EscapeHtml writes (and &nbsp;) turned back.
std::string HtmlAsPlainText(std::string_view html);

// printf into a std::string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);

}  // namespace qv
