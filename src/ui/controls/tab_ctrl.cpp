// The main window's tab control: layout of the tab row, painting, hit testing and the close mark.
#include "controls/tab_ctrl.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "controls/colour_mix.h"

namespace qv {

namespace {

const QColor kCloseMark(102, 165, 208);
constexpr int kRowTop = 2;  // room above the row for the current tab's platform rectangle
constexpr int kMinTabWidth = 32;
constexpr int kTabPadding = 12;
constexpr int kLabelRead = 99;
// The pages stand inside the frame, this far from its sides and its bottom.
constexpr int kPageSide = 12;
constexpr int kPageBottom = 12;

}  // namespace

NiceTabCtrl::NiceTabCtrl(int id, QWidget* parent) : QWidget(parent) {
  setObjectName(QString::number(id));
  background_ = palette().color(QPalette::Button);
  // Every pixel is painted from the off-screen picture, so nothing is erased first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // The keys belong to the pages: the main window hands them on.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QString NiceTabCtrl::Label(const QString& title, bool hasCloseButton) {
  if (hasCloseButton) return QStringLiteral("X   ") + title + QStringLiteral("  ");
  if (title.isEmpty()) return QString();
  return QStringLiteral(" ") + title + QStringLiteral("   ");
}

void NiceTabCtrl::InsertTab(int index, const QString& title, bool hasCloseButton) {
  index = std::clamp(index, 0, Count());
  Tab tab;
  tab.title = title;
  tab.label = Label(title, hasCloseButton);
  tab.closable = hasCloseButton;
  tabs_.insert(tabs_.begin() + index, tab);
  if (current_ < 0 && Count() == 1)
    current_ = 0;
  else if (current_ >= index)
    ++current_;
  Layout();
  PlacePages();
  update();
}

void NiceTabCtrl::RemoveTab(int index) {
  if (index < 0 || index >= Count()) return;
  if (QWidget* page = tabs_[index].page) page->hide();
  tabs_.erase(tabs_.begin() + index);
  if (current_ == index)
    current_ = -1;
  else if (current_ > index)
    --current_;
  press_ = Hit();
  Layout();
  PlacePages();
  update();
}

void NiceTabCtrl::SetCurrent(int index) {
  if (index < 0 || index >= Count()) index = -1;
  if (index == current_) return;
  current_ = index;
  PlacePages();
  update();
}

QString NiceTabCtrl::TabText(int index) const {
  return index >= 0 && index < Count() ? tabs_[index].label : QString();
}

QString NiceTabCtrl::TabTitle(int index) const {
  return index >= 0 && index < Count() ? tabs_[index].title : QString();
}

bool NiceTabCtrl::HasCloseButton(int index) const {
  return index >= 0 && index < Count() && tabs_[index].closable;
}

quintptr NiceTabCtrl::TabParam(int index) const {
  return index >= 0 && index < Count() ? tabs_[index].param : 0;
}

void NiceTabCtrl::SetTabParam(int index, quintptr value) {
  if (index >= 0 && index < Count()) tabs_[index].param = value;
}

void NiceTabCtrl::SetPage(int index, QWidget* page) {
  if (index < 0 || index >= Count()) return;
  QWidget* old = tabs_[index].page;
  if (old && old != page) old->hide();
  tabs_[index].page = page;
  if (page && page->parentWidget() != this) page->setParent(this);
  PlacePages();
}

QWidget* NiceTabCtrl::Page(int index) const {
  return index >= 0 && index < Count() ? tabs_[index].page.data() : nullptr;
}

int NiceTabCtrl::ItemHeight() const {
  return std::max(20, fontMetrics().height() + 5);
}

int NiceTabCtrl::RowBottom() const {
  return kRowTop + ItemHeight() + 2;
}

QRect NiceTabCtrl::PageRect() const {
  // At the top, just under the tab row and the frame's line below it. The row is at least 24
  // pixels high, so a page 24 down from the top would hide that line; a font that makes the row
  // taller moves the pages down with it.
  const int top = RowBottom() + 2;
  return QRect(kPageSide, top, std::max(0, width() - 2 * kPageSide),
               std::max(0, height() - top - kPageBottom));
}

QRect NiceTabCtrl::TabRect(int index) const {
  if (index < 0 || index >= Count()) return QRect();
  const Tab& tab = tabs_[index];
  const int left = Mirrored() ? width() - tab.right : tab.left;
  return QRect(left, kRowTop, tab.right - tab.left, RowBottom() - kRowTop);
}

void NiceTabCtrl::Layout() {
  const QFontMetrics metrics(font());
  std::vector<int> widths;
  int widest = 0, total = 0;
  for (const Tab& tab : tabs_) {
    const int w =
        std::max(kMinTabWidth, metrics.horizontalAdvance(tab.label.left(kLabelRead)) + kTabPadding);
    widths.push_back(w);
    widest = std::max(widest, w);
  }
  if (mode_ != 0) std::fill(widths.begin(), widths.end(), widest);
  for (int w : widths) total += w;
  // Too many tabs for the row: all of them narrow alike, so every tab stays reachable.
  const int available = width() - 4 - ItemHeight() / 2;
  if (total > available && available > 0)
    for (int& w : widths) w = std::max(kMinTabWidth, w * available / total);
  int x = 2;
  for (size_t i = 0; i < tabs_.size(); ++i) {
    tabs_[i].left = x;
    tabs_[i].right = x += widths[i];
  }
}

void NiceTabCtrl::PlacePages() {
  const QRect area = PageRect();
  for (int i = 0; i < Count(); ++i)
    if (QWidget* page = tabs_[i].page) {
      page->setGeometry(area);
      page->setVisible(i == current_);
    }
}

NiceTabCtrl::Hit NiceTabCtrl::HitTest(const QPoint& pos) const {
  Hit hit;
  if (pos.y() < 0 || pos.y() >= RowBottom()) return hit;
  const int x = Mirrored() ? width() - 1 - pos.x() : pos.x();
  for (int i = 0; i < Count(); ++i) {
    const Tab& tab = tabs_[i];
    const int w = tab.right - tab.left;
    if (w <= 0 || x < tab.left || x >= tab.right) continue;
    hit.found = true;
    hit.index = i;
    hit.offset = x - tab.left;
    hit.percent = hit.offset * 100 / w;
    return hit;
  }
  return hit;
}

NiceTabCtrl::Hit NiceTabCtrl::HitTestCursor() const {
  return HitTest(mapFromGlobal(QCursor::pos()));
}

void NiceTabCtrl::SetBackgroundColour(const QColor& colour) {
  background_ = colour;
  update();
}

bool NiceTabCtrl::SetMode(int mode) {
  if (mode < 0 || mode > 2) return false;
  mode_ = mode;
  Layout();
  update();
  return true;
}

QSize NiceTabCtrl::sizeHint() const {
  return QSize(400, RowBottom() + 200);
}

QSize NiceTabCtrl::minimumSizeHint() const {
  return QSize(2 * kMinTabWidth, RowBottom() + 8);
}

void NiceTabCtrl::resizeEvent(QResizeEvent*) {
  Layout();
  PlacePages();
}

void NiceTabCtrl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange) {
    Layout();
    PlacePages();
    update();
  }
  QWidget::changeEvent(event);
}

