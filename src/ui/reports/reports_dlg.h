// The page of the reports and forms view and of the printable report view: a strip of buttons
// above an HTML view that shows the page's own file. The core writes the reports; the page only
// picks one, writes it into its file and shows the file.
#pragma once

#include <QString>
#include <functional>
#include <string>

#include "mainwnd/page_dlg.h"
#include "program/reports.h"

class QAbstractButton;

namespace qv {

class HtmlView;
class PageHost;
class Program;

// Asks the user where to save a PDF file, starting in startFolder ("" when cancelled). Tests put
// their own in its place.
using PdfPathChooser = std::function<QString(QWidget* parent, const QString& startFolder)>;
void SetPdfPathChooser(PdfPathChooser chooser);  // empty: the file dialog again
// Prints what view shows into a PDF file the user chooses (the dialog starts in the folder of
// the last one); false when cancelled or not written (the user was told).
bool SaveViewAsPdf(HtmlView& view, Program& app, QWidget* parent);

class ReportsDlg final : public PageDlg {
  Q_OBJECT
 public:
  ReportsDlg(const ViewDef& view, Program& app, QWidget* parent);

  HtmlView* Html() const { return view_; }
  const std::string& PageFile() const { return pageFile_; }
  // A button of the strip by its id (1082, 1083, ...; 1106 is "save as PDF"), or null.
  QAbstractButton* Button(int id) const;

  // Writes the report into the page file and shows it; false when it could not be written.
  bool ShowReport(ReportKind kind);
  // Shows the forms page that lies beside the program (the page file is not touched).
  void ShowForms();
  // Printable report page only: copies the report over the page file and shows it.
  bool ShowFile(const std::string& report);
  // The program-wide refresh leaves a report as it is: its file changes only by a new report,
  // and reading a long one again would hold up every refresh.
  void Refresh() override {}

 private:
  void Show();

  Program& app_;
  HtmlView* view_;
  std::string pageFile_;
};

// Shows a written printable report: on the printable report page of host (opened when it is not
// open yet), or, when there is none, in a dialog of its own with the same buttons.
void ShowPrintableReport(Program& app, PageHost* host, const std::string& report, QWidget* parent);

}  // namespace qv
