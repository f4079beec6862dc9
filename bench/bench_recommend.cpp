// recommend: the recommendation pass for one man against every woman of a large database full of
// proposals, against a plain SQLite loop that reads every woman's columns as text and writes
// Recom and Grade of the same recommended women with one prepared statement, in one transaction.
// With --server [CONN] the same pass on the same data on a server too (a private one when no CONN
// is given), beside the file's.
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

// A man's recommendation pass on a large database full of proposals.
struct PassCase {
  DemoDatabase demo;
  int man = 0, proposals = 0;
  RecommendationResult result = RecommendationResult::Stopped;
  std::unordered_map<int, int> recommended;  // rowid → Grade of the women the pass marked
};

// Fills the database (on server when given) and picks the man. False after saying why.
bool MakePassCase(const std::string& caseName, const std::string& server, int candidates, int pairs,
                  PassCase& c) {
  if (!MakeDemoDatabase(caseName, {candidates / 10, candidates, pairs, 0, 1}, c.demo, server))
    return false;
  Dbase& db = c.demo.db;
  // An unmarried man with wishes.
  c.man = std::atoi(QueryFirstValue(db, "select rowid from man where Status<>'" +
                                            std::string(words::kMarriedStatus) +
                                            "' and Pref<>'' order by rowid limit 1")
                        .c_str());
  // Proposals end in engagements, so the demonstration makes fewer than asked for; the rest are
  // added plainly, a hundred of them with the chosen man.
  Statement insert;
  if (!db.Prepare("insert into pairs(ManId,WomanId) values (?,?)", insert)) return false;
  db.Execute("begin transaction");
  for (int i = c.demo.counts.pairs, k = 0; i < pairs; ++i, ++k) {
    const int m = k < 100 ? c.man : 1 + static_cast<int>((k * 7919LL) % (candidates / 10));
    const int w = 1 + static_cast<int>((k * 104729LL) % candidates);
    insert.Run({SqlValue::Integer(m), SqlValue::Integer(w)});
  }
  insert.Close();
  db.Execute("commit transaction");
  c.demo.counts.pairs = CountRows(db, "pairs", "");
  c.proposals = CountRows(db, "pairs", "ManId=" + std::to_string(c.man));
  return true;
}

// The median time of the pass; the women it recommended are read after it.
double TimePass(PassCase& c, int runs) {
  Dbase& db = c.demo.db;
  RecommendationSettings settings;
  const double seconds = MedianSeconds(
      runs, [&] { c.result = RecommendationPass(db, c.demo.config, "man", c.man, settings); });
  Query query;
  std::vector<std::string> row;
  db.Execute("select rowid,Grade from woman where Recom=1", &query);
  while (query.Fetch(row) > 0) c.recommended[std::atoi(row[0].c_str())] = std::atoi(row[1].c_str());
  return seconds;
}

int Run(int argc, char** argv) {
  const int candidates = std::atoi(Option(argc, argv, "--candidates", "50000").c_str());
  const int pairs = std::atoi(Option(argc, argv, "--pairs", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  std::string given;
  const bool onServer = ServerOption(argc, argv, given);
  PassCase onFile;
  if (!MakePassCase("recommend", {}, candidates, pairs, onFile)) return 1;
  Dbase& db = onFile.demo.db;
  const DemoCounts& counts = onFile.demo.counts;
  const int man = onFile.man;
  const double oursTime = TimePass(onFile, runs);
  if (onFile.result != RecommendationResult::Done) {
    std::fprintf(stderr, "the pass did not run to its end\n");
    return 1;
  }
  const std::unordered_map<int, int>& recommended = onFile.recommended;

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
              counts.pairs, onFile.proposals, man, recommended.size());
  Report("recommendation pass", oursTime, "plain sqlite3 read-all and update loop", baseTime);

  // The same pass on the same data on a server, against the file's.
  if (onServer) {
    PrivateServer own;
    const std::string server = ServerOfCase("recommend", given, own);
    if (server.empty()) return 1;
    PassCase onIt;
    if (!MakePassCase("recommend-server", server, candidates, pairs, onIt)) return 1;
    const double serverTime = TimePass(onIt, runs);
    if (onIt.result != RecommendationResult::Done) {
      std::fprintf(stderr, "the pass on the server did not run to its end\n");
      return 1;
    }
    std::printf("on the server %s: man %d, %zu recommended (%s as on the file)\n",
                Cp1255ToUtf8(onIt.demo.db.ServerName()).c_str(), onIt.man, onIt.recommended.size(),
                onIt.recommended == recommended ? "the same" : "NOT the same");
    Report("recommendation pass on the server", serverTime, "recommendation pass on the file",
           oursTime);
    onIt.demo.db.Close();
  }
  return 0;
}

RegisterCase recommendCase({"recommend",
                            "[--candidates 50000] [--pairs 100000] [--runs 5] [--server [CONN]]",
                            &Run});

}  // namespace
}  // namespace qv::bench
