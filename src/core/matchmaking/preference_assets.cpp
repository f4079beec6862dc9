// The files a preferences page refers to by relative name, copied beside the pages once a run.
#include "matchmaking/preference_assets.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/file_util.h"

namespace qv {
namespace {

// Set by the first copy: the pages folder keeps the files for the rest of the run.
bool assetsCopied = false;

void CopyOver(const std::string& folder, std::string_view name, const std::string& tempDir) {
  std::error_code ignored;
  std::filesystem::copy_file(FsPath(folder + "/" + std::string(name)),
                             FsPath(tempDir + "/" + std::string(name)),
                             std::filesystem::copy_options::overwrite_existing, ignored);
}

}  // namespace

bool CopyPreferenceAssets(const std::string& programDir, const std::string& picsDir,
                          const std::string& tempDir) {
  if (assetsCopied) return false;
  assetsCopied = true;
  CopyOver(programDir, "preferences.js", tempDir);
  for (std::string_view prefix : {"p", "wp"})
    for (char level = '1'; level <= '5'; ++level)
      CopyOver(picsDir, std::string(prefix) + level + ".bmp", tempDir);
  CopyOver(picsDir, "only.bmp", tempDir);
  return true;
}

}  // namespace qv
