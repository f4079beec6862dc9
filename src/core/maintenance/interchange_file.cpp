// Writing and reading the interchange file.
#include "maintenance/interchange_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_dialect.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "records/record_form.h"
#include "schema/table_def.h"

namespace qv {
namespace {

constexpr std::string_view kWriteFailed = "פעולת הכתיבה לקובץ נכשלה!"_he;
constexpr std::string_view kAttention = "שים לב"_he;
constexpr std::string_view kReadFailed = "כשלון בקריאת קובץ יצוא זמני"_he;
constexpr std::string_view kDeleteFailed = "כשלון במחיקת הרשומות הקיימות"_he;
constexpr std::string_view kCountersFailed = "עדכון נומרטורים נכשל"_he;

// The system columns every table begins with; all numeric but the creator.
constexpr const char* kSystemColumns[] = {"rowid", "star", "crtime", "modtime", "creator"};
constexpr int kSystemCount = 5;
enum SystemColumn { kRowid, kStar, kCrtime, kModtime, kCreator };

// Report progress about this often: often enough for a smooth bar, rarely enough to cost nothing.
constexpr int64_t kProgressBytes = 1 << 20;
constexpr int64_t kProgressRows = 4096;

// ---- writing ----

// Output into a file descriptor through one large buffer.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd) { buffer_.reserve(kFlushAt + (64 << 10)); }
  std::string& Buffer() { return buffer_; }
  bool MaybeFlush() { return buffer_.size() < kFlushAt || Flush(); }
  bool Flush() {
    ok_ = ok_ && WriteAll(fd_, buffer_);
    buffer_.clear();
    return ok_;
  }
  bool Ok() const { return ok_; }

 private:
  static constexpr std::size_t kFlushAt = 1 << 20;
  int fd_;
  bool ok_ = true;
  std::string buffer_;
};

// A value as the file holds it: a tab as a space. A line break cannot be in a value the program
// stored (it keeps them as "<>"), but one typed in the SQL console would split the row in two;
// it is written as the program stores it.
void AppendValue(std::string_view value, std::string& out) {
  if (value.find_first_of("\t\r\n") == std::string_view::npos) {
    out.append(value);
    return;
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\t') {
      out += ' ';
    } else if (c == '\r' || c == '\n') {
      out += "<>";
      if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
}

int64_t FirstInt(Dbase& db, const std::string& sql) {
  Query query;
  std::string value;
  if (db.Execute(sql, &query, false) <= 0 || query.Fetch(&value, nullptr, 1) <= 0) return 0;
  return std::strtoll(value.c_str(), nullptr, 10);
}

std::vector<std::string> ConfiguredTables(const ConfigFile& config) {
  std::vector<std::string> names;
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) names.push_back(config.GetString(Format("Table%d", i), "Name"));
  return names;
}

// ---- reading ----

// Lines of any length, ended by CR, LF or both; empty lines are never delivered.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}
  bool Next(std::string_view& line) {
    for (;;) {
      for (; pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n'); ++pos_)
        if (data_[pos_] == '\n' || pos_ + 1 == data_.size() || data_[pos_ + 1] != '\n') ++ends_;
      const std::size_t end = FindEnd(pos_);
      if (end != std::string::npos || eof_) number_ = ends_ + 1;
      if (end != std::string::npos) {
        line = std::string_view(data_).substr(pos_, end - pos_);
        pos_ = end;
        return true;
      }
      if (eof_) {
        if (pos_ >= data_.size()) return false;
        line = std::string_view(data_).substr(pos_);
        pos_ = data_.size();
        return true;
      }
      Fill();
    }
  }
  bool Failed() const { return std::ferror(file_) != 0; }
  // The number of the line Next delivered last, counted from 1 as an editor counts them.
  int64_t Number() const { return number_; }
  int64_t Consumed() const { return read_ - static_cast<int64_t>(data_.size() - pos_); }

 private:
  std::size_t FindEnd(std::size_t from) const {
    for (std::size_t i = from; i < data_.size(); ++i)
      if (data_[i] == '\r' || data_[i] == '\n') return i;
    return std::string::npos;
  }
  void Fill() {
    data_.erase(0, pos_);
    pos_ = 0;
    const std::size_t had = data_.size();
    data_.resize(had + kChunk);
    const std::size_t n = std::fread(data_.data() + had, 1, kChunk, file_);
    data_.resize(had + n);
    read_ += static_cast<int64_t>(n);
    if (n < kChunk) eof_ = true;
  }
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* file_;
  std::string data_;
  std::size_t pos_ = 0;
  int64_t read_ = 0;
  int64_t ends_ = 0, number_ = 0;
  bool eof_ = false;
};

// Splits at every tab, at most max pieces (the rest of the line is dropped).
void SplitTabs(std::string_view line, std::vector<std::string_view>& out, std::size_t max) {
  out.clear();
  for (;;) {
    if (out.size() == max) return;
    const std::size_t tab = line.find('\t');
    out.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return;
    line.remove_prefix(tab + 1);
  }
}

// A whole decimal integer that fits in 64 bits (optional sign, at most 18 digits).
bool ReadInteger(std::string_view text, int64_t& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  value = negative ? -v : v;
  return true;
}

// A number as a person types it, or as SQLite writes a real it holds ("1.0e+20").
bool IsNumberInFile(std::string_view text) {
  const std::size_t e = text.find_first_of("eE");
  if (e == std::string_view::npos) return IsNumberText(text);
  std::string_view exponent = text.substr(e + 1);
  if (!exponent.empty() && (exponent[0] == '-' || exponent[0] == '+')) exponent.remove_prefix(1);
  return IsNumberText(text.substr(0, e)) && !exponent.empty() &&
         exponent.find_first_not_of("0123456789") == std::string_view::npos;
}

// One configured table as the reader inserts into it.
struct TargetTable {
  std::string name;
  std::vector<std::string> columns;  // the system columns, then the stored data columns
  std::vector<bool> numeric;
  // Prepared at the first row that needs it, reused for every row of every block: with the
  // rowid the row brings, and without one, for a row the database numbers (the server's
  // identity column takes no NULL for "the next number", as SQLite's rowid does).
  Statement insert, insertNumbered;
};

class Reader {
 public:
  Reader(Dbase& target, const ConfigFile& config, const ImportOptions& options)
      : target_(target), config_(config), options_(options), now_(std::time(nullptr)) {}

