// File helpers of the core: Windows-1255 paths on the file system, temporaries beside a file,
// flushing, and replacing a file atomically.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// A Windows-1255 path as the file system takes it (UTF-8), and back.
std::filesystem::path FsPath(std::string_view path);
std::string FromFsPath(const std::filesystem::path& path);
// A path that came from the system (UTF-8) in Windows-1255, or nullopt when it holds a
// character Windows-1255 lacks: such a path cannot be named in the core without changing it.
std::optional<std::string> PathToCp1255(std::string_view utf8);

// Sets bytes to the whole content of the file at path; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Flushes the folder holding path, so that a file renamed into it survives a crash.
void SyncFolderOf(const std::string& path);

// Temporaries beside a file are named "<file>.qvtmp-<pid>-<6 letters>" (the file name as it
// stands in the folder). The process id lets the next operation that writes into the folder tell
// what a killed run left behind (its process is gone) from the temporaries of a run still going
// on, and no file of the user's matches the pattern by chance.

// Creates a new empty temporary beside target (a file-system path) with mode 0666 less the
// umask, sets temp to its path and returns its open descriptor, or -1.
int CreateTempBeside(const std::filesystem::path& target, std::filesystem::path& temp);

// Writes every byte to fd, going on after a short write or an interrupted call; false on an
// error.
bool WriteAll(int fd, std::string_view bytes);
// Removes the temporaries in target's folder whose process is no longer running, whatever file
// they were made for (a backup's name carries its time, so a killed one is never written
// again), with the "-journal", "-wal" and "-shm" files SQLite kept beside them.
void RemoveStaleTempsBeside(const std::filesystem::path& target);
// Copies source into a new temporary beside target and flushes it to disk, with mode when given.
// Returns the temporary's path, or an empty path (having removed what it made) on any failure.
std::filesystem::path CopyToTempBeside(const std::filesystem::path& source,
                                       const std::filesystem::path& target,
                                       std::optional<unsigned> mode = std::nullopt);
// The path with a symbolic link at its end replaced by the file it names (through any chain of
// links), so that a rename over it replaces the file and leaves the link a link.
std::filesystem::path FollowLink(const std::filesystem::path& path);

// Writes bytes to path atomically: a temporary file beside it, flushed to disk, then renamed
// over it, keeping the file's permissions (a link is followed to its file). A file the user
// may not write is left alone. Returns false (and leaves path untouched) when anything fails.
// Unsynced skips the flushes, for files made again at every step that nothing is lost with (the
// pages the program shows): a crash may leave the old text.
enum class Durability { Synced, Unsynced };
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         Durability durability = Durability::Synced);
// Puts a temporary made by CreateTempBeside, written through fd, in place of target: flushed to
// disk, closed, renamed over target, and the folder flushed (Unsynced: closed and renamed only).
// written false (the writing failed) or any failure closes fd and removes the temporary. True
// when target now holds it.
bool CommitTempBeside(int fd, const std::filesystem::path& temp,
                      const std::filesystem::path& target, bool written,
                      Durability durability = Durability::Synced);

}  // namespace qv
