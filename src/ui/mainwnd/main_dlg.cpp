// The program's one top-level window.
#include "mainwnd/main_dlg.h"

#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>

#include "controls/tab_ctrl.h"
#include "controls/x_button.h"
#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/backup_commands.h"
#include "maintenance/maint_menu.h"
#include "mainwnd/page_dlg.h"
#include "mainwnd/what_to_do_dlg.h"
#include "matchmaking/recommend_settings_dlg.h"
#include "pages/data_query_dlg.h"
#include "pages/sql_dlg.h"
#include "pages/zoom_page.h"
#include "program/main_window_rules.h"
#include "program/page_links.h"
#include "program/program.h"
#include "qt_text.h"
#include "records/set_date_dlg.h"
#include "reports/create_report.h"
#include "reports/reports_dlg.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// The timer's period. OnTimer counts ticks, so 100 ticks give ten seconds between RefreshToday
// calls and 600 ticks give one minute between malloc_trim calls.
constexpr int kTimerMs = 100;
// What a window manager's title bar and frame add above the window, kept free of the screen's
// edge when the window is placed.
constexpr int kTitleBarAllowance = 30;

// Reads whether Control is down at the moment of the call, because SelectOpenView has no key event
// of its own to consult.
bool ControlHeld() {
  return UI().IsKeyDown(Key::Control);
}

}  // namespace

