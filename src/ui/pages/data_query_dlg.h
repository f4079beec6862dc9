// The page of a data view: the filter panel, the list and the zoom panel of one view, arranged by
// the panel splitter, all thin views of the core's ViewPage.
#pragma once

#include <QTimer>
#include <functional>
#include <memory>

#include "mainwnd/page_dlg.h"
#include "pages/view_page.h"
#include "records/data_insertion_dlg.h"

namespace qv {

class DataListDlg;
class EasySplit;
class HtmlView;
class PageHost;
class Program;
class QueryFilterDlg;
class ZoomPanel;
struct ZoomLink;

class DataQueryDlg final : public PageDlg {
  Q_OBJECT
 public:
  // toggles: the main window's program-wide toolbar state, read at every query. host: the
  // window holding the pages (null for a page on its own: no sub-table pages, no partner).
  DataQueryDlg(const ViewDef& view, Program& app, const QueryToggles& toggles, PageHost* host,
               QWidget* parent);
  ~DataQueryDlg() override;

  std::string TableName() const override { return page_.Table().name; }
  void Refresh() override;
  void SetRestriction(const ViewFilter& filter) override;
  void ReuseFor(const std::string& viewSection, const ViewFilter& filter) override;
  void SaveLayout() override;
  void DropFile(const std::string& path) override;
  void RedrawZoom() override { ShowZoom(); }
  void DeleteMarked() override;
  void Edit(bool preferences) override;
  void InsertWithBothTables() override;
  // Opens the record form on rowid of the page's table (on its preferences with preferences);
  // the form's result code.
  int OpenRecord(int rowid, bool preferences = false);
  // The record form of this page on rowid (New mode: -1), not yet shown.
  std::unique_ptr<DataInsertionDlg> MakeRecordForm(FormMode mode, int rowid);
  // A new record: the group record of a table that links rows of other pages, else the form.
  void InsertRecord();
  bool KeyDown(int key, bool control) override;
  void DeleteAll(bool wholeTable) override;

  const ViewPage& Page() const { return page_; }
  DataListDlg* List() const { return list_; }
  HtmlView* ZoomView() const { return zoom_; }
  const ZoomPanel& Zoom() const { return *zoomPanel_; }
  // The panel that writes the zoom pages of the printable report (its own page is left alone).
  ZoomPanel& PrintZoom() { return *zoomPanel_; }
  // Shows the row of the list in the zoom panel (-1: none) without touching the list's marks:
  // the page's own work alone, as the benchmarks measure it. Commands go through the list.
  void SelectRow(int row);
  // A link command of the zoom panel; true when it was one of this page's.
  bool ZoomLinkCommand(const ZoomLink& link);
  // Drops the restriction the page was opened with and shows every row again: when the page
  // has a restriction title, or always with showAll.
  void ResetRestriction(bool showAll);
  // Whether a new record may be added here: a table that takes records only from a father row
  // refuses (with its message) on a page not opened as a sub-table.
  bool CheckFatherRow();
  // The list's big title: the restriction's title, else the tab's.
  void Retitle();
  // One tick of the page's timer (tests drive it directly).
  void OnTimer();

 private:
  void RunQuery();
  void ShowZoom();
  void OnCurrentRowChanged();
  std::string LayoutSection() const;
  DataInsertionDlg::Opener FormOpener();
  FormOptions NewFormOptions() const;
  DataQueryDlg* FindDataPage(const std::function<bool(const DataQueryDlg&)>& wanted) const;

  Program& app_;
  const QueryToggles& toggles_;
  PageHost* host_;
  ViewPage page_;
  EasySplit* split_;
  QueryFilterDlg* filter_ = nullptr;
  DataListDlg* list_;
  HtmlView* zoom_;
  std::unique_ptr<ZoomPanel> zoomPanel_;
  QTimer timer_;
  int rowChangeCountdown_ = 0;
  bool showHiddenTwoUsed_ = false;
};

}  // namespace qv
