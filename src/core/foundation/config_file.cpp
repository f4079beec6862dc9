// Reader and writer of the INI-like configuration and settings files, plain or locked.
#include "foundation/config_file.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"

namespace qv {
namespace {

// Holds a configuration file as a list of sections, where section 0 is the prologue of lines
// before the first header and each section keeps its entries in file order. Load decodes the bytes
// to Windows-1255, unscrambles "$#" lines with lockKey_, and passes each line to ParseLine, so
// SetLockKey must come before Load for a locked file. Lookups go through FindSection, which reuses
// the last section found, and FindEntry; both compare a case-blind hash before the names. Write
// builds CR LF text and stores it in the encoding Load found, while LockFile rewrites a file line
// by line without parsing it.
constexpr std::string_view kLockMarker = "$#";
// Reset sets the cache to this name, so the first FindSection never takes a cached answer meant
// for a real section.
constexpr char kNoSectionName[] = "\x01<no section>\x01";

// Letters (Hebrew and Latin), digits and the characters of the syntax: a locked line shows
// neither its kind nor its content. 95 distinct bytes.
constexpr std::string_view kScrambleAlphabet =
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA"
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789[]=/\"_";
// The rotation grows by this step with every byte of a line, counting spaces and bytes outside the
// alphabet, so equal letters in one line scramble differently.
constexpr int kScrambleStep = 7;
// Spaces take no part in the rotation: scrambling swaps each one for this byte, and unscrambling
// swaps it back.
constexpr char kScrambledSpace = '\x7F';

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A file that is valid UTF-8 and holds anything beyond ASCII was saved as UTF-8. An ASCII file
// reads the same either way and stays Windows-1255.
FileEncoding DetectEncoding(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return FileEncoding::Utf8WithBom;
  return IsUtf8BeyondAscii(bytes) ? FileEncoding::Utf8 : FileEncoding::Windows1255;
}

// Turns a file's bytes into the in-memory text; returns how they were stored.
FileEncoding DecodeFileText(std::string& bytes) {
  const FileEncoding encoding = DetectEncoding(bytes);
  if (encoding == FileEncoding::Utf8WithBom)
    bytes = Utf8ToCp1255(std::string_view(bytes).substr(kUtf8Mark.size()));
  else if (encoding == FileEncoding::Utf8)
    bytes = Utf8ToCp1255(bytes);
  return encoding;
}

std::string EncodeFileText(std::string text, FileEncoding encoding) {
  // Windows-1255 text goes out as it is; otherwise it is converted back to UTF-8, with the
  // byte-order mark again when the file had one.
  if (encoding == FileEncoding::Windows1255) return text;
  const std::string mark(encoding == FileEncoding::Utf8WithBom ? kUtf8Mark : "");
  return mark + Cp1255ToUtf8(text);
}

}  // namespace

int32_t ConfigFile::Hash(std::string_view name) {
  // Adds up the bytes after ASCII lower-casing, each taken as a signed char, so "Ab" and "ab" both
  // give 97 + 98 = 195 and a byte 0xE0 counts as -32. Unsigned addition lets the sum wrap without
  // overflow.
  uint32_t sum = 0;
  for (const char c : name)
    sum += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(ToLowerAscii(c))));
  return static_cast<int32_t>(sum);
}

std::string ConfigFile::Scramble(std::string_view line, bool unscramble, int32_t key) {
  constexpr int len = static_cast<int>(kScrambleAlphabet.size());
  static_assert(kScrambleAlphabet.size() <= 95);
  // Each byte's place in the alphabet, -1 for bytes outside it.
  static constexpr std::array<int, 256> position = [] {
    std::array<int, 256> p{};
    p.fill(-1);
    for (int i = 0; i < len; ++i) p[static_cast<unsigned char>(kScrambleAlphabet[i])] = i;
    return p;
  }();

  std::string out(line);
  int64_t shift = key;
  for (char& c : out) {
    if (!unscramble && c == ' ') {
      c = kScrambledSpace;
    } else if (unscramble && c == kScrambledSpace) {
      c = ' ';
    } else if (const int p = position[static_cast<unsigned char>(c)]; p >= 0) {
      const int64_t moved = unscramble ? p - shift : p + shift;
      // The double modulo brings a negative move into range. With p 3 and shift 10, unscrambling
      // gives -7, which lands on len - 7, and scrambling len - 7 with the same shift comes back to
      // 3.
      c = kScrambleAlphabet[static_cast<std::size_t>(((moved % len) + len) % len)];
    }
    shift += kScrambleStep;
  }
  return out;
}

