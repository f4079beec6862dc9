// The HTML view: shows the pages the program writes into local files (Windows-1255), right to
// left, runs their "#" links as commands instead of following them, and prints them.
#pragma once

#include <QTextBrowser>
#include <memory>
#include <string>

#include "reports/paged_printer.h"

class QPrinter;

namespace qv {

// The program's HTML rewritten where Qt's rich text reads it otherwise than a browser does
// (colours, paddings, <big> with a size, right-to-left table cells, tables wider than the page),
// so that the view and the printed page show what a browser shows.
QString BrowserCompatible(QString html);

class HtmlView : public QTextBrowser {
  Q_OBJECT
 public:
  // controlId, when not 0, becomes the object name, so the page's control can be found by it.
  explicit HtmlView(QWidget* parent = nullptr, int controlId = 0);
  ~HtmlView() override;

  // Shows the local file at path (Windows-1255), through the same rules as a followed link:
  // a path that ends with "!", or names a file that cannot be read, leaves the view as it was.
  // Showing the file already shown reads it again.
  void Navigate(const std::string& path);
  // Shows nothing: the page a view had is no longer valid.
  void Clear();
  // The path of the document shown (Windows-1255), empty when none.
  const std::string& Document() const { return document_; }

  // Reads the shown document again, keeping the scroll position.
  void Reload();
  // position > 0: that many pixels from the top; otherwise -position times the document's
  // height, so 0 is the top and -1 the end.
  void ScrollTo(int position);

  // The platform's print, print preview and page set-up, each asking the user first. The page
  // set-up is kept for the view's later printing. The shown page file prints piece by piece
  // (paged_printer.h), with a progress dialog that can stop it.
  void Print();
  void PrintPreview();
  void PageSetup();
  // Prints the shown page file into a PDF file at path, with the page set-up of the view; Done
  // only when the file holds every page. Cancelled or failed leaves no file under the name.
  PrintResult PrintToPdf(const QString& path, const PrintProgress& progress = {},
                         int* pages = nullptr);

  // Follows link as the user's click does: offered to the link commands, and shown only when
  // no rule keeps the view where it is.
  void FollowLink(const QUrl& link);

  // While set, the view still shows its page as it is (readable, not greyed) but takes no click
  // and no key that would follow a link: a page just replaced must not act on a click meant for
  // the page before it.
  void SetIgnoringInput(bool ignoring) { ignoringInput_ = ignoring; }
  bool IgnoringInput() const { return ignoringInput_; }

 protected:
  // Whether to stay instead of showing address (Windows-1255). The base version applies the
  // program's navigation rules and offers the address to the link commands.
  virtual bool OnBeforeNavigate(const std::string& address);
  // A document has been shown (or shown again).
  virtual void OnDocumentComplete(const std::string& address);

  // Local files load with their declared character set, Windows-1255 unless they say UTF-8.
  QVariant loadResource(int type, const QUrl& name) override;
  void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Reads the current address again, keeping the scroll position.
  void ReadAgain();
  QPrinter& Printer();
  PieceSource PrintSource() const;

  std::string document_;
  std::unique_ptr<QPrinter> printer_;
  bool ignoringInput_ = false;
};

}  // namespace qv
