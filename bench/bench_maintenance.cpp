// export and rebuild: quorvane-cli export and rebuild of a demonstration database against the
// sqlite3 shell's .dump of the same file (into a file, and piped into a new database).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_cases.h"

namespace qv::bench {
namespace {

namespace fs = std::filesystem;

struct Setup {
  fs::path dir;
  std::string cli;  // quorvane-cli on the case's data folder
  std::string db;   // the database file
};

// A data folder holding rows persons (half men, half women) and as many proposals.
bool MakeDemo(const std::string& caseName, int rows, Setup& setup) {
  setup.dir = FreshFolder(caseName);
  fs::create_directories(setup.dir / "data");
  setup.cli = BinFolder() + "/quorvane-cli --data-dir " + (setup.dir / "data").string();
  RunShell(setup.cli + " demo --men " + std::to_string(rows / 2) + " --women " +
           std::to_string(rows - rows / 2) + " --pairs " + std::to_string(rows) + " >/dev/null");
  for (const auto& entry : fs::directory_iterator(setup.dir / "data"))
    if (entry.path().extension() == ".db") setup.db = entry.path().string();
  if (setup.db.empty()) {
    std::fprintf(stderr, "no database in %s\n", (setup.dir / "data").c_str());
    return false;
  }
  std::printf("%d persons and %d proposals: %.1f MB\n", rows, rows,
              fs::file_size(setup.db) / 1048576.0);
  return true;
}

void Compare(int runs, const std::string& ours, const std::string& oursName,
             const std::string& baseline, const std::string& baselineName) {
  const auto [oursTime, baseTime] = AlternatingMedians(runs, ours, baseline);
  Report(oursName, oursTime, baselineName, baseTime);
}

int RunExport(int argc, char** argv) {
  const int rows = std::atoi(Option(argc, argv, "--rows", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  Setup s;
  if (!MakeDemo("export", rows, s)) return 1;
  const std::string out = (s.dir / "export.txt").string();
  Compare(runs, s.cli + " export --to " + out, "quorvane-cli export",
          "sqlite3 " + s.db + " .dump > " + (s.dir / "dump.sql").string(), "sqlite3 .dump");
  std::printf("interchange file: %.1f MB\n", fs::file_size(out) / 1048576.0);
  fs::remove_all(s.dir);
  return 0;
}

int RunRebuild(int argc, char** argv) {
  const int rows = std::atoi(Option(argc, argv, "--rows", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "3").c_str());
  Setup s;
  if (!MakeDemo("rebuild", rows, s)) return 1;
  const std::string fresh = (s.dir / "fresh.db").string();
  // Our rebuild also takes its backup and swaps the file in; the shell only dumps and reloads.
  Compare(runs, s.cli + " --yes rebuild >/dev/null 2>&1", "quorvane-cli rebuild",
          "rm -f " + fresh + " && sqlite3 " + s.db + " .dump | sqlite3 " + fresh,
          "sqlite3 .dump | sqlite3 new.db");
  RunShell("sqlite3 " + s.db + " 'pragma integrity_check' | grep -qx ok");
  std::printf("rebuilt database passes integrity_check\n");
  fs::remove_all(s.dir);
  return 0;
}

RegisterCase exportCase({"export", "[--rows 100000] [--runs 5]", &RunExport});
RegisterCase rebuildCase({"rebuild", "[--rows 100000] [--runs 3]", &RunRebuild});

}  // namespace
}  // namespace qv::bench
