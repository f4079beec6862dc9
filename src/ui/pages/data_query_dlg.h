// The page of a data view: the view's rows through the core's ViewPage.
#pragma once

#include <QLabel>

#include "mainwnd/page_dlg.h"
#include "pages/view_page.h"

namespace qv {

class ConfigFile;
class Dbase;

class DataQueryDlg final : public PageDlg {
  Q_OBJECT
 public:
  // toggles: the main window's program-wide toolbar state, read at every query.
  DataQueryDlg(const ViewDef& view, const ConfigFile& config, Dbase& db,
               const QueryToggles& toggles, QWidget* parent);

  std::string TableName() const override { return page_.Table().name; }
  void Refresh() override;
  void SetRestriction(const ViewFilter& filter) override;
  const ViewPage& Page() const { return page_; }

 private:
  void RunQuery();

  const ConfigFile& config_;
  Dbase& db_;
  const QueryToggles& toggles_;
  ViewPage page_;
  QLabel* title_;
  QLabel* count_;
};

}  // namespace qv
