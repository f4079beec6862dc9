// A written page printed into a PDF file without a window: the command-line tool's --pdf and the
// screenshot tool print through the HTML view, so the file shows the page as the program prints it.
#pragma once

#include <string>

namespace qv {

// Shows pageFile (Windows-1255 path of a page the program wrote) in an HTML view and prints it
// into pdfFile (Windows-1255 path), replacing it. Uses the running QApplication; without one it
// starts Qt for the call, on the offscreen platform unless QT_QPA_PLATFORM names another, with the
// program's application set-up. True only when a non-empty PDF file was written; false when the
// page cannot be read, the PDF cannot be written, or a non-GUI Qt application is running.
bool PrintPageFileToPdf(const std::string& pageFile, const std::string& pdfFile);

}  // namespace qv
