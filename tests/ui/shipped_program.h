// The program started as a user starts it: the built program folder with the shipped
// configuration, a fresh data folder, and demonstration data in the database (the file, or the
// office's server when one is named).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "demo/demo_data.h"
#include "program/program.h"

namespace qv::test {

inline ::testing::AssertionResult StartWithDemoData(Program& app, const std::string& dataDir,
                                                    int men, int women, int pairs,
                                                    const std::string& server = {}) {
  ProgramOptions options;
  options.programDir = QV_BIN_DIR;
  options.dataDir = dataDir;
  if (!server.empty()) options.server = server;
  app.Run(options);
  DemoOptions demo;
  demo.men = men;
  demo.women = women;
  demo.pairs = pairs;
  std::string error;
  if (!FillDemoData(app.db, app.config, app.creator, demo, &error))
    return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

}  // namespace qv::test
