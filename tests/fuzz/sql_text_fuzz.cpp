// The SQL console's splitting of a script: the pieces put together give the text, and no cut
// falls inside a literal, a quoted name or a comment (SQLite's own reading of where a statement
// ends is the judge for its syntax).
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/sql_text.h"
#include "fuzz_support.h"

namespace {

using qv::SqlSyntax;
using qv::fuzz::Check;

bool Blank(std::string_view piece) {
  return piece.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// SQLite reads the semicolons inside a trigger's body as part of it, where the console cuts.
bool MentionsTrigger(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower.find("trigger") != std::string::npos;
}

void CheckSyntax(std::string_view text, SqlSyntax syntax) {
  std::vector<std::string_view> pieces;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t length = qv::FirstStatementLength(rest, syntax);
    Check(length > 0 && length <= rest.size(), "a statement takes part of what is left");
    pieces.push_back(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  std::string joined;
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    joined += pieces[i];
    std::string_view statement = pieces[i];
    if (statement.back() == ';')
      statement.remove_suffix(1);
    else
      Check(i + 1 == pieces.size(), "only the last statement may lack its semicolon");
    if (!Blank(statement)) expected.emplace_back(statement);
  }
  Check(joined == text, "the statements put together give the text");
  Check(qv::SplitStatements(text, true, syntax) == expected,
        "the split script holds the statements, blank ones dropped");

  // Every literal, quoted name or comment lies within one statement.
  std::vector<std::size_t> cuts;
  std::size_t cut = 0;
  for (const std::string_view piece : pieces) cuts.push_back(cut += piece.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t end = qv::SkipQuotedOrComment(text, i, syntax);
    Check(end >= i && end <= text.size(), "a literal ends within the text");
    if (end == i) {
      ++i;
      continue;
    }
    const auto next = std::upper_bound(cuts.begin(), cuts.end(), i);
    Check(next == cuts.end() || *next >= end,
          "no cut inside a literal, a quoted name or a comment");
    i = end;
  }

  if (syntax != SqlSyntax::Sqlite || text.find('\0') != std::string_view::npos ||
      MentionsTrigger(text))
    return;
  // SQLite agrees on every end, and finds none earlier within a statement.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    const std::string piece(pieces[i]);
    Check(sqlite3_complete(piece.c_str()) == 1, "SQLite also ends the statement there");
    for (std::size_t k = piece.find(';'); k != std::string::npos && k + 1 < piece.size();
         k = piece.find(';', k + 1))
      Check(sqlite3_complete(piece.substr(0, k + 1).c_str()) == 0,
            "SQLite ends no statement earlier");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckSyntax(text, SqlSyntax::Sqlite);
  CheckSyntax(text, SqlSyntax::Server);
  qv::IsBlankSql(text, SqlSyntax::Sqlite);
  qv::IsBlankSql(text, SqlSyntax::Server);
  int count = 0;
  qv::NumberedPlaceholders(text, count);
  return 0;
}
