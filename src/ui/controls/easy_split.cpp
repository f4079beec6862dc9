// The panel splitter: pane tree, layout along the tree, bar painting and bar dragging.
#include "controls/easy_split.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QRubberBand>
#include <algorithm>
#include <cassert>

#include "foundation/user_interface.h"

namespace qv {

// One node of the pane tree. panes_ owns every node, and parent and children are plain links into
// it. A node's position in panes_ is also its index in the Layout vector.
struct EasySplit::Pane {
  int id = 0;
  bool visible = true;
  // AddPane gives each child the opposite flag to its parent, so the orientation alternates with
  // each level of the tree.
  bool stacked = false;  // stacked: size is a height; else side by side: size is a width
  // Only the field that matches stacked is used. 75 is the starting size until SetPaneSize sets
  // another.
  int width = 75, height = 75;
  // For a fixed pane, mouseMoveEvent shows the arrow cursor over its bar instead of a resize
  // cursor.
  bool fixed = false;
  QColor barColour;  // invalid: the splitter's
  Pane* parent = nullptr;
  std::vector<Pane*> children;
  // These limits are applied only to the size that a drag produces in mouseMoveEvent. SetPaneSize
  // stores its size without clamping it.
  int minWidth = 0, maxWidth = 2147483647, minHeight = 0, maxHeight = 2147483647;
  // This flag is read when this pane is the parent: it decides whether its stacked children are
  // laid out from the bottom up.
  bool fromBottom = false;  // stacked children are laid out from the bottom up
  // A QPointer, so the pointer becomes null when the window is destroyed, and PlaceWindows then
  // skips it.
  QPointer<QWidget> window;
  // What the window was last given, so unchanged windows are left alone.
  QRect placedRect;
  // PlaceWindows compares against placedRect and placedShown and skips a window whose rect is
  // unchanged. A forced pass ignores them.
  bool placedShown = false;

