// The demonstration data generator: stored forms, determinism, proposals, failures.
#include "demo/demo_data.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// The matchmaking tables cut down to a few columns of each kind; the woman's remarks column is
// ignored, the man's Grade is hidden from the form.
constexpr char kDemoDataConfig[] = R"([General]
TablesCount=4
[Table0]
Name=man
Columns=8
Col0_Name=Name
Col1_Name=Status
Col1_Type=LIST
Col1_List=רווק|גרוש|אלמן|פרוד|נשוי
Col2_Name=Age
Col2_Type=age
Col3_Name=Height
Col3_Type=NUMERIC
Col4_Name=Remarks
Col5_Name=Alarm
Col5_Type=alarm
Col6_Name=Grade
Col6_Type=INTEGER
Col6_Hidden=2
Col7_Name=Unknown
Col7_Type=INTEGER
[Table1]
Name=woman
InheritedTableSection=Table0
IgnoredColumnsSize=1
IgnoredColumn0=Remarks
[Table2]
Name=pairs
Columns=6
Col0_Name=ManId
Col0_Type=INTEGER
Col0_NameOnOtherDb=man.rowid
Col1_Name=WomanId
Col1_Type=INTEGER
Col1_NameOnOtherDb=woman.rowid
Col2_Name=ManName
Col2_NameOnOtherDb=man.Name
Col2_Virtual=1
Col3_Name=Status
Col4_Name=Important
Col5_Name=Harav
Col5_Type=SQLLIST
Col5_List=select Name from rabanim
[Table3]
Name=rabanim
Columns=1
Col0_Name=Name
)";

class DemoDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetForcedDate({true, 15, 6, 2025});
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kDemoDataConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
  }
  void TearDown() override { SetForcedDate({}); }

  // A database with the configured tables.
  void Open(Dbase& db, const std::string& name) {
    ASSERT_TRUE(db.Open(dir / name));
    CreateAllTables(config, db);
  }

  static std::vector<std::vector<std::string>> Rows(Dbase& db, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    Query query;
    EXPECT_GT(db.Execute(sql, &query, false), 0) << sql;
    std::vector<std::string> row;
    while (query.Fetch(row) > 0) rows.push_back(row);
    return rows;
  }
  static int Int(Dbase& db, const std::string& sql) { return QueryFirstInt(db, sql); }

  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
};

