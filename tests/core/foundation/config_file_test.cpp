// Reading, looking up, writing and locking configuration files.
#include "foundation/config_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "foundation/text_codec.h"
#include "test_support.h"

namespace qv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

ConfigFile LoadText(const TempDir& dir, const std::string& text) {
  WriteFile(dir / "c.txt", text);
  ConfigFile cfg;
  EXPECT_TRUE(cfg.Load(dir / "c.txt"));
  return cfg;
}

TEST(ConfigFile, ValuesCommentsAndQuotes) {
  TempDir dir;
  const ConfigFile cfg = LoadText(dir,
                                  "[S]\r\n"
                                  "Plain=value   // a note\r\n"
                                  "Url=http://example.com/x\r\n"
                                  "Cut=abc //rest\r\n"
                                  "Quoted=\"  inner  blanks \" trailing ignored\r\n"
                                  "Unquoted=   loose   \r\n"
                                  "Open=\"no closing\r\n"
                                  "Empty=\r\n"
                                  "Spaced =1\r\n"
                                  "//Off=1\r\n"
                                  "Hebrew=\xF9\xEC\xE5\xED\r\n");
  struct Case {
    const char* key;
    std::optional<std::string> value;
  };
  const Case cases[] = {{"plain", "value"},    {"URL", "http://example.com/x"},
                        {"Cut", "abc"},        {"Quoted", "  inner  blanks "},
                        {"Unquoted", "loose"}, {"Open", "\"no closing"},
                        {"Empty", ""},         {"Spaced", std::nullopt},
                        {"Spaced ", "1"},      {"Off", std::nullopt},
                        {"//Off", "1"},        {"Hebrew", "\xF9\xEC\xE5\xED"}};
  for (const Case& c : cases) EXPECT_EQ(cfg.Find("s", c.key), c.value) << c.key;
  EXPECT_EQ(cfg.Sections()[1].entries[0].comment, "a note");
  EXPECT_EQ(cfg.Sections()[1].entries[2].comment, "rest");
}

TEST(ConfigFile, NumbersRectanglesAndDefaults) {
  TempDir dir;
  const ConfigFile cfg = LoadText(
      dir, "[N]\nHex=0x1F\nNeg=-12\nMixed=42abc\nEmpty=\nThree=1,2,3\nFour=1,2,3,4\nNoHex=0xZZ\n");
  EXPECT_EQ(cfg.GetInt("N", "Hex"), 31);
  EXPECT_EQ(cfg.GetInt("N", "Neg"), -12);
  EXPECT_EQ(cfg.GetInt("N", "Mixed"), 42);
  EXPECT_EQ(cfg.GetInt("N", "Empty", "5"), 5);
  EXPECT_EQ(cfg.GetString("N", "Empty", "5"), "");
  EXPECT_EQ(cfg.GetInt("N", "Missing", "100"), 100);
  EXPECT_EQ(cfg.GetInt("Nope", "Missing"), 0);
  EXPECT_EQ(cfg.GetInt("N", "NoHex"), 0);
  EXPECT_EQ(cfg.GetRect("N", "Three"), (Rect{0, 0, 0, 0}));
  EXPECT_EQ(cfg.GetRect("N", "Four"), (Rect{1, 2, 3, 4}));
  EXPECT_EQ(cfg.GetRect("N", "Missing", "5,6,7,8"), (Rect{5, 6, 7, 8}));
}

