// The HTML view on Qt's text browser: local pages in their code page, link commands, printing.
#include "controls/html_view.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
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

#include "program/page_links.h"
#include "qt_text.h"

namespace qv {
namespace {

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
QString BrowserCompatible(QString html) {
  constexpr auto kNoCase = QRegularExpression::CaseInsensitiveOption;
  static const QRegularExpression nbsp("&nbsp(?!;)");
  html.replace(nbsp, "&nbsp;");
  static const QRegularExpression rgb("\\brgb\\(", kNoCase);
  static const QRegularExpression divTag("<div\\b[^>]*>", kNoCase);
  static const QRegularExpression bigTag("<(/?)big\\b[^>]*>", kNoCase);
  html.replace(rgb, "rgb(");
  html = RewriteTags(html, divTag, [](const QRegularExpressionMatch& div) {
    return div.captured(0).replace("padding-", "margin-", Qt::CaseInsensitive);
  });
  std::vector<bool> open;  // per open <big>: whether it became a <span>
  return RewriteTags(html, bigTag, [&open](const QRegularExpressionMatch& big) {
    const bool closing = !big.captured(1).isEmpty();
    bool styled = false;
    if (!closing) {
      styled = big.captured(0).contains("font-size", Qt::CaseInsensitive);
      open.push_back(styled);
    } else if (!open.empty()) {
      styled = open.back();
      open.pop_back();
    }
    return styled ? big.captured(0).replace(closing ? 2 : 1, 3, "span") : big.captured(0);
  });
}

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
  if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  return *printer_;
}

void HtmlView::Print() {
  QPrintDialog dialog(&Printer(), this);
  if (dialog.exec() == QDialog::Accepted) print(&Printer());
}

void HtmlView::PrintPreview() {
  QPrintPreviewDialog preview(&Printer(), this);
  connect(&preview, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { print(printer); });
  preview.exec();
}

void HtmlView::PageSetup() {
  QPageSetupDialog dialog(&Printer(), this);
  dialog.exec();
}

bool HtmlView::PrintToPdf(const QString& path) {
  QPrinter pdf(QPrinter::HighResolution);
  if (printer_) pdf.setPageLayout(printer_->pageLayout());
  pdf.setOutputFormat(QPrinter::PdfFormat);
  pdf.setOutputFileName(path);
  QFile::remove(path);
  print(&pdf);
  return QFileInfo(path).size() > 0;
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

bool HtmlView::OnBeforeNavigate(const std::string& address) {
  return BeforeNavigate(address, document_) != Navigation::Follow;
}

void HtmlView::OnDocumentComplete(const std::string&) {}

QVariant HtmlView::loadResource(int type, const QUrl& name) {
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
