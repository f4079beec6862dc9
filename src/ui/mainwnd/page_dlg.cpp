// The base of every tab page.
#include "mainwnd/page_dlg.h"

#include <QLabel>
#include <QVBoxLayout>

#include "mainwnd/what_to_do_dlg.h"

namespace qv {

PageDlg::PageDlg(const ViewDef& view, QWidget* parent) : QWidget(parent), view_(view) {
  setLayoutDirection(Qt::RightToLeft);
  // A view with an empty section gets the object name "page", so no page is left without a name.
  setObjectName(QString::fromStdString(view.section.empty() ? "page" : view.section));
}

PlaceholderPage::PlaceholderPage(const ViewDef& view, const QString& text, QWidget* parent)
    : PageDlg(view, parent) {
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(text, this);
  label->setObjectName("PageText");
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  // Four points are added to the label's own size, whatever the style gives it.
  font.setPointSize(font.pointSize() + 4);
  label->setFont(font);
  layout->addWidget(label);
}

WhatToDoPage::WhatToDoPage(const ViewDef& view, Program& app, MenuHost& host, QWidget* parent)
    : PageDlg(view, parent) {
  auto* layout = new QVBoxLayout(this);
  // With zero margins the what-to-do dialog fills the whole tab; as a child of this page it is
  // destroyed with the tab.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new WhatToDoDlg(app, host, this));
}

}  // namespace qv
