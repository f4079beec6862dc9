// A fixture for the tool's commands on the shipped configuration: a private program folder
// holding a copy of it, a data folder and a home, and the tool run in them; and the same on both
// databases, the file and the office's server.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/dbase.h"
#include "test_support.h"

namespace qv::test {

class ShippedCliTest : public ::testing::Test {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // Runs quorvane-cli with args (a shell text) in the fixture's folders, on the server when
  // the fixture has one.
  Result Cli(const std::string& args) {
    const std::string command = "HOME='" + (dir / "home") +
                                "' " QV_BIN_DIR "/quorvane-cli --program-dir '" + (dir / "prog") +
                                "' --data-dir '" + (dir / dataFolder) + "' " +
                                (server.empty() ? "" : "--server '" + server + "' ") + args +
                                " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(dir / "out"),
            ReadFile(dir / "err")};
  }
  void SetUp() override {
    std::filesystem::create_directories(dir.Path() / "prog");
    std::filesystem::copy_file(QV_BIN_DIR "/QuorvaneConfig.txt",
                               dir.Path() / "prog/QuorvaneConfig.txt");
  }
  // Opens the database the commands use.
  bool OpenDatabase(Dbase& db) {
    return server.empty() ? db.Open(dir / (dataFolder + "/dbase.db")) : db.OpenServer(server);
  }
  TempDir dir;
  std::string dataFolder = "data";
  std::string server;  // the office's server the commands work on; empty for the file
};

enum class Backend { File, Server };

// The same commands on the database file and on a fresh database of the test server (skipped
// with a message where the run has no server).
class BothBackendsCliTest : public ShippedCliTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    ShippedCliTest::SetUp();
    if (GetParam() == Backend::File) return;
    if (!ServerDatabase::Configured()) GTEST_SKIP() << ServerDatabase::kNoServer;
    serverDatabase_.emplace();
    server = serverDatabase_->Connection();
    ASSERT_FALSE(server.empty());
  }
  bool OnServer() const { return GetParam() == Backend::Server; }

 private:
  std::optional<ServerDatabase> serverDatabase_;
};

inline std::string BackendName(const ::testing::TestParamInfo<Backend>& info) {
  return info.param == Backend::File ? "File" : "Server";
}

}  // namespace qv::test
