// A report printed into a PDF file without a window: the command-line tool's --pdf and the
// screenshot tool print through the program's own page-by-page path, so the file shows the
// report as the program prints it.
#pragma once

#include <string>

#include "reports/paged_printer.h"

namespace qv {

// Prints the pieces of source into pdfFile (Windows-1255 path) on A4, replacing it only when
// complete. Uses the running QApplication; without one it starts Qt for the call, on the
// offscreen platform unless QT_QPA_PLATFORM names another, with the program's application
// set-up. Failed also when a non-GUI Qt application is running.
PrintResult PrintReportToPdf(const PieceSource& source, const std::string& pdfFile,
                             const PrintProgress& progress = {}, int* pages = nullptr);

// The same for a page file the program wrote (Windows-1255 path). True only when done.
bool PrintPageFileToPdf(const std::string& pageFile, const std::string& pdfFile);

}  // namespace qv
