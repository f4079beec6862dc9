// The date dialog and the developer's forced-date dialog. Every rule is DateEntry's; the dialog
// copies its controls into the entry, lets it act, and shows the fields it leaves.
#include "records/set_date_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/text_util.h"
#include "qt_text.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// The caption when the caller gives no prompt.
constexpr std::string_view kDefaultCaption = "תאריך"_he;

// One step button: its object name, its caption and the number of days it moves the date; both the
// visible steps and the hidden from-today buttons use it.
struct Step {
  int id;
  const char* caption;
  int days;
};
// "+1" .. "+365 " on the upper row, "-1" .. "-365 " below; the captions are the dialog's own.
constexpr Step kSteps[] = {
    {1045, "+1", 1},  {1046, "+7", 7},  {1047, "+30", 30},  {1048, "+365 ", 365},
    {1049, "-1", -1}, {1050, "-7", -7}, {1051, "-30", -30}, {1052, "-365 ", -365},
};
// Hidden: today, then that many days on.
constexpr Step kFromToday[] = {{1053, "*+7", 7}, {1054, "*+14", 14}, {1055, "*+30", 30}};

}  // namespace

// Builds and wires every control first, then loads initialValue into entry_, and only then fills
// the fields and the status from it. Because filling runs under showing_, the first text the
// fields show is never read back into entry_ as if typed.
SetDateDialog::SetDateDialog(std::string_view prompt, std::string_view initialValue,
                             bool ageAllowed, QWidget* parent)
    : QDialog(parent), ageAllowed_(ageAllowed) {
  setObjectName("146");
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(ToQ(prompt.empty() ? kDefaultCaption : prompt));

  day_ = AddEdit(1056);
  month_ = AddEdit(1057);
  year_ = AddEdit(1058);
  day_->setFixedWidth(60);
  month_->setFixedWidth(100);
  year_->setFixedWidth(80);
  age_ = AddEdit(1060);
  age_->setFixedWidth(50);
  ageLabel_ = new QLabel(ToQ("גיל"_he), this);
  ageLabel_->setObjectName("1065");
  // The box carries its own label, so that a click on the words ticks it too.
  inexact_ = new QCheckBox(ToQ("תאריך לא מדוייק"_he), this);
  inexact_->setObjectName("1043");
  status_ = new QLabel(this);
  status_->setObjectName("1061");
  status_->setAlignment(Qt::AlignCenter);
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setMinimumWidth(300);
  status_->setMinimumHeight(26);

  // textChanged also fires when ShowEntry writes the fields. FieldEdited and AgeEdited check
  // showing_ so that those writes are not taken for typing.
  for (QLineEdit* field : {day_, month_, year_})
    connect(field, &QLineEdit::textChanged, this, &SetDateDialog::FieldEdited);
  connect(age_, &QLineEdit::textChanged, this, &SetDateDialog::AgeEdited);
  // The box writes straight into entry_. Nothing is redrawn because the inexact flag does not
  // change the fields.
  connect(inexact_, &QCheckBox::toggled, this, [this](bool on) { entry_.inexact = on; });

  auto* fields = new QGridLayout;
  fields->setHorizontalSpacing(8);
  fields->setVerticalSpacing(2);
  const char* const titles[] = {"יום", "חודש", "שנה"};
  QLineEdit* const edits[] = {day_, month_, year_};
  for (int i = 0; i < 3; ++i) {
    auto* title = new QLabel(QString::fromUtf8(titles[i]), this);
    fields->addWidget(title, 0, i, Qt::AlignHCenter);
    fields->addWidget(edits[i], 1, i);
  }

  auto* steps = new QGridLayout;
  steps->setSpacing(4);
  // Row i / 4, column i % 4: kSteps[0..3] fill the upper row and kSteps[4..7] the lower. For
  // example, i = 5 ("-7") lands in row 1, column 1.
  for (int i = 0; i < 8; ++i) {
    QPushButton* button = AddButton(kSteps[i].id, kSteps[i].caption);
    // Numbers with their sign read left to right, as they are written.
    button->setText(Ltr(button->text().trimmed()));
    button->setFixedWidth(56);
    const int days = kSteps[i].days;
    // Step reports whether it changed the entry. Act redraws the fields only then, but it always
    // refreshes the status and the OK button.
    connect(button, &QPushButton::clicked, this, [this, days] { Act(entry_.Step(days)); });
    steps->addWidget(button, i / 4, i % 4);
  }
  for (const Step& step : kFromToday) {
    QPushButton* button = AddButton(step.id, step.caption);
    button->hide();
    const int days = step.days;
    // SetToday has already changed the fields, so the result of Step does not matter here and Act
    // is always told that something changed.
    connect(button, &QPushButton::clicked, this, [this, days] {
      entry_.SetToday(HebrewDate::FromClock());
      entry_.Step(days);
      Act(true);
    });
  }

  QPushButton* swap = AddButton(1063, "<-->");
  connect(swap, &QPushButton::clicked, this, [this] { Act(entry_.SwitchCalendar()); });
  QPushButton* today = AddButton(1044, "היום");
  connect(today, &QPushButton::clicked, this, [this] {
    entry_.SetToday(HebrewDate::FromClock());
    Act(true);
  });
  QPushButton* clear = AddButton(3, "X");
  clear->setFixedWidth(40);
  connect(clear, &QPushButton::clicked, this, [this] {
    entry_.Clear();
    Act(true);
  });
  // A hidden button that applies the typed age the same way typing into the age field does.
  QPushButton* fromAge = AddButton(1059, "OK");
  fromAge->hide();
  connect(fromAge, &QPushButton::clicked, this,
          [this] { Act(entry_.TypeAge(FromQ(age_->text()))); });

  auto* tools = new QHBoxLayout;
  tools->addWidget(today);
  tools->addWidget(swap);
  tools->addStretch();
  tools->addWidget(clear);

  auto* ageRow = new QHBoxLayout;
  ageRow->addWidget(ageLabel_);
  ageRow->addWidget(age_);
  ageRow->addSpacing(16);
  ageRow->addWidget(inexact_);
  ageRow->addStretch();

  // The only default button, so Enter carries out "בצע" unless it is disabled.
  ok_ = AddButton(1, "בצע");
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &SetDateDialog::Accept);
  QPushButton* cancel = AddButton(2, "בטל");
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  buttons->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->setSpacing(8);
  layout->addLayout(fields);
  layout->addWidget(status_);
  layout->addLayout(steps);
  layout->addLayout(tools);
  layout->addLayout(ageRow);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  // The window takes the size of the layout, so hiding the age row makes the dialog smaller.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  entry_.Load(initialValue);
  // Without ageAllowed the loaded inexact flag is dropped, so the result is always an exact date.
  if (!ageAllowed_) {
    for (QWidget* w : std::initializer_list<QWidget*>{inexact_, age_, ageLabel_}) w->hide();
    entry_.inexact = false;
  }
  ShowEntry();
  Refresh();
}

