// The filter panel of a data-view page.
#include "pages/query_filter_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <utility>

#include "controls/value_button.h"
#include "controls/x_button.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "pages/view_page.h"
#include "qt_text.h"
#include "schema/table_def.h"

namespace qv {
namespace {

// Object names of the fixed controls: the automatic box takes kAutomaticId as its name, and each
// XButton receives its id through the button lambda below.
enum ControlId { kAutomaticId = 1025, kSearchId = 1038, kClearId = 1090, kMenuId = 1115 };

// The control ids of the inputs, kept so that every input control is found by its id: edit boxes
// and drop-down lists of inputs 1-20, then of inputs 21-40 every other id.
int EditId(std::size_t index) {
  // Worked ids: index 0 gives 1008 and 16 gives 1024; 17 and 18 give 1026 and 1027, stepping over
  // 1025 (kAutomaticId); 19 gives 1048; 20 gives 1050 and 21 gives 1052, the even ids, leaving the
  // odd ones to ListId.
  const int i = static_cast<int>(index);
  if (i < 17) return 1008 + i;
  if (i < 19) return 1026 + (i - 17);
  if (i == 19) return 1048;
  return 1050 + 2 * (i - 20);
}

// Worked ids: index 9 gives 1037 and 10 gives 1039, stepping over 1038 (kSearchId); 19 gives 1049;
// from 20 on the odd ids 1051, 1053, and so on. The edit and list id sets never meet, so whichever
// kind an input has, its name is unique.
int ListId(std::size_t index) {
  const int i = static_cast<int>(index);
  if (i < 10) return 1028 + i;
  if (i < 19) return 1039 + (i - 10);
  if (i == 19) return 1049;
  return 1051 + 2 * (i - 20);
}

// Value buttons are named 10000 plus their index, well above both id ranges of EditId and ListId.
constexpr int kValueButtonId = 10000;
constexpr int kSideMargin = 5;
constexpr int kRangeGap = 8;
constexpr int kLabelGap = 4;
const QColor kBackground(242, 249, 255);

// A title holding "עד " anywhere marks the second half of a range; SetUpInputs pairs it with the
// input before it, and never at index 0.
bool IsRangeEnd(const std::string& title) {
  return title.find("עד "_he) != std::string::npos;
}

}  // namespace

QueryFilterDlg::QueryFilterDlg(ViewPage& page, const std::string& picsDir, bool automatic,
                               QWidget* parent)
    : QWidget(parent), page_(page), picsDir_(picsDir) {
  setObjectName("136");
  setLayoutDirection(Qt::RightToLeft);

  automatic_ = new QCheckBox(this);
  automatic_->setObjectName(QString::number(kAutomaticId));
  automatic_->setAccessibleName(ToQ("אוטומטי"_he));
  automatic_->setChecked(automatic);
  automatic_->installEventFilter(this);
  // Ticking the box while a change waits applies it at once instead of letting the long manual
  // countdown run out; unticking leaves the running countdown as it is.
  connect(automatic_, &QCheckBox::toggled, this, [this](bool on) {
    if (on && pending_ > 0) Apply();
  });

  const QString pics = ToQ(picsDir_) + "/";
  ButtonSkin skin;
  skin.background = {pics + "bg1.bmp", pics + "bg2.bmp", pics + "bg3.bmp"};
  // Each button gets the panel's event filter, so keys pressed while a button has focus also reach
  // keyHandler_.
  auto button = [&](int id, const QString& caption, const QString& tooltip) {
    auto* b = new XButton(id, caption, this);
    b->setAccessibleName(caption.trimmed());
    b->SetPicture(QString(), skin);
    b->SetTooltip(tooltip);
    b->installEventFilter(this);
    return b;
  };
  search_ = button(kSearchId, ToQ("חפש "_he), ToQ("הפעל את הסינון עכשיו"_he));
  clear_ = button(kClearId, ToQ("X "_he), ToQ("נקה את כל שדות הסינון"_he));
  menu_ = button(kMenuId, "...", ToQ("שאילתות נוספות"_he));
  connect(search_, &XButton::clicked, this, &QueryFilterDlg::SearchPressed);
  connect(clear_, &XButton::clicked, this, &QueryFilterDlg::ClearAll);
  connect(menu_, &XButton::clicked, this, &QueryFilterDlg::ShowQueryMenu);

  // With inputs_ still empty this builds every control; an empty filter matches the empty list and
  // returns early, leaving the layout to resizeEvent.
  SetUpInputs();

  // Every kTickMs the timer calls Tick, which counts pending_ down towards Apply.
  connect(&timer_, &QTimer::timeout, this, &QueryFilterDlg::Tick);
  timer_.start(kTickMs);
}

void QueryFilterDlg::SetUpInputs() {
  const std::vector<FilterInput>& filter = page_.FilterInputs();
  // The same inputs as before (the usual refresh): only the lists get their items again, so the
  // edit the user types in keeps the keyboard.
  bool same = filter.size() == inputs_.size();
  // The inputs count as the same only when every title and kind matches, position by position.
  for (std::size_t i = 0; same && i < filter.size(); ++i)
    same = filter[i].title == inputs_[i].title && filter[i].kind == inputs_[i].kind;
  if (same) {
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
      // A date shows in the calendar chosen now.
      if (auto* button = qobject_cast<ValueButton*>(inputs_[i].control)) button->RefreshCaption();
      auto* list = qobject_cast<QComboBox*>(inputs_[i].control);
      if (!list) continue;
      // Refilling the list would fire currentIndexChanged and so Changed, starting a countdown as
      // though the user had picked an entry.
      const QSignalBlocker quiet(list);
      const QString text = list->currentText();
      list->clear();
      for (const std::string& entry : page_.FilterListEntries(i)) list->addItem(ToQ(entry));
      // findText gives -1 when the old text is no longer among the entries, so the list falls back
      // to index 0.
      list->setCurrentIndex(std::max(0, list->findText(text)));
    }
    return;
  }

