// Grading of candidates: range checks with their tolerances, scores of groups and ranges, and the
// pass that marks the recommended partners of one person in the database.
#include "matchmaking/recommendation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preference_assets.h"
#include "matchmaking/proposals.h"
#include "records/record_form.h"
#include "schema/table_def.h"
#include "test_support.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

using test::FakeUI;
using test::TempDir;

std::string H(std::string_view utf8) {
  return Utf8ToCp1255(utf8);
}

class ForcedToday {
 public:
  ForcedToday(int day, int month, int year) { SetForcedDate({true, day, month, year}); }
  ~ForcedToday() { SetForcedDate({}); }
};

TEST(RangeCheck, InsideOutsideAndWithinTolerance) {
  const ForcedToday today(13, 12, 2026);
  PreferenceTolerances none;
  PreferenceTolerances defaults;
  defaults.heightFrom = 4;
  defaults.heightTo = 1;
  defaults.ageFrom = 3;
  defaults.tshuvaAgeFrom = 3;
  struct Case {
    const char* name;
    std::string value;
    const char *text1, *text2;
    int number1, number2;
    const PreferenceTolerances& tolerances;
    int expected;
  } const cases[] = {
      {"Height", "170", "160", "175", 5, 5, none, 0},
      {"Height", "158", "160", "175", 5, 5, none, 2},
      {"Height", "154", "160", "175", 5, 5, none, 1},
      {"Height", "180", "160", "175", 5, 5, none, 2},
      {"Height", "181", "160", "175", 5, 5, none, 1},
      {"Height", "", "160", "175", 5, 5, none, 1},
      // A tolerance of -1 takes the default of the settings.
      {"Height", "156", "160", "175", -1, -1, defaults, 2},
      {"Height", "177", "160", "175", -1, -1, defaults, 1},
      // An open bound: no maximum, no minimum.
      {"Height", "250", "160", "", 0, 0, none, 0},
      {"Height", "100", "", "175", 0, 0, none, 0},
      {"ChildWithHim", "3", "", "3", -1, -1, defaults, 0},
      {"ChildWithHim", "4", "", "3", 5, 5, none, 1},
      {"ChildWithHim", "", "", "3", -1, -1, none, 1},
      // Ages 25 to 30, two years of tolerance above and one below; the bounds are birth dates.
      {"Age", "1999/06/01 | x", "1996/12/13", "2001/12/13", 2, 1, none, 0},
      {"Age", "2001/12/13 | x", "1996/12/13", "2001/12/13", 2, 1, none, 0},
      {"Age", "2001/12/14 | x", "1996/12/13", "2001/12/13", 2, 1, none, 2},
      {"Age", "2003/06/01 | x", "1996/12/13", "2001/12/13", 2, 1, none, 1},
      {"Age", "2003/06/01 | x", "1996/12/13", "2001/12/13", -1, -1, defaults, 2},
      {"Age", "1995/06/01 | x", "1996/12/13", "2001/12/13", 2, 1, none, 2},
      {"Age", "1993/06/01 | x", "1996/12/13", "2001/12/13", 2, 1, none, 1},
      {"Age", "", "1996/12/13", "2001/12/13", 2, 1, none, 1},
      // At least five years since repentance. Someone religious from birth has a date long
      // ago and passes; the shown word itself is no date and counts as no years.
      {"TshuvaAge", "1900/01/01 | x", "", "2021/12/13", 0, 0, none, 0},
      {"TshuvaAge", "מלידה", "", "2021/12/13", 0, 0, none, 1},
      {"TshuvaAge", "2024/01/01 | x", "", "2021/12/13", 0, 0, none, 1},
      {"TshuvaAge", "2023/01/01 | x", "", "2021/12/13", 0, -1, defaults, 2},
      {"Pshara", "x", "", "", 0, 0, none, -1},
      {"Eda", "x", "", "", 0, 0, none, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RangeCheck(c.name, H(c.value), c.text1, c.text2, c.number1, c.number2, c.tolerances),
              c.expected)
        << c.name << " " << c.value << " " << c.number1 << "/" << c.number2;
  }
}

