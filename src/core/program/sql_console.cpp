// The SQL console.
#include "program/sql_console.h"

#include "foundation/dbase.h"
#include "foundation/text_util.h"

namespace qv {
namespace {

SqlConsole*& Newest() {
  static SqlConsole* newest = nullptr;
  return newest;
}

void InstallTrace(SqlConsole* console) {
  Newest() = console;
  if (console)
    SetSqlTrace([console](std::string_view tag, std::string_view sql) { console->Trace(tag, sql); });
  else
    SetSqlTrace({});
}

bool IsQuery(std::string_view statement) {
  for (const char* word : {"select", "SELECT", "Select"})
    if (statement.find(word) != std::string_view::npos) return true;
  return false;
}

}  // namespace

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

std::vector<std::string> SplitStatements(std::string_view text, bool bySemicolon) {
  std::vector<std::string> statements;
  auto add = [&](std::string_view piece) {
    if (piece.find_first_not_of(" \t\r\n") != std::string_view::npos)
      statements.emplace_back(piece);
  };
  if (!bySemicolon) {
    add(text);
    return statements;
  }
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again: same result
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      quote = c == '[' ? ']' : c;
    } else if (c == '-' && i + 1 < text.size() && text[i + 1] == '-') {
      const std::size_t end = text.find('\n', i);
      i = end == std::string_view::npos ? text.size() : end;
    } else if (c == ';') {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));
  return statements;
}

SqlConsole::SqlConsole(Dbase& db) : db_(db), previous_(Newest()) {
  InstallTrace(this);
}

SqlConsole::~SqlConsole() {
  if (Newest() == this) InstallTrace(previous_);
}

void SqlConsole::Append(std::string_view text) {
  log_.append(text);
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

void SqlConsole::Run(std::string_view text) {
  const bool wasRecording = recording;
  recording = true;
  if (autoClear) Trace("<CLEAR-ALL>", "");
  const std::string rule(306, '-');
  for (std::string statement : SplitStatements(text, splitBySemicolon)) {
    statement = ReplaceAll(statement, "Exec: ", "");
    Trace("", "\r\n" + std::string(166, '='));
    bool ok;
    std::string error;
    if (IsQuery(statement)) {
      // Prepared here, run by the fetching: "insert ... select" has no columns but runs too.
      Query query;
      db_.Execute(statement, &query);
      ok = query.IsActive();
      error = db_.LastError();
      if (ok) {
        Trace("", rule);
        std::vector<std::string> values, names;
        bool first = true;
        while (query.Fetch(values, first ? &names : nullptr) > 0) {
          if (first) {
            std::string header;
            for (const std::string& name : names) header += name + "\t";
            Trace("", header);
            Trace("", rule);
            first = false;
          }
          std::string row;
          for (std::size_t i = 0; i < values.size() && i < 512; ++i) row += values[i] + "\t";
          Trace("", row);
        }
        // A statement that stops with an error after its first rows failed all the same.
        error = query.ErrorText();
        ok = error.empty();
      }
    } else {
      ok = db_.Execute(statement) != 0;
      error = db_.LastError();
      if (ok) Trace("", rule);
    }
    if (ok) {
      Trace("", "");
    } else {
      Trace("", "ERROR DETECTED!\r\n");
      Trace("", error);
    }
  }
  recording = wasRecording;
}

}  // namespace qv
