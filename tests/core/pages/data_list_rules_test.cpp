// The data list's rules without a window: star clicks, widths, and the questions and keys a
// delete of marked rows goes through.
#include "pages/data_list_rules.h"

#include <gtest/gtest.h>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

// Each case is the current star, whether Control is held and the star expected next: from 0 a
// plain click gives 1 and a Control click gives 2, a click on 1 or 2 clears to 0, and the unknown
// 7 also falls back to 0.
TEST(DataListRulesTest, StarClicksAndWidths) {
  const struct {
    int current;
    bool control;
    int next;
  } stars[] = {{0, false, 1}, {0, true, 2}, {1, false, 0}, {2, true, 0}, {7, false, 0}};
  for (const auto& c : stars) EXPECT_EQ(NextStar(c.current, c.control), c.next) << c.current;

  // A natural width is kept only up to 150, so 400 becomes 150 and 90 stays; the second argument
  // is a heading width that widens a narrow column (40 to 72) under the same cap (300 to 150).
  EXPECT_EQ(InitialColumnWidth(400), 150);
  EXPECT_EQ(InitialColumnWidth(90), 90);
  EXPECT_EQ(InitialColumnWidth(40, 72), 72);    // the heading stays readable
  EXPECT_EQ(InitialColumnWidth(40, 300), 150);  // within the limit
  // A remembered width is capped at 500, and a negative one means nothing is stored, so the
  // default 90 is used; a width of 0 is saved as 1.
  EXPECT_EQ(RememberedColumnWidth(800, 90), 500);
  EXPECT_EQ(RememberedColumnWidth(320, 90), 320);
  EXPECT_EQ(RememberedColumnWidth(-1, 90), 90);  // nothing remembered
  EXPECT_EQ(SavedColumnWidth(0), 1);
  EXPECT_EQ(ColumnWidthsSection("man"), "TableLayout_man");
  EXPECT_EQ(ColumnWidthKey("Name"), "ColWidth_Name");
  // Colours pack as red | green << 8 | blue << 16; a name in place of numbers resolves to a fixed
  // triple.
  EXPECT_EQ(ListTitleColour("1,2,3"), 1u | 2u << 8 | 3u << 16);
  EXPECT_EQ(ListTitleColour("0,0,0"), 0u);
  EXPECT_EQ(ListTitleColour("blue"), 110u | 148u << 8 | 207u << 16);
  // Marked rows come back highest index first, so removing them one by one leaves the indices
  // still to remove unchanged.
  EXPECT_EQ(RowsToDelete({true, false, true, true}), (std::vector<int>{3, 2, 0}));
}

// The base widths sum to 220, so at 200 nothing widens. At 230 the 10 to spare go to column 2, the
// smallest need (90 minus 80). At 260 column 1 also takes the other 30 of its 40. Column 0 needs
// nothing, and column 3's 700 stops at 500.
TEST(DataListRulesTest, ColumnsWidenToTheirContentWithinTheRoomToSpare) {
  const std::vector<int> base{30, 60, 80, 50};
  const std::vector<int> content{0, 100, 90, 700};
  const std::vector<bool> free(4, false);
  struct Case {
    int available;
    std::vector<bool> fixed;
    std::vector<int> widths;
  } cases[] = {
      {200, free, {30, 60, 80, 50}},                           // no room: as they are
      {230, free, {30, 60, 90, 50}},                           // the smallest need first
      {260, free, {30, 90, 90, 50}},                           // then as far as the room goes
      {2000, free, {30, 100, 90, 500}},                        // never past the limit
      {2000, {false, true, false, false}, {30, 60, 90, 500}},  // the user's width stays
  };
  for (const Case& c : cases)
    EXPECT_EQ(WidenToContent(base, content, c.fixed, c.available), c.widths) << c.available;
}