  ImportResult Run(const std::string& path);

 private:
  void StartBlock(std::string_view name);
  void ReadColumns(std::string_view names);
  bool ReadRow(std::string_view line);
  bool EmptyEveryTable();
  bool RestoreCounters();
  TargetTable* Table(const std::string& name);
  bool Fail(const std::string& message) {
    ShowSqlError(message);
    return false;
  }
  // "(table, line n)": the row being read.
  std::string Where() const {
    return Format("(%s, line %lld)", table_->name.c_str(), static_cast<long long>(lineNumber_));
  }

  Dbase& target_;
  const ConfigFile& config_;
  const ImportOptions& options_;
  const int64_t now_;
  int64_t lineNumber_ = 0;
  int state_ = 0;  // 0 skipping, 1 expecting #seq=, 2 expecting #cols=, 3 reading rows
  int blocksSeen_ = 0;
  std::map<std::string, std::unique_ptr<TargetTable>> tables_;
  TargetTable* table_ = nullptr;  // the table of the current block
  std::vector<int> positions_;    // per insert column: its place among the file's, or -1
  int64_t counter_ = -1;
  bool emptied_ = false;  // replace mode: the current block has emptied its table
  std::vector<std::string_view> values_;
  std::vector<SqlValue> bound_, boundNumbered_;  // reused from row to row, buffers and all
  ImportResult result_;
};

TargetTable* Reader::Table(const std::string& name) {
  auto& slot = tables_[name];
  if (!slot) {
    slot = std::make_unique<TargetTable>();
    slot->name = name;
    TableDef def;
    def.Read(config_, name, false);
    for (int i = 0; i < kSystemCount; ++i) {
      slot->columns.emplace_back(kSystemColumns[i]);
      slot->numeric.push_back(i != kCreator);
    }
    for (const ColumnDef& col : def.columns) {
      if (col.isVirtual) continue;
      slot->columns.push_back(col.name);
      slot->numeric.push_back(col.IsNumeric());
    }
  }
  return slot.get();
}

void Reader::StartBlock(std::string_view name) {
  state_ = 0;
  table_ = nullptr;
  if (++blocksSeen_ > kInterchangeMaxBlocks) return;
  const std::string tableName(name);
  if (FindTableSection(config_, tableName).empty()) return;
  if (!options_.tableFilter.empty() && !EqualsNoCase(options_.tableFilter, tableName)) return;
  table_ = Table(tableName);
  counter_ = -1;
  emptied_ = false;
  state_ = options_.restoreCounters ? 1 : 2;
}

void Reader::ReadColumns(std::string_view names) {
  std::vector<std::string_view> fileNames;
  if (!names.empty()) SplitTabs(names, fileNames, kInterchangeMaxColumns);
  positions_.assign(table_->columns.size(), -1);
  for (std::size_t c = 0; c < table_->columns.size(); ++c) {
    for (std::size_t f = 0; f < fileNames.size(); ++f) {
      if (EqualsNoCase(fileNames[f], table_->columns[c])) {
        positions_[c] = static_cast<int>(f);
        break;
      }
    }
  }
  result_.blocks.push_back({table_->name, counter_, 0});
  state_ = 3;
}

bool Reader::ReadRow(std::string_view line) {
  SplitTabs(line, values_, kInterchangeMaxColumns);
  bool allEmpty = true;
  for (std::string_view v : values_) allEmpty = allEmpty && v.empty();
  if (allEmpty) return true;

  TargetTable& t = *table_;
  if (options_.mode == ImportMode::Replace && !emptied_) {
    if (!target_.Execute("delete from " + StoredTable(target_.Dialect(), t.name), nullptr, false)) {
      UI().ShowMessage("", kDeleteFailed, BoxKind::Plain);
      return false;
    }
    emptied_ = true;
  }
  bound_.resize(t.columns.size());
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    const int at = positions_[c];
    const std::string_view value =
        at >= 0 && static_cast<std::size_t>(at) < values_.size() ? values_[at] : std::string_view();
    SqlValue& v = bound_[c];
    if (value.empty()) {
      // An empty rowid lets the database number the row; the times and the creator say when
      // and by whom it came in; an unknown number stays unknown, as the record form keeps it.
      switch (c) {
        case kRowid:
          v.kind = SqlValue::Kind::Null;
          break;
        case kStar:
          v.kind = SqlValue::Kind::Integer, v.integer = 0;
          break;
        case kCrtime:
        case kModtime:
          v.kind = SqlValue::Kind::Integer, v.integer = now_;
          break;
        case kCreator:
          v.kind = SqlValue::Kind::Text, v.text.assign(options_.creator);
          break;
        default:
          v.kind = t.numeric[c] ? SqlValue::Kind::Null : SqlValue::Kind::Text;
          v.text.clear();
      }
      continue;
    }
    int64_t number = 0;
    if (t.numeric[c] && ReadInteger(value, number)) {
      v.kind = SqlValue::Kind::Integer, v.integer = number;
      continue;
    }
    // SQLite would keep a text in a numeric column and sort it after every number. The dump a
    // rebuild reads is the database itself: what it held, it keeps.
    if (t.numeric[c] && options_.mode != ImportMode::Rebuild && !IsNumberInFile(value))
      return Fail(Format("%s %s: %s %s", std::string(kNotANumberText).c_str(), t.columns[c].c_str(),
                         std::string(value).c_str(), Where().c_str()));
    // Anything else goes in as text, bound: the column's type decides how it is kept (a real
    // number in a numeric column becomes a number), and no value can change the statement.
    // Quotes of a hand-made file take the form the program stores them in, as a typed value
    // would; a file the program wrote has none.
    v.kind = SqlValue::Kind::Text;
    if (!t.numeric[c] && value.find_first_of("'\"") != std::string_view::npos)
      v.text = EncodeForStorage(value);
    else
      v.text.assign(value);
  }