void ConfigFile::Reset() {
  // The object is cleared to one empty prologue section, because ParseLine adds every line before
  // the first header to sections_[0].
  sections_.clear();
  sections_.emplace_back();  // the prologue
  fileName_.clear();
  encoding_ = FileEncoding::Windows1255;
  cacheName_ = kNoSectionName;
  cacheIndex_ = -1;
}

bool ConfigFile::Load(const std::string& path) {
  if (path.empty()) return false;
  Reset();
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  // A locked line of a UTF-8 file holds scrambled Windows-1255 text in UTF-8 form: decoding
  // the whole file first gives back the scrambled text itself.
  encoding_ = DecodeFileText(text);
  int current = 0;
  std::string lastHeader;
  ForEachLine(text, [&](std::string_view line, std::string_view) {
    if (line.starts_with(kLockMarker)) {
      // Locked lines are unscrambled with lockKey_ and then parsed like plain ones, so one file
      // may mix both kinds.
      const std::string plain = Scramble(line.substr(kLockMarker.size()), true, lockKey_);
      ParseLine(plain, current, lastHeader);
    } else {
      ParseLine(line, current, lastHeader);
    }
  });
  fileName_ = path;
  return true;
}

std::optional<std::string_view> ConfigFile::SectionName(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  // A line with anything other than blanks before "[", or with no "]", is not a header; e.g. "
  // [Main] x" gives Main.
  if (first >= line.size() || line[first] != '[') return std::nullopt;
  const std::size_t close = line.find(']', first + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return line.substr(first + 1, close - first - 1);
}

void ConfigFile::ParseLine(std::string_view line, int& current, std::string& lastHeader) {
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;

  // A header that repeats the name of the last header seen is not taken as one; it falls through
  // and is parsed as a line of the current section.
  if (const std::optional<std::string_view> name = SectionName(line);
      name && !EqualsNoCase(*name, lastHeader)) {
    lastHeader = *name;
    const int existing = FindSection(*name);
    // A name met before reopens that section, so its later lines join the earlier entries instead
    // of starting a second section.
    if (existing > 0) {
      current = existing;
    } else {
      ConfigSection section;
      section.name = *name;
      // The rest begins after the offset of name in line, plus its length, plus one for "]". In
      // "[Main] x" name starts at 1 with size 4, so headerRest is " x", which Write puts back.
      section.headerRest =
          line.substr(static_cast<std::size_t>(name->data() - line.data()) + name->size() + 1);
      section.hash = Hash(*name);
      sections_.push_back(std::move(section));
      current = static_cast<int>(sections_.size()) - 1;
      cacheName_ = *name;  // the lookup above remembered a miss
      cacheIndex_ = current;
    }
    return;
  }

  ConfigSection& section = sections_[static_cast<std::size_t>(current)];
  ConfigEntry entry;
  // In the prologue every line is kept as a comment, whatever it holds, with one leading "//" and
  // the blanks after it removed.
  if (current == 0) {
    std::string_view rest = line;
    if (rest.starts_with("//")) rest.remove_prefix(2);
    while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
    entry.comment = rest;
    section.entries.push_back(std::move(entry));
    return;
  }

  // A trailing comment starts at the first "//" that follows a blank.
  std::size_t commentAt = std::string_view::npos;
  // Because a blank must come before the "//", a value such as "a=b//c" stays whole.
  for (std::size_t i = 1; i + 1 < line.size(); ++i) {
    if (line[i] == '/' && line[i + 1] == '/' && IsBlank(line[i - 1])) {
      commentAt = i;
      break;
    }
  }
  if (commentAt != std::string_view::npos) {
    std::string_view comment = line.substr(commentAt + 2);
    while (!comment.empty() && IsBlank(comment.front())) comment.remove_prefix(1);
    entry.comment = comment;
    line = line.substr(0, commentAt);
  }

  // The "=" is searched from one past the first non-blank, so a key has at least one character. A
  // line that is only a comment has first equal to commentAt and is kept with an empty key.
  const std::size_t eq = first < line.size() ? line.find('=', first + 1) : std::string_view::npos;
  if (first != commentAt && eq != std::string_view::npos) {
    entry.key = line.substr(first, eq - first);
    std::size_t v = eq + 1;
    while (v < line.size() && IsBlank(line[v])) ++v;
    std::string_view value = line.substr(v);
    const std::size_t closeQuote =
        value.starts_with('"') ? value.find('"', 1) : std::string_view::npos;
    // A quoted value ends at the next quote and keeps its blanks; text after that quote is
    // dropped. An unquoted value loses its trailing bytes up to 32.
    if (closeQuote != std::string_view::npos) {
      entry.value = value.substr(1, closeQuote - 1);
      entry.quoted = true;
    } else {
      while (!value.empty() && static_cast<unsigned char>(value.back()) <= 32)
        value.remove_suffix(1);
      entry.value = value;
    }
    if (FindEntry(section, entry.key) >= 0) return;  // the first occurrence of a key wins
    entry.hash = Hash(entry.key);
  }
  section.entries.push_back(std::move(entry));
}

int ConfigFile::FindSection(std::string_view name) const {
  // The cache compares bytes exactly, so a spelling in other case misses it and searches; misses
  // are cached as -1 too. The loop starts at 1, so the prologue is never found by name.
  if (name == cacheName_) return cacheIndex_;
  const int32_t hash = Hash(name);
  int found = -1;
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    if (sections_[i].hash == hash && EqualsNoCase(sections_[i].name, name)) {
      found = static_cast<int>(i);
      break;
    }
  }
  cacheName_ = name;
  cacheIndex_ = found;
  return found;
}

