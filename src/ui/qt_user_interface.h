// The user interface of the program: right-to-left Qt message boxes, key state, wait cursor and
// a progress dialog for long operations.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "foundation/user_interface.h"

namespace qv {

class QtUserInterface final : public UserInterface {
 public:
  // Messages are shown over the main window once it exists.
  void SetMainWindow(QWidget* window) { mainWindow_ = window; }

  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override;
  bool IsKeyDown(Key key) override;
  void BeginWait() override;
  void EndWait() override;
  bool Progress(int64_t done, int64_t total) override;

  // F10 is not a modifier: the application's event filter tracks it.
  void SetF10Down(bool down) { f10Down_ = down; }

  // A long operation shows its progress dialog once it has run this long.
  static constexpr int kShowProgressAfterMs = 500;

 private:
  // Closes the progress dialog; the next report starts a new operation.
  void EndProgress();

  QPointer<QWidget> mainWindow_;
  QPointer<QProgressDialog> progress_;
  QElapsedTimer progressClock_;  // since the operation's first report
  int waitDepth_ = 0;
  bool f10Down_ = false;
};

}  // namespace qv
