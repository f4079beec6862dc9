// The main window's tab control: slanted folder tabs with a gradient, the current one joined to
// a frame around the page area, and a coloured "X" at the reading start of the tabs that can be
// closed. Right to left the first tab is at the right.
#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

namespace qv {

class NiceTabCtrl : public QWidget {
  Q_OBJECT
 public:
  // Where a point falls on the tab row. offset is measured from the tab's reading start (the
  // side of the close mark) in pixels, percent is offset × 100 / tab width.
  struct Hit {
    bool found = false;
    int index = -1;
    int percent = 0;
    int offset = 0;
  };
  // A press and a release this close to a closable tab's reading start close it.
  static constexpr int kCloseMarkWidth = 16;

  // id becomes the object name, so the control is found by its control id.
  explicit NiceTabCtrl(int id, QWidget* parent = nullptr);

  // The label a tab shows: the close mark and blanks around the title.
  static QString Label(const QString& title, bool hasCloseButton);

  // index is held to 0..Count(). The first tab inserted into an empty control becomes current;
  // otherwise the current tab stays the same tab.
  void InsertTab(int index, const QString& title, bool hasCloseButton);
  // Removing the current tab leaves none current: the caller selects the next. A page set with
  // SetPage is hidden and handed back to the caller, who deletes it.
  void RemoveTab(int index);
  int Count() const { return static_cast<int>(tabs_.size()); }
  // -1: no tab. SetCurrent sends no signal; an index outside the tabs selects none.
  int Current() const { return current_; }
  void SetCurrent(int index);

  // Label, title, close button, parameter and page of a tab; empty, false, 0 or null for an index
  // outside the tabs (SetTabParam and SetPage then do nothing).
  QString TabText(int index) const;
  QString TabTitle(int index) const;
  bool HasCloseButton(int index) const;
  quintptr TabParam(int index) const;
  void SetTabParam(int index, quintptr value);
  // Optional: a widget the control keeps in its page area, shown while its tab is current.
  void SetPage(int index, QWidget* page);
  QWidget* Page(int index) const;
  // The area inside the frame where the current page goes: 12 pixels in from the sides and the
  // bottom, and just under the tab row.
  QRect PageRect() const;
  // The tab's rectangle on the row, in widget coordinates.
  QRect TabRect(int index) const;

  Hit HitTest(const QPoint& pos) const;
  // HitTest at the mouse cursor.
  Hit HitTestCursor() const;

  void SetBackgroundColour(const QColor& colour);
  // 0: slanted tabs; 1 and 2: tabs of one fixed width. Anything else is refused (false).
  bool SetMode(int mode);
  int Mode() const { return mode_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // The user pressed another tab, which is now current.
  void CurrentChangedByUser(int index);
  // Press and release landed on the close mark of this tab, which has a close button.
  void CloseRequested(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  struct Tab {
    QString title;
    QString label;
    bool closable = false;
    quintptr param = 0;
    QPointer<QWidget> page;
    int left = 0;  // on the row in reading order: tab 0 starts at 2 from the reading start
    int right = 0;
  };
  // Geometry in reading-order coordinates (x grows from the reading start); the picture is
  // mirrored for right to left only when it is put on the screen.
  int ItemHeight() const;
  int RowBottom() const;
  void Layout();
  void PlacePages();
  bool Mirrored() const { return layoutDirection() == Qt::RightToLeft; }
  // Edges of a tab as drawn: left and top inclusive, right and bottom exclusive.
  struct Box {
    int left, top, right, bottom;
  };
  void DrawShape(QPainter& painter, Box tab, bool selected) const;
  void DrawItem(QPainter& painter, Box text, const QString& label) const;

  std::vector<Tab> tabs_;
  int current_ = -1;
  int mode_ = 0;
  Hit press_;
  QColor selectedTab_{0, 150, 255};
  QColor unselectedTab_{0, 150, 255};
  QColor background_;
  QColor selectedOverride_;  // invalid: none
};

}  // namespace qv
