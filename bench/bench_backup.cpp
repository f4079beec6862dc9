// backup: quorvane-cli backup of a database against the sqlite3 shell's .backup of the same file.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "bench_cases.h"

namespace qv::bench {
namespace {

// Fills path with rows of random text until the file holds about mb megabytes.
void MakeDatabase(const std::string& path, int mb) {
  // Removing any earlier file lets the create table statement succeed and makes the size start
  // from nothing.
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // The open transaction holds every insert until the commit below, so rows are not committed one
  // at a time.
  sqlite3_exec(db, "create table t(rowid integer primary key, a text, b text); begin", nullptr,
               nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "insert into t(a, b) values(?, ?)", -1, &insert, nullptr);
  // The fixed seed makes every run write the same text.
  std::mt19937 random(7);
  std::string a(200, ' '), b(800, ' ');
  // Each row holds 200 + 800 = 1000 bytes of text, and the divisor allows about 50 more for row
  // overhead: --mb 100 gives 104857600 / 1050 = 99864 rows.
  const long long rows = static_cast<long long>(mb) * 1024 * 1024 / 1050;
  for (long long i = 0; i < rows; ++i) {
    for (char& c : a) c = static_cast<char>('a' + random() % 26);
    for (char& c : b) c = static_cast<char>('A' + random() % 26);
    // SQLITE_STATIC tells SQLite not to copy the text, which holds because a and b stay unchanged
    // until after the step and reset.
    sqlite3_bind_text(insert, 1, a.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(insert, 2, b.c_str(), -1, SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

int Run(int argc, char** argv) {
  const int mb = std::atoi(Option(argc, argv, "--mb", "100").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  const std::filesystem::path dir = FreshFolder("backup");
  std::filesystem::create_directories(dir / "data");
  const std::string db = (dir / "data" / "dbase.db").string();
  MakeDatabase(db, mb);
  std::printf("database: %.1f MB\n", std::filesystem::file_size(db) / 1048576.0);

  const std::string ours = BinFolder() + "/quorvane-cli --data-dir " + (dir / "data").string() +
                           " backup --to " + (dir / "ours.db").string();
  const std::string baseline =
      "sqlite3 " + db + " \".backup " + (dir / "theirs.db").string() + "\"";
  const auto [oursTime, baseTime] = AlternatingMedians(runs, ours, baseline);
  // Only our copy is checked; RunShell fails the bench unless some line is exactly "ok".
  RunShell("sqlite3 " + (dir / "ours.db").string() + " 'pragma integrity_check' | grep -qx ok");
  std::printf("copy passes integrity_check\n");
  Report("quorvane-cli backup --to", oursTime, "sqlite3 .backup", baseTime);
  std::filesystem::remove_all(dir);
  return 0;
}

// This static object's constructor adds the case to the registry when the program starts.
RegisterCase backupCase({"backup", "[--mb 100] [--runs 5]", &Run});

}  // namespace
}  // namespace qv::bench
