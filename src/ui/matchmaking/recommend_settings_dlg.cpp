// The recommendation settings dialog.
#include "matchmaking/recommend_settings_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "program/program.h"
#include "qt_text.h"

namespace qv {

// The check boxes start from app's current values, and nothing is written back until Apply.
RecommendSettingsDlg::RecommendSettingsDlg(Program& app, QWidget* parent)
    : QDialog(parent), app_(app) {
  setObjectName("149");
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(ToQ("הגדרות"_he));

  ignoreEmpty_ =
      new QCheckBox(ToQ("אל תפסול הצעות עם שדות ריקים אפילו אם \"כל השאר\" חסום"_he), this);
  ignoreEmpty_->setObjectName("1084");
  // The stored setting is an int, and any nonzero value shows as checked.
  ignoreEmpty_->setChecked(app_.settings.ignoreDisableOnEmptyFieldRecom != 0);
  oneDirectional_ = new QCheckBox(ToQ("יצר המלצות חד כיווניות - רק לפי מה שצד זה רוצה\n"
                                      "הגדרה זו אינה נשמרת בקובץ ההגדרות"_he),
                                  this);
  oneDirectional_->setObjectName("1083");
  // This value is a member of app rather than of settings, so saving the settings file leaves it
  // out.
  oneDirectional_->setChecked(app_.oneDirectionalRecom);

  auto* apply = new QPushButton(ToQ("בצע"_he), this);
  apply->setObjectName("1");
  // Being the default button, apply also runs when Enter is pressed.
  apply->setDefault(true);
  auto* cancel = new QPushButton(ToQ("בטל"_he), this);
  cancel->setObjectName("2");
  connect(apply, &QPushButton::clicked, this, &RecommendSettingsDlg::Apply);
  // Reject closes the dialog without touching app.
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(cancel);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 14, 16, 12);
  layout->setSpacing(10);
  layout->addWidget(ignoreEmpty_);
  layout->addWidget(oneDirectional_);
  layout->addSpacing(4);
  layout->addLayout(buttons);
  // With a fixed size constraint the dialog keeps its layout's size hint and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RecommendSettingsDlg::Apply() {
  // The check box is written back as 1 or 0 into the int setting.
  app_.settings.ignoreDisableOnEmptyFieldRecom = ignoreEmpty_->isChecked() ? 1 : 0;
  app_.oneDirectionalRecom = oneDirectional_->isChecked();
  // Both values are stored before saving, and the dialog closes as accepted only after the save.
  app_.SaveRuntimeSettings();
  accept();
}

}  // namespace qv
