// The statements of the recommendation marks, as the file and the server keep them.
#include "foundation/sql_dialect.h"

#include "foundation/text_util.h"
#include "foundation/vocabulary.h"

namespace qv {
namespace {

// The marks table's rows of the user and table; its name as the server keeps it (lower case).
std::string OwnRows(const SqlDialect& dialect, std::string_view table) {
  return Format("%s.usr=current_user collate \"default\" and %s.tbl='%s'",
                std::string(dialect.marksTable).c_str(), std::string(dialect.marksTable).c_str(),
                ToLowerAscii(table).c_str());
}

std::string Listed(const SqlDialect& dialect, bool listed) {
  return Format("%s (select cast(value as bigint) from %s)", listed ? "in" : "not in",
                std::string(dialect.jsonValues).c_str());
}

}  // namespace

std::string LockMarksStatement(const SqlDialect& dialect, std::string_view table) {
  if (dialect.marksTable.empty()) return {};
  // A block, so that the statement gives no row for a script to show.
  return Format(
      "DO $$ BEGIN PERFORM pg_advisory_xact_lock(hashtext(current_user || '/%s')); END $$",
      ToLowerAscii(table).c_str());
}

std::string ClearMarksStatement(const SqlDialect& dialect, std::string_view table) {
  const std::string_view recom = words::kRecomColumn;
  if (dialect.marksTable.empty())
    return Format("UPDATE %s SET %s=0 where %s is distinct from 0", std::string(table).c_str(),
                  recom.data(), recom.data());
  return Format("update %s set recom=0 where %s and recom is distinct from 0",
                std::string(dialect.marksTable).c_str(), OwnRows(dialect, table).c_str());
}

std::string GradeMarksStatement(const SqlDialect& dialect, std::string_view table) {
  if (dialect.marksTable.empty())
    return Format("UPDATE %s SET %s=?, %s=1 where rowid %s", std::string(table).c_str(),
                  words::kGradeColumn.data(), words::kRecomColumn.data(),
                  Listed(dialect, true).c_str());
  return Format(
      "insert into %s (usr,tbl,id,recom,grade) select current_user,'%s',cast(value as bigint),1,? "
      "from %s on conflict (usr,tbl,id) do update set recom=1, grade=excluded.grade",
      std::string(dialect.marksTable).c_str(), ToLowerAscii(table).c_str(),
      std::string(dialect.jsonValues).c_str());
}

std::string SetMarkStatement(const SqlDialect& dialect, std::string_view table, int value,
                             bool listed) {
  const std::string_view recom = words::kRecomColumn;
  if (dialect.marksTable.empty())
    return Format("update %s set %s=%d where %s is distinct from %d and rowid %s",
                  std::string(table).c_str(), recom.data(), value, recom.data(), value,
                  Listed(dialect, listed).c_str());
  const std::string marks(dialect.marksTable);
  // A row without a mark reads as none: a 0 needs no new row of the marks table.
  if (value == 0)
    return Format("update %s set recom=0 where %s and recom is distinct from 0 and id %s",
                  marks.c_str(), OwnRows(dialect, table).c_str(), Listed(dialect, listed).c_str());
  return Format(
      "insert into %s (usr,tbl,id,recom) select current_user,'%s',rowid,%d from %s where rowid %s "
      "on conflict (usr,tbl,id) do update set recom=excluded.recom where %s.recom is distinct from "
      "excluded.recom",
      marks.c_str(), ToLowerAscii(table).c_str(), value, StoredTable(dialect, table).c_str(),
      Listed(dialect, listed).c_str(), marks.c_str());
}

}  // namespace qv
