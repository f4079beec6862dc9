// Finding a column of a statement's result by its name.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/text_util.h"

namespace qv {

// The position of the column name among the column names of a result; -1 when it has none.
// Names compare as SQL compares them, whatever the case of their letters: the server gives the
// unquoted names of a statement ("select *", "Name as Name") in lower case.
inline int ColumnIndex(const std::vector<std::string>& names, std::string_view name) {
  const auto it = std::find_if(names.begin(), names.end(),
                               [&](const std::string& n) { return EqualsNoCase(n, name); });
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

}  // namespace qv
