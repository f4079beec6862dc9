// The program's application-wide set-up.
#include "platform/application_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qv {

void SetUpApplication() {
  QApplication::setLayoutDirection(Qt::RightToLeft);
  QFont font("Liberation Sans");
  font.setPointSize(10);
  QApplication::setFont(font);
  // Hebrew standard buttons (Yes / No / Cancel) come from Qt's own translations.
  static QTranslator* hebrew = nullptr;
  if (!hebrew) {
    hebrew = new QTranslator(qApp);
    if (hebrew->load(QLocale(QLocale::Hebrew), "qtbase", "_",
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(hebrew);
  }
}

}  // namespace qv