  const bool numbered = bound_[kRowid].kind == SqlValue::Kind::Null;
  Statement& insert = numbered ? t.insertNumbered : t.insert;
  if (!insert.IsPrepared()) {
    std::string columns, marks;
    for (std::size_t c = numbered ? 1 : 0; c < t.columns.size(); ++c) {
      columns += (columns.empty() ? "" : ",") + t.columns[c];
      marks += marks.empty() ? "?" : ",?";
    }
    // Into the stored table itself: the file's marks are its columns, not this user's.
    if (!target_.Prepare(
            Format("insert into %s (%s) values (%s)",
                   StoredTable(target_.Dialect(), t.name).c_str(), columns.c_str(), marks.c_str()),
            insert, false))
      return Fail(Format("%s (%s)", target_.LastError().c_str(), t.name.c_str()));
  }
  bool inserted;
  if (numbered) {
    boundNumbered_.resize(bound_.size() - 1);
    for (std::size_t c = 1; c < bound_.size(); ++c) std::swap(boundNumbered_[c - 1], bound_[c]);
    inserted = insert.Run(boundNumbered_);
    for (std::size_t c = 1; c < bound_.size(); ++c) std::swap(boundNumbered_[c - 1], bound_[c]);
  } else {
    inserted = insert.Run(bound_);
  }
  if (!inserted) return Fail(target_.LastError() + " " + Where());
  ++result_.blocks.back().rows;
  ++result_.rows;
  return true;
}

