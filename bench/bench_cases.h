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
// Fills demo; false after saying why.
bool MakeDemoDatabase(const std::string& caseName, const DemoOptions& options, DemoDatabase& demo);

}  // namespace qv::bench
