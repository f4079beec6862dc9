// quorvane-cli demo: fills the database with demonstration data for the matchmaking
// configuration.
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "cli_command.h"
#include "demo/demo_data.h"
#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "program/program.h"
#include "schema/table_def.h"

namespace qv::cli {
namespace {

// Printed only after an argument error, below the message that names the argument at fault.
constexpr const char* kUsage =
    "usage: demo [--men N] [--women N] [--pairs N] [--rabbis N] [--seed S]";

// A whole non-negative number, or -1.
long long Count(const std::string& text) {
  // More than ten digits is refused, so atoll cannot overflow: the largest accepted text,
  // 9999999999, fits a long long and covers the seed's upper bound. "12a", "" and "-5" all give
  // -1.
  if (text.empty() || text.size() > 10) return -1;
  for (const char c : text)
    if (c < '0' || c > '9') return -1;
  return std::atoll(text.c_str());
}

int RunDemo(Context& ctx) {
  DemoOptions options;
  for (std::size_t i = 0; i < ctx.args.size(); ++i) {
    const std::string& arg = ctx.args[i];
    // The next argument is read before it is known whether arg takes one. When arg is last it is
    // -1, so "--men" at the end reports a bad number rather than an unknown argument.
    const long long value = i + 1 < ctx.args.size() ? Count(ctx.args[i + 1]) : -1;
    // The count field the flag sets. --seed and unknown arguments get nullptr and are told apart
    // below.
    int* target = arg == "--men"      ? &options.men
                  : arg == "--women"  ? &options.women
                  : arg == "--pairs"  ? &options.pairs
                  : arg == "--rabbis" ? &options.rabbis
                                      : nullptr;
    // Counts are capped at 10000000 and seeds at 0xFFFFFFFF, so each value fits its field. For
    // example, --seed 4294967296 and --men 10000001 both fail here.
    if ((target || arg == "--seed") && value >= 0 && value <= (target ? 10000000 : 0xFFFFFFFFll)) {
      if (target)
        *target = static_cast<int>(value);
      else
        options.seed = static_cast<uint32_t>(value);
      // Skips the value just consumed, so it is not read as a flag.
      ++i;
      continue;
    }
    std::cerr << (target || arg == "--seed" ? "bad number after " + arg
                                            : "unknown argument: " + arg)
              << "\n"
              << kUsage << "\n";
    return 2;
  }

  Program& app = *ctx.app;
  if (!app.db.IsOpen()) {
    std::cerr << "the database is not open\n";
    return 1;
  }
  // Demonstration rows do not belong among real ones: adding to a table that holds data needs
  // a yes (--yes).
  int existing = 0;
  // Only tables the configuration declares are counted; a table with no section adds nothing.
  for (std::string_view table : {words::kManTable, words::kWomanTable, words::kPairsTable})
    if (!FindTableSection(app.config, table).empty()) existing += CountRows(app.db, table, "");
  const std::string question(
      "בבסיס הנתונים כבר יש %d רשומות של אנשים והצעות.\r\nלהוסיף להן נתוני הדגמה?"_he);
  // The question is asked only when rows exist, so an empty database fills without asking.
  // existing fills the question's %d.
  if (existing > 0 && !AskUser("שים לב"_he, question.c_str(), existing)) {
    std::cerr << "nothing added\n";
    return 1;
  }

  // The timing covers FillDemoData alone, not the argument checks or the question.
  const auto start = std::chrono::steady_clock::now();
  std::string error;
  DemoCounts counts;
  const bool ok = FillDemoData(app.db, app.config, app.creator, options, &error, &counts);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto what = [&] {
    return std::to_string(counts.men) + " men, " + std::to_string(counts.women) + " women, " +
           std::to_string(counts.rabbis) + " rabbis and " + std::to_string(counts.pairs) +
           " proposals (" + std::to_string(counts.engaged) + " engagements)";
  };
  if (ok) {
    std::cout << "added " << what() << " in " << seconds << " s\n";
    return 0;
  }
  // A failure reports what the database kept, which may be nothing at all when SQLite rolled
  // the transaction back (a full disk), never what was sent to it.
  std::cerr << Cp1255ToUtf8(error) << "\n";
  // Engagements are left out of this sum. When the four counts are all zero, a message of its own
  // replaces a line of zeros.
  if (counts.men + counts.women + counts.rabbis + counts.pairs == 0)
    std::cerr << "nothing was added: the database kept none of the demonstration rows\n";
  else
    std::cerr << "the database kept only " << what() << "\n";
  return 1;
}

RegisterCommand demo({"demo", CommandGroup::Data,
                      "[--men N] [--women N] [--pairs N] [--rabbis N] [--seed S]",
                      "fill the database with demonstration data (asks first when the tables\n"
                      "already hold persons)",
                      &RunDemo});

}  // namespace
}  // namespace qv::cli
