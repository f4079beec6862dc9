// quorvane: the right-to-left Hebrew database program.
#include <QApplication>
#include <cstring>
#include <iostream>

#include "foundation/text_codec.h"
#include "mainwnd/main_dlg.h"
#include "platform/application_setup.h"
#include "program/program.h"
#include "qt_user_interface.h"

// Starts the graphical program. Qt and the application set-up come first, then the Qt user
// interface is installed and the program runs its start-up with the options. The main window is
// shown until the event loop ends. The window is handed to the interface only after Run, so during
// Run the interface has no main window set.
int main(int argc, char** argv) {
  // Answered before Qt starts: the version is asked where there may be no display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "quorvane " << QV_VERSION << "\n";
      return 0;
    }
  }
  QApplication application(argc, argv);
  qv::SetUpApplication();

  qv::QtUserInterface ui;
  qv::SetUserInterface(&ui);

  std::string commandLine;
  // Each argument is converted and preceded by a space; e.g. -debug and x give " -debug x".
  for (int i = 1; i < argc; ++i) commandLine += " " + qv::Utf8ToCp1255(argv[i]);
  qv::ProgramOptions options;
  options.commandLine = commandLine;
  const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  // The keyboard is read once at launch, and both Ctrl and Shift must be held.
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