  int Size() const { return stacked ? height : width; }
};

// The root always sits at panes_[0]. Every other method reaches it through panes_.front().
EasySplit::EasySplit(QWidget* parent, std::optional<QRect> rect, bool stackFromBottom)
    : QWidget(parent), stackFromBottom_(stackFromBottom) {
  auto root = std::make_unique<Pane>();
  root->id = kRootId;
  // A placeholder size. ApplyLayout replaces it with the client size.
  root->width = root->height = 75000;
  root->fixed = true;
  root->stacked = true;
  root->fromBottom = stackFromBottom;
  panes_.push_back(std::move(root));

  // Without a rect, the splitter starts off screen. The first Tick then takes any margin not set
  // through SetMargins from this geometry.
  setGeometry(rect ? *rect : QRect(QPoint(-5000, -5000), QPoint(-4000, -4000)));
  setMouseTracking(true);
  setAutoFillBackground(false);
  show();
  // Every 30 ms, Tick follows the parent's size and applies any pending layout.
  connect(&timer_, &QTimer::timeout, this, &EasySplit::Tick);
  timer_.start(30);
}

EasySplit::~EasySplit() = default;

// A linear search. AddPane refuses duplicate ids, so the first match is the only match.
EasySplit::Pane* EasySplit::Find(int id) const {
  for (const auto& pane : panes_)
    if (pane->id == id) return pane.get();
  return nullptr;
}

// Returns the pane's index into panes_, which is also its index into layout_. A pane that is not
// in panes_ fails the assert.
int EasySplit::IndexOf(const Pane* pane) const {
  for (size_t i = 0; i < panes_.size(); ++i)
    if (panes_[i].get() == pane) return static_cast<int>(i);
  assert(false);
  return -1;
}

// Existing panes keep their fromBottom. Only panes added later by AddPane copy the new value.
void EasySplit::SetStackFromBottom(bool fromBottom) {
  stackFromBottom_ = fromBottom;
  // Lays out now but leaves the first fit to the parent to the timer, so margins set right
  // after this call still count.
  ApplyLayout();
}

// Only the root's direct children are changed here. Deeper panes keep the orientation they got in
// AddPane.
void EasySplit::SetRootStacked(bool stacked) {
  // The root's flag is the opposite of its children's: stacked children lie below each other.
  Pane* root = panes_.front().get();
  root->stacked = !stacked;
  for (Pane* child : root->children) child->stacked = stacked;
  layoutPending_ = true;
}

// Read by Fit. When an axis is off, that axis of the geometry is left as it is.
void EasySplit::SetFollowParent(bool horizontal, bool vertical) {
  followH_ = horizontal;
  followV_ = vertical;
}

// A side given as kUnsetMargin keeps its current value. On the first Tick, any side still unset is
// filled in from the geometry.
void EasySplit::SetMargins(int left, int top, int right, int bottom) {
  if (left != kUnsetMargin) marginLeft_ = left;
  if (top != kUnsetMargin) marginTop_ = top;
  if (right != kUnsetMargin) marginRight_ = right;
  if (bottom != kUnsetMargin) marginBottom_ = bottom;
  layoutPending_ = true;
}

void EasySplit::SetBarColour(const QColor& colour) {
  barColour_ = colour;
  layoutPending_ = true;
}

// Children keep the order of the AddPane calls, and LayOutChildren places them in that order. The
// new pane is also appended to panes_, which fixes its layout index.
bool EasySplit::AddPane(int id, int parentId, bool visible) {
  Pane* parent = Find(parentId);
  if (!parent) {
    AskUser("", "ERROR: panel %d not exist!", parentId);
    return false;
  }
  // Rejects kNoId as an id, as well as any id already in use.
  if (id == kNoId || Find(id)) {
    AskUser("", "ERROR: panel id %d already exist or illegal!", id);
    return false;
  }
  auto pane = std::make_unique<Pane>();
  pane->id = id;
  pane->visible = visible;
  pane->stacked = !parent->stacked;
  pane->fromBottom = stackFromBottom_;
  pane->parent = parent;
  parent->children.push_back(pane.get());
  panes_.push_back(std::move(pane));
  layoutPending_ = true;
  return true;
}

// The size goes into width or height according to the pane's orientation. clearPending_ makes the
// next ApplyLayout re-place every window.
void EasySplit::SetPaneSize(int id, int size, int minimum, int maximum, bool fixed) {
  Pane* pane = Find(id);
  if (!pane) return;
  if (pane->stacked) {
    pane->height = size;
    pane->minHeight = minimum;
    pane->maxHeight = maximum;
  } else {
    pane->width = size;
    pane->minWidth = minimum;
    pane->maxWidth = maximum;
  }
  pane->fixed = fixed;
  layoutPending_ = clearPending_ = true;
}

int EasySplit::GetPaneSize(int id) const {
  const Pane* pane = Find(id);
  return pane ? pane->Size() : 0;
}

// Clears placedRect and placedShown so that the next PlaceWindows always places the new window.
void EasySplit::AttachWindow(int id, QWidget* window) {
  Pane* pane = Find(id);
  if (!pane) return;
  if (pane->window && pane->window != window) pane->window->hide();
  pane->window = window;
  pane->placedRect = QRect();
  pane->placedShown = false;
  layoutPending_ = true;
}

// Nothing happens when the pane is missing or the visibility is unchanged, so no layout is queued
// in those cases.
void EasySplit::ShowPane(int id, bool visible) {
  Pane* pane = Find(id);
  if (!pane || pane->visible == visible) return;
  pane->visible = visible;
  layoutPending_ = true;
}

void EasySplit::SetPaneBarColour(int id, const QColor& colour) {
  if (Pane* pane = Find(id)) {
    pane->barColour = colour;
    layoutPending_ = true;
  }
}

// A parent only counts as visible when at least one of its descendants is a visible leaf. A parent
// whose children are all hidden takes no space.
bool EasySplit::Visible(const Pane* pane) const {
  if (!pane->visible) return false;
  if (pane->children.empty()) return true;
  return std::any_of(pane->children.begin(), pane->children.end(),
                     [this](const Pane* child) { return Visible(child); });
}

bool EasySplit::IsPaneVisible(int id) const {
  const Pane* pane = Find(id);
  return pane && Visible(pane);
}

// Builds one Geometry per pane, indexed like panes_. The root is marked laidOut only when it has
// no children.
EasySplit::Layout EasySplit::ComputeLayout() const {
  Layout out(panes_.size());
  Geometry& root = out.front();
  root.rect = rect();
  root.laidOut = panes_.front()->children.empty();
  LayOutChildren(panes_.front().get(), root.rect, out);
  return out;
}

// Lays the visible children of parent out in free, in sibling order, each but the last taking
// its size and a bar, the last taking what is left.
void EasySplit::LayOutChildren(const Pane* parent, QRect free, Layout& out) const {
  const auto& kids = parent->children;
  for (size_t i = 0; i < kids.size(); ++i) {
    if (free.isEmpty()) break;
    const Pane* pane = kids[i];
    // A hidden pane keeps a default Geometry with laidOut false, so PlaceWindows hides its window.
    if (!Visible(pane)) continue;
    // The last visible sibling gets no bar and takes all the space left, whatever its stored size.
    const bool last = std::none_of(kids.begin() + static_cast<long>(i) + 1, kids.end(),
                                   [this](const Pane* p) { return Visible(p); });
    // Writes into the slot the pane has in panes_, so out must have one Geometry for every pane.
    Geometry& g = out[IndexOf(pane)];
    QRect a = free;
    bool stop = false;
    if (!last) {
      if (!pane->stacked) {
        // Worked example: with free.left() at 0, a width of 100 and a kBar of b, the pane covers
        // columns 0 to 99 and its bar covers 100 to 99+b. The free area then starts at 100+b. The
        // bar reaches one row above and one row below the pane.
        a.setRight(a.left() + pane->width - 1);
        // If the pane and its bar do not fit, the pane is cut so the bar still fits. It is marked
        // shrunk, and its later siblings are left out.
        if (a.right() > free.right() - kBar) {
          // When the free area is narrower than a bar, the pane takes all of it.
          a.setRight(free.width() < kBar ? free.right() : free.right() - kBar);
          g.shrunk = stop = true;
        }
        free.setLeft(free.left() + pane->width + kBar);
        g.bar = QRect(QPoint(a.right() + 1, a.top() - 1), QPoint(a.right() + kBar, a.bottom() + 1));
      } else if (!parent->fromBottom) {
        a.setBottom(a.top() + pane->height - 1);
        if (a.bottom() > free.bottom() - kBar) {
          a.setBottom(free.height() < kBar ? free.bottom() : free.bottom() - kBar);
          g.shrunk = stop = true;
        }
        free.setTop(free.top() + pane->height + kBar);
        g.bar = QRect(QPoint(a.left() - 1, a.bottom() + 1), QPoint(a.right(), a.bottom() + kBar));
      } else {
        // Stacking from the bottom: the pane takes the lowest rows, its bar sits above it, and the
        // free area shrinks upward.
        a.setTop(a.bottom() - pane->height + 1);
        if (a.top() < free.top() + kBar) {
          a.setTop(free.height() < kBar ? free.top() : free.top() + kBar);
          g.shrunk = stop = true;
        }
        free.setBottom(free.bottom() - pane->height - kBar);
        g.bar = QRect(QPoint(a.left() - 1, a.top() - kBar), QPoint(a.right(), a.top() - 1));
      }
      g.hasBar = true;
    }
    g.rect = a;
    // Only a leaf is marked laidOut. A parent hands its rect on to its own children.
    if (pane->children.empty())
      g.laidOut = true;
    else
      LayOutChildren(pane, a, out);
    if (stop || last) break;
  }
}

// clearPending_ is read before it is cleared, so a forced layout passes force to PlaceWindows.
void EasySplit::ApplyLayout() {
  // The root takes the client size, so a later drag is confined to what is on screen.
  panes_.front()->width = width();
  panes_.front()->height = height();
  layout_ = ComputeLayout();
  const bool force = clearPending_;
  layoutPending_ = clearPending_ = false;
  PlaceWindows(force);
  update();
}

void EasySplit::PlaceWindows(bool force) {
  // Moving or hiding windows can shift the focus. The widget that had focus gets it back at the
  // end, if it is still visible.
  QPointer<QWidget> focus = QApplication::focusWidget();
  for (size_t i = 0; i < panes_.size(); ++i) {
    Pane* pane = panes_[i].get();
    // Only leaf panes with a window are placed. A window attached to a parent pane is skipped.
    if (!pane->window || !pane->children.empty()) continue;
    const Geometry& g = i < layout_.size() ? layout_[i] : Geometry{};
    if (g.laidOut) {
      // A window already shown at the same logical rect is left alone unless force is set.
      if (!force && pane->placedShown && pane->placedRect == g.rect) continue;
      pane->window->setGeometry(Visual(g.rect));
      pane->window->show();
      pane->window->update();
      pane->placedRect = g.rect;
      pane->placedShown = true;
    } else if (force || pane->placedShown || pane->window->isVisible()) {
      // Hidden or squeezed out: the window leaves the screen.
      pane->window->setGeometry(QRect(-1, -1, 0, 0));
      pane->window->hide();
      pane->placedRect = QRect();
      pane->placedShown = false;
    }
  }
  // Restores focus only when it moved away and the widget is still visible.
  if (focus && focus->isVisible() && QApplication::focusWidget() != focus) focus->setFocus();
}

// Stretches the splitter along each followed axis to the parent's size minus the margins. A size
// that would be negative becomes 0.
void EasySplit::Fit() {
  QWidget* parent = parentWidget();
  if (!parent) return;
  QRect r = geometry();
  if (followH_) {
    const int left = marginLeft_ == kUnsetMargin ? 0 : marginLeft_;
    const int right = parent->width() - (marginRight_ == kUnsetMargin ? 0 : marginRight_);
    r.setLeft(left);
    r.setWidth(std::max(0, right - left));
  }
  if (followV_) {
    const int top = marginTop_ == kUnsetMargin ? 0 : marginTop_;
    const int bottom = parent->height() - (marginBottom_ == kUnsetMargin ? 0 : marginBottom_);
    r.setTop(top);
    r.setHeight(std::max(0, bottom - top));
  }
  setGeometry(r);
  // The geometry changed, so every window is re-placed on the next ApplyLayout.
  layoutPending_ = clearPending_ = true;
}

// On the first tick with a parent, unset margins come from the geometry. For example, a parent 800
// wide and a geometry from x 10 to 789 give margins of 10 on the left and 800−790=10 on the right.
// After that, Fit runs only when the parent's size changes.
void EasySplit::Tick() {
  if (QWidget* parent = parentWidget()) {
    if (firstTick_) {
      firstTick_ = false;
      layoutPending_ = true;
      const QRect r = geometry();
      if (marginLeft_ == kUnsetMargin) marginLeft_ = r.left();
      if (marginTop_ == kUnsetMargin) marginTop_ = r.top();
      if (marginRight_ == kUnsetMargin) marginRight_ = parent->width() - (r.right() + 1);
      if (marginBottom_ == kUnsetMargin) marginBottom_ = parent->height() - (r.bottom() + 1);
      parentSizeSeen_ = parent->size();
      Fit();
    } else if (parent->size() != parentSizeSeen_) {
      parentSizeSeen_ = parent->size();
      Fit();
    }
  }
  // No layout is applied during a drag, so the windows stay where they are until the release.
  if (layoutPending_ && !dragged_) ApplyLayout();
}

// Returns logical coordinates. A leaf that was not laid out gets an empty rect, while a parent
// always gets its stored rect.
QRect EasySplit::PaneRect(int id) const {
  const Pane* pane = Find(id);
  if (!pane) return {};
  const size_t i = IndexOf(pane);
  return i < layout_.size() && (layout_[i].laidOut || !pane->children.empty()) ? layout_[i].rect
                                                                               : QRect();
}

// Returns the bar in logical coordinates, not mirrored for right-to-left layouts.
QRect EasySplit::BarRect(int id) const {
  const Pane* pane = Find(id);
  if (!pane) return {};
  const size_t i = IndexOf(pane);
  return i < layout_.size() && layout_[i].hasBar ? layout_[i].bar : QRect();
}

bool EasySplit::IsLaidOut(int id) const {
  const Pane* pane = Find(id);
  if (!pane) return false;
  const size_t i = IndexOf(pane);
  return i < layout_.size() && layout_[i].laidOut;
}

// Panes are laid out from the reading start, so right to left the first pane is at the right.
QRect EasySplit::Visual(const QRect& logical) const {
  if (!isRightToLeft() || logical.isNull()) return logical;
  return QRect(width() - 1 - logical.right(), logical.top(), logical.width(), logical.height());
}

// Mirrors the x coordinate of a point. The formula is its own inverse, so it turns both screen
// points into logical points and back.
QPoint EasySplit::Logical(QPoint pos) const {
  return isRightToLeft() ? QPoint(width() - 1 - pos.x(), pos.y()) : pos;
}

// Looks for a colour first on the pane, then on the splitter, and falls back to grey 190.
QColor EasySplit::BarColourOf(const Pane* pane) const {
  if (pane->barColour.isValid()) return pane->barColour;
  if (barColour_.isValid()) return barColour_;
  return QColor(190, 190, 190);
}

// The Button colour fills the whole splitter, and the bars are painted on top of it. Areas no
// window covers show this colour.
void EasySplit::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Button));
  for (size_t i = 0; i < layout_.size() && i < panes_.size(); ++i) {
    const Geometry& g = layout_[i];
    if (!g.hasBar) continue;
    const Pane* pane = panes_[i].get();
    const QColor colour = BarColourOf(pane);
    // A stacked pane's bar keeps a white line along each long side when it has a colour.
    if (pane->stacked && (pane->barColour.isValid() || barColour_.isValid()))
      painter.fillRect(Visual(g.bar.adjusted(0, -1, 0, 1)), Qt::white);
    painter.fillRect(Visual(g.bar), colour);
  }
}