// LayOut, which SelectTab runs, reads both tabs_ and buttons_. So the tab control and the toolbar
// are built before the start pages are created and any tab is selected.
MainDlg::MainDlg(Program& app, QWidget* parent) : QMainWindow(parent), app_(app) {
  setObjectName("102");
  setLayoutDirection(Qt::RightToLeft);
  setAcceptDrops(true);
  setWindowIcon(QIcon(ToQ(app_.picsDir) + "/quorvane.png"));
  const Rgb bg = app_.BackgroundColour();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(bg.r, bg.g, bg.b));
  setPalette(palette);
  setAutoFillBackground(true);

  auto* central = new QWidget(this);
  setCentralWidget(central);
  tabs_ = new NiceTabCtrl(1000, central);
  tabs_->SetBackgroundColour(QColor(bg.r, bg.g, bg.b));
  // Only changes the user makes arrive here. SelectTab applies the index again and lays the window
  // out once more.
  connect(tabs_, &NiceTabCtrl::CurrentChangedByUser, this, [this](int index) {
    SelectTab(index);
    // With the marks on, a page chosen by the user marks its row by the partner's wishes now.
    if (app_.preferenceMarks)
      if (PageDlg* page = Page(index)) page->RedrawZoom();
  });
  // ClosePage itself refuses tabs that have no close button, so this signal needs no check of its
  // own.
  connect(tabs_, &NiceTabCtrl::CloseRequested, this, &MainDlg::ClosePage);

  // Where the data lives, for the user who looks for the file.
  auto* dataFolder = new QLabel(ToQ("תיקיית הנתונים: "_he) + Ltr(ToQ(app_.dataDir)), this);
  dataFolder->setObjectName("DataFolder");
  dataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The prefix tells whether the database opened. The name is shown in both cases, so the user can
  // see which database failed.
  auto* database =
      new QLabel(ToQ(app_.db.IsOpen() ? "בסיס הנתונים: "_he : "בסיס הנתונים לא נפתח: "_he) +
                     Ltr(ToQ(app_.DatabaseName())),
                 this);
  database->setObjectName("Database");
  statusBar()->addWidget(dataFolder);
  statusBar()->addWidget(database);

  auto* about = new QAction(ToQ("אודות Quorvane..."_he), this);
  about->setShortcut(Qt::Key_F1);
  connect(about, &QAction::triggered, this, &MainDlg::ShowAbout);
  addAction(about);
  // Until the maintenance menu holds it, the recommendation settings sit beside About.
  auto* recommend = new QAction(ToQ("הגדרות המלצה..."_he), this);
  recommend->setObjectName("RecommendSettings");
  connect(recommend, &QAction::triggered, this, [this] {
    // Modal and on the stack: the dialog is gone once exec returns.
    RecommendSettingsDlg dialog(app_, this);
    dialog.exec();
  });
  addAction(recommend);
  if (app_.debugMode) {
    auto* forceDate = new QAction("ForceDate for debug...", this);
    forceDate->setObjectName("DebugForceDate");
    connect(forceDate, &QAction::triggered, this, [this] {
      // Modeless and deleted by Qt when closed. Each trigger makes a new dialog, so several can be
      // open at once.
      auto* dialog = new DebugForceDateDlg(this);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->show();
    });
    addAction(forceDate);
  }
  // Right-clicking the window shows the actions added above as its menu: About, the recommendation
  // settings and, in debug mode, ForceDate.
  setContextMenuPolicy(Qt::ActionsContextMenu);

  // Set before any LayOut, so the first layout already uses the saved orientation.
  vertical_ = app_.settings.verticalMenu != 0;
  BuildToolbar();
  // The first window opens at a size the screen can show, and a placement saved on a larger or
  // another monitor comes back onto this one.
  const Rect& saved = app_.settings.location;
  // With no screen, a rect at the origin of the default size stands in. The QRect becomes
  // left/top/right/bottom with exclusive right and bottom, so (0,0,1920x1040) becomes
  // {0,0,1920,1040}.
  const QRect free = screen() ? screen()->availableGeometry() : QRect(0, 0, 1100, 720);
  const Rect placed = FirstWindowPlacement(
      saved, 1100, 720,
      {free.left(), free.top(), free.left() + free.width(), free.top() + free.height()},
      kTitleBarAllowance);
  // Converts the placement's exclusive right and bottom back into a width and a height.
  setGeometry(placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
  // The maximized flag is honoured only when the saved rectangle has a positive width and height.
  // A zero location therefore opens normal-sized.
  if (saved.left < saved.right && saved.top < saved.bottom && app_.settings.maximized)
    setWindowState(Qt::WindowMaximized);
  UpdateTitle();

  // Installed on the whole application, so Escape and F6 are seen here even while a child control
  // has focus.
  qApp->installEventFilter(this);
  // The zoom panels' commands reach the current tab's page.
  SetLinkHandler(LinkHandlerSlot::Zoom,
                 [this](std::string_view command) { return ZoomLinkCommand(command); });
  connect(&timer_, &QTimer::timeout, this, &MainDlg::OnTimer);
  timer_.start(kTimerMs);

  // The pages of the start: the what-to-do tab last, an SQL console when asked for, then the
  // views the configuration opens at once.
  EnsureWhatToDoTab();
  // Only the first view of Type 1 whose OpenView succeeds is opened. The loop stops as soon as one
  // does.
  bool console = false;
  if (app_.general.addSqlPageAtStart) {
    for (int i = 0; i < ViewCount(app_.config) && !console; ++i)
      if (app_.config.GetInt(Format("View_%d", i), "Type", "0") == 1)
        console = OpenView(app_.config, *this, i, nullptr, 2, {});
  }
  AutoLoadViews(app_.config, *this);
  // When a console was opened at start, tab 1 is selected; otherwise tab 0 is.
  SelectTab(console && TabCount() > 1 ? 1 : 0);
}

// The handler's lambda captures this, so it is cleared before the window goes away.
MainDlg::~MainDlg() {
  SetLinkHandler(LinkHandlerSlot::Zoom, {});
}

// An unparsable command returns false. A parsed command that reaches a page other than a data
// query is still consumed (returns true); only EditCurrent warns the user about it.
bool MainDlg::ZoomLinkCommand(std::string_view command) {
  const std::optional<ZoomLink> link = ParseZoomLink(command);
  if (!link) return false;
  auto* page = qobject_cast<DataQueryDlg*>(CurrentPage());
  if (!page) {
    if (link->kind == ZoomLink::Kind::EditCurrent)
      AskUser("שים לב"_he, "%s", std::string("פעולה זו - אינה אפשרית בדף הנבחר"_he).c_str());
    return true;
  }
  return page->ZoomLinkCommand(*link);
}

