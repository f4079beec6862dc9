// The stored form of values and small statements on one value or one row.
#include "foundation/sql_helpers.h"

#include <ctime>

#include "foundation/dbase.h"
#include "foundation/text_util.h"

namespace qv {

std::string EncodeForStorage(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      out += "^^";
    } else if (c == '\'') {
      out += '^';
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "<>";
      ++i;
    } else if (c == '\n') {
      out += "<>";  // the line break of a Linux edit box
    } else {
      out += c;
    }
  }
  return out;
}

std::string DecodeForDisplay(std::string_view text, bool multiLine) {
  // Text without "^" or "<" has nothing to decode and is copied as it is.
  if (text.find_first_of("^<") == std::string_view::npos) return std::string(text);
  // "^^" is replaced before "^"; otherwise a stored double quote would come back as two
  // apostrophes.
  std::string out = ReplaceAll(text, "^^", "\"");
  out = ReplaceAll(out, "^", "'");
  return ReplaceAll(out, "<>", multiLine ? "\r\n" : "  |  ");
}

std::string SqlListAsWords(std::string_view list) {
  std::string words, item;
  bool quoted = false, any = false;
  auto flush = [&] {
    // An item counts only once it has a character or a quote, so blanks between commas add no
    // entry. Spaces and tabs outside quotes are dropped, so "x y, 'q'" gives "xy, q".
    if (any) words += (words.empty() ? "" : ", ") + DecodeForDisplay(item, false);
    item.clear();
    any = false;
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (quoted) {
      if (c != '\'') {
        item += c;
      } else if (i + 1 < list.size() && list[i + 1] == '\'') {
        item += c;
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '\'') {
      quoted = any = true;
    } else if (c == ',') {
      flush();
    } else if (c != ' ' && c != '\t') {
      item += c;
      any = true;
    }
  }
  flush();
  return words;
}

std::string SelectValue(Dbase& db, std::string_view column, std::string_view table, int rowid) {
  Query query;
  std::string value;
  // The value comes back as stored, undecoded, unlike QueryFirstValue. A failed statement or a
  // missing row gives an empty string.
  if (db.Execute(Format("select %.*s from %.*s where rowid=%d;", static_cast<int>(column.size()),
                        column.data(), static_cast<int>(table.size()), table.data(), rowid),
                 &query) > 0 &&
      query.Fetch(&value, nullptr, 1) > 0)
    return value;
  return {};
}

int SelectInt(Dbase& db, std::string_view column, std::string_view table, int rowid) {
  return ReadDecimal(SelectValue(db, column, table, rowid));
}

int CountRows(Dbase& db, std::string_view table, std::string_view condition) {
  std::string sql = "select count(*) from " + std::string(table) + " ";
  // condition is appended as SQL text after "where"; an empty condition counts the whole table.
  if (!condition.empty()) sql += " where " + std::string(condition) + " ";
  return QueryFirstInt(db, sql);
}

std::string QueryFirstValue(Dbase& db, std::string_view sql) {
  Query query;
  std::string value;
  if (db.Execute(sql, &query) > 0 && query.Fetch(&value, nullptr, 1) > 0)
    return DecodeForDisplay(value, false);
  return {};
}

int QueryFirstInt(Dbase& db, std::string_view sql) {
  return ReadDecimal(QueryFirstValue(db, sql));
}

bool UpdateField(Dbase& db, std::string_view table, int rowid, std::string_view column,
                 std::string_view value, bool numeric) {
  const std::string t(table), c(column), v(value);
  // Every update also stamps modtime with the current time in seconds, held as an int.
  const int now = static_cast<int>(std::time(nullptr));
  // Text goes between single quotes unescaped, so it must already be in stored form, where an
  // apostrophe has become "^". The result is true when Execute returns non-zero.
  return db.Execute(numeric ? Format("update %s set %s=%s, modtime=%d where rowid=%d;", t.c_str(),
                                     c.c_str(), v.c_str(), now, rowid)
                            : Format("update %s set %s='%s', modtime=%d where rowid=%d;", t.c_str(),
                                     c.c_str(), v.c_str(), now, rowid)) != 0;
}

bool UpdateInt(Dbase& db, std::string_view table, int rowid, std::string_view column, int value) {
  return UpdateField(db, table, rowid, column, std::to_string(value), true);
}

}  // namespace qv