// Takes a logical point. When bars overlap, the first match in panes_ order wins.
EasySplit::Pane* EasySplit::PaneOfBarAt(QPoint pos) const {
  for (size_t i = 0; i < layout_.size() && i < panes_.size(); ++i)
    if (layout_[i].hasBar && layout_[i].bar.contains(pos)) return panes_[i].get();
  return nullptr;
}

// grabMouse keeps the moves coming to the splitter while the pointer is away from the bar.
void EasySplit::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint pos = Logical(event->position().toPoint());
  Pane* pane = PaneOfBarAt(pos);
  if (!pane) return;
  dragged_ = pane;
  pressPos_ = lastPos_ = pos;
  sizeAtPress_ = pane->Size();
  moved_ = false;
  grabMouse();
}

// Without a drag, only the cursor is updated from the bar under the pointer.
void EasySplit::mouseMoveEvent(QMouseEvent* event) {
  QPoint pos = Logical(event->position().toPoint());
  if (!dragged_) {
    const Pane* pane = PaneOfBarAt(pos);
    if (!pane || pane->fixed)
      setCursor(Qt::ArrowCursor);
    else
      setCursor(pane->stacked ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    return;
  }
  // The bar cannot leave the area its pane shares with its siblings.
  const int parentIndex = IndexOf(dragged_->parent);
  const QRect bounds =
      dragged_->parent == panes_.front().get() ? rect() : layout_[parentIndex].rect;
  pos.setX(std::clamp(pos.x(), bounds.left(), bounds.right()));
  pos.setY(std::clamp(pos.y(), bounds.top(), bounds.bottom()));
  // A move that gives the same clamped point as the last one changes nothing.
  if (pos == lastPos_) return;
  lastPos_ = pos;

  const Geometry& g = layout_[IndexOf(dragged_)];
  const bool fromBottom = dragged_->stacked && dragged_->parent->fromBottom;
  // Only done before the first move of a drag, and only for a pane that LayOutChildren marked as
  // shrunk.
  if (!moved_ && g.shrunk) {
    // A squeezed pane starts from where it shows, not from the size it could not get.
    if (!dragged_->stacked) {
      // Worked example: a press at x 180 on a pane shown from x 100 gives a starting size of 80,
      // even when the stored width is larger.
      sizeAtPress_ = pressPos_.x() - g.rect.left();
    } else if (!fromBottom) {
      sizeAtPress_ = pressPos_.y() - g.rect.top();
    } else {
      sizeAtPress_ = g.rect.bottom() - pressPos_.y();
    }
  }
  int size;
  int lo, hi;
  if (!dragged_->stacked) {
    size = sizeAtPress_ + (pos.x() - pressPos_.x());
    lo = dragged_->minWidth;
    hi = dragged_->maxWidth;
  } else {
    size = fromBottom ? sizeAtPress_ + (pressPos_.y() - pos.y())
                      : sizeAtPress_ + (pos.y() - pressPos_.y());
    lo = dragged_->minHeight;
    hi = dragged_->maxHeight;
  }
  // First raised to lo, then cut to hi, then kept at 0 or more. When lo is above hi, hi wins. For
  // example, 40 with limits 60 and 500 becomes 60.
  size = std::max(0, std::min(std::max(size, lo), hi));
  (dragged_->stacked ? dragged_->height : dragged_->width) = size;
  moved_ = true;

  // Only the outline follows the pointer; the panes move once, at the release.
  const Layout preview = ComputeLayout();
  const Geometry& p = preview[IndexOf(dragged_)];
  // Created on the first drag as a child of the splitter and reused after that.
  if (!outline_) outline_ = new QRubberBand(QRubberBand::Rectangle, this);
  if (p.hasBar) {
    outline_->setGeometry(Visual(p.bar));
    outline_->show();
    outline_->raise();
  } else {
    outline_->hide();
  }
}

// A press and release without movement leaves everything as it was. A real drag forces every
// window to be placed again.
void EasySplit::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragged_) return;
  releaseMouse();
  dragged_ = nullptr;
  if (!moved_) return;
  moved_ = false;
  if (outline_) outline_->hide();
  clearPending_ = true;
  ApplyLayout();
}

// During a drag, the resize cursor stays even when the pointer leaves the splitter.
void EasySplit::leaveEvent(QEvent*) {
  if (!dragged_) setCursor(Qt::ArrowCursor);
}

// clearPending_ forces every window to move, even when its logical rect is unchanged, because its
// position on screen has flipped.
void EasySplit::changeEvent(QEvent* event) {
  // The windows sit mirrored right to left, so a change of direction moves every one.
  if (event->type() == QEvent::LayoutDirectionChange) layoutPending_ = clearPending_ = true;
  QWidget::changeEvent(event);
}

}  // namespace qv
