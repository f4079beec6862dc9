// Windows-1255 text: the one encoding of every text in the core, and its conversions at the edges.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

// Unicode code point of each Windows-1255 byte 0x80..0xFF; 0 where the code page defines none.
inline constexpr std::array<char32_t, 128> kCp1255High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0,      0x2039, 0,      0,      0,      0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0,      0x203A, 0,      0,      0,      0,       //
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x20AA, 0x00A5, 0x00A6, 0x00A7,  //
    0x00A8, 0x00A9, 0x00D7, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  //
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  //
    0x00B8, 0x00B9, 0x00F7, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  //
    0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7,  //
    0x05B8, 0x05B9, 0,      0x05BB, 0x05BC, 0x05BD, 0x05BE, 0x05BF,  //
    0x05C0, 0x05C1, 0x05C2, 0x05C3, 0x05F0, 0x05F1, 0x05F2, 0x05F3,  //
    0x05F4, 0,      0,      0,      0,      0,      0,      0,       //
    0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7,  //
    0x05D8, 0x05D9, 0x05DA, 0x05DB, 0x05DC, 0x05DD, 0x05DE, 0x05DF,  //
    0x05E0, 0x05E1, 0x05E2, 0x05E3, 0x05E4, 0x05E5, 0x05E6, 0x05E7,  //
    0x05E8, 0x05E9, 0x05EA, 0,      0,      0x200E, 0x200F, 0,       //
};

// The Windows-1255 byte of a code point, or -1 when the code page has none.
constexpr int Cp1255FromCodePoint(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x05D0 && cp <= 0x05EA) return static_cast<int>(cp - 0x05D0 + 0xE0);
  for (std::size_t i = 0; i < kCp1255High.size(); ++i)
    if (kCp1255High[i] == cp) return static_cast<int>(0x80 + i);
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; on success sets cp and returns its length, else 0.
constexpr std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  std::size_t len = 0;
  char32_t value = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, value = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, value = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > s.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    value = (value << 6) | (b & 0x3F);
  }
  // Reject overlong forms and surrogates.
  if ((len == 3 && value < 0x800) || (len == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF))
    return 0;
  cp = value;
  return len;
}

// UTF-8 -> Windows-1255. A character the code page lacks, or a malformed byte, becomes "?".
std::string Utf8ToCp1255(std::string_view utf8);
// Windows-1255 -> UTF-8. A byte the code page leaves undefined becomes "?".
std::string Cp1255ToUtf8(std::string_view text);
// Whether bytes are well-formed UTF-8 holding something beyond ASCII. Windows-1255 Hebrew never
// is (a letter is a lead byte followed by another letter or by ASCII), so such bytes were saved
// as UTF-8; ASCII alone reads the same either way and gives false.
bool IsUtf8BeyondAscii(std::string_view bytes);

// Memory -> database. The Hebrew letters become their UTF-8 form (0xD7 and the byte minus
// 0x50, which is what existing database files hold); every other character the code page
// defines is stored as UTF-8 too, so the file is plain UTF-8 to other tools and the geresh
// survives the trip. The undefined bytes 0xFB, 0xFC and 0xFF keep the letters' two-byte form
// (D7 AB, D7 AC, D7 AF), as older files hold them; other undefined bytes are copied unchanged.
std::string ToStorageText(std::string_view text);
void ToStorageText(std::string_view text, std::string& out);  // reuses out's buffer
// Database -> memory. Valid UTF-8 of a Windows-1255 character becomes that byte, and so do
// D7 AB..D7 AF, the form the earlier byte-wise conversion gave the bytes 0xFB..0xFF (the
// direction marks 0xFD and 0xFE among them); any other UTF-8 character becomes "?". Bytes that
// form no UTF-8 character (raw Windows-1255 written by older versions, such as a geresh 0xD7
// before an ASCII byte) are kept as they are.
std::string FromStorageText(std::string_view stored);
void FromStorageText(std::string_view stored, std::string& out);  // reuses out's buffer

// Compile-time Windows-1255 literal: "שלום"_he is a std::string_view of four bytes.
// A character without a Windows-1255 form fails the build.
template <std::size_t N>
struct Cp1255Literal {
  char bytes[N + 1]{};
  std::size_t size = 0;
};

// The literal's UTF-8 bytes come one by one as template arguments: the literal as one
// class-type argument crashes clang 14 whenever it reports a constant evaluation it abandoned
// (as for any "const std::string s(..._he)").
template <char... Utf8>
consteval Cp1255Literal<sizeof...(Utf8)> ToCp1255Literal() {
  constexpr char utf8[] = {Utf8..., '\0'};
  const std::string_view s(utf8, sizeof...(Utf8));
  Cp1255Literal<sizeof...(Utf8)> literal;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(s, i, cp);
    if (len == 0) throw "malformed UTF-8 in a Hebrew literal";
    const int b = Cp1255FromCodePoint(cp);
    if (b < 0) throw "character without a Windows-1255 form in a Hebrew literal";
    literal.bytes[literal.size++] = static_cast<char>(b);
    i += len;
  }
  return literal;
}
template <char... Utf8>
inline constexpr Cp1255Literal<sizeof...(Utf8)> kCp1255Literal = ToCp1255Literal<Utf8...>();

inline namespace literals {
// A string literal operator template: a GNU extension GCC and clang both take.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif
template <typename Char, Char... Utf8>
constexpr std::string_view operator""_he() {
  return {kCp1255Literal<Utf8...>.bytes, kCp1255Literal<Utf8...>.size};
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
}  // namespace literals

}  // namespace qv
