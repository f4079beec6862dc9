// Small text helpers shared by the whole core.
#include "foundation/text_util.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "foundation/text_codec.h"

namespace qv {

int ReadDecimal(std::string_view text) {
  std::size_t i = 0;
  // Blanks are the six C whitespace characters, tested directly so that no locale takes part.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                             text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The cap at INT_MAX + 1 stops long digit runs from overflowing and still lets the negative
    // side reach INT_MIN: "-2147483648" accumulates 2147483648, then becomes -2147483648.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  // Only the positive side can pass the int range here: "99999999999" stops at 2147483648 and
  // comes out as INT_MAX.
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToLowerAscii(c);
  return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ToLowerAscii(a[i]) != ToLowerAscii(b[i])) return false;
  return true;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // An empty from would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  // Searching resumes after each match, so matches never overlap and the inserted text is never
  // searched: "aaa" with from "aa" gives one replacement.
  for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos;
       pos = hit + from.size()) {
    out.append(text, pos, hit - pos);
    out += to;
  }
  out.append(text, pos);
  return out;
}

std::string VFormat(const char* format, va_list args) {
  va_list copy;
  // The measuring call consumes its va_list, so it works on a copy and args stays unused for the
  // second call.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative count (a formatting error) and an empty result both give an empty string.
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n), '\0');
  // The size n + 1 lets vsnprintf write its terminating null into the slot std::string keeps past
  // its last character.
  std::vsnprintf(out.data(), out.size() + 1, format, args);
  return out;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  // An empty needle is found at position 0, so it always counts as contained.
  return ToLowerAscii(text).find(ToLowerAscii(needle)) != std::string::npos;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string HtmlAsPlainText(std::string_view html) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
      {"&quot;", '"'}, {"&#39;", '\''}, {"&nbsp;", ' '}};
  std::string text;
  text.reserve(html.size());
  for (std::size_t i = 0; i < html.size();) {
    if (html[i] == '<') {
      // Everything from a '<' to the next '>' is dropped as a tag; a '<' with no '>' after it ends
      // the text there.
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    bool entity = false;
    for (const auto& [name, character] : kEntities) {
      // Entities are matched at the current position by exact spelling; an '&' that starts none of
      // them is copied as it stands.
      if (html.substr(i, name.size()) != name) continue;
      text += character;
      i += name.size();
      entity = true;
      break;
    }
    if (!entity) text += html[i++];
  }
  return text;
}

}  // namespace qv
