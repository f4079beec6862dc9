// The setup of the printable table report: which rows, which list columns with what widths and
// styles, the title, sub-headings and records per page. A thin view of the core's PrintSetup,
// which it changes as the user works and fills from its fields on OK.
#pragma once

#include <QDialog>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QTableWidget;

namespace qv {

class PrintSetup;

class PrintSetupDlg final : public QDialog {
  Q_OBJECT
 public:
  PrintSetupDlg(PrintSetup& setup, QWidget* parent = nullptr);

  QTableWidget* NotPrintedList() const { return notPrinted_; }
  QTableWidget* PrintedList() const { return printed_; }

  void accept() override;

 private:
  void ReadFields();
  void FillLists(int currentPrinted);
  void Resize();
  std::vector<int> HighlightedRows(QTableWidget* list) const;

  PrintSetup& setup_;
  QLineEdit* perPage_;
  QLineEdit* title_;
  QCheckBox* tableName_;
  QCheckBox* flat_;
  QCheckBox* breakTitles_;
  QCheckBox* clearDay_;
  QCheckBox* firstLetter_;
  QComboBox* mode_;
  QWidget* columns_;  // the column lists, shown with the flat table
  QTableWidget* notPrinted_;
  QTableWidget* printed_;
  QLineEdit* width_;
  bool filling_ = false;
};

// Runs the dialog on setup; true on OK.
bool RunPrintSetupDlg(PrintSetup& setup, QWidget* parent);

}  // namespace qv
