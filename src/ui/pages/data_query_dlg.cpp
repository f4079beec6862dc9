// The page of a data view.
#include "pages/data_query_dlg.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QKeyEvent>
#include <QUrl>
#include <atomic>

#include "controls/easy_split.h"
#include "controls/html_view.h"
#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/proposals.h"
#include "matchmaking/queries_menu.h"
#include "pages/data_list_dlg.h"
#include "pages/query_filter_dlg.h"
#include "pages/zoom_page.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "qt_text.h"
#include "records/group_record.h"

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
                           PageHost* host, QWidget* parent)
    : PageDlg(view, parent), app_(app), toggles_(toggles), host_(host) {
  page_.Open(app_.config, app_.db, view_);
  showHiddenTwoUsed_ = view_.filter.showHiddenTwo;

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

  filter_ = new QueryFilterDlg(page_, app_.picsDir, app_.general.useImmediateFilterAsDefault != 0,
                               split_);
  connect(filter_, &QueryFilterDlg::Applied, this, &DataQueryDlg::RunQuery);
  split_->AttachWindow(kFilter, filter_);
  split_->ShowPane(kFilter, page_.HasFilter());

  list_ = new DataListDlg(page_, app_.db, app_.runtime, app_.picsDir,
                          app_.general.useCheckboxes != 0, split_);
  connect(list_, &DataListDlg::CurrentRowChanged, this, [this](int) { OnCurrentRowChanged(); });
  // F5 is the window's refresh, which reads every page again unless set to the current one.
  connect(list_, &DataListDlg::RefreshRequested, this, [this] {
    if (host_)
      host_->RunRefreshCommand();
    else
      Refresh();
  });
  connect(list_, &DataListDlg::EditRequested, this, [this](int rowid) { OpenRecord(rowid); });
  connect(list_, &DataListDlg::InsertRequested, this, &DataQueryDlg::InsertRecord);
  connect(list_, &DataListDlg::ShowAllRequested, this, [this] { SetRestriction(ViewFilter()); });
  filter_->SetQueriesHandler([this] {
    QueriesMenuHooks hooks;
    // The persons a query marked: the page shows them under the query's caption.
    hooks.showMarked = [this](const std::string& caption, const std::string& condition) {
      ViewFilter marked;
      marked.title = caption;
      marked.condition = condition;
      SetRestriction(marked);
    };
    RunQueriesButton(app_, this, page_, hooks);
  });
  filter_->SetKeyHandler([this](QKeyEvent* event) { return list_->HandleKey(event); });
  split_->AttachWindow(kList, list_);

  zoom_ = new HtmlView(split_, 137);
  split_->AttachWindow(kZoom, zoom_);
  zoomPanel_ = std::make_unique<ZoomPanel>(app_, NextPanelNumber());
  zoomPanel_->State().titlePrefix =
      app_.config.GetString(page_.View().tableSection, "HtmlZoomTitlePrefix");

  RunQuery();
  list_->ShowSortMark();
  connect(&timer_, &QTimer::timeout, this, &DataQueryDlg::OnTimer);
  timer_.start(100);
}

DataQueryDlg::~DataQueryDlg() = default;

std::string DataQueryDlg::LayoutSection() const {
  return Format("TableLayout_%s", page_.Table().name.c_str());
}

void DataQueryDlg::Retitle() {
  const ViewFilter& filter = page_.View().filter;
  list_->SetListTitle(page_.UpperTitle(), !filter.title.empty() && !filter.disableShowAll);
}

void DataQueryDlg::RunQuery() {
  Retitle();
  page_.SetToggles(toggles_);
  // The query is built from what the panel shows, also after the page reopened its view.
  filter_->StoreTexts();
  // The list shows the rows and selects the current one when it is still listed; with none,
  // nothing is selected (row commands then act on nothing) and the zoom panel is empty.
  list_->RunQuery();
  ShowZoom();
}

void DataQueryDlg::SelectRow(int row) {
  page_.SetCurrentRow(row);
  OnCurrentRowChanged();
}

void DataQueryDlg::OnCurrentRowChanged() {
  // The zoom panel ignores clicks for a moment after a row change: a click meant for the old
  // row's page must not act on the new one. It stays readable meanwhile (not greyed out), so
  // arrowing through the list shows every row as it is.
  rowChangeCountdown_ = 3;
  zoom_->SetIgnoringInput(true);
  ShowZoom();
  if (!host_ || host_->RefreshingForImportance()) return;
  // Restricted pages of sub-tables that follow this row go back to all their rows.
  for (const SubTableDef& sub : page_.View().subTables) {
    if (!sub.clearFilteredOnChange) continue;
    for (int i = 0; i < host_->TabCount(); ++i) {
      auto* other = qobject_cast<DataQueryDlg*>(host_->Page(i));
      if (other && other != this && other->View().viewIndex == sub.viewIndex &&
          !other->Page().View().filter.title.empty())
        other->ResetRestriction(false);
    }
  }
}

