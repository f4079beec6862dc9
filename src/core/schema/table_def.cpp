// Table definitions read from the main configuration, table creation, and small SQL helpers.
#include "schema/table_def.h"

#include <cassert>
#include <ctime>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "schema/stored_columns.h"

namespace qv {
namespace {

// Reads at most kMaxIgnoredColumns names, the capped count.
std::vector<std::string> IgnoredColumns(const ConfigFile& config, const std::string& section) {
  std::vector<std::string> ignored;
  const int n = config.GetCount(section, "IgnoredColumnsSize",
                                static_cast<int>(TableDef::kMaxIgnoredColumns));
  for (int i = 0; i < n; ++i)
    ignored.push_back(config.GetString(section, Format("IgnoredColumn%d", i)));
  return ignored;
}

bool IsIgnored(const std::vector<std::string>& ignored, std::string_view column) {
  for (const std::string& name : ignored)
    if (EqualsNoCase(name, column)) return true;
  return false;
}

// The definition of column c as the keys of section declare it, for a table named tableName.
ColumnDef ReadColumnDef(const ConfigFile& config, const std::string& section, int c,
                        const std::string& tableName, bool showHiddenTwo) {
  // Keys are "Col<c>_<key>" in the given section; text defaults to empty and numbers to 0 unless
  // another default is passed.
  auto ctext = [&](const char* key, const char* def = "") {
    return config.GetString(section, Format("Col%d_%s", c, key), def);
  };
  auto cnumber = [&](const char* key, const char* def = "0") {
    return config.GetInt(section, Format("Col%d_%s", c, key), def);
  };
  ColumnDef col;
  col.number = c;
  col.name = ctext("Name");
  col.nameOnOtherDb = ctext("NameOnOtherDb");
  col.qualifiedName = QualifiedColumnName(tableName, col.name, col.nameOnOtherDb);
  // The select expression aliases the qualified name back to the column's own name.
  col.selectExpr = col.qualifiedName + " " + col.name;
  // Example: NameOnOtherDb "man.rowid" gives sourceField "rowid" and marks a rowid reference. A
  // plain column Age of table man gives "man.Age" and sourceField "Age". The "rowid" test is
  // case-sensitive.
  if (const std::size_t dot = col.qualifiedName.find('.'); dot != std::string::npos) {
    col.sourceField = col.qualifiedName.substr(dot + 1);
    col.isRowidRef = col.sourceField == "rowid";
  }
  col.disp = ctext("Disp");
  const ColumnType type = ParseTypeName(ctext("Type", "TEXT"));
  col.baseType = type.base;  // Text and None for a name that does not read
  col.specialType = type.special;
  col.numericList = type.numericList;
  col.mandatory = cnumber("Mandatory") != 0;
  col.isVirtual = cnumber("Virtual") != 0;
  col.defaultValue = ctext("Default");
  col.description = ctext("Description");
  col.width = cnumber("Width");
  // A missing Height reads as 1 and a missing OnNewLine as 1 (a new row); InList below also
  // defaults to 1.
  col.height = cnumber("Height", "1");
  col.onNewLine = cnumber("OnNewLine", "1");
  col.htmlPrefix = ctext("HtmlPrefix");
  col.htmlSuffix = ctext("HtmlSuffix");
  col.newSection = ctext("NewSection");
  col.list = ctext("List", "0");
  // Any non-empty Sort value gives an ascending sort on the column's name.
  if (!ctext("Sort").empty()) col.sortClause = col.name + " ASC";
  col.hidden = cnumber("Hidden");
  // With showHiddenTwo, Hidden 2 columns are shown; other nonzero values stay hidden.
  if (showHiddenTwo && col.hidden == 2) col.hidden = 0;
  col.inList = cnumber("InList", "1") != 0;
  col.readonly = cnumber("Readonly") != 0;
  col.keyOnOtherDbaseDbName = ctext("KeyOnOtherDbaseDbName");
  return col;
}

}  // namespace

int TableCount(const ConfigFile& config) {
  return config.GetCount("General", "TablesCount", TableDef::kMaxTables);
}

// Walks groups 0 up to the capped count and puts each in exactly one list: nameless, ignored
// (ASCII case ignored) or kept. Once kMaxColumns are kept, further groups only mark truncated.
// Example: Columns=12 with group 4 nameless and group 7 ignored keeps the other 10 numbers, when
// capacities allow.
DeclaredColumns ReadDeclaredColumns(const ConfigFile& config, const std::string& tableSection) {
  DeclaredColumns d;
  d.section = ColumnsSectionOf(config, tableSection);
  const std::vector<std::string> ignored = IgnoredColumns(config, tableSection);
  const int declared = config.GetInt(d.section, "Columns", "0");
  const int walked =
      config.GetCount(d.section, "Columns", static_cast<int>(TableDef::kMaxColumnKeys));
  for (int c = 0; c < walked; ++c) {
    const std::string name = config.GetString(d.section, Format("Col%d_Name", c));
    // A group whose name was deleted by hand would make a column named after its type.
    if (name.empty())
      d.unnamed.push_back(c);
    else if (IsIgnored(ignored, name))
      d.ignoredNumbers.push_back(c);
    else if (d.numbers.size() < TableDef::kMaxColumns)
      d.numbers.push_back(c);
    else
      d.truncated = true;
  }
  // A declared count above the groups walked also counts as truncated, even when every walked
  // group was kept.
  d.truncated = d.truncated || declared > walked;
  return d;
}

// Precedence is NameOnOtherDb as written, then a name that already holds a dot, then the table's
// name. ("pairs", "ManId", "") gives "pairs.ManId"; ("pairs", "man.rowid", "") gives "man.rowid".
std::string QualifiedColumnName(std::string_view tableName, std::string_view columnName,
                                std::string_view nameOnOtherDb) {
  if (!nameOnOtherDb.empty()) return std::string(nameOnOtherDb);
  if (columnName.find('.') != std::string_view::npos) return std::string(columnName);
  return std::string(tableName) + "." + std::string(columnName);
}

std::string ColumnsSectionOf(const ConfigFile& config, const std::string& tableSection) {
  const std::string inherited = config.GetString(tableSection, "InheritedTableSection");
  return inherited.empty() ? tableSection : inherited;
}

// Matches Name exactly (case-sensitive) among the capped table count; the first match wins, and
// the result is empty when none matches.
std::string FindTableSection(const ConfigFile& config, std::string_view name) {
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) {
    const std::string section = Format("Table%d", i);
    if (config.GetString(section, "Name") == name) return section;
  }
  return {};
}