// A page that is not among pages_ is ignored.
void MainDlg::SelectPage(PageDlg* page) {
  const auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it != pages_.end()) SelectTab(static_cast<int>(it - pages_.begin()));
}

void MainDlg::RedrawZoomPanels() {
  for (PageDlg* page : pages_) page->RedrawZoom();
}

// ---- toolbar ----

void MainDlg::BuildToolbar() {
  // The buttons are children of the central widget, not of a Qt layout. LayOut places them by
  // hand.
  QWidget* central = centralWidget();
  const QString pics = ToQ(app_.picsDir) + "/";
  for (const ToolButtonDef& def : ToolbarButtons()) {
    // A button with a picture shows the picture alone; its caption stays its accessible name.
    auto* button =
        new XButton(def.id, *def.picture ? QString() : QString::fromUtf8(def.caption), central);
    button->setAccessibleName(QString::fromUtf8(def.caption));
    if (*def.picture) {
      // Three faces, normal, hover and pressed; the importance buttons have one of their own.
      ButtonSkin skin;
      skin.background =
          IsImportanceButton(def.id)
              ? std::array<QString, 3>{pics + "bg333.bmp", pics + "bg333.bmp", pics + "bg333.bmp"}
              : std::array<QString, 3>{pics + "bg1.bmp", pics + "bg2.bmp", pics + "bg3.bmp"};
      button->SetPicture(pics + def.picture, skin);
    }
    button->SetTooltip(ToQ(def.tooltip));
    if (def.kind == ToolButtonKind::Check) button->SetCheckMode();
    // 1081 is the button OnButton uses for the preference marks. It shows only when the general
    // settings ask for it.
    const bool hidden = def.hidden || (def.id == 1081 && !app_.general.addThinkAboutMeButton);
    button->setVisible(!hidden);
    // The button's state is read after the click, so OnButton receives the new checked state.
    connect(button, &XButton::Command, this,
            [this, button](int id) { OnButton(id, button->IsChecked()); });
    // Keyed by id. A repeated id would leave only the last button with that id reachable.
    buttons_[def.id] = button;
  }
  // 1043, 1044 and 1047 behave as one radio group in OnButton. The start state checks 1043 and
  // sets the mode to "1" to match.
  buttons_[1043]->SetCheck(true);  // importance "1" at start
  // Checked means Hebrew dates are off: OnButton maps checked to hebrewDate 0.
  buttons_[1041]->SetCheck(app_.settings.hebrewDate == 0);
  toggles_.importanceMode = "1";
}

// Uses find rather than operator[], so an unknown id returns null instead of inserting an entry.
QAbstractButton* MainDlg::Button(int id) const {
  const auto it = buttons_.find(id);
  return it == buttons_.end() ? nullptr : it->second;
}

void MainDlg::LayOut() {
  QWidget* central = centralWidget();
  std::vector<int> visible;
  for (const ToolButtonDef& def : ToolbarButtons())
    if (!buttons_[def.id]->isHidden()) visible.push_back(def.id);
  const std::vector<ButtonRect> rects =
      ToolbarLayout(visible, vertical_, central->width(), central->height());
  for (const ButtonRect& r : rects) buttons_[r.id]->setGeometry(r.x, r.y, r.width, r.height);
  // The tab area's margins depend on how many lines the toolbar wraps into, which is counted from
  // the rects.
  const PageArea m = TabAreaMargins(vertical_, ToolbarLines(rects, vertical_));
  tabs_->setGeometry(m.left, m.top, central->width() - m.left - m.right,
                     central->height() - m.top - m.bottom);
}