TEST_F(DemoDataTest, WritesEveryValueTheWayTheRecordFormStoresIt) {
  Dbase db;
  Open(db, "a.db");
  DemoCounts counts;
  std::string error;
  ASSERT_TRUE(FillDemoData(db, config, "tester-1", {300, 300, 400, 4, 7}, &error, &counts))
      << error;
  EXPECT_EQ(counts.men, 300);
  EXPECT_EQ(counts.women, 300);
  EXPECT_EQ(counts.rabbis, 4);
  EXPECT_EQ(counts.pairs, 400);
  EXPECT_TRUE(ui.messages.empty());

  std::set<std::string> seenCodes;
  for (const char* table : {"man", "woman", "pairs", "rabanim"}) {
    for (const auto& row : Rows(db, Format("select * from %s", table))) {
      for (const std::string& value : row) {
        // Quotes and line breaks only ever reach the database in their stored codes.
        EXPECT_EQ(value.find_first_of("'\"\r\n"), std::string::npos) << table << ": " << value;
        for (const char* code : {"^^", "<>"})
          if (value.find(code) != std::string::npos) seenCodes.insert(code);
        if (value.find('^') != std::string::npos && value.find("^^") == std::string::npos)
          seenCodes.insert("^");
      }
    }
    EXPECT_EQ(Int(db, Format("select count(*) from %s where creator <> 'tester-1' or star not in "
                             "(0,1,2) or crtime < 1000000000 or modtime < crtime or "
                             "modtime > strftime('%%s','now')",
                             table)),
              0)
        << table;
  }
  EXPECT_EQ(seenCodes, (std::set<std::string>{"^", "^^", "<>"})) << "the data exercises every code";

  const auto items = ListItems(Utf8ToCp1255("רווק|גרוש|אלמן|פרוד|נשוי"), nullptr, false);
  const std::set<std::string> statuses(items.begin(), items.end());
  for (const char* table : {"man", "woman"}) {
    // Numbers are bare, dates are stored date texts, the form's hidden and unknown columns
    // stay NULL, and the woman table keeps the masculine words.
    EXPECT_EQ(Int(db, Format("select count(*) from %s where typeof(Height) <> 'integer'", table)),
              0);
    EXPECT_EQ(
        Int(db, Format("select count(*) from %s where Grade is not null or Unknown is not null",
                       table)),
        0);
    EXPECT_EQ(Int(db, Format("select count(*) from %s where Family = '' or Name = ''", table)), 0);
    for (const auto& row : Rows(db, Format("select Age, Status, Alarm from %s", table))) {
      const int age = ReadDecimal(ReplaceAll(DisplayText(row[0], SpecialType::Age), "~", ""));
      EXPECT_TRUE(age >= 18 && age <= 60) << row[0];
      EXPECT_TRUE(statuses.count(row[1])) << row[1];
      if (!row[2].empty()) {
        EXPECT_NE(DisplayText(row[2], SpecialType::Alarm), "???");
      }
    }
  }

  // Proposals join existing persons, never twice the same two, and name existing rabbis.
  EXPECT_EQ(
      Int(db,
          "select count(*) from pairs, man, woman where ManId=man.rowid and WomanId=woman.rowid"),
      400);
  EXPECT_EQ(Int(db, "select count(*) from (select distinct ManId, WomanId from pairs)"), 400);
  EXPECT_EQ(Int(db,
                "select count(*) from pairs where Harav <> '' and Harav not in (select Name from "
                "rabanim)"),
            0);
  EXPECT_GT(Int(db, "select count(*) from pairs where Harav <> ''"), 0);
  const std::string important = "select count(*) from pairs where Important not in ('" +
                                Utf8ToCp1255("לטיפול','המתנה','ארכיון','מחוק") + "')";
  EXPECT_EQ(Int(db, important), 0);
}

TEST_F(DemoDataTest, AnEngagementMarriesBothSidesAndMarriedPersonsGetNoProposals) {
  Dbase db;
  Open(db, "a.db");
  const std::string married = Utf8ToCp1255("נשוי");
  // A married man and woman from before, then the generator's persons.
  ASSERT_TRUE(db.Execute("insert into man(Name, Status) values ('x', '" + married + "')"));
  ASSERT_TRUE(db.Execute("insert into woman(Name, Status) values ('y', '" + married + "')"));
  DemoCounts counts;
  std::string error;
  ASSERT_TRUE(FillDemoData(db, config, "t", {60, 60, 1500, 0, 3}, &error, &counts)) << error;
  ASSERT_GT(counts.engaged, 0);
  EXPECT_EQ(Int(db, "select count(*) from pairs where ManId=1 or WomanId=1"), 0);

  const std::string engaged = "'" + Utf8ToCp1255("מזל טוב") + "'";
  EXPECT_EQ(Int(db, "select count(*) from pairs where Status=" + engaged), counts.engaged);
  for (const char* side : {"ManId", "WomanId"}) {
    const char* table = std::string(side) == "ManId" ? "man" : "woman";
    // Everyone engaged is married now, engaged once only, and got no proposal after it.
    EXPECT_EQ(Int(db, Format("select count(*) from pairs, %s where %s=%s.rowid and pairs.Status=%s "
                             "and %s.Status <> '%s'",
                             table, side, table, engaged.c_str(), table, married.c_str())),
              0);
    EXPECT_EQ(
        Int(db, Format("select count(*) from (select %s from pairs where Status=%s group by %s "
                       "having count(*) > 1)",
                       side, engaged.c_str(), side)),
        0);
    EXPECT_EQ(Int(db, Format("select count(*) from %s where Status='%s'", table, married.c_str())),
              counts.engaged + 1);
    // Nobody married is still being proposed to, and nobody is looked into or meeting about
    // two proposals at once.
    EXPECT_EQ(Int(db, Format("select count(*) from pairs, %s where %s=%s.rowid and %s.Status='%s' "
                             "and Important in ('%s')",
                             table, side, table, table, married.c_str(),
                             Utf8ToCp1255("לטיפול','המתנה").c_str())),
              0);
    EXPECT_EQ(Int(db, Format("select count(*) from (select %s from pairs where Status in ('%s') "
                             "and Important in ('%s') group by %s having count(*) > 1)",
                             side, Utf8ToCp1255("בבירורים','נפגשים").c_str(),
                             Utf8ToCp1255("לטיפול','המתנה").c_str(), side)),
              0);
  }
}