int ConfigFile::FindEntry(const ConfigSection& section, std::string_view key) const {
  const int32_t hash = Hash(key);
  for (std::size_t i = 0; i < section.entries.size(); ++i) {
    const ConfigEntry& e = section.entries[i];
    // The empty-key test keeps comment lines, whose hash is 0 like that of an empty key, from
    // matching.
    if (e.hash == hash && !e.key.empty() && EqualsNoCase(e.key, key)) return static_cast<int>(i);
  }
  return -1;
}

std::optional<std::string> ConfigFile::Find(std::string_view section, std::string_view key) const {
  const int s = FindSection(section);
  if (s < 0) return std::nullopt;
  const ConfigSection& sec = sections_[static_cast<std::size_t>(s)];
  const int e = FindEntry(sec, key);
  if (e < 0) return std::nullopt;
  return sec.entries[static_cast<std::size_t>(e)].value;
}

std::string ConfigFile::GetString(std::string_view section, std::string_view key,
                                  std::string_view def) const {
  std::optional<std::string> value = Find(section, key);
  return value ? std::move(*value) : std::string(def);
}

int ConfigFile::GetInt(std::string_view section, std::string_view key, std::string_view def) const {
  const std::string value = GetString(section, key, def);
  // After 0x, hex digits are read up to the first other character, e.g. "0x1Fz" gives 31. The
  // unsigned sum wraps, so "0xFFFFFFFF" reads as -1.
  if (value.size() >= 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    uint32_t n = 0;
    for (std::size_t i = 2; i < value.size(); ++i) {
      const char c = ToLowerAscii(value[i]);
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) break;
      n = n * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int>(n);
  }
  // This is reached when the key holds an empty value: GetString then returns that empty value
  // rather than def, so the default's number is taken here.
  if (value.empty() && !def.empty()) return ReadDecimal(def);
  return ReadDecimal(value);
}