// One row has its own wording and may be named by the given text, while more rows show their
// count. A non-empty protection comment is framed by two rules of 60 underscores and followed by
// the key instruction.
TEST(DataListRulesTest, DeleteQuestionCountsRowsAndAddsTheProtection) {
  EXPECT_EQ(Cp1255ToUtf8(DeleteQuestion(1, "")),
            "סימנת שורה אחת למחיקה\r\n\r\nהאם ברצונך למחוק אותה ?");
  EXPECT_EQ(Cp1255ToUtf8(DeleteQuestion(1, "", Utf8ToCp1255("משה כהן (7)"))),
            "סימנת שורה אחת למחיקה\r\n\r\nהאם ברצונך למחוק את משה כהן (7) ?");
  EXPECT_EQ(Cp1255ToUtf8(DeleteQuestion(3, "")),
            "סימנת 3 שורות למחיקה\r\n\r\nהאם ברצונך למחוק אותן ?");
  const std::string rule(60, '_');
  EXPECT_EQ(Cp1255ToUtf8(DeleteQuestion(2, "keep")),
            "סימנת 2 שורות למחיקה\r\n\r\nהאם ברצונך למחוק אותן ?\r\n\r\n" + rule +
                "\r\n\r\nkeep\r\n\r\n" + rule +
                "\r\n\r\nאם בכל זאת אתה מעוניין בפעולה זו, על מנת למחוק - בזמן הלחיצה על YES, "
                "יש להחזיק גם את מקשי  CTRL+SHIFT");
}

TEST(DataListRulesTest, DeleteMarkedRowsAsksAndHonoursTheProtectionKeys) {
  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "db.db"));
  TableDef table;
  table.name = "t";
  // Each part that deletes first rebuilds t with rowids 1 to 4, so it starts from the same four
  // rows.
  auto reset = [&] {
    ASSERT_TRUE(
        db.Execute("drop table if exists t; create table t(rowid integer primary key, "
                   "a); insert into t values(1,'a'),(2,'b'),(3,'c'),(4,'d');"));
  };
  const std::string notice(std::string_view("שים לב"_he));

  reset();
  EXPECT_TRUE(DeleteMarkedRows(db, table, {}).empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, notice);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), "לא סימנת שורות למחיקה");

  ui.messages.clear();
  ui.answers = {Answer::No};
  EXPECT_TRUE(DeleteMarkedRows(db, table, {1, 3}).empty());
  EXPECT_EQ(CountRows(db, "t", ""), 4);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].caption), "האם למחוק ?");
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);

  // A Yes deletes rowids 1, 3 and 4 and returns them highest first, leaving only rowid 2.
  ui.answers = {Answer::Yes};
  EXPECT_EQ(DeleteMarkedRows(db, table, {1, 3, 4}), (std::vector<int>{4, 3, 1}));
  EXPECT_EQ(CountRows(db, "t", ""), 1);

  // One marked row is named as its zoom page names it, as text.
  table.textualIdFields = "a";
  table.fromList = "t";
  reset();
  // The markup and the doubled quote show that the row is named by its text as stored, with the
  // quote back to one and no markup read.
  ASSERT_TRUE(db.Execute("update t set a='<b>x</b> o''k' where rowid=2"));
  ui.messages.clear();
  ui.answers = {Answer::No};
  EXPECT_TRUE(DeleteMarkedRows(db, table, {2}).empty());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text),
            "סימנת שורה אחת למחיקה\r\n\r\nהאם ברצונך למחוק את <b>x</b> o'k ?");

  // A protected table needs both Control and Shift at the Yes.
  table.deleteProtectionComment = "x";
  // With Control held, the Yes deletes only when Shift is also held; without Shift a second
  // message follows the question and all four rows stay.
  for (const bool shift : {false, true}) {
    reset();
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    ui.control = true;
    ui.shift = shift;
    EXPECT_EQ(DeleteMarkedRows(db, table, {2}).size(), shift ? 1u : 0u);
    EXPECT_EQ(CountRows(db, "t", ""), shift ? 3 : 4);
    if (!shift) {
      ASSERT_EQ(ui.messages.size(), 2u);
      EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].text), "הפעולה לא בוצעה עקב אי לחיצה על המקשים שפורטו");
    }
  }
}

}  // namespace
}  // namespace qv
