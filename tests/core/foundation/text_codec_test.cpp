// Windows-1255 conversions: every defined byte round-trips; the stored form of the letters.
#include "foundation/text_codec.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "foundation/dbase.h"
#include "test_support.h"

namespace qv {
namespace {

TEST(TextCodec, EveryDefinedHighByteRoundTripsThroughUtf8AndStorage) {
  int defined = 0;
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (!kCp1255High[b - 0x80]) continue;
    ++defined;
    const std::string one(1, static_cast<char>(b));
    const std::string utf8 = Cp1255ToUtf8(one);
    EXPECT_NE(utf8, "?") << std::hex << b;
    EXPECT_EQ(Utf8ToCp1255(utf8), one) << std::hex << b;
    EXPECT_EQ(FromStorageText(ToStorageText(one)), one) << std::hex << b;
    EXPECT_EQ(ToStorageText(one), utf8) << "stored form is plain UTF-8, byte " << std::hex << b;
  }
  EXPECT_EQ(defined, 105);
}

TEST(TextCodec, HebrewLettersAreStoredAsTwoBytesEach) {
  const std::string shalom = std::string("שלום"_he);
  ASSERT_EQ(shalom, "\xF9\xEC\xE5\xED");
  EXPECT_EQ(ToStorageText(shalom), "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  EXPECT_EQ(FromStorageText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"), shalom);
  EXPECT_EQ(ToStorageText("abc 123"), "abc 123");
}

TEST(TextCodec, UnknownCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToCp1255("caf\xC3\xA9"), "caf?");  // é has no Windows-1255 form
  EXPECT_EQ(Utf8ToCp1255("a\xFF"
                         "b"),
            "a?b");                                   // malformed UTF-8
  EXPECT_EQ(Cp1255ToUtf8("\x81"), "?");               // undefined byte
  EXPECT_EQ(FromStorageText("caf\xC3\xA9"), "caf?");  // UTF-8 written by another tool
}

TEST(TextCodec, RawBytesOfOlderFilesAreKept) {
  // A geresh written raw before an ASCII letter, and a raw shekel sign.
  EXPECT_EQ(FromStorageText("\xD7\x92\xD7"
                            "a\xA4"),
            "\xE2\xD7"
            "a\xA4");
}

TEST(TextCodec, TheDirectionMarksOfOlderFilesReadBackAsTheirBytes) {
  // The earlier conversion wrote every byte 0xE0..0xFF as D7 and the byte minus 0x50; for
  // 0xFB..0xFF that is D7 AB..D7 AF, code points of no letter.
  const std::pair<const char*, const char*> cases[] = {
      {"\xD7\xAB", "\xFB"},
      {"\xD7\xAC", "\xFC"},
      {"\xD7\xADx", "\xFDx"},
      {"\xD7\xAEx", "\xFEx"},  // LRM, RLM
      {"\xD7\xAF", "\xFF"},
      {"\xD7\xAA\xD7\xAE", "\xFA\xFE"},          // tav, then RLM
      {"\xE2\x80\x8E\xE2\x80\x8F", "\xFD\xFE"},  // the marks as this version stores them
      {"\xD7\xB0", "\xD4"},
      {"\xD7\xB3", "\xD7"},  // yiddish double vav, geresh
      {"\xD7\x8F", "?"},     // U+05CF, just below the letters: no byte of its own
  };
  for (const auto& [stored, memory] : cases)
    EXPECT_EQ(FromStorageText(stored), memory) << Cp1255ToUtf8(memory);
}

TEST(TextCodec, EveryByteRoundTripsThroughStorage) {
  for (int b = 1; b <= 0xFF; ++b) {
    const std::string text = std::string("a") + static_cast<char>(b) + "b";
    EXPECT_EQ(FromStorageText(ToStorageText(text)), text) << std::hex << b;
  }
  EXPECT_EQ(ToStorageText("\xFB\xFC\xFF"), "\xD7\xAB\xD7\xAC\xD7\xAF")
      << "as older files hold them";
  EXPECT_EQ(ToStorageText("\xFD\xFE"), "\xE2\x80\x8E\xE2\x80\x8F") << "the marks as UTF-8";
}

TEST(TextCodec, AnOldFilesRightToLeftMarkReadsBackThroughTheDatabase) {
  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "old.db"));
  ASSERT_EQ(
      sqlite3_exec(db.Handle(),
                   "create table old(a text); insert into old values(cast(x'D7AE78' as text))",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  Query q;
  std::string value;
  ASSERT_EQ(db.Execute("select a from old", &q), 1);
  ASSERT_EQ(q.Fetch(&value, nullptr, 1), 1);
  EXPECT_EQ(value, "\xFEx");
  // Saved again it stays the same text: the mark as UTF-8, read back as the same byte.
  ASSERT_TRUE(db.Execute("update old set a = '" + value + "'"));
  q.Close();
  ASSERT_EQ(db.Execute("select a, hex(a) from old", &q), 2);
  std::string row[2];
  ASSERT_EQ(q.Fetch(row, nullptr, 2), 2);
  EXPECT_EQ(row[0], "\xFEx");
  EXPECT_EQ(row[1], "E2808F78");
}

}  // namespace
}  // namespace qv
