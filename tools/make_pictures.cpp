// Build tool: makes the pictures of the program folder's Pics. Toolbar, navigation and list icons
// are converted from a free icon theme (Oxygen, LGPL-3+); badges, button skins, preference level
// marks, the missing-person pictures and the application icon are drawn here.
//
// Bitmaps (.bmp) hold no alpha, so every icon that is drawn over something else comes on the key
// colour pure green RGB(0,255,0): the image button keeps its background under those pixels, and
// an image list masks them. Edge pixels that are partly transparent are mixed beforehand with the
// colour the icon will stand on, so they show no fringe. Pictures shown in HTML pages stand on
// white and carry no key.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

namespace {

const QColor kKey(0, 255, 0);
const QColor kWindow(220, 231, 245);  // the main window's background, seen past rounded corners

QString themeDir;
bool failed = false;

// An icon of the theme as ARGB at size x size, taken from the nearest larger size the theme has
// so that it is scaled down, never up. A missing icon becomes a plain stand-in and a warning, so
// a machine without the theme still builds.
QImage ThemeIcon(const QString& name, int size) {
  const std::vector<int> sizes =
      size <= 16 ? std::vector<int>{16, 22, 32, 48} : std::vector<int>{64, 128, 48, 256, 32};
  for (const int s : sizes) {
    QImage icon(QString("%1/%2x%2/%3.png").arg(themeDir).arg(s).arg(name));
    if (icon.isNull()) continue;
    icon = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return s == size ? icon
                     : icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  std::fprintf(stderr, "qv-pictures: warning: icon %s not found under %s; drawing a stand-in\n",
               qPrintable(name), qPrintable(themeDir));
  QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 110, 140), 1));
  p.setBrush(QColor(180, 195, 215));
  p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), size / 6.0, size / 6.0);
  return icon;
}

// Flattens an ARGB picture for a bitmap file: clear pixels become the key, the rest are mixed
// with matte by their opacity. A picture pixel never comes out as the key by chance.
QImage Keyed(const QImage& picture, const QColor& matte) {
  const QImage src = picture.convertToFormat(QImage::Format_ARGB32);
  QImage out(src.size(), QImage::Format_RGB32);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < src.width(); ++x) {
      const QRgb c = src.pixel(x, y);
      const int a = qAlpha(c);
      if (a < 48) {
        out.setPixel(x, y, kKey.rgb());
        continue;
      }
      const auto mix = [a](int s, int m) { return (s * a + m * (255 - a) + 127) / 255; };
      QRgb v = qRgb(mix(qRed(c), matte.red()), mix(qGreen(c), matte.green()),
                    mix(qBlue(c), matte.blue()));
      if (v == kKey.rgb()) v = qRgb(0, 254, 0);
      out.setPixel(x, y, v);
    }
  return out;
}

// A transparent canvas of width x height with the icon in its middle.
QImage Centred(const QImage& icon, int width, int height) {
  QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  QPainter p(&canvas);
  p.drawImage((width - icon.width()) / 2, (height - icon.height()) / 2, icon);
  return canvas;
}

QImage Transparent(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

QColor Blend(const QColor& a, const QColor& b, int percent) {
  const auto mix = [percent](int x, int y) { return (x * (100 - percent) + y * percent) / 100; };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// A button face: vertical gradient, a light line under the top edge, a 1-pixel border with
// rounded corners; the corners show the window colour.
QImage Skin(int width, int height, const QColor& top, const QColor& bottom, const QColor& border,
            qreal radius) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWindow);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient face(0, 0, 0, height);
  face.setColorAt(0, top);
  face.setColorAt(1, bottom);
  const QRectF frame(0.5, 0.5, width - 1, height - 1);
  p.setPen(QPen(border, 1));
  p.setBrush(face);
  p.drawRoundedRect(frame, radius, radius);
  p.setPen(QPen(QColor(255, 255, 255, 150), 1));
  p.drawLine(QPointF(radius, 1.5), QPointF(width - radius, 1.5));
  return image;
}

