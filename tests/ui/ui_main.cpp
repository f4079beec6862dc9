// Runner of the window tests: one QApplication, offscreen, for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  QTranslator hebrew;
  if (hebrew.load(QLocale(QLocale::Hebrew), "qtbase", "_",
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&hebrew);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
