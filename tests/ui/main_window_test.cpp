// The main window: right to left, titled from the configuration, settings saved on close.
#include "mainwnd/main_window.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(MainWindow, ShowsTheDataFolderAndSavesItsPlacement) {
  test::TempDir dir;
  test::FakeUI ui;
  // The project name written here is what the title begins with, before the database name.
  test::WriteFile(dir / "QuorvaneConfig.txt",
                  "[General]\r\nDisplayProjectName=" + std::string("שידוכים"_he) + "\r\n");
  Program app;
  ProgramOptions options;
  options.programDir = dir.Path().string();
  options.dataDir = dir / "data";
  // The "-n" option names the database, which the title shows between the angle brackets.
  options.commandLine = " -nsecond.db";
  app.Run(options);

  MainWindow window(app);
  window.show();
  EXPECT_EQ(window.layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(window.windowTitle(), QString::fromUtf8("שידוכים - <<<<<<<<< second.db >>>>>>>>>>"));
  auto* label = window.findChild<QLabel*>("DataFolder");
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->text().contains(ToQ(app.dataDir)));
  // A path in QV_SCREENSHOT saves an image of the shown window there; without it nothing is
  // written.
  if (const char* shot = std::getenv("QV_SCREENSHOT")) window.grab().save(shot);

  // Closing the window writes its placement to the runtime configuration, which is read back
  // below.
  window.close();
  ConfigFile saved;
  ASSERT_TRUE(saved.Load(app.runtimeConfigPath));
  EXPECT_GT(saved.GetRect("General", "Location").right, 0);
}

}  // namespace
}  // namespace qv
