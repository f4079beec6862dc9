// quorvane-cli sheet-import, sheet-export, csv-import and import-db: spreadsheet text and another
// office's database, with the same code as the program's maintenance menu.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "maintenance/other_database_import.h"
#include "maintenance/spreadsheet_transfer.h"
#include "pages/view_page.h"
#include "program/maintenance_context.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

// Converts the Windows-1255 names and values of the configuration and database to UTF-8 for
// printing.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// A TABLE argument the configuration declares, read into table; false after saying why.
bool TableArgument(Program& app, const std::string& arg, TableDef& table) {
  // Table names are kept in Windows-1255, so the argument is converted before the lookup; the
  // error message still shows it as typed.
  const std::string name = Utf8ToCp1255(arg);
  if (FindTableSection(app.config, name).empty()) {
    std::cerr << "no such table: " << arg << "\n";
    return false;
  }
  table.Read(app.config, name, false);
  return true;
}

int RunSheetImport(Context& ctx) {
  TableDef table;
  std::string file;
  if (ctx.args.size() != 2) {
    std::cerr << "usage: sheet-import TABLE FILE [--yes]\n";
    return 2;
  }
  if (!TableArgument(*ctx.app, ctx.args[0], table) || !PathArgument(ctx.args[1], file)) return 2;
  // The import needs the data folder's order file for this table. When the file is not available,
  // or the user does not confirm, the command exits 1 and nothing is changed.
  const std::string orderPath = ImportOrderPath(ctx.app->dataDir, table.name);
  if (!SpreadsheetImportAvailable(orderPath) || !ConfirmSpreadsheetImport()) return 1;
  SpreadsheetImportResult result;
  const MaintenanceOutcome outcome =
      RunSpreadsheetImport(MaintenanceContextOf(*ctx.app), table, orderPath, file, &result);
  // The backup path is printed even when the import fails, so the copy can still be found.
  if (!outcome.backupPath.empty())
    std::cerr << "the database before the import: " << U(outcome.backupPath) << "\n";
  if (!outcome.ok) return 1;
  std::cout << U(table.name) << "\t" << result.rows << "\n";
  return 0;
}

int RunSheetExport(Context& ctx) {
  const auto usage = [] {
    std::cerr << "usage: sheet-export VIEW --to FILE [--filter TITLE=VALUE]... [--utf8]\n";
    return 2;
  };
  if (ctx.args.empty()) return usage();
  const ConfigFile& config = ctx.app->config;
  const int view = ViewArgument(config, ctx.args[0]);
  if (view < 0) {
    std::cerr << "no such view: " << ctx.args[0] << "\n";
    return 2;
  }
  std::string to;
  bool utf8 = false;
  FilterArguments typed;
  for (std::size_t i = 1; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    if (a == "--to" && i + 1 < ctx.args.size()) {
      if (!PathArgument(ctx.args[++i], to)) return 2;
    } else if (a == "--filter" && i + 1 < ctx.args.size()) {
      if (!FilterArgument(ctx.args[++i], typed)) return usage();
    } else if (a == "--utf8") {
      utf8 = true;
    } else {
      return usage();
    }
  }
  // --to is required; without it, or with an empty path, the usage is printed.
  if (to.empty()) return usage();
  ViewDef def;
  if (!ReadViewDef(config, view, nullptr, 2, {}, def)) return 1;
  ViewPage page;
  // Open is tried only for a data view, and the view must also have a table.
  if (def.kind != PageKind::DataView || !page.Open(config, ctx.app->db, def) || !page.HasTable()) {
    std::cerr << "view " << ctx.args[0] << " is no data view with a table\n";
    return 2;
  }
  if (!TypeFilters(page, ctx.args[0], typed)) return 2;
  if (!page.RunQuery()) {
    std::cerr << "the statement of view " << ctx.args[0] << " failed: " << U(page.LastError())
              << "\n";
    return 1;
  }
  if (!SpreadsheetExport(page, to, utf8)) return 1;
  // On success the count of rows the view selected is printed.
  std::cout << page.RowCount() << "\n";
  return 0;
}