void MainDlg::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  LayOut();
}

void MainDlg::UpdateTitle() {
  const QString title = ToQ(app_.WindowTitle());
  // Compared first, so an unchanged title is not set again.
  if (windowTitle() != title) setWindowTitle(title);
}

void MainDlg::OnButton(int id, bool checked) {
  static constexpr std::string_view kNotHere = "פעולה זו - אינה אפשרית בדף הנבחר"_he;
  switch (id) {
    // With the setting on, only the current data page refreshes, and silently when there is none.
    // Otherwise every page refreshes and malloc_trim(0) hands freed heap back to the system.
    case 1026:  // Refresh
      if (app_.general.refreshOnlyCurrentViewWhenPressRefresh) {
        if (PageDlg* page = CurrentDataPage(nullptr)) page->Refresh();
      } else {
        RefreshAll();
        malloc_trim(0);
      }
      break;
    case 1025:
      if (PageDlg* page = CurrentDataPage(kNotHere.data())) page->Edit(false);
      break;
    case 1018:
      if (PageDlg* page =
              CurrentDataPage(std::string("פעולת הכנסת מידע - אינה אפשרית בדף הנבחר"_he).c_str()))
        page->InsertWithBothTables();
      break;
    case 1020:
      if (PageDlg* page =
              CurrentDataPage(std::string("פעולת מחיקה - אינה אפשרית בדף הנבחר"_he).c_str()))
        page->DeleteMarked();
      break;
    case 1040:
      toggles_.sortByStar = checked;
      // Goes through the Refresh button's case, so the refresh-only-current setting applies here
      // too.
      OnButton(1026, false);
      break;
    case 1041:
      app_.settings.hebrewDate = checked ? 0 : 1;
      SetShowHebrewDates(!checked);
      OnButton(1026, false);
      // Saved at once, unlike the toolbar orientation, which is saved only when the window closes.
      app_.SaveRuntimeSettings();
      break;
    case 1043:
    case 1044:
    case 1047:
      // Checks the pressed button and unchecks the other two, keeping exactly one checked.
      for (const int other : {1043, 1044, 1047}) buttons_[other]->SetCheck(other == id);
      toggles_.importanceMode = std::string(ImportanceModeOf(id));
      // The flag is true only during this RefreshAll, so pages can ask RefreshingForImportance()
      // to tell this refresh from others.
      refreshingForImportance_ = true;
      RefreshAll();
      refreshingForImportance_ = false;
      break;
    case 1042:
      toggles_.showAlarms = checked;
      RefreshAll();
      break;
    case 1024:
      // Selects the last tab, where the what-to-do page is kept.
      SelectTab(TabCount() - 1);
      break;
    case 1027:
      vertical_ = !vertical_;
      app_.settings.verticalMenu = vertical_ ? 1 : 0;
      LayOut();
      break;
    case 1021:
      CreateAllTables(app_.config, app_.db);
      break;
    case 1022:
      FullBackup(*this, app_);
      break;
    case 1029:
      ExternalBackupToFile(*this, app_);
      break;
    case 1081:
      app_.preferenceMarks = checked;
      if (PageDlg* page = CurrentPage()) page->RedrawZoom();
      break;
    case 1023:
      RunMaintenanceMenu(*this, app_);
      break;
    default:
      // Any id other than 1085 that reaches the default does nothing.
      if (id == 1085) CreateReport(app_, *this, CurrentPage(), this);
      break;
  }
}

// ---- pages ----

PageDlg* MainDlg::Page(int index) const {
  // Out-of-range indices, including -1 when no tab is current, give null.
  return index >= 0 && index < TabCount() ? pages_[static_cast<std::size_t>(index)] : nullptr;
}

PageDlg* MainDlg::CurrentPage() const {
  return Page(CurrentTab());
}

