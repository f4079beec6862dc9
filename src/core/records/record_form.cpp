// The record form without its window: fields, initial values, checks and the save.
#include "records/record_form.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>

#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "pages/view_query.h"
#include "schema/form_layout.h"
#include "values/column_types.h"

namespace qv {
namespace {

constexpr std::string_view kAttention = "שים לב"_he;
constexpr std::string_view kFailed = "הפעולה נכשלה"_he;

void Tell(std::string_view caption, const std::string& text) {
  UI().ShowMessage(caption, text, BoxKind::Plain);
}

std::string Filled(std::string_view format, const std::string& value) {
  return Format(std::string(format).c_str(), value.c_str());
}

// Tells that the record rowid cannot be read, and what that means for what the user did.
void TellUnread(int rowid, std::string_view outcome) {
  Tell(kFailed, Format(std::string("לא ניתן לקרוא את הרשומה מספר %d: ייתכן שנמחקה, או שהיא מקושרת "
                                   "לשורה שאינה קיימת.\r\n\r\n%s"_he)
                           .c_str(),
                       rowid, std::string(outcome).c_str()));
}

// A stored modification time as the user reads it, in local time.
std::string ModtimeText(const SqlValue& modtime) {
  const std::time_t seconds =
      modtime.kind == SqlValue::Kind::Null
          ? 0
          : static_cast<std::time_t>(std::strtoll(modtime.text.c_str(), nullptr, 10));
  std::tm local{};
  char text[32] = "";
  if (seconds <= 0 || !localtime_r(&seconds, &local) ||
      std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &local) == 0)
    return std::string("שעת השמירה אינה ידועה"_he);
  return Format(std::string("נשמרה ב-%s"_he).c_str(), text);
}

// The user name of a creator stamp ("name-tick-seconds", the two last 8 hexadecimal digits).
std::string CreatorName(std::string_view stamp) {
  auto hexTail = [&](std::size_t end) {
    if (end < 9 || stamp[end - 9] != '-') return false;
    for (std::size_t i = end - 8; i < end; ++i)
      if (!std::isxdigit(static_cast<unsigned char>(stamp[i]))) return false;
    return true;
  };
  if (hexTail(stamp.size()) && hexTail(stamp.size() - 9) && stamp.size() > 18)
    return std::string(stamp.substr(0, stamp.size() - 18));
  return stamp.empty() ? std::string("משתמש לא ידוע"_he) : std::string(stamp);
}

// The expression a key column is compared with: its source for a column read from another
// table, else the table's own column (qualified, as the other tables of the record may hold a
// column of the same name).
std::string KeyColumnExpression(const TableDef& table, const ColumnDef& column) {
  return column.isVirtual ? column.qualifiedName : table.name + "." + column.name;
}

}  // namespace

std::optional<SqlValue> NumberValue(std::string_view text) {
  const bool hasSign = text.starts_with('+') || text.starts_with('-');
  const std::string_view body = hasSign ? text.substr(1) : text;
  const std::size_t point = body.find('.');
  std::size_t first = std::string_view::npos, last = 0;  // the outer digits other than 0
  int digits = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (i == point) continue;
    if (body[i] < '0' || body[i] > '9') return std::nullopt;  // a second point, or no digit
    ++digits;
    if (body[i] == '0') continue;
    if (first == std::string_view::npos) first = i;
    last = i;
  }
  if (digits == 0) return std::nullopt;
  if (point == std::string_view::npos) {
    // from_chars reads a "-" but not a "+".
    const std::string_view digitsText = text.starts_with('+') ? body : text;
    int64_t value = 0;
    const char* end = digitsText.data() + digitsText.size();
    const auto [stop, error] = std::from_chars(digitsText.data(), end, value);
    // Beyond the 64-bit range SQLite would keep a real of it: another number.
    if (error != std::errc() || stop != end) return std::nullopt;
    return SqlValue::Integer(value);
  }
  // A real keeps 15 significant digits and shows them again as they were typed; a longer
  // number, or one too large or too small for a real, would come back changed.
  const bool zero = first == std::string_view::npos;
  if (!zero && last - first + 1 - (first < point && point < last ? 1 : 0) > 15) return std::nullopt;
  const std::string number(text);
  errno = 0;
  const double value = std::strtod(number.c_str(), nullptr);
  if (!zero && (errno == ERANGE || !std::isnormal(value))) return std::nullopt;
  return SqlValue::Real(value);
}