std::optional<std::string> SetDateDialog::Ask(QWidget* parent, std::string_view prompt,
                                              std::string_view initialValue, bool ageAllowed) {
  SetDateDialog dialog(prompt, initialValue, ageAllowed, parent);
  // Cancel, closing the window or Escape all give nullopt. An accepted dialog may still give "",
  // meaning the value is removed.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Result();
}

void SetDateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Once the window is up, the caret goes where typing usually starts, the text there selected
  // so that what is typed replaces it.
  QTimer::singleShot(100, this, [this] {
    QLineEdit* first = ageAllowed_ ? age_ : day_;
    first->setFocus();
    first->selectAll();
  });
}

QLineEdit* SetDateDialog::AddEdit(int id) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::number(id));
  return edit;
}

QPushButton* SetDateDialog::AddButton(int id, const char* caption) {
  auto* button = new QPushButton(QString::fromUtf8(caption), this);
  button->setObjectName(QString::number(id));
  // Buttons never become default when they get focus, so Enter keeps going to ok_ whichever button
  // was last clicked.
  button->setAutoDefault(false);
  return button;
}

// changed is false when the action left the entry as it was. The status and the OK state are
// refreshed either way.
void SetDateDialog::Act(bool changed) {
  if (changed) ShowEntry();
  Refresh();
}

