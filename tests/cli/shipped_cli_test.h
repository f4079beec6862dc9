// A fixture for the tool's commands on the shipped configuration: a private program folder
// holding a copy of it, a data folder and a home, and the tool run in them.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace qv::test {

class ShippedCliTest : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // Runs quorvane-cli with args (a shell text) in the fixture's folders.
  Result Cli(const std::string& args) {
    const std::string command = "HOME='" + (dir / "home") +
                                "' " QV_BIN_DIR "/quorvane-cli --program-dir '" + (dir / "prog") +
                                "' --data-dir '" + (dir / "data") + "' " + args + " >'" +
                                (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"),
            ReadFile(dir / "err")};
  }
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "prog");
    std::filesystem::copy_file(QV_BIN_DIR "/QuorvaneConfig.txt",
                               dir.Path() / "prog/QuorvaneConfig.txt");
  }
  TempDir dir;
};

}  // namespace qv::test
