// The main window's "create report".
#include "reports/create_report.h"

#include <QItemSelectionModel>
#include <QTableView>

#include "pages/data_list_dlg.h"
#include "pages/data_list_model.h"
#include "pages/data_query_dlg.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/reports.h"
#include "program/zoom_panel.h"
#include "reports/print_setup_dlg.h"
#include "reports/reports_dlg.h"

namespace qv {

std::optional<std::string> WritePrintableReport(Program& app, DataQueryDlg& page,
                                                const PrintSetupRunner& runSetup) {
  const ViewPage& view = page.Page();
  DataListDlg* list = page.List();
  ViewPageRows rows(view);
  rows.selected.resize(static_cast<std::size_t>(view.RowCount()));
  for (int row = 0; row < view.RowCount(); ++row)
    rows.selected[static_cast<std::size_t>(row)] = list->IsMarked(row);
  // A star toggled in the list is in the database and the list, not yet in the page's rows.
  const DataListModel* model = list->Model();
  rows.shownStar = [model](int row) { return model->Star(row); };

  PrintablePage printable;
  printable.table = &view.Table();
  printable.upperTitle = view.UpperTitle();
  printable.lastSortColumn = view.QueryState().lastSortColumn;
  printable.rows = &rows;
  // The zoom pages are written apart from the panel's own page; the panel is left as it is.
  ZoomPanel& zoom = page.PrintZoom();
  printable.zoomPage = [&zoom, &view](int rowid) { return zoom.PrintPage(view, rowid); };
  return CreatePrintableReport(app, printable, runSetup);
}

void CreateReport(Program& app, PageHost& host, PageDlg* selected, QWidget* parent,
                  const PrintSetupRunner& runSetup) {
  auto* page = qobject_cast<DataQueryDlg*>(selected);
  if (!page || !page->Page().HasTable()) {
    TellNoPrintableReport();
    return;
  }
  const PrintSetupRunner run = runSetup ? runSetup : PrintSetupRunner([parent](PrintSetup& setup) {
    return RunPrintSetupDlg(setup, parent);
  });
  if (const std::optional<std::string> report = WritePrintableReport(app, *page, run))
    ShowPrintableReport(app, &host, *report, parent);
}

}  // namespace qv