int RunCsvImport(Context& ctx) {
  const auto usage = [] {
    std::cerr << "usage: csv-import TABLE FILE --map COLUMN=N... [--tab]\n";
    return 2;
  };
  if (ctx.args.size() < 2) return usage();
  TableDef table;
  std::string file;
  if (!TableArgument(*ctx.app, ctx.args[0], table) || !PathArgument(ctx.args[1], file)) return 2;
  // The texts the record form would hold: one per column, the field number of a mapped one.
  std::vector<std::string> typed(table.columns.size());
  char separator = ',';
  bool mapping = false, mapped = false;
  // Each argument is converted to Windows-1255 first, so column names compare with the stored
  // names.
  for (std::size_t i = 2; i < ctx.args.size(); ++i) {
    const std::string a = Utf8ToCp1255(ctx.args[i]);
    if (a == "--tab") {
      // --tab ends a run of mappings. For example, "--map Name=0 --tab Family=1" fails with the
      // usage, because Family=1 then needs another --map before it.
      separator = '\t';
      mapping = false;
    } else if (a == "--map") {
      mapping = true;
    } else if (mapping && a.find('=') != std::string::npos) {
      const std::string column = a.substr(0, a.find('='));
      const std::string number = a.substr(a.find('=') + 1);
      std::size_t c = 0;
      while (c < table.columns.size() && table.columns[c].name != column) ++c;
      if (c == table.columns.size() || table.columns[c].isVirtual) {
        std::cerr << "table " << ctx.args[0] << " has no column " << U(column) << "\n";
        return 2;
      }
      // Only digits are accepted: "0" passes, while "-1" and "x" are refused.
      if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        std::cerr << "not a field number: " << U(number) << "\n";
        return 2;
      }
      // Mapping the same column twice keeps the later field number.
      typed[c] = number;
      mapped = true;
    } else {
      return usage();
    }
  }
  if (!mapped) return usage();
  const DelimitedImportResult result = RunDelimitedImport(
      ctx.app->db, table, file, separator, DelimitedFieldMap(table, typed), ctx.app->creator);
  if (!result.ok) return 1;
  std::cout << U(table.name) << "\t" << result.rows << "\n";
  for (const LineProblem& p : result.failed)
    std::cout << "line " << p.line << "\t" << U(p.reason) << "\n";
  // Exit 3 means some lines failed while the others were added; exit 1 means the import as a whole
  // failed.
  return result.failed.empty() ? 0 : 3;
}

// Accepted and unaccepted states print the same word.
const char* MarkName(ImportRowStatus status) {
  switch (status) {
    case ImportRowStatus::New:
      return "new";
    case ImportRowStatus::SameName:
    case ImportRowStatus::SameNameAccepted:
      return "same name";
    case ImportRowStatus::SameId:
    case ImportRowStatus::SameIdAccepted:
      return "same id";
  }
  return "";
}

