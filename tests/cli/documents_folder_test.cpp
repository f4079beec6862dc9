// Where quorvane-cli puts the data folder when no --data-dir is given: the desktop's documents
// folder, as the desktop's own user-dirs.dirs names it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Runs quorvane-cli with no --data-dir under a private HOME whose .config/user-dirs.dirs names
// Hebrew download and documents folders, and checks that the data folder is created inside that
// documents folder.
TEST(CliDocumentsFolder, DataFolderFollowsUserDirsOfAHebrewDesktop) {
  test::TempDir dir;
  fs::create_directories(dir.Path() / "prog");
  fs::create_directories(dir.Path() / "home/.config");
  test::WriteFile(dir / "home/.config/user-dirs.dirs",
                  "# written by xdg-user-dirs-update\n"
                  "XDG_DOWNLOAD_DIR=\"$HOME/הורדות\"\n"
                  "XDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n");
  // env -u clears XDG_DOCUMENTS_DIR and XDG_CONFIG_HOME, so only the user-dirs.dirs file under the
  // private $HOME can name the folder; stdout and stderr go to files for checking.
  const std::string command = "env -u XDG_DOCUMENTS_DIR -u XDG_CONFIG_HOME HOME='" +
                              (dir / "home") + "' " QV_BIN_DIR "/quorvane-cli --program-dir '" +
                              (dir / "prog") + "' sql \"select 1\" >'" + (dir / "out") + "' 2>'" +
                              (dir / "err") + "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadFile(dir / "err");
  EXPECT_EQ(test::ReadFile(dir / "out"), "1\n1\n");
  EXPECT_TRUE(fs::exists(dir.Path() / "home/מסמכים/Quorvane/dbase.db"));
  // No fallback Documents folder may appear beside the one the file names.
  EXPECT_FALSE(fs::exists(dir.Path() / "home/Documents"));
}

}  // namespace
}  // namespace qv
