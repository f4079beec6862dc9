// Shared test fixtures.
#include "test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qv::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvtest-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

FakeUI::FakeUI() : previous_(SetUserInterface(this)) {}
FakeUI::~FakeUI() { SetUserInterface(previous_); }

Answer FakeUI::ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) {
  messages.push_back({std::string(caption), std::string(text), kind});
  if (kind != BoxKind::Question) return Answer::Ok;
  if (answers.empty()) return Answer::No;
  const Answer a = answers.front();
  answers.pop_front();
  return a;
}

bool FakeUI::IsKeyDown(Key key) {
  return key == Key::Control ? control : key == Key::Shift ? shift : f10;
}

bool FakeUI::Progress(int64_t done, int64_t total) {
  progress.emplace_back(done, total);
  return true;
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

}  // namespace qv::test
