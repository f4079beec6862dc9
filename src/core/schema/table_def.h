// Table definitions read from the main configuration, table creation, and small SQL helpers.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/sql_dialect.h"
#include "values/column_types.h"

namespace qv {

class ConfigFile;
class Dbase;

struct ColumnDef {
  int number = -1;            // the %d of its Col%d_ keys
  std::string selectExpr;     // qualifiedName, a blank, name ("man.Name ManName")
  std::string name;           // Col%d_Name
  std::string nameOnOtherDb;  // "table.column" when the value comes from another table
  std::string sourceField;    // qualifiedName after its first "."
  bool isRowidRef = false;    // sourceField is "rowid": the column joins to that table
  std::string qualifiedName;
  std::string disp;
  BaseType baseType = BaseType::Text;           // an unknown Col%d_Type reads as Text
  SpecialType specialType = SpecialType::None;  // None unless baseType is Special
  bool numericList = false;
  bool mandatory = false;
  bool isVirtual = false;
  std::string defaultValue, description, list = "0";
  int width = 0, height = 1, onNewLine = 1;
  std::string htmlPrefix, htmlSuffix, newSection;
  std::string sortClause;  // "<name> ASC" when Col%d_Sort is given
  int hidden = 0;          // 0 shown, 1 hidden, 2 hidden unless the view shows them
  // Col%d_InList: 0 keeps the column out of the data list only; the zoom panel and the record
  // form still show it. Lists of many columns are too wide to scan.
  bool inList = true;
  bool readonly = false;
  std::string keyOnOtherDbaseDbName;

  ColumnType Type() const { return {baseType, specialType, numericList, true}; }
  bool IsNumeric() const { return baseType == BaseType::Numeric; }
  // A List or an SqlList: its value is one of the items its Col%d_List gives.
  bool IsList() const { return baseType == BaseType::List || baseType == BaseType::SqlList; }
  // Special columns store dates (or preferences) and show them in their own way.
  bool IsSpecial() const { return baseType == BaseType::Special; }
  bool IsSpecial(SpecialType type) const { return IsSpecial() && specialType == type; }
  bool IsAlarm() const { return IsSpecial(SpecialType::Alarm); }
  bool IsAge() const { return IsSpecial(SpecialType::Age); }
  // Date, Alarm and Age columns keep a stored date text.
  bool StoresDate() const { return IsSpecial(SpecialType::Date) || IsAlarm() || IsAge(); }
};

class TableDef {
 public:
  static constexpr std::size_t kMaxColumns = 128;
  static constexpr std::size_t kMaxUniqueKeys = 32;
  static constexpr std::size_t kMaxSourceTables = 16;
  static constexpr std::size_t kMaxIgnoredColumns = 256;
  // Column key groups walked at most: every column a table holds and every name it ignores.
  static constexpr std::size_t kMaxColumnKeys = kMaxColumns + kMaxIgnoredColumns;
  // Tables read: Table0 to Table99.
  static constexpr int kMaxTables = 100;

  // Fills the definition of the table whose Name is name. A table nobody declares is told
  // ("Missing definition of db ...") and read with defaults and no columns; the result is
  // whether it was found. showHiddenTwo shows the columns hidden with 2.
  bool Read(const ConfigFile& config, std::string_view name, bool showHiddenTwo);
  // The column with this exact Name, or nullptr.
  const ColumnDef* FindColumn(std::string_view columnName) const;
  // The first column whose Name, SelectExpr or QualifiedName is name, ignoring case; the
  // lookup a page makes for a column named in its filter.
  const ColumnDef* FindColumnByAnyName(std::string_view columnName) const;

  std::string section;  // the Table%d section where Name matched
  std::string dispName, name;
  std::string fromList;  // sourceTables joined with ","
  std::vector<std::string> sourceTables;
  bool checkUniqueOnOtherDbGrouping = false;
  std::vector<ColumnDef> columns;
  // The declared columns the table ignores, in declaration order: they have no slot and no
  // database column, and nothing shows them; a person's wishes about a partner's column of that
  // name still count (a man's table ignores the women's head covering he has wishes about).
  std::vector<ColumnDef> ignoredColumns;
  std::vector<std::string> uniqueKeys, suspiciousUniqueKeys;  // at most 32 each
  int uniqueKeysCount = 0, suspiciousUniqueKeysCount = 0;     // as configured
  std::string rowIdColumnTitle;
  int rowIdColumnWidth = 0;
  std::string sonFatherRowidColName, sonFather2RowidColName;
  std::string colorOfTitle, colorOfBg, colorOfBg2, colorOfDataBg, colorOfFieldName, colorOfHorzLine;
  std::string joinWhere;
  std::vector<std::string> otherDbKeyNames;
  std::string textualIdFields;
  std::string joinWherePatchAdditions, deleteProtectionComment, preferancePairTableName,
      preferancePairViewName, preferanceHiddenColumns;
  bool allowPicture = false;
  std::string missingPictureImage, disableMessageWhenNotSon;
};

// TablesCount, held to the tables the program reads.
int TableCount(const ConfigFile& config);

// The column key groups of a table section, as table creation and TableDef::Read walk them.
struct DeclaredColumns {
  std::string section;              // the section the column keys are read from
  std::vector<int> numbers;         // the %d of each column read: named, not ignored, at most 128
  std::vector<int> ignoredNumbers;  // the %d of the named columns the table ignores
  std::vector<int> unnamed;  // the %d of groups without a Col%d_Name: no column is made of them
  bool truncated = false;    // more columns are declared than a table holds
};
DeclaredColumns ReadDeclaredColumns(const ConfigFile& config, const std::string& tableSection);
// "table.column" of a column: its source in another table when it has one, its own name when
// that holds a ".", else the table's name and its own.
std::string QualifiedColumnName(std::string_view tableName, std::string_view columnName,
                                std::string_view nameOnOtherDb);

// Runs one CREATE TABLE per declared table that has columns; existing tables are left alone.
void CreateAllTables(const ConfigFile& config, Dbase& db);
// The CREATE TABLE statement of the table section, or empty when it declares no columns; its
// rowid column as the dialect of the database it is for makes one.
std::string CreateTableStatement(const ConfigFile& config, const std::string& tableSection,
                                 const SqlDialect& dialect = kSqliteDialect);
// "T.rowid rowid, T.star star" and every column: its selectExpr when virtual, else T.name.
std::string DefaultSelectList(const TableDef& table);
// The section the columns of a table section are read from: its InheritedTableSection, or itself.
std::string ColumnsSectionOf(const ConfigFile& config, const std::string& tableSection);
// The Table%d section whose Name is name, or empty.
std::string FindTableSection(const ConfigFile& config, std::string_view name);

}  // namespace qv
