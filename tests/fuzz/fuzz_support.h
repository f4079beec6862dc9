// Shared pieces of the fuzz targets: a stop that names the broken property, a scratch folder,
// a configuration read from text, and the rows a database holds.
#pragma once

#include <string>
#include <string_view>

namespace qv {
class ConfigFile;
class Dbase;
}  // namespace qv

namespace qv::fuzz {

// Stops the run (libFuzzer then keeps the input) when a property does not hold.
void Check(bool holds, const char* property);

// A folder of its own for the life of the process, in memory where the system offers one.
const std::string& ScratchFolder();

// Loads the UTF-8 configuration text into config through a file, as the program reads one.
void LoadConfig(ConfigFile& config, std::string_view utf8Text);

// The rows the statements of sql give, a line each, values between bars.
std::string Rows(Dbase& db, const std::string& sql);

}  // namespace qv::fuzz
