// The SQL console page: a statement box, a log, and the switches of the core's SqlConsole,
// which runs the statements and keeps the log.
#pragma once

#include <QTimer>
#include <memory>

#include "mainwnd/page_dlg.h"

class QCheckBox;
class QPlainTextEdit;

namespace qv {

class Program;
class SqlConsole;
class XButton;

class SQLDialog final : public PageDlg {
  Q_OBJECT
 public:
  SQLDialog(const ViewDef& view, Program& app, QWidget* parent);
  ~SQLDialog() override;

  SqlConsole& Console() { return *console_; }
  QPlainTextEdit* Statement() const { return statement_; }
  QPlainTextEdit* Log() const { return log_; }
  // "Exec": runs the statement box.
  void Run();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void CopyControls();
  void ShowLog();

  std::unique_ptr<SqlConsole> console_;
  QPlainTextEdit* statement_;
  QPlainTextEdit* log_;
  QCheckBox *record_, *autoClear_, *split_;
  QTimer showLog_;  // the log is shown once per burst of traced statements
};

}  // namespace qv