TEST_F(DemoDataTest, StopsAddingProposalsWhenEveryPairIsTaken) {
  Dbase db;
  Open(db, "a.db");
  DemoCounts counts;
  std::string error;
  ASSERT_TRUE(FillDemoData(db, config, "t", {2, 3, 50, 0, 5}, &error, &counts)) << error;
  EXPECT_LE(counts.pairs, 6);
  EXPECT_GE(counts.pairs, 1);
  EXPECT_EQ(Int(db, "select count(*) from pairs"), counts.pairs);
  EXPECT_EQ(Int(db, "select count(*) from (select distinct ManId, WomanId from pairs)"),
            counts.pairs);
}

TEST_F(DemoDataTest, TheSameSeedOnTheSameDayGivesTheSameRows) {
  auto dump = [&](const std::string& name, uint32_t seed) {
    Dbase db;
    Open(db, name);
    std::string error;
    EXPECT_TRUE(FillDemoData(db, config, "t", {50, 50, 80, 3, seed}, &error)) << error;
    std::string all;
    for (const char* table : {"man", "woman", "pairs", "rabanim"})
      for (const auto& row : Rows(db, Format("select * from %s order by rowid", table)))
        for (const std::string& v : row) all += v + "\t";
    return all;
  };
  const std::string first = dump("a.db", 11);
  EXPECT_EQ(first, dump("b.db", 11));
  EXPECT_NE(first, dump("c.db", 12));
}

TEST_F(DemoDataTest, Failures) {
  // A configuration without rabbis, and a man table whose database table lacks a column.
  test::WriteFile(dir / "small.txt",
                  "[General]\r\nTablesCount=1\r\n[Table0]\r\nName=man\r\nColumns=1\r\n"
                  "Col0_Name=Name\r\n");
  ConfigFile small;
  ASSERT_TRUE(small.Load(dir / "small.txt"));
  struct Case {
    const char* what;
    const ConfigFile* config;
    DemoOptions options;
    const char* schema;  // run on a fresh database instead of the configured tables, when set
    const char* expected;
  } cases[] = {
      {"rabbis without a rabbis table", &small, {5, 0, 0, 3, 1}, nullptr, "rabanim"},
      {"proposals without women", &config, {5, 0, 10, 0, 1}, nullptr, "unmarried"},
      {"a column the database lacks",
       &config,
       {5, 0, 0, 0, 1},
       "create table man(rowid integer primary key, star, crtime, modtime, creator, Name)",
       "Status"},
  };
  int n = 0;
  for (const Case& c : cases) {
    Dbase db;
    const std::string name = Format("f%d.db", n++);
    if (c.schema) {
      ASSERT_TRUE(db.Open(dir / name));
      ASSERT_TRUE(db.Execute(c.schema));
    } else {
      ASSERT_TRUE(db.Open(dir / name));
      CreateAllTables(*c.config, db);
    }
    std::string error;
    EXPECT_FALSE(FillDemoData(db, *c.config, "t", c.options, &error)) << c.what;
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.what << ": " << error;
    EXPECT_TRUE(ui.messages.empty()) << c.what << ": failures are reported to the caller only";
  }
  Dbase closed;
  std::string error;
  EXPECT_FALSE(FillDemoData(closed, config, "t", {}, &error));
}

// Runs that read before they write (proposals between the persons already there) wait for
// another program's write like any other, instead of failing at their first write.
TEST_F(DemoDataTest, ARunThatReadsFirstWaitsForAnotherProgramsWrite) {
  Dbase db;
  Open(db, "d.db");
  std::string error;
  ASSERT_TRUE(FillDemoData(db, config, "t", {40, 40, 0, 2, 1}, &error)) << error;
  test::ExclusiveLock otherProgram(dir / "d.db", std::chrono::milliseconds(700), "begin immediate");
  DemoCounts counts;
  EXPECT_TRUE(FillDemoData(db, config, "t", {0, 0, 30, 0, 2}, &error, &counts)) << error;
  EXPECT_GT(counts.pairs, 0);
  EXPECT_EQ(Int(db, "select count(*) from pairs"), counts.pairs);
}

