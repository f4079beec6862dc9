// Moving one table's records to and from spreadsheet programs: the tab text a spreadsheet saves,
// rearranged by the table's import-order file and read as an interchange file; the list of a
// page written as tab text; and comma or tab files mapped field by field onto columns.
//
// The windows (file dialogs, the record form that types the field map) are the caller's: these
// take the chosen paths and texts, and ask the user only through UI().
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "maintenance/backups.h"
#include "maintenance/interchange_file.h"

namespace qv {

class Dbase;
class TableDef;
class ViewPage;

// ---- text files of other programs ----

// The text of a file in Windows-1255, whatever a spreadsheet program saved it as: UTF-16 with a
// byte-order mark ("Unicode text"), UTF-8 with or without a mark, or Windows-1255 itself. A
// character Windows-1255 lacks becomes "?".
std::string DecodeSpreadsheetText(std::string_view bytes);
// The lines of text, each without its CR LF or LF, read whole whatever their length. A final
// line end gives no empty last line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// ---- the import-order file ----

inline constexpr int kMaxImportMappings = 1024;

// One column filled from a spreadsheet field, and from a second one joined to it by a blank.
struct ImportMapping {
  std::string name;
  int field = -1;   // counted from 0
  int second = -1;  // -1: none
  bool operator==(const ImportMapping&) const = default;
};

struct ImportOrder {
  bool replaceExisting = false;  // empty the table before the import
  std::vector<ImportMapping> mappings;
};

// "<dataDir>/import_order_<table>.txt".
std::string ImportOrderPath(const std::string& dataDir, std::string_view table);
// Reads the text of an import-order file. A line holding "מחליף תוכן קיים" anywhere (a comment
// too) asks for the table to be emptied; "#" starts a comment; a mapping is a line starting with
// an ASCII letter: "<column> = <n> [<m>]", fields counted from 1. Other lines are ignored.
ImportOrder ParseImportOrder(std::string_view text);

// ---- the spreadsheet import ----

inline constexpr const char* kSpreadsheetConvertedFile = "TempQuorvane.txt";

// A line the conversion refused, counted from 1 in the spreadsheet text (the header is line 1).
struct LineProblem {
  int64_t line = 0;
  std::string reason;  // Windows-1255
};

// The interchange text for the spreadsheet text (Windows-1255, its header line first), read as
// SplitDelimitedText reads a tab text, empty lines included: one row per record after the
// header, "star", the two times (now) and "CreationTime" (creationDate) ahead of the mapped
// columns. A date-like column (its name holds "Age", "Date" or "Time", or it keeps dates) takes
// a field that reads as a typed date ("12/6/12" is 2012) as its stored date text and anything
// else as empty; other columns take their field, and the second field after a blank when there
// is one. Each field is trimmed and put in stored form as the delimited import puts it (quotes,
// apostrophes and line breaks escaped, a tab as a blank). A value of a numeric column of table
// that does not read as a number is put in problems, with the line its record starts on and the
// field as the file holds it.
std::string ConvertSpreadsheetText(std::string_view text, const TableDef& table,
                                   const ImportOrder& order, int64_t now,
                                   std::string_view creationDate,
                                   std::vector<LineProblem>* problems = nullptr);

// Whether the spreadsheet import can run on table: its import-order file exists at orderPath.
// Else tells the user "אפשרות זו לא ישימה בטבלה זו".
bool SpreadsheetImportAvailable(const std::string& orderPath);
// The confirmation of the spreadsheet import: a Yes/No/Cancel question, answered Yes with Control
// held at that moment. Yes without Control is told to the user; any other answer is silent.
bool ConfirmSpreadsheetImport();

// The import-order file read and parsed; nothing, after telling the user, when it cannot be read.
std::optional<ImportOrder> ReadImportOrderFile(const std::string& orderPath);

struct SpreadsheetImportResult {
  ImportOrder order;
  std::string convertedPath;  // the interchange file made from the spreadsheet text
  int64_t rows = 0;           // records added
  std::vector<LineProblem> problems;
};

// Steps after the confirmation and the choice of the spreadsheet file: reads the order file,
// converts sourcePath into the temporary folder's TempQuorvane.txt, copies the database
// (Backup_before_excel_import), then reads the converted file into table in one transaction, in
// place of the table's rows when the order file says so. A numeric value that does not read as a
// number is told with its lines and nothing is imported. Every failure is told to the user; the
// table is then as it was. The caller refreshes its pages.
MaintenanceOutcome RunSpreadsheetImport(const MaintenanceContext& ctx, const TableDef& table,
                                        const std::string& orderPath, const std::string& sourcePath,
                                        SpreadsheetImportResult* result = nullptr);
// The same with the order already read, as the menu reads it before it asks for the file.
MaintenanceOutcome RunSpreadsheetImport(const MaintenanceContext& ctx, const TableDef& table,
                                        const ImportOrder& order, const std::string& sourcePath,
                                        SpreadsheetImportResult* result = nullptr);

// ---- the spreadsheet export ----

inline constexpr const char* kSpreadsheetExportFile = "ExcelExport.txt";

// The list of page as text: the header line and one line per row, every shown cell followed by
// a tab, lines ending in CR LF. An empty first header cell reads "כוכב"; the first cell of a row
// with star 1 starts with "*", with star 2 with "**". Windows-1255.
std::string SpreadsheetExportText(const ViewPage& page);
// Writes that text into path, as UTF-8 with a byte-order mark when utf8 (spreadsheet programs
// then read Hebrew without asking), else as Windows-1255. Tells the user when it cannot be
// written.
bool SpreadsheetExport(const ViewPage& page, const std::string& path, bool utf8);

// The encoding of the spreadsheet export, a choice the user makes once and the runtime settings
// remember ([General] ExcelExportUtf8): asked when none is stored yet, or again with askAgain.
// True for UTF-8, false for Windows-1255, nullopt when the user cancelled.
std::optional<bool> SpreadsheetExportUtf8(ConfigFile& runtime, bool askAgain);

// ---- the delimited import (comma or tab) ----

// The fields of a comma or tab text, a record per line: empty fields are kept ("a,,b" is three),
// and a field in double quotes may hold the separator, line ends and doubled quotes, as
// spreadsheet programs write them. An empty line gives no record, unless emptyLines asks for a
// record of one empty field; a line of one quoted empty field ("") always gives that record.
// Lines are counted at CR LF, LF and CR alone, inside quotes too.
struct DelimitedRecord {
  int64_t line = 0;  // where the record starts, counted from 1
  std::vector<std::string> fields;
};
std::vector<DelimitedRecord> SplitDelimitedText(std::string_view text, char separator,
                                                bool emptyLines = false);
// The records of the comma or tab file at path, in whichever encoding it was saved; nullopt
// after telling the user when it cannot be read.
std::optional<std::vector<DelimitedRecord>> ReadDelimitedFile(const std::string& path,
                                                              char separator);

// The preview of one record's fields, "n)\t<field>" a line numbered from 0, with the hint to hold
// Control for the next record. Shows the records through UI() one after another while Control is
// held as a box is confirmed; after the last one the last is shown again.
std::string DelimitedPreviewText(const DelimitedRecord& record);
void PreviewDelimitedRecords(const std::vector<DelimitedRecord>& records);

struct DelimitedField {
  std::string name;
  int field = 0;  // counted from 0
  bool numeric = false;
  bool date = false;  // a Date, Alarm or Age column: the field is read as a typed date
};
// The field map from the texts typed in the record form in its ImportIndexes mode, one per column
// of table in definition order: a column with an empty text is not imported; any other takes
// the field the text reads as a decimal number (0 without digits).
std::vector<DelimitedField> DelimitedFieldMap(const TableDef& table,
                                              const std::vector<std::string>& typedTexts);

struct DelimitedImportResult {
  bool ok = false;                  // the file was read and the transaction committed
  int64_t rows = 0;                 // records added
  std::vector<LineProblem> failed;  // lines not added, with why
};

// Adds one record of table per record of the file at path, in one transaction: values trimmed and
// put in stored form as the spreadsheet import puts them, each bound; a numeric column takes an
// empty value as NULL and refuses a value that does not read as a number; a date column takes
// the stored date text of a typed date as the spreadsheet import reads it, and refuses a value
// that does not read as one. A line that cannot be added is left out and the others go on; the
// lines left out are told to the user once, at the end, each with the value as the file holds
// it.
DelimitedImportResult RunDelimitedImport(Dbase& db, const TableDef& table, const std::string& path,
                                         char separator, const std::vector<DelimitedField>& map,
                                         const std::string& creator);

}  // namespace qv
