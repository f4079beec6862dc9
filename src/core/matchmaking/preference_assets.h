// The files a preferences page refers to by relative name, copied beside the pages once a run.
#pragma once

#include <string>

namespace qv {

// Copies preferences.js from programDir and the level images (p1.bmp to p5.bmp, wp1.bmp to
// wp5.bmp, only.bmp) from picsDir into tempDir, over older copies. Only the first call of a
// run copies; a file that cannot be copied is left out silently, as the page still shows its
// text without it. Returns whether this call copied.
bool CopyPreferenceAssets(const std::string& programDir, const std::string& picsDir,
                          const std::string& tempDir);

}  // namespace qv
