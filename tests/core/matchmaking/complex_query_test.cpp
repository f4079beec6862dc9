// The complex query: persons selected by the shape of their proposals, its marking, and its
// settings files.
#include "matchmaking/complex_query.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "proposals_fixture.h"
#include "test_support.h"

namespace qv {
namespace {

using test::FakeUI;
using test::H;

// Six men and one woman; every proposal pairs a man with woman 1. By man: 1 has none, 2 one
// handled with a rabbi, 3 two handled (one starred), 4 one waiting with a rabbi and one archived,
// 5 one deleted with star value 2, 6 one archived.
class ComplexQueryTest : public test::ProposalsDbTest {
 protected:
  void SetUp() override {
    ProposalsDbTest::SetUp();
    for (int m = 1; m <= 6; ++m) AddPerson("man", m);
    AddPerson("woman", 1);
    // Man 1 has no proposal.
    AddPair(1, 2, 1, "", "לטיפול", "הרב כהן");
    AddPair(2, 3, 1, "", "לטיפול", "", 1);  // handled twice, starred
    AddPair(3, 3, 1, "", "לטיפול");
    AddPair(4, 4, 1, "", "המתנה", "הרב ד'אמיקו");
    AddPair(5, 4, 1, "", "ארכיון");
    AddPair(6, 5, 1, "", "מחוק", "", 2);
    AddPair(7, 6, 1, "", "ארכיון");
    AddPair(8, 0, 1, "", "לטיפול", "הרב כהן", 1);  // names no man
    AddPair(9, 99, 1, "", "ארכיון", "", 1);        // a man no longer there
  }
};

// Conditions combine by intersection. For "none handled, some proposal", states {0,2,2,2,1}: slot
// 4 at 1 keeps men 2 to 6, slot 0 at 0 drops 2 and 3, leaving 4, 5 and 6. A 2 in a slot sets no
// condition.
TEST_F(ComplexQueryTest, SelectsByConditionsRabbisStarAndTwice) {
  // The any-rabbi entry matches a proposal naming any rabbi, so handed keeps men 2 and 4, and not
  // handed keeps the rest, including man 1 who has no proposals.
  const std::string any(AnyRabbiEntry());
  const std::string cohen = H("הרב כהן"), damico = H("הרב ד'אמיקו");
  struct Case {
    const char* what;
    std::array<int, 5> states;
    std::vector<std::string> rabbis;
    bool handed;
    std::vector<int> marked;
  } const cases[] = {
      {"no condition", {2, 2, 2, 2, 2}, {}, false, {1, 2, 3, 4, 5, 6}},
      {"no proposals at all", {2, 2, 2, 2, 0}, {}, false, {1}},
      {"some proposal", {2, 2, 2, 2, 1}, {}, false, {2, 3, 4, 5, 6}},
      {"some handled", {1, 2, 2, 2, 2}, {}, false, {2, 3}},
      {"none handled, some proposal", {0, 2, 2, 2, 1}, {}, false, {4, 5, 6}},
      {"waiting and archived", {2, 1, 1, 2, 2}, {}, false, {4}},
      {"none deleted", {2, 2, 2, 0, 2}, {}, false, {1, 2, 3, 4, 6}},
      {"handed to any rabbi", {2, 2, 2, 2, 2}, {any}, true, {2, 4}},
      {"never handed to any rabbi", {2, 2, 2, 2, 2}, {any}, false, {1, 3, 5, 6}},
      {"never handed to one, no proposals too", {2, 2, 2, 2, 2}, {cohen}, false, {1, 3, 4, 5, 6}},
      {"a name with an apostrophe", {2, 2, 2, 2, 2}, {damico}, true, {4}},
      {"either rabbi, some handled", {1, 2, 2, 2, 2}, {damico, cohen}, true, {2}},
  };
  // Each case expects exactly its own list, so each run must replace the marking left by the case
  // before it.
  for (const Case& c : cases) {
    ComplexQuerySettings s;
    s.states = c.states;
    s.rabbis = c.rabbis;
    s.rabbiHanded = c.handed;
    const ComplexQueryResult r = RunComplexQuery(db, "man", s);
    EXPECT_EQ(r.status, ComplexQueryStatus::Done);
    EXPECT_TRUE(r.marked);
    EXPECT_EQ(Marked("man"), c.marked) << c.what;
  }

  ComplexQuerySettings s;
  // SetExclusiveOption switches the other options off: Twice clears withPairs, and Star below
  // clears twice. Only man 3 has two handled proposals.
  SetExclusiveOption(s, ComplexOption::Twice, true);
  EXPECT_FALSE(s.withPairs);
  RunComplexQuery(db, "man", s);
  EXPECT_EQ(Marked("man"), (std::vector<int>{3}));
  SetExclusiveOption(s, ComplexOption::Star, true);
  EXPECT_FALSE(s.twice);
  // Star keeps proposals with any nonzero star, so men 3 and 5 and the missing man 99 are
  // selected, while pair 8 names man 0 and adds nobody.
  const ComplexQueryResult stars = RunComplexQuery(db, "man", s);
  EXPECT_EQ(stars.selected, (std::vector<int>{3, 5, 99}));  // only persons there get marked
  EXPECT_EQ(Marked("man"), (std::vector<int>{3, 5}));
}

// The whole list of over 1500 rabbis goes as one condition. Handed keeps man 2 through pair 1 and
// man 6 through pair 10; not handed keeps the others, man 4 included, since his rabbi is not in
// the list.
TEST_F(ComplexQueryTest, HundredsOfChosenRabbisAreOneCondition) {
  // Names that JSON must escape travel whole.
  AddPair(10, 6, 1, "", "ארכיון", "הרב \\\"ש\"\t");
  std::vector<std::string> rabbis;
  for (int i = 0; i < 1500; ++i) rabbis.push_back(H("הרב ") + std::to_string(i));
  rabbis.push_back(H("הרב כהן"));
  rabbis.push_back(H("הרב \\\"ש\"\t"));
  struct Case {
    bool handed;
    std::vector<int> marked;
  } const cases[] = {{true, {2, 6}}, {false, {1, 3, 4, 5}}};
  for (const Case& c : cases) {
    ComplexQuerySettings s;
    s.rabbis = rabbis;
    s.rabbiHanded = c.handed;
    EXPECT_EQ(RunComplexQuery(db, "man", s).status, ComplexQueryStatus::Done);
    EXPECT_EQ(Marked("man"), c.marked) << c.handed;
  }
}

// Recom=7 on every man stands for an earlier marking: after each failure all six rows still hold
// it, and the database's error text reaches the FakeUI as one message. The renamed column breaks
// the rabbi condition; the renamed table breaks even a query with no rabbis.
TEST_F(ComplexQueryTest, AFailedStatementIsToldAndMarksNothing) {
  FakeUI ui;
  ASSERT_TRUE(db.Execute("update man set Recom=7"));
  ASSERT_TRUE(db.Execute("alter table pairs rename column Harav to Rav"));
  ComplexQuerySettings s;
  s.rabbis = {H("הרב כהן")};
  EXPECT_EQ(RunComplexQuery(db, "man", s).status, ComplexQueryStatus::Failed);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("no such column: Harav"), std::string::npos);
  EXPECT_EQ(CountRows(db, "man", "Recom=7"), 6);

