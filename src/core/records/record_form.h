// The record form without its window: which columns get a field, the values a form opens with,
// and saving one record (checks, the statement with its values bound, the step after the save).
// The Qt form gathers the typed texts, hands them here and acts on the result; the tool's add
// and set commands drive the same class.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/dbase.h"
#include "schema/table_def.h"

namespace qv {

// The numbers are the ones openers have always passed.
enum class FormMode : int {
  New = 0,
  Update = 1,
  ImportIndexes = 2,  // the fields hold column numbers for spreadsheet import
  ExportIndexes = 3,  // ... for spreadsheet export
  VerifyImportIndexes = 4,
};

// What a button of the form asks for; the form's result code is the last one. "Down" is the
// row below the current one in the list that opened the form ("<<"), "Up" the row above (">>").
enum class SaveAction : int {
  None = 0,         // closed without saving
  Ok = 1,           // save and close
  OkPlus = 2,       // save and start another new record
  SaveAndDown = 3,  // "<<"
  SaveAndUp = 4,    // ">>"
  Up = 5,           // ">>" with nothing changed: move without saving
  Down = 6,         // "<<" with nothing changed
  SaveAndStay = 7,  // save and keep the form open (the preferences panel's save)
};

// One field of the form: a column that is shown, with the values the save compares.
struct FormField {
  const ColumnDef* column = nullptr;  // into the form's table
  std::string name;                   // Col%d_Name
  std::string title;                  // Col%d_Disp
  bool numeric = false;
  bool multiLine = false;    // Col%d_Height above 1
  std::string defaultText;   // the expanded Col%d_Default
  std::string loadedValue;   // as the record was read or the form reset
  std::string currentValue;  // as last handed to Save, trimmed
  // As the database held it when the record was read or last saved (a saved field only): an
  // update writes only over a row that still holds it, so as not to undo another user's change.
  SqlValue storedValue;
};

// A column's name and the text typed into its field (Windows-1255).
using FieldText = std::pair<std::string, std::string>;

struct FormOptions {
  // The run's application type is the matchmaking one: no married person is added.
  bool matchmaking = false;
  std::string creator;  // the creator stamp of the run, stored with every new record
  // The father row of the sub-table list that opened the form, or -1: a new record is linked
  // to it through the table's SonFatherRowidColName.
  int fatherRowid = -1;
  // New and index modes: the texts the fields open with, one per column of the table (by its
  // place in TableDef::columns); empty for none.
  std::vector<std::string> presets;
};

// What the opener does once Save returns.
enum class AfterSave {
  Stay,         // keep the form open as it is (a refusal, an untouched new form, action 7)
  Close,        // close the form; its result code is the action
  ResetForNew,  // the form has been reset for another new record: show the fields again
  MoveUp,       // move the list's selection one row up, then GoToRecord(the selected rowid)
  MoveDown,     // ... one row down
  GoToTarget,   // select target in the list, then GoToRecord(target)
};

struct SaveResult {
  bool refused = false;                  // a check or a statement failed; the user has been told
  SaveAction action = SaveAction::None;  // the action as carried out (3 and 4 become 6 and 5)
  AfterSave next = AfterSave::Stay;
  // A record was written: the list adds the new row (inserted) or shows the row's new values
  // (updated); rowid is that row.
  bool inserted = false, updated = false;
  int rowid = 0;
  int target = -1;  // the rowid Save was given, -1 when none
  // The record changed (or went) since the form read it, and nothing was saved: the user was
  // told and chose to go back, or to reload it (reloaded: the fields hold the record as it is
  // now, and the list's row may show it again).
  bool conflict = false, reloaded = false;
};

// A WHERE text with "?" for every value, the values, and what it says to the user.
struct BoundCondition {
  std::string where;
  std::vector<SqlValue> params;
  std::string description;  // "title = value" lines
  int count = 0;            // the columns used
};

// A statement with its values.
struct BoundStatement {
  std::string sql;
  std::vector<SqlValue> params;
};

class RecordForm {
 public:
  // A form over table (kept by reference: it outlives the form) on db. In Update mode the
  // record rowid is read at once (empty fields when it cannot be); a New form opens with the
  // presets, or else with the columns' defaults.
  RecordForm(Dbase& db, const TableDef& table, FormMode mode, int rowid, FormOptions options);

  const TableDef& Table() const { return table_; }
  FormMode Mode() const { return mode_; }
  int Rowid() const { return rowid_; }
  bool SavedOnce() const { return savedOnce_; }
  // Behaves as an update: Update mode, or a New form that has saved once.
  bool IsUpdate() const {
    return mode_ == FormMode::Update || (mode_ == FormMode::New && savedOnce_);
  }
  bool IsIndexMode() const;

  const std::vector<FormField>& Fields() const { return fields_; }
  // The field of the column named name (ASCII case ignored), or nullptr.
  const FormField* FindField(std::string_view name) const;
  // The value each field shows, field by field, as loaded or reset.
  std::vector<std::string> FieldValues() const;

