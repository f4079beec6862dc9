// The SQL console page.
#include "pages/sql_dlg.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "program/program.h"
#include "program/sql_console.h"
#include "qt_text.h"

namespace qv {
namespace {

// The bar of switches starts at y 8; the statement box sits 30 below it and is 90 high; 11 pixels
// of margin lie around them.
constexpr int kTop = 8, kStatementHeight = 90, kBar = 30, kGap = 11;

}  // namespace

SQLDialog::SQLDialog(const ViewDef& view, Program& app, QWidget* parent)
    : PageDlg(view, parent), console_(std::make_unique<SqlConsole>(app.db)) {
  setObjectName("134");
  // SQL reads left to right, whatever the language of the values.
  setLayoutDirection(Qt::LeftToRight);
  statement_ = new QPlainTextEdit(this);
  statement_->setObjectName("1023");
  QFont arial("Arial");
  arial.setPixelSize(17);
  statement_->setFont(arial);
  log_ = new QPlainTextEdit(this);
  log_->setObjectName("1008");
  log_->setReadOnly(true);
  log_->setLineWrapMode(QPlainTextEdit::NoWrap);
  log_->setTabStopDistance(105);  // 70 dialog units
  log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Every line reads left to right, also a result row whose first letters are Hebrew: its
  // columns must stay in their order.
  for (QPlainTextEdit* edit : {statement_, log_}) {
    QTextOption option = edit->document()->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    edit->document()->setDefaultTextOption(option);
  }
  record_ = new QCheckBox("Record", this);
  record_->setObjectName("1020");
  autoClear_ = new QCheckBox("AutoClr", this);
  autoClear_->setObjectName("1027");
  autoClear_->setChecked(true);
  split_ = new QCheckBox("Split by semicolon", this);
  split_->setObjectName("1024");
  split_->setChecked(true);
  // The filter gives the statement box Ctrl+Enter and the history keys; see eventFilter.
  statement_->installEventFilter(this);
  auto* exec = new QPushButton("Exec", this);
  exec->setObjectName("1022");
  auto* clear = new QPushButton("X", this);
  clear->setObjectName("1021");
  // Every toggle is passed to the console at once, not only when Exec is pressed.
  for (QCheckBox* box : {record_, autoClear_, split_})
    connect(box, &QCheckBox::toggled, this, &SQLDialog::CopyControls);
  connect(exec, &QPushButton::clicked, this, &SQLDialog::Run);
  connect(clear, &QPushButton::clicked, this, [this] { console_->Clear(); });
  // The console starts with the boxes' initial state: recording off, auto-clear and semicolon
  // splitting on.
  CopyControls();

  showLog_.setSingleShot(true);
  connect(&showLog_, &QTimer::timeout, this, &SQLDialog::ShowLog);
  // onChanged may fire many times during one run. The single-shot zero-delay timer merges them
  // into one ShowLog on the next pass of the event loop, and isActive avoids restarting it.
  console_->onChanged = [this] {
    if (!showLog_.isActive()) showLog_.start(0);
  };
}

SQLDialog::~SQLDialog() = default;

void SQLDialog::CopyControls() {
  console_->recording = record_->isChecked();
  console_->autoClear = autoClear_->isChecked();
  console_->splitBySemicolon = split_->isChecked();
}

void SQLDialog::Run() {
  CopyControls();
  const QString text = statement_->toPlainText();
  // Blank text and a repeat of the last entry are not added to the history.
  if (!text.trimmed().isEmpty() && (history_.empty() || history_.back() != text))
    history_.push_back(text);
  // historyAt_ equal to history_.size() stands for a fresh box, so the next Up shows the newest
  // entry.
  historyAt_ = history_.size();
  console_->Run(FromQ(statement_->toPlainText()));
  ShowLog();
}

void SQLDialog::ShowLog() {
  // Stopping the timer keeps a pending onChanged from rebuilding the log a second time after Run
  // has already shown it.
  showLog_.stop();
  log_->setPlainText(ToQ(console_->Log()));
  // Scrolling to the maximum keeps the newest output in view.
  log_->verticalScrollBar()->setValue(log_->verticalScrollBar()->maximum());
}

void SQLDialog::resizeEvent(QResizeEvent*) {
  // The bar of switches and buttons, the statement box under it, the log filling the rest.
  int x = kGap;
  for (QWidget* w : std::initializer_list<QWidget*>{record_, autoClear_, split_}) {
    w->adjustSize();
    w->move(x, kTop + 4);
    x += w->width() + 12;
  }
  // Exec and X are not kept as members, so they are looked up by their object names.
  auto* exec = findChild<QPushButton*>("1022");
  auto* clear = findChild<QPushButton*>("1021");
  exec->setGeometry(x, kTop, 80, 26);
  clear->setGeometry(x + 88, kTop, 30, 26);
  const int width = std::max(100, this->width() - 2 * kGap);
  statement_->setGeometry(kGap, kTop + kBar, width, kStatementHeight);
  // The log starts at 8 + 30 + 90 + 6 = 134 and keeps at least 50 pixels of height, even in a
  // small page.
  const int logTop = kTop + kBar + kStatementHeight + 6;
  log_->setGeometry(kGap, logTop, width, std::max(50, height() - logTop - kGap));
}

bool SQLDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched != statement_ || event->type() != QEvent::KeyPress)
    return PageDlg::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
      (key->modifiers() & Qt::ControlModifier)) {
    Run();
    return true;
  }
  const QTextCursor cursor = statement_->textCursor();
  // History is reached only from the box's first line (Up) or its last (Down), so moving between
  // lines of a multi-line statement still works.
  const bool up = key->key() == Qt::Key_Up && !cursor.block().previous().isValid();
  const bool down = key->key() == Qt::Key_Down && !cursor.block().next().isValid();
  // With two entries and historyAt_ at 2: Up shows entry 1, Up again shows entry 0, and two Downs
  // return to 2, an empty box. Text typed before the first Up is not kept.
  if ((up && historyAt_ > 0) || (down && historyAt_ < history_.size())) {
    historyAt_ += up ? -1 : 1;
    statement_->setPlainText(historyAt_ < history_.size() ? history_[historyAt_] : QString());
    statement_->moveCursor(QTextCursor::End);
    return true;
  }
  return PageDlg::eventFilter(watched, event);
}

void SQLDialog::paintEvent(QPaintEvent*) {
  // The same pale background as the filter panel.
  QPainter(this).fillRect(rect(), QColor(242, 249, 255));
}

}  // namespace qv