TEST(PreferenceScore, GroupsAndRanges) {
  RecommendationSettings ignoring;  // empty values left out
  RecommendationSettings testing;
  testing.ignoreDisableOnEmptyField = false;
  const std::vector<std::string> names = {"Height", "Eda", "Status"};
  struct Case {
    const char* wishes;
    std::vector<std::string> values;  // Height, Eda, Status
    const RecommendationSettings& settings;
    int expected;
  } const cases[] = {
      {"", {"170", "A", "s"}, testing, 1000},
      {"$Eda;e;A;0;B;0;*;0;", {"170", "Z", "s"}, testing, 1000},
      // Weights 3, 1, 0 for the levels 4, 0, 2: A is best, B a third, the rest nothing.
      {"$Eda;e;A;4;B;0;*;2;", {"170", "A", "s"}, testing, 1000},
      {"$Eda;e;A;4;B;0;*;2;", {"170", "B", "s"}, testing, 333},
      {"$Eda;e;A;4;B;0;*;2;", {"170", "C", "s"}, testing, 0},
      // Without "*" an unlisted value is not graded down.
      {"$Eda;e;A;4;B;0;", {"170", "C", "s"}, testing, 1000},
      // A blocked value, a blocked rest; an empty value is tested only without the setting.
      {"$Eda;e;A;1;B;4;*;0;", {"170", "A", "s"}, testing, kRuledOut},
      {"$Eda;e;A;4;*;1;", {"170", "C", "s"}, testing, kRuledOut},
      {"$Eda;e;A;4;*;1;", {"170", "", "s"}, testing, kRuledOut},
      {"$Eda;e;A;4;*;1;", {"170", "", "s"}, ignoring, 1000},
      {"$Eda;e;A;4;*;1;", {"170", "A", "s"}, testing, 1000},
      // Only blocked options: any other value is fully welcome.
      {"$Eda;e;A;1;", {"170", "C", "s"}, testing, 1000},
      // Ranges: inside counts 1000, within the tolerance 0, outside rules out.
      {"$Height;r;160;175;5;5;", {"170", "A", "s"}, testing, 1000},
      {"$Height;r;160;175;5;5;", {"158", "A", "s"}, testing, 0},
      {"$Height;r;160;175;5;5;", {"154", "A", "s"}, testing, kRuledOut},
      {"$Height;r;160;175;5;5;", {"", "A", "s"}, testing, kRuledOut},
      {"$Height;r;160;175;5;5;", {"", "A", "s"}, ignoring, 1000},
      // The remarks are no range to check and count for nothing.
      {"$Pshara;r;hello;;0;0;$Height;r;160;175;5;5;", {"158", "A", "s"}, testing, 0},
      // The grade is the average over everything graded, fractions dropped.
      {"$Height;r;160;175;5;5;$Eda;e;A;4;B;0;*;2;", {"170", "B", "s"}, testing, 666},
      {"$Height;r;160;175;5;5;$Eda;e;A;4;B;0;*;2;$Status;e;s;3;t;0;",
       {"158", "B", "s"},
       testing,
       444},
      // Wishes about columns the other person lacks are left out.
      {"$Zerem;e;A;1;*;1;$Eda;e;B;4;C;0;", {"170", "C", "s"}, testing, 0},
      // A ";" cannot stand in a stored option; the value meets it in the same form.
      {"$Eda;e;a,b;4;*;1;", {"170", "a;b", "s"}, testing, 1000},
  };
  for (const Case& c : cases) {
    PreferenceSet set;
    set.Parse(c.wishes);
    EXPECT_EQ(PreferenceScore(set, names, c.values, c.settings), c.expected)
        << c.wishes << " / " << c.values[0] << "," << c.values[1];
  }
}

