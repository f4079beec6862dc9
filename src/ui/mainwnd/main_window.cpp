// The program's one top-level window.
#include "mainwnd/main_window.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "program/program.h"
#include "qt_text.h"

namespace qv {

// The window is laid out right to left and its background is filled with the program's colour;
// setAutoFillBackground is needed for the palette's Window colour to be painted at all.
MainWindow::MainWindow(Program& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setLayoutDirection(Qt::RightToLeft);
  const Rgb bg = app_.BackgroundColour();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  auto* dataFolder = new QLabel(ToQ("תיקיית הנתונים: "_he) + Ltr(ToQ(app_.dataDir)), central);
  dataFolder->setObjectName("DataFolder");
  dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The prefix says whether app_.db is open, and dbasePath is shown in both cases, so a failed
  // open still tells the user which file was tried.
  auto* database =
      new QLabel(ToQ(app_.db.IsOpen() ? "בסיס הנתונים: "_he : "בסיס הנתונים לא נפתח: "_he) +
                     Ltr(ToQ(app_.dbasePath)),
                 central);
  database->setObjectName("Database");
  layout->addWidget(dataFolder);
  layout->addWidget(database);
  layout->addStretch();
  setCentralWidget(central);
  // This 900 by 600 size stays only when the saved place below is unusable.
  resize(900, 600);

  const Rect& r = app_.settings.location;
  // A saved rectangle with no width or no height, such as left 0 and right 0, is ignored. The
  // default size then stays, and the maximized flag is not applied either.
  if (r.left < r.right && r.top < r.bottom) {
    setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (app_.settings.maximized) setWindowState(Qt::WindowMaximized);
  }
  RefreshTitle();
}

void MainWindow::RefreshTitle() {
  const QString title = ToQ(app_.WindowTitle());
  // The title is set only when the text differs, so calling this again with the same text does
  // nothing.
  if (windowTitle() != title) setWindowTitle(title);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // normalGeometry is the unmaximized place, so a maximized window stores the size it returns to,
  // with the flag beside it; x 100, y 50, 900 by 600 is stored as 100, 50, 1000, 650.
  const QRect g = normalGeometry();
  app_.settings.location = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  app_.settings.maximized = isMaximized() ? 1 : 0;
  // The settings are written before the event is accepted, and the close is never refused.
  app_.SaveRuntimeSettings();
  event->accept();
}

}  // namespace qv
