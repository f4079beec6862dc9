// Spreadsheet text in and out: the order file, the conversion to an interchange file, the list
// export and the comma or tab import.
#include "maintenance/spreadsheet_transfer.h"

#include <ctime>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_dialect.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/rebuild.h"
#include "pages/view_page.h"
#include "records/record_form.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/date_entry.h"

namespace qv {
namespace {

// Texts of the messages shown through AskUser and UI().ShowMessage below; kStarHeader also names
// an empty first column in the export's header line.
constexpr std::string_view kAttention = "שים לב"_he;
constexpr std::string_view kReplaceExisting = "מחליף תוכן קיים"_he;
constexpr std::string_view kNotForThisTable = "אפשרות זו לא ישימה בטבלה זו"_he;
constexpr std::string_view kOrderUnreadable = "כשלון בקריאת קובץ הגדרות"_he;
constexpr std::string_view kTempUnwritable = "כשלון בכתיבה לקובץ זמני!"_he;
constexpr std::string_view kSheetUnreadable = "כשלון בקריאת קובץ האקסל"_he;
constexpr std::string_view kNotOnThisPage = "פעולה זו אינה אפשרית בדף הנבחר"_he;
constexpr std::string_view kExportUnwritable = "כשלון ביצירת קובץ זמני!"_he;
constexpr std::string_view kStarHeader = "כוכב"_he;
constexpr std::string_view kNotADate = "ערך שאינו תאריך בעמודת תאריך"_he;
// Lines listed in one message at most; a longer list ends with the count of the rest.
constexpr std::size_t kListedLines = 25;

// A negative result from Cp1255FromCodePoint is written as '?', so every decoded character adds
// exactly one byte to out.
void AppendCodePoint(char32_t cp, std::string& out) {
  const int b = Cp1255FromCodePoint(cp);
  out += b < 0 ? '?' : static_cast<char>(b);
}

// Reads the bytes two at a time as UTF-16 units after the byte-order mark has been cut off. A high
// surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600. A lone surrogate goes on as its own value.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  out.reserve(bytes.size() / 2);
  auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]),
               b = static_cast<unsigned char>(bytes[i + 1]);
    // Little-endian puts the second byte high: FF FE 41 00 gives the unit 0x0041.
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  // An odd last byte has no partner and is dropped.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    char32_t cp = unit(i);
    // The check on i + 3 makes sure both bytes of the following unit exist before they are read.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    AppendCodePoint(cp, out);
  }
  return out;
}

// Lists at most kListedLines problems, one line each with its line number, then the count of the
// rest: 30 problems give 25 lines and "... (+5)".
std::string ListedLines(const std::vector<LineProblem>& problems) {
  std::string text;
  for (std::size_t i = 0; i < problems.size() && i < kListedLines; ++i)
    text += Format("%s %lld: %s\r\n", std::string("שורה"_he).c_str(),
                   static_cast<long long>(problems[i].line), problems[i].reason.c_str());
  if (problems.size() > kListedLines)
    text += Format("... (+%zu)\r\n", problems.size() - kListedLines);
  return text;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The number of the digits at text[i...], moving i past them; 0 without digits.
int ReadDigits(std::string_view text, std::size_t& i) {
  int n = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i)
    if (n < 1000000) n = n * 10 + (text[i] - '0');
  return n;
}

// The match is case-sensitive and finds the word anywhere in the name, so "ModDate" and
// "CreationTime" count and "update" does not.
bool IsDateLike(std::string_view name) {
  return name.find("Age") != std::string_view::npos ||
         name.find("Date") != std::string_view::npos || name.find("Time") != std::string_view::npos;
}

// A cell of a spreadsheet's file in its stored form, the same whichever import reads it:
// trimmed, its line breaks (CR LF, LF or CR alone) as "<>", its quotes escaped, and a tab as a
// blank, since neither a tab nor a line end can stand in an interchange row.
std::string StoredCell(std::string_view cell) {
  std::string text = TrimValue(cell);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') text[i] = ' ';
    // A CR that is not followed by LF becomes LF, so EncodeForStorage only ever sees CR LF or LF
    // line breaks.
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';
  }
  return EncodeForStorage(text);
}

