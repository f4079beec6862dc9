// Reports in pieces: the page file's marks, its writer and its readers.
#include "program/report_pieces.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "foundation/file_util.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"

namespace qv {

namespace {

constexpr std::string_view kMarkStart = "<!--qv:";
constexpr std::string_view kMarkEnd = "-->";
// "<!--qv:" + kind + "-->"
constexpr std::size_t kMarkSize = kMarkStart.size() + 1 + kMarkEnd.size();

bool IsKind(char c) {
  return c == 'F' || c == 'H' || c == 'B' || c == 'L' || c == 'P';
}

// A page written as a text file is read back by the view with CR LF line ends.
void AppendWithCrLf(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
}

std::string WithoutCr(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
  return out;
}

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

std::string PieceMark(PieceKind kind) {
  return std::string(kMarkStart) + static_cast<char>(kind) + std::string(kMarkEnd);
}

// ---- writing ----

struct PieceFileWriter::Impl {
  std::filesystem::path target, temp;
  int fd = -1;
  bool ok = true;
  std::string buffer;

  bool Flush() {
    ok = ok && WriteAll(fd, buffer);
    buffer.clear();
    return ok;
  }
};

PieceFileWriter::PieceFileWriter(const std::string& path) : impl_(std::make_unique<Impl>()) {
  impl_->target = FollowLink(FsPath(path));
  impl_->fd = CreateTempBeside(impl_->target, impl_->temp);
  impl_->ok = impl_->fd >= 0;
}

PieceFileWriter::~PieceFileWriter() {
  if (impl_->fd >= 0) {
    ::close(impl_->fd);
    ::unlink(impl_->temp.c_str());
  }
}

bool PieceFileWriter::Add(const ReportPiece& piece) {
  if (!impl_->ok) return false;
  impl_->buffer += PieceMark(piece.kind);
  AppendWithCrLf(impl_->buffer, piece.html);
  if (impl_->buffer.size() >= (1u << 16)) impl_->Flush();
  return impl_->ok;
}

bool PieceFileWriter::Commit() {
  if (impl_->fd < 0) return false;
  bool ok = impl_->Flush();
  ok = ::close(impl_->fd) == 0 && ok;
  impl_->fd = -1;
  ok = ok && std::rename(impl_->temp.c_str(), impl_->target.c_str()) == 0;
  if (!ok) ::unlink(impl_->temp.c_str());
  return ok;
}

// ---- reading ----

namespace {

// Reads path in blocks and hands each piece to take(kind, html); stops when take returns false.
// The text before the first mark, when not blank, is a Flow piece.
template <class Take>
bool ForEachPiece(const std::string& path, Take take) {
  const int fd = ::open(FsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string buffer;
  std::size_t start = 0;  // where the open piece's text starts in buffer
  PieceKind kind = PieceKind::Flow;
  bool marked = false;  // the open piece came after a mark
  bool going = true, readOk = true;
  std::string block(1u << 16, '\0');
  auto emit = [&](std::size_t end) {
    const std::string_view text(buffer.data() + start, end - start);
    if (marked || !IsBlank(text)) going = take(kind, WithoutCr(text));
  };
  for (bool atEnd = false; going && !atEnd;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    if (n < 0) {
      readOk = false;
      break;
    }
    atEnd = n == 0;
    buffer.append(block.data(), static_cast<std::size_t>(n));
    // Marks found in what has been read; a mark cut at the end of the block waits for the next.
    std::size_t from = start;
    while (going) {
      const std::size_t at = buffer.find(kMarkStart, from);
      if (at == std::string::npos || at + kMarkSize > buffer.size()) break;
      const char k = buffer[at + kMarkStart.size()];
      if (!IsKind(k) ||
          buffer.compare(at + kMarkStart.size() + 1, kMarkEnd.size(), kMarkEnd) != 0) {
        from = at + 1;
        continue;
      }
      emit(at);
      kind = static_cast<PieceKind>(k);
      marked = true;
      start = at + kMarkSize;
      from = start;
    }
    if (going && atEnd) emit(buffer.size());
    // What was handed on is dropped, so the buffer holds one piece and a block at most.
    if (start > (1u << 20)) {
      buffer.erase(0, start);
      start = 0;
    }
  }
  ::close(fd);
  return readOk && going;
}

}  // namespace

bool ReadPieceFile(const std::string& path, const PieceSink& sink) {
  return ForEachPiece(path, [&](PieceKind kind, std::string html) {
    ReportPiece piece;
    piece.kind = kind;
    piece.html = std::move(html);
    return sink(piece);
  });
}

bool ReadShownPart(const std::string& path, std::size_t maxBytes, ShownPart& part) {
  part = {};
  std::string end;  // the last frame piece after the cut: the page's end
  bool full = false;
  const bool read = ForEachPiece(path, [&](PieceKind kind, std::string html) {
    if (full) {
      if (kind == PieceKind::Frame)
        end = std::move(html);
      else if (kind == PieceKind::Block || kind == PieceKind::Flow)
        ++part.left;
      return true;
    }
    if (part.html.size() + html.size() > maxBytes && !part.html.empty() &&
        kind != PieceKind::Frame) {
      full = true;
      if (kind == PieceKind::Block || kind == PieceKind::Flow) ++part.left;
      return true;
    }
    part.html += html;
    return true;
  });
  if (!read) return false;
  if (part.left > 0)
    part.html += Format(
        "<br><center><b>%s</b></center><br>",
        Format(std::string("ועוד %lld חלקים של הדוח אינם מוצגים כאן, הם יודפסו במלואם"_he).c_str(),
               static_cast<long long>(part.left))
            .c_str());
  part.html += end;
  return true;
}

}  // namespace qv