TEST(PreferenceMark, ColourOfHowAValueFits) {
  PreferenceSet wishes;
  wishes.Parse("$Height;r;160;175;5;5;$Eda;e;A;4;B;2;*;1;");
  const PreferenceTolerances none;
  const std::string married(words::kMarriedStatus);
  struct Case {
    bool loaded, marksOn;
    std::string column, value;
    std::string expected;
  } const cases[] = {
      {true, true, "Height", "170", "193,220,241"},
      {true, true, "Height", "158", "230,182,182"},
      {true, true, "Height", "150", "228,57,57"},
      {true, true, "Eda", "A", "80,179,55"},
      {true, true, "Eda", "b", "230,182,182"},  // options are looked up ignoring case
      {true, true, "Eda", "Q", "228,57,57"},    // by the rest option
      {true, true, "Eda2", "", ""},
      {true, true, "Age", "1990/01/01", ""},  // no such wish
      {true, true, "City", "x", ""},
      {true, false, "Eda", "A", ""},
      {true, false, "Status", married, "228,57,57"},  // married shows whatever the switch
      {false, true, "Eda", "A", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreferenceMark(wishes, c.loaded, c.marksOn, c.column, c.value, true, none),
              c.expected)
        << c.column << " " << c.value;
  EXPECT_EQ(PreferenceMark(wishes, true, true, "Eda", "A", false, none),
            "<span style='font-size:17; background-color:RGB(80,179,55); color:RGB(80,179,55); "
            "border-style:solid; border-width:1; border-color:#000000;'>x</span>");
}

// Two person tables and the proposals, as the matchmaking configuration declares them.
std::string PersonTable(int number, const char* name, const char* partner) {
  return std::string("[Table") + std::to_string(number) + "]\nName=" + name +
         "\nPreferancePairTableName=" + partner +
         "\nColumns=8\n"
         "Col0_Name=Name\nCol0_Type=TEXT\n"
         "Col1_Name=Status\nCol1_Type=TEXT\n"
         "Col2_Name=Eda\nCol2_Type=TEXT\n"
         "Col3_Name=Eda2\nCol3_Type=TEXT\n"
         "Col4_Name=Height\nCol4_Type=INTEGER\n"
         "Col5_Name=Pref\nCol5_Type=pref\n"
         "Col6_Name=Recom\nCol6_Type=INTEGER\nCol6_Hidden=2\n"
         "Col7_Name=Grade\nCol7_Type=INTEGER\nCol7_Hidden=2\n";
}

// Men, women and their proposals, each person with wishes and the marks of a pass.
std::string PassConfig() {
  return "[General]\nSpecialApplicationType=shiduchim\nTablesCount=3\n" +
         PersonTable(0, "man", "woman") + PersonTable(1, "woman", "man") +
         "[Table2]\nName=pairs\nColumns=2\nCol0_Name=ManId\nCol0_Type=INTEGER\n"
         "Col1_Name=WomanId\nCol1_Type=INTEGER\n";
}

// The rows of table marked Recom=1 as db sees them: "rowid:grade", best grade first.
std::vector<std::string> Recommended(Dbase& db, const char* table) {
  std::vector<std::string> out;
  Query query;
  std::vector<std::string> row;
  EXPECT_GT(db.Execute(Format("select rowid,Grade from %s where Recom=1 order by Grade desc, rowid",
                              table),
                       &query),
            0);
  while (query.Fetch(row) > 0) out.push_back(row[0] + ":" + row[1]);
  EXPECT_FALSE(query.Failed()) << query.ErrorText();
  return out;
}

class RecommendationPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir / "config.txt", PassConfig());
    ASSERT_TRUE(config.Load(dir / "config.txt"));
    ASSERT_TRUE(db.Open(dir / "db.db"));
    CreateAllTables(config, db);
  }

  void AddPerson(const char* table, int rowid, const char* status, const char* eda,
                 const char* eda2, const char* height, const std::string& pref) {
    ASSERT_TRUE(
        db.Execute(Format("insert into %s(rowid,Name,Status,Eda,Eda2,Height,Pref,Recom) values "
                          "(%d,'p%d','%s','%s','%s','%s','%s',%d)",
                          table, rowid, rowid, EncodeForStorage(H(status)).c_str(), eda, eda2,
                          height, EncodeForStorage(pref).c_str(), 1)));
  }

  std::vector<std::string> Recommended(const char* table) { return qv::Recommended(db, table); }

  TempDir dir;
  ConfigFile config;
  Dbase db;
};