// A date cell as the date entry reads a typed date ("d/m/y" with a year of two or four digits,
// "yyyy-mm-dd", Hebrew letters...), after dropping the time of day a spreadsheet may write
// after it ("12/06/2012 10:30"). ok with the stored date text, empty for an empty cell.
TypedDate TypedDateOfCell(std::string_view cell) {
  std::string text = TrimValue(cell);
  // Erases everything from the last blank before the first colon: "12/06/2012 10:30" becomes
  // "12/06/2012". When no blank comes before the colon, the text is left whole.
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    const std::size_t blank = text.rfind(' ', colon);
    if (blank != std::string::npos) text.erase(blank);
  }
  return TypedDateToStored(text);
}

}  // namespace

// The byte-order marks are tested first and cut off. A file without a mark is read as UTF-8 only
// when IsUtf8BeyondAscii says so; otherwise its bytes are returned unchanged, as Windows-1255.
std::string DecodeSpreadsheetText(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE")) return DecodeUtf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return DecodeUtf16(bytes.substr(2), true);
  if (bytes.starts_with("\xEF\xBB\xBF")) return Utf8ToCp1255(bytes.substr(3));
  if (IsUtf8BeyondAscii(bytes)) return Utf8ToCp1255(bytes);
  return std::string(bytes);
}

// A CR alone ends a line as well, and empty lines in the middle are kept: "a\n\nb" gives "a", "",
// "b". The loop stops at the end of the text, so a final line end adds no line.
std::vector<std::string_view> SplitTextLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
      ++end;
    start = end + 1;
  }
  return lines;
}

std::string ImportOrderPath(const std::string& dataDir, std::string_view table) {
  return dataDir + "/import_order_" + std::string(table) + ".txt";
}