  // The old controls' values are read before they are deleted. In the lookup below the last old
  // input with a matching title wins, because that loop does not stop at the first match.
  std::vector<std::pair<std::string, std::string>> kept;
  for (Input& input : inputs_) {
    kept.emplace_back(input.title, ControlValue(input.control));
    delete input.control;
  }
  inputs_.clear();

  for (std::size_t i = 0; i < filter.size(); ++i) {
    Input input;
    input.title = filter[i].title;
    input.kind = filter[i].kind;
    // Index 0 is never paired, because it has no input before it to share a row with.
    input.pairedWithPrevious = i > 0 && IsRangeEnd(input.title);
    std::string keptValue;
    for (const auto& [title, value] : kept)
      if (title == input.title) keptValue = value;
    const QString text = ToQ(keptValue);
    switch (filter[i].kind) {
      case FilterInputKind::List: {
        auto* list = new QComboBox(this);
        list->setObjectName(QString::number(ListId(i)));
        for (const std::string& entry : page_.FilterListEntries(i)) list->addItem(ToQ(entry));
        // A kept value missing from the new entries, or an empty one, selects entry 0.
        list->setCurrentIndex(std::max(0, list->findText(text)));
        connect(list, &QComboBox::currentIndexChanged, this, &QueryFilterDlg::Changed);
        input.control = list;
        break;
      }
      case FilterInputKind::ValueButton: {
        // The record form's button: a date is chosen in the date dialog, and the stored text
        // it gives is the value.
        const ColumnDef* column = filter[i].columnDef;
        auto* button = new ValueButton(column ? column->specialType : SpecialType::None, this);
        button->setObjectName(QString::number(kValueButtonId + static_cast<int>(i)));
        button->SetValue(keptValue);
        connect(button, &ValueButton::ValueChanged, this, &QueryFilterDlg::Changed);
        input.control = button;
        break;
      }
      case FilterInputKind::Edit: {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(QString::number(EditId(i)));
        connect(edit, &QLineEdit::textChanged, this, &QueryFilterDlg::Changed);
        // Enter applies only when a change is pending; see SearchPressed.
        connect(edit, &QLineEdit::returnPressed, this, &QueryFilterDlg::SearchPressed);
        input.control = edit;
        break;
      }
    }
    // Every control carries its title as its accessible name and forwards its keys through
    // eventFilter.
    input.control->setAccessibleName(ToQ(input.title));
    input.control->installEventFilter(this);
    input.control->show();
    inputs_.push_back(std::move(input));
  }
  // LayOut places the new controls, and update repaints the titles above them.
  LayOut();
  update();
}

