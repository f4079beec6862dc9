// Rules of the data list that need no window.
#include "pages/data_list_rules.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "pages/zoom_page.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {

// Clicks cycle a star through 0 and one level: 0 goes to 1, or to 2 with Control held, and both 1
// and 2 go back to 0.
int NextStar(int current, bool control) {
  if (current != 0) return 0;
  return control ? 2 : 1;
}

// The heading width raises a narrow definition, and the cap lowers a wide one. For example,
// defined 40 with heading 90 gives 90; defined 300 gives 150.
int InitialColumnWidth(int defined, int headingWidth) {
  return std::min(std::max(defined, headingWidth), kMaxInitialColumnWidth);
}

// A remembered 800 comes back as 500; a remembered 0 or a negative value leaves the column at
// current.
int RememberedColumnWidth(int remembered, int current) {
  if (remembered <= 0) return current;
  return std::min(remembered, kMaxRememberedColumnWidth);
}

// Read back through RememberedColumnWidth, a stored 0 would count as no value and keep the current
// width; 1 keeps the column almost hidden.
int SavedColumnWidth(int width) {
  return width == 0 ? 1 : width;
}

// For example, base {100,80}, content {130,200} and available 250 leave 70 spare. Column 0 needs
// 30 and gets it first. Column 1 needs 120 but gets the remaining 40. The result is {130,120}.
std::vector<int> WidenToContent(const std::vector<int>& base, const std::vector<int>& content,
                                const std::vector<bool>& fixed, int available) {
  assert(content.size() == base.size() && fixed.size() == base.size());
  std::vector<int> widths = base;
  // A long long holds the difference without overflow. When the base widths already fill or exceed
  // available, spare is 0 or less and nothing is widened.
  long long spare = available;
  for (const int width : base) spare -= width;
  std::vector<std::pair<int, std::size_t>> wanted;  // (pixels missing, column)
  for (std::size_t i = 0; i < base.size(); ++i) {
    const int goal = std::min(content[i], kMaxRememberedColumnWidth);
    if (!fixed[i] && goal > base[i]) wanted.emplace_back(goal - base[i], i);
  }
  // Pairs sort by missing pixels first and column index second, so the smallest gaps close first
  // and ties go left to right.
  std::sort(wanted.begin(), wanted.end());
  for (const auto& [missing, column] : wanted) {
    if (spare <= 0) break;
    const int given = static_cast<int>(std::min<long long>(missing, spare));
    widths[column] += given;
    spare -= given;
  }
  return widths;
}

std::string ColumnWidthsSection(std::string_view table) {
  return "TableLayout_" + std::string(table);
}

std::string ColumnWidthKey(std::string_view column) {
  return "ColWidth_" + std::string(column);
}

uint32_t ListTitleColour(std::string_view colorOfTitle) {
  const std::string text(colorOfTitle);
  int r = 0, g = 0, b = 0;
  // The three numbers are only checked here; ParseColour does the packing. The fallback puts 110
  // in the low byte, 148 in the next and 207 in the third.
  if (std::sscanf(text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return 110 | 148 << 8 | 207 << 16;
  return ParseColour(text);
}

std::string DeleteQuestion(int count, std::string_view protection, std::string_view title) {
  std::string text;
  if (count == 1 && !title.empty()) {
    text.append("סימנת שורה אחת למחיקה\r\n\r\nהאם ברצונך למחוק את "_he).append(title).append(" ?");
  } else if (count == 1) {
    text = "סימנת שורה אחת למחיקה\r\n\r\nהאם ברצונך למחוק אותה ?"_he;
  } else {
    text.append("סימנת "_he).append(std::to_string(count));
    text.append(" שורות למחיקה\r\n\r\nהאם ברצונך למחוק אותן ?"_he);
  }
  if (!protection.empty()) {
    const std::string rule(60, '_');
    text.append("\r\n\r\n" + rule + "\r\n\r\n").append(protection);
    text.append("\r\n\r\n" + rule + "\r\n\r\n");
    text.append(
        "אם בכל זאת אתה מעוניין בפעולה זו, על מנת למחוק - בזמן הלחיצה על YES, יש להחזיק "
        "גם את מקשי  CTRL+SHIFT"_he);
  }
  return text;
}

std::vector<int> RowsToDelete(const std::vector<bool>& marked) {
  std::vector<int> rows;
  // Walking from the end puts the highest index first.
  for (int row = static_cast<int>(marked.size()) - 1; row >= 0; --row) {
    if (marked[row]) rows.push_back(row);
  }
  return rows;
}

std::vector<int> DeleteMarkedRows(Dbase& db, const TableDef& table,
                                  const std::vector<int>& markedRowids) {
  const std::string notice(std::string_view("שים לב"_he));
  if (markedRowids.empty()) {
    AskUser(notice, "%s", std::string("לא סימנת שורות למחיקה"_he).c_str());
    return {};
  }
  // One row is named, so that the user sees which row goes.
  const std::string title =
      markedRowids.size() == 1 ? ZoomPlainTitle(db, table, markedRowids[0]) : std::string();
  const std::string question =
      DeleteQuestion(static_cast<int>(markedRowids.size()), table.deleteProtectionComment, title);
  if (!AskUser("האם למחוק ?"_he, "%s", question.c_str())) return {};
  // A protected table asks for both keys as Yes is pressed.
  if (!table.deleteProtectionComment.empty() && !KeysHeldForAnswer(true)) return {};
  return DeleteRowids(db, table.name, markedRowids);
}

std::vector<int> DeleteRowids(Dbase& db, std::string_view table, const std::vector<int>& rowids) {
  WaitCursor wait;
  std::vector<int> deleted;
  // One transaction: one write to the disk, however many rows go.
  // Without the transaction (another program kept the database busy; the user has been told)
  // each row would wait for it again.
  const bool own = !db.InTransaction();
  if (own && !db.Execute(kBeginWrite)) return {};
  // The rowids are walked from the back. A rowid goes into the result only when its own delete
  // statement succeeded.
  for (auto it = rowids.rbegin(); it != rowids.rend(); ++it) {
    if (db.Execute(Format("delete from %.*s where rowid=%d", static_cast<int>(table.size()),
                          table.data(), *it)))
      deleted.push_back(*it);
  }
  if (own && !db.Execute("commit transaction")) return {};
  return deleted;
}

bool DeleteAllRows(Dbase& db, std::string_view table) {
  WaitCursor wait;
  // Execute's result counts as success when it is nonzero.
  return db.Execute("delete from " + std::string(table)) != 0;
}

}  // namespace qv