ImportOrder ParseImportOrder(std::string_view text) {
  ImportOrder order;
  // The replace marker is looked for before comments are skipped, so it counts in a "#" line too.
  for (std::string_view line : SplitTextLines(text)) {
    if (line.find(kReplaceExisting) != std::string_view::npos) order.replaceExisting = true;
    if (line.empty() || line[0] == '#') continue;
    const char first = line[0];
    if (!((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) continue;
    // The column name runs up to the first blank or tab, and the '=' has to come after it.
    // "Name=3" with no blank before the sign is skipped, while "Name = 3 5" gives {"Name", 2, 4}.
    const std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string_view::npos) continue;
    const std::size_t eq = line.find('=', gap + 1);
    if (eq == std::string_view::npos) continue;
    std::size_t i = eq + 1;
    while (i < line.size() && !IsDigit(line[i])) ++i;
    const int n = ReadDigits(line, i);
    // A missing or zero first field number drops the line, because fields are counted from 1.
    if (n == 0) continue;
    while (i < line.size() && !IsDigit(line[i])) ++i;
    // A missing second number reads as 0, which becomes -1 (no second field).
    const int m = ReadDigits(line, i);
    // Mappings past kMaxImportMappings are dropped without a message.
    if (order.mappings.size() < static_cast<std::size_t>(kMaxImportMappings))
      order.mappings.push_back({std::string(line.substr(0, gap)), n - 1, m - 1});
  }
  return order;
}

std::string ConvertSpreadsheetText(std::string_view text, const TableDef& table,
                                   const ImportOrder& order, int64_t now,
                                   std::string_view creationDate,
                                   std::vector<LineProblem>* problems) {
  // The three header lines (#table, #seq, #cols) come before the rows, which is why
  // RunSpreadsheetImport checks for more than three lines. The four fixed columns come first, and
  // the mapped names follow in the order-file's order.
  std::string out = Format("#table=%s\r\n#seq=%d\r\n#cols=star\tcrtime\tmodtime\tCreationTime\t",
                           table.name.c_str(), 10000);
  std::vector<bool> dateLike, numeric;
  for (std::size_t i = 0; i < order.mappings.size(); ++i) {
    const ImportMapping& m = order.mappings[i];
    out += (i ? "\t" : "") + m.name;
    const ColumnDef* col = table.FindColumn(m.name);
    dateLike.push_back(IsDateLike(m.name) || (col && col->StoresDate()));
    // A mapping whose column is not in table still gets its own output column, but it is never
    // checked as a number.
    numeric.push_back(col && !col->isVirtual && col->IsNumeric());
  }
  out += "\r\n";
  // Double quotes in creationDate become "^^" before it goes into each row's CreationTime.
  const std::string created = ReplaceAll(creationDate, "\"", "^^");
  // Empty lines are kept as records, so a blank spreadsheet line still gives a row of empty
  // values. Record 0 is the header line and is skipped.
  const std::vector<DelimitedRecord> records = SplitDelimitedText(text, '\t', true);
  for (std::size_t r = 1; r < records.size(); ++r) {
    const DelimitedRecord& record = records[r];
    // A field number of -1 or one past the end of the record reads as an empty cell; this is how a
    // mapping without a second field adds nothing.
    auto field = [&](int n) {
      return n >= 0 && static_cast<std::size_t>(n) < record.fields.size()
                 ? std::string_view(record.fields[n])
                 : std::string_view();
    };
    out += Format("0\t%lld\t%lld\t%s\t", static_cast<long long>(now), static_cast<long long>(now),
                  created.c_str());
    for (std::size_t i = 0; i < order.mappings.size(); ++i) {
      const ImportMapping& m = order.mappings[i];
      std::string value, asInFile(field(m.field));
      // A date column ignores the second field, and a cell that does not read as a date is left
      // empty rather than reported.
      if (dateLike[i]) {
        // The date text keeps its double quote here; the reader stores it as it stores any.
        const TypedDate date = TypedDateOfCell(field(m.field));
        if (date.ok) value = date.stored;
      } else {
        value = StoredCell(field(m.field));
        const std::string extra = StoredCell(field(m.second));
        if (!extra.empty()) {
          // The second field joins the first after a blank. asInFile keeps both raw for the
          // message, so "12" and "kg" in a numeric column report "<column>: 12 kg".
          value += (value.empty() ? "" : " ") + extra;
          asInFile += " " + std::string(field(m.second));
        }
      }
      // Problems are only collected; the conversion still produces every row, and the caller
      // decides whether to stop.
      if (numeric[i] && !value.empty() && !IsNumberText(value) && problems)
        problems->push_back({record.line, m.name + ": " + asInFile});
      out += (i ? "\t" : "") + value;
    }
    out += "\r\n";
  }
  return out;
}

bool SpreadsheetImportAvailable(const std::string& orderPath) {
  std::error_code ec;
  // The error_code overload keeps a missing or unreadable path from throwing, and an empty path
  // never touches the file system.
  if (!orderPath.empty() && std::filesystem::is_regular_file(FsPath(orderPath), ec)) return true;
  AskUser(kAttention, "%s", std::string(kNotForThisTable).c_str());
  return false;
}

bool ConfirmSpreadsheetImport() {
  const std::string question(
      "פעולה זו תמחוק ותיצור מחדש את הטבלה הנוכחית\r\n\r\nהאם אתה רוצה לבצע את הפעולה\r\n\r\n"
      "אם כן - החזק את מקש CTRL ואשר את הפעולה"_he);
  // Any answer other than Yes returns false at once; the Control-key check is left to
  // KeysHeldForAnswer.
  if (UI().ShowMessage("האם לבצע ?"_he, question, BoxKind::Question) != Answer::Yes) return false;
  return KeysHeldForAnswer(false);
}

std::optional<ImportOrder> ReadImportOrderFile(const std::string& orderPath) {
  std::string bytes;
  if (!ReadWholeFile(orderPath, bytes)) {
    AskUser(kAttention, "%s", std::string(kOrderUnreadable).c_str());
    return std::nullopt;
  }
  return ParseImportOrder(DecodeSpreadsheetText(bytes));
}

// Returns an outcome that is not ok, without touching result, when the order file cannot be read;
// ReadImportOrderFile has already told the user.
MaintenanceOutcome RunSpreadsheetImport(const MaintenanceContext& ctx, const TableDef& table,
                                        const std::string& orderPath, const std::string& sourcePath,
                                        SpreadsheetImportResult* result) {
  const std::optional<ImportOrder> order = ReadImportOrderFile(orderPath);
  if (!order) return MaintenanceOutcome();
  return RunSpreadsheetImport(ctx, table, *order, sourcePath, result);
}

MaintenanceOutcome RunSpreadsheetImport(const MaintenanceContext& ctx, const TableDef& table,
                                        const ImportOrder& order, const std::string& sourcePath,
                                        SpreadsheetImportResult* result) {
  MaintenanceOutcome outcome;
  SpreadsheetImportResult local;
  // The local result lets the rest of the function write through r whether or not the caller asked
  // for one.
  SpreadsheetImportResult& r = result ? *result : local;
  r.order = order;
  std::string bytes;
  if (!ReadWholeFile(sourcePath, bytes)) {
    UI().ShowMessage("", kSheetUnreadable, BoxKind::Plain);
    return outcome;
  }
  std::string converted;
  {
    WaitCursor wait;
    converted = ConvertSpreadsheetText(DecodeSpreadsheetText(bytes), table, r.order,
                                       std::time(nullptr), TodayStoredText(), &r.problems);
  }
  // A single non-numeric value stops the import before the temporary file is written, the backup
  // is made or the database is touched.
  if (!r.problems.empty()) {
    UI().ShowMessage(kAttention,
                     std::string(kNotANumberText) + Format(" (%zu):\r\n", r.problems.size()) +
                         ListedLines(r.problems),
                     BoxKind::Plain);
    return outcome;
  }
  r.convertedPath = ctx.tempDir + "/" + kSpreadsheetConvertedFile;
  // Unsynced is enough here, because the converted file is rebuilt from the spreadsheet on every
  // run.
  if (!WriteFileAtomically(r.convertedPath, converted, Durability::Unsynced)) {
    UI().ShowMessage("", kTempUnwritable, BoxKind::Plain);
    return outcome;
  }
  outcome.backupPath = BackupWithPrefix(ctx, backup_prefix::kBeforeExcelImport);
  // An append rolls itself back on failure; emptying the table does not come back without the
  // copy, so it waits for one.
  if (outcome.backupPath.empty() && r.order.replaceExisting) return outcome;
  // Only the three header lines means the sheet had a header line and no records.
  const bool hasRows = SplitTextLines(converted).size() > 3;
  if (r.order.replaceExisting && !hasRows) {
    // The import would empty the table with its first row; a sheet of a header alone empties it
    // here.
    outcome.ok = ctx.db.Execute("delete from " + table.name) != 0;
    if (!outcome.ok) AskUser(kAttention, "%s", std::string(kNotOnThisPage).c_str());
    return outcome;
  }
  ImportResult read;
  // The table name is passed as the table filter, so Replace empties only this table. Counters are
  // not restored.
  const MaintenanceOutcome imported =
      ImportInterchangeFile(ctx, r.order.replaceExisting ? ImportMode::Replace : ImportMode::Append,
                            r.convertedPath, table.name, false, &read);
  // backupPath stays the one made here; only ok and the row count come from the interchange
  // import.
  outcome.ok = imported.ok;
  r.rows = read.rows;
  return outcome;
}

std::string SpreadsheetExportText(const ViewPage& page) {
  const ListLayout& layout = page.Layout();
  std::string out;
  // The header takes every layout column, while the rows below take ShownColumnCount cells.
  for (std::size_t c = 0; c < layout.columns.size(); ++c) {
    const std::string& header = layout.columns[c].header;
    out += c == 0 && header.empty() ? std::string(kStarHeader) : header;
    out += '\t';
  }
  out += "\r\n";
  const int columns = page.ShownColumnCount();
  for (int row = 0; row < page.RowCount(); ++row) {
    for (int c = 0; c < columns; ++c) {
      if (c == 0) {
        const int star = page.Star(row);
        // Star values other than 1 and 2 add no prefix.
        if (star == 1) out += '*';
        if (star == 2) out += "**";
      }
      out += page.Cell(row, c);
      // Every cell, the last included, is followed by a tab, so each line ends in a tab before CR
      // LF.
      out += '\t';
    }
    out += "\r\n";
  }
  return out;
}

bool SpreadsheetExport(const ViewPage& page, const std::string& path, bool utf8) {
  if (!page.HasTable()) {
    UI().ShowMessage(kAttention, kNotOnThisPage, BoxKind::Plain);
    return false;
  }
  const std::string text = SpreadsheetExportText(page);
  // The conversion runs after the text is built, so the mark is added only in UTF-8 mode.
  const std::string bytes = utf8 ? "\xEF\xBB\xBF" + Cp1255ToUtf8(text) : text;
  if (WriteFileAtomically(path, bytes, Durability::Unsynced)) return true;
  UI().ShowMessage("", kExportUnwritable, BoxKind::Plain);
  return false;
}

std::vector<DelimitedRecord> SplitDelimitedText(std::string_view text, char separator,
                                                bool emptyLines) {
  std::vector<DelimitedRecord> records;
  DelimitedRecord record{1, {}};
  std::string field;
  bool quoted = false;     // inside a field's double quotes
  bool wasQuoted = false;  // the field began with a quote: what follows its closing quote is kept
  bool started = false;    // the field has a character (or its opening quote)
  int64_t line = 1;
  auto endField = [&] {
    record.fields.push_back(std::move(field));
    field.clear();
    started = wasQuoted = false;
  };
  auto endRecord = [&](int64_t nextLine) {
    // A line of nothing at all; one quoted empty field ("") is a record of one empty value.
    const bool empty = record.fields.empty() && !started;
    endField();
    if (!empty || emptyLines) records.push_back(std::move(record));
    record = DelimitedRecord{nextLine, {}};
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes a doubled quote stands for one quote, and a single quote closes the field.
    // Separators and line ends are kept as text.
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        // A line end inside quotes stays in the field but still moves the line count, so the next
        // record's line matches the file; a CR LF counts once, at its LF.
        if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++line;
        field += c;
      }
    } else if (c == '"' && !started) {
      quoted = wasQuoted = started = true;
    } else if (c == separator) {
      endField();
    } else if (c == '\r' || c == '\n') {
      // A CR LF is taken as one line end, so it does not also end an empty record.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      endRecord(++line);
    } else {
      field += c;
      started = true;
    }
  }
  // A last line without a line end is still ended here, while a trailing line end leaves nothing
  // open and adds no empty record: "a,b\n" gives one record.
  if (started || !record.fields.empty()) endRecord(line);
  return records;
}

