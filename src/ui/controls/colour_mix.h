// Colour arithmetic of the painted controls: integer mixes and gradients made of flat bands, so
// that a button or a tab looks the same at every size and on every screen.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <algorithm>

namespace qv {

// Each channel is a × (100 − p) + b × p, over 100 with integer division; p is held to 0..100.
inline QColor Blend(const QColor& a, const QColor& b, int p) {
  p = std::clamp(p, 0, 100);
  auto mix = [p](int x, int y) { return (x * (100 - p) + y * p) / 100; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Colour of band k of n: top + k / (n − 1) × (bottom − top + 1), kept between the two ends.
inline QColor BandColour(const QColor& top, const QColor& bottom, int k, int n) {
  if (n <= 1) return top;
  auto channel = [k, n](int t, int b) {
    const double v = t + static_cast<double>(k) / (n - 1) * (b - t + 1);
    return static_cast<int>(std::clamp(v, double(std::min(t, b)), double(std::max(t, b))));
  };
  return QColor(channel(top.red(), bottom.red()), channel(top.green(), bottom.green()),
                channel(top.blue(), bottom.blue()));
}

// Fills area with n flat bands from top to bottom. The bands are laid out over gradientHeight
// rows from the area's top (band k covers rows height × k / n to height × (k + 1) / n − 1), so a
// gradient taller than the area never shows its last colours; rows past the area are cut off.
inline void FillBands(QPainter& painter, const QRect& area, const QColor& top, const QColor& bottom,
                      int n, int gradientHeight) {
  for (int k = 0; k < n; ++k) {
    const int from = area.top() + gradientHeight * k / n;
    int to = area.top() + gradientHeight * (k + 1) / n;  // exclusive
    if (k == n - 1) to = std::max(to, area.top() + area.height());
    to = std::min(to, area.top() + area.height());
    if (to <= from) continue;
    painter.fillRect(QRect(area.left(), from, area.width(), to - from),
                     BandColour(top, bottom, k, n));
  }
}

}  // namespace qv
