// The what-to-do and home pages.
#include "mainwnd/what_to_do_dlg.h"

#include <QResizeEvent>
#include <QStyle>
#include <algorithm>

#include "controls/html_view.h"
#include "program/program.h"

namespace qv {

// The colour of the menu page's own background, so that no other colour shows around it.
static const QColor kMenuBackground(242, 249, 255);

WhatToDoDlg::WhatToDoDlg(Program& app, MenuHost& host, QWidget* parent)
    : QWidget(parent), app_(app), registration_(host), view_(new HtmlView(this, kViewId)) {
  setObjectName("133");
  setLayoutDirection(Qt::RightToLeft);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, kMenuBackground);
  palette.setColor(QPalette::Base, kMenuBackground);
  setPalette(palette);
  setAutoFillBackground(true);

  ReloadMenu();
  laidOut_ = true;
  PlaceView();
  connect(&timer_, &QTimer::timeout, this, &WhatToDoDlg::Tick);
  timer_.start(100);
}

void WhatToDoDlg::ReloadMenu() {
  if (WriteMenuPage(app_))
    view_->Navigate(MenuPagePath(app_));
  else
    view_->Clear();
}

void WhatToDoDlg::PlaceView() {
  // The view reaches one pixel past the right edge and leaves a strip at the bottom.
  view_->setGeometry(0, 0, width() + 1, std::max(0, height() - 11));
  reloadCountdown_ = 2;
}

void WhatToDoDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (laidOut_) PlaceView();
}

void WhatToDoDlg::Tick() {
  if (reloadCountdown_ == 0) return;
  if (--reloadCountdown_ == 0) view_->Reload();
}

// Where the label stands, in pixels of the dialog's 8-point font, counted from the right.
static const QRect kHomeLabel(62, 52, 92, 23);

Home2Dlg::Home2Dlg(QWidget* parent) : QWidget(parent), label_(new QLabel("HOME", this)) {
  setObjectName("132");
  setLayoutDirection(Qt::RightToLeft);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  setAutoFillBackground(true);
  label_->setGeometry(QStyle::visualRect(Qt::RightToLeft, rect(), kHomeLabel));
}

void Home2Dlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  label_->setGeometry(QStyle::visualRect(Qt::RightToLeft, rect(), kHomeLabel));
}

}  // namespace qv
