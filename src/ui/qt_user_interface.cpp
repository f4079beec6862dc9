// The user interface of the program, in Qt.
#include "qt_user_interface.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include "qt_text.h"

namespace qv {

Answer QtUserInterface::ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) {
  QMessageBox box(mainWindow_);
  box.setLayoutDirection(Qt::RightToLeft);
  box.setWindowTitle(ToQ(caption));
  // Messages carry names and values the user typed: never taken for markup.
  box.setTextFormat(Qt::PlainText);
  box.setText(ToQ(text));
  switch (kind) {
    case BoxKind::Question:
      box.setIcon(QMessageBox::Question);
      box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
      box.setDefaultButton(QMessageBox::Yes);
      break;
    case BoxKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setStandardButtons(QMessageBox::Ok);
      break;
    case BoxKind::Plain:
      box.setStandardButtons(QMessageBox::Ok);
      break;
  }
  const int pressed = box.exec();
  switch (pressed) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    case QMessageBox::Cancel:
      return Answer::Cancel;
    default:
      return Answer::Ok;
  }
}

bool QtUserInterface::IsKeyDown(Key key) {
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  switch (key) {
    case Key::Control:
      return mods & Qt::ControlModifier;
    case Key::Shift:
      return mods & Qt::ShiftModifier;
    case Key::F10:
      return f10Down_;
  }
  return false;
}

void QtUserInterface::BeginWait() {
  if (waitDepth_++ == 0) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUserInterface::EndWait() {
  if (waitDepth_ > 0 && --waitDepth_ == 0) {
    QApplication::restoreOverrideCursor();
    // Every long operation runs under a wait cursor: its end closes the dialog even when the
    // operation failed before reporting its last step.
    EndProgress();
  }
}

// An operation reports from the user-interface thread, so the window is kept alive here. Until
// the dialog shows, user input waits (a click on the toolbar must not start a second copy inside
// this one); once it shows, it is modal and its cancel button is the one way in.
bool QtUserInterface::Progress(int64_t done, int64_t total) {
  constexpr int kSteps = 1000;  // the dialog counts in ints
  if (!progressClock_.isValid()) progressClock_.start();
  if (!progress_ && done < total && progressClock_.elapsed() >= kShowProgressAfterMs) {
    progress_ = new QProgressDialog(ToQ("אנא המתן..."_he), ToQ("ביטול"_he), 0, kSteps, mainWindow_);
    progress_->setWindowTitle(ToQ("הפעולה מתבצעת"_he));
    progress_->setLayoutDirection(Qt::RightToLeft);
    progress_->setWindowModality(Qt::ApplicationModal);
    progress_->setAutoReset(false);  // the steps of one operation may each count from 0
    progress_->setAutoClose(false);
    progress_->setMinimumDuration(0);
    progress_->show();
  }
  if (progress_) progress_->setValue(total > 0 ? static_cast<int>(done * kSteps / total) : 0);
  QApplication::processEvents(progress_ ? QEventLoop::AllEvents
                                        : QEventLoop::ExcludeUserInputEvents);
  const bool cancelled = progress_ && progress_->wasCanceled();
  // Outside a wait the operation is one count from 0 to total; inside, the wait's end closes.
  if (cancelled || (done >= total && waitDepth_ == 0)) EndProgress();
  return !cancelled;
}

void QtUserInterface::EndProgress() {
  delete progress_.data();
  progressClock_.invalidate();
}

}  // namespace qv
