// The panel splitter: pane rectangles and bars, hiding, stacking from the bottom, squeezing,
// following the parent, dragging bars within limits, and the data page's arrangement.
#include "controls/easy_split.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <memory>

#include "test_support.h"

namespace qv {
namespace {

void Mouse(QWidget& widget, QEvent::Type type, QPoint pos) {
  const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, QPointF(pos), QPointF(widget.mapToGlobal(pos)), button, held,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

// Press at from, move through the points, release at the last.
void Drag(QWidget& widget, QPoint from, std::initializer_list<QPoint> moves) {
  Mouse(widget, QEvent::MouseButtonPress, from);
  QPoint last = from;
  for (QPoint p : moves) {
    Mouse(widget, QEvent::MouseMove, p);
    last = p;
  }
  Mouse(widget, QEvent::MouseButtonRelease, last);
}

QRect Cols(int left, int right, int top, int bottom) {
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A parent of the given size with a splitter following it, left to right unless told.
struct Fixture {
  std::unique_ptr<QWidget> parent = std::make_unique<QWidget>();
  EasySplit* split;
  Fixture(int w, int h, bool stackFromBottom = false) {
    parent->setLayoutDirection(Qt::LeftToRight);
    parent->resize(w, h);
    split = new EasySplit(parent.get(), std::nullopt, stackFromBottom);
    split->SetFollowParent(true, true);
    split->SetMargins(0, 0, 0, 0);
  }
};

TEST(EasySplit, LaysOutSiblingsWithBars) {
  {  // side by side: the first takes its width and a bar, the last the rest
    Fixture f(500, 300);
    ASSERT_TRUE(f.split->AddPane(1, EasySplit::kRootId, true));
    ASSERT_TRUE(f.split->AddPane(2, EasySplit::kRootId, true));
    f.split->SetPaneSize(1, 200, 0, 2147483647, false);
    f.split->Tick();
    EXPECT_EQ(f.split->geometry(), QRect(0, 0, 500, 300));
    EXPECT_EQ(f.split->PaneRect(1), Cols(0, 199, 0, 299));
    EXPECT_EQ(f.split->BarRect(1), Cols(200, 209, -1, 300));
    EXPECT_EQ(f.split->PaneRect(2), Cols(210, 499, 0, 299));
    EXPECT_TRUE(f.split->BarRect(2).isNull());

    f.split->ShowPane(1, false);
    f.split->Tick();
    EXPECT_FALSE(f.split->IsLaidOut(1));
    EXPECT_EQ(f.split->PaneRect(2), Cols(0, 499, 0, 299));
    EXPECT_TRUE(f.split->BarRect(1).isNull());
  }
  {  // a first pane wider than the parent leaves just the bar, and its siblings get nothing
    Fixture f(500, 300);
    for (int id : {1, 2, 3}) f.split->AddPane(id, EasySplit::kRootId, true);
    f.split->SetPaneSize(1, 800, 0, 2147483647, false);
    f.split->Tick();
    EXPECT_EQ(f.split->PaneRect(1), Cols(0, 489, 0, 299));
    EXPECT_EQ(f.split->BarRect(1), Cols(490, 499, -1, 300));
    EXPECT_FALSE(f.split->IsLaidOut(2));
    EXPECT_FALSE(f.split->IsLaidOut(3));
  }
  {  // stacked from the bottom: the first child at the bottom, its bar above, the last on top
    Fixture f(400, 600, true);
    f.split->SetRootStacked(true);
    f.split->AddPane(1, EasySplit::kRootId, true);
    f.split->AddPane(2, EasySplit::kRootId, true);
    f.split->SetPaneSize(1, 200, 0, 2147483647, false);
    f.split->Tick();
    EXPECT_EQ(f.split->PaneRect(1), Cols(0, 399, 400, 599));
    EXPECT_EQ(f.split->BarRect(1), Cols(-1, 399, 390, 399));
    EXPECT_EQ(f.split->PaneRect(2), Cols(0, 399, 0, 389));
  }
}

TEST(EasySplit, RefusesBadPanesWithAMessage) {
  test::FakeUI ui;
  Fixture f(500, 300);
  ASSERT_TRUE(f.split->AddPane(7, EasySplit::kRootId, true));
  f.split->SetPaneSize(7, 120, 0, 2147483647, false);
  EXPECT_FALSE(f.split->AddPane(7, EasySplit::kRootId, true));
  EXPECT_FALSE(f.split->AddPane(EasySplit::kNoId, EasySplit::kRootId, true));
  EXPECT_FALSE(f.split->AddPane(8, 99, true));
  ASSERT_EQ(ui.messages.size(), 3u);
  EXPECT_EQ(ui.messages[0].text, "ERROR: panel id 7 already exist or illegal!");
  EXPECT_EQ(ui.messages[1].text, "ERROR: panel id 2147483647 already exist or illegal!");
  EXPECT_EQ(ui.messages[2].text, "ERROR: panel 99 not exist!");
  EXPECT_EQ(f.split->GetPaneSize(7), 120);  // the first pane 7 is untouched
  EXPECT_EQ(f.split->GetPaneSize(8), 0);
}

TEST(EasySplit, FollowsTheParentAndPlacesWindows) {
  Fixture f(500, 300);
  f.split->SetMargins(5, 6, 7, 8);
  f.split->AddPane(1, EasySplit::kRootId, true);
  f.split->AddPane(2, EasySplit::kRootId, true);
  f.split->SetPaneSize(1, 100, 0, 2147483647, false);
  QWidget a(f.split), b(f.split), old(f.split);
  f.split->AttachWindow(2, &old);
  f.split->AttachWindow(1, &a);
  f.split->AttachWindow(2, &b);  // replaces old, which is hidden
  f.split->Tick();
  EXPECT_EQ(f.split->geometry(), QRect(5, 6, 488, 286));
  EXPECT_EQ(a.geometry(), Cols(0, 99, 0, 285));
  EXPECT_EQ(b.geometry(), Cols(110, 487, 0, 285));
  EXPECT_FALSE(old.isVisibleTo(f.split));

  f.parent->resize(700, 400);
  f.split->Tick();
  EXPECT_EQ(f.split->geometry(), QRect(5, 6, 688, 386));
  EXPECT_EQ(b.geometry(), Cols(110, 687, 0, 385));

  f.split->ShowPane(1, false);
  f.split->Tick();
  EXPECT_FALSE(a.isVisibleTo(f.split));
  EXPECT_EQ(b.geometry(), Cols(0, 687, 0, 385));
}

TEST(EasySplit, TimerFitsAndLaysOutOnItsOwn) {
  Fixture f(500, 300);
  f.split->AddPane(1, EasySplit::kRootId, true);
  f.split->AddPane(2, EasySplit::kRootId, true);
  QWidget a(f.split);
  f.split->AttachWindow(2, &a);
  f.parent->show();
  QElapsedTimer clock;
  clock.start();
  while (a.geometry() != Cols(85, 499, 0, 299) && clock.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(a.geometry(), Cols(85, 499, 0, 299));
}

TEST(EasySplit, DraggingABarStopsAtEdgesAndLimits) {
  Fixture f(500, 300);
  f.split->AddPane(1, EasySplit::kRootId, true);
  f.split->AddPane(2, EasySplit::kRootId, true);
  f.split->SetPaneSize(1, 200, 50, 300, false);
  f.split->Tick();
  const QPoint onBar(205, 100);

  // A press and release without a move changes nothing.
  Drag(*f.split, onBar, {});
  EXPECT_EQ(f.split->GetPaneSize(1), 200);

  // Panes move at the release only.
  Mouse(*f.split, QEvent::MouseButtonPress, onBar);
  Mouse(*f.split, QEvent::MouseMove, QPoint(255, 100));
  EXPECT_EQ(f.split->PaneRect(1), Cols(0, 199, 0, 299));
  Mouse(*f.split, QEvent::MouseButtonRelease, QPoint(255, 100));
  EXPECT_EQ(f.split->GetPaneSize(1), 250);
  EXPECT_EQ(f.split->PaneRect(1), Cols(0, 249, 0, 299));

  struct Case {
    QPoint to;
    int size;
  } cases[] = {{{900, 100}, 300}, {{-50, 100}, 50}, {{150, 100}, 145}};
  for (const Case& c : cases) {
    f.split->SetPaneSize(1, 200, 50, 300, false);
    f.split->Tick();
    Drag(*f.split, onBar, {QPoint(240, 100), c.to});
    EXPECT_EQ(f.split->GetPaneSize(1), c.size) << c.to.x();
  }

  // Without limits a drag past the splitter's edge stops at the edge.
  f.split->SetPaneSize(1, 200, 0, 2147483647, false);
  f.split->Tick();
  Drag(*f.split, onBar, {QPoint(900, 100)});
  EXPECT_EQ(f.split->GetPaneSize(1), 200 + 499 - 205);
  Drag(*f.split, QPoint(f.split->BarRect(1).left() + 2, 50), {QPoint(-30, 50)});
  EXPECT_EQ(f.split->GetPaneSize(1), 0);
}

TEST(EasySplit, SqueezedBottomPaneDragsFromWhereItShows) {
  Fixture f(400, 600, true);
  f.split->SetRootStacked(true);
  f.split->AddPane(1, EasySplit::kRootId, true);
  f.split->AddPane(2, EasySplit::kRootId, true);
  f.split->SetPaneSize(1, 700, 0, 2147483647, false);
  f.split->Tick();
  ASSERT_EQ(f.split->PaneRect(1), Cols(0, 399, 10, 599));
  ASSERT_EQ(f.split->BarRect(1), Cols(-1, 399, 0, 9));
  Drag(*f.split, QPoint(50, 5), {QPoint(50, 105)});
  EXPECT_EQ(f.split->GetPaneSize(1), 494);
  EXPECT_TRUE(f.split->BarRect(1).contains(QPoint(50, 105)));
}

// The data page: filter pane 1 along the start edge, zoom pane 5 along the bottom, list pane 4.
TEST(EasySplit, DataPageArrangementRightToLeft) {
  QWidget page;
  page.setLayoutDirection(Qt::RightToLeft);
  page.resize(800, 600);
  auto* split = new EasySplit(&page);
  split->SetStackFromBottom(true);
  split->SetRootStacked(false);
  split->SetFollowParent(true, true);
  split->SetMargins(0, 0, 0, 0);
  split->SetBarColour(QColor(199, 226, 244));
  split->AddPane(0, EasySplit::kRootId, true);
  split->AddPane(2, 0, true);
  split->AddPane(1, 2, true);
  split->AddPane(3, 2, true);
  split->AddPane(5, 3, true);
  split->AddPane(4, 3, true);
  split->SetPaneSize(1, 200, 0, 2147483647, false);
  split->SetPaneSize(5, 150, 0, 2147483647, false);
  QWidget filter(split), zoom(split), list(split);
  split->AttachWindow(1, &filter);
  split->AttachWindow(5, &zoom);
  split->AttachWindow(4, &list);
  split->Tick();

  EXPECT_EQ(filter.geometry(), QRect(600, 0, 200, 600));  // the right-hand edge
  EXPECT_EQ(zoom.geometry(), QRect(0, 450, 590, 150));
  EXPECT_EQ(list.geometry(), QRect(0, 0, 590, 440));

  // Dragging the filter's bar towards the left widens the filter panel; dragging the zoom
  // panel's bar up makes it taller.
  Drag(*split, QPoint(595, 300), {QPoint(545, 300)});
  EXPECT_EQ(split->GetPaneSize(1), 250);
  Drag(*split, QPoint(100, 445), {QPoint(100, 395)});
  EXPECT_EQ(split->GetPaneSize(5), 200);
  EXPECT_EQ(filter.geometry(), QRect(550, 0, 250, 600));
  EXPECT_EQ(zoom.geometry(), QRect(0, 400, 540, 200));
  EXPECT_EQ(list.geometry(), QRect(0, 0, 540, 390));

  // Both bars in the page's colour.
  const QImage shot = split->grab().toImage();
  EXPECT_EQ(shot.pixelColor(545, 100), QColor(199, 226, 244));
  EXPECT_EQ(shot.pixelColor(100, 395), QColor(199, 226, 244));

  Mouse(*split, QEvent::MouseMove, QPoint(545, 100));
  EXPECT_EQ(split->cursor().shape(), Qt::SizeHorCursor);
  Mouse(*split, QEvent::MouseMove, QPoint(100, 395));
  EXPECT_EQ(split->cursor().shape(), Qt::SizeVerCursor);
  split->SetPaneSize(5, 200, 0, 2147483647, true);
  split->Tick();
  Mouse(*split, QEvent::MouseMove, QPoint(100, 395));
  EXPECT_EQ(split->cursor().shape(), Qt::ArrowCursor);

  split->ShowPane(1, false);
  split->Tick();
  EXPECT_FALSE(filter.isVisibleTo(split));
  EXPECT_EQ(list.geometry(), QRect(0, 0, 800, 390));
}

}  // namespace
}  // namespace qv
