// What `cmake --install` (and so the Debian package) lays out: the programs in bin, the program
// folder in share/quorvane where they find it from any folder, the menu entry and its icon.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace {

const QString kBin = QString::fromUtf8(QV_BIN_DIR);

// Runs program with arguments in folder and a fresh home; its standard output, empty on failure.
QString RunIn(const QString& program, const QStringList& arguments, const QString& folder) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", folder + "/home");
  environment.remove("XDG_CONFIG_HOME");
  process.setProcessEnvironment(environment);
  process.setWorkingDirectory(folder);
  process.start(program, arguments);
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The value of key in the desktop entry at path.
QString EntryValue(const QString& path, const QString& key) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    if (line.startsWith(key + "=")) return line.mid(key.size() + 1);
  }
  return {};
}

TEST(InstalledLayout, ProgramsFindTheirFolderAndTheMenuEntryNamesInstalledFiles) {
  QTemporaryDir dir;
  const QString prefix = dir.path() + "/usr";
  QProcess install;
  install.start("cmake", {"--install", kBin + "/..", "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(120000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  // The program folder as the build makes it (what else a developer leaves in bin/ stays out).
  QStringList shipped = {"QuorvaneConfig.txt", "preferences.js", "tips.txt"};
  const QDir bin(kBin);
  for (const char* folder : {"Pics", "html"})
    for (QDirIterator it(kBin + "/" + folder, QDir::Files); it.hasNext();)
      shipped << bin.relativeFilePath(it.next());
  EXPECT_GT(shipped.size(), 40);
  for (const QString& name : shipped)
    EXPECT_TRUE(QFile::exists(prefix + "/share/quorvane/" + name)) << name.toStdString();

  QDir(dir.path()).mkpath("elsewhere/home");
  const QString elsewhere = dir.path() + "/elsewhere";
  EXPECT_EQ(RunIn(prefix + "/bin/quorvane-cli", {"--version"}, elsewhere),
            RunIn(kBin + "/quorvane-cli", {"--version"}, elsewhere));
  // The tables of the shipped configuration: the tool read it from share/quorvane.
  const QString tables =
      RunIn(prefix + "/bin/quorvane-cli", {"--data-dir", "data", "tables"}, elsewhere);
  EXPECT_TRUE(tables.contains("woman")) << tables.toStdString();

  const QString entry = prefix + "/share/applications/quorvane.desktop";
  const QString exec = EntryValue(entry, "Exec"), icon = EntryValue(entry, "Icon");
  EXPECT_EQ(exec, "quorvane");
  EXPECT_TRUE(QFileInfo(prefix + "/bin/" + exec).isExecutable());
  const QImage image(prefix + "/share/icons/hicolor/256x256/apps/" + icon + ".png");
  EXPECT_EQ(image.size(), QSize(256, 256));
}

}  // namespace
