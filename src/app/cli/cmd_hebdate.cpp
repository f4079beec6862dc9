// quorvane-cli hebdate: the stored date text of Gregorian dates, or of one Hebrew date.
#include <iostream>
#include <string>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "values/column_types.h"

namespace qv::cli {
namespace {

// Reads "YYYY-MM-DD" (1 to 4, 1 to 2 and 1 to 2 digits) and nothing else.
bool ReadIsoDate(const std::string& text, int& year, int& month, int& day) {
  int parts[3] = {0, 0, 0};
  const std::size_t maxDigits[3] = {4, 2, 2};
  std::size_t i = 0;
  for (int p = 0; p < 3; ++p) {
    if (p > 0) {
      if (i >= text.size() || text[i] != '-') return false;
      ++i;
    }
    const std::size_t begin = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - begin < maxDigits[p])
      parts[p] = parts[p] * 10 + (text[i++] - '0');
    if (i == begin) return false;
  }
  if (i != text.size()) return false;
  year = parts[0], month = parts[1], day = parts[2];
  return true;
}

// One output line for one Gregorian date; false for a date that does not exist.
bool StoredLineOfGregorian(const std::string& input, std::string& line) {
  int year = 0, month = 0, day = 0;
  HebrewDate date;
  if (!ReadIsoDate(input, year, month, day) || !date.SetDateChecked(day, month, year, false)) {
    line = "error: " + input;
    return false;
  }
  const std::string stored = StoredDateText(date, false);
  if (stored.empty()) {  // beyond the years the calendar writes
    line = "error: " + input;
    return false;
  }
  line = Cp1255ToUtf8(stored);
  return true;
}

int RunHebdate(Context& ctx) {
  const std::vector<std::string>& args = ctx.args;
  std::string line;
  if (!args.empty() && args[0] == "--hebrew") {
    if (args.size() < 4) {
      std::cerr << "usage: hebdate --hebrew DAY MONTH YEAR\n";
      return 2;
    }
    // A month of two words ("אדר ב") may come as one argument or as two.
    std::string month;
    for (std::size_t i = 2; i + 1 < args.size(); ++i) month += (i > 2 ? " " : "") + args[i];
    const std::string input = args[1] + " " + month + " " + args.back();
    HebrewDate date;
    const bool ok =
        date.ParseText(Utf8ToCp1255(args[1]), Utf8ToCp1255(month), Utf8ToCp1255(args.back()));
    const std::string text = ok ? StoredDateText(date, false) : "";
    if (text.empty()) {
      std::cout << "error: " << input << '\n';
      return 1;
    }
    std::cout << Cp1255ToUtf8(text) << '\n';
    return 0;
  }

  bool allValid = true;
  std::string out;
  auto convert = [&](const std::string& input) {
    allValid = StoredLineOfGregorian(input, line) && allValid;
    out += line;
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::cout << out;
      out.clear();
    }
  };
  if (!args.empty()) {
    for (const std::string& arg : args) convert(arg);
  } else {
    std::string input;
    while (std::getline(std::cin, input)) {
      while (!input.empty() && (input.back() == '\r' || input.back() == ' ')) input.pop_back();
      if (!input.empty()) convert(input);
    }
  }
  std::cout << out;
  return allValid ? 0 : 1;
}

RegisterCommand reg({"hebdate", CommandGroup::Dates, "[DATE...] | --hebrew DAY MONTH YEAR",
                     "the stored date text of each Gregorian date (YYYY-MM-DD; standard input\n"
                     "when none is given), or of a Hebrew date",
                     &RunHebdate});

}  // namespace
}  // namespace qv::cli
