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
  if (waitDepth_ > 0 && --waitDepth_ == 0) QApplication::restoreOverrideCursor();
}

bool QtUserInterface::Progress(int64_t done, int64_t total) {
  constexpr int kSteps = 1000;  // the dialog counts in ints
  if (!progress_) {
    progress_ = new QProgressDialog(ToQ("אנא המתן..."_he), ToQ("ביטול"_he), 0, kSteps, mainWindow_);
    progress_->setLayoutDirection(Qt::RightToLeft);
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
  }
  progress_->setValue(total > 0 ? static_cast<int>(done * kSteps / total) : 0);
  QApplication::processEvents();
  const bool cancelled = progress_->wasCanceled();
  if (done >= total || cancelled) {
    progress_->deleteLater();
    progress_ = nullptr;
  }
  return !cancelled;
}

}  // namespace qv
