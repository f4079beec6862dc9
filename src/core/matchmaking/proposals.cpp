// Proposals and rabbis: processed statuses, the busy warning, the queries menu, the rabbi filter,
// the marking of persons and the spreadsheet export of proposals.
#include "matchmaking/proposals.h"

#include <algorithm>
#include <cassert>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_dialect.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"

namespace qv {
namespace {

constexpr std::string_view kBothBusy = "גם סטטוס הבחור וגם סטטוס הבחורה כבר פעילים בהצעות אחרות"_he;
constexpr std::string_view kManBusy = "סטטוס הבחור כבר פעיל בהצעה אחרת"_he;
constexpr std::string_view kWomanBusy = "סטטוס הבחורה כבר פעיל בהצעה אחרת"_he;

constexpr std::string_view kRabbiNamesSql =
    "select rabanim.rowid rowid, rabanim.Name   from rabanim";
constexpr std::string_view kAnyRabbiName = "רב כלשהו"_he;

constexpr std::string_view kExportFailed = "כשלון ביצירת קובץ זמני!"_he;

// The proposals of one person (idColumn ManId or WomanId) for the warning.
PersonProposals ReadPersonProposals(Dbase& db, std::string_view idColumn, int personRowid,
                                    int proposalRowid, std::string_view editedStatus,
                                    const std::vector<std::string>& processed,
                                    bool findSubstringsToo) {
  PersonProposals out;
  Query query;
  std::vector<std::string> row;
  const std::string sql = Format(
      "select Status,%s,rowid from pairs where %s=%d and Important <> '%s' ", idColumn.data(),
      idColumn.data(), personRowid, std::string(words::kImportanceDeleted).c_str());
  if (!db.Execute(sql, &query)) return out;
  while (out.entries.size() < kMaxWarningEntries && query.Fetch(row) >= 3) {
    ProposalEntry entry;
    entry.rowid = ReadDecimal(row[2]);
    const bool edited = entry.rowid == proposalRowid;
    entry.status = edited ? std::string(editedStatus) : DecodeForDisplay(row[0], true);
    entry.processed = IsProcessedStatus(entry.status, processed, findSubstringsToo);
    if (edited)
      out.editedPosition = static_cast<int>(out.entries.size());
    else if (entry.processed)
      ++out.processedOthers;
    out.entries.push_back(std::move(entry));
  }
  return out;
}

// "להרב " reads "לרב " in a title, and so for a rabbi's wife.
std::string FixRabbiTitle(std::string text) {
  text = ReplaceAll(text, "להרב "_he, "לרב "_he);
  return ReplaceAll(text, "להרבנית "_he, "לרבנית "_he);
}

// The header of the export, in the order of the statement's columns.
constexpr std::string_view kExportTitles[] = {
    "מ.ס הצעה"_he,     "מ.ס בחור"_he,    "שם הבחור"_he,     "משפחת הבחור"_he, "טלפון בחור"_he,
    "פלאפון בחור"_he,  "איש קשר"_he,     "טלפון א.קשר"_he,  "מ.ס בחורה"_he,   "שם הבחורה"_he,
    "משפחת הבחורה"_he, "טלפון בחורה"_he, "פלאפון בחורה"_he, "איש קשר"_he,     "טלפון א.קשר.2"_he,
    "פגישת צוות"_he,   "סטטוס"_he,       "הרב"_he,          "תאריך"_he,       "חשיבות"_he,
    "הערות"_he,        "זמן יצירה"_he,   "מכוכב"_he,
};
constexpr std::size_t kExportColumns = std::size(kExportTitles);

}  // namespace

bool IsProcessedStatus(std::string_view status, const std::vector<std::string>& processed,
                       bool findSubstringsToo) {
  for (const std::string& value : processed) {
    if (value.empty()) continue;
    if (findSubstringsToo ? status.find(value) != std::string_view::npos
                          : EqualsNoCase(status, value))
      return true;
  }
  return false;
}

ProposalWarning ProposalStatusWarning(Dbase& db, int proposalRowid, int manRowid, int womanRowid,
                                      std::string_view editedStatus,
                                      const std::vector<std::string>& processed,
                                      bool findSubstringsToo) {
  ProposalWarning out;
  out.man = ReadPersonProposals(db, words::kManIdColumn, manRowid, proposalRowid, editedStatus,
                                processed, findSubstringsToo);
  out.woman = ReadPersonProposals(db, words::kWomanIdColumn, womanRowid, proposalRowid,
                                  editedStatus, processed, findSubstringsToo);
  const bool man = out.man.processedOthers > 0, woman = out.woman.processedOthers > 0;
  out.text = man && woman ? kBothBusy : man ? kManBusy : woman ? kWomanBusy : std::string_view();
  return out;
}

std::vector<std::string> RabbiNames(Dbase& db, std::size_t limit) {
  std::vector<std::string> names;
  Query query;
  std::vector<std::string> row;
  if (!db.Execute(kRabbiNamesSql, &query)) return names;
  while (names.size() < limit && query.Fetch(row) >= 2)
    names.push_back(DecodeForDisplay(row[1], true));
  return names;
}

QueriesMenu QueriesMenuFor(std::string_view table, bool controlHeld) {
  QueriesMenu menu;
  if (table == words::kManTable || table == words::kWomanTable) {
    if (!controlHeld) {
      menu.direct = QueryAction::ComplexQuery;
    } else {
      menu.entries = {
          {QueryAction::RabbiNotHanded, "הצג רק את השמות שלא נמסרו לרב הנבחר"_he},
          {QueryAction::RabbiHanded, "הצג רק את השמות שכן נמסרו לרב הנבחר"_he},
          {QueryAction::ComplexQuery, "שאילתה מורכבת"_he},
      };
    }
  } else if (table == words::kPairsTable) {
    menu.entries = {
        {QueryAction::ExportAllProposals, "יצא את כל טבלאת ההצעות עבור EXCEL "_he},
        {QueryAction::ExportShownProposals, "יצא את ההצעות המוצגות עבור EXCEL"_he},
    };
  } else {
    menu.message = "לא הוגדרו שאילתות עבור טבלה זו"_he;
    menu.caption = "שים לב"_he;
  }
  return menu;
}

std::vector<std::string> RabbiFilterMenu(const std::vector<std::string>& names, bool handed) {
  const std::string format(handed ? "מה שנמסר ל%s"_he : "מה שלא נמסר ל%s"_he);
  std::vector<std::string> entries;
  const std::size_t count = std::min(names.size(), kMaxRabbiMenuEntries - 1);
  for (std::size_t k = 0; k < count; ++k)
    entries.push_back(FixRabbiTitle(Format(format.c_str(), names[k].c_str())));
  entries.emplace_back(handed ? "מה שנמסר לרב כלשהו"_he : "מה שלא נמסר לשום רב"_he);
  return entries;
}

RabbiFilterResult RabbiFilter(Dbase& db, std::string_view table, bool handed,
                              std::string_view name) {
  RabbiFilterResult out;
  // The name is compared in the form the proposals store it, and bound: a name with an
  // apostrophe or a quote finds its proposals like any other.
  const std::string_view op = handed ? "=" : "!=";
  const std::string condition =
      name.empty() ? Format("(Harav%s'')", handed ? "!=" : "=") : Format("(Harav%s?1)", op.data());
  const std::string_view idColumn =
      table == words::kWomanTable ? words::kWomanIdColumn : words::kManIdColumn;
  std::vector<int> ids;
  bool ok = true;
  {
    std::vector<SqlValue> params;
    if (!name.empty()) params.push_back(SqlValue::Text(EncodeForStorage(name)));
    Query select;
    std::vector<std::string> row;
    ok = db.ExecuteBound(Format("select  %s    from      pairs    where %s ", idColumn.data(),
                                condition.c_str()),
                         params, &select) > 0;
    while (ok && select.Fetch(row) > 0) ids.push_back(ReadDecimal(row[0]));
    ok = ok && !select.Failed();
  }
  // A failed select was told; marks made from the rows it did not give would pass for a result.
  if (!ok) return out;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ok = MarkPersons(db, table, ids, false);

  out.count = CountRows(db, table, "Recom=1");
  const std::string titleName =
      name.empty() || name == "zzz" ? std::string(kAnyRabbiName) : std::string(name);
  const std::string format(handed ? "מה שנמסר ל%s (%d)"_he : "מה שלא נמסר ל%s (%d)"_he);
  out.title = FixRabbiTitle(Format(format.c_str(), titleName.c_str(), out.count));
  out.ok = ok;
  return out;
}

bool MarkPersons(Dbase& db, std::string_view table, const std::vector<int>& ids, bool invert) {
  // The ids go over as one bound list, read by one statement: a list of 50,000 persons is one
  // pass, not a statement per few thousand of them. Only rows whose mark changes are written,
  // which ends in the same marks as writing every row, in a fraction of the time.
  std::string list = "[";
  for (int id : ids) {
    if (list.size() > 1) list += ',';
    list += std::to_string(id);
  }
  list += ']';
  const bool own = !db.InTransaction();
  // Told when it cannot begin: another program kept the database busy, and no mark changes.
  if (own && !db.Execute(kBeginWrite)) return false;
  const std::string lock = LockMarksStatement(db.Dialect(), table);
  bool ok = lock.empty() || db.Execute(lock) != 0;
  for (const bool listed : {false, true}) {
    const int value = listed != invert ? 1 : 0;
    // The items are read as numbers: the server compares a number with a text as neither.
    ok = ok && db.ExecuteBound(SetMarkStatement(db.Dialect(), table, value, listed),
                               {SqlValue::Text(list)}) != 0;
  }
  if (own && db.InTransaction()) db.Execute("commit transaction", nullptr, false);
  return ok;
}

std::string ProposalsExportStatement(std::string_view where, std::string_view order) {
  const bool whole = where.empty();
  const std::string sql = Format(
      "select pairs.rowid rowid, pairs.ManId,\t\tman.Name ManName,\t\tman.Family ManFamily,  "
      "man.Phone,\t\t\tman.Phone2,\t\t\t\tman.ContactWith,\tman.ContactPhone,pairs.WomanId,\t\t"
      "woman.Name WomanName,\twoman.Family WomanFamily, woman.Phone,\t\twoman.Phone2,\t\t\t"
      "woman.ContactWith,\twoman.ContactPhone,pairs.ZevetMeeting, pairs.Status,\t\t\tpairs.Harav,"
      "\t\t pairs.ZevetDate,    pairs.Important, pairs.Notes,     pairs.CreationTime,\t\t"
      "pairs.star star FROM\tman,    woman,    pairs WHERE %s %s",
      whole ? "ManId=man.rowid and WomanId=woman.rowid" : std::string(where).c_str(),
      whole ? "" : std::string(order).c_str());
  return ReplaceAll(sql, "\t", " ");
}

bool WriteProposalsExport(Dbase& db, const std::string& statement, const std::string& path) {
  std::string text;
  for (std::string_view title : kExportTitles) (text += title) += '\t';
  text += "\r\n";
  Query query;
  std::vector<std::string> row;
  // A statement that fails is told; the file is then not written, rather than written short.
  if (!db.Execute(statement, &query)) return false;
  while (query.Fetch(row) > 0) {
    assert(row.size() == kExportColumns);
    for (const std::string& value : row)
      (text += ReplaceAll(ReplaceAll(value, "^^", "\""), "^", "'")) += '\t';
    text += "\r\n";
  }
  if (query.Failed()) return false;
  if (!WriteFileAtomically(path, text)) {
    UI().ShowMessage("", kExportFailed, BoxKind::Information);
    return false;
  }
  return true;
}

std::string ProposalsExport(Dbase& db, const std::string& folder, bool whole,
                            std::string_view where, std::string_view order) {
  const std::string path = folder + "/" + std::string(kProposalsExportFile);
  const std::string statement =
      whole ? ProposalsExportStatement({}, {}) : ProposalsExportStatement(where, order);
  return WriteProposalsExport(db, statement, path) ? path : std::string();
}

}  // namespace qv
