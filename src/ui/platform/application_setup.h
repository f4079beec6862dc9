// What every Qt run of the program sets up once its QApplication exists: right to left, the
// font with Hebrew, and Qt's own Hebrew standard buttons.
#pragma once

namespace qv {

void SetUpApplication();

}  // namespace qv
