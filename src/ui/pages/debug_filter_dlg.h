// The "Debug filter" developer tool: a filter template, test values for its inputs, and the
// condition they make, side by side.
#pragma once

#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

namespace qv {

class DebugFilterDlg : public QDialog {
  Q_OBJECT
 public:
  // templateText (Windows-1255) fills the template box, the filter of the page the user came
  // from, so that trying it starts from what the view has.
  explicit DebugFilterDlg(const std::string& templateText = std::string(),
                          QWidget* parent = nullptr);

  QPlainTextEdit* Template() const { return template_; }
  QPlainTextEdit* Inputs() const { return inputs_; }
  QPlainTextEdit* Result() const { return result_; }
  QPushButton* EvaluateButton() const { return evaluate_; }
  // The result box filled from the other two.
  void Evaluate();

 private:
  QPlainTextEdit* template_;
  QPlainTextEdit* inputs_;
  QPlainTextEdit* result_;
  QPushButton* evaluate_;
};

}  // namespace qv
