// The window's progress while a report prints: the pages printed so far and a bar of the
// report's part done, with a cancel button, shown once the printing has run half a second.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <cstdint>

#include "reports/paged_printer.h"

class QWidget;

namespace qv {

class PrintProgressDialog {
 public:
  explicit PrintProgressDialog(QWidget* parent);
  ~PrintProgressDialog();
  PrintProgressDialog(const PrintProgressDialog&) = delete;
  PrintProgressDialog& operator=(const PrintProgressDialog&) = delete;

  // Shows where the printing is and lets the window work; false once the user cancelled.
  bool Update(int pages, int64_t done, int64_t total);
  PrintProgress Callback() {
    return [this](int pages, int64_t done, int64_t total) { return Update(pages, done, total); };
  }
  // The dialog, once it is shown (null before).
  QProgressDialog* Dialog() const { return dialog_; }

 private:
  QWidget* parent_;
  QPointer<QProgressDialog> dialog_;
  QElapsedTimer clock_, sinceEvents_;
};

}  // namespace qv
