// Records of the man or woman table of another database of the program, listed with a mark of
// whether each seems to exist already, and the chosen ones added to the open database.
//
// The other file is read once, when the import opens: the rows the user checks are exactly the
// rows inserted. The dialog shows Columns() and ShownCell(), paints each row's Status() image,
// and forwards its buttons and clicks to the methods below.
#pragma once

#include <string>
#include <vector>

#include "schema/table_def.h"

namespace qv {

class Dbase;

// A row's mark; the number is also the index of its picture.
enum class ImportRowStatus {
  New = 0,               // no matching record in the open database
  SameName = 1,          // warning: a record with the same Name and Family exists
  SameId = 2,            // error: a record with the same Id exists
  SameNameAccepted = 3,  // the warning acknowledged by the user
  SameIdAccepted = 4,    // the error acknowledged
};

// Whether the import serves table: only the man and woman tables; else tells the user.
bool CanImportFromOtherDatabase(const std::string& table);

struct OtherDatabaseColumn {
  std::string name;       // the other file's column name
  std::string header;     // the open table's Disp for the column when it has one; "" for rowid
  int width = 100;        // 0: hidden
  bool imported = false;  // the open table has a column of this name (rowid never)
};

class OtherDatabaseImport {
 public:
  // Reads every record of table from the database file at otherPath and marks each against
  // main. False, after telling the user, when the file has no such records ("empty") or the
  // other table lacks Id, Name or Family.
  bool Open(Dbase& main, const TableDef& table, const std::string& otherPath);

  // "יבוא רשומות לטבלה הנוכחית:   <path>".
  std::string Caption() const;
  const std::vector<OtherDatabaseColumn>& Columns() const { return columns_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The text a cell shows: decoded for one line, the rowid empty, feminine words in the woman
  // table.
  std::string ShownCell(int row, int column) const;
  // The value as the other file stores it.
  const std::string& StoredCell(int row, int column) const { return rows_[row].values[column]; }
  ImportRowStatus Status(int row) const { return rows_[row].status; }
  bool Checked(int row) const { return rows_[row].checked; }

  // "סמן הכל" / "סמן צבוע": checks the rows (all, or those listed) but the warnings and errors
  // not acknowledged; with Control held (asked of the user interface) every one of them.
  void CheckAll() { Check(AllRows()); }
  void Check(const std::vector<int>& rows);
  // "בטל סימון הכל" / "בטל סימון צבוע".
  void UncheckAll() { Uncheck(AllRows()); }
  void Uncheck(const std::vector<int>& rows);
  // A click on the row's check box: a warning or error becomes acknowledged, and the check
  // toggles.
  void ClickCheckBox(int row);
  // A click on the row's picture: a warning or error and its acknowledged form change places;
  // a row that becomes a warning or error again is unchecked.
  void ClickImage(int row);

  struct Outcome {
    bool ok = false;  // committed
    int inserted = 0;
    std::vector<int> failed;  // list rows whose insert failed
  };
  // Inserts the checked rows into the open table in list order, in one transaction, each with a
  // new rowid: the columns the open table also has, values bound as the other file stores them.
  // A failing row is told to the user once, at the end, and does not stop the others.
  Outcome Import();

 private:
  struct Row {
    std::vector<std::string> values;
    ImportRowStatus status = ImportRowStatus::New;
    bool checked = false;
  };
  std::vector<int> AllRows() const;

  Dbase* main_ = nullptr;
  TableDef table_;
  std::string path_;
  std::vector<OtherDatabaseColumn> columns_;
  std::vector<Row> rows_;
  int rowidColumn_ = -1;
};

}  // namespace qv
