// idle: the report of idle persons (men and women in no proposal of a busy status, the married
// never listed) over a large database full of proposals, against one plain SQLite statement per
// table that finds the same persons.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "program/reports.h"
#include "schema/table_def.h"

namespace qv::bench {
namespace {

struct Idle {
  std::vector<long long> men, women;
};

// The rowids the report lists: each entry is "<rowid>. &nbsp;&nbsp; <name> <family> <br>", the
// men's under their band and the women's after the women's band.
Idle ListedInReport(const std::string& page) {
  Idle idle;
  const std::size_t womenFrom = page.find(std::string("רשימת נשים"_he));
  const std::string marker = ". &nbsp;&nbsp; ";
  for (std::size_t at = page.find(marker); at != std::string::npos;
       at = page.find(marker, at + marker.size())) {
    std::size_t start = at;
    while (start > 0 && page[start - 1] >= '0' && page[start - 1] <= '9') --start;
    if (start == at) continue;
    const long long id = std::atoll(page.substr(start, at - start).c_str());
    (womenFrom != std::string::npos && at > womenFrom ? idle.women : idle.men).push_back(id);
  }
  return idle;
}

// The names are read as the report reads them; counting them keeps the reads.
std::size_t nameBytes = 0;

// The same persons in plain SQL: the unmarried rows of the table with no busy proposal. The busy
// keys are gathered once ("not in" a subquery); a correlated "not exists" would scan the
// proposals for every person, as no index on the keys is made for it.
std::vector<long long> PlainIdle(Dbase& db, std::string_view table, std::string_view key,
                                 const std::string& busyStates) {
  const std::string t(table);
  const std::string sql = ToStorageText(Format(
      "select rowid,Name,Family from %s where Status <> '%s' and Status <> '%s' and rowid not in "
      "(select %s from pairs where %s is not null and Status in (%s))",
      t.c_str(), std::string(words::kMarriedStatus).c_str(),
      std::string(words::kMarriedFemaleStatus).c_str(), std::string(key).c_str(),
      std::string(key).c_str(), busyStates.c_str()));
  std::vector<long long> ids;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.Handle(), sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db.Handle()));
    std::exit(1);
  }
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    ids.push_back(sqlite3_column_int64(stmt, 0));
    for (int c = 1; c < 3; ++c) {
      const unsigned char* text = sqlite3_column_text(stmt, c);
      nameBytes += text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
    }
  }
  sqlite3_finalize(stmt);
  return ids;
}

int Run(int argc, char** argv) {
  const int persons = std::atoi(Option(argc, argv, "--persons", "100000").c_str());
  const int pairs = std::atoi(Option(argc, argv, "--pairs", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  DemoDatabase demo;
  const int men = persons / 2;
  if (!MakeDemoDatabase("idle", {men, persons - men, pairs, 12, 1}, demo)) return 1;
  ConfigFile& config = demo.config;
  Dbase& db = demo.db;
  DemoCounts& counts = demo.counts;
  const std::string busyStates = config.GetString("General", "BusyStatesForFindIdles", "");
  // Engagements leave the demonstration short of proposals; the rest are added plainly, their
  // statuses spread over busy and finished ones, so that many persons are in some proposal yet
  // idle.
  const std::string_view statuses[] = {"הצעה חדשה"_he,        "הוצע לבחור"_he, "בבירורים"_he,
                                       "הבחור לא מעוניין"_he, "ירד מהפרק"_he,  ""};
  db.Execute("begin transaction");
  for (int i = counts.pairs, k = 0; i < pairs; ++i, ++k) {
    const int m = 1 + static_cast<int>((k * 7919LL) % men);
    const int w = 1 + static_cast<int>((k * 104729LL) % (persons - men));
    db.Execute(Format("insert into pairs(ManId,WomanId,Status) values (%d,%d,'%s')", m, w,
                      std::string(statuses[(k * 31) % 6]).c_str()));
  }
  db.Execute("commit transaction");
  counts.pairs = CountRows(db, "pairs", "");

  std::string page;
  const double oursTime = MedianSeconds(runs, [&] { page = IdlePersonsPage(db, busyStates); });
  Idle plain;
  const double baseTime = MedianSeconds(runs, [&] {
    plain.men = PlainIdle(db, words::kManTable, words::kManIdColumn, busyStates);
    plain.women = PlainIdle(db, words::kWomanTable, words::kWomanIdColumn, busyStates);
  });

  Idle ours = ListedInReport(page);
  for (auto* list : {&ours.men, &ours.women, &plain.men, &plain.women})
    std::sort(list->begin(), list->end());
  std::printf("%d men, %d women, %d proposals; idle: %zu men, %zu women (plain: %zu, %zu)\n",
              CountRows(db, "man", ""), CountRows(db, "woman", ""), counts.pairs, ours.men.size(),
              ours.women.size(), plain.men.size(), plain.women.size());
  if (ours.men != plain.men || ours.women != plain.women || ours.men.empty() ||
      ours.women.empty()) {
    std::fprintf(stderr, "the report lists other persons than the plain statements\n");
    return 1;
  }
  Report("idle persons report", oursTime, "plain sqlite3 select statements", baseTime);
  return 0;
}

RegisterCase idleCase({"idle", "[--persons 100000 (men and women)] [--pairs 100000] [--runs 5]",
                       &Run});

}  // namespace
}  // namespace qv::bench
