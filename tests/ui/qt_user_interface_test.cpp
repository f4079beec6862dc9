// Messages of the program: right to left, Hebrew buttons, the answer that was clicked.
#include "qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "foundation/text_codec.h"

namespace qv {
namespace {

// Clicks the button of the open message box whose text is label, recording what it showed.
struct BoxClicker {
  explicit BoxClicker(const char* utf8Label) : label(QString::fromUtf8(utf8Label)) {}
  QString label;
  QStringList buttons;
  Qt::LayoutDirection direction = Qt::LeftToRight;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  void Arm() {
    QTimer::singleShot(0, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      direction = box->layoutDirection();
      text = box->text();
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

}  // namespace
}  // namespace qv
