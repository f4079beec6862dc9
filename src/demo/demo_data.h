// Demonstration data for the matchmaking configuration: men, women, rabbis and proposals with
// Hebrew names and plausible values, written the way the record form writes them.
#pragma once

#include <cstdint>
#include <string>

namespace qv {

class ConfigFile;
class Dbase;

struct DemoOptions {
  int men = 1000;
  int women = 1000;
  int pairs = 1500;
  int rabbis = 12;
  uint32_t seed = 1;
};

// What FillDemoData added: the rows the database kept, counted after the commit.
struct DemoCounts {
  int men = 0, women = 0, pairs = 0, rabbis = 0;
  int engaged = 0;  // proposals that ended in an engagement; both sides became married
};

// Adds options.men rows to the table man, options.women to woman, options.rabbis to rabanim
// and options.pairs proposals to pairs between the unmarried persons of the database, all in
// one transaction. Only the columns that the configuration declares for a table are filled, as
// the record form would fill them: texts encoded for storage, dates as stored date texts,
// numbers bare (NULL when empty), and crtime, modtime, creator and star set. Dates are counted
// from Today, so the same seed on the same day gives the same rows.
//
// Returns false with a reason in error when the configuration lacks a table that is asked for,
// when pairs are asked for with no man or no woman to pair, or when a statement fails. The rows
// written up to a failed statement are committed, never rolled back by this function; but
// SQLite rolls the whole transaction back on some failures (a full disk), and a failed commit
// keeps nothing. counts always says what the database kept.
bool FillDemoData(Dbase& db, const ConfigFile& config, const std::string& creator,
                  const DemoOptions& options, std::string* error, DemoCounts* counts = nullptr);

}  // namespace qv
