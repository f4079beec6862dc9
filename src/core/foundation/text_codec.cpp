// Conversions between Windows-1255, UTF-8 and the database's stored form.
#include "foundation/text_codec.h"

namespace qv {
namespace {

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Code point -> byte, as a table for the hot conversion paths.
int ByteOf(char32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  if (cp >= 0x05D0 && cp <= 0x05EA) return static_cast<int>(cp - 0x05D0 + 0xE0);
  return Cp1255FromCodePoint(cp);
}

}  // namespace

std::string Utf8ToCp1255(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {
      out += '?';
      ++i;
      continue;
    }
    const int b = ByteOf(cp);
    out += b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  return out;
}

std::string Cp1255ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (const char32_t cp = kCp1255High[b - 0x80]) {
      AppendUtf8(out, cp);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string ToStorageText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 2);
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else if (b >= 0xE0 && b <= 0xFA) {
      out += static_cast<char>(0xD7);
      out += static_cast<char>(b - 0x50);
    } else if (const char32_t cp = kCp1255High[b - 0x80]) {
      AppendUtf8(out, cp);
    } else {
      out += c;
    }
  }
  return out;
}

std::string FromStorageText(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (std::size_t i = 0; i < stored.size();) {
    const auto b = static_cast<unsigned char>(stored[i]);
    if (b < 0x80) {
      out += stored[i++];
      continue;
    }
    char32_t cp = 0;
    if (const std::size_t len = DecodeUtf8(stored, i, cp)) {
      const int mapped = ByteOf(cp);
      out += mapped < 0 ? '?' : static_cast<char>(mapped);
      i += len;
      continue;
    }
    out += stored[i++];
  }
  return out;
}

}  // namespace qv
