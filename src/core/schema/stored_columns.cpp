// The stored columns of a configured table, and adding those a table lacks.
#include "schema/stored_columns.h"

#include "foundation/column_names.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"

namespace qv {

// Walks the same column numbers the table definition reads, so unnamed and ignored groups are left
// out. The type is compared after upper-casing ASCII letters: "integer" or "Numeric" gives
// NUMERIC, and any other type, an empty one included, gives TEXT.
std::vector<std::pair<std::string, std::string>> StoredColumns(const ConfigFile& config,
                                                               const std::string& tableSection) {
  const DeclaredColumns declared = ReadDeclaredColumns(config, tableSection);
  const std::string& cs = declared.section;
  std::vector<std::pair<std::string, std::string>> columns;
  for (const int c : declared.numbers) {
    if (config.GetInt(cs, Format("Col%d_Virtual", c), "0") != 0) continue;
    std::string type = config.GetString(cs, Format("Col%d_Type", c));
    for (char& ch : type)
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
    columns.emplace_back(config.GetString(cs, Format("Col%d_Name", c)),
                         type == "NUMERIC" || type == "INTEGER" ? "NUMERIC" : "TEXT");
  }
  return columns;
}

bool AddConfiguredColumns(const ConfigFile& config, Dbase& db) {
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) {
    const std::string section = Format("Table%d", i);
    const std::string table = StoredTable(db.Dialect(), config.GetString(section, "Name", "???"));
    if (CreateTableStatement(config, section, db.Dialect()).empty() || !db.TableExists(table))
      continue;
    Query names;
    // A query that can match no row yields only the column names. A result of 0 or less counts as
    // failure and stops the whole run.
    if (db.Execute("select * from " + table + " where 1=0", &names, false) <= 0) return false;
    const std::vector<std::string> existing = names.ColumnNames();
    names.Close();
    // Each declared column is looked up with ColumnIndex among the existing names. The first ALTER
    // that fails returns false, and columns added before it stay.
    for (const auto& [column, type] : StoredColumns(config, section))
      if (ColumnIndex(existing, column) < 0 &&
          !db.Execute("alter table " + table + " add column " + column + " " + type))
        return false;
  }
  return true;
}

}  // namespace qv
