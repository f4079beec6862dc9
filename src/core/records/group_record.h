// A group record: a record of a table whose columns hold the rowids of rows chosen in other
// tables' open pages (a proposal pairs a man and a woman). It is made directly, without the
// record form.
#pragma once

#include <string>
#include <vector>

namespace qv {

class Dbase;
class TableDef;

// One table a group record links to, as the open pages of the main window show it.
struct GroupLink {
  std::string table;      // the linked table (Col%d_KeyOnOtherDbaseDbName)
  std::string title;      // its DispName, for the messages
  int openPages = 0;      // the open pages of that table
  int selectedPages = 0;  // those of them with a selected row
  int rowid = 0;          // the selected row, when exactly one page has one
};

// The tables a group table links to, in column order, each once; empty for a table that is
// not a group table.
std::vector<std::string> GroupLinkTables(const TableDef& table);

// Makes the group record of table from links (one per linked table). Tells the user and
// returns 0 when a linked table is not open, has no selected row or has one in more than one
// page, when the table keeps its combinations unique and this one exists, or when the insert
// fails. Otherwise returns the new rowid; the caller's list adds and selects it.
int CreateGroupRecord(Dbase& db, const TableDef& table, const std::vector<GroupLink>& links,
                      const std::string& creator);

}  // namespace qv
