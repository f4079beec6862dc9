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

bool IsUtf8BeyondAscii(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8(bytes, i, cp);
    if (len == 0) return false;
    beyondAscii = beyondAscii || len > 1;
    i += len;
  }
  return beyondAscii;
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
  ToStorageText(text, out);
  return out;
}

void ToStorageText(std::string_view text, std::string& out) {
  // Every character becomes at most three bytes; write into place, then trim.
  out.resize(text.size() * 3);
  char* o = out.data();
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      *o++ = c;
    } else if (b >= 0xE0 && b != 0xFD && b != 0xFE) {
      // The letters, and the three bytes of their range the code page leaves undefined, in the
      // two-byte form existing files hold; the direction marks go below as U+200E/U+200F.
      *o++ = static_cast<char>(0xD7);
      *o++ = static_cast<char>(b - 0x50);
    } else if (const char32_t cp = kCp1255High[b - 0x80]) {
      if (cp < 0x800) {
        *o++ = static_cast<char>(0xC0 | (cp >> 6));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
      } else {
        *o++ = static_cast<char>(0xE0 | (cp >> 12));
        *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
      }
    } else {
      *o++ = c;
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string FromStorageText(std::string_view stored) {
  std::string out;
  FromStorageText(stored, out);
  return out;
}

void FromStorageText(std::string_view stored, std::string& out) {
  // Never longer than the stored text; most values come back from it byte by byte.
  out.resize(stored.size());
  char* o = out.data();
  for (std::size_t i = 0; i < stored.size();) {
    const auto b = static_cast<unsigned char>(stored[i]);
    if (b < 0x80) {
      *o++ = stored[i++];
    } else if (b == 0xD7 && i + 1 < stored.size() &&
               static_cast<unsigned char>(stored[i + 1]) >= 0x90 &&
               static_cast<unsigned char>(stored[i + 1]) <= 0xAF) {
      // A letter, or one of the bytes 0xFB..0xFF (the direction marks among them) that the
      // earlier byte-wise conversion wrote as D7 AB..D7 AF: code points no letter has, which
      // must read back as the bytes they came from.
      *o++ = static_cast<char>(static_cast<unsigned char>(stored[i + 1]) + 0x50);
      i += 2;
    } else if (char32_t cp = 0; const std::size_t len = DecodeUtf8(stored, i, cp)) {
      const int mapped = ByteOf(cp);
      *o++ = mapped < 0 ? '?' : static_cast<char>(mapped);
      i += len;
    } else {
      *o++ = stored[i++];
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

}  // namespace qv