std::string DelimitedPreviewText(const DelimitedRecord& record) {
  std::string text;
  for (std::size_t i = 0; i < record.fields.size(); ++i)
    text += Format("%zu)\t%s\r\n", i, record.fields[i].c_str());
  text += "\r\n\r\n\r\n*** החזק את מקש CONTROL בזמן האישור - להצגת רשומות נוספות"_he;
  return text;
}

void PreviewDelimitedRecords(const std::vector<DelimitedRecord>& records) {
  if (records.empty()) return;
  // The last record is shown once more when Control asks past it, and then the preview ends.
  bool lastShown = false;
  // With Control held at every box, two records show as 0, 1, 1 before the preview ends; releasing
  // Control ends it at once.
  for (std::size_t i = 0;;) {
    UI().ShowMessage("", DelimitedPreviewText(records[i]), BoxKind::Plain);
    if (!UI().IsKeyDown(Key::Control)) return;
    if (i + 1 < records.size()) {
      ++i;
    } else {
      if (lastShown) return;
      lastShown = true;
    }
  }
}

std::vector<DelimitedField> DelimitedFieldMap(const TableDef& table,
                                              const std::vector<std::string>& typedTexts) {
  std::vector<DelimitedField> map;
  // Columns are paired with typedTexts by position, up to the shorter of the two. Virtual columns
  // are never imported, and a negative number reads as field 0.
  for (std::size_t c = 0; c < table.columns.size() && c < typedTexts.size(); ++c) {
    const ColumnDef& col = table.columns[c];
    if (col.isVirtual || typedTexts[c].empty()) continue;
    map.push_back(
        {col.name, std::max(0, ReadDecimal(typedTexts[c])), col.IsNumeric(), col.StoresDate()});
  }
  return map;
}