TEST_F(RecommendationPassTest, MarksTheSuitablePartnersWithTheirGrades) {
  const std::string wishes = "$Height;r;160;175;5;5;$Eda;e;A;4;B;0;*;2;$Eda2;e;A;4;B;0;*;2;";
  AddPerson("man", 1, "רווק", "A", "", "175", wishes);
  AddPerson("man", 2, "רווק", "C", "", "175", "");
  AddPerson("woman", 1, "רווק", "A", "", "170", "");
  AddPerson("woman", 2, "רווק", "B", "", "170", "");
  AddPerson("woman", 3, "רווק", "C", "", "158", "");  // within the tolerance, unlisted: 0
  AddPerson("woman", 4, "רווק", "A", "", "190", "");  // too tall: ruled out
  AddPerson("woman", 5, "נשוי", "A", "", "170", "");  // married
  AddPerson("woman", 6, "רווק", "A", "", "170", "");  // already proposed
  AddPerson("woman", 7, "רווק", "A", "", "170", "$Eda;e;X;4;*;1;");    // blocks him
  AddPerson("woman", 8, "רווק", "A", "", "170", "$Eda;e;A;2;B;3;");    // grades him 0
  AddPerson("woman", 9, "רווק", "B", "A", "170", "");                  // Eda2 of her own
  AddPerson("woman", 10, "רווק", "A", "", "170", "$Eda2;e;A;1;*;3;");  // his Eda2 is his Eda
  AddPerson("woman", 11, "רווק", "A", "", "", "");                     // height unknown
  ASSERT_TRUE(db.Execute("insert into pairs(ManId,WomanId) values (1,6)"));
  ASSERT_TRUE(db.Execute("insert into pairs(ManId,WomanId) values (2,1)"));

  RecommendationSettings twoWay;
  RecommendationSettings oneWay;
  oneWay.oneDirectional = true;
  RecommendationSettings testingEmpty;
  testingEmpty.ignoreDisableOnEmptyField = false;
  struct Case {
    const RecommendationSettings& settings;
    std::vector<std::string> expected;
  } const cases[] = {
      {twoWay, {"1:1000", "11:1000", "9:777", "2:555", "3:0", "8:0"}},
      {oneWay, {"1:1000", "7:1000", "8:1000", "10:1000", "11:1000", "9:777", "2:555", "3:0"}},
      {testingEmpty, {"1:1000", "9:777", "2:555", "3:0", "8:0"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RecommendationPass(db, config, "man", 1, c.settings), RecommendationResult::Done);
    EXPECT_EQ(Recommended("woman"), c.expected);
    EXPECT_FALSE(db.InTransaction());
  }
  // The same pass seen from her side; his wishes count for her too.
  EXPECT_EQ(RecommendationPass(db, config, "woman", 2, twoWay), RecommendationResult::Done);
  EXPECT_EQ(Recommended("man"), (std::vector<std::string>{"2:1000", "1:555"}));
}

TEST_F(RecommendationPassTest, F10MakesOnePassOneWay) {
  AddPerson("man", 1, "רווק", "A", "", "175", "");
  AddPerson("woman", 1, "רווק", "A", "", "170", "$Eda;e;X;4;*;1;");
  FakeUI ui;
  EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Done);
  EXPECT_TRUE(Recommended("woman").empty());
  ui.f10 = true;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Done);
    EXPECT_EQ(Recommended("woman"), std::vector<std::string>{"1:1000"});
  }
  // The notice is told once a run, and only to a pass that F10 turned one-way.
  EXPECT_LE(ui.messages.size(), 1u);
  for (const FakeUI::Message& m : ui.messages) EXPECT_EQ(m.text, H("המלצות חד כיווניות"));
}

TEST_F(RecommendationPassTest, AMarriedPersonIsRefused) {
  AddPerson("man", 1, "נשוי", "A", "", "175", "");
  AddPerson("woman", 1, "רווק", "A", "", "170", "");
  FakeUI ui;
  EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Married);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, H("הפעולה נכשלה"));
  EXPECT_EQ(ui.messages[0].text, H("לא ניתן לבצע את הפעולה על אנשים נשואים"));
  EXPECT_TRUE(Recommended("woman").empty());  // the reset ran, nothing marked
  EXPECT_FALSE(db.InTransaction());
}

