// The page of a data view.
#include "pages/data_query_dlg.h"

#include <QVBoxLayout>

#include "foundation/text_util.h"
#include "qt_text.h"

namespace qv {

DataQueryDlg::DataQueryDlg(const ViewDef& view, const ConfigFile& config, Dbase& db,
                           const QueryToggles& toggles, QWidget* parent)
    : PageDlg(view, parent), config_(config), db_(db), toggles_(toggles) {
  auto* layout = new QVBoxLayout(this);
  title_ = new QLabel(this);
  title_->setObjectName("ListTitle");
  QFont big = title_->font();
  big.setPointSize(big.pointSize() + 8);
  title_->setFont(big);
  count_ = new QLabel(this);
  count_->setObjectName("RowCount");
  for (QLabel* label : {title_, count_}) {
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
  }
  layout->addStretch();
  page_.Open(config_, db_, view_);
  RunQuery();
}

void DataQueryDlg::RunQuery() {
  const ViewFilter& filter = page_.View().filter;
  title_->setText(ToQ(ReplaceAll(filter.title.empty() ? view_.title : filter.title, "^", "'")));
  page_.SetToggles(toggles_);
  if (!page_.HasTable()) {
    count_->setText(ToQ("לתצוגה זו לא הוגדרה טבלה"_he));
  } else if (!page_.RunQuery()) {
    count_->setText(ToQ("השאילתה נכשלה: "_he) + ToQ(page_.LastError()));
  } else {
    count_->setText(QString::number(page_.RowCount()) + " " + ToQ("שורות"_he));
  }
}

void DataQueryDlg::Refresh() {
  RunQuery();
}

void DataQueryDlg::SetRestriction(const ViewFilter& filter) {
  PageDlg::SetRestriction(filter);
  page_.Open(config_, db_, view_);
  RunQuery();
}

}  // namespace qv