std::optional<std::vector<DelimitedRecord>> ReadDelimitedFile(const std::string& path,
                                                              char separator) {
  std::string bytes;
  if (!ReadWholeFile(path, bytes)) {
    UI().ShowMessage("", std::string("הקריאה מהקובץ נכשלה:\r\n\r\n"_he) + path, BoxKind::Plain);
    return std::nullopt;
  }
  // emptyLines is left false, so blank lines in the file give no record.
  return SplitDelimitedText(DecodeSpreadsheetText(bytes), separator);
}

DelimitedImportResult RunDelimitedImport(Dbase& db, const TableDef& table, const std::string& path,
                                         char separator, const std::vector<DelimitedField>& map,
                                         const std::string& creator) {
  DelimitedImportResult result;
  const std::optional<std::vector<DelimitedRecord>> read = ReadDelimitedFile(path, separator);
  if (!read) return result;
  const std::vector<DelimitedRecord>& records = *read;
  std::string names = "crtime,modtime,creator", marks = "?,?,?";
  for (const DelimitedField& f : map) {
    names += "," + f.name;
    marks += ",?";
  }
  // The statement is built once and bound again for each record; StoredTable gives the table's
  // name in the database's dialect.
  const std::string sql =
      Format("insert into %s (%s) values (%s);", StoredTable(db.Dialect(), table.name).c_str(),
             names.c_str(), marks.c_str());
  WaitCursor wait;
  // When the transaction cannot begin, the result is not ok and nothing is inserted.
  if (!db.Execute(kBeginWrite)) return result;
  const int64_t now = std::time(nullptr);
  std::vector<SqlValue> params;
  for (const DelimitedRecord& record : records) {
    params.assign({SqlValue::Integer(now), SqlValue::Integer(now), SqlValue::Text(creator)});
    std::string refused;
    // Only the first reason is kept for a record.
    auto refuse = [&](std::string_view why, const DelimitedField& f, std::string_view asInFile) {
      if (refused.empty()) refused = std::string(why) + " " + f.name + ": " + std::string(asInFile);
    };
    for (const DelimitedField& f : map) {
      const std::string_view cell = static_cast<std::size_t>(f.field) < record.fields.size()
                                        ? std::string_view(record.fields[f.field])
                                        : std::string_view();
      if (f.date) {
        const TypedDate date = TypedDateOfCell(cell);
        // A refused date still pushes its parameter; the record is left out later because refused
        // is no longer empty.
        if (!date.ok) refuse(kNotADate, f, cell);
        params.push_back(SqlValue::Text(EncodeForStorage(date.stored)));
        continue;
      }
      const std::string value = StoredCell(cell);
      if (!f.numeric) {
        params.push_back(SqlValue::Text(value));
      } else if (value.empty()) {
        params.push_back(SqlValue::Null());
      } else if (std::optional<SqlValue> number = NumberValue(value)) {
        params.push_back(*std::move(number));
      } else {
        // No parameter is pushed here. The list is then short, but it is never bound, because a
        // refused record is not executed.
        refuse(kNotANumberText, f, cell);
      }
    }
    // An insert that the database refuses is reported with the database's own error text.
    if (refused.empty() && !db.ExecuteBound(sql, params, nullptr, false)) refused = db.LastError();
    if (refused.empty())
      ++result.rows;
    else
      result.failed.push_back({record.line, refused});
  }
  // The commit runs even when some lines failed, so the good rows stay and ok reflects only the
  // commit. The message then reads like "8 / 10" and lists the lines left out.
  result.ok = db.Execute("commit transaction") != 0;
  if (!result.failed.empty())
    UI().ShowMessage(kAttention,
                     Format("%lld / %zu ", static_cast<long long>(result.rows), records.size()) +
                         std::string("רשומות נקלטו. השורות שלא נקלטו:"_he) + "\r\n" +
                         ListedLines(result.failed),
                     BoxKind::Plain);
  return result;
}

std::optional<bool> SpreadsheetExportUtf8(ConfigFile& runtime, bool askAgain) {
  // -1 is the default when nothing is stored; any value other than 0 or 1 counts as not chosen
  // yet.
  const int stored = runtime.GetInt("General", "ExcelExportUtf8", "-1");
  if (!askAgain && (stored == 0 || stored == 1)) return stored == 1;
  const Answer answer =
      UI().ShowMessage("יצוא לגיליון אלקטרוני"_he,
                       "לשמור את הקובץ בקידוד UTF-8 ?\r\n\r\n"
                       "כן - לתוכנות גיליון אלקטרוני חדשות (מומלץ)\r\n"
                       "לא - בקידוד Windows-1255 הישן\r\n\r\n"
                       "הבחירה תישמר. כדי לשנות אותה - החזק CTRL בזמן בחירת היצוא"_he,
                       BoxKind::Question);
  // A cancel stores nothing, so the question comes back the next time.
  if (answer != Answer::Yes && answer != Answer::No) return std::nullopt;
  runtime.SetInt("General", "ExcelExportUtf8", answer == Answer::Yes ? 1 : 0);
  return answer == Answer::Yes;
}

}  // namespace qv
