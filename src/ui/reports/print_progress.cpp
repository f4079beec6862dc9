// The window's progress dialog for printing.
#include "reports/print_progress.h"

#include <QApplication>
#include <QProgressDialog>
#include <algorithm>

#include "foundation/text_util.h"
#include "qt_text.h"
#include "qt_user_interface.h"

namespace qv {

namespace {
constexpr int kSteps = 1000;  // the dialog counts in ints
// The window answers a click within this while the printing goes on.
constexpr int kEventsEveryMs = 50;
}  // namespace

PrintProgressDialog::PrintProgressDialog(QWidget* parent) : parent_(parent) {
  clock_.start();
  sinceEvents_.start();
}

PrintProgressDialog::~PrintProgressDialog() {
  delete dialog_.data();
}

bool PrintProgressDialog::Update(int pages, int64_t done, int64_t total) {
  if (!dialog_ && clock_.elapsed() >= QtUserInterface::kShowProgressAfterMs) {
    dialog_ = new QProgressDialog(QString(), ToQ("ביטול"_he), 0, kSteps, parent_);
    dialog_->setWindowTitle(ToQ("הדפסה"_he));
    dialog_->setLayoutDirection(Qt::RightToLeft);
    // Until it is closed the dialog is the one way in: a click elsewhere must not start a
    // second print inside this one, nor close the page being printed.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->setAutoReset(false);
    dialog_->setAutoClose(false);
    dialog_->setMinimumDuration(0);
    dialog_->show();
  }
  if (dialog_) {
    dialog_->setLabelText(ToQ(Format(std::string("מדפיס... עמוד %d"_he).c_str(), pages)));
    dialog_->setValue(total > 0 ? static_cast<int>(std::min(done, total) * kSteps / total) : 0);
  }
  if (sinceEvents_.elapsed() >= kEventsEveryMs) {
    QApplication::processEvents(dialog_ ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
    sinceEvents_.restart();
  }
  return !(dialog_ && dialog_->wasCanceled());
}

}  // namespace qv
