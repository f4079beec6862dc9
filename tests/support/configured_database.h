// A configuration and a database made from it in a private folder, on a file or on the test
// run's server: the set-up the page, list and maintenance tests share.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "maintenance/backups.h"
#include "test_support.h"

namespace qv::test {

// Where a test's database lives: a file, or a database of its own on the run's server.
enum class Engine { File, Server };

// Both engines, for a suite over both, and the names of its cases.
inline auto BothEngines() {
  return ::testing::Values(Engine::File, Engine::Server);
}
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);
void PrintTo(Engine engine, std::ostream* out);

// Skips the running test when it wants the server and the run has none.
#define QV_SKIP_WITHOUT_SERVER(engine)                                                     \
  if ((engine) == ::qv::test::Engine::Server && !::qv::test::ServerDatabase::Configured()) \
  GTEST_SKIP() << ::qv::test::ServerDatabase::kNoServer

// A database opened on either engine; a server one is made fresh and dropped with the object.
struct EngineDatabase {
  // A test failure when it cannot be opened.
  void Open(Engine engine, const std::string& path);

  std::optional<ServerDatabase> server;
  Dbase db;  // after server: closed before its server database is dropped
};

class ConfiguredDatabase : public ::testing::Test {
 protected:
  // Writes the configuration, given in UTF-8, as the program keeps it (Windows-1255) at file in
  // the private folder and loads it.
  void LoadConfig(const std::string& utf8, const std::string& file = "c.txt");
  // Opens db on engine, a file at file in the private folder; no tables are made.
  void OpenDatabase(Engine engine = Engine::File, const std::string& file = "db.db");
  // Loads the configuration and opens db with every table of it.
  void SetUpDatabase(const std::string& utf8Config, Engine engine = Engine::File,
                     const std::string& file = "db.db");
  // Another database of the same configuration, with every table of it.
  void OpenOther(EngineDatabase& other, Engine engine, const std::string& file);
  // The Backups and temp folders in the data folder (a folder of the private one, or itself).
  void MakeDataFolders(const std::string& data = "");
  // The maintenance of database with the data folder's Backups and temp, and prog as the
  // program's folder.
  MaintenanceContext Context(Dbase& database, const std::string& data = "");
  MaintenanceContext Context() { return Context(db); }
  // The rows of the statements on db, a line each, values between bars (Windows-1255).
  std::string Rows(const std::string& sql) { return test::Rows(db, sql); }

  TempDir dir;
  FakeUI ui;
  ConfigFile config;
  EngineDatabase opened;
  Dbase& db = opened.db;
};

}  // namespace qv::test
