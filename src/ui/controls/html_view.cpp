// The HTML view on Qt's text browser: local pages in their code page, link commands, printing.
#include "controls/html_view.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <algorithm>
#include <climits>
#include <vector>

#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "program/page_links.h"
#include "program/report_pieces.h"
#include "qt_text.h"
#include "reports/print_progress.h"

namespace qv {
namespace {

// The most of a page file the view lays out: a long report beyond it is shown by its first
// pieces (some hundred records), which keeps the window quick; the print takes the file whole.
constexpr std::size_t kShownBytes = 1u << 20;

// The address the navigation rules judge: a local file as its path (with its "#" part), any
// other address as it is written.
std::string AddressOf(const QUrl& url) {
  if (!url.isLocalFile()) return FromQ(url.toString());
  QString address = url.toLocalFile();
  if (url.hasFragment()) address += '#' + url.fragment(QUrl::FullyDecoded);
  return FromQ(address);
}

// The program's pages are Windows-1255 and say so; a page that declares UTF-8 is read as such.
QString DecodePage(const QByteArray& bytes) {
  const QByteArray head = bytes.left(1024).toLower();
  const qsizetype charset = head.indexOf("charset=");
  if (charset >= 0) {
    const QByteArray name = head.mid(charset + 8, 6);
    if (name.startsWith("utf-8") || name.startsWith("\"utf-8") || name.startsWith("utf8"))
      return QString::fromUtf8(bytes);
  }
  return ToQ(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// html with each match of tag replaced by edit(match).
template <class Edit>
QString RewriteTags(const QString& html, const QRegularExpression& tag, Edit edit) {
  QString out;
  qsizetype done = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    out += QStringView(html).mid(done, match.capturedStart() - done);
    out += edit(match);
    done = match.capturedEnd();
  }
  out += QStringView(html).mid(done);
  return out;
}

// Qt's rich text differs from a browser where the program's pages rely on it: it reads colours
// only as lower-case "rgb(", it ignores the padding of a <div> (on a block without border or
// background a margin looks the same), and it lets the size step of <big> override a font-size
// that the element's own style gives (such a <big> becomes a <span>, which keeps the style). It
// also wants the ";" of "&nbsp;", which browsers do without.
// Qt lays table cells out left to right whatever the page's direction; a browser puts a row's
// first cell at the start edge of a right-to-left page. So the cells of every row are written
// in the opposite order, nested tables included. A row whose cells are not all closed is left
// as it is.
struct TableTag {
  int start, end;
  bool closing;
  QString name;
};

QString RowsRightToLeft(const QString& html, const std::vector<TableTag>& tags, int from, int to,
                        std::size_t& t);

// The tag index after the one that closes the element opened at tags[open] (same name, counted
// by nesting); tags.size() when there is none before position to.
std::size_t Closing(const std::vector<TableTag>& tags, std::size_t open, int to) {
  int depth = 0;
  for (std::size_t i = open; i < tags.size() && tags[i].start < to; ++i) {
    if (tags[i].name != tags[open].name) continue;
    depth += tags[i].closing ? -1 : 1;
    if (depth == 0) return i;
  }
  return tags.size();
}

QString Row(const QString& html, const std::vector<TableTag>& tags, std::size_t open,
            std::size_t close) {
  struct Cell {
    std::size_t open, close;
  };
  std::vector<Cell> cells;
  for (std::size_t i = open + 1; i < close; ++i) {
    const TableTag& tag = tags[i];
    if (tag.name == "table" && !tag.closing) {
      i = Closing(tags, i, tags[close].start);
      if (i >= close) return {};
      continue;
    }
    if ((tag.name == "td" || tag.name == "th") && !tag.closing) {
      const std::size_t end = Closing(tags, i, tags[close].start);
      if (end >= close) return {};
      cells.push_back({i, end});
      i = end;
    }
  }
  if (cells.empty()) return {};
  QString out = html.mid(tags[open].start, tags[cells.front().open].start - tags[open].start);
  std::vector<QString> shown;
  for (const Cell& c : cells) {
    std::size_t t = c.open + 1;
    shown.push_back(html.mid(tags[c.open].start, tags[c.open].end - tags[c.open].start) +
                    RowsRightToLeft(html, tags, tags[c.open].end, tags[c.close].start, t) +
                    html.mid(tags[c.close].start, tags[c.close].end - tags[c.close].start));
  }
  for (std::size_t k = cells.size(); k-- > 0;) {
    out += shown[k];
    if (k > 0) {
      // The text between two cells stays between them.
      const Cell& left = cells[cells.size() - k - 1];
      const Cell& right = cells[cells.size() - k];
      out += html.mid(tags[left.close].end, tags[right.open].start - tags[left.close].end);
    }
  }
  out += html.mid(tags[cells.back().close].end, tags[close].end - tags[cells.back().close].end);
  return out;
}

QString RowsRightToLeft(const QString& html, const std::vector<TableTag>& tags, int from, int to,
                        std::size_t& t) {
  QString out;
  int at = from;
  while (t < tags.size() && tags[t].start < to) {
    const TableTag& tag = tags[t];
    if (tag.name != "tr" || tag.closing || tag.start < at) {
      ++t;
      continue;
    }
    const std::size_t close = Closing(tags, t, to);
    if (close >= tags.size()) break;
    const QString row = Row(html, tags, t, close);
    if (row.isEmpty()) {
      ++t;  // left as it is; its inner rows are still seen
      continue;
    }
    out += html.mid(at, tag.start - at) + row;
    at = tags[close].end;
    t = close + 1;
  }
  return out + html.mid(at, to - at);
}

QString CellsRightToLeft(const QString& html) {
  static const QRegularExpression tagPattern("<(/?)(table|tr|td|th)\\b[^>]*>",
                                             QRegularExpression::CaseInsensitiveOption);
  std::vector<TableTag> tags;
  for (auto it = tagPattern.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    tags.push_back({static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedEnd()),
                    !m.captured(1).isEmpty(), m.captured(2).toLower()});
  }
  if (tags.empty()) return html;
  std::size_t t = 0;
  return RowsRightToLeft(html, tags, 0, static_cast<int>(html.size()), t);
}

// A browser lets a table wider than the page run past its edge; in a right-to-left page the
// table keeps to the right edge and the overflow goes off the left, where the program's flat
// report tables keep only an empty filler cell. Qt would cut the right side instead, so a table
// wider than 100% is drawn at 100% and the percentage widths of its own cells grow by the same
// factor: the filled cells keep their size and place, the filler gives up the overflow.
QString WideTablesFitted(const QString& html) {
  static const QRegularExpression tagPattern("<(/?)(table|td|th)\\b[^>]*>",
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression percent("(\\bwidth\\s*=\\s*['\"]?)(\\d+)%",
                                          QRegularExpression::CaseInsensitiveOption);
  std::vector<double> factors;  // per open table
  return RewriteTags(html, tagPattern, [&factors](const QRegularExpressionMatch& tag) {
    const bool closing = !tag.captured(1).isEmpty();
    const bool table = tag.captured(2).compare("table", Qt::CaseInsensitive) == 0;
    QString text = tag.captured(0);
    if (closing) {
      if (table && !factors.empty()) factors.pop_back();
      return text;
    }
    const QRegularExpressionMatch width = percent.match(text);
    if (table) {
      const int shown = width.hasMatch() ? width.captured(2).toInt() : 0;
      factors.push_back(shown > 100 ? shown / 100.0 : 1.0);
      if (shown > 100) text.replace(width.capturedStart(2), width.capturedLength(2), "100");
    } else if (width.hasMatch() && !factors.empty() && factors.back() != 1.0) {
      const int scaled = qRound(width.captured(2).toInt() * factors.back());
      text.replace(width.capturedStart(2), width.capturedLength(2), QString::number(scaled));
    }
    return text;
  });
}

// A browser keeps one root element: a later <html> of a page joined from several documents adds
// nothing to the direction the first gave, where Qt starts a left-to-right part at each. And a
// direction the element's own style gives wins over its dir attribute (the flat tables say
// dir=ltr with direction:rtl); Qt reads only the attribute, and carries it on past the table.
QString OneDirection(const QString& html) {
  constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression htmlTag("<html\\b[^>]*>", kNoCase);
  static const QRegularExpression dirTag("<\\w+\\b[^>]*\\bdir\\s*=[^>]*>", kNoCase);
  static const QRegularExpression dirAttribute("\\bdir\\s*=\\s*['\"]?\\w*['\"]?", kNoCase);
  static const QRegularExpression styled("direction\\s*:\\s*(rtl|ltr)", kNoCase);
  bool first = true;
  const QString rooted = RewriteTags(html, htmlTag, [&first](const QRegularExpressionMatch& tag) {
    const bool keep = first;
    first = false;
    return keep ? tag.captured(0) : QString();
  });
  return RewriteTags(rooted, dirTag, [](const QRegularExpressionMatch& tag) {
    QString text = tag.captured(0);
    const QRegularExpressionMatch style = styled.match(text);
    if (style.hasMatch()) text.replace(dirAttribute, "dir=" + style.captured(1).toLower());
    return text;
  });
}

// Qt draws a paragraph whole for every page it prints on, so a list written as lines broken by
// <br> in one paragraph (a report of thousands of names) prints in time that grows with the
// square of its length. A line of plain text that follows a break or a block and ends with a
// break becomes a block of its own: it looks the same and prints in linear time.
QString LinesAsBlocks(const QString& html) {
  static const QRegularExpression line("(?<=<br>|</div>)([^<]*[^<\\s][^<]*)<br>",
                                       QRegularExpression::CaseInsensitiveOption);
  QString out = html;
  return out.replace(line, "<div>\\1</div>");
}

}  // namespace

QString BrowserCompatible(QString html) {
  html = LinesAsBlocks(OneDirection(CellsRightToLeft(WideTablesFitted(html))));
  constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression nbsp("&nbsp(?!;)");
  html.replace(nbsp, "&nbsp;");
  // A browser reads a font size without a unit as CSS pixels, which print at 3/4 of a point;
  // Qt would drop it and print the text at its default size.
  static const QRegularExpression unitless(
      "(font-size\\s*:\\s*)(\\d+(?:\\.\\d+)?)(?=\\s*(?:[;'\"]|$))", kNoCase);
  html.replace(unitless, "\\1\\2px");
  // A browser stands a table at the start edge of a right-to-left page, the right; Qt puts one
  // that says nothing of its place at the left whatever the direction.
  static const QRegularExpression tableTag("<table\\b(?![^>]*\\balign\\s*=)", kNoCase);
  html.replace(tableTag, "<table align=right");
  static const QRegularExpression rgb("\\brgb\\(", kNoCase);
  static const QRegularExpression divTag("<div\\b[^>]*>", kNoCase);
  static const QRegularExpression bigTag("<(/?)big\\b[^>]*>", kNoCase);
  html.replace(rgb, "rgb(");
  html = RewriteTags(html, divTag, [](const QRegularExpressionMatch& div) {
    return div.captured(0).replace("padding-", "margin-", Qt::CaseInsensitive);
  });
  // A <big> inside one of a size in pixels is a step larger than that size, as in a browser
  // (the title of a title page is <big><big> inside a big of 32 pixels).
  static const QRegularExpression pixels("font-size\\s*:\\s*(\\d+(?:\\.\\d+)?)px", kNoCase);
  struct Open {
    bool span;
    double pixels;  // the size it sets, 0 when not in pixels
  };
  std::vector<Open> open;
  return RewriteTags(html, bigTag, [&open](const QRegularExpressionMatch& big) {
    const bool closing = !big.captured(1).isEmpty();
    if (closing) {
      const bool span = !open.empty() && open.back().span;
      if (!open.empty()) open.pop_back();
      return span ? QStringLiteral("</span>") : big.captured(0);
    }
    QString tag = big.captured(0);
    if (tag.contains("font-size", Qt::CaseInsensitive)) {
      const QRegularExpressionMatch size = pixels.match(tag);
      open.push_back({true, size.hasMatch() ? size.captured(1).toDouble() : 0});
      return tag.replace(1, 3, "span");
    }
    const double outer = open.empty() ? 0 : open.back().pixels;
    if (outer <= 0) {
      open.push_back({false, 0});
      return tag;
    }
    open.push_back({true, outer * 1.2});
    return QString("<span style='font-size:%1px'>").arg(outer * 1.2);
  });
}

namespace {

bool IsPageFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == "html" || suffix == "htm" || suffix == "txt" || suffix.isEmpty();
}

}  // namespace

HtmlView::HtmlView(QWidget* parent, int controlId) : QTextBrowser(parent) {
  if (controlId != 0) setObjectName(QString::number(controlId));
  setLayoutDirection(Qt::RightToLeft);
  QTextOption option = document()->defaultTextOption();
  option.setTextDirection(Qt::RightToLeft);
  document()->setDefaultTextOption(option);
  setFrameShape(QFrame::NoFrame);
  // Links are the program's commands: the view follows them itself, through its rules.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &HtmlView::FollowLink);
}

HtmlView::~HtmlView() = default;

void HtmlView::Navigate(const std::string& path) {
  if (OnBeforeNavigate(path)) return;
  const QUrl url = QUrl::fromLocalFile(ToQ(path));
  // The text browser loads only an address it does not show already.
  if (url == source().adjusted(QUrl::RemoveFragment))
    ReadAgain();
  else
    setSource(url);
}

void HtmlView::Clear() {
  clear();
  document_.clear();
}

void HtmlView::Reload() {
  if (!document_.empty()) ReadAgain();
}

void HtmlView::ReadAgain() {
  const int top = verticalScrollBar()->value();
  reload();
  verticalScrollBar()->setValue(top);
}

void HtmlView::ScrollTo(int position) {
  const qint64 offset = position > 0 ? position
                                     : -static_cast<qint64>(position) *
                                           static_cast<qint64>(document()->size().height());
  verticalScrollBar()->setValue(static_cast<int>(std::min<qint64>(offset, INT_MAX)));
}

QPrinter& HtmlView::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer_->setPageLayout(DefaultPrintLayout());
  }
  return *printer_;
}

