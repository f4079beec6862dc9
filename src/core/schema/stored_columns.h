// The columns a configured table stores, as a table is made with them, and adding those a table
// made earlier lacks.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace qv {

class ConfigFile;
class Dbase;

// The stored columns a table section declares after the system columns, each with the type a
// table is made with ("NUMERIC" or "TEXT"); virtual columns are read, not stored.
std::vector<std::pair<std::string, std::string>> StoredColumns(const ConfigFile& config,
                                                               const std::string& tableSection);

// Adds to each configured table the database holds the stored columns its section declares that
// it lacks (their rows hold NULL there), as a table made anew would have them; names the stored
// table itself. False, told as a failed statement is, when a column cannot be added.
bool AddConfiguredColumns(const ConfigFile& config, Dbase& db);

}  // namespace qv