// A null refusal means a non-data page is skipped without a message.
PageDlg* MainDlg::CurrentDataPage(const char* refusal) const {
  PageDlg* page = CurrentPage();
  if (page && page->Kind() == PageKind::DataView) return page;
  if (refusal) AskUser("שים לב"_he, "%s", refusal);
  return nullptr;
}

void MainDlg::EnsureWhatToDoTab() {
  // Only the last tab is checked. A what-to-do page is created unless the last tab already is one.
  if (!pages_.empty() && pages_.back()->Kind() == PageKind::WhatToDo) return;
  ViewDef view;
  view.kind = PageKind::WhatToDo;
  view.title = "דף חדש"_he;
  view.hasCloseButton = false;
  view.makesPage = true;
  CreatePage(view);
}

void MainDlg::CreatePage(const ViewDef& view) {
  // Creating the what-to-do page calls back into CreatePage with kind WhatToDo, which does not
  // recurse further. It runs first, so the TabCount used for the position counts it.
  if (view.kind != PageKind::WhatToDo) EnsureWhatToDoTab();
  const int position = TabInsertPosition(view.kind, TabCount());
  PageDlg* page = nullptr;
  // A view that makes no page falls through to the placeholder.
  switch (view.makesPage ? view.kind : PageKind::None) {
    case PageKind::DataView:
      page = new DataQueryDlg(view, app_, toggles_, this, tabs_);
      break;
    case PageKind::WhatToDo:
      page = new WhatToDoPage(view, app_, *this, tabs_);
      break;
    case PageKind::SqlConsole:
      page = new SQLDialog(view, app_, tabs_);
      break;
    case PageKind::Reports:
    case PageKind::PrintReport:
      page = new ReportsDlg(view, app_, tabs_);
      break;
    default:
      page = new PlaceholderPage(view, QString(), tabs_);  // a tab without a page
      break;
  }
  // pages_ and the tab control are inserted at the same position, keeping each page's index equal
  // to its tab's index.
  pages_.insert(pages_.begin() + position, page);
  tabs_->InsertTab(position, ToQ(view.title), view.hasCloseButton);
  tabs_->SetPage(position, page);
  // A page the user opened comes to the front, whatever its kind: a reports page or console
  // left behind the menu would look as if the link had done nothing. Only the menu page itself,
  // which goes last, leaves the current tab where it is.
  if (view.kind != PageKind::WhatToDo) {
    SelectTab(position);
    if (view.kind == PageKind::DataView) page->setFocus();
  } else {
    // Selects the current tab again just to lay out, or tab 0 when there was none, as for the very
    // first tab.
    SelectTab(CurrentTab() < 0 ? 0 : CurrentTab());
  }
}

bool MainDlg::SelectOpenView(int viewIndex, const ViewFilter* filter) {
  std::vector<TabInfo> tabs;
  for (const PageDlg* page : pages_)
    tabs.push_back({page->Kind(), page->View().section, page->TableName()});
  // Builds a snapshot of each tab's kind, section and table so FindOpenTab can choose a tab to
  // reuse; -1 means none fits.
  const int index = FindOpenTab(tabs, app_.config, viewIndex,
                                app_.general.loadEveryPageOneTimeOnly != 0, ControlHeld());
  if (index < 0) return false;
  PageDlg* page = Page(index);
  page->ReuseFor(Format("View_%d", viewIndex), filter ? *filter : ViewFilter());
  // Only pages other than data views get an explicit Refresh here.
  if (page->Kind() != PageKind::DataView) page->Refresh();
  SelectTab(index);
  return true;
}

bool MainDlg::SelectSqlConsole() {
  for (int i = 0; i < TabCount(); ++i) {
    // The first console tab wins.
    if (Page(i)->Kind() == PageKind::SqlConsole) {
      SelectTab(i);
      return true;
    }
  }
  return false;
}

int MainDlg::CurrentTab() const {
  return tabs_->Current();
}