bool IsNumberText(std::string_view text) {
  return NumberValue(text).has_value();
}

SqlValue StoredValue(const FormField& field, std::string_view text) {
  if (!field.numeric) return SqlValue::Text(FemaleToMale(EncodeForStorage(text)));
  if (text.empty()) return SqlValue::Null();
  // A value that is not a number reaches here only unchanged from the database (the checks
  // refuse a typed one); it goes back as the text it was.
  if (std::optional<SqlValue> number = NumberValue(text)) return *std::move(number);
  return SqlValue::Text(std::string(text));
}

std::string RecordSources(const TableDef& table) {
  for (const std::string& source : table.sourceTables)
    if (source == table.name) return table.fromList;
  return table.fromList.empty() ? table.name : table.fromList + "," + table.name;
}

RecordForm::RecordForm(Dbase& db, const TableDef& table, FormMode mode, int rowid,
                       FormOptions options)
    : db_(db), table_(table), mode_(mode), rowid_(rowid), options_(std::move(options)) {
  options_.presets.resize(table_.columns.size());
  MakeFields();
  ShowInitialValues();
}

bool RecordForm::IsIndexMode() const {
  return mode_ == FormMode::ImportIndexes || mode_ == FormMode::ExportIndexes ||
         mode_ == FormMode::VerifyImportIndexes;
}

void RecordForm::MakeFields() {
  for (const ColumnDef& column : table_.columns) {
    if (!HasFormField(column)) continue;
    FormField field;
    field.column = &column;
    field.name = column.name;
    field.title = column.disp;
    field.numeric = column.IsNumeric();
    field.multiLine = column.height > 1;
    field.defaultText = ExpandDefault(column.defaultValue);
    fields_.push_back(std::move(field));
  }
}

void RecordForm::ShowInitialValues() {
  if (mode_ == FormMode::Update) {
    ReadRecord(rowid_);
    return;
  }
  bool anyPreset = false;
  for (const std::string& preset : options_.presets) anyPreset = anyPreset || !preset.empty();
  if (mode_ == FormMode::New && !anyPreset) {
    ResetForNew();
    return;
  }
  // Value buttons hold dates, not column numbers: they open empty, except where the opener
  // checks or exports indexes.
  const bool buttonsToo =
      mode_ == FormMode::ExportIndexes || mode_ == FormMode::VerifyImportIndexes;
  for (FormField& field : fields_) {
    const std::size_t index = static_cast<std::size_t>(field.column - table_.columns.data());
    const bool button = field.column->IsSpecial();
    field.loadedValue = button && !buttonsToo ? std::string() : options_.presets[index];
    field.currentValue = field.loadedValue;
  }
}

const FormField* RecordForm::FindField(std::string_view name) const {
  for (const FormField& field : fields_)
    if (EqualsNoCase(field.name, name)) return &field;
  return nullptr;
}

std::vector<std::string> RecordForm::FieldValues() const {
  std::vector<std::string> values;
  for (const FormField& field : fields_) values.push_back(field.currentValue);
  return values;
}

bool RecordForm::ReadRecord(int rowid) {
  for (FormField& field : fields_) field.loadedValue.clear(), field.currentValue.clear();
  // Every column of the table, whatever the opening view lists: a field left out of the reading
  // would be saved back empty. The join pairs the record with its own linked rows; without it a
  // record of several source tables would be read with the first row of each.
  Query query;
  std::vector<std::string> values, names;
  // The stored columns come last, read in the same statement: what the form shows is what the
  // next save requires the row to still hold.
  const std::string list = DefaultSelectList(table_) + "," + StoredSelectList();
  recordRead_ =
      db_.Execute(RowStatement(table_, list, rowid), &query) && query.Fetch(values, &names) > 0;
  if (!recordRead_) return false;
  KeepAsRead(ReadStored(values));
  const bool woman = table_.name == words::kWomanTable;
  for (FormField& field : fields_) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (!EqualsNoCase(names[i], field.name)) continue;
      std::string text = DecodeForDisplay(values[i], true);
      if (woman && (field.name == words::kStatusColumn || field.name == words::kSpiritColumn))
        text = MaleToFemale(text);
      field.loadedValue = field.currentValue = std::move(text);
      break;
    }
  }
  return true;
}

