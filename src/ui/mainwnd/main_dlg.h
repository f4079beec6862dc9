// The program's one top-level window: the toolbar, the tabs of the open pages, the program-wide
// view toggles and the 100 ms timer.
#pragma once

#include <QAbstractButton>
#include <QMainWindow>
#include <QTimer>
#include <map>
#include <vector>

#include "mainwnd/page_dlg.h"
#include "pages/view_query.h"
#include "program/what_to_do.h"
#include "schema/view_def.h"

namespace qv {

class NiceTabCtrl;
class PageDlg;
class Program;
class XButton;

class MainDlg : public QMainWindow, public PageHost, public MenuHost {
  Q_OBJECT
 public:
  explicit MainDlg(Program& app, QWidget* parent = nullptr);
  ~MainDlg() override;

  // ViewHost: what opening a view needs of the main window.
  bool SelectOpenView(int viewIndex, const ViewFilter* filter) override;
  bool SelectSqlConsole() override;
  void CreatePage(const ViewDef& view) override;

  // The view is opened by the next timer tick (the what-to-do page's links).
  void RequestOpenView(int viewIndex) override { requestedView_ = viewIndex; }
  void SelectTab(int index);
  void ClosePage(int index);
  void RefreshAll();
  int CurrentTab() const;
  // PageHost.
  int TabCount() const override { return static_cast<int>(pages_.size()); }
  PageDlg* Page(int index) const override;
  bool RefreshingForImportance() const override { return refreshingForImportance_; }
  void RedrawZoomPanels() override;
  void SelectPage(PageDlg* page) override;
  void RunRefreshCommand() override { OnButton(1026, false); }
  const QueryToggles& Toggles() const { return toggles_; }
  // A toolbar button by its id (1023, 1043, ...).
  QAbstractButton* Button(int id) const;
  // One tick of the timer (tests drive it directly).
  void OnTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Escape and F6 reach the main window before any page or control sees them.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildToolbar();
  void LayOut();
  void UpdateTitle();
  void EnsureWhatToDoTab();
  void OnButton(int id, bool checked);
  void ShowAbout();
  PageDlg* CurrentPage() const;
  // A link command of a zoom panel, for the current tab's page; true when it was one.
  bool ZoomLinkCommand(std::string_view command);
  PageDlg* CurrentDataPage(const char* refusal) const;

  Program& app_;
  NiceTabCtrl* tabs_;
  std::vector<PageDlg*> pages_;  // in tab order
  std::map<int, XButton*> buttons_;
  QTimer timer_;
  QueryToggles toggles_;
  int requestedView_ = -1;
  bool opening_ = false;
  int ticks_ = 0;
  bool vertical_ = true;
  bool refreshingForImportance_ = false;
};

}  // namespace qv
