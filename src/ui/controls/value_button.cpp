// The value button of Special columns.
#include "controls/value_button.h"

#include <QKeyEvent>

#include "qt_text.h"
#include "records/set_date_dlg.h"

namespace qv {

ValueButton::ValueButton(SpecialType type, QWidget* parent) : QPushButton(parent), type_(type) {
  setAutoDefault(false);
  connect(this, &QPushButton::clicked, this, &ValueButton::OnClick);
  RefreshCaption();
}

void ValueButton::SetSpecialType(SpecialType type) {
  type_ = type;
  RefreshCaption();
}

// ValueChanged is decided before value_ is overwritten and is sent only when the text differs. The
// caption is refreshed in every case, after the value is in place, so a slot connected to the
// signal already sees the new caption.
void ValueButton::SetValue(std::string_view stored) {
  const bool changed = value_ != stored;
  value_ = std::string(stored);
  RefreshCaption();
  if (changed) emit ValueChanged();
}

void ValueButton::RefreshCaption() {
  setText(ToQ(DisplayText(value_, type_)));
}

void ValueButton::keyPressEvent(QKeyEvent* event) {
  // Both Return and the keypad Enter count. Any modifier other than the keypad flag, such as
  // Ctrl+Enter, falls through to the base handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      !(event->modifiers() & ~Qt::KeypadModifier)) {
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void ValueButton::OnClick() {
  std::optional<std::string> chosen;
  switch (type_) {
    case SpecialType::Age:
      // Age asks with the last argument true; Date and Alarm ask with it false.
      chosen = SetDateDialog::Ask(this, "הכנס תאריך לידה או גיל"_he, value_, true);
      break;
    case SpecialType::Date:
    case SpecialType::Alarm:
      chosen = SetDateDialog::Ask(this, "הכנס תאריך"_he, value_, false);
      break;
    default:
      // The preferences are edited in their own editor; the button only shows their count.
      RefreshCaption();
      return;
  }
  if (!chosen) return;
  // This compares before SetValue overwrites value_. A cancelled dialog (no value) changes
  // nothing. When the choice differs, ValueChanged is followed by ValueEdited.
  const bool changed = *chosen != value_;
  SetValue(*chosen);
  if (changed) emit ValueEdited();
}

}  // namespace qv