int ConfigFile::GetCount(std::string_view section, std::string_view key, int capacity) const {
  // capacity must not be below 0, as std::clamp needs lo <= hi. With capacity 8, a value of 12
  // reads as 8 and -3 as 0.
  return std::clamp(GetInt(section, key, "0"), 0, capacity);
}

Rect ConfigFile::GetRect(std::string_view section, std::string_view key,
                         std::string_view def) const {
  const std::string value = GetString(section, key, def);
  Rect r;
  if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &r.left, &r.top, &r.right, &r.bottom) != 4) r = {};
  return r;
}

bool ConfigFile::SetString(std::string_view section, std::string_view key, std::string_view value,
                           std::optional<std::string_view> comment) {
  int s = FindSection(section);
  // A new section goes to the end and is cached at once, because FindSection has just remembered a
  // miss for its name.
  if (s < 0) {
    ConfigSection sec;
    sec.name = section;
    sec.hash = Hash(section);
    sections_.push_back(std::move(sec));
    s = static_cast<int>(sections_.size()) - 1;
    cacheName_ = section;
    cacheIndex_ = s;
  }
  ConfigSection& sec = sections_[static_cast<std::size_t>(s)];
  int e = FindEntry(sec, key);
  if (e < 0) {
    ConfigEntry entry;
    entry.key = key;
    entry.hash = Hash(key);
    sec.entries.push_back(std::move(entry));
    e = static_cast<int>(sec.entries.size()) - 1;
  }
  // An existing entry keeps its quoted flag, so a value read between quotes is written quoted
  // again.
  ConfigEntry& entry = sec.entries[static_cast<std::size_t>(e)];
  entry.value = value;
  if (comment) entry.comment = *comment;
  return true;
}

bool ConfigFile::SetInt(std::string_view section, std::string_view key, int value,
                        std::optional<std::string_view> comment) {
  return SetString(section, key, std::to_string(value), comment);
}

bool ConfigFile::Write(const std::string& path) {
  std::string out;
  // A blank line goes before each header unless the line just written was a comment, so the file
  // starts with a blank line. The loop from 1 leaves the prologue and sections with empty names
  // out.
  bool lastWasComment = false;
  for (std::size_t i = 1; i < sections_.size(); ++i) {
    const ConfigSection& sec = sections_[i];
    if (sec.name.empty()) continue;
    if (!lastWasComment) out += "\r\n";
    out += "[" + sec.name + "]" + sec.headerRest + "\r\n";
    for (const ConfigEntry& e : sec.entries) {
      if (!e.key.empty()) {
        out += e.key + (e.quoted ? "=\"" + e.value + "\"" : "=" + e.value);
        out += e.comment.empty() ? "\r\n" : "\t\t// " + e.comment + "\r\n";
        lastWasComment = false;
      } else if (!e.comment.empty()) {
        out += "// " + e.comment + "\r\n";
        lastWasComment = true;
      }
    }
  }
  if (!WriteFileAtomically(path, EncodeFileText(std::move(out), encoding_))) return false;
  fileName_ = path;
  return true;
}

bool ConfigFile::LockFile(const std::string& path, bool unlock, int32_t key) {
  std::string text;
  if (!ReadWholeFile(path, text)) return false;
  const FileEncoding encoding = DecodeFileText(text);
  std::string out;
  // Reserves room for the text plus an eighth, for the added "$#" markers.
  out.reserve(text.size() + text.size() / 8);
  ForEachLine(text, [&](std::string_view line, std::string_view lineEnd) {
    const bool locked = line.starts_with(kLockMarker);
    // Lines already in the wanted state are copied unchanged, so locking a locked line or
    // unlocking a plain one never scrambles it twice.
    if (unlock && locked) {
      out += Scramble(line.substr(kLockMarker.size()), true, key);
    } else if (!unlock && !locked) {
      out += kLockMarker;
      out += Scramble(line, false, key);
    } else {
      out += line;
    }
    out += lineEnd;
  });
  return WriteFileAtomically(path, EncodeFileText(std::move(out), encoding));
}

}  // namespace qv
