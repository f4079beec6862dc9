// The date dialog, where a date is typed in Hebrew letters or Gregorian numbers (or an age given
// instead), stepped by days and switched between the calendars; and the developer's dialog that
// forces the day the program takes for today.
#pragma once

#include <QDialog>
#include <optional>
#include <string>
#include <string_view>

#include "values/date_entry.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class SetDateDialog : public QDialog {
  Q_OBJECT
 public:
  // prompt becomes the caption when not empty; initialValue is a stored date text or empty.
  // Without ageAllowed the age field and the inexact box are hidden and the result is exact.
  SetDateDialog(std::string_view prompt, std::string_view initialValue, bool ageAllowed,
                QWidget* parent = nullptr);

  // After "בצע": the stored date text, or "" when the fields were left empty (the value is
  // removed).
  const std::string& Result() const { return result_; }

  // Opens the dialog modally: the result after "בצע", nothing after "בטל".
  static std::optional<std::string> Ask(QWidget* parent, std::string_view prompt,
                                        std::string_view initialValue, bool ageAllowed);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLineEdit* AddEdit(int id);
  QPushButton* AddButton(int id, const char* caption);
  // Runs a button's action on the entry, then shows the fields it left.
  void Act(bool changed);
  void FieldEdited();
  void AgeEdited();
  void ShowEntry();
  void Refresh();
  void Accept();

  DateEntry entry_;
  bool ageAllowed_;
  bool showing_ = false;  // the controls are being filled from entry_, not typed in
  std::string result_;
  QLineEdit* day_;
  QLineEdit* month_;
  QLineEdit* year_;
  QLineEdit* age_;
  QLabel* ageLabel_;
  QCheckBox* inexact_;
  QLabel* status_;
  QPushButton* ok_;
};

// Forces Today to a chosen Gregorian day, so that date and age rules can be tried on any day.
// Every change takes effect at once; the main window's timer keeps Today on the forced day.
class DebugForceDateDlg : public QDialog {
  Q_OBJECT
 public:
  explicit DebugForceDateDlg(QWidget* parent = nullptr);

 private:
  void Store();

  QLineEdit* day_;
  QLineEdit* month_;
  QLineEdit* year_;
  QCheckBox* force_;
};

}  // namespace qv
