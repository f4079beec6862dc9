// The SQL console page: a statement box, a log, and the switches of the core's SqlConsole,
// which runs the statements and keeps the log.
#pragma once

#include <QTimer>
#include <memory>
#include <vector>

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
  // The statements run in this run, oldest first.
  const std::vector<QString>& History() const { return history_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Ctrl+Enter runs the statement box; Up on its first line and Down on its last step through
  // the statements run before.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CopyControls();
  void ShowLog();

  std::unique_ptr<SqlConsole> console_;
  QPlainTextEdit* statement_;
  QPlainTextEdit* log_;
  QCheckBox *record_, *autoClear_, *split_;
  QTimer showLog_;
  std::vector<QString> history_;
  std::size_t historyAt_ = 0;  // history_.size(): the text being typed  // the log is shown once
                               // per burst of traced statements
};

}  // namespace qv
