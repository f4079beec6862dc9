// The SQL console page: a run shows its results in the log; with Record on the program's own
// statements show there too.
#include "pages/sql_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "program/program.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(SqlDialogTest, RunsStatementsAndTracesTheProgramWhileRecording) {
  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  ProgramOptions options;
  options.programDir = QV_BIN_DIR;
  options.dataDir = dir / "data";
  app.Run(options);
  ViewDef view;
  view.kind = PageKind::SqlConsole;
  view.title = "SQL";
  SQLDialog page(view, app, nullptr);
  page.resize(800, 600);
  page.show();
  page.Statement()->setPlainText(
      "create table t(a, b); insert into t values(1, 'x');"
      "select a, b from t");
  page.findChild<QPushButton*>("1022")->click();
  const QString log = page.Log()->toPlainText();
  EXPECT_TRUE(log.contains("a\tb\t")) << log.toStdString();
  EXPECT_TRUE(log.contains("1\tx\t")) << log.toStdString();

  // Ctrl+Enter runs; Up on the first line brings back the statements run before.
  page.Statement()->setPlainText("select count(*) n from t");
  QKeyEvent run(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
  QApplication::sendEvent(page.Statement(), &run);
  EXPECT_TRUE(page.Log()->toPlainText().contains("n\t")) << page.Log()->toPlainText().toStdString();
  page.Statement()->clear();
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QApplication::sendEvent(page.Statement(), &up);
  EXPECT_EQ(page.Statement()->toPlainText(), "select count(*) n from t");
  QApplication::sendEvent(page.Statement(), &up);
  EXPECT_TRUE(page.Statement()->toPlainText().startsWith("create table t"));

  // Record on: what the program runs reaches the log once events are handled.
  page.findChild<QCheckBox*>("1020")->setChecked(true);
  page.findChild<QPushButton*>("1021")->click();
  app.db.Execute("insert into t values(2, 'y')");
  QApplication::processEvents();
  EXPECT_TRUE(page.Log()->toPlainText().contains("Exec2: insert into t values (2,   'y')"))
      << page.Log()->toPlainText().toStdString();
}

}  // namespace
}  // namespace qv