bool Reader::EmptyEveryTable() {
  const int count = TableCount(config_);
  for (int i = 0; i < count; ++i) {
    const std::string name = config_.GetString(Format("Table%d", i), "Name");
    if (!name.empty() &&
        !target_.Execute("delete from " + StoredTable(target_.Dialect(), name), nullptr, false)) {
      UI().ShowMessage("", kDeleteFailed, BoxKind::Plain);
      return false;
    }
  }
  return true;
}

bool Reader::RestoreCounters() {
  // A table that received rows has its counter; one that received none may have none yet, or one
  // already (an append): it is set either way.
  for (const ImportResult::Block& b : result_.blocks) {
    if (!target_.SetCounter(b.table, b.counter < 0 ? 0 : b.counter)) {
      UI().ShowMessage("", kCountersFailed, BoxKind::Plain);
      return false;
    }
  }
  return true;
}

ImportResult Reader::Run(const std::string& path) {
  std::FILE* file = std::fopen(FsPath(path).c_str(), "rb");
  if (!file) {
    UI().ShowMessage("", kReadFailed, BoxKind::Plain);
    return result_;
  }
  struct stat st {};
  const int64_t size = ::fstat(::fileno(file), &st) == 0 ? st.st_size : 0;
  // A caller that holds a transaction (the office's rebuild, under its locks) ends it itself.
  const bool ownTransaction = !target_.InTransaction();
  if (ownTransaction && !target_.Execute(kBeginWrite)) {
    std::fclose(file);
    return result_;
  }
  LineReader lines(file);
  std::string_view line;
  bool ok = ReportProgress(options_.progress, 0, size);
  if (ok && options_.emptyTables) ok = EmptyEveryTable();
  int64_t reported = 0;
  while (ok && lines.Next(line)) {
    lineNumber_ = lines.Number();
    if (line[0] == '#' && line.find("#table=") != std::string_view::npos) {
      StartBlock(line.substr(line.find('=') + 1));
    } else if (line.starts_with("#seq=") || line.starts_with("#cols=")) {
      if (state_ == 1 && line.starts_with("#seq=")) {
        int64_t counter = 0;
        counter_ = ReadInteger(line.substr(5), counter) ? counter : ReadDecimal(line.substr(5));
        state_ = 2;
      } else if (state_ == 2 && line.starts_with("#cols=")) {
        ReadColumns(line.substr(6));
      }
    } else if (state_ == 3) {
      ok = ReadRow(line);
    }
    if (ok && lines.Consumed() - reported >= kProgressBytes) {
      reported = lines.Consumed();
      ok = ReportProgress(options_.progress, reported, size);
    }
  }
  if (ok && lines.Failed()) {
    UI().ShowMessage("", kReadFailed, BoxKind::Plain);
    ok = false;
  }
  std::fclose(file);
  if (ok && options_.restoreCounters) ok = RestoreCounters();
  tables_.clear();  // ends the statements before the transaction ends
  // A failed import keeps nothing: a retry after the fix must not find half of it in place,
  // nor a table that replace mode had emptied.
  if (ownTransaction) {
    if (ok && !target_.Execute("commit transaction")) ok = false;
    if (!ok && target_.InTransaction()) target_.Execute("rollback transaction", nullptr, false);
  }
  if (ok) ReportProgress(options_.progress, size, size);
  result_.ok = ok;
  if (!ok) result_.rows = 0;
  return result_;
}

}  // namespace