  // Reads the record rowid into the fields (their loaded and current values) with the table's
  // join, so that a record linked to other tables by rowid shows its own linked rows. False,
  // with every field empty, when it cannot be read.
  bool ReadRecord(int rowid);
  // Whether the last ReadRecord found its record.
  bool RecordRead() const { return recordRead_; }
  // An Update form whose record could not be read is neither shown nor saved: its fields are
  // empty, and saving them would empty the record. Tells the user so and returns true; false
  // when the form holds its record (or is not an update of one). Every opener asks this first.
  bool RefusedUnread() const;
  // After a move in the list: rowid becomes the form's record and is read, unless it is none
  // (0 or below) or already the form's record. True when it was read.
  bool GoToRecord(int rowid);
  // The fields take their defaults as loaded and current values; the form is an unsaved New.
  void ResetForNew();
  // Index modes: the texts the fields held when the form closed, one per column (the opener
  // reads them).
  const std::vector<std::string>& Presets() const { return options_.presets; }

  // The whole save: typed holds the fields' texts (a field not named keeps its current value);
  // each is trimmed. Checks, asks (suspicious keys), writes in one transaction and says what
  // the opener does next. target is the rowid to go to afterwards, or -1.
  SaveResult Save(SaveAction action, const std::vector<FieldText>& typed, int target = -1);

  // Whether typed (the fields' texts, as Save takes them, each trimmed) holds anything that
  // differs from what the fields were read or reset with: what closing without a save loses.
  bool Differs(const std::vector<FieldText>& typed) const;
  // Closing without a save: true when nothing typed would be lost (neither in typed nor, by
  // otherEdits, elsewhere in the window), or when the user agrees to lose it; false when the
  // user keeps the form.
  bool MayDiscard(const std::vector<FieldText>& typed, bool otherEdits = false) const;

  // The checks of a save on the current values: mandatory fields, numbers in numeric fields,
  // rows that exist behind the columns holding another table's rowid, unique keys and, when
  // asked, suspicious keys (a Yes/No/Cancel question). Tells the user
  // and returns false on the first failure. Index modes always pass.
  bool ValidateRecord(bool withSuspicious);
  // The condition that finds another record with the same values in the columns of key (a
  // comma-separated list); columns without a field or with an empty value are left out, and
  // with onlyChanged, in an update, the columns whose value did not change.
  BoundCondition KeyCondition(std::string_view key, bool onlyChanged) const;
  // The INSERT (New, not saved yet) or UPDATE of the current values, stamped now; empty in
  // index modes. The UPDATE changes the row only while it holds what the form read (its
  // modification time and every column it writes; once the user chose to save over another
  // user's change, the modification time alone), and gives its rowid back when it did.
  BoundStatement BuildSaveSql(int64_t now) const;
  // The modification time the record was read with, as the next update requires it: a caller
  // that read the record earlier than the form (the tool's set, told by its user) sets it, so
  // that a change made since then is found.
  void ExpectModtime(int64_t modtime) { readModtime_ = SqlValue::Integer(modtime); }

 private:
  void MakeFields();
  void ShowInitialValues();
  // Written by a save: neither virtual nor a father link.
  bool IsSaved(const FormField& field) const;
  bool Changed() const;
  bool RefusedMarried() const;
  // The values saved now are what the form shows as loaded and what the next save requires.
  void TakeCurrentAsLoaded(int64_t savedAt);

  // The stored columns an update requires, as the database holds them.
  struct StoredRow {
    SqlValue modtime;
    std::string creator;
    std::vector<SqlValue> values;  // one per saved field, in field order
  };
  // The select list that reads them from the table: modtime, creator, then each saved field;
  // each value is followed by a mark of a NULL, which reads as empty text otherwise.
  std::string StoredSelectList() const;
  // The row of that select list, the last columns of values.
  StoredRow ReadStored(const std::vector<std::string>& values) const;
  void KeepAsRead(const StoredRow& row);
  // What to do when an update found its row changed since it was read.
  enum class ConflictChoice { SaveAnyway, Reloaded, Back };
  // Reads the row again; tells the user that it is gone, or who changed it and when, and asks
  // whether to save over that change or to reload the record.
  ConflictChoice ResolveConflict();

  Dbase& db_;
  const TableDef& table_;
  FormMode mode_;
  int rowid_;
  bool savedOnce_ = false;
  bool recordRead_ = false;
  FormOptions options_;
  std::vector<FormField> fields_;
  SqlValue readModtime_;  // as the record was read or last saved
  // The user chose to save over another user's change: the update requires the modification
  // time just read, not every column (a value that reads back rounded would never match).
  bool overwriting_ = false;
};

// Whether text reads as a number a numeric column can hold (NumberValue reads it).
bool IsNumberText(std::string_view text);
// Runs the statement in a transaction of its own, rolled back when it fails; sets newRowid, when
// given, to the row an insert made, and rowsReturned, when given, to the count of rows the
// statement gave (an update's "returning": the rows it changed). False when it failed.
bool RunInTransaction(Dbase& db, const BoundStatement& statement, int* newRowid = nullptr,
                      int* rowsReturned = nullptr);
// The number text reads as, to be stored exactly: an optional sign, digits and at most one
// decimal point with digits on at least one side. Without a point an integer of the 64-bit
// range; with one a real of at most 15 significant digits, as many as a real keeps and shows
// again unchanged. Nothing for any other text: stored, it would come back changed.
std::optional<SqlValue> NumberValue(std::string_view text);
// The value a field's text is written with: a number (NULL when empty) for a numeric field,
// else the stored-text form (EncodeForStorage, then the masculine status words).
SqlValue StoredValue(const FormField& field, std::string_view text);
// The tables a record is read from: the table's source tables, and the table itself when none
// of its columns names it.
std::string RecordSources(const TableDef& table);

}  // namespace qv
