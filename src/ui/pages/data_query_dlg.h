// The page of a data view: the filter panel, the list and the zoom panel of one view, arranged by
// the panel splitter, all thin views of the core's ViewPage.
#pragma once

#include "mainwnd/page_dlg.h"
#include "pages/view_page.h"

namespace qv {

class DataListDlg;
class EasySplit;
class HtmlView;
class Program;
class QueryFilderDlg;

class DataQueryDlg final : public PageDlg {
  Q_OBJECT
 public:
  // toggles: the main window's program-wide toolbar state, read at every query.
  DataQueryDlg(const ViewDef& view, Program& app, const QueryToggles& toggles, QWidget* parent);
  ~DataQueryDlg() override;

  std::string TableName() const override { return page_.Table().name; }
  void Refresh() override;
  void SetRestriction(const ViewFilter& filter) override;
  void SaveLayout() override;
  const ViewPage& Page() const { return page_; }
  // Shows the row of the list in the zoom panel (-1: none).
  void SelectRow(int row);

 private:
  void RunQuery();
  void ShowZoom();
  std::string LayoutSection() const;

  Program& app_;
  const QueryToggles& toggles_;
  ViewPage page_;
  EasySplit* split_;
  QueryFilderDlg* filter_ = nullptr;
  DataListDlg* list_;
  HtmlView* zoom_;
  std::string zoomFile_;
};

}  // namespace qv