// A pass while another program writes waits for it; when the other program outlasts the wait,
// the pass is told as a busy database and marks nothing.
TEST_F(RecommendationPassTest, AnotherProgramsWriteIsWaitedForOrLeavesTheMarksAsTheyWere) {
  AddPerson("man", 1, "רווק", "A", "", "175", "");
  AddPerson("woman", 1, "רווק", "A", "", "170", "");
  AddPerson("woman", 2, "נשוי", "A", "", "170", "");
  FakeUI ui;
  db.SetBusyTimeout(200);
  {
    test::ExclusiveLock otherProgram(dir / "db.db", std::chrono::milliseconds(0),
                                     "begin immediate");
    EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Unwritable);
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find(H("תפוס כרגע בידי תכנית אחרת")), std::string::npos);
  EXPECT_EQ(Recommended("woman"), (std::vector<std::string>{"1:", "2:"}));
  EXPECT_FALSE(db.InTransaction());

  db.SetBusyTimeout(3000);
  test::ExclusiveLock otherProgram(dir / "db.db", std::chrono::milliseconds(400),
                                   "begin immediate");
  EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Done);
  EXPECT_EQ(Recommended("woman"), std::vector<std::string>{"1:1000"});
  EXPECT_EQ(ui.messages.size(), 1u);
}

TEST_F(RecommendationPassTest, StoredValuesMeetStoredWishes) {
  // An apostrophe is stored as "^" in the value and in the wishes alike.
  PreferenceSet set;
  set.AddOption("Eda", H("ג'רבה"), kLevelStrong);
  set.AddOption("Eda", "*", kLevelBlocked);
  AddPerson("man", 1, "רווק", "A", "", "175", set.Serialize());
  ASSERT_TRUE(db.Execute(Format("insert into woman(rowid,Eda,Pref) values (1,'%s','')",
                                EncodeForStorage(H("ג'רבה")).c_str())));
  EXPECT_EQ(RecommendationPass(db, config, "man", 1, {}), RecommendationResult::Done);
  EXPECT_EQ(Recommended("woman"), std::vector<std::string>{"1:1000"});
}

// On the office's server the marks of a pass are its user's: two matchmakers logged in as two
// server users each see the marks of their own passes, and the forms, inserts and deletes of
// the persons go on as before.
class OwnMarksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
    test::WriteFile(dir / "config.txt", PassConfig());
    ASSERT_TRUE(config.Load(dir / "config.txt"));
    ASSERT_TRUE(woman.Read(config, "woman", false));
    server.emplace();
    ASSERT_FALSE(server->Connection().empty());
    ASSERT_TRUE(first.OpenServer(server->Connection()));
    CreateAllTables(config, first);
    // The second matchmaker may read and write the office's tables, no more.
    role = "qv_second_" + std::to_string(::getpid());
    ASSERT_TRUE(first.Execute("drop role if exists " + role + "; create role " + role +
                              " login; grant select, insert, update, delete on all tables in "
                              "schema public to " +
                              role + "; grant usage on all sequences in schema public to " + role))
        << first.LastError();
    ASSERT_TRUE(second.OpenServer(server->Connection() + " user=" + role));
  }
  void TearDown() override {
    second.Close();
    if (!role.empty()) first.Execute("drop owned by " + role + "; drop role " + role);
  }
  int AddWoman(Dbase& db, const char* eda) {
    RecordForm form(db, woman, FormMode::New, 0, {});
    const SaveResult r = form.Save(SaveAction::Ok, {{"Status", H("רווק")}, {"Eda", eda}});
    EXPECT_TRUE(r.inserted);
    return r.rowid;
  }

  TempDir dir;
  FakeUI ui;
  ConfigFile config;
  TableDef woman;
  std::optional<test::ServerDatabase> server;
  std::string role;
  Dbase first, second;  // closed before their server database is dropped
};

