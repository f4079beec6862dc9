// Timing helpers shared by the bench cases.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "bench_cases.h"
#include "foundation/config_file.h"
#include "schema/table_def.h"

namespace qv::bench {

namespace {
// A function-local static is built on first use, so RegisterCase objects defined in other files
// can add cases from their static initialisers whatever order those files are initialised in.
std::vector<Case>& Registry() {
  static std::vector<Case> cases;
  return cases;
}
}  // namespace

const std::vector<Case>& Cases() {
  return Registry();
}
RegisterCase::RegisterCase(const Case& c) {
  Registry().push_back(c);
}

// Needs runs of at least one. The times are sorted and the middle one is taken, and for an even
// count it is the upper middle: four runs give sorted index 2.
double MedianSeconds(int runs, const std::function<void()>& fn) {
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

void RunShell(const std::string& command) {
  // Any nonzero status from the shell, the command's own failure included, ends the whole bench
  // with exit 1.
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "command failed: %s\n", command.c_str());
    std::exit(1);
  }
}

void Report(const std::string& ours, double oursSeconds, const std::string& baseline,
            double baselineSeconds) {
  std::printf("%-40s %10.3f s\n", ours.c_str(), oursSeconds);
  std::printf("%-40s %10.3f s\n", baseline.c_str(), baselineSeconds);
  // Ours over baseline, so below 1 means ours is faster: 2.0 s against 4.0 s prints 0.500. It
  // prints 0 when the baseline time is not positive.
  std::printf("ratio: %.3f\n", baselineSeconds > 0 ? oursSeconds / baselineSeconds : 0.0);
}

std::string Option(int argc, char** argv, const std::string& name, const std::string& def) {
  // The loop stops before the last argument, so a name given last has no value and falls back to
  // def. The first match wins.
  for (int i = 0; i + 1 < argc; ++i)
    if (argv[i] == name) return argv[i + 1];
  return def;
}

std::string BinFolder() {
  // Resolves the running bench binary through /proc, so quorvane-cli and the shipped configuration
  // are looked for beside it.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

std::pair<double, double> AlternatingMedians(int runs, const std::string& ours,
                                             const std::string& baseline) {
  std::vector<double> o, b;
  // Ours and the baseline alternate within each round, so a slow change in machine load falls on
  // both alike.
  for (int i = 0; i < runs; ++i) {
    o.push_back(MedianSeconds(1, [&] { RunShell(ours); }));
    b.push_back(MedianSeconds(1, [&] { RunShell(baseline); }));
  }
  std::sort(o.begin(), o.end());
  std::sort(b.begin(), b.end());
  return {o[o.size() / 2], b[b.size() / 2]};
}

std::filesystem::path FreshFolder(const std::string& caseName) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("quorvane-bench-" + caseName);
  // Whatever an earlier run of the same case left behind is removed first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

bool LoadShippedConfig(ConfigFile& config) {
  if (config.Load(BinFolder() + "/QuorvaneConfig.txt")) return true;
  std::fprintf(stderr, "no QuorvaneConfig.txt beside the bench\n");
  return false;
}

DemoDatabase::~DemoDatabase() {
  // The database is closed before its folder is removed.
  db.Close();
  if (!dir.empty()) std::filesystem::remove_all(dir);
}

bool MakeDemoDatabase(const std::string& caseName, const DemoOptions& options, DemoDatabase& demo,
                      const std::string& server) {
  if (!LoadShippedConfig(demo.config)) return false;
  demo.dir = FreshFolder(caseName);
  // An empty server means a SQLite file db.db in the case's scratch folder.
  if (server.empty() ? !demo.db.Open((demo.dir / "db.db").string()) : !demo.db.OpenServer(server))
    return false;
  CreateAllTables(demo.config, demo.db);
  std::string error;
  if (FillDemoData(demo.db, demo.config, "bench", options, &error, &demo.counts)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

bool ServerOption(int argc, char** argv, std::string& connection) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] != std::string_view("--server")) continue;
    // The next argument is the connection only when it is not itself an option, so "--server
    // --runs 3" gives an empty connection, which ServerOfCase turns into a private server.
    connection =
        i + 1 < argc && !std::string_view(argv[i + 1]).starts_with("--") ? argv[i + 1] : "";
    return true;
  }
  return false;
}

PrivateServer::~PrivateServer() {
  // An empty folder_ means Start never got past the start script, so there is nothing to stop.
  if (folder_.empty()) return;
  const std::string stop =
      "bash '" QV_PG_CLUSTER_SCRIPT "' stop '" + folder_.string() + "' >/dev/null";
  if (std::system(stop.c_str()) != 0) std::fprintf(stderr, "could not stop the private server\n");
}

bool PrivateServer::Start(const std::string& caseName) {
  // Beside the case's scratch folder, not in it: a fresh scratch folder must not orphan a
  // cluster a killed run left, which the script stops first.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvane-bench-" + caseName + "-pg");
  const std::string start =
      "bash '" QV_PG_CLUSTER_SCRIPT "' start '" + folder.string() + "' >/dev/null";
  if (std::system(start.c_str()) != 0) {
    std::fprintf(stderr, "the private PostgreSQL server did not start\n");
    return false;
  }
  // Set before the postmaster.pid check, so the destructor still runs the stop script when that
  // check fails.
  folder_ = folder;
  if (std::filesystem::exists(folder / "data" / "postmaster.pid")) return true;
  std::fprintf(stderr, "PostgreSQL is not installed (Debian package postgresql)\n");
  return false;
}

std::string PrivateServer::Connection() const {
  // A host beginning with a slash is a socket directory to libpq.
  return "host=" + folder_.string() + " dbname=postgres user=quorvane";
}

std::string ServerOfCase(const std::string& caseName, const std::string& given,
                         PrivateServer& own) {
  // An empty return means no server could be had; callers stop on it.
  if (!given.empty()) return given;
  return own.Start(caseName) ? own.Connection() : std::string();
}

}  // namespace qv::bench
