// quorvane: the right-to-left Hebrew database program.
#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "foundation/text_codec.h"
#include "mainwnd/main_dlg.h"
#include "program/program.h"
#include "qt_user_interface.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setLayoutDirection(Qt::RightToLeft);
  QFont font("Liberation Sans");
  font.setPointSize(10);
  QApplication::setFont(font);

  // Hebrew standard buttons (Yes / No / Cancel) come from Qt's own translations.
  QTranslator qtHebrew;
  if (qtHebrew.load(QLocale(QLocale::Hebrew), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtHebrew);

  qv::QtUserInterface ui;
  qv::SetUserInterface(&ui);

  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += " " + qv::Utf8ToCp1255(argv[i]);
  qv::ProgramOptions options;
  options.commandLine = commandLine;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  options.controlAndShiftHeld = (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier);

  qv::Program app;
  app.Run(options);

  qv::MainDlg window(app);
  ui.SetMainWindow(&window);
  window.show();
  const int rc = QApplication::exec();
  qv::SetUserInterface(nullptr);
  return rc;
}
