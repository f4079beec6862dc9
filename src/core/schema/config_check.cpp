// The checks start-up makes of the main configuration.
#include "schema/config_check.h"

#include <algorithm>

#include "foundation/config_file.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

// A message box of hundreds of lines helps nobody: the first ones and how many more.
constexpr std::size_t kMaxToldErrors = 20;

// "Col5_Name, Col30_Name to Col39_Name": the groups as runs of consecutive numbers.
std::string NameKeys(const std::vector<int>& numbers) {
  // Expects the numbers in ascending order; an empty list gives an empty text. Each pass takes one
  // run: j walks on while the next number is exactly one more, and i resumes after the run. For
  // {5, 30, 31, 32} the first pass gives "Col5_Name" and the second ", Col30_Name to Col32_Name".
  std::string text;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += Format("Col%d_Name", numbers[i]);
    if (j > i) text += Format(" to Col%d_Name", numbers[j]);
    i = j + 1;
  }
  return text;
}

// The column checks read the section that ReadDeclaredColumns picks, so an inherited column
// section is checked as the table reader sees it.
void CheckTable(const ConfigFile& config, const std::string& section,
                std::vector<std::string>& errors) {
  const std::string name = config.GetString(section, "Name");
  const DeclaredColumns declared = ReadDeclaredColumns(config, section);
  // The label names the table by its Name when it has one; the column label also points at the
  // inherited section when the columns are declared elsewhere.
  std::string table = "[" + section + "]";
  if (!name.empty()) table = "table '" + name + "' " + table;
  std::string columns = table;
  if (declared.section != section) columns += " (columns of [" + declared.section + "])";
  auto add = [&](std::string line) {
    if (!line.empty()) errors.push_back(std::move(line));
  };
  add(CountError(config, section, "IgnoredColumnsSize",
                 static_cast<int>(TableDef::kMaxIgnoredColumns), "ignored column names"));
  add(CountError(config, section, "UniqueKeys", static_cast<int>(TableDef::kMaxUniqueKeys),
                 "unique keys"));
  add(CountError(config, section, "SuspiciousUniqueKeys",
                 static_cast<int>(TableDef::kMaxUniqueKeys), "suspicious unique keys"));

  std::vector<int> unnamed = declared.unnamed;
  int walked =
      config.GetCount(declared.section, "Columns", static_cast<int>(TableDef::kMaxColumnKeys));
  // Example: walked is 10 and the nameless groups are 3, 8 and 9; with a larger declared Columns
  // the loop pops 9, then 8, and stops at 3, so only Col3_Name is reported and the truncation line
  // below covers the rest.
  if (config.GetInt(declared.section, "Columns", "0") > walked) {
    // A count far beyond the columns written: the nameless groups after the last column are
    // that count's doing, which its own line tells.
    while (!unnamed.empty() && unnamed.back() == walked - 1) {
      unnamed.pop_back();
      --walked;
    }
  }
  if (!unnamed.empty()) {
    add(Format("ERROR: %s has no %s; %s left out!", columns.c_str(), NameKeys(unnamed).c_str(),
               unnamed.size() == 1 ? "that column is" : "those columns are"));
  }
  if (declared.truncated) {
    add(
        Format("ERROR: %s Columns=%s is more than the %zu columns a table holds; the rest are "
               "not read!",
               columns.c_str(), config.GetString(declared.section, "Columns").c_str(),
               TableDef::kMaxColumns));
  }
  // Gathers the distinct source tables in first-seen order: the text before the first dot of each
  // qualified name. It uses the same column numbers and naming as TableDef::Read, so this count is
  // the one Read caps.
  std::vector<std::string> sources;
  for (const int c : declared.numbers) {
    const std::string qualified =
        QualifiedColumnName(name, config.GetString(declared.section, Format("Col%d_Name", c)),
                            config.GetString(declared.section, Format("Col%d_NameOnOtherDb", c)));
    const std::size_t dot = qualified.find('.');
    if (dot == std::string::npos) continue;
    const std::string source = qualified.substr(0, dot);
    if (std::find(sources.begin(), sources.end(), source) == sources.end())
      sources.push_back(source);
  }
  if (sources.size() > TableDef::kMaxSourceTables) {
    add(Format(
        "ERROR: %s takes columns from %zu tables, more than %zu; the tables after the "
        "%zuth are not joined!",
        table.c_str(), sources.size(), TableDef::kMaxSourceTables, TableDef::kMaxSourceTables));
  }
}

