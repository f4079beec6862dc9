// The what-to-do page, the menu of all views that stays the last tab, and the home page.
#pragma once

#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <string>

#include "program/what_to_do.h"

namespace qv {

class HtmlView;
class Program;

class WhatToDoDlg : public QWidget {
  Q_OBJECT
 public:
  // The control id of the page's HTML view.
  static constexpr int kViewId = 1234;

  // Writes and shows the menu of app's configuration; its links ask host to open a view.
  WhatToDoDlg(Program& app, MenuHost& host, QWidget* parent = nullptr);

  // Writes the menu page again and shows it (after the configuration was reloaded). When the
  // page cannot be written the user is told and the view is left empty.
  void ReloadMenu();
  HtmlView& View() { return *view_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlaceView();
  void Tick();

  Program& app_;
  MenuHostRegistration registration_;
  HtmlView* view_;
  QTimer timer_;
  bool laidOut_ = false;
  // Ticks left before the view reads its page again: once, shortly after the last resize.
  int reloadCountdown_ = 0;
};

// A plain page that says "HOME" on white. Nothing in the program opens one yet; the main window
// places it as the first tab when asked to.
class Home2Dlg : public QWidget {
  Q_OBJECT
 public:
  explicit Home2Dlg(QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* label_;
};

}  // namespace qv