  ASSERT_TRUE(db.Execute("alter table pairs rename to proposals"));
  s.rabbis.clear();
  EXPECT_EQ(RunComplexQuery(db, "man", s).status, ComplexQueryStatus::Failed);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_NE(ui.messages[1].text.find("no such table: pairs"), std::string::npos);
  EXPECT_EQ(CountRows(db, "man", "Recom=7"), 6);
}

// invert marks every man not selected: slot 4 at kStateNone selects man 1, so men 2 to 6 are
// marked; adding slot 0 at kStateSome selects nobody, so all six are marked.
TEST_F(ComplexQueryTest, InvertMarksAllButTheResult) {
  ComplexQuerySettings s;
  s.invert = true;
  s.states[4] = kStateNone;
  RunComplexQuery(db, "man", s);
  EXPECT_EQ(Marked("man"), (std::vector<int>{2, 3, 4, 5, 6}));
  // An empty result inverted: everyone.
  s.states[0] = kStateSome;
  const ComplexQueryResult r = RunComplexQuery(db, "man", s);
  EXPECT_TRUE(r.selected.empty());
  EXPECT_EQ(Marked("man"), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

// The woman side reads the same proposals, and woman 1 has handled ones. A table that is neither
// side is refused with WrongTable and a message, and the men's marks stay as they were.
TEST_F(ComplexQueryTest, WomanSideAndAnotherTable) {
  ComplexQuerySettings s;
  s.states[0] = kStateSome;
  RunComplexQuery(db, "woman", s);
  EXPECT_EQ(Marked("woman"), (std::vector<int>{1}));

  FakeUI ui;
  db.Execute("update man set Recom=7");
  EXPECT_EQ(RunComplexQuery(db, "pairs", s).status, ComplexQueryStatus::WrongTable);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "internal error!");
  EXPECT_EQ(CountRows(db, "man", "Recom=7"), 6);
}

// Clear resets every setting but invert, while a missing file resets invert too. A written file
// reads back equal to what was written, under the sections General, States and RavList.
TEST(ComplexQuerySettings, ClearKeepsInvertAndFilesRoundTrip) {
  ComplexQuerySettings s;
  s.invert = true;
  s.rabbiHanded = true;
  s.star = true;
  s.withPairs = false;
  s.rabbis = {H("הרב ד'אמיקו"), std::string(AnyRabbiEntry())};
  s.states = {0, 1, 2, 1, 0};
  const ComplexQuerySettings stored = s;
  s.Clear();
  EXPECT_TRUE(s.invert);
  EXPECT_TRUE(s.withPairs);
  EXPECT_FALSE(s.star || s.twice || s.rabbiHanded);
  EXPECT_TRUE(s.rabbis.empty());
  EXPECT_EQ(s.states, (std::array<int, 5>{2, 2, 2, 2, 2}));

  test::TempDir dir;
  const std::string path = QuickSettingPath(dir.Path().string(), 3);
  EXPECT_EQ(path, dir / "ComplexQueryQuickSetting3.cfg");
  ASSERT_TRUE(WriteComplexQuerySettings(path, stored));
  ComplexQuerySettings read;
  ReadComplexQuerySettings(path, read);
  EXPECT_EQ(read, stored);
  ConfigFile file;
  ASSERT_TRUE(file.Load(path));
  EXPECT_EQ(file.GetString("RavList", "RavName0"), H("הרב ד'אמיקו"));
  EXPECT_EQ(file.GetString("States", "state4"), "0");
  EXPECT_EQ(file.GetString("General", "InvertRav"), "1");
  // The rewrite leaves no temporary behind.
  EXPECT_EQ(test::FolderNames(dir.Path()),
            std::vector<std::string>{"ComplexQueryQuickSetting3.cfg"});

  // A missing file gives the defaults, invert off included.
  ReadComplexQuerySettings(dir / "none.cfg", read);
  EXPECT_EQ(read, ComplexQuerySettings{});
}

// ComplexConditionText takes a slot and a state and gives empty text past slot 4.
// NextConditionState wraps 2 back to 0, and RabbiPickerEntries puts the any-rabbi entry after the
// given names.
TEST(ComplexQueryTexts, ConditionsAndRabbiMode) {
  EXPECT_EQ(ComplexConditionText(4, 0), H("אין הצעות כלל"));
  EXPECT_EQ(ComplexConditionText(3, 1), H("הצעה כלשהי מחוקה"));
  EXPECT_EQ(ComplexConditionText(0, 2), H("הצעות בטיפול"));
  EXPECT_EQ(ComplexConditionText(5, 0), "");
  EXPECT_EQ(NextConditionState(2), 0);
  EXPECT_EQ(RabbiModeText(false), H("לא נמסר אף פעם לרב"));
  EXPECT_EQ(RabbiPickerEntries({H("א")}), (std::vector<std::string>{H("א"), H("+++ כלשהוא +++")}));
}

}  // namespace
}  // namespace qv
