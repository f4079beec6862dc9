// The button that stands for one value of a Special column (a date, an alarm, an age, the
// preferences): it shows the value's shown text and, for the dates, opens the date dialog.
#pragma once

#include <QPushButton>
#include <string>
#include <string_view>

#include "values/column_types.h"

namespace qv {

class ValueButton : public QPushButton {
  Q_OBJECT
 public:
  explicit ValueButton(SpecialType type = SpecialType::None, QWidget* parent = nullptr);

  // The kind of value held; the caption follows.
  void SetSpecialType(SpecialType type);
  SpecialType Type() const { return type_; }

  // The value as the record holds it (Windows-1255, as the form reads it: a stored date text,
  // a preferences text), kept exactly as given; the caption becomes its DisplayText.
  void SetValue(std::string_view stored);
  const std::string& Value() const { return value_; }
  void Clear() { SetValue({}); }
  // Recomputes the caption, for when the shown calendar or today's date has changed.
  void RefreshCaption();

 signals:
  // The held value has changed, by SetValue, Clear or the user.
  void ValueChanged();
  // The user has changed the value (through the date dialog).
  void ValueEdited();

 protected:
  // Enter opens the dialog as Space does: the button is reached by Tab among edit boxes, where
  // Enter is the key at hand.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OnClick();

  SpecialType type_;
  std::string value_;
};

}  // namespace qv
