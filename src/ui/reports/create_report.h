// The main window's "create report": the printable table report of the selected data page,
// shown on the printable report page.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace qv {

class DataQueryDlg;
class PageDlg;
class PageHost;
class PrintSetup;
class Program;

// Edits the setup; false when cancelled. The setup dialog unless a test gives its own.
using PrintSetupRunner = std::function<bool(PrintSetup& setup)>;

// Writes the printable report of page's rows (its selection, shown stars and zoom pages) after
// runSetup; the written file, or nullopt when nothing was written.
std::optional<std::string> WritePrintableReport(Program& app, DataQueryDlg& page,
                                                const PrintSetupRunner& runSetup);

// The whole command on the selected page: refused (the user told) unless it is a data page of a
// table; the report is shown on the printable report page of host.
void CreateReport(Program& app, PageHost& host, PageDlg* selected, QWidget* parent,
                  const PrintSetupRunner& runSetup = {});

}  // namespace qv
