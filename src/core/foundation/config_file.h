// Reader and writer of the INI-like configuration and settings files, plain or locked.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ConfigEntry {
  std::string key;      // empty for a comment-only line
  std::string value;    // without surrounding quotes
  std::string comment;  // text after "//", leading blanks removed
  bool quoted = false;  // stood between double quotes; written quoted again
  int32_t hash = 0;
};

struct ConfigSection {
  std::string name;        // exactly the characters between [ and ]
  std::string headerRest;  // what followed ] on the header line
  int32_t hash = 0;
  std::vector<ConfigEntry> entries;
};

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Rect&) const = default;
};

// How a configuration file is stored. The text in memory is Windows-1255 either way; a file a
// modern editor saved as UTF-8 is read as UTF-8 and written back as it came.
enum class FileEncoding { Windows1255, Utf8, Utf8WithBom };

// The lock key of the main configuration; the lock and unlock commands use it too.
inline constexpr int32_t kMainConfigLockKey = 0x51C3;

class ConfigFile {
 public:
  ConfigFile() { Reset(); }

  void Reset();
  // Replaces the whole content by the file at path (plain and locked lines alike). A file that
  // starts with the UTF-8 byte-order mark, or is valid UTF-8 holding characters beyond ASCII,
  // is read as UTF-8. False for an empty path (object untouched) or an unreadable file (object
  // reset).
  bool Load(const std::string& path);
  // Writes every named section, replacing path atomically, in the encoding the last Load
  // found (Windows-1255 for an object that was never loaded). False when it cannot be written.
  bool Write(const std::string& path);
  FileEncoding Encoding() const { return encoding_; }

  // The value, or nullopt when the section or key is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;
  // The value, or def when the section or key is missing. An empty value is returned as it is.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view def = {}) const;
  // Hexadecimal after 0x, else decimal; an empty value yields the default's number.
  int GetInt(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // A count of numbered keys (GetInt, default 0) held to 0..capacity, so that no loop over the
  // keys runs further than the slots it fills: a count above capacity reads as capacity.
  int GetCount(std::string_view section, std::string_view key, int capacity) const;
  // Four comma-separated integers; all 0 unless four are read.
  Rect GetRect(std::string_view section, std::string_view key, std::string_view def = {}) const;
  // Creates the section and key as needed; a given comment replaces the old one.
  bool SetString(std::string_view section, std::string_view key, std::string_view value,
                 std::optional<std::string_view> comment = std::nullopt);
  bool SetInt(std::string_view section, std::string_view key, int value,
              std::optional<std::string_view> comment = std::nullopt);

  void SetLockKey(int32_t key) { lockKey_ = key; }
  const std::string& FileName() const { return fileName_; }
  // Sections in file order; entry 0 is the prologue.
  const std::vector<ConfigSection>& Sections() const { return sections_; }

  // Locks (scrambles every plain line behind "$#") or unlocks the file at path in place,
  // keeping each line's line end and the file's encoding; lines are scrambled as Windows-1255
  // text, so that Load reads a locked UTF-8 file too. True when the rewritten file replaced
  // the old one.
  static bool LockFile(const std::string& path, bool unlock, int32_t key);
  // Scrambles or unscrambles one line's text (without the "$#" marker).
  static std::string Scramble(std::string_view line, bool unscramble, int32_t key);
  static int32_t Hash(std::string_view name);
  // The name of the section a line opens (the characters between "[" and the first "]" after
  // it, blanks allowed before "["), or nullopt for any other line.
  static std::optional<std::string_view> SectionName(std::string_view line);

 private:
  int FindSection(std::string_view name) const;
  int FindEntry(const ConfigSection& section, std::string_view key) const;
  void ParseLine(std::string_view line, int& current, std::string& lastHeader);

  std::vector<ConfigSection> sections_;
  std::string fileName_;
  FileEncoding encoding_ = FileEncoding::Windows1255;
  int32_t lockKey_ = 0;
  // Callers read many keys of one section in a row: remember the last section lookup.
  mutable std::string cacheName_;
  mutable int cacheIndex_ = -1;
};

}  // namespace qv
