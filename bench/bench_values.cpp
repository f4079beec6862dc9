// dates and agebounds: stored date texts of a run of days, and the age-filter bounds, against
// plain Gregorian formatting of the same days.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "bench_cases.h"
#include "values/column_types.h"

namespace qv::bench {
namespace {

constexpr int kDays = 146462;  // 1 January 1800 to 31 December 2200

// The baseline: the C library's formatting of the same Gregorian days, no Hebrew date.
std::size_t FormatGregorianOnly() {
  std::size_t bytes = 0;
  std::tm t{};
  t.tm_year = 1800 - 1900, t.tm_mon = 0, t.tm_mday = 1, t.tm_hour = 12;
  char buffer[64];
  for (int i = 0; i < kDays; ++i) {
    std::tm day = t;
    day.tm_mday += i;
    timegm(&day);  // normalises the day of the month into a date
    bytes += std::strftime(buffer, sizeof buffer, "%Y/%m/%d | %A %d %B %Y", &day);
  }
  return bytes;
}

std::size_t StoredTextsOfEveryDay() {
  std::size_t bytes = 0;
  int d = 1, m = 1, y = 1800;
  HebrewDate date;
  for (int i = 0; i < kDays; ++i) {
    date.SetDateChecked(d, m, y, false);
    bytes += StoredDateText(date, false).size();
    HebrewCalendar::StepGregorian(d, m, y, 1);
  }
  return bytes;
}

int RunDates(int argc, char** argv) {
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  std::size_t sink = 0;
  const double ours = MedianSeconds(runs, [&] { sink += StoredTextsOfEveryDay(); });
  const double base = MedianSeconds(runs, [&] { sink += FormatGregorianOnly(); });
  std::printf("%d days, %zu bytes written\n", kDays, sink);
  Report("stored date texts, 1800-2200", ours, "strftime of the same days", base);
  return 0;
}

// Age bounds for 1000 different days (each a rebuild of the tables) against formatting the
// 240 bounds' Gregorian dates alone.
int RunAgeBounds(int argc, char** argv) {
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  constexpr int kTodays = 1000;
  std::size_t sink = 0;
  const double ours = MedianSeconds(runs, [&] {
    int d = 1, m = 1, y = 2000;
    for (int i = 0; i < kTodays; ++i) {
      SetForcedDate({true, d, m, y});
      sink += AgeBoundText(30, true).size();
      HebrewCalendar::StepGregorian(d, m, y, 1);
    }
  });
  const double base = MedianSeconds(runs, [&] {
    char buffer[64];
    for (int i = 0; i < kTodays; ++i)
      for (int a = 0; a < 240; ++a)
        sink += static_cast<std::size_t>(
            std::snprintf(buffer, sizeof buffer, "%04d/%02d/%02d", 2000 - a / 2, 1 + i % 12, 1));
  });
  SetForcedDate({});
  std::printf("%d rebuilds of the age tables, %zu bytes\n", kTodays, sink);
  Report("age tables, 1000 days", ours, "snprintf of as many dates", base);
  return 0;
}

RegisterCase datesCase({"dates", "[--runs 5]", &RunDates});
RegisterCase ageBoundsCase({"agebounds", "[--runs 5]", &RunAgeBounds});

}  // namespace
}  // namespace qv::bench
