// The page of a data view.
#include "pages/data_query_dlg.h"

#include <QDir>
#include <atomic>

#include "controls/easy_split.h"
#include "controls/html_view.h"
#include "foundation/config_file.h"
#include "foundation/text_util.h"
#include "pages/data_list_dlg.h"
#include "pages/query_filder_dlg.h"
#include "pages/zoom_page.h"
#include "program/program.h"
#include "qt_text.h"

namespace qv {
namespace {

// Panes of the page: the filter at the start edge, the zoom panel along the bottom of the rest,
// the list filling what remains.
enum Pane { kOuter = 0, kFilter = 1, kRow = 2, kColumn = 3, kList = 4, kZoom = 5 };

uint32_t NextPanelNumber() {
  static std::atomic<uint32_t> next{1};
  return next++;
}

}  // namespace

// ---- page ----

DataQueryDlg::DataQueryDlg(const ViewDef& view, Program& app, const QueryToggles& toggles,
                           QWidget* parent)
    : PageDlg(view, parent), app_(app), toggles_(toggles) {
  page_.Open(app_.config, app_.db, view_);

  split_ = new EasySplit(this);
  split_->SetStackFromBottom(true);
  split_->SetRootStacked(false);
  split_->SetFollowParent(true, true);
  split_->SetMargins(0, 0, 0, 0);
  split_->SetBarColour(QColor(199, 226, 244));
  split_->AddPane(kOuter, EasySplit::kRootId, true);
  split_->AddPane(kRow, kOuter, true);
  split_->AddPane(kFilter, kRow, true);
  split_->AddPane(kColumn, kRow, true);
  split_->AddPane(kZoom, kColumn, true);
  split_->AddPane(kList, kColumn, true);
  const std::string section = LayoutSection();
  split_->SetPaneSize(kFilter, app_.runtime.GetInt(section, "FilterPanelWidth", "200"), 0,
                      2147483647, false);
  split_->SetPaneSize(kZoom, app_.runtime.GetInt(section, "ZoomPanelHeight", "200"), 0, 2147483647,
                      false);

  filter_ = new QueryFilderDlg(page_, app_.picsDir, app_.general.useImmediateFilterAsDefault != 0,
                               split_);
  connect(filter_, &QueryFilderDlg::Applied, this, &DataQueryDlg::RunQuery);
  split_->AttachWindow(kFilter, filter_);
  split_->ShowPane(kFilter, !page_.FilterInputs().empty());

  list_ = new DataListDlg(page_, app_.db, app_.runtime, app_.picsDir,
                          app_.general.useCheckboxes != 0, split_);
  connect(list_, &DataListDlg::CurrentRowChanged, this, [this](int) { ShowZoom(); });
  connect(list_, &DataListDlg::RefreshRequested, this, &DataQueryDlg::Refresh);
  connect(list_, &DataListDlg::ShowAllRequested, this, [this] { SetRestriction(ViewFilter()); });
  filter_->SetKeyHandler([this](QKeyEvent* event) { return list_->HandleKey(event); });
  split_->AttachWindow(kList, list_);

  zoom_ = new HtmlView(split_, 137);
  split_->AttachWindow(kZoom, zoom_);
  zoomFile_ = ZoomPageFileName(app_.tempDir, NextPanelNumber());

  RunQuery();
}

DataQueryDlg::~DataQueryDlg() {
  // The page file of this panel goes with it.
  QDir().remove(ToQ(zoomFile_));
}

std::string DataQueryDlg::LayoutSection() const {
  return Format("TableLayout_%s", page_.Table().name.c_str());
}

void DataQueryDlg::RunQuery() {
  const ViewFilter& filter = page_.View().filter;
  const std::string title = filter.title.empty() ? view_.title : filter.title;
  list_->SetListTitle(ReplaceAll(title, "^", "'"), !filter.title.empty() && !filter.disableShowAll);
  page_.SetToggles(toggles_);
  // The query is built from what the panel shows, also after the page reopened its view.
  filter_->StoreTexts();
  // The list shows the rows and selects the current one; the zoom panel follows.
  list_->RunQuery();
  if (page_.CurrentRow() < 0 && page_.RowCount() > 0) list_->SelectRowid(page_.Rowid(0));
  ShowZoom();
}

void DataQueryDlg::SelectRow(int row) {
  page_.SetCurrentRow(row);
  ShowZoom();
}

void DataQueryDlg::ShowZoom() {
  ZoomPageState state;
  state.zoomZoom = app_.settings.zoomZoom;
  state.titlePrefix = app_.config.GetString(page_.View().tableSection, "HtmlZoomTitlePrefix");
  state.userPicturesFolder = app_.userPicsDir;
  state.programFolder = app_.programDir;
  const ZoomPage zoom =
      BuildZoomPage(page_.Table(), page_.View(), CurrentZoomRow(page_, app_.db), state, {});
  // A page that cannot be written leaves the panel empty; the program goes on.
  if (WriteZoomPageFile(zoomFile_, zoom.html))
    zoom_->Navigate(zoomFile_);
  else
    zoom_->Clear();
}

void DataQueryDlg::Refresh() {
  // List inputs get the items the database holds now.
  filter_->SetUpInputs();
  RunQuery();
}

void DataQueryDlg::SetRestriction(const ViewFilter& filter) {
  PageDlg::SetRestriction(filter);
  page_.Open(app_.config, app_.db, view_);
  RunQuery();
}

void DataQueryDlg::SaveLayout() {
  list_->SaveColumnWidths();
  const std::string section = LayoutSection();
  app_.runtime.SetInt(section, "FilterPanelWidth", split_->GetPaneSize(kFilter));
  app_.runtime.SetInt(section, "ZoomPanelHeight", split_->GetPaneSize(kZoom));
}

}  // namespace qv
