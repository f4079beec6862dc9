// Rules of the data list that need no window: the star a click sets, the widths of its columns,
// the rows a delete takes and the questions asked before it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Dbase;
class TableDef;

// A column never starts wider than this, whatever its definition says...
inline constexpr int kMaxInitialColumnWidth = 150;
// ...and a width the user left behind is taken back at most this wide.
inline constexpr int kMaxRememberedColumnWidth = 500;

// The star a click on a row's image stores: 0 becomes 1 (2 with Control held), anything else 0.
int NextStar(int current, bool control);
// The width a column starts with for its definition's width: wide enough for its heading
// (headingWidth, in the list's font), which the user must be able to read, but never above the
// limit.
int InitialColumnWidth(int defined, int headingWidth = 0);
// The width a remembered value gives a column now at current; values of 0 and below keep it.
int RememberedColumnWidth(int remembered, int current);
// The width written for a column: a hidden (0 wide) column is saved as 1.
int SavedColumnWidth(int width);
// The widths of the list's columns when the list has room to spare (available, beyond the sum of
// base): a column narrower than its content (content, the width its widest text needs) is
// widened toward it, those that need least first, so that as many as the room allows show their
// whole text; the rest of the room stays free. A fixed column (a width the user gave it) keeps its
// width; none gets narrower than its base or wider than kMaxRememberedColumnWidth.
std::vector<int> WidenToContent(const std::vector<int>& base, const std::vector<int>& content,
                                const std::vector<bool>& fixed, int available);
// The settings section and keys the list widths live under.
std::string ColumnWidthsSection(std::string_view table);
std::string ColumnWidthKey(std::string_view column);
inline constexpr std::string_view kRowidWidthKey = "RowidColwidth";

// The band colour of a list for the table's ColorOfTitle, packed as ParseColour packs it; a text
// that is not three numbers gives the list's own blue.
uint32_t ListTitleColour(std::string_view colorOfTitle);

// The question asked before count (at least 1) marked rows are deleted; one row is named by its
// title when that is known. A non-empty protection comment is appended with the demand to hold
// Control and Shift on Yes.
std::string DeleteQuestion(int count, std::string_view protection, std::string_view title = {});
// The indexes of the marked rows, last first: rows are removed from the end so that the
// indexes still to come keep their rows.
std::vector<int> RowsToDelete(const std::vector<bool>& marked);

// Asks the user about deleting the rows with these rowids of table (marked rows, in list
// order; a single one named by its title) and deletes them when allowed. Nothing marked, an answer
// other than Yes or a protected table without Control and Shift held leaves the table as it is (the
// first and last are told). Returns the rowids deleted.
std::vector<int> DeleteMarkedRows(Dbase& db, const TableDef& table,
                                  const std::vector<int>& markedRowids);
// Deletes the rows with these rowids of table, the last first, in one transaction; the rowids
// deleted (none when the transaction could not be committed).
std::vector<int> DeleteRowids(Dbase& db, std::string_view table, const std::vector<int>& rowids);
// Deletes every row of table; false when the statement failed.
bool DeleteAllRows(Dbase& db, std::string_view table);

}  // namespace qv
