// The base of every tab page: the operations the main window routes to the current page.
#pragma once

#include <QWidget>
#include <string>

#include "schema/view_def.h"

namespace qv {

class MenuHost;
class Program;

class PageDlg : public QWidget {
  Q_OBJECT
 public:
  PageDlg(const ViewDef& view, QWidget* parent);

  PageKind Kind() const { return view_.kind; }
  const ViewDef& View() const { return view_; }
  // The table a data-view page shows (empty for other pages): the main window reuses tabs by it.
  virtual std::string TableName() const { return {}; }

  // The page is being closed.
  virtual void OnClose() {}
  // Runs the page's query again.
  virtual void Refresh() {}
  // Gives the page a new restriction (a fresh one when reopened without one) and its title.
  virtual void SetRestriction(const ViewFilter& filter) { view_.filter = filter; }
  // The page, already open, is chosen to show the view of section viewSection with filter: it
  // takes the restriction, and a data view also that view's order.
  virtual void ReuseFor(const std::string& /*viewSection*/, const ViewFilter& filter) {
    SetRestriction(filter);
  }
  // Stores column widths and panel sizes in the runtime settings.
  virtual void SaveLayout() {}
  virtual void DeleteAll(bool /*wholeTable*/) {}
  virtual void InsertWithBothTables() {}
  virtual void DeleteMarked() {}
  virtual void Edit(bool /*flag*/) {}
  // A key the main window did not take; true when the page handled it.
  virtual bool KeyDown(int /*key*/, bool /*control*/) { return false; }
  // A file dropped on the main window (a person's picture on a data-view page).
  virtual void DropFile(const std::string& /*path*/) {}
  // Writes and shows the zoom panel again (data-view pages).
  virtual void RedrawZoom() {}

 protected:
  ViewDef view_;
};

// What a page needs of the window that holds the pages.
class PageHost : public ViewHost {
 public:
  virtual int TabCount() const = 0;
  virtual PageDlg* Page(int index) const = 0;
  // The pages are being refreshed for a change of the importance mode.
  virtual bool RefreshingForImportance() const = 0;
  // Every page shows its zoom panel again (the zoom size changed).
  virtual void RedrawZoomPanels() = 0;
  // Brings the tab of page to the front.
  virtual void SelectPage(PageDlg* page) = 0;
  // The window's refresh command, as its button runs it.
  virtual void RunRefreshCommand() = 0;
};

// A page of a kind whose window arrives later, or a tab without a page: its title and a word
// on what it will show.
class PlaceholderPage final : public PageDlg {
  Q_OBJECT
 public:
  PlaceholderPage(const ViewDef& view, const QString& text, QWidget* parent);
};

// The what-to-do page in its tab: the menu of every view.
class WhatToDoPage final : public PageDlg {
  Q_OBJECT
 public:
  WhatToDoPage(const ViewDef& view, Program& app, MenuHost& host, QWidget* parent);
};

}  // namespace qv
