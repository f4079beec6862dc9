// The built program folder: the pictures the windows load by name, and the desktop menu entry.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

namespace {

const QString kBin = QString::fromUtf8(QV_BIN_DIR);
constexpr QRgb kKey = 0xFF00FF00;  // pure green: the pixel shows what lies under the picture

enum class Look {
  Icon,   // drawn over a button face or a list row: keyed background, something on it
  Blank,  // nothing at all: every pixel keyed
  Solid,  // stands on its own (button faces, HTML pictures): no keyed pixel anywhere
};

struct Picture {
  const char* name;
  int width, height;
  Look look;
};

int KeyedPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == kKey;
  return n;
}

TEST(ProgramFolder, HoldsEveryPictureTheWindowsLoad) {
  const Picture pictures[] = {
      // toolbar of the main window
      {"kservices-3.bmp", 48, 48, Look::Icon},
      {"user-new-2.bmp", 48, 48, Look::Icon},
      {"text-x-generic-2.bmp", 48, 48, Look::Icon},
      {"refresh.bmp", 48, 48, Look::Icon},
      {"dialog-cancel-7.bmp", 48, 48, Look::Icon},
      {"help-about-2.bmp", 48, 48, Look::Icon},
      {"vcalendar.bmp", 48, 48, Look::Icon},
      {"important_all.bmp", 48, 32, Look::Icon},
      {"important1.bmp", 48, 32, Look::Icon},
      {"important2.bmp", 48, 32, Look::Icon},
      {"appointment-new-2.bmp", 48, 48, Look::Icon},
      {"mishkefet.bmp", 48, 48, Look::Icon},
      {"document-save-all.bmp", 48, 48, Look::Icon},
      {"ExtBackup.bmp", 48, 48, Look::Icon},
      {"printer-5.bmp", 48, 48, Look::Icon},
      // button faces
      {"bg1.bmp", 48, 48, Look::Solid},
      {"bg2.bmp", 48, 48, Look::Solid},
      {"bg3.bmp", 48, 48, Look::Solid},
      {"bg333.bmp", 48, 32, Look::Solid},
      {"bg1_insert.bmp", 48, 48, Look::Solid},
      {"bg2_insert.bmp", 48, 48, Look::Solid},
      {"bg3_insert.bmp", 48, 48, Look::Solid},
      // record form navigation
      {"next.bmp", 48, 48, Look::Icon},
      {"prev.bmp", 48, 48, Look::Icon},
      // list marks and import statuses
      {"EmptyIcon.bmp", 16, 16, Look::Blank},
      {"bookmark-2.bmp", 16, 16, Look::Icon},
      {"warning.bmp", 16, 16, Look::Icon},
      {"ImportEmpty.bmp", 16, 16, Look::Blank},
      {"ImportWarning.bmp", 16, 16, Look::Icon},
      {"ImportError.bmp", 16, 16, Look::Icon},
      {"ImportWarning2.bmp", 16, 16, Look::Icon},
      {"ImportError2.bmp", 16, 16, Look::Icon},
      // HTML pages: preference levels, missing photographs
      {"p1.bmp", 14, 14, Look::Solid},
      {"p2.bmp", 14, 14, Look::Solid},
      {"p3.bmp", 14, 14, Look::Solid},
      {"p4.bmp", 14, 14, Look::Solid},
      {"p5.bmp", 14, 14, Look::Solid},
      {"wp1.bmp", 14, 14, Look::Solid},
      {"wp2.bmp", 14, 14, Look::Solid},
      {"wp3.bmp", 14, 14, Look::Solid},
      {"wp4.bmp", 14, 14, Look::Solid},
      {"wp5.bmp", 14, 14, Look::Solid},
      {"only.bmp", 14, 14, Look::Solid},
      {"MissingPicture1.PNG", 200, 250, Look::Solid},
      {"MissingPicture2.PNG", 200, 250, Look::Solid},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    const QImage image(kBin + "/Pics/" + p.name);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(p.width, p.height));
    const int keyed = KeyedPixels(image), all = p.width * p.height;
    switch (p.look) {
      case Look::Icon:
        // A bitmap keeps no transparency: a corner that came out black or white would frame
        // the icon on every button.
        EXPECT_EQ(image.pixel(0, 0), kKey);
        EXPECT_EQ(image.pixel(p.width - 1, p.height - 1), kKey);
        EXPECT_LT(keyed, all * 9 / 10);
        break;
      case Look::Blank:
        EXPECT_EQ(keyed, all);
        break;
      case Look::Solid:
        EXPECT_EQ(keyed, 0);
        break;
    }
  }
}

TEST(ProgramFolder, DesktopEntryStartsTheBuiltProgramWithItsIcon) {
  QFile file(kBin + "/quorvane.desktop");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QString exec, icon, hebrewName;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith("Exec=")) exec = line.mid(5).remove('"');
    if (line.startsWith("Icon=")) icon = line.mid(5);
    if (line.startsWith("Name[he]=")) hebrewName = line.mid(9);
  }
  EXPECT_TRUE(QFileInfo(exec).isExecutable()) << exec.toStdString();
  EXPECT_EQ(QFileInfo(exec).fileName(), "quorvane");
  const QImage image(icon);
  EXPECT_FALSE(image.isNull()) << icon.toStdString();
  EXPECT_TRUE(image.hasAlphaChannel());
  EXPECT_TRUE(hebrewName.contains(QChar(0x05E9)));  // shin: the name is written in Hebrew
}

}  // namespace

namespace {

// The preference pages name preferences.js; a browser showing one finds both its functions.
TEST(ProgramFolder, ShipsThePreferencePagesScript) {
  QFile script(kBin + "/preferences.js");
  ASSERT_TRUE(script.open(QIODevice::ReadOnly));
  const QByteArray text = script.readAll();
  EXPECT_TRUE(text.contains("function ChangeImage("));
  EXPECT_TRUE(text.contains("function ChangeImages("));
}

}  // namespace
