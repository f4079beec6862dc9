// File helpers of the core.
#include "foundation/file_util.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "foundation/text_codec.h"

namespace qv {

std::filesystem::path FsPath(std::string_view path) {
  return Cp1255ToUtf8(path);
}

std::string FromFsPath(const std::filesystem::path& path) {
  return Utf8ToCp1255(path.string());
}

// Reaching the end of the file sets only eofbit, so only badbit (an error while reading) makes
// this false. An empty file gives empty bytes and true.
bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(FsPath(path), std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

void SyncFolderOf(const std::string& path) {
  const std::filesystem::path folder = FsPath(path).parent_path();
  // An empty parent (a bare file name) stands for the current folder. A folder that cannot be
  // opened is passed over without a report.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

std::optional<std::string> PathToCp1255(std::string_view utf8) {
  std::string cp = Utf8ToCp1255(utf8);
  // This is a round trip: a character with no Windows-1255 form does not come back unchanged, so
  // the two UTF-8 texts differ.
  if (Cp1255ToUtf8(cp) != utf8) return std::nullopt;
  return cp;
}

namespace {

constexpr std::string_view kTempMark = ".qvtmp-";
constexpr std::size_t kTempLetters = 6;
// What SQLite keeps beside a database it writes: a temporary that was one has them too.
constexpr std::string_view kCompanions[] = {"-journal", "-wal", "-shm"};

bool IsRunning(pid_t pid) {
  // Signal 0 sends nothing and only checks that the process exists, and EPERM means it exists
  // under another user. errno is read only after kill has failed, and the own process is never
  // asked.
  return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM;
}

// The process id in the name of a temporary made by CreateTempBeside for any file
// ("<file>.qvtmp-<pid>-<6 letters>", or that followed by a companion of SQLite's), or 0 when the
// name is none.
pid_t TempOwner(std::string_view entry) {
  for (const std::string_view companion : kCompanions) {
    if (entry.ends_with(companion)) {
      entry.remove_suffix(companion.size());
      break;
    }
  }
  const std::size_t mark = entry.rfind(kTempMark);
  // A name that starts with the mark has no file name before it, so it is not a temporary.
  if (mark == std::string_view::npos || mark == 0) return 0;
  const std::string_view rest = entry.substr(mark + kTempMark.size());
  const std::size_t dash = rest.find('-');
  // This rejects a missing dash (npos), an empty pid and a pid of more than nine digits, which
  // keeps pid below INT_MAX. The rest must be exactly the digits, the dash and six letters, as in
  // "4321-aB3xY9" (dash 4, size 11).
  if (dash == 0 || dash > 9 || rest.size() != dash + 1 + kTempLetters) return 0;
  pid_t pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (std::size_t i = dash + 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return 0;
  }
  return pid;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // An interrupted call is tried again. A return of 0 counts as a failure, so a descriptor that
    // takes nothing cannot loop forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& temp) {
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static std::mt19937 random{std::random_device{}()};
  // sizeof kLetters is 63 with the closing NUL, so pick draws indices 0 to 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string stem =
      target.string() + std::string(kTempMark) + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = stem;
    for (std::size_t i = 0; i < kTempLetters; ++i) name += kLetters[pick(random)];
    // O_EXCL makes creation fail on an existing name instead of opening that file. Only that case
    // (EEXIST) draws new letters, up to 100 times; any other error gives -1 at once.
    const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

void RemoveStaleTempsBeside(const std::filesystem::path& target) {
  namespace fs = std::filesystem;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::vector<fs::path> stale;
  std::error_code ec;
  // An unreadable folder sets ec and yields no entries. Paths are gathered first and unlinked
  // after the walk, so the folder does not change while it is read.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    const pid_t owner = TempOwner(entry.path().filename().string());
    if (owner > 0 && !IsRunning(owner)) stale.push_back(entry.path());
  }
  for (const fs::path& path : stale) ::unlink(path.c_str());
}

std::filesystem::path CopyToTempBeside(const std::filesystem::path& source,
                                       const std::filesystem::path& target,
                                       std::optional<unsigned> mode) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return {};
  std::filesystem::path temp;
  const int out = CreateTempBeside(target, temp);
  // Without mode the file keeps the 0666 less the umask that CreateTempBeside gave it. A failed
  // fchmod skips the copy loop and goes straight to cleanup.
  bool ok = out >= 0 && (!mode || ::fchmod(out, static_cast<mode_t>(*mode)) == 0);
  std::vector<char> buffer(1 << 20);
  while (ok) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    ok = WriteAll(out, std::string_view(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(in);
  if (out >= 0) {
    ok = ok && ::fsync(out) == 0;
    // close stands first, so the descriptor is released even when an earlier step failed. A failed
    // close also fails the copy.
    ok = ::close(out) == 0 && ok;
    if (!ok) ::unlink(temp.c_str());
  }
  return ok ? temp : std::filesystem::path();
}

std::filesystem::path FollowLink(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
  return ec || target.empty() ? path : target;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
  const std::filesystem::path target = FollowLink(FsPath(path));
  mode_t mode = 0644;
  struct stat st {};
  // An existing file must be writable by this user and lends its permission bits, setuid, setgid
  // and sticky included. A new file gets 0644, which fchmod sets regardless of the umask.
  if (::stat(target.c_str(), &st) == 0) {
    if (::access(target.c_str(), W_OK) != 0) return false;
    mode = st.st_mode & 07777;
  }
  // A killed earlier write into this folder may have left its temporaries behind.
  RemoveStaleTempsBeside(target);
  std::filesystem::path temp;
  const int fd = CreateTempBeside(target, temp);
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, mode) == 0;
  ok = ok && WriteAll(fd, bytes);
  // CommitTempBeside closes fd on every path and removes the temporary on any failure, including a
  // failed fchmod or write passed in through ok.
  return CommitTempBeside(fd, temp, target, ok, durability);
}

bool CommitTempBeside(int fd, const std::filesystem::path& temp,
                      const std::filesystem::path& target, bool written, Durability durability) {
  // Flushed before the rename: a crash after it must not leave the name on an empty file.
  bool ok = written && (durability == Durability::Unsynced || ::fsync(fd) == 0);
  // close stands first so it runs even after a failed write or flush. A failed close stops the
  // commit before the rename.
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The folder is flushed after the rename so the new name itself reaches the disk. SyncFolderOf
  // takes a Windows-1255 path, hence FromFsPath.
  if (durability == Durability::Synced) SyncFolderOf(FromFsPath(target));
  return true;
}

}  // namespace qv