TEST_F(OwnMarksTest, EachMatchmakerSeesTheMarksOfTheirOwnPasses) {
  for (const char* man : {"1", "2"})
    ASSERT_TRUE(
        first.Execute(Format("insert into man(Name,Status,Eda,Pref) values ('%s','%s','A',"
                             "'$Eda;e;%s;4;*;1;')",
                             man, EncodeForStorage(H("רווק")).c_str(), *man == '1' ? "A" : "B")));
  // Women added by the record form through either user's view take the numbers in turn.
  EXPECT_EQ(AddWoman(first, "A"), 1);
  EXPECT_EQ(AddWoman(second, "B"), 2);
  EXPECT_EQ(AddWoman(first, "A"), 3);
  EXPECT_EQ(AddWoman(second, "B"), 4);

  // Each pass clears and marks the marks of the user who ran it, and no one else's.
  ASSERT_EQ(RecommendationPass(first, config, "man", 1, {}), RecommendationResult::Done);
  EXPECT_EQ(Recommended(first, "woman"), (std::vector<std::string>{"1:1000", "3:1000"}));
  EXPECT_TRUE(Recommended(second, "woman").empty());
  ASSERT_EQ(RecommendationPass(second, config, "man", 2, {}), RecommendationResult::Done);
  EXPECT_EQ(Recommended(second, "woman"), (std::vector<std::string>{"2:1000", "4:1000"}));
  EXPECT_EQ(Recommended(first, "woman"), (std::vector<std::string>{"1:1000", "3:1000"}));
  // The marks of the proposals and the complex query are the user's too.
  ASSERT_TRUE(MarkPersons(first, "woman", {2}, false));
  EXPECT_EQ(Recommended(first, "woman"), std::vector<std::string>{"2:"});
  EXPECT_EQ(Recommended(second, "woman"), (std::vector<std::string>{"2:1000", "4:1000"}));

  // The persons themselves are everyone's: a save, a delete and a new row through one user's
  // view are what the other reads, and leave the marks as they were.
  RecordForm form(second, woman, FormMode::Update, 1, {});
  const SaveResult saved = form.Save(SaveAction::Ok, {{"Name", "Rivka"}});
  EXPECT_TRUE(saved.updated && !saved.conflict);
  ASSERT_TRUE(second.Execute("delete from woman where rowid=4"));
  EXPECT_EQ(AddWoman(second, "B"), 5);
  EXPECT_EQ(test::Rows(first, "select rowid, Name, Eda from woman order by rowid"),
            "1|Rivka|A\n2||B\n3||A\n5||B\n");
  EXPECT_EQ(Recommended(first, "woman"), std::vector<std::string>{"2:"});
  EXPECT_EQ(Recommended(second, "woman"), std::vector<std::string>{"2:1000"});
  ASSERT_EQ(RecommendationPass(second, config, "man", 2, {}), RecommendationResult::Done);
  EXPECT_EQ(Recommended(second, "woman"), (std::vector<std::string>{"2:1000", "5:1000"}));
  EXPECT_EQ(Recommended(first, "woman"), std::vector<std::string>{"2:"});
  EXPECT_TRUE(ui.messages.empty());
}

TEST(PreferenceAssets, CopiedBesideThePagesOnceARun) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "prog/Pics");
  std::filesystem::create_directories(dir.Path() / "temp");
  test::WriteFile(dir / "prog/preferences.js", "js");
  for (const char* name : {"p1.bmp", "p5.bmp", "wp3.bmp", "only.bmp"})
    test::WriteFile(dir / ("prog/Pics/" + std::string(name)), name);
  test::WriteFile(dir / "temp/p1.bmp", "old");
  EXPECT_TRUE(CopyPreferenceAssets(dir / "prog", dir / "prog/Pics", dir / "temp"));
  // What is missing is left out; older copies are replaced.
  EXPECT_EQ(
      test::FolderNames(dir.Path() / "temp"),
      (std::vector<std::string>{"only.bmp", "p1.bmp", "p5.bmp", "preferences.js", "wp3.bmp"}));
  EXPECT_EQ(test::ReadFile(dir / "temp/p1.bmp"), "p1.bmp");
  test::WriteFile(dir / "temp/p1.bmp", "changed");
  EXPECT_FALSE(CopyPreferenceAssets(dir / "prog", dir / "prog/Pics", dir / "temp"));
  EXPECT_EQ(test::ReadFile(dir / "temp/p1.bmp"), "changed");
}

}  // namespace
}  // namespace qv
