// Reports made in pieces: a title, a header, each record or run of lines on its own, so that a
// report of any length is written, shown and printed one piece at a time and never held whole.
// A page file keeps its pieces apart with comments the view does not show, and is read back
// piece by piece for printing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qv {

// How a piece goes onto paper.
enum class PieceKind : char {
  Frame = 'F',      // the head or the end of the page on screen; paper has a frame of its own
  Header = 'H',     // drawn here and again at the top of every later page
  Block = 'B',      // kept whole on one page (a record, with its sub-heading)
  Flow = 'L',       // may break between its lines
  PageBreak = 'P',  // what follows starts a new page
};

// One piece of HTML (Windows-1255). done and total tell how far the report is when the piece
// comes (records or lines done out of all), for progress; total 0 when not known.
struct ReportPiece {
  PieceKind kind = PieceKind::Flow;
  std::string html;
  int64_t done = 0, total = 0;
};

// Takes each piece in order; false stops the report (cancelled, or the piece could not go on).
using PieceSink = std::function<bool(const ReportPiece& piece)>;

// The whole text of a report made of pieces: their HTML one after the other.
class PieceText {
 public:
  PieceSink Sink() {
    return [this](const ReportPiece& p) {
      text_ += p.html;
      return true;
    };
  }
  std::string& Text() { return text_; }

 private:
  std::string text_;
};

// Writes the pieces into a page file: each piece after a comment that names its kind, lines
// ending CR LF. The file is made beside its place and renamed over it by Commit, so a report
// that failed or was cancelled never stands under the name, half written.
class PieceFileWriter {
 public:
  explicit PieceFileWriter(const std::string& path);
  ~PieceFileWriter();  // removes the temporary unless committed
  PieceFileWriter(const PieceFileWriter&) = delete;
  PieceFileWriter& operator=(const PieceFileWriter&) = delete;

  bool Add(const ReportPiece& piece);  // false once a write failed
  PieceSink Sink() {
    return [this](const ReportPiece& p) { return Add(p); };
  }
  // Puts the file in its place; false (the old file untouched) when any write failed.
  bool Commit();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The comment that starts a piece of the kind in a page file.
std::string PieceMark(PieceKind kind);

// Reads the pieces of the page file at path, in order, one at a time (CR LF read as "\n"). A
// file written without marks (the forms page, a file from elsewhere) is one Flow piece. False
// when the file cannot be read or sink stopped.
bool ReadPieceFile(const std::string& path, const PieceSink& sink);

// The first pieces of a page file up to about maxBytes of HTML, for the screen: a report of
// thousands of records is not laid out whole in a window. Pieces that do not fit are counted
// in left; the page's end (its last Frame piece) is kept.
struct ShownPart {
  std::string html;
  int64_t left = 0;  // Block and Flow pieces left out
};
bool ReadShownPart(const std::string& path, std::size_t maxBytes, ShownPart& part);

}  // namespace qv
