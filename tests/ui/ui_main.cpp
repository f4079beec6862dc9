// Runner of the window tests: one QApplication, offscreen, for every test.
#include <gtest/gtest.h>

#include <QApplication>

#include "platform/application_setup.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qv::SetUpApplication();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