void MainDlg::SelectTab(int index) {
  if (index < 0 || index >= TabCount()) return;
  tabs_->SetCurrent(index);
  // Lays out again on every selection, including re-selecting the current tab.
  LayOut();
}

void MainDlg::ClosePage(int index) {
  PageDlg* page = Page(index);
  // Tabs made without a close button, like the what-to-do page, cannot be closed.
  if (!page || !tabs_->HasCloseButton(index)) return;
  pages_.erase(pages_.begin() + index);
  tabs_->RemoveTab(index);
  // Closing index 3 of four tabs leaves three, so tab 2 is selected; closing a middle tab selects
  // the tab that slid into its place.
  SelectTab(std::min(index, TabCount() - 1));
  page->OnClose();
  // Deletion is deferred because the close request may come from within the page's own event
  // handling.
  page->deleteLater();
}

void MainDlg::RefreshAll() {
  for (PageDlg* page : pages_) page->Refresh();
}

// ---- timer, keys, files, closing ----

void MainDlg::OnTimer() {
  ++ticks_;
  if (requestedView_ >= 0 && !opening_) {
    const int view = requestedView_;
    // Cleared before opening, so a request made while the view opens waits for a later tick.
    // opening_ keeps a tick that fires during OpenView from starting a second open.
    requestedView_ = -1;
    opening_ = true;
    WaitCursor wait;
    OpenView(app_.config, *this, view, nullptr, 2, {});
    opening_ = false;
  }
  // Every 100 ticks (ten seconds), or on every tick while a forced date is active.
  if (ticks_ % 100 == 0 || GetForcedDate().active) RefreshToday();
  if (ticks_ % 600 == 0) malloc_trim(0);
}

void MainDlg::keyPressEvent(QKeyEvent* event) {
  // Passed to NextTab for F6 and to the data page's KeyDown.
  const bool control = event->modifiers() & Qt::ControlModifier;
  if (event->key() == Qt::Key_Escape) {
    event->accept();  // the window does not close on Escape
  } else if (event->key() == Qt::Key_F6) {
    SelectTab(NextTab(CurrentTab(), TabCount(), control));
  } else if (PageDlg* page = CurrentDataPage(nullptr);
             page && page->KeyDown(event->key(), control)) {
    event->accept();
  } else {
    QMainWindow::keyPressEvent(event);
  }
}

bool MainDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_F6) {
      keyPressEvent(key);
      // Handled here and stopped, so no child control acts on these keys.
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainDlg::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainDlg::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    const QString path = url.toLocalFile();
    // Non-local URLs give an empty path and are skipped, as are paths longer than 512 characters.
    if (path.isEmpty() || path.size() > 512) continue;
    // A path that cannot be converted is skipped. Each remaining file goes to the current page,
    // and with no page nothing happens.
    if (const auto cp = PathToCp1255(path.toStdString()); cp && CurrentPage())
      CurrentPage()->DropFile(*cp);
  }
  event->acceptProposedAction();
}

void MainDlg::ShowAbout() {
  QMessageBox box(QMessageBox::Information, ToQ("אודות Quorvane"_he),
                  ToQ(app_.general.displayProjectName) + "\n" + "Quorvane " + QV_VERSION + "\n\n" +
                      ToQ("תיקיית הנתונים: "_he) + Ltr(ToQ(app_.dataDir)),
                  QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);  // the project's name is the user's text
  box.setLayoutDirection(Qt::RightToLeft);
  box.exec();
}

void MainDlg::closeEvent(QCloseEvent* event) {
  // normalGeometry keeps the restored size even when the window is maximized. It is stored with
  // exclusive right and bottom, as the constructor reads it back.
  const QRect g = normalGeometry();
  app_.settings.location = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  app_.settings.maximized = isMaximized() ? 1 : 0;
  app_.settings.verticalMenu = vertical_ ? 1 : 0;
  app_.SaveRuntimeSettings();
  // Closing is never refused.
  event->accept();
}

}  // namespace qv