void SetDateDialog::FieldEdited() {
  if (showing_) return;
  // A typed date replaces all three fields at once and drops the age, because the date no longer
  // comes from it. The age text is cleared under showing_ so that AgeEdited does not feed empty
  // text to TypeAge.
  entry_.fields = {FromQ(day_->text()), FromQ(month_->text()), FromQ(year_->text())};
  entry_.age.clear();
  showing_ = true;
  age_->clear();
  showing_ = false;
  Refresh();
}

void SetDateDialog::AgeEdited() {
  if (showing_) return;
  Act(entry_.TypeAge(FromQ(age_->text())));
}

void SetDateDialog::ShowEntry() {
  showing_ = true;
  day_->setText(ToQ(entry_.fields.day));
  month_->setText(ToQ(entry_.fields.month));
  year_->setText(ToQ(entry_.fields.year));
  // This runs while an age is being typed (AgeEdited, then Act, then ShowEntry). Writing the same
  // text back would move the caret, so the text is written only when it differs.
  if (age_->text() != ToQ(entry_.age)) age_->setText(ToQ(entry_.age));
  inexact_->setChecked(entry_.inexact);
  showing_ = false;
}

void SetDateDialog::Refresh() {
  // The entry is parsed again on every change. OK is enabled only while the parse is acceptable,
  // so Accept is normally reached with a valid date.
  const DateFields parsed = entry_.Parse();
  status_->setText(ToQ(parsed.status));
  ok_->setEnabled(parsed.Acceptable());
}

void SetDateDialog::Accept() {
  const std::optional<std::string> result = entry_.Result();
  // When the entry gives no result, the dialog stays open and result_ keeps its old value.
  if (!result) return;
  result_ = *result;
  accept();
}

// ---- the forced date ----

DebugForceDateDlg::DebugForceDateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("147");
  // A developer's tool with Gregorian numbers: left to right, day first.
  setLayoutDirection(Qt::LeftToRight);
  setWindowTitle("ForceDate for debug");
  // The fields start from the date forced now. A zero part shows as an empty field.
  const ForcedDate& forced = GetForcedDate();
  auto edit = [this](int id, int value) {
    auto* e = new QLineEdit(value ? QString::number(value) : QString(), this);
    e->setObjectName(QString::number(id));
    e->setFixedWidth(60);
    // Every keystroke stores at once, so Today follows the fields with no OK button.
    connect(e, &QLineEdit::textChanged, this, &DebugForceDateDlg::Store);
    return e;
  };
  day_ = edit(1056, forced.day);
  month_ = edit(1062, forced.month);
  year_ = edit(1058, forced.year);
  force_ = new QCheckBox("Force", this);
  force_->setObjectName("1063");
  force_->setChecked(forced.active);
  connect(force_, &QCheckBox::toggled, this, &DebugForceDateDlg::Store);

  auto* layout = new QHBoxLayout(this);
  layout->addWidget(day_);
  layout->addWidget(month_);
  layout->addWidget(year_);
  layout->addWidget(force_);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void DebugForceDateDlg::Store() {
  // The whole forced date is replaced on each change: the box's state and the three texts read as
  // decimals.
  SetForcedDate({force_->isChecked(), ReadDecimal(FromQ(day_->text())),
                 ReadDecimal(FromQ(month_->text())), ReadDecimal(FromQ(year_->text()))});
}

}  // namespace qv
