// The "Debug filter" developer tool: a thin view of DebugFilterTemplate.
#include "pages/debug_filter_dlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextDocument>
#include <QTextOption>
#include <QVBoxLayout>

#include "pages/filter_debug.h"
#include "qt_text.h"

namespace qv {
namespace {

// Qt reads each line's direction from its first letter, so a line of the result that begins with
// a Hebrew title would be laid out right to left in the middle of the SQL text; the template and
// the result are read as SQL, left to right.
void SetTextDirection(QPlainTextEdit* edit, Qt::LayoutDirection direction) {
  QTextOption option = edit->document()->defaultTextOption();
  option.setTextDirection(direction);
  option.setAlignment(Qt::AlignLeading);
  edit->document()->setDefaultTextOption(option);
}

}  // namespace

DebugFilterDlg::DebugFilterDlg(const std::string& templateText, QWidget* parent) : QDialog(parent) {
  setObjectName("141");
  setWindowTitle("Debug filter");
  // A developer's tool over SQL text: left to right, whatever the program's direction.
  setLayoutDirection(Qt::LeftToRight);
  auto* layout = new QVBoxLayout(this);
  const auto box = [&](const char* label, const char* name, int lines) {
    layout->addWidget(new QLabel(label, this));
    auto* edit = new QPlainTextEdit(this);
    edit->setObjectName(name);
    edit->setMinimumHeight(edit->fontMetrics().lineSpacing() * lines + 12);
    layout->addWidget(edit, lines);
    return edit;
  };
  template_ = box("Filter template:", "template", 4);
  template_->setPlainText(ToQ(templateText));
  SetTextDirection(template_, Qt::LeftToRight);
  // Titles and values are mostly Hebrew: each line takes the direction of its own text.
  inputs_ =
      box("Test inputs, one a line: an input's title, as in its braces, and a value in "
          "quotes:",
          "inputs", 4);
  SetTextDirection(inputs_, Qt::LayoutDirectionAuto);
  result_ = box("Result:", "result", 10);
  result_->setReadOnly(true);
  SetTextDirection(result_, Qt::LeftToRight);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  evaluate_ = buttons->addButton("Evaluate", QDialogButtonBox::ActionRole);
  evaluate_->setObjectName("evaluate");
  evaluate_->setToolTip("Ctrl+Enter");
  connect(evaluate_, &QPushButton::clicked, this, &DebugFilterDlg::Evaluate);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  for (const QKeySequence& key :
       {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
    connect(new QShortcut(key, this), &QShortcut::activated, this, &DebugFilterDlg::Evaluate);
  layout->addWidget(buttons);
  resize(800, 680);
}

void DebugFilterDlg::Evaluate() {
  result_->setPlainText(
      ToQ(DebugFilterTemplate(FromQ(template_->toPlainText()), FromQ(inputs_->toPlainText()))));
}

}  // namespace qv
