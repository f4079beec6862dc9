// The painted controls: the image button's states, check and repeat; the tab control's labels,
// right-to-left order, hit testing, selection and close mark.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>

#include "controls/tab_ctrl.h"
#include "controls/x_button.h"
#include "test_support.h"

namespace qv {
namespace {

// Only a press reports the left button as held. A move carries no button, and a release reports
// nothing held, as Qt does once the button is up. Positions are in widget coordinates, and the
// global point is mapped from them.
void Mouse(QWidget& widget, QEvent::Type type, QPoint pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
  QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

// The move comes first so the control reaches its hover state before the press, as it would under
// a real pointer.
void Click(QWidget& widget, QPoint pos) {
  Mouse(widget, QEvent::MouseMove, pos);
  Mouse(widget, QEvent::MouseButtonPress, pos);
  Mouse(widget, QEvent::MouseButtonRelease, pos);
}

// Runs the event loop (timers included) until done() or timeoutMs has passed.
template <class Done>
bool SpinUntil(Done done, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  // Each pass handles events for at most 10 ms and then sleeps 1 ms, so timers can come due. With
  // a done() that always returns false, the loop simply waits timeoutMs.
  while (!done() && clock.elapsed() < timeoutMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  // Checks again after the loop, so a condition met on the last pass still counts even when time
  // has run out.
  return done();
}

// Saves a look at a control when QV_SCREENSHOT_DIR names a folder.
void SaveShot(QWidget& widget, const char* name) {
  const QByteArray dir = qgetenv("QV_SCREENSHOT_DIR");
  // Without the variable no file is written, so a normal run saves no images.
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  widget.grab().save(QString::fromLocal8Bit(dir) + "/" + name);
}

// Counts the button's Command signals and keeps the last id. The connected lambda captures this,
// so the counter must stay where it was built.
struct CommandCount {
  explicit CommandCount(XButton& button) {
    QObject::connect(&button, &XButton::Command, [this](int id) {
      ++count;
      lastId = id;
    });
  }
  int count = 0;
  int lastId = 0;
};

// A check-mode button toggles and sends its id at the press. The release sends nothing more. Once
// the pointer leaves, a checked button shows Checked instead of Pressed.
TEST(XButton, CheckBoxTogglesAtThePressAndShowsPressedWhileHovered) {
  XButton button(1043, QString::fromUtf8("חשוב"));
  EXPECT_EQ(button.objectName(), "1043");
  button.SetCheckMode();
  button.setFixedSize(60, 30);
  button.show();
  CommandCount commands(button);
  const QPoint inside(30, 15);

  Mouse(button, QEvent::MouseMove, inside);
  EXPECT_EQ(button.ShownState(), XButton::State::Hover);
  SaveShot(button, "xbutton_hover.png");
  Mouse(button, QEvent::MouseButtonPress, inside);
  EXPECT_TRUE(button.IsChecked());
  EXPECT_EQ(commands.count, 1);
  EXPECT_EQ(commands.lastId, 1043);
  EXPECT_EQ(button.ShownState(), XButton::State::Pressed);
  Mouse(button, QEvent::MouseButtonRelease, inside);
  EXPECT_EQ(commands.count, 1) << "a check box sends at the press only";
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&button, &leave);
  EXPECT_EQ(button.ShownState(), XButton::State::Checked);
  SaveShot(button, "xbutton_checked.png");

  // Click's press toggles back to unchecked, which makes the second command.
  Click(button, inside);
  EXPECT_FALSE(button.IsChecked());
  EXPECT_EQ(commands.count, 2);

  // Space toggles like a press and sends a third command. The key is accepted, so it does not go
  // on to the parent.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  QCoreApplication::sendEvent(&button, &space);
  EXPECT_TRUE(button.IsChecked());
  EXPECT_EQ(commands.count, 3);
  EXPECT_TRUE(space.isAccepted());

  button.SetCheck(false);
  EXPECT_FALSE(button.IsChecked());
  EXPECT_EQ(commands.count, 3) << "setting the check is no click";
}

// In an exclusive QButtonGroup, pressing the checked button keeps it checked, but XButton still
// sends a command. Only second is counted: its two clicks give 2.
TEST(XButton, CheckBoxesInAnExclusiveGroupActAsRadioButtons) {
  QWidget bar;
  XButton first(1, "a", &bar), second(2, "b", &bar);
  QButtonGroup group;
  for (XButton* b : {&first, &second}) {
    b->SetCheckMode();
    b->setFixedSize(30, 20);
    group.addButton(b);
  }
  second.move(40, 0);
  bar.show();
  CommandCount commands(second);
  Click(first, {5, 5});
  Click(second, {5, 5});
  EXPECT_FALSE(first.IsChecked());
  EXPECT_TRUE(second.IsChecked());
  Click(second, {5, 5});
  EXPECT_TRUE(second.IsChecked()) << "the checked one stays checked";
  EXPECT_EQ(commands.count, 2) << "yet each press is a command";
}

TEST(XButton, PushButtonSendsOnReleaseInsideOnly) {
  XButton button(1001, "OK");
  button.setFixedSize(60, 30);
  button.show();
  CommandCount commands(button);

  Mouse(button, QEvent::MouseMove, {10, 10});
  Mouse(button, QEvent::MouseButtonPress, {10, 10});
  EXPECT_EQ(button.ShownState(), XButton::State::Pressed);
  EXPECT_EQ(commands.count, 0);
  Mouse(button, QEvent::MouseButtonRelease, {10, 10});
  EXPECT_EQ(commands.count, 1);

  Mouse(button, QEvent::MouseMove, {10, 10});
  Mouse(button, QEvent::MouseButtonPress, {10, 10});
  // Dragging out while pressed drops the look to Normal, and a release outside sends nothing.
  Mouse(button, QEvent::MouseMove, {100, 10});
  EXPECT_EQ(button.ShownState(), XButton::State::Normal);
  Mouse(button, QEvent::MouseButtonRelease, {100, 10});
  EXPECT_EQ(commands.count, 1) << "released outside";
  SaveShot(button, "xbutton_normal.png");
  button.setEnabled(false);
  SaveShot(button, "xbutton_disabled.png");
}

TEST(XButton, RepeatSendsAtThePressThenEveryTickAfterTheDelayUntilReleased) {
  XButton slow(1), fast(2);
  for (XButton* b : {&slow, &fast}) {
    b->setFixedSize(40, 20);
    b->show();
  }
  // The two buttons differ only in the second argument, the delay. At 60000 ms, slow cannot repeat
  // within the 150 ms wait.
  slow.SetAutoRepeat(10, 60000, true);
  fast.SetAutoRepeat(10, 50, true);
  CommandCount slowCommands(slow), fastCommands(fast);

  Mouse(slow, QEvent::MouseMove, {5, 5});
  Mouse(slow, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(slowCommands.count, 1) << "sent at once";
  SpinUntil([] { return false; }, 150);
  EXPECT_EQ(slowCommands.count, 1) << "no repeat before the delay";
  Mouse(slow, QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(slowCommands.count, 1) << "the release sends nothing more";

  Mouse(fast, QEvent::MouseMove, {5, 5});
  Mouse(fast, QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(fastCommands.count, 1);
  // Three repeats after the send at the press. The 5 second limit only allows for a slow machine,
  // since fast's 50 ms delay is far shorter.
  EXPECT_TRUE(SpinUntil([&] { return fastCommands.count >= 4; }, 5000));
  Mouse(fast, QEvent::MouseButtonRelease, {5, 5});
  const int afterRelease = fastCommands.count;
  // The count must not change during the 100 ms after release, so the repeat timer has stopped.
  SpinUntil([] { return false; }, 100);
  EXPECT_EQ(fastCommands.count, afterRelease);
}

TEST(XButton, DefaultLookHasFourDifferentStateImagesWithCutCorners) {
  XButton button(7, "abc");
  button.setFixedSize(50, 24);
  const XButton::State states[] = {XButton::State::Normal, XButton::State::Hover,
                                   XButton::State::Pressed, XButton::State::Checked};
  // Each state's image is compared with every earlier one, six comparisons in all, so no two
  // states look alike. Each image is also checked for a transparent corner and the border colour
  // at (10, 0).
  for (int i = 0; i < 4; ++i) {
    const QImage image = button.StateImage(states[i]);
    ASSERT_EQ(image.size(), QSize(50, 24));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "corner cut";
    EXPECT_EQ(image.pixelColor(10, 0), QColor(110, 144, 193)) << "border";
    for (int j = 0; j < i; ++j) EXPECT_NE(image, button.StateImage(states[j])) << i << j;
  }
  // A picture that is not there leaves the gradient look.
  XButton missing(8, "abc");
  missing.setFixedSize(50, 24);
  missing.SetPicture("/nonexistent/picture.bmp");
  EXPECT_EQ(missing.StateImage(XButton::State::Hover), button.StateImage(XButton::State::Hover));
}

TEST(XButton, PictureComposedOverSkinPerState) {
  test::TempDir dir;
  // Left half red, right half the transparent green; 16 rows so each gradient band is one row.
  QImage picture(16, 16, QImage::Format_RGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) picture.setPixel(x, y, x < 8 ? qRgb(255, 0, 0) : qRgb(0, 255, 0));
  const QString picturePath = QString::fromStdString((dir / "pic.bmp"));
  ASSERT_TRUE(picture.save(picturePath));
  QImage blue(4, 4, QImage::Format_RGB32);
  blue.fill(qRgb(0, 0, 255));
  const QString bluePath = QString::fromStdString((dir / "blue.png"));
  ASSERT_TRUE(blue.save(bluePath));

  struct Case {
    bool blueSkin;
    XButton::State state;
    QColor red, green;  // what the red and the green pixels of the top row become
  };
  const Case cases[] = {
      // Grey at 90 percent over the light gradient; the green pixel keeps the gradient.
      {false, XButton::State::Normal, QColor(99, 99, 99), QColor(240, 240, 240)},
      {false, XButton::State::Hover, QColor(253, 24, 24), QColor(240, 240, 240)},
      {false, XButton::State::Pressed, QColor(255, 0, 0), QColor(255, 255, 255)},
      {false, XButton::State::Checked, QColor(255, 0, 0), QColor(255, 255, 255)},
      // A background picture stands in for the gradient.
      {true, XButton::State::Normal, QColor(75, 75, 101), QColor(0, 0, 255)},
      {true, XButton::State::Pressed, QColor(255, 0, 0), QColor(0, 0, 255)},
  };
  for (const Case& c : cases) {
    XButton button(3);
    button.setFixedSize(16, 16);
    button.SetPicture(picturePath,
                      c.blueSkin ? ButtonSkin::WithBackground(bluePath) : ButtonSkin());
    // The size hint follows the 16x16 picture.
    EXPECT_EQ(button.sizeHint(), QSize(16, 16));
    const QImage image = button.StateImage(c.state);
    // Pixel (2, 0) lies in the red half and (12, 0) in the green half, both in the top row, so
    // they show the first gradient band.
    EXPECT_EQ(image.pixelColor(2, 0), c.red) << int(c.state) << c.blueSkin;
    EXPECT_EQ(image.pixelColor(12, 0), c.green) << int(c.state) << c.blueSkin;
  }
}

TEST(NiceTabCtrl, LabelsCarryTheCloseMark) {
  struct Case {
    const char* title;
    bool close;
    const char* label;
  };
  // A closable title becomes "X", three spaces, the title and two spaces. Otherwise it becomes one
  // space, the title and three spaces. An empty title without a close mark stays empty, and with
  // one gives "X" plus five spaces. A title that itself starts with "X" is only padded, and
  // TabTitle still returns it unchanged.
  const Case cases[] = {{"abc", true, "X   abc  "},
                        {"abc", false, " abc   "},
                        {"", false, ""},
                        {"", true, "X     "},
                        {"X abc", false, " X abc   "}};
  NiceTabCtrl tabs(1000);
  for (const Case& c : cases) {
    EXPECT_EQ(NiceTabCtrl::Label(c.title, c.close), c.label) << c.title << c.close;
    tabs.InsertTab(tabs.Count(), c.title, c.close);
    EXPECT_EQ(tabs.TabText(tabs.Count() - 1), c.label);
    EXPECT_EQ(tabs.TabTitle(tabs.Count() - 1), c.title);
  }
  // Out-of-range indexes, Count() and -1, give an empty text and a zero param instead of failing.
  tabs.SetTabParam(1, 42);
  EXPECT_EQ(tabs.TabParam(1), 42u);
  EXPECT_EQ(tabs.TabText(tabs.Count()), "");
  EXPECT_EQ(tabs.TabParam(tabs.Count()), 0u);
  EXPECT_EQ(tabs.TabParam(-1), 0u);
  // Mode 2 is accepted. Modes 3 and -1 are refused and leave the mode at 2.
  EXPECT_TRUE(tabs.SetMode(2));
  EXPECT_FALSE(tabs.SetMode(3));
  EXPECT_FALSE(tabs.SetMode(-1));
  EXPECT_EQ(tabs.Mode(), 2);
}

// Three tabs right to left: a menu without a close button first, then two closable ones.
struct TabsFixture : ::testing::Test {
  TabsFixture() : tabs(1000) {
    tabs.setLayoutDirection(Qt::RightToLeft);
    tabs.resize(500, 200);
    tabs.InsertTab(0, QString::fromUtf8("מה לעשות"), false);
    tabs.InsertTab(1, QString::fromUtf8("מועמדים"), true);
    tabs.InsertTab(2, QString::fromUtf8("הצעות"), true);
    tabs.show();
  }
  // The point offset pixels from a tab's reading start, which is its right edge.
  QPoint At(int index, int offset) const {
    const QRect r = tabs.TabRect(index);
    return QPoint(r.right() - offset, r.center().y());
  }
  NiceTabCtrl tabs;
};

TEST_F(TabsFixture, FirstTabAtTheRightAndHitTestFromTheReadingStart) {
  // The first tab sits within 3 pixels of the right edge, and each later tab lies further left.
  EXPECT_GE(tabs.TabRect(0).right(), tabs.width() - 3);
  EXPECT_GT(tabs.TabRect(0).left(), tabs.TabRect(1).left());
  EXPECT_GT(tabs.TabRect(1).left(), tabs.TabRect(2).left());
  EXPECT_EQ(tabs.Current(), 0) << "the first tab inserted is current";

  const NiceTabCtrl::Hit hit = tabs.HitTest(At(1, 5));
  EXPECT_TRUE(hit.found);
  EXPECT_EQ(hit.index, 1);
  EXPECT_EQ(hit.offset, 5);
  // The percent is offset * 100 / width in integer arithmetic, so offset 5 gives 500 / width; for
  // a tab 100 pixels wide that is 5.
  EXPECT_EQ(hit.percent, 500 / tabs.TabRect(1).width());
  // The last pixel of a tab, offset width - 1, still gives a percent below 100.
  const NiceTabCtrl::Hit farEnd = tabs.HitTest(At(2, tabs.TabRect(2).width() - 1));
  EXPECT_EQ(farEnd.index, 2);
  EXPECT_EQ(farEnd.offset, tabs.TabRect(2).width() - 1);
  EXPECT_LT(farEnd.percent, 100);

  // Both points are near the left edge, one low and one high, and miss every tab. A miss reports a
  // negative index and zero offset and percent.
  for (QPoint away : {QPoint(10, 150), QPoint(10, 10)}) {
    const NiceTabCtrl::Hit none = tabs.HitTest(away);
    EXPECT_FALSE(none.found);
    EXPECT_LT(none.index, 0);
    EXPECT_EQ(none.percent, 0);
    EXPECT_EQ(none.offset, 0);
  }

  QCursor::setPos(tabs.mapToGlobal(At(2, 3)));
  // Some platforms refuse to move the pointer, and then the cursor check is skipped instead of
  // failing.
  if (QCursor::pos() == tabs.mapToGlobal(At(2, 3))) {
    EXPECT_EQ(tabs.HitTestCursor().index, 2);
    EXPECT_EQ(tabs.HitTestCursor().offset, 3);
  }

  // Inserting before the current tab keeps the same tab current; removing it leaves none.
  tabs.InsertTab(0, "new", true);
  EXPECT_EQ(tabs.Current(), 1);
  EXPECT_EQ(tabs.TabTitle(1), QString::fromUtf8("מה לעשות"));
  tabs.RemoveTab(1);
  EXPECT_EQ(tabs.Current(), -1);
  SaveShot(tabs, "tabs_none_current.png");
}

TEST_F(TabsFixture, PressSelectsAndPressReleaseOnTheCloseMarkAsksToClose) {
  QWidget pages[3];
  for (int i = 0; i < 3; ++i) tabs.SetPage(i, &pages[i]);
  std::vector<int> selected, closed;
  QObject::connect(&tabs, &NiceTabCtrl::CurrentChangedByUser,
                   [&](int i) { selected.push_back(i); });
  QObject::connect(&tabs, &NiceTabCtrl::CloseRequested, [&](int i) { closed.push_back(i); });

  // A change made by code does not emit CurrentChangedByUser.
  tabs.SetCurrent(1);
  EXPECT_TRUE(selected.empty()) << "only the user's choice is signalled";
  Click(tabs, At(2, 40));
  EXPECT_EQ(tabs.Current(), 2);
  EXPECT_EQ(selected, std::vector<int>{2});
  EXPECT_TRUE(pages[2].isVisible());
  EXPECT_FALSE(pages[1].isVisible());
  // Only the current tab's page is shown, and it fills PageRect.
  EXPECT_EQ(pages[2].geometry(), tabs.PageRect());
  EXPECT_TRUE(closed.empty());

  struct Case {
    int pressTab, pressOffset, releaseTab, releaseOffset;
    int closes;  // -1: nothing
  };
  // The close mark covers offsets up to 15 from the reading start of a closable tab, so 16 misses.
  // The press and the release must both land on the mark of the same tab. Every press also selects
  // the pressed tab.
  const Case cases[] = {
      {1, 5, 1, 5, 1},     // on the mark of a closable tab
      {1, 15, 1, 2, 1},    // anywhere within the mark's width
      {0, 5, 0, 5, -1},    // the menu tab has no close button
      {1, 5, 2, 5, -1},    // released over another tab's mark
      {1, 5, 1, 40, -1},   // released on the title
      {1, 40, 1, 5, -1},   // pressed on the title
      {2, 16, 2, 16, -1},  // just past the mark
  };
  for (const Case& c : cases) {
    closed.clear();
    Mouse(tabs, QEvent::MouseButtonPress, At(c.pressTab, c.pressOffset));
    EXPECT_EQ(tabs.Current(), c.pressTab);
    Mouse(tabs, QEvent::MouseButtonRelease, At(c.releaseTab, c.releaseOffset));
    EXPECT_EQ(closed, c.closes < 0 ? std::vector<int>{} : std::vector<int>{c.closes})
        << c.pressTab << "@" << c.pressOffset << " " << c.releaseTab << "@" << c.releaseOffset;
  }
  // Detaches the pages, because the array is destroyed before the fixture's tabs.
  for (int i = 0; i < 3; ++i) tabs.SetPage(i, nullptr);
}

TEST_F(TabsFixture, PaintsTheCloseMarkAtTheReadingStartOfClosableTabs) {
  tabs.SetBackgroundColour(QColor(220, 231, 245));
  tabs.SetCurrent(1);
  const QImage shot = tabs.grab().toImage();
  SaveShot(tabs, "tabs.png");
  // Pixels of the mark's blue (text is black, tabs are a pale blue) near each tab's start.
  auto markPixels = [&](int index) {
    const QRect r = tabs.TabRect(index);
    int count = 0;
    // Scans a strip 3 to 16 pixels in from the tab's right edge, skipping 3 pixels at the top and
    // bottom.
    for (int x = r.right() - 16; x <= r.right() - 3; ++x)
      for (int y = r.top() + 3; y < r.bottom() - 3; ++y) {
        const QColor c = shot.pixelColor(x, y);
        // Black text gives blue - red = 0, and the pale tab blue (220, 231, 245) gives 25, so
        // neither passes the threshold of 40; only the mark's stronger blue does.
        if (c.blue() - c.red() > 40 && c.red() < 200) ++count;
      }
    return count;
  };
  EXPECT_EQ(markPixels(0), 0);
  EXPECT_GT(markPixels(1), 0);
  EXPECT_GT(markPixels(2), 0);
  // Sampled 30 pixels above the bottom, at the centre, where only the page area is painted.
  EXPECT_EQ(shot.pixelColor(tabs.width() / 2, tabs.height() - 30), QColor(242, 249, 255))
      << "the page area takes the current tab's colour";
  const QRect current = tabs.TabRect(1);
  // The top corner beside the slant shows the colour set above, not the tab's fill.
  EXPECT_EQ(shot.pixelColor(current.left() + 2, current.top() + 1), QColor(220, 231, 245))
      << "the slanted edge leaves the background in the notch at its top";
}

}  // namespace
}  // namespace qv
