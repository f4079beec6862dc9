// The SQL console: statements typed by the user run against the open database, their results
// written to a log as tab-separated text; while recording, the log also receives every
// statement the rest of the program runs, pretty-printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sql_text.h"

namespace qv {

class Dbase;
class Query;

// The statement as the log shows it: keywords on lines of their own, blanks after commas and
// around parentheses. Plain, case-sensitive replacements: values change too.
std::string PrettySql(std::string_view text);
// text without the tags the log puts before the program's statements ("Exec: ", "Exec2: "),
// so that lines copied from the log run again; the same letters inside a literal, a quoted
// name or a comment are the user's and stay.
std::string WithoutTraceTags(std::string_view text);

class SqlConsole {
 public:
  // The log never holds more; the oldest text goes first.
  static constexpr std::size_t kMaxLog = 99'999'999;

  // The newest console receives the trace of every statement Execute runs; the one before it
  // gets it back when this one goes.
  explicit SqlConsole(Dbase& db);
  ~SqlConsole();
  SqlConsole(const SqlConsole&) = delete;
  SqlConsole& operator=(const SqlConsole&) = delete;

  bool recording = false;
  bool autoClear = true;
  bool splitBySemicolon = true;
  // Called after the log changed (the window shows it again).
  std::function<void()> onChanged;

  // Appends text to the log when recording: tag "Exec" and "Exec2" (the program's statements)
  // get a rule line first; "<CLEAR-ALL>" empties the log.
  void Trace(std::string_view tag, std::string_view text);
  // Runs the statement text, recording for its duration; results and errors go to the log.
  void Run(std::string_view text);
  void Clear();
  const std::string& Log() const { return log_; }

 private:
  void Append(std::string_view text);
  // The rows of query under their header; error gets the step's failure.
  void ShowRows(Query& query, std::string& error);

  Dbase& db_;
  std::string log_;
  SqlConsole* previous_;
};

}  // namespace qv
