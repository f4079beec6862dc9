// Which result columns the data list shows, and how each value is shown.
#include "pages/list_columns.h"

#include <algorithm>
#include <cassert>

#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {

// Each result name is matched to a table column without regard to case, and the first definition
// found is used. The positions of rowid, star, crtime and modtime are recorded even when those
// columns are not shown, so RunQuery can still read a row's rowid and star.
ListLayout BuildListLayout(const TableDef& table, const std::vector<std::string>& resultNames) {
  ListLayout layout;
  const bool showRowid = table.rowIdColumnWidth > 0;
  // Names past the first 512 are neither recorded nor shown.
  for (int i = 0; i < static_cast<int>(resultNames.size()) && i < 512; ++i) {
    const std::string& name = resultNames[static_cast<std::size_t>(i)];
    if (name == "rowid")
      layout.rowidIndex = i;
    else if (name == "star")
      layout.starIndex = i;
    else if (name == "crtime")
      layout.crtimeIndex = i;
    else if (name == "modtime")
      layout.modtimeIndex = i;
    if (name == "crtime" || name == "modtime" || name == "star") continue;
    if (name == "rowid") {
      if (showRowid)
        layout.columns.push_back(
            {i, name, table.rowIdColumnTitle, table.rowIdColumnWidth, nullptr, true});
      continue;
    }
    const auto def = std::find_if(table.columns.begin(), table.columns.end(),
                                  [&](const ColumnDef& c) { return EqualsNoCase(c.name, name); });
    if (def == table.columns.end() || def->hidden != 0 || !def->inList) continue;
    // The width is capped at 150, so a definition width of 200 gives 150. def points into
    // table.columns, so the layout must not outlive that TableDef or a change to its column
    // vector.
    layout.columns.push_back({i, name, def->disp, std::min(def->width, 150), &*def, false});
  }
  assert(layout.columns.size() <= resultNames.size());
  return layout;
}

// Special columns go through DisplayText for their special type. For an age, any '~' in that text
// is moved to the front, so "42~" becomes "~42".
void ShownValue(const TableDef& table, const ListColumn& column, std::string_view stored,
                std::string& out) {
  const ColumnDef* def = column.def;
  if (def && def->IsSpecial()) {
    out = DisplayText(stored, def->specialType);
    if (def->IsAge() && out.find('~') != std::string::npos) {
      out.erase(std::remove(out.begin(), out.end(), '~'), out.end());
      out.insert(out.begin(), '~');
    }
  } else if (stored.find_first_of("^<") == std::string_view::npos) {
    out.assign(stored);  // most cells: shown as stored, into the buffer the last cell used
  } else {
    out = DecodeForDisplay(stored, false);
  }
  // For the woman table, every shown value except that of the column named by words::kZeremColumn
  // is turned to its feminine form. This happens after decoding, so it applies to special columns
  // too.
  if (table.name == words::kWomanTable && !(def && def->name == words::kZeremColumn))
    out = MaleToFemale(out);
}

// Single-cell form, which allocates a fresh string on each call.
std::string ShownValue(const TableDef& table, const ListColumn& column, const std::string& stored) {
  std::string text;
  ShownValue(table, column, stored, text);
  return text;
}

}  // namespace qv
