// The cases of quorvane-bench and the timing helpers they share.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"

namespace qv::bench {

struct Case {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

const std::vector<Case>& Cases();
struct RegisterCase {
  explicit RegisterCase(const Case& c);
};

// Runs fn runs times and returns the median wall time in seconds.
double MedianSeconds(int runs, const std::function<void()>& fn);
// Runs a shell command (fails the bench when it fails).
void RunShell(const std::string& command);
// The median wall times of two shell commands, run alternately so that both meet the same state
// of the page cache: {ours, baseline}.
std::pair<double, double> AlternatingMedians(int runs, const std::string& ours,
                                             const std::string& baseline);
// Prints the two figures and the closing "ratio: R" line (ours / baseline).
void Report(const std::string& ours, double oursSeconds, const std::string& baseline,
            double baselineSeconds);
// Value of "--name V" in argv, or def.
std::string Option(int argc, char** argv, const std::string& name, const std::string& def);
// The folder of the bench executable (build/bin), where quorvane-cli lives too.
std::string BinFolder();
// An empty scratch folder of the case under the system's temporary folder.
std::filesystem::path FreshFolder(const std::string& caseName);
// Loads the configuration shipped beside the bench; false (after saying so) when it is missing.
bool LoadShippedConfig(ConfigFile& config);

// A database of the shipped configuration filled with demonstration data, in a fresh folder of
// the case that goes with it.
struct DemoDatabase {
  ConfigFile config;
  Dbase db;
  DemoCounts counts;
  std::filesystem::path dir;
  ~DemoDatabase();
};
// Fills demo; false after saying why. With server (a libpq connection string) the tables are
// made on that server instead of in a file of the case's folder.
bool MakeDemoDatabase(const std::string& caseName, const DemoOptions& options, DemoDatabase& demo,
                      const std::string& server = {});

// "--server CONN", or a bare "--server" (followed by nothing or by another option): whether it
// was given, and CONN in connection (empty for the bare one).
bool ServerOption(int argc, char** argv, std::string& connection);

// A private PostgreSQL cluster for one case, made and stopped by the script the test suite
// starts its own with: a folder of the system's temporary folder, a Unix socket there and no TCP
// port, run by the postgres user when the bench runs as root (the server refuses root).
class PrivateServer {
 public:
  PrivateServer() = default;
  PrivateServer(const PrivateServer&) = delete;
  PrivateServer& operator=(const PrivateServer&) = delete;
  ~PrivateServer();
  // False after saying why (PostgreSQL missing, the cluster would not start).
  bool Start(const std::string& caseName);
  // The connection string of its database.
  std::string Connection() const;

 private:
  std::filesystem::path folder_;
};

// The server a case runs on: CONN of "--server CONN" as given, or for a bare "--server" a private
// one started in own. Empty (after saying why) when it cannot be had.
std::string ServerOfCase(const std::string& caseName, const std::string& given, PrivateServer& own);

}  // namespace qv::bench
