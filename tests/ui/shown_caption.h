// What a button's caption looks like on the screen: a right-to-left window may mirror arrows
// and move signs to the other end of a caption without Hebrew letters.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <QString>

namespace qv::test {

// Whether button, as its window paints it, looks as it does with its caption replaced by
// expected written left to right (isolated, so that no right-to-left paragraph turns it).
inline bool ShowsAs(QAbstractButton& button, const QString& expected) {
  QWidget* window = button.window();
  const QRect area(button.mapTo(window, QPoint(0, 0)), button.size());
  const QImage shown = window->grab().toImage().copy(area);
  const QString caption = button.text();
  button.setText(QChar(0x2066) + expected + QChar(0x2069));
  const QImage written = window->grab().toImage().copy(area);
  button.setText(caption);
  return !shown.isNull() && shown == written;
}

}  // namespace qv::test
