// demo: filling a database with demonstration data through the statement texts of the record
// form, against inserting the same rows with one prepared statement per table and bound values.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "schema/table_def.h"

namespace qv::bench {
namespace {

// ReadBack captures these tables in this order, and InsertBound replays them in the same order.
constexpr const char* kTables[] = {"man", "woman", "pairs"};

// A table's rows kept as text; nulls[r][i] marks a NULL in column i of row r, which the empty
// string in rows cannot tell apart.
struct TableRows {
  std::string insert;  // "insert into t(c1,...) values(?,...)"
  std::vector<std::vector<std::string>> rows;
  std::vector<std::vector<bool>> nulls;
};

// The rows the generator wrote, as the database holds them (UTF-8), without their rowid.
std::vector<TableRows> ReadBack(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  std::vector<TableRows> tables;
  for (const char* name : kTables) {
    TableRows t;
    sqlite3_stmt* select = nullptr;
    // Column 0 of select * is taken to be the rowid and skipped, so the loops below start at 1.
    sqlite3_prepare_v2(db, (std::string("select * from ") + name).c_str(), -1, &select, nullptr);
    const int n = sqlite3_column_count(select);
    std::string columns, marks;
    // For columns rowid,a,b this yields "a,b" and "?,?".
    for (int i = 1; i < n; ++i) {
      columns += std::string(i > 1 ? "," : "") + sqlite3_column_name(select, i);
      marks += i > 1 ? ",?" : "?";
    }
    t.insert = std::string("insert into ") + name + "(" + columns + ") values(" + marks + ")";
    while (sqlite3_step(select) == SQLITE_ROW) {
      std::vector<std::string> row;
      std::vector<bool> null;
      for (int i = 1; i < n; ++i) {
        // Every value comes back as text (null for SQL NULL), so numbers are later bound as text
        // too.
        const auto* text = sqlite3_column_text(select, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        null.push_back(text == nullptr);
      }
      t.rows.push_back(std::move(row));
      t.nulls.push_back(std::move(null));
    }
    sqlite3_finalize(select);
    tables.push_back(std::move(t));
  }
  sqlite3_close(db);
  return tables;
}

void InsertBound(const std::string& path, const ConfigFile& config,
                 const std::vector<TableRows>& tables) {
  std::filesystem::remove(path);
  {
    Dbase schema;
    schema.Open(path);
    CreateAllTables(config, schema);
  }
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "begin transaction", nullptr, nullptr, nullptr);
  for (const TableRows& t : tables) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, t.insert.c_str(), -1, &insert, nullptr);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      // Bind positions count from 1, so column i of the row goes to position i + 1.
      for (std::size_t i = 0; i < t.rows[r].size(); ++i) {
        if (t.nulls[r][i])
          sqlite3_bind_null(insert, static_cast<int>(i + 1));
        else
          sqlite3_bind_text(insert, static_cast<int>(i + 1), t.rows[r][i].c_str(), -1,
                            SQLITE_STATIC);
      }
      sqlite3_step(insert);
      // Resetting keeps the prepared statement for the next row, and every parameter is bound
      // again for that row.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
  }
  sqlite3_exec(db, "commit transaction", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

int Run(int argc, char** argv) {
  const int persons = std::atoi(Option(argc, argv, "--persons", "100000").c_str());
  const int pairs = std::atoi(Option(argc, argv, "--pairs", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "3").c_str());
  ConfigFile config;
  if (!LoadShippedConfig(config)) return 1;
  const std::filesystem::path dir = FreshFolder("demo");
  const std::string ours = (dir / "ours.db").string(), theirs = (dir / "theirs.db").string();

  // Persons are split into men and women, so 100001 gives 50000 men and 50001 women.
  const DemoOptions options{persons / 2, persons - persons / 2, pairs, 12, 1};
  bool ok = true;
  const double oursTime = MedianSeconds(runs, [&] {
    // Each timed run starts from a missing file, so every run generates into empty tables.
    std::filesystem::remove(ours);
    Dbase db;
    db.Open(ours);
    CreateAllTables(config, db);
    std::string error;
    if (!FillDemoData(db, config, "bench", options, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      // One failed run is enough to stop the case, but the check waits until all runs are done.
      ok = false;
    }
  });
  if (!ok) return 1;
  // Reading back happens outside the timing, from the last run's file, so the baseline inserts
  // exactly the rows the generator wrote.
  const std::vector<TableRows> rows = ReadBack(ours);
  // InsertBound deletes theirs first, so each baseline run also starts from empty tables.
  const double baseTime = MedianSeconds(runs, [&] { InsertBound(theirs, config, rows); });
  std::printf("%d persons and %d proposals\n", persons, pairs);
  Report("FillDemoData (generation, statement texts)", oursTime,
         "the same rows through prepared statements", baseTime);
  std::filesystem::remove_all(dir);
  return 0;
}

RegisterCase demoCase({"demo", "[--persons 100000] [--pairs 100000] [--runs 3]", &Run});

}  // namespace
}  // namespace qv::bench
