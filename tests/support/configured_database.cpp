// A configuration and a database made from it, on either engine.
#include "configured_database.h"

#include <filesystem>

#include "foundation/text_codec.h"
#include "schema/table_def.h"

namespace qv::test {

// Names each case of a suite over both engines: "File" for Engine::File and "Server" for any other
// value.
std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
  return info.param == Engine::File ? "File" : "Server";
}

// Shows the engine in gtest's failure messages, in lower case.
void PrintTo(Engine engine, std::ostream* out) {
  *out << (engine == Engine::File ? "file" : "server");
}

void EngineDatabase::Open(Engine engine, const std::string& path) {
  // A file database opens at path itself, and the return keeps a server database from being made.
  if (engine == Engine::File) {
    ASSERT_TRUE(db.Open(path)) << db.LastError();
    return;
  }
  // On the server, path is unused: a fresh database is made for this object and dropped with it,
  // and an empty connection means no server is configured or the database could not be made.
  server.emplace();
  ASSERT_FALSE(server->Connection().empty());
  ASSERT_TRUE(db.OpenServer(server->Connection())) << db.LastError();
}

void ConfiguredDatabase::LoadConfig(const std::string& utf8, const std::string& file) {
  const std::filesystem::path path = dir.Path() / file;
  std::filesystem::create_directories(path.parent_path());
  // config.Load reads the file back from the same path.
  WriteFile(path.string(), Utf8ToCp1255(utf8));
  ASSERT_TRUE(config.Load(path.string()));
}

void ConfiguredDatabase::OpenDatabase(Engine engine, const std::string& file) {
  // The parent folder is made first, so that a file such as "sub/db.db" can be opened.
  std::filesystem::create_directories((dir.Path() / file).parent_path());
  opened.Open(engine, dir / file);
}

void ConfiguredDatabase::SetUpDatabase(const std::string& utf8Config, Engine engine,
                                       const std::string& file) {
  // Each step's assertion returns only from that step, so a failure there must stop this method
  // before any tables are made.
  ASSERT_NO_FATAL_FAILURE(LoadConfig(utf8Config));
  ASSERT_NO_FATAL_FAILURE(OpenDatabase(engine, file));
  CreateAllTables(config, db);
}

void ConfiguredDatabase::OpenOther(EngineDatabase& other, Engine engine, const std::string& file) {
  ASSERT_NO_FATAL_FAILURE(other.Open(engine, dir / file));
  CreateAllTables(config, other.db);
}

void ConfiguredDatabase::MakeDataFolders(const std::string& data) {
  for (const char* folder : {"Backups", "temp"})
    std::filesystem::create_directories(dir.Path() / data / folder);
}

MaintenanceContext ConfiguredDatabase::Context(Dbase& database, const std::string& data) {
  // With data empty, the data folder is the private folder itself.
  const std::filesystem::path folder = dir.Path() / data;
  return {database,
          config,
          (folder / "Backups").string(),
          (folder / "temp").string(),
          dir / "prog",
          "stamp",
          false,
          {}};
}

}  // namespace qv::test
