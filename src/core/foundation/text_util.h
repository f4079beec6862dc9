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

// Calls fn(line, lineEnd) for each line of text, lineEnd being the line end it had ("\r\n", "\n",
// "\r", or empty for a last line without one): a file saved with any of them reads as lines.
template <typename Fn>
void ForEachLine(std::string_view text, Fn&& fn) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      fn(text.substr(pos), std::string_view());
      return;
    }
    const std::size_t endLen =
        (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1;
    fn(text.substr(pos, end - pos), text.substr(end, endLen));
    pos = end + endLen;
  }
}

// printf into a std::string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args);

}  // namespace qv
