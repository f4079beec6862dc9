// The SQL console.
#include "program/sql_console.h"

#include "foundation/dbase.h"
#include "foundation/text_util.h"

namespace qv {
namespace {

// The console the SQL trace goes to now. Each new console keeps the one before it in previous_ and
// takes its place here.
SqlConsole*& Newest() {
  static SqlConsole* newest = nullptr;
  return newest;
}

// Points the trace hook at console, or clears it for nullptr. The lambda holds the raw pointer, so
// a console must hand the trace on before it is destroyed.
void InstallTrace(SqlConsole* console) {
  Newest() = console;
  if (console)
    SetSqlTrace(
        [console](std::string_view tag, std::string_view sql) { console->Trace(tag, sql); });
  else
    SetSqlTrace({});
}

}  // namespace

// The replacements run in this order and are lower-case only. For example, "select a,b from t"
// becomes "\r\nSELECT\ta,  b\r\nFROM\tt". " from " needs its blanks, so "fromx" is left alone.
std::string PrettySql(std::string_view text) {
  std::string out(text);
  out = ReplaceAll(out, "select ", "\r\nSELECT\t");
  out = ReplaceAll(out, "where ", "\r\nWHERE\t");
  out = ReplaceAll(out, "order by ", "\r\nORDER BY\t");
  out = ReplaceAll(out, " from ", "\r\nFROM\t");
  out = ReplaceAll(out, ",", ",  ");
  out = ReplaceAll(out, "(", " (");
  out = ReplaceAll(out, ")", ") ");
  return out;
}

namespace {

// Bytes at or above 0x80 count as letters of a name. A tag right after a non-ASCII letter is part
// of that word and stays.
bool IsNamePart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

}  // namespace

std::string WithoutTraceTags(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    // A literal, quoted name or comment starting at i is copied whole. A tag inside one is never
    // removed.
    if (const std::size_t end = SkipQuotedOrComment(text, i); end != i) {
      out.append(text.substr(i, end - i));
      i = end;
      continue;
    }
    // Tags are removed only at the start of a word: "xExec: " stays, " Exec: " loses its tag.
    if (i == 0 || !IsNamePart(text[i - 1])) {
      bool tag = false;
      for (const std::string_view prefix : {"Exec: ", "Exec2: "}) {
        if (text.substr(i).starts_with(prefix)) {
          i += prefix.size();
          tag = true;
          break;
        }
      }
      // After a tag is removed, the next character is checked again from the top, so a quote right
      // after the tag is still found.
      if (tag) continue;
    }
    out += text[i++];
  }
  return out;
}

// previous_ is read before InstallTrace replaces the newest console.
SqlConsole::SqlConsole(Dbase& db) : db_(db), previous_(Newest()) {
  InstallTrace(this);
}

// Only the newest console hands the trace back. An older one going leaves the trace with the
// newest.
SqlConsole::~SqlConsole() {
  if (Newest() == this) InstallTrace(previous_);
}

void SqlConsole::Append(std::string_view text) {
  log_.append(text);
  // Keeps only the last kMaxLog characters by cutting from the front.
  if (log_.size() > kMaxLog) log_.erase(0, log_.size() - kMaxLog);
}

void SqlConsole::Trace(std::string_view tag, std::string_view text) {
  if (tag == "<CLEAR-ALL>") {
    Clear();
    return;
  }
  if (!recording) return;
  if (tag == "Exec" || tag == "Exec2") Append("\r\n" + std::string(163, '-') + "\r\n");
  if (!tag.empty()) {
    Append(tag);
    Append(": ");
  }
  Append(PrettySql(text));
  Append("\r\n");
  if (onChanged) onChanged();
}

void SqlConsole::Clear() {
  log_.clear();
  if (onChanged) onChanged();
}

// Column names are asked for only on the first Fetch. The header is written when the first row
// arrives, so a statement with no rows shows no header. Columns past 512 are not shown.
void SqlConsole::ShowRows(Query& query, std::string& error) {
  // Rows are written as they are: only statements are pretty-printed.
  const std::string rule(306, '-');
  Trace("", rule);
  std::vector<std::string> values, names;
  bool first = true;
  while (query.Fetch(values, first ? &names : nullptr) > 0) {
    if (first) {
      std::string header;
      for (const std::string& name : names) header += name + "\t";
      Append(header + "\r\n");
      Trace("", rule);
      first = false;
    }
    std::string row;
    for (std::size_t i = 0; i < values.size() && i < 512; ++i) row += values[i] + "\t";
    Append(row + "\r\n");
  }
  // A statement that stops with an error after its first rows failed all the same.
  if (error.empty()) error = query.ErrorText();
}

void SqlConsole::Run(std::string_view text) {
  // Run records its own output even when the console is not recording, then puts the flag back.
  const bool wasRecording = recording;
  recording = true;
  if (autoClear) Trace("<CLEAR-ALL>", "");
  auto report = [this](bool ok, const std::string& error) {
    if (ok && error.empty()) {
      Trace("", "");
    } else {
      Trace("", "ERROR DETECTED!\r\n");
      Trace("", error);
    }
  };
  // The whole script runs in one piece. A failure of ExecuteEach takes its text from LastError;
  // otherwise the error is what ShowRows left.
  if (!splitBySemicolon) {
    // One piece, as SQLite reads a script: every statement of it runs and shows its rows.
    Trace("", "\r\n" + std::string(166, '='));
    std::string error;
    const bool ok =
        db_.ExecuteEach(WithoutTraceTags(text), [&](Query& query) { ShowRows(query, error); });
    report(ok, ok ? error : db_.LastError());
  }
  // The empty vector makes this loop run only when splitting.
  for (std::string statement :
       splitBySemicolon ? SplitStatements(text, true) : std::vector<std::string>()) {
    statement = WithoutTraceTags(statement);
    Trace("", "\r\n" + std::string(166, '='));
    // Every statement is prepared and stepped: one that returns rows shows them, whatever the
    // case of its words; "insert ... select" runs as well.
    Query query;
    db_.Execute(statement, &query, false);  // the console shows its own errors
    std::string error = db_.LastError();
    // A query that Execute left inactive counts as failed; LastError then holds the reason.
    const bool ok = query.IsActive();
    if (ok) ShowRows(query, error);
    report(ok, error);
  }
  recording = wasRecording;
  if (onChanged) onChanged();
}

}  // namespace qv