// Checks a view's sub-table and shared-key counts. Then, for a data view (Type 0) with an OrderBy,
// it checks whether that order parses against the view's table.
void CheckView(const ConfigFile& config, const std::string& section,
               std::vector<std::string>& errors) {
  for (std::string line : {CountError(config, section, "SubTablesNumber",
                                      static_cast<int>(ViewDef::kMaxSubTables), "sub-tables"),
                           CountError(config, section, "SharedKeysSize",
                                      static_cast<int>(ViewDef::kMaxSharedKeys), "shared keys")}) {
    if (!line.empty()) errors.push_back(std::move(line));
  }
  // The order a data view's page opens in: a wrong one is left out, the page opens unsorted.
  const std::string order = config.GetString(section, "OrderBy");
  if (TrimValue(order).empty() || config.GetInt(section, "Type", "0") != 0) return;
  const std::string tableName = config.GetString(section, "DbName");
  std::string why;
  // The section is looked up first because TableDef::Read asks the user about a table it cannot
  // find. This way Read runs only for a table that exists, and a missing one becomes an error
  // line.
  if (FindTableSection(config, tableName).empty()) {
    why = "the view has no table to order";
  } else {
    TableDef table;
    table.Read(config, tableName, false);
    std::vector<OrderTerm> terms;
    // A non-empty why is what marks the order as refused here.
    ParseViewOrder(order, table, terms, &why);
  }
  if (!why.empty()) {
    errors.push_back(Format("ERROR: [%s] OrderBy=%s is refused: %s; the page opens unsorted!",
                            section.c_str(), order.c_str(), why.c_str()));
  }
}

}  // namespace

std::string CountError(const ConfigFile& config, std::string_view section, std::string_view key,
                       int capacity, std::string_view what) {
  // A missing key reads as 0 and is never an error. The message quotes the key's text as written,
  // not the number it reads as.
  if (config.GetInt(section, key, "0") <= capacity) return {};
  // A string_view need not end in a null character, so each is copied into a string before its
  // c_str is passed to Format.
  const std::string s(section), k(key), w(what);
  return Format("ERROR: [%s] %s=%s is more than %d; only the first %d %s are read!", s.c_str(),
                k.c_str(), config.GetString(section, key).c_str(), capacity, capacity, w.c_str());
}

// Lines come in configuration order: the table count, each table, the view count, each view, then
// AutoLoad. The loops walk only as many tables and views as the capped counts give.
std::vector<std::string> ConfigurationErrors(const ConfigFile& config) {
  std::vector<std::string> errors;
  auto add = [&](std::string line) {
    if (!line.empty()) errors.push_back(std::move(line));
  };
  add(CountError(config, "General", "TablesCount", TableDef::kMaxTables, "tables"));
  for (int i = 0, n = TableCount(config); i < n; ++i)
    CheckTable(config, Format("Table%d", i), errors);
  add(CountError(config, "General", "ViewsSize", ViewDef::kMaxViews, "views"));
  for (int i = 0, n = config.GetCount("General", "ViewsSize", ViewDef::kMaxViews); i < n; ++i)
    CheckView(config, Format("View_%d", i), errors);
  add(CountError(config, "AutoLoad", "size", ViewDef::kMaxAutoLoad, "views to open at start"));
  return errors;
}

void TellConfigurationErrors(const std::vector<std::string>& errors) {
  if (errors.empty()) return;
  std::string text;
  // Example: 25 errors show the first 20 lines, then one line saying 5 more are not listed.
  for (std::size_t i = 0; i < errors.size() && i < kMaxToldErrors; ++i) {
    if (!text.empty()) text += "\n";
    text += errors[i];
  }
  if (errors.size() > kMaxToldErrors)
    text += Format("\nERROR: %zu more configuration errors are not listed!",
                   errors.size() - kMaxToldErrors);
  // Told as an information box whatever the lines quote: a "?" in a table's name must not
  // turn the message into a question.
  UI().ShowMessage("", text, BoxKind::Information);
}

}  // namespace qv