// The shown page file is printed piece by piece from the file, as a report of any length is:
// the screen may show only its first part.
PieceSource HtmlView::PrintSource() const {
  return PageFileSource(document_);
}

void HtmlView::Print() {
  if (document_.empty()) return;
  QPrintDialog dialog(&Printer(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  PrintResult result;
  {
    PrintProgressDialog progress(this);
    result = PrintPieces(Printer(), PrintSource(), progress.Callback());
  }
  if (result == PrintResult::Cancelled)
    UI().ShowMessage("", "ההדפסה בוטלה."_he, BoxKind::Plain);
  else if (result == PrintResult::Failed)
    UI().ShowMessage("", "ההדפסה נכשלה: הדוח לא הודפס במלואו."_he, BoxKind::Plain);
}

void HtmlView::PrintPreview() {
  if (document_.empty()) return;
  // The preview draws through the same path as the print, so it shows what the print gives.
  QPrintPreviewDialog preview(&Printer(), this);
  preview.setLayoutDirection(Qt::RightToLeft);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
    PrintProgressDialog progress(this);
    PrintPieces(*printer, PrintSource(), progress.Callback());
  });
  preview.exec();
}

void HtmlView::PageSetup() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

PrintResult HtmlView::PrintToPdf(const QString& path, const PrintProgress& progress, int* pages) {
  if (document_.empty()) return PrintResult::Failed;
  const QPageLayout layout = printer_ ? printer_->pageLayout() : DefaultPrintLayout();
  return PrintPiecesToPdf(path, layout, PrintSource(), progress, pages);
}

