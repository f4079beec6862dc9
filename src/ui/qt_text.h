// The one Windows-1255 <-> QString pair of the Qt edge.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "foundation/text_codec.h"

namespace qv {

inline QString ToQ(std::string_view cp1255) {
  return QString::fromStdString(Cp1255ToUtf8(cp1255));
}
// Keeps a left-to-right text (a path, a file name) in its own order inside right-to-left text.
inline QString Ltr(const QString& text) {
  return QChar(0x2066) + text + QChar(0x2069);
}
inline std::string FromQ(const QString& text) {
  return Utf8ToCp1255(text.toStdString());
}

}  // namespace qv
