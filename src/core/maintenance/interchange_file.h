// The interchange file: every configured table with its rows, column names and autoincrement
// counter in one Windows-1255 text, written by ExportAllTables and read back by name.
//
// A block per table: an empty line, "#table=NAME", "#seq=COUNTER", "#cols=" with the column
// names separated by tabs, then one line per row with its values separated by tabs.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_codec.h"

namespace qv {

class ConfigFile;
class Dbase;

// Progress of a long operation: done out of total units; returns false to ask for a stop. An
// empty function reports through the user interface (UI().Progress), so the program's progress
// dialog and the tool's terminal line are fed by the same code.
using ProgressFn = std::function<bool(int64_t done, int64_t total)>;
bool ReportProgress(const ProgressFn& progress, int64_t done, int64_t total);

// Columns of a table written or read at most, and table blocks read from one file at most.
inline constexpr int kInterchangeMaxColumns = 512;
inline constexpr int kInterchangeMaxBlocks = 4096;

// Writes every table of the configuration, all the columns the database holds for it, into
// path (CR LF line ends), all of one moment of the data. The file is written beside its place and
// renamed over it when whole, so a failed export never leaves half a file under the name. On
// failure tells the user and returns false.
bool ExportAllTables(const std::string& path, Dbase& db, const ConfigFile& config,
                     const ProgressFn& progress = {});

enum class ImportMode { Rebuild, Append, Replace };

// What an import that refuses a value of a numeric column says, before the column and value.
inline constexpr std::string_view kNotANumberText = "ערך שאינו מספר בעמודה מספרית"_he;

struct ImportOptions {
  // Rebuild and Append add the rows; Replace first empties each table whose block has a row.
  ImportMode mode = ImportMode::Append;
  std::string tableFilter;       // only the block of this table (ASCII case ignored); empty: all
  bool restoreCounters = false;  // give each table the counter of its block
  // Empty every configured table first, in the import's transaction: the file then stands for
  // the whole data (a copy put back onto the office's server).
  bool emptyTables = false;
  std::string creator;  // the stamp an empty creator value gets
  ProgressFn progress;  // bytes of the file read out of its size
};

struct ImportResult {
  struct Block {
    std::string table;
    int64_t counter = -1;  // its #seq=, -1 when not read
    int64_t rows = 0;      // rows inserted
  };
  bool ok = false;
  std::vector<Block> blocks;  // the blocks read, in file order
  int64_t rows = 0;           // rows inserted in all
};

// Reads the interchange file at path into target, in one transaction: its own, or the one target
// holds already, which the caller then commits or rolls back. Columns are matched by
// name against the table's current definition, ignoring ASCII case; values are bound, never
// pasted into the statement. Append and Replace refuse a value of a numeric column that is no
// number (a hand-made file's "170 cm"), naming its line; Rebuild keeps it as the database held
// it, as text, since the file is the database's own dump. Any failure (a refused value, a
// failing row, a table that cannot be emptied or a counter that cannot be set) is told to the
// user and rolls the whole import back (or leaves the caller's transaction to be rolled back),
// so the target is left as it was.
ImportResult ReadInterchangeFile(const std::string& path, Dbase& target, const ConfigFile& config,
                                 const ImportOptions& options);

}  // namespace qv
