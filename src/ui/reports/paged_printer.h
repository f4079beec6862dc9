// Printing a report piece by piece: each piece is laid out on its own and drawn onto the printer
// or PDF writer, so memory holds one piece and one page whatever the length of the report. The
// printable report, the reports page, the print preview and the command-line tool's PDF files
// all print through here.
#pragma once

#include <QPageLayout>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "program/report_pieces.h"

class QPagedPaintDevice;

namespace qv {

// Hands every piece of a report to the sink in order; false when the sink or the source stopped.
using PieceSource = std::function<bool(const PieceSink& sink)>;
// After each piece: pages begun so far, and how far the report is (the piece's done and total).
// False asks for a stop.
using PrintProgress = std::function<bool(int pages, int64_t done, int64_t total)>;

enum class PrintResult { Done, Cancelled, Failed };

// Lays pieces out in points on the page (a CSS pixel is 3/4 of a point, as in a browser) and
// draws them: a Block is kept on one page (a new page when it does not fit, split between its
// lines only when taller than a page); a Flow piece fills the page and goes on the next one,
// breaking between its lines; a Header is drawn and again at the top of every later page; a
// PageBreak starts a new page unless the page is still empty; Frame pieces are the screen's.
class PagedPrinter {
 public:
  explicit PagedPrinter(QPagedPaintDevice& device);
  ~PagedPrinter();

  bool Begin();                        // false when the device cannot be painted on
  bool Add(const ReportPiece& piece);  // false when a new page could not be begun
  bool End();                          // the last page finished; false when that failed
  int Pages() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Prints the pieces of source onto device (begun and ended here).
PrintResult PrintPieces(QPagedPaintDevice& device, const PieceSource& source,
                        const PrintProgress& progress = {}, int* pages = nullptr);

// A page layout for paper when none was set up: A4 upright with 15 mm margins.
QPageLayout DefaultPrintLayout();

// Prints the pieces into a PDF file at path. The file is written beside its place and renamed
// over it only when every page is in it and the file is complete; a cancelled or failed print
// leaves no file under the name (and an earlier file there as it was).
PrintResult PrintPiecesToPdf(const QString& path, const QPageLayout& layout,
                             const PieceSource& source, const PrintProgress& progress = {},
                             int* pages = nullptr);

// The pieces of a page file the program wrote (a file without marks is one piece).
PieceSource PageFileSource(const std::string& pageFile);

}  // namespace qv
