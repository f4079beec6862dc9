// Small text helpers: HTML written by the program read back as the text it shows.
#include "foundation/text_util.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(TextUtil, HtmlReadsBackAsTheTextItShows) {
  // Whatever a value holds, its escaped form reads back as the value, entities included.
  for (const char* value : {"<b>x</b>", "a & b", "&lt;", "&amp;amp;", "o'k \"q\"", "", "&"})
    EXPECT_EQ(HtmlAsPlainText(EscapeHtml(value)), value) << value;
  // The program's own tags are dropped.
  EXPECT_EQ(HtmlAsPlainText("a <small>(12)</small>&nbsp;b"), "a (12) b");
}

}  // namespace
}  // namespace qv
