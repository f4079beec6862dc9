// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"

namespace qv::fuzz {

// Writes the property's name before stopping, so the crash report says which rule failed;
// std::abort runs no atexit handlers, so a broken property leaves the scratch folder on disk.
void Check(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property broken: %s\n", property);
  std::abort();
}

// The function-local static makes the folder once per process, and every later call returns the
// same path.
const std::string& ScratchFolder() {
  static const std::string folder = [] {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    // mkdtemp replaces the six X's in place, so pattern ends up holding the name of the folder it
    // made.
    std::string pattern = (base / "quorvane-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
    // The folder goes with the process, whichever way the run ends but a crash.
    static const std::string removeAtExit = pattern;
    std::atexit([] { std::filesystem::remove_all(removeAtExit); });
    return pattern;
  }();
  return folder;
}

// Each call overwrites the same config.txt, and the inner scope closes the stream so the text is
// on disk before Load reads it.
void LoadConfig(ConfigFile& config, std::string_view utf8Text) {
  const std::string path = ScratchFolder() + "/config.txt";
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Utf8ToCp1255(utf8Text);
  }
  Check(config.Load(path), "the configuration loads");
}

// Rows of all statements run into one text, for example a row of 3 and a gives "3|a\n".
std::string Rows(Dbase& db, const std::string& sql) {
  std::string text;
  const bool ran = db.ExecuteEach(sql, [&](Query& q) {
    std::vector<std::string> row;
    while (q.Fetch(row) > 0) {
      for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + row[i];
      text += "\n";
    }
  });
  Check(ran, "the rows can be read");
  return text;
}

}  // namespace qv::fuzz
