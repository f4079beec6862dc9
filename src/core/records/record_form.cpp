// The record form without its window: fields, initial values, checks and the save.
#include "records/record_form.h"

#include <cassert>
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
  recordRead_ = db_.Execute(RowStatement(table_, DefaultSelectList(table_), rowid), &query) &&
                query.Fetch(values, &names) > 0;
  if (!recordRead_) return false;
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
  Tell(kFailed, Format(std::string("לא ניתן לקרוא את הרשומה מספר %d: ייתכן שנמחקה, או שהיא מקושרת "
                                   "לשורה שאינה קיימת.\r\n\r\nהרשומה לא נפתחה ולא שונתה."_he)
                           .c_str(),
                       rowid_));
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

void RecordForm::TakeCurrentAsLoaded() {
  for (FormField& field : fields_) field.loadedValue = field.currentValue;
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

BoundStatement RecordForm::BuildSaveSql() const {
  BoundStatement s;
  if (mode_ != FormMode::New && mode_ != FormMode::Update) return s;
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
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

bool RunInTransaction(Dbase& db, const BoundStatement& statement, int* newRowid) {
  if (!db.Execute(kBeginWrite)) return false;
  bool ok = db.ExecuteBound(statement.sql, statement.params) != 0;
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
    const BoundStatement statement = BuildSaveSql();
    if (statement.sql.empty()) {
      Tell(kFailed, std::string("פעולת בניית הרשומה נכשלה"_he));
      r.refused = true;
      return r;
    }
    int newRowid = rowid_;
    if (!RunInTransaction(db_, statement, update ? nullptr : &newRowid)) {
      r.refused = true;
      return r;
    }
    // What was saved is the new baseline: pressing a button again saves nothing more and
    // asks nothing again.
    TakeCurrentAsLoaded();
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
