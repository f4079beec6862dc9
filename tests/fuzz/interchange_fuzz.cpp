// The interchange reader on any file: an import that fails leaves every table and every counter
// as they were, whatever the mode and options.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "fuzz_support.h"
#include "maintenance/interchange_file.h"
#include "schema/table_def.h"

namespace {

using qv::fuzz::Check;

// Shown is a virtual column, so it is set up with the others but stays out of the stored rows.
constexpr char kConfig[] = R"([General]
TablesCount=3
[Table0]
Name=man
Columns=4
Col0_Name=Name
Col1_Name=Height
Col1_Type=Integer
Col2_Name=Notes
Col3_Name=Shown
Col3_Virtual=1
[Table1]
Name=pairs
Columns=2
Col0_Name=ManId
Col0_Type=numeric
Col1_Name=Status
[Table2]
Name=rabanim
Columns=1
Col0_Name=Name
)";

// The rows the tables start each run with, and their counters.
constexpr char kStart[] =
    "delete from man; delete from pairs; delete from rabanim; delete from sqlite_sequence;"
    "insert into man(rowid, star, creator, Name, Height, Notes) values(3, 1, 'c', 'a', 180, 'n');"
    "insert into man(rowid, Name) values(7, 'b');"
    "insert into pairs(rowid, ManId, Status) values(2, 3, 's');"
    "update sqlite_sequence set seq = 20 where name = 'man'";

// Reads every row of the three tables and every counter, so any change an import makes shows up as
// a different text.
constexpr char kEverything[] =
    "select rowid, * from man order by rowid; select rowid, * from pairs order by rowid;"
    "select rowid, * from rabanim order by rowid; select name, seq from sqlite_sequence order by "
    "name";

// Built once per process through the static in the entry point, so the database file and its
// tables outlive each input.
struct Target {
  Target() {
    qv::fuzz::LoadConfig(config, kConfig);
    Check(db.Open(qv::fuzz::ScratchFolder() + "/target.db"), "the database opens");
    qv::CreateAllTables(config, db);
    // Skips the disk syncs on each write, because the scratch database need not survive a crash.
    Check(db.Execute("pragma synchronous = off") == 1, "the database is quick");
  }
  qv::ConfigFile config;
  qv::Dbase db;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Target target;
  // An empty input has no byte to choose the options with.
  if (size < 1) return 0;
  // Resets rows and counters before each input, so one input's import never carries into the next.
  Check(target.db.Execute(kStart) == 1, "the start rows are written");
  const std::string before = qv::fuzz::Rows(target.db, kEverything);

  // The first byte chooses the mode and the options, the rest is the file.
  const uint8_t choice = data[0];
  qv::ImportOptions options;
  // The mode is choice % 3, and bits 2, 3, 4 and 5 set the options, so 53 (32+16+4+1) gives mode
  // 2, counters restored, tables not emptied, and a filter of "MAN", in capitals.
  options.mode = static_cast<qv::ImportMode>(choice % 3);
  options.restoreCounters = choice & 4;
  options.emptyTables = choice & 8;
  if (choice & 16) options.tableFilter = choice & 32 ? "MAN" : "pairs";
  options.creator = "stamp";
  const std::string path = qv::fuzz::ScratchFolder() + "/in.txt";
  {
    // Truncating keeps a longer earlier input from leaving its tail in the file, and the scope
    // closes the file before it is read.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  const qv::ImportResult result = qv::ReadInterchangeFile(path, target.db, target.config, options);
  // Only a failed import is compared; a successful one may change anything, and the next input
  // starts again from kStart.
  if (!result.ok)
    Check(qv::fuzz::Rows(target.db, kEverything) == before,
          "a failed import leaves every table and counter as it was");
  return 0;
}
