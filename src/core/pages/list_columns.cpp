// Which result columns the data list shows, and how each value is shown.
#include "pages/list_columns.h"

#include <algorithm>

#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {

ListLayout BuildListLayout(const TableDef& table, const std::vector<std::string>& resultNames) {
  ListLayout layout;
  const bool showRowid = table.rowIdColumnWidth > 0;
  for (int i = 0; i < static_cast<int>(resultNames.size()) && i < 512; ++i) {
    const std::string& name = resultNames[static_cast<std::size_t>(i)];
    if (name == "rowid") layout.rowidIndex = i;
    else if (name == "star") layout.starIndex = i;
    else if (name == "crtime") layout.crtimeIndex = i;
    else if (name == "modtime") layout.modtimeIndex = i;
    if (name == "crtime" || name == "modtime" || name == "star") continue;
    if (name == "rowid") {
      if (showRowid) layout.columns.push_back({i, name, table.rowIdColumnTitle, table.rowIdColumnWidth, nullptr, true});
      continue;
    }
    const auto def = std::find_if(table.columns.begin(), table.columns.end(),
                                  [&](const ColumnDef& c) { return EqualsNoCase(c.name, name); });
    if (def == table.columns.end() || def->hidden != 0 || !def->inList) continue;
    layout.columns.push_back({i, name, def->disp, std::min(def->width, 150), &*def, false});
  }
  return layout;
}

std::string ShownValue(const TableDef& table, const ListColumn& column, const std::string& stored) {
  std::string text;
  const ColumnDef* def = column.def;
  if (def && def->IsSpecial()) {
    text = DisplayText(stored, def->specialType);
    if (def->IsAge() && text.find('~') != std::string::npos) {
      text.erase(std::remove(text.begin(), text.end(), '~'), text.end());
      text = "~" + text;
    }
  } else {
    text = DecodeForDisplay(stored, false);
  }
  if (table.name == words::kWomanTable && !(def && def->name == words::kZeremColumn))
    text = MaleToFemale(text);
  return text;
}

}  // namespace qv