// Two runs at once on one file, with a backup taken meanwhile: each keeps every row it wrote and
// counts its own only, and the file and the copy are sound.
TEST_F(DemoDataTest, TwoRunsAtOnceKeepEveryRowOfEach) {
  {
    Dbase db;
    Open(db, "d.db");
  }
  // Each writer is a process of its own, as two programs on one file are.
  struct Run {
    DemoCounts counts;
    bool ok = false;
  } runs[2];
  pid_t children[2];
  int pipes[2][2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(pipe(pipes[i]), 0);
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      Run run;
      Dbase db;
      if (db.Open(dir / "d.db")) {
        std::string error;
        run.ok = FillDemoData(db, config, "t", {150, 150, 200, 3, static_cast<uint32_t>(i + 1)},
                              &error, &run.counts);
        if (!run.ok) std::fprintf(stderr, "run %d: %s\n", i, error.c_str());
      }
      const bool written = write(pipes[i][1], &run, sizeof run) == sizeof run;
      _exit(written ? 0 : 1);
    }
    close(pipes[i][1]);
  }
  bool backedUp = false;
  {
    Dbase db;
    ASSERT_TRUE(db.Open(dir / "d.db"));
    backedUp = db.BackupTo(dir / "copy.db");
  }
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(read(pipes[i][0], &runs[i], sizeof runs[i]), static_cast<ssize_t>(sizeof runs[i]));
    close(pipes[i][0]);
    int status = 0;
    waitpid(children[i], &status, 0);
  }
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "d.db"));
  for (const Run& run : runs) {
    EXPECT_TRUE(run.ok);
    EXPECT_EQ(run.counts.men, 150);
    EXPECT_EQ(run.counts.women, 150);
    EXPECT_EQ(run.counts.rabbis, 3);
  }
  EXPECT_EQ(Int(db, "select count(*) from man"), 300);
  EXPECT_EQ(Int(db, "select count(*) from pairs"), runs[0].counts.pairs + runs[1].counts.pairs);
  EXPECT_EQ(Rows(db, "pragma integrity_check"), (std::vector<std::vector<std::string>>{{"ok"}}));
  EXPECT_TRUE(backedUp);
  EXPECT_TRUE(IsSoundDatabase(dir / "copy.db"));
}

// A failure while writing counts only the rows the database kept: none when SQLite rolled the
// transaction back, as it may on a full disk; those before the failing statement otherwise.
TEST_F(DemoDataTest, AFailureCountsOnlyWhatTheDatabaseKept) {
  struct Case {
    const char* what;
    const char* setup;  // with %d for the database's page count once the tables exist
    const char* expected;
    int keptMen;  // -1: whatever SQLite kept, as the tables show
  } cases[] = {
      {"a failure that rolls the transaction back",
       "create trigger full before insert on woman begin select raise(rollback, 'disk is full'); "
       "end",
       "disk is full", 0},
      {"a failure of one statement",
       "create trigger refuse before insert on woman begin select raise(abort, 'refused'); end",
       "refused", 300},
      {"a full disk", "pragma max_page_count=%d", "full", -1},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Dbase db;
    Open(db, Format("k%d.db", n++));
    ASSERT_TRUE(db.Execute(Format(c.setup, Int(db, "pragma page_count") + 1)));
    DemoCounts counts;
    counts.men = counts.women = counts.pairs = -1;
    std::string error;
    EXPECT_FALSE(FillDemoData(db, config, "t", {300, 40, 30, 0, 1}, &error, &counts));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_FALSE(db.InTransaction());
    if (c.keptMen >= 0) {
      EXPECT_EQ(counts.men, c.keptMen);
    }
    EXPECT_EQ(counts.men, Int(db, "select count(*) from man"));
    EXPECT_EQ(counts.women, Int(db, "select count(*) from woman"));
    EXPECT_EQ(counts.pairs, Int(db, "select count(*) from pairs"));
    EXPECT_EQ(counts.women, 0);
  }
}

}  // namespace
}  // namespace qv
