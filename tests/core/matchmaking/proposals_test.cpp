// Proposals and rabbis: processed statuses, the busy warning of a proposal, the queries menu, the
// rabbi filter and its marking, and the spreadsheet export of proposals.
#include "matchmaking/proposals.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "proposals_fixture.h"
#include "test_support.h"

namespace qv {
namespace {

using test::FakeUI;
using test::H;
using test::ProposalsDbTest;

// Each case is checked in both modes. Without substrings, a status matches a listed value that is
// equal ignoring case. With substrings, it must contain a listed value, and there case counts. So
// "Meetings held" passes only with substrings, and "meeting" passes only without them.
TEST(IsProcessedStatus, EqualsIgnoringCaseOrContainsWithSubstrings) {
  const std::vector<std::string> listed = {H("בבירורים"), "", "Meeting"};
  struct Case {
    std::string status;
    bool exact, substrings;
  } const cases[] = {
      {H("בבירורים"), true, true},
      {"meeting", true, false},  // case counts only for substrings
      {"Meeting", true, true},
      {H("עדיין בבירורים"), false, true},
      {"Meetings held", false, true},
      {H("חדש"), false, false},
      {"", false, false},  // the empty listed value is skipped
  };
  for (const Case& c : cases) {
    // The failure message turns the CP1255 status back to UTF-8 so a failing Hebrew case reads
    // plainly.
    EXPECT_EQ(IsProcessedStatus(c.status, listed, false), c.exact) << Cp1255ToUtf8(c.status);
    EXPECT_EQ(IsProcessedStatus(c.status, listed, true), c.substrings) << Cp1255ToUtf8(c.status);
  }
  // An empty list marks nothing as processed, even in substring mode.
  EXPECT_FALSE(IsProcessedStatus(H("בבירורים"), {}, true));
}

class WarningTest : public ProposalsDbTest {
 protected:
  // The status is the text being edited, and it goes in encoded the way the stored statuses are.
  // Both processed values are Hebrew, so the CP1255 conversion is needed for them to match.
  ProposalWarning Warning(int proposal, int man, int woman, const char* status) {
    return ProposalStatusWarning(db, proposal, man, woman, H(status), processed, false);
  }
  const std::vector<std::string> processed = {H("בבירורים"), H("נפגשים")};
};

TEST_F(WarningTest, WarnsOfTheOtherProcessedProposalsOfEachSide) {
  AddPair(1, 1, 1, "חדש", "לטיפול");      // the proposal being edited
  AddPair(2, 1, 2, "בבירורים", "המתנה");  // he is busy
  AddPair(3, 2, 1, "נפגשים", "מחוק");     // deleted: never counts
  AddPair(4, 3, 3, "נפגשים", "לטיפול");
  AddPair(5, 4, 3, "חדש", "לטיפול");

  // Proposal 1 is edited to a processed status. Man 1 also has proposal 2, which is processed, so
  // he has one processed other. Woman 1's only other proposal, 3, is deleted, so she has none, and
  // only his side is warned of.
  const ProposalWarning w = Warning(1, 1, 1, "נפגשים");
  EXPECT_EQ(w.text, H("סטטוס הבחור כבר פעיל בהצעה אחרת"));
  ASSERT_EQ(w.man.entries.size(), 2u);
  EXPECT_EQ(w.man.editedPosition, 0);
  EXPECT_EQ(w.man.entries[0].status, H("נפגשים"));  // the text being edited, not the stored one
  EXPECT_TRUE(w.man.entries[0].processed);
  EXPECT_EQ(w.man.entries[1].rowid, 2);
  EXPECT_EQ(w.man.processedOthers, 1);
  ASSERT_EQ(w.woman.entries.size(), 1u);  // the deleted proposal is not listed
  EXPECT_EQ(w.woman.processedOthers, 0);

  // Traces: proposal 4 shares woman 3 with proposal 5, whose status is not processed, so no
  // warning. Proposal 5 meets her proposal 4, which is processed. Proposal 0 is not stored, so it
  // excludes nothing: man 1 has proposal 2 and woman 3 has proposal 4, and both sides are warned.
  struct Case {
    int proposal, man, woman;
    const char* text;
  } const cases[] = {
      // The edited proposal never counts for itself, whatever its status.
      {4, 3, 3, ""},
      {5, 4, 3, "סטטוס הבחורה כבר פעיל בהצעה אחרת"},
      {0, 1, 3, "גם סטטוס הבחור וגם סטטוס הבחורה כבר פעילים בהצעות אחרות"},
      // Only a deleted proposal of hers is processed: no warning.
      {0, 4, 1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Warning(c.proposal, c.man, c.woman, "בבירורים").text, H(c.text)) << c.proposal;
}

TEST(QueriesMenu, ByTableAndControl) {
  // Without the popup control, a person table goes straight to the complex query and shows no
  // menu.
  EXPECT_EQ(QueriesMenuFor("man", false).direct, QueryAction::ComplexQuery);
  const QueriesMenu popup = QueriesMenuFor("woman", true);
  ASSERT_EQ(popup.entries.size(), 3u);
  EXPECT_EQ(popup.entries[0].action, QueryAction::RabbiNotHanded);
  EXPECT_EQ(popup.entries[0].text, H("הצג רק את השמות שלא נמסרו לרב הנבחר"));
  EXPECT_EQ(popup.entries[2].action, QueryAction::ComplexQuery);
  const QueriesMenu pairs = QueriesMenuFor("pairs", false);
  ASSERT_EQ(pairs.entries.size(), 2u);
  EXPECT_EQ(pairs.entries[1].action, QueryAction::ExportShownProposals);
  // A table with no queries gets no entries, no direct action and a message to show instead.
  const QueriesMenu other = QueriesMenuFor("rabanim", true);
  EXPECT_TRUE(other.entries.empty());
  EXPECT_EQ(other.direct, QueryAction::None);
  EXPECT_EQ(other.message, H("לא הוגדרו שאילתות עבור טבלה זו"));
}

class RabbiFilterTest : public ProposalsDbTest {};

TEST_F(RabbiFilterTest, MenuOffersTheAnyRabbiEntryEvenWithoutRabbis) {
  EXPECT_TRUE(RabbiNames(db).empty());
  // With no rabbis, the menu still holds the entry for any rabbi. With names, each name gets its
  // own entry, and a last entry covers no rabbi at all.
  EXPECT_EQ(RabbiFilterMenu({}, true), std::vector<std::string>{H("מה שנמסר לרב כלשהו")});
  AddRabbi("הרב כהן");
  AddRabbi("הרבנית ד'אמיקו");
  const std::vector<std::string> names = RabbiNames(db);
  EXPECT_EQ(names, (std::vector<std::string>{H("הרב כהן"), H("הרבנית ד'אמיקו")}));
  EXPECT_EQ(RabbiFilterMenu(names, false),
            (std::vector<std::string>{H("מה שלא נמסר לרב כהן"), H("מה שלא נמסר לרבנית ד'אמיקו"),
                                      H("מה שלא נמסר לשום רב")}));
}

TEST_F(RabbiFilterTest, MarksThePersonsByTheirProposalsRabbi) {
  // Man 4 has no proposals, so no filter ever marks him. This shows that only persons with
  // proposals are candidates.
  for (int m = 1; m <= 4; ++m) AddPerson("man", m);
  AddPair(1, 1, 1, "", "לטיפול", "הרב כהן");
  AddPair(2, 2, 1, "", "לטיפול", "הרב ד'אמיקו");  // an apostrophe in the name
  AddPair(3, 2, 2, "", "לטיפול");                 // not handed
  AddPair(4, 3, 2, "", "לטיפול");
  struct Case {
    bool handed;
    const char* name;
    std::vector<int> marked;
    const char* title;
  } const cases[] = {
      {true, "", {1, 2}, "מה שנמסר לרב כלשהו (2)"},
      {false, "", {2, 3}, "מה שלא נמסר לרב כלשהו (2)"},
      {true, "הרב ד'אמיקו", {2}, "מה שנמסר לרב ד'אמיקו (1)"},
      // Not handed to a rabbi: at least one proposal that did not go to him.
      {false, "הרב ד'אמיקו", {1, 2, 3}, "מה שלא נמסר לרב ד'אמיקו (3)"},
      {true, "zzz", {}, "מה שנמסר לרב כלשהו (0)"},
  };
  // Each call replaces the previous marks rather than adding to them, since every case expects
  // exactly its own set. The condition returned is always the mark itself.
  for (const Case& c : cases) {
    const RabbiFilterResult r = RabbiFilter(db, "man", c.handed, H(c.name));
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(Marked("man"), c.marked) << c.name << c.handed;
    EXPECT_EQ(r.title, H(c.title));
    EXPECT_EQ(r.condition, "Recom=1");
  }
}

TEST_F(RabbiFilterTest, MarksMoreThanTenThousandPersons) {
  ASSERT_TRUE(
      db.Execute("with recursive c(x) as (select 1 union all select x+1 from c where x<25000) "
                 "insert into woman(rowid,Recom) select x,1 from c;"
                 "with recursive c(x) as (select 1 union all select x+1 from c where x<12000) "
                 "insert into pairs(ManId,WomanId,Harav) select 1,2*x,'x' from c;"));
  // All 25000 women start marked. Pairs point at the even rowids 2 to 24000 and each carries a
  // rabbi, so 12000 stay marked and the other 13000 are cleared.
  const RabbiFilterResult r = RabbiFilter(db, "woman", true, "");
  EXPECT_EQ(r.count, 12000);
  EXPECT_EQ(CountRows(db, "woman", "Recom=1 and rowid%2=0 and rowid<=24000"), 12000);
  EXPECT_EQ(CountRows(db, "woman", "Recom=0"), 13000);
  // With invert the marks swap.
  ASSERT_TRUE(MarkPersons(db, "woman", {1, 3}, true));
  // With invert, every row except 1 and 3 is marked, so only those two remain at Recom=0.
  EXPECT_EQ(CountRows(db, "woman", "Recom=0"), 2);
}

class ExportTest : public ProposalsDbTest {};

TEST_F(ExportTest, HeaderOnlyForNoProposals) {
  const std::string path = ProposalsExport(db, dir.Path().string(), true);
  EXPECT_EQ(path, dir / "ExcelExport.txt");
  const std::string text = test::ReadFile(path);
  // Each header title is followed by a tab, so 23 tabs mean 23 columns.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\t'), 23);
  EXPECT_EQ(text.substr(0, text.find('\t')), H("מ.ס הצעה"));
  // In CP1255 each Hebrew letter is one byte. The last 8 bytes are therefore the five-letter last
  // title, its tab and CRLF.
  EXPECT_EQ(text.substr(text.size() - 8), H("מכוכב") + "\t\r\n");
}

TEST_F(ExportTest, WholeTableOrTheShownRowsWithQuotesRestored) {
  AddPerson("man", 1, "Dan");
  AddPerson("man", 2, "Eli");
  AddPerson("woman", 1, "Ruth");
  AddPair(1, 1, 1, "a\"b", "לטיפול", "הרב ד'אמיקו");
  AddPair(2, 2, 1, "c", "מחוק");
  AddPair(3, 7, 1, "no such man", "לטיפול");
  // Skips the header line, then collects every CRLF-terminated line after it.
  const auto lines = [&](const std::string& path) {
    std::vector<std::string> out;
    const std::string text = test::ReadFile(path);
    for (std::size_t at = text.find("\r\n") + 2, end;
         (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
      out.push_back(text.substr(at, end - at));
    return out;
  };
  const std::vector<std::string> whole = lines(ProposalsExport(db, dir.Path().string(), true));
  ASSERT_EQ(whole.size(), 2u);  // the proposal without its man is left out
  // The row opens with the proposal number, the man's rowid and his name, followed by his empty
  // fields.
  EXPECT_EQ(whole[0].substr(0, 11), "1\t1\tDan\t\t\t\t");
  // The status and rabbi were inserted in their stored encoding, yet they come out with the quote
  // and apostrophe as typed.
  EXPECT_NE(whole[0].find("\ta\"b\t" + H("הרב ד'אמיקו") + "\t"), std::string::npos) << whole[0];

  // The shown export takes the caller's where clause and order. Proposal 2 is deleted and proposal
  // 3 has no man, so only proposal 1 remains.
  const std::string shown = ProposalsExport(db, dir.Path().string(), false,
                                            "ManId=man.rowid and WomanId=woman.rowid and "
                                            "pairs.Important <> '" +
                                                H("מחוק") + "'",
                                            "order by pairs.rowid desc");
  EXPECT_EQ(lines(shown).size(), 1u);
  EXPECT_EQ(lines(shown)[0].substr(0, 2), "1\t");

  // A folder that cannot be written: told, and no path to open.
  FakeUI ui;
  // The folder does not exist, so the file cannot be created. The user is told once and an empty
  // path is returned.
  EXPECT_EQ(ProposalsExport(db, (dir / "missing"), true), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, H("כשלון ביצירת קובץ זמני!"));
}

}  // namespace
}  // namespace qv