bool RecordForm::RefusedUnread() const {
  if (mode_ != FormMode::Update || recordRead_) return false;
  TellUnread(rowid_, "הרשומה לא נפתחה ולא שונתה."_he);
  return true;
}

bool RecordForm::GoToRecord(int rowid) {
  if (rowid <= 0 || rowid == rowid_) return false;
  rowid_ = rowid;
  ReadRecord(rowid);
  return true;
}

void RecordForm::ResetForNew() {
  mode_ = mode_ == FormMode::Update ? FormMode::New : mode_;
  savedOnce_ = false;
  for (FormField& field : fields_) field.loadedValue = field.currentValue = field.defaultText;
}

bool RecordForm::IsSaved(const FormField& field) const {
  // The father links are set when the record is made, never from the form.
  return !field.column->isVirtual && field.name != table_.sonFatherRowidColName &&
         field.name != table_.sonFather2RowidColName;
}

bool RecordForm::Changed() const {
  if (IsIndexMode()) return true;
  for (const FormField& field : fields_)
    if (field.currentValue != field.loadedValue) return true;
  return false;
}

bool RecordForm::Differs(const std::vector<FieldText>& typed) const {
  for (const auto& [name, text] : typed)
    if (const FormField* field = FindField(name); field && TrimValue(text) != field->loadedValue)
      return true;
  return false;
}

bool RecordForm::MayDiscard(const std::vector<FieldText>& typed, bool otherEdits) const {
  if (!otherEdits && !Differs(typed)) return true;
  return UI().ShowMessage(kAttention, std::string("לצאת בלי לשמור את השינויים?"_he),
                          BoxKind::Question) == Answer::Yes;
}

void RecordForm::TakeCurrentAsLoaded(int64_t savedAt) {
  overwriting_ = false;
  readModtime_ = SqlValue::Integer(savedAt);
  for (FormField& field : fields_) {
    field.loadedValue = field.currentValue;
    if (IsSaved(field)) field.storedValue = StoredValue(field, field.currentValue);
  }
}

std::string RecordForm::StoredSelectList() const {
  std::string list;
  auto add = [&](const std::string& name) {
    const std::string column = table_.name + "." + name;
    list += (list.empty() ? "" : ",") + column + ",case when " + column + " is null then 1 end";
  };
  add("modtime");
  list += "," + table_.name + ".creator";
  for (const FormField& field : fields_)
    if (IsSaved(field)) add(field.name);
  return list;
}

RecordForm::StoredRow RecordForm::ReadStored(const std::vector<std::string>& values) const {
  std::size_t count = 3;
  for (const FormField& field : fields_) count += IsSaved(field) ? 2 : 0;
  assert(values.size() >= count);
  std::size_t at = values.size() - count;
  auto next = [&] {
    const SqlValue value = values[at + 1] == "1" ? SqlValue::Null() : SqlValue::Text(values[at]);
    at += 2;
    return value;
  };
  StoredRow row;
  row.modtime = next();
  row.creator = values[at++];
  while (at < values.size()) row.values.push_back(next());
  return row;
}

void RecordForm::KeepAsRead(const StoredRow& row) {
  overwriting_ = false;
  readModtime_ = row.modtime;
  std::size_t i = 0;
  for (FormField& field : fields_)
    if (IsSaved(field)) field.storedValue = row.values[i++];
}