// Casts are tried in turn; a widget of any other type yields "".
std::string QueryFilterDlg::ControlValue(const QWidget* control) const {
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return FromQ(edit->text());
  if (const auto* list = qobject_cast<const QComboBox*>(control)) return FromQ(list->currentText());
  if (const auto* button = qobject_cast<const ValueButton*>(control)) return button->Value();
  return std::string();
}

void QueryFilterDlg::StoreTexts() {
  // Texts go to the page by title. With two inputs of the same title, both are stored in order, so
  // the later one is the one left.
  for (const Input& input : inputs_) page_.SetFilterText(input.title, ControlValue(input.control));
}

void QueryFilterDlg::Apply() {
  // pending_ is zeroed first so that a later Tick does not apply the same change a second time.
  pending_ = 0;
  StoreTexts();
  emit Applied();
}

// Inputs that are already empty are skipped. Signals are blocked so that clearing starts no
// countdown, and Apply runs once, only if something was cleared.
void QueryFilterDlg::ClearAll() {
  bool cleared = false;
  for (const Input& input : inputs_) {
    if (ControlValue(input.control).empty()) continue;
    const QSignalBlocker quiet(input.control);
    if (auto* edit = qobject_cast<QLineEdit*>(input.control)) edit->clear();
    if (auto* list = qobject_cast<QComboBox*>(input.control)) list->setCurrentIndex(0);
    if (auto* button = qobject_cast<ValueButton*>(input.control)) button->Clear();
    cleared = true;
  }
  if (cleared) Apply();
}

// Only the first input with that title is read.
std::string QueryFilterDlg::Value(std::string_view title) const {
  for (const Input& input : inputs_)
    if (input.title == title) return ControlValue(input.control);
  return std::string();
}

// Signals are not blocked here, so a change made here starts the countdown just as a user edit
// would. Only the first input with the title is tried; a list lacking the entry returns false and
// keeps its selection.
bool QueryFilterDlg::SetValue(std::string_view title, std::string_view value) {
  for (const Input& input : inputs_) {
    if (input.title != title) continue;
    if (auto* edit = qobject_cast<QLineEdit*>(input.control)) {
      edit->setText(ToQ(value));
      return true;
    }
    if (auto* list = qobject_cast<QComboBox*>(input.control)) {
      const int index = list->findText(ToQ(value));
      if (index < 0) return false;
      list->setCurrentIndex(index);
      return true;
    }
    if (auto* button = qobject_cast<ValueButton*>(input.control)) {
      button->SetValue(value);
      return true;
    }
    return false;
  }
  return false;
}

bool QueryFilterDlg::IsAutomatic() const {
  return automatic_->isChecked();
}

QWidget* QueryFilterDlg::InputControl(std::size_t index) const {
  return index < inputs_.size() ? inputs_[index].control : nullptr;
}

// Each change restarts the full delay, so steady typing postpones the query: with the box ticked
// it runs 5 ticks of 100 ms, that is 0.5 s, after the last keystroke.
void QueryFilterDlg::Changed() {
  pending_ = IsAutomatic() ? kAutomaticDelay : kManualDelay;
}

void QueryFilterDlg::Tick() {
  // Only a positive count is decremented; at 5 it takes five ticks to reach zero and Apply. At 0,
  // Tick does nothing.
  if (pending_ > 0 && --pending_ == 0) Apply();
}

// With nothing pending, "חפש " does not run the query again.
void QueryFilterDlg::SearchPressed() {
  if (pending_ > 0) Apply();
}

void QueryFilterDlg::ShowQueryMenu() {
  // What the queries are belongs to the page's table; the page carries them out.
  if (queriesHandler_) queriesHandler_();
}

// ---- layout and painting ----

QRect QueryFilterDlg::Visual(const QRect& rect) const {
  // Mirrors rect horizontally within the panel: with a width of 300, a rect at x 5 and 18 wide
  // lands at x 300 - 5 - 18 = 277.
  return QStyle::visualRect(Qt::RightToLeft, this->rect(), rect);
}

