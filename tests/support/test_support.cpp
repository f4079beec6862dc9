// Shared test fixtures.
#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "foundation/dbase.h"

namespace qv::test {

TempDir::TempDir() {
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder, readable by its owner
  // only.
  std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Installs itself and keeps the interface it replaced, which the destructor puts back, so nested
// FakeUIs must end in reverse order.
FakeUI::FakeUI() : previous_(SetUserInterface(this)) {}
FakeUI::~FakeUI() {
  SetUserInterface(previous_);
}

Answer FakeUI::ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) {
  messages.push_back({std::string(caption), std::string(text), kind});
  // Only questions use the script: other boxes get Ok, and a question asked after the script runs
  // out gets No.
  if (kind != BoxKind::Question) return Answer::Ok;
  if (answers.empty()) return Answer::No;
  const Answer a = answers.front();
  answers.pop_front();
  return a;
}

bool FakeUI::IsKeyDown(Key key) {
  // Any key other than Control or Shift reports f10.
  return key == Key::Control ? control : key == Key::Shift ? shift : f10;
}

bool FakeUI::Progress(int64_t done, int64_t total) {
  progress.emplace_back(done, total);
  // Each call is recorded, and each returns true.
  return true;
}

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  // A write past the limit also raises SIGXFSZ, which would end the test run.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit is lowered and the hard one is kept, so a value above the hard limit makes
  // setrlimit fail.
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

ExclusiveLock::ExclusiveLock(const std::string& path, std::chrono::milliseconds releaseAfter,
                             const char* begin) {
  // The begin statement takes the lock on this second connection.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK ||
      sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot lock " + path);
  // With no positive delay, the lock stays until the destructor.
  if (releaseAfter.count() > 0)
    releaser_ = std::thread([this, releaseAfter] {
      std::this_thread::sleep_for(releaseAfter);
      Release();
    });
}

ExclusiveLock::~ExclusiveLock() {
  // With a releaser thread, the join waits out the delay and that thread releases; otherwise the
  // release happens here, so it runs once either way.
  if (releaser_.joinable())
    releaser_.join();
  else
    Release();
}

void ExclusiveLock::Release() {
  // Rollback ends the open transaction without committing, which lets go of the lock.
  sqlite3_exec(db_, "rollback", nullptr, nullptr, nullptr);
  sqlite3_close(db_);
  db_ = nullptr;
}

std::string Rows(Dbase& db, const std::string& sql) {
  std::string text;
  // Values are joined by "|" and each row ends with a newline: rows (1,a) and (2,b) give
  // "1|a\n2|b\n".
  EXPECT_TRUE(db.ExecuteEach(sql, [&](Query& q) {
    std::vector<std::string> row;
    while (q.Fetch(row) > 0) {
      for (std::size_t i = 0; i < row.size(); ++i) text += (i ? "|" : "") + row[i];
      text += "\n";
    }
  })) << db.LastError();
  return text;
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted because directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

int PdfPageCount(const std::string& path) {
  const std::string bytes = ReadFile(path);
  // rfind at position 0 tests for the prefix only.
  if (bytes.rfind("%PDF-", 0) != 0) return 0;
  // "[^s]" keeps out "/Pages" tree nodes: "/Type /Page\n" counts, "/Type/Pages" does not, and a
  // match needs some character after "Page".
  static const std::regex page("/Type\\s*/Page[^s]");
  return static_cast<int>(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page),
                                        std::sregex_iterator()));
}

namespace {

std::string ServerBase() {
  const char* base = std::getenv("QV_TEST_SERVER");
  return base ? base : "";
}

}  // namespace

bool ServerDatabase::Configured() {
  return !ServerBase().empty();
}

ServerDatabase::ServerDatabase() {
  static std::atomic<int> made{0};
  // The process id and the counter keep names apart across parallel runs and objects: the third
  // object in process 4242 is "qv_test_4242_2".
  name_ = "qv_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
  Dbase admin;
  if (!admin.OpenServer(ServerBase())) {
    ADD_FAILURE() << "the test server does not answer: " << admin.LastError();
    return;
  }
  // Dropping first clears a database of the same name left behind, and "with (force)" ends its
  // connections.
  if (!admin.Execute("drop database if exists " + name_ + " with (force)", nullptr, false) ||
      !admin.Execute("create database " + name_ + " encoding 'UTF8'", nullptr, false)) {
    ADD_FAILURE() << "cannot make a test database: " << admin.LastError();
    return;
  }
  // A later keyword of a connection string overrides the same one before it.
  connection_ = ServerBase() + " dbname=" + name_;
}

ServerDatabase::~ServerDatabase() {
  // An empty connection means no database was made, so there is nothing to drop.
  if (connection_.empty()) return;
  Dbase admin;
  if (!admin.OpenServer(ServerBase()) ||
      !admin.Execute("drop database if exists " + name_ + " with (force)", nullptr, false))
    ADD_FAILURE() << "cannot drop the test database " << name_ << ": " << admin.LastError();
}

}  // namespace qv::test
