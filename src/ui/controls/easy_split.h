// The page's panel splitter: a tree of panes with 10-pixel bars between neighbours that the user
// drags, one window kept over each leaf pane, following the parent's size on a 30 ms timer.
#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

class QRubberBand;

namespace qv {

class EasySplit : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kRootId = 2147483646;
  static constexpr int kNoId = 2147483647;
  static constexpr int kBar = 10;
  static constexpr int kUnsetMargin = -2147483647 - 1;

  // Created as a visible child of parent. Without a rectangle the splitter starts off-screen and
  // is fitted to the parent on the first tick of its timer.
  explicit EasySplit(QWidget* parent, std::optional<QRect> rect = std::nullopt,
                     bool stackFromBottom = false);
  ~EasySplit() override;

  // Panes added afterwards lay out their stacked children from the bottom up. Runs the timer
  // step at once.
  void SetStackFromBottom(bool fromBottom);
  // true: the root's children are stacked; false: they lie side by side.
  void SetRootStacked(bool stacked);
  void SetFollowParent(bool horizontal, bool vertical);
  // kUnsetMargin leaves a margin as it is.
  void SetMargins(int left, int top, int right, int bottom);
  void SetBarColour(const QColor& colour);

  // false (after a message) for a missing parent or an id in use or illegal.
  bool AddPane(int id, int parentId, bool visible);
  // Size and limits along the parent's direction: width of a side-by-side pane, height of a
  // stacked one. fixed panes show the arrow over their bar.
  void SetPaneSize(int id, int size, int minimum, int maximum, bool fixed);
  // Height of a stacked pane, width of any other; 0 for an unknown id.
  int GetPaneSize(int id) const;
  // A different window attached before is hidden; the pane's window belongs to the caller.
  void AttachWindow(int id, QWidget* window);
  void ShowPane(int id, bool visible);
  // Bar colour of one pane; an invalid colour falls back to the splitter's.
  void SetPaneBarColour(int id, const QColor& colour);

  // What the last layout gave, in the splitter's coordinates counted from its reading start (from
  // the right edge when right to left: the first side-by-side pane sits at the start edge);
  // empty when not laid out or without a bar. Visual() turns one into widget coordinates.
  QRect Visual(const QRect& logical) const;
  QRect PaneRect(int id) const;
  QRect BarRect(int id) const;
  bool IsLaidOut(int id) const;
  bool IsPaneVisible(int id) const;

  // The timer's step now: follows the parent and performs a pending layout.
  void Tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Pane;
  // Result of a layout for one pane, inclusive-edge rectangles as QRect gives them.
  struct Geometry {
    QRect rect, bar;
    bool hasBar = false, laidOut = false, shrunk = false;
  };
  using Layout = std::vector<Geometry>;  // indexed like panes_

  Pane* Find(int id) const;
  int IndexOf(const Pane* pane) const;
  bool Visible(const Pane* pane) const;
  Layout ComputeLayout() const;
  void LayOutChildren(const Pane* parent, QRect free, Layout& out) const;
  void ApplyLayout();
  void PlaceWindows(bool force);
  void Fit();
  Pane* PaneOfBarAt(QPoint pos) const;
  QColor BarColourOf(const Pane* pane) const;
  QPoint Logical(QPoint pos) const;

  std::vector<std::unique_ptr<Pane>> panes_;  // in the order added, the root first
  Layout layout_;
  int marginLeft_ = kUnsetMargin, marginTop_ = kUnsetMargin;
  int marginRight_ = kUnsetMargin, marginBottom_ = kUnsetMargin;
  bool followH_ = false, followV_ = false;
  QColor barColour_;
  bool stackFromBottom_ = false;
  QSize parentSizeSeen_;
  bool layoutPending_ = false, clearPending_ = false, firstTick_ = true;
  QTimer timer_;

  // Dragging a bar.
  Pane* dragged_ = nullptr;
  QPoint pressPos_, lastPos_;
  int sizeAtPress_ = 0;
  bool moved_ = false;
  QRubberBand* outline_ = nullptr;
};

}  // namespace qv
