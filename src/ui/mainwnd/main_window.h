// The program's one top-level window.
#pragma once

#include <QLabel>
#include <QMainWindow>

namespace qv {

class Program;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainWindow(Program& app, QWidget* parent = nullptr);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RefreshTitle();
  Program& app_;
};

}  // namespace qv
