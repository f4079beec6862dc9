// query: listing every row of the men's view as its page holds it for the list (statement built
// by the view query, rows fetched as Windows-1255, cells formatted by column type and kept as
// shown cells) against a plain SQLite loop over the same statement that only reads each cell's
// text.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "pages/view_page.h"
#include "schema/table_def.h"
#include "schema/view_def.h"

namespace qv::bench {
namespace {

int Run(int argc, char** argv) {
  const int rows = std::atoi(Option(argc, argv, "--rows", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "5").c_str());
  DemoDatabase demo;
  if (!MakeDemoDatabase("query", {rows, 0, 0, 0, 1}, demo)) return 1;
  ConfigFile& config = demo.config;
  Dbase& db = demo.db;

  ViewDef view;
  if (!ReadViewDef(config, 0, nullptr, 2, {}, view)) return 1;
  ViewPage page;
  if (!page.Open(config, db, view)) return 1;
  const std::string sql = page.Statement();
  std::size_t oursBytes = 0, baseBytes = 0;

  const double oursTime = MedianSeconds(runs, [&] {
    page.RunQuery();
    oursBytes = 0;
    for (int r = 0; r < page.RowCount(); ++r)
      for (int c = 0; c < page.ShownColumnCount(); ++c) oursBytes += page.Cell(r, c).size();
  });
  const std::string stored = ToStorageText(sql);
  const double baseTime = MedianSeconds(runs, [&] {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.Handle(), stored.c_str(), -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    baseBytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int i = 0; i < n; ++i) {
        sqlite3_column_text(stmt, i);
        baseBytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      }
    }
    sqlite3_finalize(stmt);
  });
  std::printf("%d rows, %zu bytes shown, %zu bytes stored\n", rows, oursBytes, baseBytes);
  Report("view rows as the list shows them", oursTime, "plain sqlite3 step loop", baseTime);
  return 0;
}

RegisterCase queryCase({"query", "[--rows 100000] [--runs 5]", &Run});

}  // namespace
}  // namespace qv::bench
