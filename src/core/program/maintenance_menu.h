// The maintenance menu of the "Maint" button: its entries, and the configuration tools that
// live only there.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The commands of the menu, by their place in it (separators have none).
enum class MaintCommand : int {
  ExternalBackup = 0,
  ImportOtherDatabase = 1,
  SaveLayout = 2,
  OpenBackupsFolder = 3,
  ExportAll = 4,
  ReplaceCurrentTable = 5,
  Settings = 6,
  SpreadsheetImport = 8,
  SpreadsheetExport = 9,
  OpenImportOrder = 10,
  ReplaceDataFile = 12,
  RestoreFromBackups = 13,
  Rebuild = 14,
  RebuildFromFile = 15,
  AppendToCurrentTable = 16,
  TabImport = 17,
  CsvImport = 18,
  Browser = 20,
  Tips = 21,
  EditConfig = 22,
  ReloadConfig = 23,
  Explore = 24,
  CreateTables = 25,
  DebugFilter = 26,
  ForceDate = 27,
  ExploreBackups = 28,
  RecreateTables = 29,
  DeleteTable = 30,
  CorrectNumerators = 32,
  LockConfig = 33,
  UnlockConfig = 34,
};

// The keys and hidden commands, a text of the program folder that "Tips" opens.
inline constexpr const char* kTipsFile = "tips.txt";

// The entries (Windows-1255), an empty text standing for a separator: 19 for users, 35 with the
// developer part (debug mode with DebugMenu).
std::vector<std::string> MaintenanceMenuEntries(bool developer);

// Renumbers the column keys of a pasted configuration section: the key lines of one column
// (consecutive "Col<n>_..." lines; "/" comment lines between them do not count) share one
// number, and the columns are numbered on from the number the first one had. A section header
// starts the numbering again from the section's own first key. Lines end at CR LF, LF or CR
// alone, and are written with CR LF.
std::string CorrectConfigNumerator(std::string_view text);
// The same for a configuration file's text: the whole of it, or (section not empty) only the
// lines of the section so named (any case), the rest kept byte for byte. nullopt when the file
// has no such section.
std::optional<std::string> RenumberConfigText(std::string_view text, std::string_view section);

// Whether the typed access number unlocks the configuration: read as a decimal number (leading
// blanks skipped, up to the first non-digit) it equals accessNumber; empty text never does.
bool UnlockAccepted(std::string_view typed, int accessNumber);

}  // namespace qv
