// The program's one top-level window.
#pragma once

#include <QLabel>
#include <QMainWindow>

namespace qv {

class Startup;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Startup& app, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RefreshTitle();
  Startup& app_;
};

}  // namespace qv