// Every field is reset first, so a second Read keeps nothing of the first. A missing table is told
// to the user, and reading still goes on with an empty section name, returning false.
bool TableDef::Read(const ConfigFile& config, std::string_view tableName, bool showHiddenTwo) {
  *this = TableDef();

  section = FindTableSection(config, tableName);
  const bool found = !section.empty();
  if (!found) {
    AskUser("", "Missing definition of db '%s' on [Tables]", std::string(tableName).c_str());
  }
  const std::string& s = section;
  auto text = [&](const char* key, const char* def = "") { return config.GetString(s, key, def); };
  auto number = [&](const char* key, const char* def = "0") { return config.GetInt(s, key, def); };

  name = text("Name");
  dispName = text("DispName");
  // The counts keep the configured numbers; only the keys the slots hold are read.
  const int maxKeys = static_cast<int>(kMaxUniqueKeys);
  // uniqueKeysCount keeps the configured number even beyond kMaxUniqueKeys, while the vector holds
  // only the capped count, so the two can differ.
  uniqueKeysCount = number("UniqueKeys");
  for (int i = 0, n = config.GetCount(s, "UniqueKeys", maxKeys); i < n; ++i)
    uniqueKeys.push_back(config.GetString(s, Format("UniqueKey%d", i)));
  suspiciousUniqueKeysCount = number("SuspiciousUniqueKeys");
  for (int i = 0, n = config.GetCount(s, "SuspiciousUniqueKeys", maxKeys); i < n; ++i)
    suspiciousUniqueKeys.push_back(config.GetString(s, Format("SuspiciousUniqueKey%d", i)));
  rowIdColumnTitle = text("RowIdColumnTitle");
  rowIdColumnWidth = number("RowIdColumnWidth");
  sonFatherRowidColName = text("SonFatherRowidColName");
  sonFather2RowidColName = text("SonFather2RowidColName");
  colorOfTitle = text("ColorOfTitle", "79,131,203");
  colorOfBg = text("ColorOfBg", "183,217,255");
  colorOfBg2 = text("ColorOfBg2", "155,200,248");
  colorOfDataBg = text("ColorOfDataBg", "231,248,255");
  colorOfFieldName = text("ColorOfFieldName", "34,107,183");
  colorOfHorzLine = text("ColorOfHorzLine", "200,217,255");
  textualIdFields = text("TextualIdFields", "rowid");
  checkUniqueOnOtherDbGrouping = number("CheckUniqueOnOtherDbGrouping") != 0;
  joinWherePatchAdditions = text("JoinWherePatchAdditions");
  preferancePairTableName = text("PreferancePairTableName");
  preferancePairViewName = text("PreferancePairViewName");
  const std::string hidden = text("PreferanceHiddenColumns");
  // Wrapping the list in commas puts every name, the first and last included, between commas.
  preferanceHiddenColumns = hidden.empty() ? hidden : "," + hidden + ",";
  allowPicture = number("AllowPicture") != 0;
  missingPictureImage = text("MissingPictureImage");
  disableMessageWhenNotSon = text("DisableMessageWhenNotSon");
  deleteProtectionComment = text("DeleteProtectionComment");

  const DeclaredColumns declared = ReadDeclaredColumns(config, s);
  // Source tables are added in first-seen order up to kMaxSourceTables, with fromList as their
  // comma-joined text. A column from a further table is still kept; its table is just not added.
  for (const int c : declared.numbers) {
    ColumnDef col = ReadColumnDef(config, declared.section, c, name, showHiddenTwo);
    if (const std::size_t dot = col.qualifiedName.find('.'); dot != std::string::npos) {
      const std::string source = col.qualifiedName.substr(0, dot);
      bool known = false;
      for (const std::string& t : sourceTables) known = known || t == source;
      if (!known && sourceTables.size() < kMaxSourceTables) {
        if (!sourceTables.empty()) fromList += ",";
        fromList += source;
        sourceTables.push_back(source);
      }
    }
    if (!col.keyOnOtherDbaseDbName.empty() && otherDbKeyNames.size() < kMaxSourceTables)
      otherDbKeyNames.push_back(col.keyOnOtherDbaseDbName);
    columns.push_back(std::move(col));
  }
  // Ignored columns go into their own list after all kept columns and take no part in sources or
  // joins.
  for (const int c : declared.ignoredNumbers)
    ignoredColumns.push_back(ReadColumnDef(config, declared.section, c, name, showHiddenTwo));

  // Each rowid-reference column adds "name=NameOnOtherDb", joined with " and "; e.g. ManId with
  // man.rowid gives "ManId=man.rowid". JoinWherePatchAdditions is appended last.
  for (const ColumnDef& col : columns) {
    if (!col.isRowidRef) continue;
    if (!joinWhere.empty()) joinWhere += " and ";
    joinWhere += col.name + "=" + col.nameOnOtherDb;
  }
  if (!joinWherePatchAdditions.empty()) {
    if (!joinWhere.empty()) joinWhere += " and ";
    joinWhere += joinWherePatchAdditions;
  }
  // The caps applied above keep these in range; only the counts kept as configured may exceed
  // them.
  assert(columns.size() <= kMaxColumns && uniqueKeys.size() <= kMaxUniqueKeys &&
         suspiciousUniqueKeys.size() <= kMaxUniqueKeys && sourceTables.size() <= kMaxSourceTables);
  return found;
}

