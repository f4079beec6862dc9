// Messages of the program: right to left, Hebrew buttons, the answer that was clicked.
#include "qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <thread>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "maintenance/backups.h"
#include "test_support.h"

namespace qv {
namespace {

// Clicks the button of the open message box whose text is label, recording what it showed.
struct BoxClicker {
  explicit BoxClicker(const char* utf8Label) : label(QString::fromUtf8(utf8Label)) {}
  QString label;
  QStringList buttons;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  void Arm() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      direction = box->layoutDirection();
      text = box->text();
      format = box->textFormat();
      icon = box->icon();
      for (QAbstractButton* b : box->buttons()) buttons << b->text().remove('&');
      for (QAbstractButton* b : box->buttons())
        if (b->text().remove('&') == label) b->click();
    });
  }
};

TEST(QtUserInterface, QuestionsAreRightToLeftWithHebrewButtons) {
  QtUserInterface ui;
  SetUserInterface(&ui);
  BoxClicker clicker("כן");
  clicker.Arm();
  EXPECT_TRUE(AskUser("שים לב"_he, "%s", std::string("האם למחוק ?"_he).c_str()));
  EXPECT_EQ(clicker.direction, Qt::RightToLeft);
  EXPECT_EQ(clicker.text, QString::fromUtf8("האם למחוק ?"));
  EXPECT_TRUE(clicker.buttons.contains(QString::fromUtf8("לא")))
      << clicker.buttons.join(",").toStdString();

  BoxClicker no("לא");
  no.Arm();
  EXPECT_FALSE(AskUser("", "?"));
  SetUserInterface(nullptr);
}

// "?" asks Yes/No/Cancel, "!" informs, anything else is a plain box; only Yes answers true.
TEST(QtUserInterface, AskUserKindsFollowTheText) {
  QtUserInterface ui;
  SetUserInterface(&ui);
  struct Case {
    const char* text;
    QMessageBox::Icon icon;
    int buttons;
  } cases[] = {{"x ?", QMessageBox::Question, 3},
               {"x !", QMessageBox::Information, 1},
               {"x", QMessageBox::NoIcon, 1}};
  for (const Case& c : cases) {
    BoxClicker clicker("אישור");
    if (c.buttons == 3) clicker.label = QString::fromUtf8("ביטול");
    clicker.Arm();
    EXPECT_FALSE(AskUser("", "%s", c.text)) << c.text;
    EXPECT_EQ(clicker.icon, c.icon) << c.text;
    EXPECT_EQ(clicker.buttons.size(), c.buttons) << clicker.buttons.join(",").toStdString();
    EXPECT_EQ(clicker.direction, Qt::RightToLeft);
  }
  SetUserInterface(nullptr);
}

// A name the user typed is shown as typed, never taken for markup.
TEST(QtUserInterface, MessagesShowTheirTextAsWritten) {
  QtUserInterface ui;
  SetUserInterface(&ui);
  BoxClicker clicker("לא");
  clicker.Arm();
  EXPECT_FALSE(AskUser("האם למחוק ?"_he, "%s", std::string("למחוק את <b>x</b> ?"_he).c_str()));
  EXPECT_EQ(clicker.text, QString::fromUtf8("למחוק את <b>x</b> ?"));
  EXPECT_EQ(clicker.format, Qt::PlainText);
  SetUserInterface(nullptr);
}

QProgressDialog* ShownProgressDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

// A copy of many steps, slowed down, shows the dialog only after a moment; its cancel button
// stops the copy and leaves no file; the next copy starts afresh and finishes.
TEST(QtUserInterface, LongCopyShowsProgressAfterAMomentAndCancelStopsIt) {
  test::TempDir dir;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "big.db"));
  // Small pages make many steps of the copy out of little data.
  ASSERT_TRUE(db.Execute("pragma page_size=512", nullptr, false));
  ASSERT_TRUE(db.Execute("create table t(x)", nullptr, false));
  ASSERT_TRUE(
      db.Execute("with recursive n(i) as (select 1 union all select i+1 from n where "
                 "i<24000) insert into t select randomblob(500) from n",
                 nullptr, false));
  QtUserInterface ui;
  SetUserInterface(&ui);
  ConfigFile config;
  int steps = 0;
  MaintenanceContext ctx{db, config, "", "", "", "", false, [&](int64_t done, int64_t total) {
                           ++steps;
                           std::this_thread::sleep_for(std::chrono::milliseconds(100));
                           return ui.Progress(done, total);
                         }};
  QElapsedTimer clock;
  qint64 shownAfter = -1;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QString title;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QProgressDialog* dialog = ShownProgressDialog();
    if (!dialog || shownAfter >= 0) return;
    shownAfter = clock.elapsed();
    direction = dialog->layoutDirection();
    title = dialog->windowTitle();
    if (auto* cancel = dialog->findChild<QPushButton*>()) cancel->click();
  });
  watcher.start(10);
  clock.start();
  EXPECT_FALSE(CopyDatabaseTo(ctx, dir / "copy.db"));
  watcher.stop();
  EXPECT_GE(shownAfter, QtUserInterface::kShowProgressAfterMs);
  // Room for a loaded machine, well before the copy's end (about 2.4 s).
  EXPECT_LT(shownAfter, QtUserInterface::kShowProgressAfterMs + 1200);
  EXPECT_EQ(direction, Qt::RightToLeft);
  EXPECT_EQ(title, QString::fromUtf8("הפעולה מתבצעת"));
  EXPECT_LT(steps, 20);  // the copy has two dozen steps
  EXPECT_EQ(ShownProgressDialog(), nullptr);
  EXPECT_EQ(test::FolderNames(dir.Path()), (std::vector<std::string>{"big.db"}));

  ctx.progress = {};  // at full speed: too quick for a dialog
  EXPECT_TRUE(CopyDatabaseTo(ctx, dir / "copy.db"));
  EXPECT_EQ(ShownProgressDialog(), nullptr);
  SetUserInterface(nullptr);
}

// An operation that fails half way never reports its last step: the end of its wait closes the
// dialog, and the next operation waits its own moment before showing one.
TEST(QtUserInterface, FailedOperationClosesItsDialogWithItsWait) {
  QtUserInterface ui;
  SetUserInterface(&ui);
  {
    WaitCursor wait;
    QElapsedTimer clock;
    clock.start();
    while (!ShownProgressDialog() && clock.elapsed() < 2000) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ASSERT_TRUE(ui.Progress(1, 10));
    }
    ASSERT_NE(ShownProgressDialog(), nullptr);
  }
  EXPECT_EQ(ShownProgressDialog(), nullptr);
  {
    WaitCursor wait;
    EXPECT_TRUE(ui.Progress(1, 10));
    EXPECT_EQ(ShownProgressDialog(), nullptr);
  }
  SetUserInterface(nullptr);
}

}  // namespace
}  // namespace qv
