// quorvane-cli export, import and rebuild: the interchange file and the rebuild of the database,
// with the same code and the same backups as the program's maintenance menu.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "maintenance/interchange_file.h"
#include "maintenance/rebuild.h"
#include "program/maintenance_context.h"
#include "program/program.h"

namespace qv::cli {
namespace {

// One line per block, in the order of result.blocks: the table name and its row count, separated
// by a tab.
void PrintCounts(const ImportResult& result) {
  for (const ImportResult::Block& b : result.blocks)
    std::cout << Cp1255ToUtf8(b.table) << "\t" << b.rows << "\n";
}

int RunExport(Context& ctx) {
  std::string to;
  // Exactly "--to FILE" is accepted. ExportAllTables' failure gives exit 1 with no message printed
  // here.
  if (ctx.args.size() != 2 || ctx.args[0] != "--to") {
    std::cerr << "usage: export --to FILE\n";
    return 2;
  }
  if (!PathArgument(ctx.args[1], to)) return 2;
  return ExportAllTables(to, ctx.app->db, ctx.app->config) ? 0 : 1;
}

int RunImport(Context& ctx) {
  std::string file, table;
  bool replace = false, usage = false;
  // Only the first argument not starting with "--" is the file. A second such argument, an unknown
  // flag, or a trailing "--table" with no value falls to the usage branch.
  for (std::size_t i = 0; i < ctx.args.size(); ++i) {
    const std::string& a = ctx.args[i];
    if (a == "--table" && i + 1 < ctx.args.size())
      table = Utf8ToCp1255(ctx.args[++i]);
    else if (a == "--replace")
      replace = true;
    else if (file.empty() && !a.starts_with("--"))
      usage = usage || !PathArgument(a, file);
    else
      usage = true;
  }
  if (usage || file.empty()) {
    std::cerr << "usage: import FILE [--table TABLE] [--replace]\n";
    return 2;
  }
  ImportResult result;
  const MaintenanceOutcome outcome =
      ImportWithBackup(MaintenanceContextOf(*ctx.app),
                       replace ? ImportMode::Replace : ImportMode::Append, file, table, &result);
  // The backup path is printed before ok is checked, so a failed import still says where the
  // earlier database was copied.
  if (!outcome.backupPath.empty())
    std::cerr << "the database before the import: " << Cp1255ToUtf8(outcome.backupPath) << "\n";
  if (!outcome.ok) return 1;
  PrintCounts(result);
  return 0;
}

int RunRebuild(Context& ctx) {
  std::string from;
  // Only an empty argument list or exactly "--from FILE" passes. Any other list, even one holding
  // just "--yes", is a usage error here.
  const bool fromFile = ctx.args.size() == 2 && ctx.args[0] == "--from";
  if (!ctx.args.empty() && !fromFile) {
    std::cerr << "usage: rebuild [--from FILE] [--yes]\n";
    return 2;
  }
  if (fromFile && !PathArgument(ctx.args[1], from)) return 2;
  // Confirmation comes before any work, and its kind depends on whether a file was given. A
  // refusal exits with 1.
  if (!ConfirmDestructive(fromFile ? DestructiveCommand::RebuildFromFile
                                   : DestructiveCommand::Rebuild))
    return 1;
  ImportResult result;
  // An empty from selects the rebuild from the database's own rows instead of a file's.
  const MaintenanceOutcome outcome = RebuildDatabase(MaintenanceContextOf(*ctx.app), from, &result);
  if (!outcome.backupPath.empty())
    std::cerr << "the database before the rebuild: " << Cp1255ToUtf8(outcome.backupPath) << "\n";
  // On failure the counts are not printed; the exit code alone reports it.
  if (!outcome.ok) return 1;
  PrintCounts(result);
  return 0;
}

RegisterCommand exportCommand({"export", CommandGroup::Maintenance, "--to FILE",
                               "write every table of the configuration into the interchange\n"
                               "file FILE",
                               &RunExport});
// Append is the default import mode; --replace selects Replace.
RegisterCommand importCommand({"import", CommandGroup::Maintenance,
                               "FILE [--table TABLE] [--replace]",
                               "add the rows of the interchange file FILE (only TABLE's with\n"
                               "--table; --replace empties each table the file has rows for),\n"
                               "after a Backup_before_import copy; all or nothing",
                               &RunImport});
RegisterCommand rebuildCommand({"rebuild", CommandGroup::Maintenance, "[--from FILE] [--yes]",
                                "make the database anew with the tables of the configuration\n"
                                "and its rows (or FILE's) read back by column name, after a copy\n"
                                "in Backups/AutoBackups; asks first unless --yes",
                                &RunRebuild});

}  // namespace
}  // namespace qv::cli