void QueryFilterDlg::LayOut() {
  const int w = width();
  // The top band: the automatic box at the start edge with its word, the buttons at the far
  // one; "חפש " takes what the word leaves.
  const QRect box(kSideMargin, 9, 18, 18);
  automatic_->setGeometry(Visual(box));
  // The search button fills the space the word leaves. With w 300 and a word 50 wide: box.right()
  // is 22, wordEnd is 22 + 4 + 50 + 4 = 80, and searchWidth is max(32, 300 - 5 - 80 - 54) = 161.
  const int wordEnd = box.right() + kLabelGap + AutomaticWordWidth() + kLabelGap;
  const int searchWidth = std::max(32, w - kSideMargin - wordEnd - 2 * (24 + 3));
  const std::pair<XButton*, int> buttons[] = {{menu_, 24}, {clear_, 24}, {search_, searchWidth}};
  // Buttons are placed from the far edge inwards: with the numbers above, menu sits at 271, clear
  // at 244 and search at 80, ending exactly at wordEnd unless the 32-pixel minimum takes over.
  int x = w - kSideMargin;
  for (const auto& [button, buttonWidth] : buttons) {
    x -= buttonWidth;
    button->setGeometry(Visual(QRect(x, 6, buttonWidth, 24)));
    x -= 3;
  }
  // One input to a row; the second half of a range shares the row of the first, each taking
  // its half less a gap at the middle. Forty inputs fit one column of any panel.
  const int rowWidth = w - 17;
  // Starting at -1 gives the first unpaired input row 0, at top 49; its title band at 32 to 48
  // lies below the buttons, which end at 30.
  int row = -1;
  for (std::size_t i = 0; i < inputs_.size(); ++i) {
    const bool paired = inputs_[i].pairedWithPrevious;
    if (!paired) ++row;
    const int top = kFirstControlTop + row * kRowHeight;
    QRect r(kSideMargin, top, rowWidth, kControlHeight);
    // The previous control's widget geometry is mirrored back to panel terms (Visual is its own
    // inverse) and cut to its half. With w 300: rowWidth is 283 and middle is 146, so the first
    // half ends at 137 and the second starts at 154, leaving 16 pixels between them.
    if (paired) {
      const int middle = kSideMargin + rowWidth / 2;
      QRect first = Visual(inputs_[i - 1].control->geometry());
      first.setRight(middle - kRangeGap - 1);
      inputs_[i - 1].control->setGeometry(Visual(first));
      r.setLeft(middle + kRangeGap);
    }
    inputs_[i].control->setGeometry(Visual(r));
  }
}

int QueryFilterDlg::AutomaticWordWidth() const {
  return QFontMetrics(font()).horizontalAdvance(ToQ("אוטומטי"_he)) + 2;
}

// The row width and the button positions depend on the width, so they are computed again on every
// resize.
void QueryFilterDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void QueryFilterDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kBackground);
  p.setLayoutDirection(Qt::RightToLeft);
  p.setPen(Qt::black);
  const QFontMetrics metrics(font());
  // "אוטומטי" beside its box.
  const QRect box = automatic_->geometry();
  // The word's width is computed the same way as in LayOut, so the painted word fits the space the
  // search button leaves. In widget coordinates it sits to the left of the box.
  const int wordWidth = AutomaticWordWidth();
  const QRect label(box.left() - kLabelGap - wordWidth, box.top() - 3, wordWidth, box.height() + 6);
  p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, ToQ("אוטומטי"_he));
  // Each title is painted in the band just above its control and as wide as it, so a range half's
  // title is elided to its half.
  for (const Input& input : inputs_) {
    const QRect control = input.control->geometry();
    const QRect title(control.left(), control.top() - kTitleHeight, control.width(), kTitleHeight);
    p.drawText(title, Qt::AlignRight | Qt::AlignVCenter,
               metrics.elidedText(ToQ(input.title), Qt::ElideRight, title.width()));
  }
}

bool QueryFilterDlg::eventFilter(QObject* watched, QEvent* event) {
  // The list's keys (insert, edit, refresh, the next tab...) work from the filter too, except
  // those a text box has for its own text: Control+A selects what was typed, not the rows.
  if (event->type() == QEvent::KeyPress && keyHandler_ && watched != this) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ownKey = key->matches(QKeySequence::SelectAll) && qobject_cast<QLineEdit*>(watched);
    if (!ownKey && keyHandler_(key)) return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace qv
