// Printing a report into a PDF, starting Qt when nobody has.
#include "reports/page_to_pdf.h"

#include <QApplication>
#include <QFileInfo>
#include <memory>

#include "platform/application_setup.h"
#include "qt_text.h"

namespace qv {

PrintResult PrintReportToPdf(const PieceSource& source, const std::string& pdfFile,
                             const PrintProgress& progress, int* pages) {
  std::unique_ptr<QApplication> started;
  if (!QCoreApplication::instance()) {
    // A tool on a terminal has no display to show anything on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane";
    static char* argv[] = {name, nullptr};
    started = std::make_unique<QApplication>(argc, argv);
    // The program's font and direction: the report prints as the program prints it.
    SetUpApplication();
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return PrintResult::Failed;
  }
  const QString pdf = QFileInfo(ToQ(pdfFile)).absoluteFilePath();
  return PrintPiecesToPdf(pdf, DefaultPrintLayout(), source, progress, pages);
}

bool PrintPageFileToPdf(const std::string& pageFile, const std::string& pdfFile) {
  const QFileInfo page(ToQ(pageFile));
  if (!page.isFile() || !page.isReadable()) return false;
  return PrintReportToPdf(PageFileSource(pageFile), pdfFile) == PrintResult::Done;
}

}  // namespace qv
