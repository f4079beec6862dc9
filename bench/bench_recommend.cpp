// recommend: the recommendation pass for one man against every woman of a large database full of
// proposals, against a plain SQLite loop that reads every woman's columns as text and writes
// Recom and Grade of the same recommended women with one prepared statement, in one transaction.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/vocabulary.h"
#include "matchmaking/recommendation.h"
#include "schema/table_def.h"

namespace qv::bench {
namespace {

int Run(int argc, char** argv) {
  const int candidates = std::atoi(Option(argc, argv, "--candidates", "50000").c_str());
  const int pairs = std::atoi(Option(argc, argv, "--pairs", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  DemoDatabase demo;
  if (!MakeDemoDatabase("recommend", {candidates / 10, candidates, pairs, 0, 1}, demo)) return 1;
  ConfigFile& config = demo.config;
  Dbase& db = demo.db;
  DemoCounts& counts = demo.counts;
  // An unmarried man with wishes.
  const int man = std::atoi(QueryFirstValue(db, "select rowid from man where Status<>'" +
                                                    std::string(words::kMarriedStatus) +
                                                    "' and Pref<>'' order by rowid limit 1")
                                .c_str());
  // Proposals end in engagements, so the demonstration makes fewer than asked for; the rest are
  // added plainly, a hundred of them with the chosen man.
  db.Execute("begin transaction");
  for (int i = counts.pairs, k = 0; i < pairs; ++i, ++k) {
    const int m = k < 100 ? man : 1 + static_cast<int>((k * 7919LL) % (candidates / 10));
    const int w = 1 + static_cast<int>((k * 104729LL) % candidates);
    db.Execute("insert into pairs(ManId,WomanId) values (" + std::to_string(m) + "," +
               std::to_string(w) + ")");
  }
  db.Execute("commit transaction");
  counts.pairs = CountRows(db, "pairs", "");
  const int proposals = CountRows(db, "pairs", "ManId=" + std::to_string(man));

  RecommendationSettings settings;
  RecommendationResult result = RecommendationResult::Stopped;
  const double oursTime =
      MedianSeconds(runs, [&] { result = RecommendationPass(db, config, "man", man, settings); });
  if (result != RecommendationResult::Done) {
    std::fprintf(stderr, "the pass did not run to its end\n");
    return 1;
  }
  std::unordered_map<int, int> recommended;
  {
    Query query;
    std::vector<std::string> row;
    db.Execute("select rowid,Grade from woman where Recom=1", &query);
    while (query.Fetch(row) > 0) recommended[std::atoi(row[0].c_str())] = std::atoi(row[1].c_str());
  }

  const double baseTime = MedianSeconds(runs, [&] {
    sqlite3* h = db.Handle();
    sqlite3_exec(h, "begin transaction", nullptr, nullptr, nullptr);
    sqlite3_exec(h, "UPDATE woman SET Recom=0 where Recom is not 0", nullptr, nullptr, nullptr);
    sqlite3_stmt* mark = nullptr;
    sqlite3_prepare_v2(h, "UPDATE woman SET Grade=?1, Recom=1 where rowid=?2", -1, &mark, nullptr);
    sqlite3_stmt* rows = nullptr;
    sqlite3_prepare_v2(h, "select * from woman", -1, &rows, nullptr);
    const int n = sqlite3_column_count(rows);
    int rowidColumn = 0;
    for (int i = 0; i < n; ++i)
      if (std::string_view(sqlite3_column_name(rows, i)) == "rowid") rowidColumn = i;
    while (sqlite3_step(rows) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) sqlite3_column_text(rows, i);
      const int id =
          std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(rows, rowidColumn)));
      const auto it = recommended.find(id);
      if (it == recommended.end()) continue;
      sqlite3_bind_int(mark, 1, it->second);
      sqlite3_bind_int(mark, 2, id);
      sqlite3_step(mark);
      sqlite3_reset(mark);
    }
    sqlite3_finalize(rows);
    sqlite3_finalize(mark);
    sqlite3_exec(h, "commit transaction", nullptr, nullptr, nullptr);
  });
  std::printf("%d women, %d proposals (%d of man %d), %zu recommended\n", counts.women,
              counts.pairs, proposals, man, recommended.size());
  Report("recommendation pass", oursTime, "plain sqlite3 read-all and update loop", baseTime);
  return 0;
}

RegisterCase recommendCase({"recommend", "[--candidates 50000] [--pairs 100000] [--runs 5]", &Run});

}  // namespace
}  // namespace qv::bench