// The shape is drawn in reading order with the slant at the tab's reading end; the frame of the
// current tab runs on around the page area.
void NiceTabCtrl::DrawShape(QPainter& painter, Box tab, bool selected) const {
  const int left = tab.left, top = tab.top, bottom = tab.bottom;
  const int h = bottom - top + 1;
  const int right = tab.right - 2;
  int pageLeft = 0, pageRight = width(), pageBottom = height();
  const int pageTop = RowBottom() - 2 - 4;
  if (selected) {
    --pageRight;
    --pageBottom;
  } else {  // the frame collapses onto the tab's own bottom edge
    pageLeft = left;
    pageRight = right + h / 2;
    pageBottom = bottom;
  }
  QPolygon outline({{left, bottom},
                    {left, top},
                    {left, top},
                    {right - h / 2, top},
                    {right + h / 2, bottom},
                    {pageRight, bottom},
                    {pageRight, pageBottom},
                    {pageLeft, pageBottom},
                    {pageLeft, bottom}});

  QColor from, to;
  if (selected && selectedOverride_.isValid()) {
    from = to = selectedOverride_;
  } else if (selected) {
    from = Blend(Qt::white, selectedTab_, 10);
    to = Blend(Qt::white, selectedTab_, 5);
  } else {
    from = Blend(Qt::white, unselectedTab_, 20);
    to = Blend(Qt::white, unselectedTab_, 5);
  }
  // save/restore rather than switching the clip off: a polygon clip set again after that is
  // taken as its bounding rectangle by the raster engine.
  painter.save();
  painter.setClipRegion(QRegion(outline));
  FillBands(painter, QRect(left, top, right + h / 2 - left, bottom - top), from, to, 8,
            bottom - top);
  if (selected)
    painter.fillRect(QRect(pageLeft, pageTop + 6, pageRight - pageLeft, pageBottom - pageTop - 6),
                     to);
  painter.restore();

  painter.setPen(QPen(Blend(Blend(selectedTab_, Qt::black, 30), Qt::white, selected ? 40 : 30), 1));
  painter.setBrush(Qt::NoBrush);
  if (selected) {
    outline << outline.first();
    painter.drawPolyline(outline);
  } else {
    painter.drawPolyline(outline.constData(), 5);
  }
}

