// The queries button of a data page: menus, the rabbi filter, the complex query and the export.
#include "matchmaking/queries_menu.h"

#include <QCursor>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>

#include "foundation/user_interface.h"
#include "matchmaking/complex_query.h"
#include "matchmaking/complex_query_dlg.h"
#include "matchmaking/proposals.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "qt_text.h"

namespace qv {

// The actions are kept in the order of the entries, so the position of the chosen action is the
// entry's index; a separatorBefore equal to or beyond the entry count adds no separator.
int PopupMenuChoice(QWidget* parent, const std::vector<std::string>& entries,
                    std::size_t separatorBefore) {
  QMenu menu(parent);
  menu.setLayoutDirection(Qt::RightToLeft);
  std::vector<QAction*> actions;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    if (k == separatorBefore) menu.addSeparator();
    actions.push_back(menu.addAction(ToQ(entries[k])));
  }
  // Right-aligned at the mouse, as a right-to-left menu opens.
  QPoint at = QCursor::pos();
  at.rx() -= menu.sizeHint().width();
  // exec blocks until the menu closes and gives null when it is dismissed; null matches no action,
  // so the loop finds nothing and -1 comes back.
  const QAction* chosen = menu.exec(at);
  for (std::size_t k = 0; k < actions.size(); ++k)
    if (actions[k] == chosen) return static_cast<int>(k);
  return -1;
}

void RunQueriesButton(Program& app, QWidget* parent, const ViewPage& page,
                      const QueriesMenuHooks& hooks) {
  // Every menu in this function goes through choose, so a caller that sets hooks.choose answers
  // the menus without any popup being shown.
  const auto choose = [&](const std::vector<std::string>& entries, std::size_t separator) {
    return hooks.choose ? hooks.choose(entries, separator)
                        : PopupMenuChoice(parent, entries, separator);
  };
  const std::string& table = page.Table().name;
  // Whether Control is held when the button runs is passed to QueriesMenuFor, and the menu it
  // returns depends on it.
  const QueriesMenu menu = QueriesMenuFor(table, UI().IsKeyDown(Key::Control));
  // A message means this page has no queries, so the message is shown and nothing runs.
  if (!menu.message.empty()) {
    UI().ShowMessage(menu.caption, menu.message, BoxKind::Information);
    return;
  }
  QueryAction action = menu.direct;
  // A direct action skips the menu; only None asks the user.
  if (action == QueryAction::None) {
    std::vector<std::string> texts;
    for (const QueryMenuEntry& entry : menu.entries) texts.emplace_back(entry.text);
    const int chosen = choose(texts, static_cast<std::size_t>(-1));
    // This also catches an index from hooks.choose that lies outside the entries.
    if (chosen < 0 || chosen >= static_cast<int>(menu.entries.size())) return;
    action = menu.entries[static_cast<std::size_t>(chosen)].action;
  }

  switch (action) {
    case QueryAction::None:
      return;
    case QueryAction::ComplexQuery: {
      // The lambdas capture hooks by reference, which holds because exec keeps the dialog open
      // inside this scope.
      ComplexQueryDlg dialog(app, table, RabbiNames(app.db), parent);
      if (hooks.choose)
        dialog.chooseEntry = [&](const std::vector<std::string>& entries) {
          return hooks.choose(entries, static_cast<std::size_t>(-1));
        };
      // Each run of the query hands its condition to the page under the fixed complex-query title.
      QObject::connect(&dialog, &ComplexQueryDlg::QueryRan, [&](const std::string& condition) {
        hooks.showMarked(std::string(ComplexQueryTitle()), condition);
      });
      dialog.exec();
      return;
    }
    case QueryAction::RabbiHanded:
    case QueryAction::RabbiNotHanded: {
      const bool handed = action == QueryAction::RabbiHanded;
      const std::vector<std::string> names = RabbiNames(app.db);
      const std::vector<std::string> entries = RabbiFilterMenu(names, handed);
      // The separator sits before the last entry. With three entries, choosing 2 fails k + 1 < 3,
      // so an empty name goes to RabbiFilter.
      const int chosen = choose(entries, entries.size() - 1);
      if (chosen < 0) return;
      const std::size_t k = static_cast<std::size_t>(chosen);
      // The last entry stands for any rabbi.
      const RabbiFilterResult result =
          RabbiFilter(app.db, table, handed, k + 1 < entries.size() ? names[k] : std::string());
      // A result that is not ok shows nothing here.
      if (result.ok) hooks.showMarked(result.title, result.condition);
      return;
    }
    case QueryAction::ExportAllProposals:
    case QueryAction::ExportShownProposals: {
      const bool whole = action == QueryAction::ExportAllProposals;
      // The page's current where and order are passed in; whole selects between the two exports.
      const std::string path =
          ProposalsExport(app.db, app.tempDir, whole, page.QueryState().currentWhere,
                          page.QueryState().currentOrder);
      if (path.empty()) return;  // already told
      // When no open hook is set, the desktop's associated program opens the file.
      if (hooks.open)
        hooks.open(path);
      else
        QDesktopServices::openUrl(QUrl::fromLocalFile(ToQ(path)));
      return;
    }
  }
}

}  // namespace qv