void HtmlView::FollowLink(const QUrl& link) {
  const QUrl target = link.isRelative() ? source().resolved(link) : link;
  if (OnBeforeNavigate(AddressOf(target))) return;
  // What the view cannot show (a picture, a web address) goes to the desktop's own program.
  if (target.isLocalFile() && IsPageFile(target.toLocalFile()))
    setSource(target);
  else
    QDesktopServices::openUrl(target);
}

void HtmlView::mousePressEvent(QMouseEvent* event) {
  if (ignoringInput_)
    event->accept();
  else
    QTextBrowser::mousePressEvent(event);
}

void HtmlView::mouseReleaseEvent(QMouseEvent* event) {
  if (ignoringInput_)
    event->accept();
  else
    QTextBrowser::mouseReleaseEvent(event);
}

void HtmlView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (ignoringInput_)
    event->accept();
  else
    QTextBrowser::mouseDoubleClickEvent(event);
}

void HtmlView::keyPressEvent(QKeyEvent* event) {
  // Enter follows the focused link; the keys that only scroll and select stay free.
  const bool follows = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (ignoringInput_ && follows)
    event->accept();
  else
    QTextBrowser::keyPressEvent(event);
}

bool HtmlView::OnBeforeNavigate(const std::string& address) {
  return BeforeNavigate(address, document_) != Navigation::Follow;
}

void HtmlView::OnDocumentComplete(const std::string&) {}

QVariant HtmlView::loadResource(int type, const QUrl& name) {
  // A report of thousands of records is shown by its first part; the print takes it whole.
  const QUrl file = name.isRelative() ? source().resolved(name) : name;
  if (type == QTextDocument::HtmlResource && file.isLocalFile()) {
    ShownPart part;
    if (ReadShownPart(FromQ(file.toLocalFile()), kShownBytes, part))
      return BrowserCompatible(DecodePage(QByteArray::fromStdString(part.html)));
  }
  QVariant data = QTextBrowser::loadResource(type, name);
  if (type == QTextDocument::HtmlResource && data.typeId() == QMetaType::QByteArray)
    return BrowserCompatible(DecodePage(data.toByteArray()));
  return data;
}

void HtmlView::doSetSource(const QUrl& name, QTextDocument::ResourceType type) {
  QTextBrowser::doSetSource(name, type);
  const QUrl shown = source();
  document_ = shown.isLocalFile() ? FromQ(shown.toLocalFile()) : std::string();
  OnDocumentComplete(AddressOf(shown));
}

}  // namespace qv
