// The reports and forms page and the printable report page.
#include "reports/reports_dlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "controls/html_view.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "program/program.h"
#include "qt_text.h"
#include "reports/print_progress.h"

namespace qv {
namespace {

constexpr int kViewId = 1235;
constexpr int kSaveAsPdfId = 1106;
constexpr int kStripHeight = 48;

PdfPathChooser& Chooser() {
  static PdfPathChooser chooser;
  return chooser;
}

// Each page has its own file in the temporary folder; the process id keeps two runs on one data
// folder from writing into each other's pages.
uint32_t NextPageNumber() {
  static uint32_t count = 0;
  return (static_cast<uint32_t>(QCoreApplication::applicationPid()) << 12) + ++count;
}

}  // namespace

void SetPdfPathChooser(PdfPathChooser chooser) {
  Chooser() = std::move(chooser);
}

bool SaveViewAsPdf(HtmlView& view, Program& app, QWidget* parent) {
  const QString start = ToQ(PdfStartFolder(app));
  QString path;
  if (Chooser()) {
    path = Chooser()(parent, start);
  } else {
    path = QFileDialog::getSaveFileName(parent, ToQ("שמירה כקובץ PDF"_he), start, "PDF (*.pdf)");
  }
  if (path.isEmpty()) return false;
  if (!path.endsWith(".pdf", Qt::CaseInsensitive)) path += ".pdf";
  path = QFileInfo(path).absoluteFilePath();
  RememberPdfFolder(app, FromQ(path));
  int pages = 0;
  PrintResult result;
  {
    PrintProgressDialog progress(parent);
    result = view.PrintToPdf(path, progress.Callback(), &pages);
  }
  auto* window = parent ? qobject_cast<QMainWindow*>(parent->window()) : nullptr;
  switch (result) {
    case PrintResult::Done:
      // Told only now that the file holds every page.
      if (window)
        window->statusBar()->showMessage(
            ToQ(Format(std::string("נשמר קובץ PDF של %d עמודים: %s"_he).c_str(), pages,
                       FromQ(path).c_str())),
            10000);
      return true;
    case PrintResult::Cancelled:
      AskUser("", "%s", std::string("השמירה כ-PDF בוטלה, לא נכתב קובץ."_he).c_str());
      return false;
    case PrintResult::Failed:
      break;
  }
  AskUser("", "ERROR: fail to create PDF file '%s!", FromQ(path).c_str());
  return false;
}

ReportsDlg::ReportsDlg(const ViewDef& view, Program& app, QWidget* parent)
    : PageDlg(view, parent),
      app_(app),
      pageFile_(ReportPageFileName(app.tempDir, NextPageNumber())) {
  const ReportsPageKind kind = view.kind == PageKind::PrintReport
                                   ? ReportsPageKind::PrintableReport
                                   : ReportsPageKind::ReportsAndForms;
  const ReportButtons shown = VisibleReportButtons(kind, app_.general.specialApplicationType);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* strip = new QWidget(this);
  strip->setObjectName("ButtonStrip");
  strip->setFixedHeight(kStripHeight);
  strip->setAutoFillBackground(true);
  QPalette palette = strip->palette();
  palette.setColor(QPalette::Window, QColor(242, 249, 255));
  strip->setPalette(palette);
  auto* buttons = new QHBoxLayout(strip);
  layout->addWidget(strip);
  view_ = new HtmlView(this, kViewId);
  layout->addWidget(view_, 1);

  auto add = [&](int id, std::string_view text, bool visible) {
    auto* button = new QPushButton(ToQ(text), strip);
    button->setObjectName(QString::number(id));
    button->setVisible(visible);
    buttons->addWidget(button);
    return button;
  };
  connect(add(1082, "דוח מידע חריג"_he, shown.deviation), &QPushButton::clicked, this,
          [this] { ShowReport(ReportKind::Deviation); });
  connect(add(1083, "רשימת לא מטופלים"_he, shown.idle), &QPushButton::clicked, this,
          [this] { ShowReport(ReportKind::IdlePersons); });
  connect(add(1087, "מידע מערכת"_he, shown.system), &QPushButton::clicked, this,
          [this] { ShowReport(ReportKind::SystemInformation); });
  connect(add(1103, "טפסים"_he, shown.forms), &QPushButton::clicked, this, [this] { ShowForms(); });
  // No wait cursor here: the view asks with the print dialog first.
  connect(add(1086, "הדפס כעת"_he, shown.print), &QPushButton::clicked, view_, &HtmlView::Print);
  connect(add(1084, "תצוגה מקדימה"_he, shown.preview), &QPushButton::clicked, view_,
          &HtmlView::PrintPreview);
  connect(add(1085, "הגדרות הדפסה"_he, shown.pageSetup), &QPushButton::clicked, view_,
          &HtmlView::PageSetup);
  // Beside paper, a PDF file the user can send on.
  connect(add(kSaveAsPdfId, "שמור כ-PDF"_he, true), &QPushButton::clicked, this,
          [this] { SaveViewAsPdf(*view_, app_, this); });
  buttons->addStretch(1);

  // The page starts blank; a page file that cannot be written is told and the page stays empty.
  WriteReport(app_, ReportKind::Blank, pageFile_);
  Show();
}

QAbstractButton* ReportsDlg::Button(int id) const {
  return findChild<QAbstractButton*>(QString::number(id));
}

void ReportsDlg::Show() {
  // Navigating to the shown file reads it again, so a report after the forms page and a report
  // after another report both come from the page file.
  view_->Navigate(pageFile_);
}

bool ReportsDlg::ShowReport(ReportKind kind) {
  if (!WriteReport(app_, kind, pageFile_)) return false;
  Show();
  return true;
}

void ReportsDlg::ShowForms() {
  view_->Navigate(FormsPagePath(app_.programDir));
  view_->ScrollTo(0);
}

bool ReportsDlg::ShowFile(const std::string& report) {
  if (Kind() != PageKind::PrintReport) return false;
  if (!CopyReportToPage(report, pageFile_)) return false;
  Show();
  view_->ScrollTo(0);
  return true;
}

void ShowPrintableReport(Program& app, PageHost* host, const std::string& report, QWidget* parent) {
  if (host && app.reportsViewIndex >= 0) {
    OpenView(app.config, *host, app.reportsViewIndex, nullptr, 1, "דוח להדפסה"_he);
    // A new page of this kind is not brought to the front by the main window, so look for it:
    // the selected page when it is one, else the last one opened.
    ReportsDlg* page = nullptr;
    for (int i = 0; i < host->TabCount(); ++i)
      if (auto* candidate = qobject_cast<ReportsDlg*>(host->Page(i));
          candidate && candidate->View().section == app.reportsViewSection)
        page = candidate;
    if (page) {
      host->SelectPage(page);
      page->ShowFile(report);
      page->update();
      return;
    }
  }
  // No printable report page: a dialog of its own, with the same buttons.
  QDialog dialog(parent);
  dialog.setObjectName("PrintableReportDialog");
  dialog.setWindowTitle(ToQ("דוח להדפסה"_he));
  dialog.setLayoutDirection(Qt::RightToLeft);
  auto* layout = new QVBoxLayout(&dialog);
  ViewDef view;
  view.kind = PageKind::PrintReport;
  view.title = "דוח להדפסה"_he;
  auto* page = new ReportsDlg(view, app, &dialog);
  layout->addWidget(page);
  page->ShowFile(report);
  dialog.resize(900, 700);
  dialog.exec();
}

}  // namespace qv