void DataQueryDlg::OnTimer() {
  if (rowChangeCountdown_ > 0 && --rowChangeCountdown_ == 0) zoom_->SetIgnoringInput(false);
}

DataQueryDlg* DataQueryDlg::FindDataPage(
    const std::function<bool(const DataQueryDlg&)>& wanted) const {
  if (!host_) return nullptr;
  for (int i = 0; i < host_->TabCount(); ++i) {
    auto* other = qobject_cast<DataQueryDlg*>(host_->Page(i));
    if (other && wanted(*other)) return other;
  }
  return nullptr;
}

void DataQueryDlg::ShowZoom() {
  // The marks measure this row against the wishes of the person shown in the partner view.
  const std::string& partnerView = page_.Table().preferancePairViewName;
  std::optional<std::string> partnerText;
  if (!partnerView.empty()) {
    if (const DataQueryDlg* partner =
            FindDataPage([&](const DataQueryDlg& p) { return p.View().section == partnerView; }))
      partnerText = partner->Zoom().Last().preferenceText;
  }
  zoomPanel_->SetPartnerWishes(partnerText);
  // A page that cannot be written leaves the panel empty; the program goes on.
  if (zoomPanel_->Write(page_))
    zoom_->Navigate(zoomPanel_->File());
  else
    zoom_->Clear();
}

bool DataQueryDlg::ZoomLinkCommand(const ZoomLink& link) {
  if (link.kind == ZoomLink::Kind::OpenSubTable) {
    if (!host_) return true;
    const std::string& partnerTable = page_.Table().preferancePairTableName;
    OpenSubTableLink(app_, *host_, page_, link, [&] {
      // The partner table's pages show the grades the pass just gave.
      for (int i = 0; i < host_->TabCount(); ++i) {
        auto* other = qobject_cast<DataQueryDlg*>(host_->Page(i));
        if (other && other != this && other->TableName() == partnerTable &&
            other->View().viewIndex != link.view)
          other->Refresh();
      }
    });
    return true;
  }
  const ZoomCommand command =
      ApplyZoomLink(app_, *zoomPanel_, page_.Table().name, zoomPanel_->ShownRowid(), link);
  switch (command.action) {
    case ZoomAction::None:
      break;
    case ZoomAction::Redraw:
      ShowZoom();
      break;
    case ZoomAction::RedrawAll:
      if (host_)
        host_->RedrawZoomPanels();
      else
        ShowZoom();
      break;
    case ZoomAction::EditCurrent:
      OpenRecord(page_.CurrentRowid(), zoomPanel_->State().preferencesMode);
      break;
    case ZoomAction::ChoosePicture: {
      const QString file = QFileDialog::getOpenFileName(this, ToQ(command.file), QString(),
                                                        "*.jpg *.JPG *.jpeg *.bmp *.BMP");
      if (file.isEmpty()) break;
      if (const auto path = PathToCp1255(file.toStdString()))
        SetPersonPicture(app_.userPicsDir, page_.Table().name, zoomPanel_->ShownRowid(), *path);
      ShowZoom();
      break;
    }
    case ZoomAction::OpenFile:
      QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(command.file)));
      break;
  }
  return true;
}

void DataQueryDlg::DropFile(const std::string& path) {
  if (!IsPictureFile(path)) return;
  if (DropPersonPicture(app_, page_.Table().name, zoomPanel_->ShownRowid(),
                        zoomPanel_->Last().titleText, path)) {
    zoomPanel_->State().pictureShown = true;
    ShowZoom();
  }
}

void DataQueryDlg::Refresh() {
  const int selected = list_->GetSelectedRowid();
  if (page_.View().filter.showHiddenTwo != showHiddenTwoUsed_) {
    // The hidden columns change: the list builds its columns again from the new definition.
    showHiddenTwoUsed_ = page_.View().filter.showHiddenTwo;
    page_.Open(app_.config, app_.db, view_);
    list_->ResetColumns();
  }
  // List inputs get the items the database holds now; typed values stay.
  filter_->SetUpInputs();
  filter_->StoreTexts();
  Retitle();
  page_.SetToggles(toggles_);
  list_->RunQuery();
  if (page_.SelectedRestrictionRow()) {
    ShowZoom();
    return;
  }
  // The remembered row is current again and in view; one no longer listed leaves none.
  if (selected >= 0) list_->SelectRowid(selected);
  ShowZoom();
}

void DataQueryDlg::SetRestriction(const ViewFilter& filter) {
  PageDlg::SetRestriction(filter);
  page_.Open(app_.config, app_.db, view_);
  if (view_.filter.showHiddenTwo != showHiddenTwoUsed_) {
    // The recommendations show the grade, hidden otherwise: the columns are built again, each
    // with its own width, instead of every width sliding over to its neighbour.
    showHiddenTwoUsed_ = view_.filter.showHiddenTwo;
    list_->ResetColumns();
  }
  RunQuery();
}

void DataQueryDlg::ReuseFor(const std::string& viewSection, const ViewFilter& filter) {
  // The recommended partners come best first though the partners' own page lists them by number.
  page_.TakeOrderOf(viewSection);
  SetRestriction(filter);
  list_->ShowSortMark();
}