bool ReportProgress(const ProgressFn& progress, int64_t done, int64_t total) {
  return progress ? progress(done, total) : UI().Progress(done, total);
}

bool ExportAllTables(const std::string& path, Dbase& db, const ConfigFile& config,
                     const ProgressFn& progress) {
  WaitCursor wait;
  auto failed = [] {
    AskUser(kAttention, "%s", std::string(kWriteFailed).c_str());
    return false;
  };
  const std::filesystem::path target = FollowLink(FsPath(path));
  // The file is renamed over its place: over the database itself it would put the text where
  // the data was.
  std::error_code same;
  if (!db.Path().empty() && std::filesystem::equivalent(target, FsPath(db.Path()), same))
    return failed();
  RemoveStaleTempsBeside(target);
  std::filesystem::path temp;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0 || !db.IsOpen()) {
    if (fd >= 0) {
      ::close(fd);
      ::unlink(temp.c_str());
    }
    return failed();
  }
  // Counts, counters and rows of one moment of the data, also while others write: a caller
  // that holds a transaction already (the rebuild's write lock) has made it one.
  const bool ownRead = !db.InTransaction() && db.Execute(db.Dialect().beginRead, nullptr, false);

  const std::vector<std::string> tables = ConfiguredTables(config);
  std::vector<bool> exists;
  int64_t total = 0, done = 0;
  for (const std::string& name : tables) {
    exists.push_back(db.TableExists(name));
    if (exists.back()) total += FirstInt(db, "select count(*) from " + name);
  }
  bool ok = ReportProgress(progress, 0, total);

  Writer out(fd);
  std::string& buffer = out.Buffer();
  std::vector<std::string> values, names;
  for (std::size_t t = 0; ok && t < tables.size(); ++t) {
    const std::string& name = tables[t];
    int64_t counter = exists[t] ? db.Counter(name) : 0;
    if (counter == 0 && exists[t]) counter = FirstInt(db, "select MAX (rowid) FROM\t" + name);
    buffer += Format("\r\n#table=%s\r\n#seq=%lld\r\n#cols=", name.c_str(),
                     static_cast<long long>(counter));
    Query select;
    // In the order of the rows' numbers: the file's own order, and on the server the one order
    // that two exports of the same rows share.
    if (!exists[t] || db.Execute("select * from " + name + " order by rowid", &select, false) <= 0)
      continue;
    const int columns = std::min(select.ColumnCount(), kInterchangeMaxColumns);
    bool first = true;
    while (ok && select.Fetch(values) > 0) {
      if (first) {
        names = select.ColumnNames();
        for (int c = 0; c < columns; ++c) {
          if (c) buffer += '\t';
          AppendValue(names[static_cast<std::size_t>(c)], buffer);
        }
        buffer += "\r\n";
        first = false;
      }
      for (int c = 0; c < columns; ++c) {
        if (c) buffer += '\t';
        AppendValue(values[static_cast<std::size_t>(c)], buffer);
      }
      buffer += "\r\n";
      ok = out.MaybeFlush();
      if (ok && ++done % kProgressRows == 0) ok = ReportProgress(progress, done, total);
    }
    // A table that stops half way (a damaged page) must not pass for a whole one: the rebuild
    // would put the half in place of the whole.
    if (ok && select.Failed()) ok = false;
  }
  if (ownRead) db.Execute("rollback transaction", nullptr, false);
  // On disk before it takes the name, as a backup is: the export is a copy of everything.
  if (!CommitTempBeside(fd, temp, target, ok && out.Flush())) return failed();
  ReportProgress(progress, total, total);
  return true;
}

ImportResult ReadInterchangeFile(const std::string& path, Dbase& target, const ConfigFile& config,
                                 const ImportOptions& options) {
  WaitCursor wait;
  Reader reader(target, config, options);
  return reader.Run(path);
}

}  // namespace qv