TEST(ConfigFile, FirstKeyWinsAndRepeatedSectionsMerge) {
  TempDir dir;
  ConfigFile cfg = LoadText(dir,
                            "prologue line\n"
                            "[A]\nk=1\nK=2\n[B]\nx=1\n[a]\nj=3\n[a]\n");
  EXPECT_EQ(cfg.GetString("A", "k"), "1");
  EXPECT_EQ(cfg.GetString("A", "j"), "3");
  EXPECT_FALSE(cfg.Find("", "prologue line"));
  ASSERT_TRUE(cfg.Write(dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "\r\n[A]\r\nk=1\r\nj=3\r\n\r\n[B]\r\nx=1\r\n");
}

TEST(ConfigFile, WriteKeepsQuotesCommentsAndDisabledKeys) {
  TempDir dir;
  ConfigFile cfg =
      LoadText(dir, "[S] rest\n  // heading\nA=v   // note\nQ=\" x \"\n//Off=1\n\n[T]\n");
  cfg.SetString("S", "Q", "y");
  cfg.SetInt("T", "n", 7, "added");
  cfg.SetString("New", "k", "v");
  ASSERT_TRUE(cfg.Write(dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"),
            "\r\n[S] rest\r\n// heading\r\nA=v\t\t// note\r\nQ=\"y\"\r\n//Off=1\r\n"
            "\r\n[T]\r\nn=7\t\t// added\r\n\r\n[New]\r\nk=v\r\n");
  ConfigFile again;
  ASSERT_TRUE(again.Load(dir / "out.txt"));
  EXPECT_EQ(again.GetString("S", "Q"), "y");
}

TEST(ConfigFile, EmptyAndMissingFiles) {
  TempDir dir;
  ConfigFile cfg = LoadText(dir, "// only comments\nno sections here\n");
  ASSERT_TRUE(cfg.Write(dir / "out.txt"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "");
  EXPECT_FALSE(cfg.Load(dir / "missing.txt"));
  EXPECT_TRUE(cfg.FileName().empty());
  EXPECT_FALSE(cfg.Load(""));
  EXPECT_FALSE(cfg.Write(dir / "no/such/folder/out.txt"));
}

TEST(ConfigFile, LockUnlockRestoresEveryByte) {
  TempDir dir;
  const std::string original = std::string("[General]\r\nProjectName=") +
                               std::string("שידוכים"_he) +
                               "   // name\r\n\r\n  // comment\r\n[View_0]\nName=\"a b\"\r\nLast=1";
  WriteFile(dir / "c.txt", original);
  ASSERT_TRUE(ConfigFile::LockFile(dir / "c.txt", false, kMainConfigLockKey));
  const std::string locked = ReadFile(dir / "c.txt");
  EXPECT_EQ(locked.find("ProjectName"), std::string::npos);
  EXPECT_EQ(locked.find("General"), std::string::npos);
  for (std::size_t pos = 0; pos < locked.size();) {
    EXPECT_EQ(locked.substr(pos, 2), "$#") << "line at " << pos;
    const std::size_t end = locked.find('\n', pos);
    pos = end == std::string::npos ? locked.size() : end + 1;
  }

  ConfigFile plain, fromLocked;
  plain.SetLockKey(kMainConfigLockKey);
  fromLocked.SetLockKey(kMainConfigLockKey);
  WriteFile(dir / "plain.txt", original);
  ASSERT_TRUE(plain.Load(dir / "plain.txt"));
  ASSERT_TRUE(fromLocked.Load(dir / "c.txt"));
  EXPECT_EQ(fromLocked.GetString("general", "projectname"),
            plain.GetString("General", "ProjectName"));
  EXPECT_EQ(fromLocked.GetString("View_0", "Name"), "a b");

  ASSERT_TRUE(ConfigFile::LockFile(dir / "c.txt", true, kMainConfigLockKey));
  EXPECT_EQ(ReadFile(dir / "c.txt"), original);
}

// A configuration a modern editor saved as UTF-8, with or without the byte-order mark, reads
// as the Windows-1255 one does (the mark must not hide the first section) and is written back
// in the encoding it came in.
TEST(ConfigFile, Utf8FilesReadLikeWindows1255AndAreWrittenBackAsUtf8) {
  TempDir dir;
  const std::string text = "[General]\r\nProjectName=" + std::string("שידוכים"_he) + "   // " +
                           std::string("הערה"_he) + "\r\nViewsSize=2\r\n[" +
                           std::string("טבלה"_he) + "]\r\n" + std::string("שם"_he) + "=\"" +
                           std::string("א ב"_he) + "\"\r\n";
  const std::string utf8 = Cp1255ToUtf8(text);
  ASSERT_NE(utf8, text);
  ConfigFile reference = LoadText(dir, text);
  ASSERT_TRUE(reference.SetString("General", "Added", "ש"_he));
  ASSERT_TRUE(reference.Write(dir / "reference.txt"));
  const std::string written = ReadFile(dir / "reference.txt");

  const struct {
    std::string bytes;
    FileEncoding encoding;
    std::string mark;
  } cases[] = {
      {text, FileEncoding::Windows1255, ""},
      {utf8, FileEncoding::Utf8, ""},
      {"\xEF\xBB\xBF" + utf8, FileEncoding::Utf8WithBom, "\xEF\xBB\xBF"},
  };
  for (const auto& c : cases) {
    ConfigFile cfg = LoadText(dir, c.bytes);
    EXPECT_EQ(cfg.Encoding(), c.encoding);
    ASSERT_EQ(cfg.Sections().size(), reference.Sections().size());
    EXPECT_EQ(cfg.GetString("General", "ProjectName"), "שידוכים"_he);
    EXPECT_EQ(cfg.GetInt("General", "ViewsSize"), 2);
    EXPECT_EQ(cfg.GetString("טבלה"_he, "שם"_he), "א ב"_he);
    ASSERT_TRUE(cfg.SetString("General", "Added", "ש"_he));
    ASSERT_TRUE(cfg.Write(dir / "out.txt"));
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_EQ(out,
              c.encoding == FileEncoding::Windows1255 ? written : c.mark + Cp1255ToUtf8(written));
  }
  // ASCII alone reads the same either way and stays as it is.
  EXPECT_EQ(LoadText(dir, "[S]\r\nk=v\r\n").Encoding(), FileEncoding::Windows1255);
}

TEST(ConfigFile, LockedUtf8FilesLoadAndUnlockToTheSameBytes) {
  TempDir dir;
  const std::string original =
      "\xEF\xBB\xBF[General]\r\nProjectName=שידוכים\r\n[View_0]\r\nName=שם\r\n";
  for (const std::string& bytes : {original, original.substr(3)}) {
    WriteFile(dir / "c.txt", bytes);
    ASSERT_TRUE(ConfigFile::LockFile(dir / "c.txt", false, kMainConfigLockKey));
    const std::string locked = ReadFile(dir / "c.txt");
    EXPECT_EQ(locked.find("General"), std::string::npos);
    EXPECT_EQ(locked.starts_with("\xEF\xBB\xBF"), bytes.starts_with("\xEF\xBB\xBF"));
    ConfigFile cfg;
    cfg.SetLockKey(kMainConfigLockKey);
    ASSERT_TRUE(cfg.Load(dir / "c.txt"));
    EXPECT_EQ(cfg.GetString("General", "ProjectName"), "שידוכים"_he);
    EXPECT_EQ(cfg.GetString("View_0", "Name"), "שם"_he);
    ASSERT_TRUE(ConfigFile::LockFile(dir / "c.txt", true, kMainConfigLockKey));
    EXPECT_EQ(ReadFile(dir / "c.txt"), bytes);
  }
}

TEST(ConfigFile, HalfLockedFileReadsLikeThePlainOne) {
  TempDir dir;
  const std::string line = "Key=value with blanks";
  const std::string mixed =
      "[S]\r\n$#" + ConfigFile::Scramble(line, false, kMainConfigLockKey) + "\r\nOther=2\r\n";
  ConfigFile cfg;
  cfg.SetLockKey(kMainConfigLockKey);
  WriteFile(dir / "c.txt", mixed);
  ASSERT_TRUE(cfg.Load(dir / "c.txt"));
  EXPECT_EQ(cfg.GetString("S", "Key"), "value with blanks");
  EXPECT_EQ(cfg.GetInt("S", "Other"), 2);
  EXPECT_FALSE(ConfigFile::LockFile(dir / "missing.txt", false, 1));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(AtomicWrite, KeepsPermissionsAndLeavesReadOnlyFilesAlone) {
  test::TempDir dir;
  const std::string path = dir / "settings.cfg";
  test::WriteFile(path, "old");
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ConfigFile cfg;
  cfg.SetString("S", "k", "v");
  ASSERT_TRUE(cfg.Write(path));
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  std::filesystem::create_symlink(path, dir / "link.cfg");
  cfg.SetString("S", "k", "through the link");
  ASSERT_TRUE(cfg.Write(dir / "link.cfg"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.cfg"));
  EXPECT_NE(test::ReadFile(path).find("through the link"), std::string::npos);

  if (geteuid() != 0) {  // root may write anything
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_FALSE(cfg.Write(path));
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            2)
      << "no temporary file is left behind";
}

}  // namespace
}  // namespace qv