// Writes the label into its own small picture laid out as the reader sees it, and mirrors that
// picture into the reading-order canvas, so it reads the right way once the canvas is mirrored.
void NiceTabCtrl::DrawItem(QPainter& painter, Box text, const QString& label) const {
  const QRect area(text.left, text.top, text.right - text.left, text.bottom - text.top);
  if (area.isEmpty() || label.isEmpty()) return;
  const qreal ratio = painter.device()->devicePixelRatioF();
  QImage item(area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  item.setDevicePixelRatio(ratio);
  item.fill(Qt::transparent);
  const bool rtl = Mirrored();
  {
    QPainter writer(&item);
    writer.setFont(font());
    writer.setLayoutDirection(layoutDirection());
    QString shown = fontMetrics().elidedText(label.left(kLabelRead), Qt::ElideRight, area.width());
    QRect line(0, 0, area.width(), std::max(area.height(), 20));
    if (shown.startsWith(QStringLiteral("X "))) {
      if (rtl)
        line.setRight(line.right() - 6);
      else
        line.setLeft(line.left() + 6);
      writer.setPen(kCloseMark);
      writer.drawText(line,
                      Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop |
                          Qt::TextSingleLine,
                      QStringLiteral("X"));
      if (rtl)
        line.setRight(line.right() + 1);
      else
        line.setLeft(line.left() - 1);
      shown = shown.mid(1);
    }
    writer.setPen(Qt::black);
    writer.drawText(
        line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextIncludeTrailingSpaces,
        shown);
  }
  painter.drawImage(area.topLeft(), rtl ? item.mirrored(true, false) : item);
}

void NiceTabCtrl::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  QImage canvas(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  canvas.setDevicePixelRatio(ratio);
  {
    QPainter painter(&canvas);
    painter.setFont(font());
    painter.fillRect(QRect(QPoint(0, 0), size()), background_);
    const int top = kRowTop, bottom = RowBottom();
    auto box = [&](int i) {
      // The first tab reaches the frame's edge.
      return Box{tabs_[i].left - (i == 0 ? 2 : 0), top, tabs_[i].right, bottom};
    };
    // Back to front: each tab's slant lies over its neighbour, the current tab over all.
    for (int i = Count() - 1; i >= 0; --i) {
      if (i == current_) continue;
      const Box b = box(i);
      DrawShape(painter, b, false);
      DrawItem(painter, Box{b.left, b.top + 3, b.right, b.bottom + 2}, tabs_[i].label);
    }
    if (current_ < 0) {
      DrawShape(painter, Box{-10, 0, -10, bottom}, true);  // the page frame alone
    } else {
      const Box b = box(current_);
      DrawShape(painter, b, true);
      DrawItem(painter, Box{b.left, b.top + 4, b.right, b.bottom - 1}, tabs_[current_].label);
    }
  }
  QPainter screen(this);
  screen.drawImage(0, 0, Mirrored() ? canvas.mirrored(true, false) : canvas);
}

void NiceTabCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  press_ = HitTest(event->position().toPoint());
  if (press_.found && press_.index != current_) {
    SetCurrent(press_.index);
    emit CurrentChangedByUser(press_.index);
  }
}

void NiceTabCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const Hit press = press_;
  press_ = Hit();
  const Hit hit = HitTest(event->position().toPoint());
  if (press.found && hit.found && hit.index == press.index && press.offset < kCloseMarkWidth &&
      hit.offset < kCloseMarkWidth && HasCloseButton(hit.index))
    emit CloseRequested(hit.index);
}

}  // namespace qv
