// The record form: one labelled control per field of the table, laid out by the core's form
// layout, in sections with a strip of tabs; a thin view of the core's RecordForm, which checks
// and saves. It walks the list that opened it with "<<" and ">>".
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "matchmaking/proposals.h"
#include "records/record_form.h"
#include "schema/form_layout.h"

class QComboBox;

namespace qv {

class DataListDlg;
class PreferencesDlg;
class Program;
class XButton;

class DataInsertionDlg final : public QDialog {
  Q_OBJECT
 public:
  // What the form needs of the page that opened it, beside the list it walks.
  struct Opener {
    DataListDlg* list = nullptr;  // null: no navigation and no list to update
    bool allowNavigation = true;  // "<<" and ">>" in Update mode
    QString caption;              // replaces the caption of the mode when not empty
    // A picker of a proposal's man or woman: bring up that table's page on rowid.
    std::function<void(const std::string& table, int rowid)> showPerson;
    // A proposal's warning about its man and woman, with the other proposals of each, worked
    // out from the record's rowid (-1 for a new one) and the typed texts; painted under the
    // fields whenever they change.
    std::function<ProposalWarning(int rowid, const std::vector<FieldText>& typed)> statusWarning;
  };

  DataInsertionDlg(Program& app, const TableDef& table, FormMode mode, int rowid,
                   FormOptions options, Opener opener, QWidget* parent = nullptr);

  // The result code: the last action, or on Cancel 1 when the form saved once and 0 otherwise.
  int ResultCode() const { return resultCode_; }
  RecordForm& Form() { return form_; }
  const FormLayout& Layout() const { return layout_; }
  // The control of the field of column name (ASCII case ignored), or nullptr.
  QWidget* Control(std::string_view column) const;
  int CurrentSection() const { return section_; }
  void SelectSection(int section);
  // The texts the controls hold now, field by field (value buttons give their stored value).
  std::vector<FieldText> Typed() const;
  // A button of the form: 1 "OK", 3 "OK+", 1019 "<<", 1020 ">>", 2 "Cancel", and the hidden
  // 1022 that saves and stays.
  XButton* Button(int id) const;
  // Carries out action as its button does.
  void Save(SaveAction action, int target = -1);
  const QString& Warning() const { return warning_; }
  // One of the proposals listed along the bottom of a proposal's form, where it is painted.
  struct ProposalLink {
    QRect rect;
    int rowid = 0;
    bool edited = false;  // the proposal the form shows: painted, but no link
    bool processed = false;
    QString text;  // "rowid: status"
  };
  // The man's proposals, then the woman's, as painted now.
  const std::vector<ProposalLink>& ProposalLinks() const { return proposalLinks_; }
  // Saves as "<<" does, then shows the record rowid.
  void GoToRow(int rowid) { Save(SaveAction::SaveAndDown, rowid); }
  // Runs the form modally; a record it cannot read is refused (the user is told) and the form
  // never shows.
  int exec() override;
  // The preferences section's panel of a man or woman, or nullptr.
  PreferencesDlg* Preferences() const { return preferences_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;

 private:
  void BuildControls();
  void ShowValues();
  void UpdateTitle();
  void UpdateWarning();
  // Places the entries of the proposal lists along the bottom.
  void LayOutProposalLinks();
  void FocusFirstField();
  // text becomes the typed text of column, in place of what its control holds.
  static void SetTyped(std::vector<FieldText>& typed, const std::string& column, std::string text);
  // Selects section as the user does, the caret going to its first field.
  void ShowSection(int section);
  // The field of the person's wishes column, or nullptr.
  const FormField* WishesField() const;
  bool HandleKey(QKeyEvent* event, QObject* watched);
  // Down (step 1) or Up (-1) in a drop-down list: the neighbour of the item its text names.
  static void StepList(QComboBox* list, int step);
  // Start-edge coordinates of the layout to the window's own.
  QRect ToWindow(const Rect& r) const;
  QRect TabRect(int section) const;

  Program& app_;
  const TableDef& table_;
  RecordForm form_;
  FormLayout layout_;
  Opener opener_;
  std::vector<QWidget*> controls_;  // one per field, in field order
  int section_ = 0;
  int resultCode_ = 0;
  QString caption_;
  QString warning_;
  ProposalWarning proposals_;
  std::vector<ProposalLink> proposalLinks_;
  std::vector<XButton*> buttons_;
  PreferencesDlg* preferences_ = nullptr;  // the preferences section's panel
};

}  // namespace qv