// Matches the name exactly (case-sensitive); the first column in order wins.
const ColumnDef* TableDef::FindColumn(std::string_view columnName) const {
  for (const ColumnDef& col : columns)
    if (col.name == columnName) return &col;
  return nullptr;
}

// Matches any of the three names with ASCII case ignored, so "man.Age", "man.Age Age" or "age" all
// find column Age of table man.
const ColumnDef* TableDef::FindColumnByAnyName(std::string_view columnName) const {
  for (const ColumnDef& col : columns) {
    if (EqualsNoCase(col.name, columnName) || EqualsNoCase(col.selectExpr, columnName) ||
        EqualsNoCase(col.qualifiedName, columnName))
      return &col;
  }
  return nullptr;
}

std::string CreateTableStatement(const ConfigFile& config, const std::string& tableSection,
                                 const SqlDialect& dialect) {
  const std::string name = config.GetString(tableSection, "Name", "???");
  // Gives no statement when the columns section declares no columns (a missing Columns reads as
  // 0); callers skip such tables.
  if (config.GetInt(ColumnsSectionOf(config, tableSection), "Columns", "0") == 0) return {};
  // System columns come first, then each stored column. A section declaring Age NUMERIC and Notes
  // TEXT gives "(<rowid column>, star INTEGER, crtime INTEGER, modtime INTEGER, creator TEXT, Age
  // NUMERIC, Notes TEXT)".
  std::string columns = std::string(dialect.rowidColumn) +
                        ", star INTEGER, crtime INTEGER, modtime INTEGER, creator TEXT";
  for (const auto& [column, type] : StoredColumns(config, tableSection))
    columns += ", " + column + " " + type;
  return Format("CREATE TABLE %s (%s);", StoredTable(dialect, name).c_str(), columns.c_str());
}

void CreateAllTables(const ConfigFile& config, Dbase& db) {
  // Another copy starting at the same moment may make them first: its functions serve as well.
  if (const std::string_view functions = db.Dialect().helperFunctions; !functions.empty())
    db.Execute(functions, nullptr, false);
  const int count = TableCount(config);
  for (int i = 0; i < count; ++i) {
    const std::string section = Format("Table%d", i);
    const std::string statement = CreateTableStatement(config, section, db.Dialect());
    if (statement.empty()) continue;
    // A table that exists already keeps its data; only new tables are made, silently.
    if (db.TableExists(StoredTable(db.Dialect(), config.GetString(section, "Name", "???"))))
      continue;
    db.Execute(statement);
  }
  db.MakeOwnMarks();
}

std::string DefaultSelectList(const TableDef& table) {
  std::string list = Format("%s.rowid rowid, %s.star star", table.name.c_str(), table.name.c_str());
  for (const ColumnDef& col : table.columns)
    list += "," + (col.isVirtual ? col.selectExpr : table.name + "." + col.name);
  return list;
}

}  // namespace qv
