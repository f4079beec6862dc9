// The import of chosen records from another database file: reading, marking, checking, inserting.
#include "maintenance/other_database_import.h"

#include <filesystem>

#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_dialect.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "values/column_types.h"

namespace qv {
namespace {

// Shown by CanImportFromOtherDatabase for any table other than man and woman.
constexpr std::string_view kWrongTable = "לא ניתן לבצע פעולה זו על הטבלה הנוכחית"_he;
// Shown when Open reads no row at all: a missing file, a file that is no database, a missing
// table, or a table with no rows.
constexpr std::string_view kEmptyFile = "קובץ הנתונים שבחרת ריק לגמרי"_he;
// Shown when the other table lacks one of Id, Name or Family.
constexpr std::string_view kBadStructure = "מבנה הנתונים המיובא אינו חוקי"_he;

// Guards the Id lookup: an Id with no digit, such as an empty one, never marks a row SameId.
bool HasDigit(std::string_view text) {
  return text.find_first_of("0123456789") != std::string_view::npos;
}

// List column width by name: 0 hides star, crtime, modtime, creator and Grade; rowid gets 40
// though its cells show empty; any other name gets 100.
int WidthOf(const std::string& name) {
  if (name == "rowid") return 40;
  if (name == "Age") return 6;
  if (name == "star" || name == "crtime" || name == "modtime" || name == "creator" ||
      name == "Grade")
    return 0;
  if (name == "Name" || name == "Family" || name == "Id") return 130;
  if (name == "Phone" || name == "Phone2") return 90;
  if (name == "Address") return 160;
  return 100;
}

}  // namespace

bool CanImportFromOtherDatabase(const std::string& table) {
  if (table == "man" || table == "woman") return true;
  UI().ShowMessage("", kWrongTable, BoxKind::Plain);
  return false;
}

// All state is reset first, so a failed Open leaves no columns or rows from an earlier file.
bool OtherDatabaseImport::Open(Dbase& main, const TableDef& table, const std::string& otherPath) {
  WaitCursor wait;
  main_ = &main;
  table_ = table;
  path_ = otherPath;
  columns_.clear();
  rows_.clear();
  rowidColumn_ = -1;

  // A file that is not there, is no database or has no such table has no records to offer; the
  // other file is never created nor written.
  Dbase other;
  std::vector<std::string> names, values;
  Query q;
  std::error_code ec;
  // Short-circuit chain: each test runs only if the one before it passed, and the first Fetch both
  // brings the column names and proves that at least one row exists.
  const bool read = std::filesystem::is_regular_file(FsPath(otherPath), ec) &&
                    IsSoundDatabase(otherPath) && other.Open(otherPath) &&
                    other.Execute("Select * from " + table.name, &q, false) > 0 &&
                    q.Fetch(values, &names) > 0;
  if (!read) {
    UI().ShowMessage("", kEmptyFile, BoxKind::Plain);
    return false;
  }
  // Indices of the key columns in the other file's row; -1 until found.
  int id = -1, name = -1, family = -1;
  for (std::size_t c = 0; c < names.size(); ++c) {
    OtherDatabaseColumn col;
    col.name = names[c];
    col.width = WidthOf(col.name);
    // Default header: empty for rowid, "Born" for Age, otherwise the name; it is replaced by the
    // open table's disp when that table has the column.
    col.header = col.name == "rowid" ? "" : col.name == "Age" ? "Born" : col.name;
    if (col.name == "rowid") rowidColumn_ = static_cast<int>(c);
    if (col.name == "Id") id = static_cast<int>(c);
    if (col.name == "Name") name = static_cast<int>(c);
    if (col.name == "Family") family = static_cast<int>(c);
    if (const ColumnDef* def = table.FindColumn(col.name)) {
      col.header = def->disp;
      // Only columns the open table also has, other than rowid and virtual ones, are inserted.
      col.imported = col.name != "rowid" && !def->isVirtual;
    }
    columns_.push_back(std::move(col));
  }
  if (id < 0 || name < 0 || family < 0) {
    UI().ShowMessage("", kBadStructure, BoxKind::Plain);
    columns_.clear();
    return false;
  }
  // The lookups are bound statements built once and reused for every row.
  const std::string byId = "Select 1 from " + table.name + " where Id=? limit 1";
  const std::string byName = "Select 1 from " + table.name + " where Name=? AND Family=? limit 1";
  // A do-while because the first row was already fetched by the read check. The Id match is tried
  // first, so a row matching on both Id and name is marked SameId; a row matching neither stays
  // New.
  do {
    Row row;
    row.values = values;
    if (HasDigit(values[id]) && main.HasRows(byId, {SqlValue::Text(values[id])}))
      row.status = ImportRowStatus::SameId;
    else if (main.HasRows(byName, {SqlValue::Text(values[name]), SqlValue::Text(values[family])}))
      row.status = ImportRowStatus::SameName;
    rows_.push_back(std::move(row));
  } while (q.Fetch(values) > 0);
  return true;
}

std::string OtherDatabaseImport::Caption() const {
  return std::string("יבוא רשומות לטבלה הנוכחית:   "_he) + path_;
}

// The rowid column always shows empty; in the woman table the decoded text goes through
// MaleToFemale.
std::string OtherDatabaseImport::ShownCell(int row, int column) const {
  if (column == rowidColumn_) return "";
  const std::string shown = DecodeForDisplay(rows_[row].values[column], false);
  return table_.name == "woman" ? MaleToFemale(shown) : shown;
}

std::vector<int> OtherDatabaseImport::AllRows() const {
  std::vector<int> all(rows_.size());
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return all;
}

void OtherDatabaseImport::Check(const std::vector<int>& rows) {
  // Control is read once per call and applies to every row listed.
  const bool all = UI().IsKeyDown(Key::Control);
  for (int r : rows) {
    const ImportRowStatus s = rows_[r].status;
    // Without Control, unacknowledged SameName and SameId rows are skipped; New rows and
    // acknowledged ones are checked.
    if (all || (s != ImportRowStatus::SameName && s != ImportRowStatus::SameId))
      rows_[r].checked = true;
  }
}

void OtherDatabaseImport::Uncheck(const std::vector<int>& rows) {
  for (int r : rows) rows_[r].checked = false;
}

// Acknowledges the row before toggling: a second click unchecks the row but leaves it
// acknowledged.
void OtherDatabaseImport::ClickCheckBox(int row) {
  Row& r = rows_[row];
  if (r.status == ImportRowStatus::SameName) r.status = ImportRowStatus::SameNameAccepted;
  if (r.status == ImportRowStatus::SameId) r.status = ImportRowStatus::SameIdAccepted;
  r.checked = !r.checked;
}

// Acknowledging leaves the check as it was (return); turning an acknowledged row back into a
// warning or error falls through to unchecking it; a New row is left alone.
void OtherDatabaseImport::ClickImage(int row) {
  Row& r = rows_[row];
  switch (r.status) {
    case ImportRowStatus::New:
      return;
    case ImportRowStatus::SameName:
      r.status = ImportRowStatus::SameNameAccepted;
      return;
    case ImportRowStatus::SameId:
      r.status = ImportRowStatus::SameIdAccepted;
      return;
    case ImportRowStatus::SameNameAccepted:
      r.status = ImportRowStatus::SameName;
      break;
    case ImportRowStatus::SameIdAccepted:
      r.status = ImportRowStatus::SameId;
      break;
  }
  r.checked = false;
}

// Returns ok false without opening a transaction when Open never succeeded or no column is taken;
// rowid is never taken, so each inserted row gets a new one.
OtherDatabaseImport::Outcome OtherDatabaseImport::Import() {
  Outcome outcome;
  if (!main_) return outcome;
  WaitCursor wait;
  std::vector<int> taking;
  std::vector<bool> numeric;  // per column taken
  std::string names, marks;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    if (!columns_[c].imported) continue;
    names += (taking.empty() ? "" : ",") + columns_[c].name;
    // For example, taking Name, Family and Id gives "Name,Family,Id" and "?,?,?".
    marks += taking.empty() ? "?" : ",?";
    taking.push_back(static_cast<int>(c));
    const ColumnDef* def = table_.FindColumn(columns_[c].name);
    numeric.push_back(def && def->IsNumeric());
  }
  if (taking.empty()) return outcome;
  // Into the stored table itself, where a column taken may be a recommendation mark.
  const std::string sql = "insert into " + StoredTable(main_->Dialect(), table_.name) + " (" +
                          names + ") values (" + marks + ")";
  // Fails before any insert when the write transaction cannot begin.
  if (!main_->Execute(kBeginWrite)) return outcome;
  std::vector<SqlValue> params;
  std::string firstError;
  for (std::size_t r = 0; r < rows_.size(); ++r) {
    if (!rows_[r].checked) continue;
    params.clear();
    for (std::size_t t = 0; t < taking.size(); ++t) {
      const std::string& v = rows_[r].values[taking[t]];
      // The other file's NULL reads as empty: an unknown number stays unknown.
      params.push_back(v.empty() && numeric[t] ? SqlValue::Null() : SqlValue::Text(v));
    }
    // A failing row is recorded and the loop goes on; only the first error text is kept.
    if (main_->ExecuteBound(sql, params, nullptr, false)) {
      ++outcome.inserted;
    } else {
      if (firstError.empty()) firstError = main_->LastError();
      outcome.failed.push_back(static_cast<int>(r));
    }
  }
  // The commit runs even when rows failed, so the rows that did insert stay; ok reflects only the
  // commit.
  outcome.ok = main_->Execute("commit transaction") != 0;
  if (!outcome.failed.empty())
    ShowSqlError(Format("%s (%zu)", firstError.c_str(), outcome.failed.size()));
  return outcome;
}

}  // namespace qv
