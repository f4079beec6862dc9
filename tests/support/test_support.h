// Shared test fixtures: a private temporary folder, a scripted user interface, file helpers.
#pragma once

#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foundation/user_interface.h"

namespace qv {
class Dbase;
}

namespace qv::test {

// A fresh folder under the system temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A user interface that answers from a script and records every message it was shown.
// Installed for the life of the object.
class FakeUI final : public UserInterface {
 public:
  struct Message {
    std::string caption, text;
    BoxKind kind;
  };
  FakeUI();
  ~FakeUI() override;
  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override;
  bool IsKeyDown(Key key) override;
  bool Progress(int64_t done, int64_t total) override;

  std::deque<Answer> answers;  // next answers to questions; No when empty
  bool control = false, shift = false, f10 = false;
  std::vector<Message> messages;  // texts as shown (Windows-1255)
  std::vector<std::pair<int64_t, int64_t>> progress;

 private:
  UserInterface* previous_;
};

// Every write past bytes fails for the life of the object, as on a full disk (the limit on file
// size binds root too, where permission bits do not).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// A second connection holding the write lock on a database, as another program would: until
// the object goes, or, given a time, until a thread of its own lets go after that long, as a
// program finishing its write. begin says how: "begin exclusive" keeps readers out too, "begin
// immediate" lets them read, as while the other program's changes are not yet committed.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(const std::string& path,
                         std::chrono::milliseconds releaseAfter = std::chrono::milliseconds(0),
                         const char* begin = "begin exclusive");
  ~ExclusiveLock();
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  void Release();

  sqlite3* db_ = nullptr;
  std::thread releaser_;
};

// A database of its own, made fresh on the test run's PostgreSQL server and dropped with the
// object, so that tests run side by side. The run names its server in the environment variable
// QV_TEST_SERVER (a libpq key=value connection string); without one, Configured() is false and a
// server test skips with kNoServer.
class ServerDatabase {
 public:
  static constexpr const char* kNoServer =
      "no PostgreSQL server for the tests (QV_TEST_SERVER is not set): the server half is skipped";
  static bool Configured();
  ServerDatabase();
  ~ServerDatabase();
  ServerDatabase(const ServerDatabase&) = delete;
  ServerDatabase& operator=(const ServerDatabase&) = delete;
  // The connection string of the fresh database; empty when it could not be made.
  const std::string& Connection() const { return connection_; }

 private:
  std::string name_;
  std::string connection_;
};

// The names in a folder, sorted.
std::vector<std::string> FolderNames(const std::filesystem::path& folder);

// The rows the statements of sql give, a line each, values between bars (Windows-1255); a
// statement that fails is a test failure.
std::string Rows(Dbase& db, const std::string& sql);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The pages of the PDF file at path (its page objects); 0 when it is no PDF file.
int PdfPageCount(const std::string& path);

}  // namespace qv::test
