// The stored form of values inside SQL texts and the database, and small statements on one value
// or one row.
#pragma once

#include <string>
#include <string_view>

namespace qv {

class Dbase;

// The form every value takes inside an SQL text and the database: a double quote becomes "^^",
// an apostrophe "^", a line break (CR LF, or LF alone) "<>".
std::string EncodeForStorage(std::string_view text);
// Back from the stored form: "^^" a double quote, "^" an apostrophe, and "<>" a CR LF when
// multiLine (forms) or "  |  " (lists and list sources). "^^^" is read as a double quote and
// an apostrophe, in that order.
std::string DecodeForDisplay(std::string_view text, bool multiLine);
// An SQL list of literals as a reader wants it: "'a','b''c', 3" gives "a, b'c, 3" (quotes
// dropped, a doubled apostrophe read as one, each item decoded for display).
std::string SqlListAsWords(std::string_view list);
// The value of column in the row rowid of table, as stored; empty when there is none.
std::string SelectValue(Dbase& db, std::string_view column, std::string_view table, int rowid);
int SelectInt(Dbase& db, std::string_view column, std::string_view table, int rowid);
int CountRows(Dbase& db, std::string_view table, std::string_view condition);
// First field of the first row, decoded for one line; empty when there is no row.
std::string QueryFirstValue(Dbase& db, std::string_view sql);
int QueryFirstInt(Dbase& db, std::string_view sql);
// value goes in as it is (callers encode text); numeric values are written bare.
bool UpdateField(Dbase& db, std::string_view table, int rowid, std::string_view column,
                 std::string_view value, bool numeric);
bool UpdateInt(Dbase& db, std::string_view table, int rowid, std::string_view column, int value);

}  // namespace qv
