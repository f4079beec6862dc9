// Printing a report piece by piece onto a printer or PDF writer.
#include "reports/paged_printer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "controls/html_view.h"
#include "qt_text.h"

namespace qv {
namespace {

// Pieces are laid out as a browser lays out a page: 96 CSS pixels to the inch.
constexpr double kLayoutDpi = 96.0;

// A piece laid out at the page's width: its height and the heights at which it may be cut.
struct LaidOut {
  std::unique_ptr<QTextDocument> doc;
  double height = 0;
};

}  // namespace

struct PagedPrinter::Impl {
  QPagedPaintDevice& device;
  QPainter painter;
  QImage metrics{1, 1, QImage::Format_ARGB32_Premultiplied};  // the 96-dpi layout device
  double scale = 1;                                           // device pixels per layout pixel
  double width = 0, height = 0;                               // the printable area, layout pixels
  int pages = 0;
  double y = 0;                 // used height on the page
  bool pageHasContent = false;  // anything beyond the repeated header
  LaidOut header;               // drawn at the top of every new page

  explicit Impl(QPagedPaintDevice& d) : device(d) {
    const int dotsPerMeter = qRound(kLayoutDpi / 0.0254);
    metrics.setDotsPerMeterX(dotsPerMeter);
    metrics.setDotsPerMeterY(dotsPerMeter);
  }

  LaidOut Lay(const std::string& html) {
    LaidOut out;
    out.doc = std::make_unique<QTextDocument>();
    QTextDocument& doc = *out.doc;
    doc.documentLayout()->setPaintDevice(&metrics);
    doc.setUseDesignMetrics(true);
    doc.setDocumentMargin(0);
    QTextOption option = doc.defaultTextOption();
    option.setTextDirection(Qt::RightToLeft);
    // A word is never cut: a cell too narrow for it grows instead.
    option.setWrapMode(QTextOption::WordWrap);
    doc.setDefaultTextOption(option);
    doc.setDefaultFont(QApplication::font());
    doc.setTextWidth(width);
    doc.setHtml(BrowserCompatible("<html dir='rtl'><body>" + ToQ(html) + "</body></html>"));
    out.height = doc.size().height();
    return out;
  }

  // The heights at which the piece may be cut without cutting a line of text: the top of every
  // line that no other line (a neighbouring cell's) runs across. Sorted, the end included.
  static std::vector<double> CutPoints(const LaidOut& piece) {
    std::vector<std::pair<double, double>> lines;
    QAbstractTextDocumentLayout* layout = piece.doc->documentLayout();
    for (QTextBlock block = piece.doc->begin(); block.isValid(); block = block.next()) {
      const QTextLayout* text = block.layout();
      if (!text) continue;
      const double top = layout->blockBoundingRect(block).top() - text->boundingRect().top();
      for (int i = 0; i < text->lineCount(); ++i) {
        const QTextLine line = text->lineAt(i);
        lines.emplace_back(top + line.y(), top + line.y() + line.height());
      }
    }
    std::sort(lines.begin(), lines.end());
    std::vector<double> cuts;
    double reach = 0;  // the lowest bottom of the lines above
    for (const auto& [top, bottom] : lines) {
      if (top >= reach - 0.5 && top > 0) cuts.push_back(top);
      reach = std::max(reach, bottom);
    }
    cuts.push_back(piece.height);
    return cuts;
  }

  void Draw(const LaidOut& piece, double from, double to) {
    painter.save();
    painter.translate(0, y - from);
    piece.doc->drawContents(&painter, QRectF(0, from, width, to - from));
    painter.restore();
    y += to - from;
  }

  bool NewPage() {
    if (pages > 0 && !device.newPage()) return false;
    ++pages;
    y = 0;
    pageHasContent = false;
    if (header.doc) Draw(header, 0, header.height);
    return true;
  }

  bool EnsurePage() { return pages > 0 || NewPage(); }