int RunImportDb(Context& ctx) {
  const auto usage = [] {
    std::cerr << "usage: import-db TABLE OTHER.db [--all | --rowid N...] [--include-marked]\n";
    return 2;
  };
  if (ctx.args.size() < 2) return usage();
  TableDef table;
  std::string other;
  if (!TableArgument(*ctx.app, ctx.args[0], table) || !PathArgument(ctx.args[1], other)) return 2;
  bool all = false, includeMarked = false, rowids = false;
  std::vector<std::string> wanted;
  for (std::size_t i = 2; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    if (a == "--all") {
      // --all ends a run of --rowid values, so a number after --all without a new --rowid fails
      // with the usage.
      all = true;
      rowids = false;
    } else if (a == "--rowid") {
      rowids = true;
    } else if (a == "--include-marked") {
      includeMarked = true;
    } else if (rowids && !a.empty() && a.find_first_not_of("0123456789") == std::string::npos) {
      wanted.push_back(a);
    } else {
      return usage();
    }
  }
  // Earlier --rowid values survive a later --all. For example, "--rowid 5 --all" fails with the
  // usage.
  if (all && !wanted.empty()) return usage();
  if (!CanImportFromOtherDatabase(table.name)) return 1;
  OtherDatabaseImport import;
  if (!import.Open(ctx.app->db, table, other)) return 1;
  // Each stays -1 when the other database has no column by that name. Without a rowid column, rows
  // print their 1-based position instead.
  int rowidColumn = -1, nameColumn = -1, familyColumn = -1;
  for (std::size_t c = 0; c < import.Columns().size(); ++c) {
    const std::string& name = import.Columns()[c].name;
    if (name == "rowid") rowidColumn = static_cast<int>(c);
    if (name == "Name") nameColumn = static_cast<int>(c);
    if (name == "Family") familyColumn = static_cast<int>(c);
  }
  for (int r = 0; r < import.RowCount(); ++r) {
    const std::string rowid = rowidColumn >= 0 ? import.StoredCell(r, rowidColumn) : "";
    bool chosen = all;
    for (const std::string& w : wanted) chosen = chosen || w == rowid;
    // A marked row is taken only when asked for by name, as the user acknowledges it in the list.
    const bool marked = import.Status(r) != ImportRowStatus::New;
    // A chosen row is checked the way a click in the list checks it.
    if (chosen && (!marked || includeMarked)) import.ClickCheckBox(r);
    // The last field shows the checked state after any click, as import or skip.
    std::cout << (rowid.empty() ? std::to_string(r + 1) : rowid) << "\t"
              << MarkName(import.Status(r)) << "\t" << U(import.ShownCell(r, nameColumn)) << "\t"
              << U(import.ShownCell(r, familyColumn)) << "\t"
              << (import.Checked(r) ? "import" : "skip") << "\n";
  }
  // With neither --all nor --rowid the records are only listed, and nothing is imported.
  if (!all && wanted.empty()) return 0;
  const OtherDatabaseImport::Outcome outcome = import.Import();
  std::cout << "imported\t" << outcome.inserted << "\n";
  // The exit is 1 when any record failed, even if others were inserted.
  return outcome.ok && outcome.failed.empty() ? 0 : 1;
}

RegisterCommand sheetImportCommand(
    {"sheet-import", CommandGroup::Maintenance, "TABLE FILE [--yes]",
     "add the lines of the tab text FILE a spreadsheet saved to TABLE, its fields arranged by\n"
     "the data folder's import_order_TABLE.txt (which may empty the table first), after a\n"
     "Backup_before_excel_import copy; asks first unless --yes; all or nothing",
     &RunSheetImport});
RegisterCommand sheetExportCommand(
    {"sheet-export", CommandGroup::Maintenance, "VIEW --to FILE [--filter TITLE=VALUE]... [--utf8]",
     "write the rows of VIEW as its list shows them into the tab text FILE (Windows-1255, or\n"
     "UTF-8 with a byte-order mark with --utf8); prints the count of rows",
     &RunSheetExport});
RegisterCommand csvImportCommand(
    {"csv-import", CommandGroup::Maintenance, "TABLE FILE --map COLUMN=N... [--tab]",
     "add a record of TABLE for each line of the comma (or tab) file FILE, COLUMN taking the\n"
     "line's field N (from 0); lines that cannot be added are listed and the rest kept (exit 3)",
     &RunCsvImport});
RegisterCommand importDbCommand(
    {"import-db", CommandGroup::Maintenance,
     "TABLE OTHER.db [--all | --rowid N...] [--include-marked]",
     "list the records of TABLE (man or woman) in the database file OTHER.db, each marked new,\n"
     "same name or same id against this database; with --all or --rowid add those records\n"
     "(the marked ones only with --include-marked) with new row ids",
     &RunImportDb});

}  // namespace
}  // namespace qv::cli