RecordForm::ConflictChoice RecordForm::ResolveConflict() {
  Query query;
  std::vector<std::string> values;
  // A read that fails was told by the database layer; the typed values stay in the form.
  if (db_.ExecuteBound("select " + StoredSelectList() + " from " + table_.name + " where rowid=?",
                       {SqlValue::Integer(rowid_)}, &query) <= 0)
    return ConflictChoice::Back;
  if (query.Fetch(values) <= 0) {
    if (!query.Failed()) TellUnread(rowid_, "מה שהוקלד לא נשמר."_he);
    return ConflictChoice::Back;
  }
  query.Close();
  const StoredRow now = ReadStored(values);
  // The row keeps who made it, never who changed it last: the message says no more than that.
  const std::string text =
      Format(std::string("משתמש אחר שינה את הרשומה מספר %d מאז שנקראה לטופס (%s).\r\n"
                         "הרשומה נוצרה על ידי %s; מי ששינה אותה אינו נשמר.\r\n\r\n"
                         "כן - לשמור בכל זאת את מה שהוקלד, במקום השינוי של המשתמש האחר\r\n"
                         "לא - לטעון מחדש את הרשומה כפי שנשמרה (מה שהוקלד יאבד)\r\n"
                         "ביטול - לחזור לטופס בלי לשמור"_he)
                 .c_str(),
             rowid_, ModtimeText(now.modtime).c_str(), CreatorName(now.creator).c_str());
  switch (UI().ShowMessage(kAttention, text, BoxKind::Question)) {
    case Answer::Yes:
      KeepAsRead(now);
      overwriting_ = true;
      return ConflictChoice::SaveAnyway;
    case Answer::No:
      if (!ReadRecord(rowid_)) RefusedUnread();
      return ConflictChoice::Reloaded;
    default:
      return ConflictChoice::Back;
  }
}

bool RecordForm::ValidateRecord(bool withSuspicious) {
  if (mode_ != FormMode::New && mode_ != FormMode::Update) return true;

  std::string missing;
  for (const FormField& field : fields_)
    if (field.column->mandatory && field.currentValue.empty())
      missing += "   '" + field.title + "'\r\n";
  if (!missing.empty()) {
    Tell(kAttention, Filled("חובה להזין ערך בשדות הבאים:\r\n\r\n %s"_he, missing));
    return false;
  }

  // A numeric field takes a number or nothing. A value read from the database and left as it
  // was is not the user's to mend here: only typed values are held to it.
  for (const FormField& field : fields_) {
    if (!field.numeric || field.currentValue.empty() || IsNumberText(field.currentValue)) continue;
    if (IsUpdate() && field.currentValue == field.loadedValue) continue;
    Tell(kAttention,
         Format(std::string("בשדה '%s' יש להזין מספר.\r\n\r\nהערך '%s' אינו מספר."_he).c_str(),
                field.title.c_str(), field.currentValue.c_str()));
    return false;
  }

  // A column that holds another table's rowid joins the record to that row: pointing it at a
  // row that does not exist would hide the record from every view that joins them.
  for (const FormField& field : fields_) {
    if (!field.column->isRowidRef || !IsSaved(field) || field.currentValue.empty()) continue;
    const std::string& source = field.column->qualifiedName;
    const std::string linked = source.substr(0, source.find('.'));
    if (db_.HasRows("select 1 from " + linked + " where rowid=? limit 1",
                    {StoredValue(field, field.currentValue)}))
      continue;
    if (!db_.LastError().empty()) return false;  // the read failed and was told: nothing saved
    Tell(kAttention, Format(std::string("בשדה '%s' יש להזין מספר של שורה קיימת.\r\n\r\n"
                                        "אין שורה שמספרה %s."_he)
                                .c_str(),
                            field.title.c_str(), field.currentValue.c_str()));
    return false;
  }

  auto duplicate = [&](const std::string& key, bool suspicious) {
    BoundCondition c = KeyCondition(key, suspicious);
    if (c.count == 0) return false;
    std::string sql = "select 1 from " + RecordSources(table_) + " where " + c.where;
    if (!table_.joinWhere.empty()) sql += " and (" + table_.joinWhere + ")";
    if (IsUpdate()) {
      sql += " and " + table_.name + ".rowid<>?";
      c.params.push_back(SqlValue::Integer(rowid_));
    }
    sql += " limit 1";
    // A read that failed (another program keeps the file busy) was told already: no save.
    if (!db_.HasRows(sql, c.params)) return !db_.LastError().empty();
    std::string text = Filled(
        c.count == 1 ? "ערך השדה כבר קיים:\r\n\r\n%s"_he : "צירוף השדות כבר קיים:\r\n\r\n%s"_he,
        c.description);
    if (!suspicious) {
      Tell(kAttention, text);
      return true;
    }
    text += "\r\n\r\nהאם בכל זאת לאפשר את הכפילות ?"_he;
    return UI().ShowMessage(kAttention, text, BoxKind::Question) != Answer::Yes;
  };
  for (const std::string& key : table_.uniqueKeys)
    if (duplicate(key, false)) return false;
  if (withSuspicious)
    for (const std::string& key : table_.suspiciousUniqueKeys)
      if (duplicate(key, true)) return false;
  return true;
}

