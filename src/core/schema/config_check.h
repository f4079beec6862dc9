// The checks start-up makes of the main configuration: counts beyond the slots the program
// fills, column key groups without a name, and the opening orders of views.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv {

class ConfigFile;

// One "ERROR:" line (Windows-1255) for each problem of the tables, views and the AutoLoad
// section, in configuration order. The readers already hold every count to its capacity and
// leave nameless columns out; these lines tell the user what was not read.
std::vector<std::string> ConfigurationErrors(const ConfigFile& config);
// The line telling that the count section/key is above capacity (what names the numbered
// things, plural), or empty when it is not.
std::string CountError(const ConfigFile& config, std::string_view section, std::string_view key,
                       int capacity, std::string_view what);
// Shows the lines in one message, as configuration errors are told; nothing when there are
// none.
void TellConfigurationErrors(const std::vector<std::string>& errors);

}  // namespace qv
