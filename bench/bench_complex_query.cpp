// complex-query: the complex query over a large database full of proposals, two different
// questions in turn, against the plain SQLite statement that marks the same men.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "matchmaking/complex_query.h"
#include "schema/table_def.h"

namespace qv::bench {
namespace {

int Run(int argc, char** argv) {
  const int persons = std::atoi(Option(argc, argv, "--persons", "50000").c_str());
  const int pairs = std::atoi(Option(argc, argv, "--pairs", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  DemoDatabase demo;
  if (!MakeDemoDatabase("complex-query", {persons, persons / 10, pairs / 10, 12, 1}, demo))
    return 1;
  Dbase& db = demo.db;
  DemoCounts& counts = demo.counts;
  // The rest of the proposals are added plainly, spread over the men and the importances, a
  // third of them handed to a rabbi.
  const std::string_view importances[] = {"לטיפול"_he, "המתנה"_he, "ארכיון"_he, "מחוק"_he};
  db.Execute("begin transaction");
  for (int i = counts.pairs, k = 0; i < pairs; ++i, ++k) {
    const int m = 1 + static_cast<int>((k * 7919LL) % persons);
    const int w = 1 + static_cast<int>((k * 104729LL) % (persons / 10));
    db.Execute(Format(
        "insert into pairs(ManId,WomanId,Important,Harav,star) values "
        "(%d,%d,'%s','%s',%d)",
        m, w, std::string(importances[(k * 31) % 7 % 4]).c_str(), k % 3 ? "" : "x", k % 50 == 0));
  }
  db.Execute("commit transaction");
  counts.pairs = CountRows(db, "pairs", "");

  // Two queries taken in turn, so that every run rewrites the marks of a good share of the
  // men, as a matchmaker moving from one question to the next does: A, some proposal handled,
  // none deleted and none handed to any rabbi; B, a proposal handed to any rabbi.
  ComplexQuerySettings a;
  a.states[0] = kStateSome;
  a.states[3] = kStateNone;
  a.rabbis = {std::string(AnyRabbiEntry())};
  ComplexQuerySettings b;
  b.rabbis = a.rabbis;
  b.rabbiHanded = true;
  const std::string selectedA =
      "(rowid in (select ManId from pairs where Important='" + std::string("לטיפול"_he) +
      "') and rowid not in (select ManId from pairs where Important='" + std::string("מחוק"_he) +
      "') and rowid not in (select ManId from pairs where Harav!=''))";
  const std::string selectedB = "(rowid in (select ManId from pairs where Harav!=''))";

  // Runs alternate B and A (an odd count ends on A), so both sides end on A's marks.
  ComplexQueryResult result;
  int turn = (runs + 1) % 2;
  const double oursTime =
      MedianSeconds(runs, [&] { result = RunComplexQuery(db, "man", turn++ % 2 ? b : a); });
  const int ours = CountRows(db, "man", "Recom=1");

  // The same men in plain SQL: one statement writing the marks that change.
  turn = (runs + 1) % 2;
  const double baseTime = MedianSeconds(runs, [&] {
    const std::string& selected = turn++ % 2 ? selectedB : selectedA;
    const std::string sql =
        ToStorageText("begin transaction; update man set Recom=" + selected +
                      " where Recom is not " + selected + "; commit transaction;");
    sqlite3_exec(db.Handle(), sql.c_str(), nullptr, nullptr, nullptr);
  });
  const int base = CountRows(db, "man", "Recom=1");
  std::printf("%d men, %d proposals, %d marked (plain statements: %d)\n", CountRows(db, "man", ""),
              counts.pairs, ours, base);
  if (ours != base || !result.marked) {
    std::fprintf(stderr, "the complex query marked other men than the plain statements\n");
    return 1;
  }
  Report("complex query", oursTime, "plain sqlite3 update statement", baseTime);
  return 0;
}

RegisterCase complexQueryCase({"complex-query", "[--persons 50000] [--pairs 100000] [--runs 5]",
                               &Run});

}  // namespace
}  // namespace qv::bench