BoundCondition RecordForm::KeyCondition(std::string_view key, bool onlyChanged) const {
  BoundCondition c;
  std::size_t start = 0;
  while (start <= key.size()) {
    std::size_t end = key.find(',', start);
    if (end == std::string_view::npos) end = key.size();
    const std::string name = TrimValue(key.substr(start, end - start));
    start = end + 1;
    const FormField* field = name.empty() ? nullptr : FindField(name);
    if (!field || field->currentValue.empty()) continue;
    if (onlyChanged && mode_ == FormMode::Update && field->currentValue == field->loadedValue)
      continue;
    if (c.count > 0) {
      c.where += " and ";
      c.description += "\r\n";
    }
    // The value is compared in the form it is stored in.
    c.where += KeyColumnExpression(table_, *field->column) + "=?";
    c.params.push_back(StoredValue(*field, field->currentValue));
    c.description += field->title + " = " + field->currentValue;
    ++c.count;
  }
  return c;
}

BoundStatement RecordForm::BuildSaveSql(int64_t now) const {
  BoundStatement s;
  if (mode_ != FormMode::New && mode_ != FormMode::Update) return s;
  std::vector<const FormField*> saved;
  for (const FormField& field : fields_)
    if (IsSaved(field)) saved.push_back(&field);
  if (!IsUpdate()) {
    // A new row starts without a star: 0, as the interchange file reads an empty star back.
    std::string names = "star,crtime,modtime,creator", marks = "0,?,?,?";
    s.params = {SqlValue::Integer(now), SqlValue::Integer(now), SqlValue::Text(options_.creator)};
    for (const FormField* field : saved) {
      names += "," + field->name;
      marks += ",?";
      s.params.push_back(StoredValue(*field, field->currentValue));
    }
    if (options_.fatherRowid >= 0 && !table_.sonFatherRowidColName.empty()) {
      names += "," + table_.sonFatherRowidColName;
      marks += ",?";
      s.params.push_back(SqlValue::Integer(options_.fatherRowid));
    }
    s.sql = "insert into " + table_.name + "(" + names + ") values (" + marks + ")";
    return s;
  }
  s.sql = "update " + table_.name + " set modtime=?";
  s.params.push_back(SqlValue::Integer(now));
  for (const FormField* field : saved) {
    s.sql += ", " + field->name + "=?";
    s.params.push_back(StoredValue(*field, field->currentValue));
  }
  s.sql += " where rowid=?";
  s.params.push_back(SqlValue::Integer(rowid_));
  // Checked in the same statement as the write, no other user's save can come in between.
  const std::string same = " " + std::string(db_.Dialect().isSame) + " ?";
  s.sql += " and modtime" + same;
  s.params.push_back(readModtime_);
  for (const FormField* field : overwriting_ ? std::vector<const FormField*>() : saved) {
    s.sql += " and " + field->name + same;
    s.params.push_back(field->storedValue);
  }
  s.sql += " returning rowid";
  return s;
}

bool RecordForm::RefusedMarried() const {
  if (!options_.matchmaking || mode_ != FormMode::New || savedOnce_) return false;
  const FormField* status = FindField(words::kStatusColumn);
  if (!status || (status->currentValue != words::kMarriedStatus &&
                  status->currentValue != words::kMarriedFemaleStatus))
    return false;
  Tell(kFailed, std::string("לא ניתן להוסיף אנשים נשואים למאגר זה"_he));
  return true;
}

bool RunInTransaction(Dbase& db, const BoundStatement& statement, int* newRowid,
                      int* rowsReturned) {
  if (!db.Execute(kBeginWrite)) return false;
  bool ok;
  if (rowsReturned) {
    Query query;
    std::vector<std::string> row;
    ok = db.ExecuteBound(statement.sql, statement.params, &query) != 0;
    for (*rowsReturned = 0; ok && query.Fetch(row) > 0;) ++*rowsReturned;
    ok = ok && !query.Failed();
  } else {
    ok = db.ExecuteBound(statement.sql, statement.params) != 0;
  }
  if (ok && newRowid) *newRowid = static_cast<int>(db.LastInsertRowid());
  ok = ok && db.Execute("commit transaction");
  // A failed statement must not leave the transaction open: the next save would run inside it.
  if (!ok && db.InTransaction()) db.Execute("rollback transaction", nullptr, false);
  return ok;
}

