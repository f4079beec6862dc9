// The recommendation settings: opened with the current values, "בצע" stores and saves them,
// "בטל" leaves them; reachable from the main window.
#include "matchmaking/recommend_settings_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

#include "foundation/config_file.h"
#include "mainwnd/main_dlg.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

class RecommendSettingsDlgTest : public ::testing::Test {
 protected:
  // Writes a configuration holding only an empty General section and runs the program on a data
  // folder inside the temporary folder, so each test starts from the same settings: box 1084
  // checked, box 1083 clear.
  void SetUp() override {
    test::WriteFile(dir / "QuorvaneConfig.txt", "[General]\r\n");
    ProgramOptions options;
    options.programDir = dir.Path().string();
    options.dataDir = dir / "data";
    app.Run(options);
  }
  // The saved IgnoreDisableOnEmptyFieldRecom, "" when the file has none.
  std::string Saved() {
    ConfigFile saved;
    saved.Load(app.runtimeConfigPath);
    return saved.GetString("General", "IgnoreDisableOnEmptyFieldRecom");
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
};

TEST_F(RecommendSettingsDlgTest, ApplyStoresBothAndSavesTheKeptOneCancelKeepsThem) {
  // Cancel runs first, so that both passes open on the same unchanged values; the apply pass would
  // otherwise see what cancel should have left alone.
  for (const bool apply : {false, true}) {
    SCOPED_TRACE(apply ? "apply" : "cancel");
    RecommendSettingsDlg dialog(app);
    dialog.show();
    EXPECT_EQ(dialog.objectName(), "149");
    EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("הגדרות"));
    auto* ignoreEmpty = dialog.findChild<QCheckBox*>("1084");
    auto* oneDirectional = dialog.findChild<QCheckBox*>("1083");
    auto* button = dialog.findChild<QPushButton*>(apply ? "1" : "2");
    ASSERT_TRUE(ignoreEmpty && oneDirectional && button);
    EXPECT_EQ(button->text(), QString::fromUtf8(apply ? "בצע" : "בטל"));
    EXPECT_TRUE(ignoreEmpty->isChecked());
    EXPECT_FALSE(oneDirectional->isChecked());

    // Each click flips its box: ignoreEmpty goes from checked to clear (stored 1 becomes 0),
    // oneDirectional from clear to checked.
    ignoreEmpty->click();
    oneDirectional->click();
    button->click();
    EXPECT_EQ(dialog.result(), apply ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_EQ(app.settings.ignoreDisableOnEmptyFieldRecom, apply ? 0 : 1);
    EXPECT_EQ(app.oneDirectionalRecom, apply);
    // Only IgnoreDisableOnEmptyFieldRecom is read back from the file: "0" after "בצע", and still
    // absent after "בטל".
    EXPECT_EQ(Saved(), apply ? "0" : "");
  }
  // Opened again, it shows what was stored.
  RecommendSettingsDlg again(app);
  EXPECT_FALSE(again.findChild<QCheckBox*>("1084")->isChecked());
  EXPECT_TRUE(again.findChild<QCheckBox*>("1083")->isChecked());
}

TEST_F(RecommendSettingsDlgTest, OpensFromTheMainWindowsMenu) {
  MainDlg window(app);
  window.show();
  QAction* action = window.findChild<QAction*>("RecommendSettings");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(window.actions().contains(action));
  EXPECT_EQ(action->text(), QString::fromUtf8("הגדרות המלצה..."));
  QString opened;
  // The action opens the dialog modally, so this zero-delay timer runs inside the dialog's own
  // event loop, records its name and clicks "2" to close it; otherwise trigger would wait on the
  // open dialog.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = modal->objectName();
      modal->findChild<QPushButton*>("2")->click();
    }
  });
  action->trigger();
  EXPECT_EQ(opened, "149");
}

}  // namespace
}  // namespace qv
