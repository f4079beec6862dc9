// Windows-1255 conversions: every defined byte round-trips; the stored form of the letters.
#include "foundation/text_codec.h"

#include <gtest/gtest.h>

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
  EXPECT_EQ(Utf8ToCp1255("caf\xC3\xA9"), "caf?");        // é has no Windows-1255 form
  EXPECT_EQ(Utf8ToCp1255("a\xFF" "b"), "a?b");            // malformed UTF-8
  EXPECT_EQ(Cp1255ToUtf8("\x81"), "?");                  // undefined byte
  EXPECT_EQ(FromStorageText("caf\xC3\xA9"), "caf?");      // UTF-8 written by another tool
}

TEST(TextCodec, RawBytesOfOlderFilesAreKept) {
  // A geresh written raw before an ASCII letter, and a raw shekel sign.
  EXPECT_EQ(FromStorageText("\xD7\x92\xD7" "a\xA4"), "\xE2\xD7" "a\xA4");
}

}  // namespace
}  // namespace qv