SaveResult RecordForm::Save(SaveAction action, const std::vector<FieldText>& typed, int target) {
  assert(action != SaveAction::None);
  SaveResult r;
  r.action = action;
  r.target = target;
  r.rowid = rowid_;
  for (const auto& [name, text] : typed) {
    const FormField* found = FindField(name);
    if (!found) continue;
    fields_[static_cast<std::size_t>(found - fields_.data())].currentValue = TrimValue(text);
  }

  const bool update = IsUpdate();
  const bool index = IsIndexMode();
  const bool changed = Changed();
  if ((changed || mode_ == FormMode::New) && !ValidateRecord(true)) {
    r.refused = true;
    return r;
  }
  if (!ValidateRecord(false)) {
    r.refused = true;
    return r;
  }
  if (!changed && !update) return r;  // an untouched new form saves nothing and stays open
  if (!changed && action == SaveAction::SaveAndDown) r.action = SaveAction::Down;
  if (!changed && action == SaveAction::SaveAndUp) r.action = SaveAction::Up;
  if (RefusedMarried()) {
    r.refused = true;
    return r;
  }

  // Fields that never held the record would empty it.
  if (changed && !index && RefusedUnread()) {
    r.refused = true;
    return r;
  }
  if (changed && !index) {
    int newRowid = rowid_;
    int64_t now = 0;
    for (;;) {
      now = static_cast<int64_t>(std::time(nullptr));
      const BoundStatement statement = BuildSaveSql(now);
      if (statement.sql.empty()) {
        Tell(kFailed, std::string("פעולת בניית הרשומה נכשלה"_he));
        r.refused = true;
        return r;
      }
      int written = 0;
      if (!RunInTransaction(db_, statement, update ? nullptr : &newRowid,
                            update ? &written : nullptr)) {
        r.refused = true;
        return r;
      }
      if (!update || written > 0) break;
      // Another user changed the row (or deleted it) since it was read: never written over
      // unasked. Saving anyway is checked again, against the row as now read.
      const ConflictChoice choice = ResolveConflict();
      if (choice == ConflictChoice::SaveAnyway && ValidateRecord(false)) continue;
      r.refused = r.conflict = true;
      r.reloaded = choice == ConflictChoice::Reloaded;
      return r;
    }
    // What was saved is the new baseline: pressing a button again saves nothing more and
    // asks nothing again.
    TakeCurrentAsLoaded(now);
    r.rowid = newRowid;
    r.inserted = !update;
    r.updated = update;
  }

  if (index) {
    for (const FormField& field : fields_) {
      const std::size_t i = static_cast<std::size_t>(field.column - table_.columns.data());
      if (mode_ != FormMode::VerifyImportIndexes) options_.presets[i] = field.currentValue;
    }
    r.next = AfterSave::Close;
    return r;
  }

  if (!update) {
    if (r.action == SaveAction::OkPlus) {
      ResetForNew();
      r.next = AfterSave::ResetForNew;
    } else if (r.action == SaveAction::SaveAndStay) {
      savedOnce_ = true;
      rowid_ = r.rowid;
      r.next = AfterSave::Stay;
    } else {
      r.next = AfterSave::Close;
    }
    return r;
  }

  switch (r.action) {
    case SaveAction::SaveAndStay:
      savedOnce_ = true;
      r.next = AfterSave::Stay;
      break;
    case SaveAction::OkPlus:
      ResetForNew();
      mode_ = FormMode::New;
      r.next = AfterSave::ResetForNew;
      break;
    case SaveAction::Ok:
      r.next = AfterSave::Close;
      break;
    case SaveAction::SaveAndUp:
    case SaveAction::Up:
      r.next = target != -1 ? AfterSave::GoToTarget : AfterSave::MoveUp;
      break;
    default:
      r.next = target != -1 ? AfterSave::GoToTarget : AfterSave::MoveDown;
      break;
  }
  return r;
}

}  // namespace qv