// The importance filter badge: a coloured pill with its label in white.
QImage Badge(const QString& label, const QColor& colour, int pixelSize) {
  QImage image = Transparent(48, 32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const QRectF pill(4.5, 5.5, 39, 21);
  QLinearGradient fill(0, pill.top(), 0, pill.bottom());
  fill.setColorAt(0, Blend(colour, Qt::white, 35));
  fill.setColorAt(1, colour);
  p.setPen(QPen(Blend(colour, Qt::black, 35), 1));
  p.setBrush(fill);
  p.drawRoundedRect(pill, 10.5, 10.5);
  QFont font("Liberation Sans");
  font.setBold(true);
  font.setPixelSize(pixelSize);
  p.setFont(font);
  p.setPen(QColor(0, 0, 0, 90));
  p.drawText(pill.translated(0, 1), Qt::AlignCenter, label);
  p.setPen(Qt::white);
  p.drawText(pill, Qt::AlignCenter, label);
  return image;
}

// A small green tick in the lower corner: the status was seen and accepted.
QImage Acknowledged(const QImage& icon) {
  QImage image = Transparent(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(0.45);
  p.drawImage(0, 0, icon);
  p.setOpacity(1);
  QPainterPath tick;
  tick.moveTo(6.5, 10.5);
  tick.lineTo(9.5, 13.5);
  tick.lineTo(15, 7);
  p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  p.setPen(QPen(QColor(40, 140, 40), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(tick);
  return image;
}

// A preference level mark, 14 pixels: filled with the level colour, or, for the all-the-rest
// option, striped with it.
QImage LevelMark(const QColor& colour, bool rest) {
  QImage image(14, 14, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  if (rest) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(1, 1, 12, 12);
    p.setPen(QPen(colour, 2));
    for (int x = -14; x < 28; x += 4) p.drawLine(x, 14, x + 14, 0);
    p.setClipping(false);
    p.setRenderHint(QPainter::Antialiasing, false);
  } else {
    p.fillRect(1, 1, 12, 12, colour);
    p.fillRect(2, 2, 10, 1, Blend(colour, Qt::white, 45));
  }
  p.setPen(Blend(colour, Qt::black, 40));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, 13, 13);
  return image;
}

// A group whose every option is blocked: a red mark with an exclamation.
QImage OnlyMark() {
  QImage image(14, 14, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.fillRect(0, 0, 14, 14, QColor(204, 0, 0));
  p.fillRect(6, 2, 2, 7, Qt::white);
  p.fillRect(6, 10, 2, 2, Qt::white);
  return image;
}

// Stands in for a person's photograph: a silhouette, with long hair for a woman.
QImage MissingPerson(const QColor& colour, bool woman) {
  const int w = 200, h = 250;
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient back(0, 0, 0, h);
  back.setColorAt(0, Blend(colour, Qt::white, 88));
  back.setColorAt(1, Blend(colour, Qt::white, 72));
  p.fillRect(0, 0, w, h, back);
  p.setPen(Qt::NoPen);
  const QColor figure = Blend(colour, Qt::white, 25);
  if (woman) {
    p.setBrush(Blend(colour, Qt::black, 10));
    QPainterPath hair;
    hair.addRoundedRect(QRectF(48, 42, 104, 140), 50, 50);
    p.drawPath(hair);
  }
  p.setBrush(figure);
  QPainterPath body;
  body.moveTo(20, h);
  body.cubicTo(20, 180, 60, 168, 100, 168);
  body.cubicTo(140, 168, 180, 180, 180, h);
  body.closeSubpath();
  p.drawPath(body);
  p.drawRect(QRectF(86, 130, 28, 44));
  p.drawEllipse(QPointF(100, 100), 40, 46);
  p.setPen(QPen(Blend(colour, Qt::white, 40), 2));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(1, 1, w - 2, h - 2));
  return image;
}

// The application icon: two rings linked, on a blue tile.
QImage ApplicationIcon(int size) {
  QImage image = Transparent(size, size);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal s = size / 256.0;
  p.scale(s, s);
  QLinearGradient tile(0, 0, 0, 256);
  tile.setColorAt(0, QColor(92, 140, 218));
  tile.setColorAt(1, QColor(40, 76, 160));
  p.setPen(QPen(QColor(30, 56, 120), 4));
  p.setBrush(tile);
  p.drawRoundedRect(QRectF(10, 10, 236, 236), 44, 44);
  QLinearGradient gold(0, 60, 0, 200);
  gold.setColorAt(0, QColor(255, 230, 140));
  gold.setColorAt(0.5, QColor(249, 204, 56));
  gold.setColorAt(1, QColor(196, 140, 20));
  const QPointF left(100, 134), right(156, 134);
  const qreal radius = 52;
  const auto ring = [&](QPointF centre) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(120, 80, 10), 22));
    p.drawEllipse(centre, radius, radius);
    p.setPen(QPen(QBrush(gold), 16));
    p.drawEllipse(centre, radius, radius);
  };
  ring(left);
  ring(right);
  // The left ring passes over the right one at the upper crossing and under it at the lower,
  // so they read as linked. The line through the centres crosses no overlap: no seam.
  p.setClipRect(QRectF(0, 0, 256, left.y()));
  ring(left);
  return image;
}

