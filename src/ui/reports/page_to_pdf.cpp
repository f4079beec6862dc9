// Printing a page file into a PDF through the HTML view, starting Qt when nobody has.
#include "reports/page_to_pdf.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <memory>

#include "controls/html_view.h"
#include "platform/application_setup.h"
#include "qt_text.h"

namespace qv {

bool PrintPageFileToPdf(const std::string& pageFile, const std::string& pdfFile) {
  const QFileInfo page(ToQ(pageFile));
  const QString pdf = QFileInfo(ToQ(pdfFile)).absoluteFilePath();
  if (!page.isFile() || !page.isReadable()) return false;
  // Qt's own message on a PDF it cannot open says nothing of the file; the caller says it.
  {
    QFile probe(pdf);
    if (!probe.open(QIODevice::WriteOnly)) return false;
  }

  std::unique_ptr<QApplication> started;
  if (!QCoreApplication::instance()) {
    // A tool on a terminal has no display to show anything on.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "quorvane";
    static char* argv[] = {name, nullptr};
    started = std::make_unique<QApplication>(argc, argv);
    // The program's font and direction: the page prints as the program's window prints it.
    SetUpApplication();
  } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    return false;
  }

  bool written = false;
  {
    HtmlView view;
    view.Navigate(FromQ(page.absoluteFilePath()));
    written = !view.Document().empty() && view.PrintToPdf(pdf);
  }
  if (!written) QFile::remove(pdf);
  return written;
}

}  // namespace qv
