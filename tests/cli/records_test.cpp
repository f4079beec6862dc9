// quorvane-cli add and set on the shipped configuration: records written with the form's rules,
// refusals told on stderr with exit 1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "shipped_cli_test.h"

namespace qv {
namespace {

class RecordsCommandTest : public test::BothBackendsCliTest {
 protected:
  // A stored value as UTF-8, "NULL" for a NULL.
  std::string Stored(const char* table, const char* column, int rowid) {
    Dbase db;
    EXPECT_TRUE(OpenDatabase(db));
    Query query;
    std::string value;
    if (db.Execute(Format("select coalesce(cast(%s as text), 'NULL') from %s where rowid=%d",
                          column, table, rowid),
                   &query) > 0)
      query.Fetch(&value, nullptr, 1);
    return Cp1255ToUtf8(value);
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, RecordsCommandTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

// Another program's lock on the database file: the file's own.
class RecordsOnFileTest : public RecordsCommandTest {};
INSTANTIATE_TEST_SUITE_P(File, RecordsOnFileTest, ::testing::Values(test::Backend::File),
                         test::BackendName);

TEST_P(RecordsCommandTest, AddWritesTheRecordAsTheFormWould) {
  const Result r =
      Cli("add man Name=משה Family=כהן Status=רווק 'Age=ט\"ו אדר ב תשע\"ט' \"Remarks=it's\" "
          "Height=180 'Alarm=2030-01-02'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(Stored("man", "Name", 1), "משה");
  EXPECT_EQ(Stored("man", "Age", 1), "2019/03/22 | ט^^ו אדר-ב, תשע^^ט");
  EXPECT_EQ(Stored("man", "Remarks", 1), "it^s");
  EXPECT_EQ(Stored("man", OnServer() ? "pg_typeof(Height)" : "typeof(Height)", 1),
            OnServer() ? "numeric" : "integer");
  EXPECT_EQ(Stored("man", "Alarm", 1).substr(0, 13), "2030/01/02 | ");
  EXPECT_EQ(Stored("man", "Phone", 1), "");  // a column not given is empty, not NULL
  EXPECT_NE(Stored("man", "creator", 1), "NULL");
  EXPECT_EQ(Stored("man", "case when crtime=modtime and crtime>0 then 1 end", 1), "1");

  const Result woman = Cli("add woman Name=רחל Family=לוי Status=רווקה");
  ASSERT_EQ(woman.code, 0) << woman.err;
  EXPECT_EQ(Stored("woman", "Status", 1), "רווק");
}

TEST_P(RecordsCommandTest, RefusalsPrintTheFormsMessageAndWriteNothing) {
  ASSERT_EQ(Cli("add man Name=משה Family=כהן Status=רווק Id=5").code, 0);
  struct Case {
    const char* args;
    int code;
    const char* err;  // a piece of stderr
  } const cases[] = {
      {"add man Name=א Family=ב Status=נשוי", 1, "לא ניתן להוסיף אנשים נשואים למאגר זה"},
      {"add man Name=א Family=ב Status=רווק 'Height=1; drop table man'", 1,
       "בשדה 'גובה' יש להזין מספר"},
      {"add man Name=משה Family=כהן Status=רווק", 1, "צירוף השדות כבר קיים"},
      {"add man Name=א Family=ב Status=רווק Id=5", 1, "ערך השדה כבר קיים:\n\nת.ז. = 5"},
      {"add man 'Name=  ' Family=ב Status=רווק", 1, "חובה להזין ערך בשדות הבאים"},
      {"add man Name=א Family=ב Status=רווק Age=31/2/2020", 1, "התאריך אינו חוקי"},
      {"add man Name=א Nosuch=1", 2, "has no field Nosuch"},
      {"add man Name=א Grade=1", 2, "has no field Grade"},
      {"add pairs ManId=1 ManName=x", 2, "read-only"},
      {"add man Name", 2, "not COLUMN=VALUE"},
      {"add nosuch Name=א", 1, "no such table"},
      {"set man 2 Name=א", 1, "לא ניתן לקרוא את הרשומה מספר 2"},
      {"set man x Name=א", 2, "not a row id"},
      {"set man 1 'Height=abc'", 1, "אינו מספר"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = Cli(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(ReplaceAll(r.err, "\r\n", "\n").find(c.err), std::string::npos) << r.err;
  }
  EXPECT_EQ(Stored("man", "(select count(*) from man)", 1), "1");
  EXPECT_EQ(Stored("man", "Height", 1), "NULL");

  // A suspicious duplicate is added when the question is answered yes.
  const Result yes = Cli("--yes add man Name=משה Family=כהן Status=רווק");
  EXPECT_EQ(yes.code, 0) << yes.err;
  EXPECT_EQ(yes.out, "2\n");
}

TEST_P(RecordsCommandTest, SetChangesTheNamedColumnsAsTheFormsUpdateDoes) {
  ASSERT_EQ(Cli("add woman Name=רחל Family=לוי Status=רווקה Height=160 Id=1").code, 0);
  ASSERT_EQ(Cli("add woman Name=לאה Family=לוי Status=רווקה Id=2").code, 0);

  // A person already listed may marry; the feminine word is stored masculine.
  Result r = Cli("set woman 1 Status=נשואה Height= 'Remarks=שורה\nשנייה'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(Stored("woman", "Status", 1), "נשוי");
  EXPECT_EQ(Stored("woman", "Height", 1), "NULL");
  EXPECT_EQ(Stored("woman", "Remarks", 1), "שורה<>שנייה");
  EXPECT_EQ(Stored("woman", "Name", 1), "רחל");

  // Its own unique key is no duplicate of itself; another record's is.
  EXPECT_EQ(Cli("set woman 1 Id=1 Name=רחלי").code, 0);
  r = Cli("set woman 1 Id=2");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("ת.ז. = 2"), std::string::npos) << r.err;
  EXPECT_EQ(Stored("woman", "Id", 1), "1");
}

// set refuses as the form does: a proposal is not pointed at a man no one has, and one that
// cannot be read (its man gone) is not written.
TEST_P(RecordsCommandTest, SetKeepsAProposalJoinedToItsPeople) {
  ASSERT_EQ(Cli("add man Name=משה Family=כהן Status=רווק").code, 0);
  ASSERT_EQ(Cli("add woman Name=רחל Family=לוי Status=רווקה").code, 0);
  ASSERT_EQ(Cli("add pairs ManId=1 WomanId=1 Handler=h").code, 0);
  Result r = Cli("set pairs 1 ManId=7");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("בשדה 'מס' בחור' יש להזין מספר של שורה קיימת"), std::string::npos) << r.err;
  EXPECT_EQ(Stored("pairs", "ManId", 1), "1");

  Dbase db;
  ASSERT_TRUE(OpenDatabase(db));
  ASSERT_TRUE(db.Execute("update pairs set ManId=7 where rowid=1"));
  r = Cli("set pairs 1 Notes=x");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("לא ניתן לקרוא את הרשומה מספר 1"), std::string::npos) << r.err;
  EXPECT_EQ(Stored("pairs", "Handler || ifnull(Notes, '') || Status", 1), "hהצעה חדשה");
}

// A caller that read a record earlier names the modification time it read: a record saved by
// someone else since then is not written over unless --yes.
TEST_P(RecordsCommandTest, SetRefusesARecordSavedSinceTheCallerReadItUnlessYes) {
  ASSERT_EQ(Cli("add man Name=משה Family=כהן Status=רווק City=צפת").code, 0);
  Dbase db;
  ASSERT_TRUE(OpenDatabase(db));
  ASSERT_TRUE(db.Execute("update man set modtime=1000 where rowid=1"));
  ASSERT_EQ(Cli("set man 1 City=עכו").code, 0);  // another user's save

  Result r = Cli("set man 1 --expect-modtime 1000 City=חיפה");
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  for (const char* told : {"משתמש אחר שינה את הרשומה מספר 1 מאז שנקראה", "(answered no; pass --yes",
                           "not saved: the record changed since it was read"})
    EXPECT_NE(r.err.find(told), std::string::npos) << r.err;
  EXPECT_EQ(Stored("man", "City", 1), "עכו");

  r = Cli("set man 1 --expect-modtime 1000 City=חיפה --yes");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  EXPECT_EQ(Stored("man", "City", 1), "חיפה");

  // The modification time as now stored is no refusal; a value that is not one is refused.
  r = Cli("set man 1 City=לוד --expect-modtime " + Stored("man", "modtime", 1));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Stored("man", "City", 1), "לוד");
  r = Cli("set man 1 --expect-modtime soon City=צפת");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("not a modification time after --expect-modtime: soon"), std::string::npos);
  EXPECT_EQ(Stored("man", "City", 1), "לוד");
}

// Another program's write is waited for; one that outlasts the wait is told as such, naming the
// file, and nothing of the record is written.
TEST_P(RecordsOnFileTest, AddWaitsForAnotherProgramAndSaysWhenTheDatabaseStaysBusy) {
  ASSERT_EQ(Cli("add man Name=משה Family=כהן Status=רווק Id=1").code, 0);
  // The wait is the configuration's: long enough to outlast the other write, then short.
  const std::string configPath = dir / "prog/QuorvaneConfig.txt";
  const std::string config = test::ReadFile(configPath);
  const std::size_t general = config.find("[General]\r\n");
  ASSERT_NE(general, std::string::npos);
  const auto waitFor = [&](int ms) {
    const std::size_t at = general + std::strlen("[General]\r\n");
    test::WriteFile(configPath,
                    config.substr(0, at) + Format("BusyTimeoutMs=%d\r\n", ms) + config.substr(at));
  };
  const std::string path = dir / "data/dbase.db";
  using std::chrono::milliseconds;

  waitFor(4000);
  {
    test::ExclusiveLock otherProgram(path, milliseconds(1000));
    const auto start = std::chrono::steady_clock::now();
    const Result r = Cli("add man Name=אהרן Family=לוי Status=רווק Id=2");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "2\n");
    EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(900));
  }
  EXPECT_EQ(Stored("man", "Name", 2), "אהרן");

  waitFor(300);
  {
    test::ExclusiveLock otherProgram(path);
    const Result r = Cli("add man Name=יוסף Family=לוי Status=רווק Id=3");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("בסיס הנתונים '" + path + "' תפוס כרגע בידי תכנית אחרת"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("שגיאה כללית"), std::string::npos) << r.err;
  }
  EXPECT_EQ(Stored("man", "(select count(*) from man)", 1), "2");
}

}  // namespace
}  // namespace qv
