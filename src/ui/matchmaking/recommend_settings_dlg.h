// The recommendation settings: whether an empty value of a candidate is graded, and whether
// recommendations follow this side's wishes only.
#pragma once

#include <QDialog>

class QCheckBox;

namespace qv {

class Program;

class RecommendSettingsDlg : public QDialog {
  Q_OBJECT
 public:
  // Opens with app's current settings; "בצע" stores both, saving the one that is kept between
  // runs, and "בטל" leaves them as they were.
  explicit RecommendSettingsDlg(Program& app, QWidget* parent = nullptr);

 private:
  void Apply();

  Program& app_;
  QCheckBox* ignoreEmpty_;
  QCheckBox* oneDirectional_;
};

}  // namespace qv
