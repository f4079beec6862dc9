// Reading SQL text without running it: where a literal, a quoted name or a comment ends, the
// statements of a script, and the server's numbered placeholders in place of "?".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Whose rules read the text. The server knows no [] or `` names (a "[" is an array subscript)
// but has dollar-quoted literals ($$…$$, $tag$…$tag$), E'…' literals with backslash escapes,
// and comments that nest.
enum class SqlSyntax { Sqlite, Server };

// Where the string literal, quoted name or comment that starts at i ends (one past it); i itself
// when none starts there. An unclosed one runs to the end.
std::size_t SkipQuotedOrComment(std::string_view text, std::size_t i,
                                SqlSyntax syntax = SqlSyntax::Sqlite);
// The statements of text: split at every ";" outside string literals, quoted names and comments
// when bySemicolon, else the whole text; blank ones dropped.
std::vector<std::string> SplitStatements(std::string_view text, bool bySemicolon,
                                         SqlSyntax syntax = SqlSyntax::Sqlite);
// How much of text its first statement takes, its ";" included (the whole text when it has
// none).
std::size_t FirstStatementLength(std::string_view text, SqlSyntax syntax);
// Whether text holds nothing but blanks and comments.
bool IsBlankSql(std::string_view text, SqlSyntax syntax);
// The statement with the server's $1…$n in place of SQLite's "?" and "?N" outside literals,
// quoted names and comments, numbered as SQLite numbers them (a bare "?" takes one more than the
// largest number so far). count gets the number of values the statement needs.
std::string NumberedPlaceholders(std::string_view sql, int& count);

}  // namespace qv