void DataQueryDlg::ResetRestriction(bool showAll) {
  if (page_.View().filter.title.empty() && !showAll) return;
  SetRestriction(ViewFilter());
}

bool DataQueryDlg::CheckFatherRow() {
  const std::string& message = page_.Table().disableMessageWhenNotSon;
  if (message.empty() || !page_.View().filter.title.empty()) return true;
  AskUser("הפעולה נכשלה"_he, "%s", message.c_str());
  return false;
}

void DataQueryDlg::Edit(bool preferences) {
  OpenRecord(list_->GetSelectedRowid(), preferences);
}

void DataQueryDlg::InsertWithBothTables() {
  InsertRecord();
}

DataInsertionDlg::Opener DataQueryDlg::FormOpener() {
  DataInsertionDlg::Opener opener;
  opener.list = list_;
  opener.showPerson = [this](const std::string& table, int rowid) {
    DataQueryDlg* page =
        FindDataPage([&](const DataQueryDlg& p) { return p.TableName() == table; });
    if (!page) return;
    host_->SelectPage(page);
    page->List()->SelectRowid(rowid);
  };
  if (page_.Table().name == words::kPairsTable) {
    // The proposal's man or woman already busy in another proposal.
    opener.statusWarning = [this](int rowid, const std::vector<FieldText>& typed) {
      std::string man, woman, status;
      for (const auto& [column, text] : typed) {
        if (EqualsNoCase(column, words::kManIdColumn)) man = text;
        if (EqualsNoCase(column, words::kWomanIdColumn)) woman = text;
        if (EqualsNoCase(column, words::kStatusColumn)) status = text;
      }
      return ProposalStatusWarning(app_.db, rowid, ReadDecimal(man), ReadDecimal(woman), status,
                                   app_.general.alreadyProcessed, app_.general.findSubstringsToo);
    };
  }
  return opener;
}

FormOptions DataQueryDlg::NewFormOptions() const {
  FormOptions options;
  options.matchmaking = app_.general.IsMatchmaking();
  options.creator = app_.creator;
  options.fatherRowid = page_.View().filter.fatherRowid;
  return options;
}

std::unique_ptr<DataInsertionDlg> DataQueryDlg::MakeRecordForm(FormMode mode, int rowid) {
  return std::make_unique<DataInsertionDlg>(app_, page_.Table(), mode, rowid, NewFormOptions(),
                                            FormOpener(), this);
}

int DataQueryDlg::OpenRecord(int rowid, bool preferences) {
  if (rowid < 0 || !page_.HasTable()) return 0;
  const std::unique_ptr<DataInsertionDlg> form = MakeRecordForm(FormMode::Update, rowid);
  if (preferences && form->Layout().preferencesSection >= 0)
    form->SelectSection(form->Layout().preferencesSection);
  form->exec();
  ShowZoom();
  return form->ResultCode();
}

void DataQueryDlg::InsertRecord() {
  if (!page_.HasTable() || !CheckFatherRow()) return;
  const TableDef& table = page_.Table();
  const std::vector<std::string> linked = GroupLinkTables(table);
  if (!linked.empty()) {
    // A group record takes the rows selected in the linked tables' pages.
    std::vector<GroupLink> links;
    for (const std::string& name : linked) {
      GroupLink link;
      link.table = name;
      TableDef other;
      other.Read(app_.config, name, false);
      link.title = other.dispName.empty() ? name : other.dispName;
      for (int i = 0; host_ && i < host_->TabCount(); ++i) {
        auto* page = qobject_cast<DataQueryDlg*>(host_->Page(i));
        if (!page || page->TableName() != name) continue;
        ++link.openPages;
        if (page->Page().CurrentRowid() >= 0) {
          ++link.selectedPages;
          link.rowid = page->Page().CurrentRowid();
        }
      }
      links.push_back(link);
    }
    if (const int rowid = CreateGroupRecord(app_.db, table, links, app_.creator); rowid > 0) {
      list_->RefreshRow(rowid);
      ShowZoom();
    }
    return;
  }
  MakeRecordForm(FormMode::New, -1)->exec();
  ShowZoom();
}

bool DataQueryDlg::KeyDown(int key, bool control) {
  QKeyEvent event(QEvent::KeyPress, key, control ? Qt::ControlModifier : Qt::NoModifier);
  return list_->HandleKey(&event);
}

void DataQueryDlg::DeleteMarked() {
  list_->DeleteRows();
}

void DataQueryDlg::DeleteAll(bool wholeTable) {
  list_->DeleteAll(wholeTable);
}

void DataQueryDlg::SaveLayout() {
  list_->SaveColumnWidths();
  const std::string section = LayoutSection();
  app_.runtime.SetInt(section, "FilterPanelWidth", split_->GetPaneSize(kFilter));
  app_.runtime.SetInt(section, "ZoomPanelHeight", split_->GetPaneSize(kZoom));
}

}  // namespace qv