  // Draws the piece from the current height on, going on to new pages where it does not fit.
  bool Place(const LaidOut& piece, bool keep) {
    if (piece.height <= 0) return true;
    if (!EnsurePage()) return false;
    const double room = height - y;
    if (piece.height <= room + 0.5) {
      Draw(piece, 0, piece.height);
      pageHasContent = true;
      return true;
    }
    const double pageRoom = height - (header.doc ? header.height : 0);
    if (keep && pageHasContent && piece.height <= pageRoom) {
      if (!NewPage()) return false;
      Draw(piece, 0, piece.height);
      pageHasContent = true;
      return true;
    }
    // Cut between lines, page after page.
    const std::vector<double> cuts = CutPoints(piece);
    double from = 0;
    while (from < piece.height - 0.5) {
      const double limit = from + (height - y);
      double to = from;
      for (double cut : cuts)
        if (cut > from + 0.5 && cut <= limit + 0.5) to = cut;
      if (to <= from) {
        // Not even one line fits: on a fresh page a line taller than the page is cut through.
        if (pageHasContent) {
          if (!NewPage()) return false;
          continue;
        }
        to = std::min(limit, piece.height);
      }
      Draw(piece, from, to);
      pageHasContent = true;
      from = to;
      if (from < piece.height - 0.5 && !NewPage()) return false;
    }
    return true;
  }
};

PagedPrinter::PagedPrinter(QPagedPaintDevice& device) : impl_(std::make_unique<Impl>(device)) {}
PagedPrinter::~PagedPrinter() {
  if (impl_->painter.isActive()) impl_->painter.end();
}

bool PagedPrinter::Begin() {
  Impl& d = *impl_;
  if (!d.painter.begin(&d.device)) return false;
  d.scale = d.device.logicalDpiY() / kLayoutDpi;
  d.width = d.device.width() / d.scale;
  d.height = d.device.height() / d.scale;
  d.painter.scale(d.scale, d.scale);
  return d.width > 0 && d.height > 0;
}

bool PagedPrinter::Add(const ReportPiece& piece) {
  Impl& d = *impl_;
  switch (piece.kind) {
    case PieceKind::Frame:
      return true;
    case PieceKind::PageBreak:
      if (!d.pageHasContent) return true;
      return d.NewPage();
    case PieceKind::Header: {
      // A page that begins with the header has it already: the header written again after a
      // page break (the file's own for the screen) is not drawn twice.
      const bool topHasHeader = d.pages > 0 && !d.pageHasContent && d.header.doc;
      LaidOut laid = d.Lay(piece.html);
      if (topHasHeader) {
        d.header = std::move(laid);
        return true;
      }
      d.header = {};
      // A header that leaves no room for a line on the page is drawn once, not repeated.
      const bool repeat = laid.height < d.height / 2;
      if (!d.Place(laid, true)) return false;
      if (repeat) d.header = std::move(laid);
      return true;
    }
    case PieceKind::Block:
    case PieceKind::Flow:
      return d.Place(d.Lay(piece.html), piece.kind == PieceKind::Block);
  }
  return true;
}

bool PagedPrinter::End() {
  Impl& d = *impl_;
  if (!d.EnsurePage()) return false;  // an empty report is one empty page
  return d.painter.end();
}

int PagedPrinter::Pages() const {
  return impl_->pages;
}

PrintResult PrintPieces(QPagedPaintDevice& device, const PieceSource& source,
                        const PrintProgress& progress, int* pages) {
  PagedPrinter printer(device);
  if (!printer.Begin()) return PrintResult::Failed;
  bool failed = false, cancelled = false;
  source([&](const ReportPiece& piece) {
    if (!printer.Add(piece)) {
      failed = true;
      return false;
    }
    if (progress && !progress(printer.Pages(), piece.done, piece.total)) {
      cancelled = true;
      return false;
    }
    return true;
  });
  // A cancelled print job is dropped, not sent with the pages it has so far.
  if (cancelled)
    if (auto* paper = dynamic_cast<QPrinter*>(&device)) paper->abort();
  // The source may stop for its own reasons (a page file that cannot be read).
  const bool ended = printer.End();
  if (pages) *pages = printer.Pages();
  if (cancelled) return PrintResult::Cancelled;
  return failed || !ended ? PrintResult::Failed : PrintResult::Done;
}

QPageLayout DefaultPrintLayout() {
  return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                     QPageLayout::Millimeter);
}

namespace {
// A PDF file is complete when its end says so.
bool EndsLikeAPdf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < 16) return false;
  if (file.read(5) != "%PDF-") return false;
  file.seek(file.size() - 16);
  return file.read(16).contains("%%EOF");
}
}  // namespace

PrintResult PrintPiecesToPdf(const QString& path, const QPageLayout& layout,
                             const PieceSource& source, const PrintProgress& progress, int* pages) {
  const QFileInfo target(path);
  QTemporaryFile temp(target.absolutePath() + "/." + target.fileName() + ".XXXXXX");
  if (!temp.open()) return PrintResult::Failed;
  PrintResult result;
  bool sourceDone = false;
  {
    QPdfWriter pdf(&temp);
    pdf.setCreator("Quorvane");
    pdf.setPageLayout(layout);
    const PieceSource tracked = [&](const PieceSink& sink) {
      sourceDone = source(sink);
      return sourceDone;
    };
    result = PrintPieces(pdf, tracked, progress, pages);
  }
  if (result == PrintResult::Done && !sourceDone) result = PrintResult::Failed;
  if (result != PrintResult::Done) return result;
  if (!temp.flush() || !EndsLikeAPdf(temp.fileName())) return PrintResult::Failed;
  // The finished file takes the name in one step, with the permissions of a file of the user's.
  temp.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
  temp.close();
  if (std::rename(QFile::encodeName(temp.fileName()).constData(),
                  QFile::encodeName(path).constData()) != 0)
    return PrintResult::Failed;
  temp.setAutoRemove(false);
  return PrintResult::Done;
}

PieceSource PageFileSource(const std::string& pageFile) {
  return [pageFile](const PieceSink& sink) { return ReadPieceFile(pageFile, sink); };
}

}  // namespace qv
