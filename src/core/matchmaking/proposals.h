// Proposals and rabbis: which statuses count as already processed, the warning a proposal shows
// when its man or woman is busy elsewhere, the queries menu of a page, the rabbi filter of the
// person pages, the marking of the persons they select, and the export of proposals for a
// spreadsheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Dbase;

// A status counts as already processed when it equals a listed value (ASCII case ignored), or,
// with findSubstringsToo, contains one (exact bytes). An empty list counts nothing.
bool IsProcessedStatus(std::string_view status, const std::vector<std::string>& processed,
                       bool findSubstringsToo);

// The proposals of one person as the proposal's form lists them.
struct ProposalEntry {
  std::string status;  // shown form; the edited proposal shows the status being edited
  int rowid = 0;
  bool processed = false;
};
struct PersonProposals {
  std::vector<ProposalEntry> entries;  // in the order the database gives, at most 502
  int editedPosition = -1;             // the entry of the proposal being edited, or -1
  int processedOthers = 0;             // processed entries other than the edited one
};
struct ProposalWarning {
  std::string text;  // empty when neither side is busy elsewhere
  PersonProposals man, woman;
};
// Most proposals of one person the warning lists.
inline constexpr std::size_t kMaxWarningEntries = 502;
// The warning of the proposal proposalRowid between manRowid and womanRowid while its status
// reads editedStatus (shown form). Deleted proposals never count; the edited one never counts
// for itself, whatever its status.
ProposalWarning ProposalStatusWarning(Dbase& db, int proposalRowid, int manRowid, int womanRowid,
                                      std::string_view editedStatus,
                                      const std::vector<std::string>& processed,
                                      bool findSubstringsToo);

// The rabbis' names in shown form (multi-line), in the order of the rabbis table; at most
// limit of them.
inline constexpr std::size_t kMaxRabbiNames = 4096;
std::vector<std::string> RabbiNames(Dbase& db, std::size_t limit = kMaxRabbiNames);

// What the queries button ("...") of a page's filter panel offers.
enum class QueryAction {
  None,
  ComplexQuery,          // the complex query dialog
  RabbiNotHanded,        // RabbiFilter, not handed
  RabbiHanded,           // RabbiFilter, handed
  ExportAllProposals,    // ProposalsExport of the whole table
  ExportShownProposals,  // ProposalsExport of the proposals the page shows
};
struct QueryMenuEntry {
  QueryAction action;
  std::string_view text;
};
struct QueriesMenu {
  // Run at once, without a menu (a person page without Ctrl held).
  QueryAction direct = QueryAction::None;
  // Otherwise a popup menu of these entries, opened at the mouse, right to left.
  std::vector<QueryMenuEntry> entries;
  // Neither: this message with its caption.
  std::string_view message, caption;
};
QueriesMenu QueriesMenuFor(std::string_view table, bool controlHeld);

// The rabbi filter of a person page.
// Most entries of the rabbi menu, the any-rabbi entry included.
inline constexpr std::size_t kMaxRabbiMenuEntries = 512;
// The menu texts: one per rabbi (names in shown form, at most 511 of them) and, last, the
// any-rabbi entry; the menu shows a separator before the last. Choosing entry k < names.size()
// filters by names[k]; the last entry by any rabbi (an empty name).
std::vector<std::string> RabbiFilterMenu(const std::vector<std::string>& names, bool handed);
struct RabbiFilterResult {
  std::string title;  // the filter caption of the page, with the count of marked persons
  std::string condition = "Recom=1";  // the page's filter condition
  int count = 0;                      // the persons marked
  bool ok = false;                    // false when a statement failed (told to the user)
};
// Marks (Recom) the persons of table (man or woman) with a proposal handed (handed) or not
// handed to the rabbi name (shown form; empty for any rabbi), and the rest with 0. When the
// proposals cannot be read, nothing is marked and the result is not ok.
RabbiFilterResult RabbiFilter(Dbase& db, std::string_view table, bool handed,
                              std::string_view name);

// Sets Recom of every row of table to 0 and of the rows ids to 1 (both swapped with invert), in
// one transaction and one statement over the ids, however many. False when a statement failed.
bool MarkPersons(Dbase& db, std::string_view table, const std::vector<int>& ids, bool invert);

// The export of proposals for a spreadsheet.
inline constexpr std::string_view kProposalsExportFile = "ExcelExport.txt";
// The statement of the export: the whole table (where empty), or the proposals of the pairs
// page whose last statement had this WHERE condition and ORDER BY text (ViewQuery's
// currentWhere and currentOrder).
std::string ProposalsExportStatement(std::string_view where, std::string_view order);
// Writes the rows of the statement to path: a header line and a line per proposal, fields
// ending with a tab, Windows-1255 with CR LF. On failure tells the user and returns false.
bool WriteProposalsExport(Dbase& db, const std::string& statement, const std::string& path);
// Writes ExcelExport.txt into folder (the data folder's temp) and returns its path for the
// caller to open; empty on failure (already told). whole: the whole table, else where/order.
std::string ProposalsExport(Dbase& db, const std::string& folder, bool whole,
                            std::string_view where = {}, std::string_view order = {});

}  // namespace qv
