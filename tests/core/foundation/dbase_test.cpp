// The database layer: stored text, queries, errors, backups and replacing the database file.
#include "foundation/dbase.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"
#include "test_support.h"

namespace qv {
namespace {

using test::FakeUI;
using test::TempDir;

std::string First(Dbase& db, const std::string& sql) {
  Query q;
  std::string value;
  if (db.Execute(sql, &q) <= 0 || q.Fetch(&value, nullptr, 1) <= 0) return "<none>";
  return value;
}

class DbaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db.Open(dir / "db.db"));
    ASSERT_TRUE(db.Execute("create table t(rowid integer primary key, a text unique, b text)"));
  }
  TempDir dir;
  FakeUI ui;
  Dbase db;
};

TEST_F(DbaseTest, HebrewIsStoredAsUtf8AndReadBack) {
  const std::string shalom(std::string("שלום"_he));
  ASSERT_TRUE(db.Execute("insert into t(a) values('" + shalom + "')"));
  EXPECT_EQ(First(db, "select hex(a) from t"), "D7A9D79CD795D79D");
  EXPECT_EQ(First(db, "select a from t"), shalom);
  EXPECT_EQ(First(db, "select length(a) from t"), "4");
}

TEST_F(DbaseTest, FetchDeliversNamesNullsAndRespectsCapacity) {
  ASSERT_TRUE(db.Execute("insert into t(a, b) values('x', null)"));
  Query q;
  ASSERT_EQ(db.Execute("select a, b, 3 as c from t", &q), 3);
  std::string values[2] = {"?", "?"}, names[2];
  EXPECT_EQ(q.Fetch(values, names, 2), 3);
  EXPECT_EQ(values[0], "x");
  EXPECT_EQ(values[1], "");
  EXPECT_EQ(names[1], "b");
  EXPECT_EQ(q.Fetch(values, names, 2), 0);
  EXPECT_EQ(q.Fetch(values, names, 2), 0);
  EXPECT_FALSE(q.active());
  EXPECT_TRUE(db.HasRows("select * from t"));
  EXPECT_FALSE(db.HasRows("select * from t where a = 'nothing'"));
}

TEST_F(DbaseTest, EmptyAndFailingStatements) {
  EXPECT_EQ(db.Execute(""), 0);
  Query q;
  EXPECT_EQ(db.Execute("select * from nowhere", &q), 0);
  EXPECT_TRUE(ui.messages.empty()) << "a failed prepare is silent";

  ASSERT_TRUE(db.Execute("insert into t(a) values('dup')"));
  EXPECT_EQ(db.Execute("insert into t(a) values('dup')"), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, "הפעולה נכשלה"_he);
  EXPECT_NE(ui.messages[0].text.find("SQL error: UNIQUE constraint failed: t.a"), std::string::npos);
  EXPECT_EQ(ui.messages[0].text.find("אירעה שגיאה כללית"_he), 0u);
  EXPECT_EQ(db.LastError(), "UNIQUE constraint failed: t.a");

  EXPECT_EQ(db.Execute("insert into t(a) values('dup')", nullptr, false), 0);
  EXPECT_EQ(ui.messages.size(), 1u) << "no message when errors are not shown";
  EXPECT_TRUE(db.Execute("select 1"));
  EXPECT_EQ(db.LastError(), "");
}

TEST_F(DbaseTest, StatementsAndValuesOfAnyLength) {
  const std::string big(200000, "א"_he[0]);
  ASSERT_TRUE(db.Execute("insert into t(a) values('" + big + "')"));
  EXPECT_EQ(First(db, "select a from t"), big);
}

TEST_F(DbaseTest, BackupCopiesEverythingAndReportsProgress) {
  ASSERT_TRUE(db.Execute("begin transaction"));
  for (int i = 0; i < 3000; ++i)
    db.Execute("insert into t(a, b) values('" + std::to_string(i) + "', hex(randomblob(500)))");
  ASSERT_TRUE(db.Execute("commit transaction"));
  ASSERT_TRUE(db.BackupTo(dir / "copy.db"));
  ASSERT_FALSE(ui.progress.empty());
  EXPECT_EQ(ui.progress.back().first, ui.progress.back().second);
  EXPECT_GT(ui.progress.back().second, 0);

  Dbase copy;
  ASSERT_TRUE(copy.Open(dir / "copy.db"));
  EXPECT_EQ(First(copy, "pragma integrity_check"), "ok");
  EXPECT_EQ(First(copy, "select count(*) from t"), "3000");

  EXPECT_FALSE(db.BackupTo(dir / "no/such/folder/copy.db"));
  EXPECT_FALSE(db.BackupTo(dir / "db.db")) << "never onto the open database";
  EXPECT_TRUE(db.Execute("insert into t(a) values('still writable')"));
}

TEST_F(DbaseTest, ReplaceWithRefusesWhatIsNotADatabase) {
  ASSERT_TRUE(db.Execute("insert into t(a) values('kept')"));
  test::WriteFile(dir / "notes.txt", std::string(5000, 'x'));
  test::WriteFile(dir / "empty.db", "");
  for (const std::string& source : {dir / "notes.txt", dir / "empty.db", dir / "no/such/file.db"}) {
    EXPECT_FALSE(db.ReplaceWith(source)) << source;
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(First(db, "select a from t"), "kept") << source;
  }
  EXPECT_FALSE(ui.messages.empty());
}

TEST_F(DbaseTest, ReplaceWithRunsOnTheNewFile) {
  {
    Dbase other;
    ASSERT_TRUE(other.Open(dir / "other.db"));
    ASSERT_TRUE(other.Execute("create table t(a text); insert into t values('other')"));
  }
  ASSERT_TRUE(db.Execute("insert into t(a) values('old')"));
  ASSERT_TRUE(db.ReplaceWith(dir / "other.db"));
  EXPECT_EQ(db.Path(), dir / "db.db");
  EXPECT_EQ(First(db, "select a from t"), "other");
  EXPECT_FALSE(std::filesystem::exists(dir / "db.db.incoming"));
}

}  // namespace
}  // namespace qv