void Save(const QImage& image, const QString& path) {
  const bool bitmap = path.endsWith(".bmp", Qt::CaseInsensitive);
  if (!image.save(path, bitmap ? "BMP" : "PNG")) {
    std::fprintf(stderr, "qv-pictures: cannot write %s\n", qPrintable(path));
    failed = true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv-pictures ICON_THEME_DIR OUTPUT_DIR\n");
    return 2;
  }
  // Text is drawn into some pictures, which needs the fonts of a GUI application, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  themeDir = QString::fromLocal8Bit(argv[1]);
  const QDir out(QString::fromLocal8Bit(argv[2]));
  if (!out.mkpath(".")) {
    std::fprintf(stderr, "qv-pictures: cannot create %s\n", argv[2]);
    return 1;
  }
  const auto at = [&](const QString& name) { return out.filePath(name); };

  // Button skins: normal, hover and pressed faces. The toolbar's icons are flattened on the
  // middle of the normal face; the record form's buttons have a green family of their own.
  const QColor skinTop(252, 253, 255), skinBottom(222, 231, 245);
  Save(Skin(48, 48, skinTop, skinBottom, QColor(160, 183, 216), 5), at("bg1.bmp"));
  Save(Skin(48, 48, Qt::white, QColor(200, 223, 252), QColor(82, 137, 210), 5), at("bg2.bmp"));
  Save(Skin(48, 48, QColor(190, 210, 238), QColor(232, 240, 252), QColor(60, 104, 176), 5),
       at("bg3.bmp"));
  Save(Skin(48, 32, QColor(248, 249, 252), QColor(212, 221, 236), QColor(140, 160, 196), 8),
       at("bg333.bmp"));
  Save(Skin(48, 48, QColor(250, 255, 250), QColor(220, 240, 223), QColor(146, 194, 152), 5),
       at("bg1_insert.bmp"));
  Save(Skin(48, 48, Qt::white, QColor(198, 240, 204), QColor(76, 158, 88), 5),
       at("bg2_insert.bmp"));
  Save(Skin(48, 48, QColor(188, 228, 195), QColor(230, 246, 232), QColor(56, 128, 68), 5),
       at("bg3_insert.bmp"));
  const QColor toolbarMatte = Blend(skinTop, skinBottom, 50);

  // Toolbar and record-form navigation icons, 48 pixels with the icon at 40. The names are the
  // ones the windows load; each icon is chosen for what its button does.
  struct ThemePicture {
    const char* file;
    const char* icon;
  };
  const ThemePicture buttons[] = {
      {"kservices-3.bmp", "categories/preferences-system"},  // maintenance
      {"user-new-2.bmp", "actions/list-add-user"},           // new record
      {"text-x-generic-2.bmp", "actions/document-edit"},     // edit record
      {"refresh.bmp", "actions/view-refresh"},
      {"dialog-cancel-7.bmp", "actions/edit-delete"},          // delete the marked rows
      {"help-about-2.bmp", "actions/rating"},                  // starred rows first
      {"vcalendar.bmp", "actions/view-pim-calendar"},          // Gregorian dates
      {"appointment-new-2.bmp", "apps/kalarm"},                // alarms only
      {"mishkefet.bmp", "actions/edit-find"},                  // binoculars
      {"document-save-all.bmp", "actions/document-save-all"},  // full backup
      {"ExtBackup.bmp", "devices/drive-removable-media-usb-pendrive"},
      {"printer-5.bmp", "actions/document-print"},
      // The form reads right to left: the next record is to the left.
      {"next.bmp", "actions/go-previous"},
      {"prev.bmp", "actions/go-next"},
  };
  for (const ThemePicture& b : buttons)
    Save(Keyed(Centred(ThemeIcon(b.icon, 40), 48, 48), toolbarMatte), at(b.file));

  const QColor bg333Matte(230, 235, 244);
  Save(Keyed(Badge(QString::fromUtf8("הכל"), QColor(52, 101, 164), 14), bg333Matte),
       at("important_all.bmp"));
  Save(Keyed(Badge("1", QColor(62, 145, 40), 17), bg333Matte), at("important1.bmp"));
  Save(Keyed(Badge("2", QColor(200, 40, 40), 17), bg333Matte), at("important2.bmp"));

  // List images, 16 pixels on the white list.
  const QImage warning = ThemeIcon("status/dialog-warning", 16);
  const QImage error = ThemeIcon("status/dialog-error", 16);
  Save(Keyed(Transparent(16, 16), Qt::white), at("EmptyIcon.bmp"));
  Save(Keyed(ThemeIcon("actions/rating", 16), Qt::white), at("bookmark-2.bmp"));
  Save(Keyed(warning, Qt::white), at("warning.bmp"));
  Save(Keyed(Transparent(16, 16), Qt::white), at("ImportEmpty.bmp"));
  Save(Keyed(warning, Qt::white), at("ImportWarning.bmp"));
  Save(Keyed(error, Qt::white), at("ImportError.bmp"));
  Save(Keyed(Acknowledged(warning), Qt::white), at("ImportWarning2.bmp"));
  Save(Keyed(Acknowledged(error), Qt::white), at("ImportError2.bmp"));

  // Preference level marks, by file number: blocked, reservation, neutral, preferred, strongly
  // preferred.
  const QColor levels[] = {
      {228, 57, 57}, {230, 182, 182}, {193, 220, 241}, {249, 204, 56}, {80, 179, 55}};
  for (int i = 0; i < 5; ++i) {
    Save(LevelMark(levels[i], false), at(QString("p%1.bmp").arg(i + 1)));
    Save(LevelMark(levels[i], true), at(QString("wp%1.bmp").arg(i + 1)));
  }
  Save(OnlyMark(), at("only.bmp"));

  Save(MissingPerson(QColor(122, 161, 206), false), at("MissingPicture1.PNG"));
  Save(MissingPerson(QColor(154, 107, 157), true), at("MissingPicture2.PNG"));
  // Last: the build takes this file as the sign that the whole folder is made.
  Save(ApplicationIcon(256), at("quorvane.png"));
  return failed ? 1 : 0;
}
