// The complex query dialog: chooses the persons of a man or woman page by the shape of their
// proposals, and keeps its settings between uses and in five quick settings.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "matchmaking/complex_query.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace qv {

class Program;

class ComplexQueryDlg : public QDialog {
  Q_OBJECT
 public:
  // table is "man" or "woman"; rabbiNames (shown form, RabbiNames) are what "+" offers. Opens on
  // the settings of its last use (LastComplexQuery.cfg of the data folder).
  ComplexQueryDlg(Program& app, std::string table, std::vector<std::string> rabbiNames,
                  QWidget* parent = nullptr);

  // The settings as the controls show them.
  const ComplexQuerySettings& Settings() const { return settings_; }

  // Shows a popup menu of entries (Windows-1255) at the mouse, right to left, and returns the
  // chosen index, or -1 when it closed without a choice. Tests replace it.
  std::function<int(const std::vector<std::string>& entries)> chooseEntry;

  // Cancel, Escape and the close box: the settings are kept for the next use, nothing runs.
  void reject() override;

 signals:
  // The query ran ("OK" or "Apply") and marked the table: the page now takes ComplexQueryTitle()
  // as its filter caption and title and condition, the run's, as its filter condition, and
  // reloads.
  void QueryRan(const std::string& condition);

 private:
  class ConditionPanel;

  void ShowSettings();
  void TakeList();
  void SaveLast();
  void RunQuery();
  void Option(ComplexOption option, bool on);
  void AddRabbi();
  void RemoveRabbis();
  void QuickSetting(int n);

  Program& app_;
  std::string table_;
  std::vector<std::string> rabbiNames_;
  ComplexQuerySettings settings_;

  QCheckBox* star_;
  QCheckBox* withPairs_;
  QCheckBox* twice_;
  QCheckBox* invert_;
  QPushButton* rabbiMode_;
  QListWidget* rabbis_;
  QPushButton* add_;
  QPushButton* remove_;
  ConditionPanel* panel_;
};

}  // namespace qv
