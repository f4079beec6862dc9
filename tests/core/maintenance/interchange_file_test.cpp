// The interchange file: what the writer writes, and how the reader matches, fills, binds and
// rolls back.
#include "maintenance/interchange_file.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "test_support.h"

namespace qv {
namespace {

using test::ReadFile;
using test::WriteFile;

// The flushes and renames of this process while a log is kept, in their order: whether a file
// reaches the disk before it takes its name.
struct FileEvent {
  std::string kind, path, to;
};
std::vector<FileEvent>* fileEvents = nullptr;

std::string FdPath(int fd) {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
}

}  // namespace
}  // namespace qv

extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (qv::fileEvents) qv::fileEvents->push_back({"sync", qv::FdPath(fd), {}});
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static const auto real =
      reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (qv::fileEvents) qv::fileEvents->push_back({"rename", from, to});
  return real(from, to);
}

namespace qv {
namespace {

constexpr char kInterchangeFileConfig[] = R"([General]
TablesCount=3
[Table0]
Name=man
Columns=4
Col0_Name=Name
Col1_Name=Height
Col1_Type=Integer
Col2_Name=Notes
Col3_Name=Shown
Col3_Virtual=1
[Table1]
Name=pairs
Columns=2
Col0_Name=ManId
Col0_Type=numeric
Col1_Name=Status
[Table2]
Name=rabanim
Columns=1
Col0_Name=Name
)";

class InterchangeTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(SetUpDatabase(kInterchangeFileConfig)); }
  ImportResult Import(const std::string& file, ImportMode mode, const std::string& filter = "",
                      bool counters = false) {
    WriteFile(dir / "in.txt", file);
    ImportOptions options;
    options.mode = mode;
    options.tableFilter = filter;
    options.restoreCounters = counters;
    options.creator = "stamp";
    return ReadInterchangeFile(dir / "in.txt", db, config, options);
  }
};

TEST_F(InterchangeTest, ExportWritesEveryTableWithItsCounterColumnsAndRows) {
  ASSERT_TRUE(db.Execute(
      Utf8ToCp1255("insert into man values(3, 1, 100, 200, 'c', 'דוד', 180, 'a\tb');"
                   "insert into man values(7, null, 100, 200, 'c', 'x', null, null);"
                   "insert into pairs(rowid, ManId) values(9, 7); delete from pairs;"
                   "insert into rabanim(rowid, Name) values(4, 'r'); delete from sqlite_sequence "
                   "where name='rabanim'")));
  ASSERT_TRUE(ExportAllTables(dir / "out.txt", db, config));
  // The counter comes from sqlite_sequence (pairs keeps 9 though empty), else the largest rowid;
  // a tab in a value becomes a blank, NULL an empty value; an empty table has no column names.
  EXPECT_EQ(ReadFile(dir / "out.txt"),
            "\r\n#table=man\r\n#seq=7\r\n#cols=rowid\tstar\tcrtime\tmodtime\tcreator\tName\tHeight"
            "\tNotes\r\n3\t1\t100\t200\tc\t" +
                Utf8ToCp1255("דוד") +
                "\t180\ta b\r\n7\t\t100\t200\tc\tx\t\t\r\n"
                "\r\n#table=pairs\r\n#seq=9\r\n#cols="
                "\r\n#table=rabanim\r\n#seq=4\r\n#cols=rowid\tstar\tcrtime\tmodtime\tcreator\tName"
                "\r\n4\t\t\t\t\tr\r\n");
  EXPECT_TRUE(ui.messages.empty());
  // An output that cannot be created is told, and nothing is left behind.
  EXPECT_FALSE(ExportAllTables(dir / "missing/out.txt", db, config));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, Utf8ToCp1255("פעולת הכתיבה לקובץ נכשלה!"));
  // Nor is the database itself ever the export's place.
  EXPECT_FALSE(ExportAllTables(dir / "db.db", db, config));
  EXPECT_TRUE(IsSoundDatabase(dir / "db.db"));
}

// The export is on disk before it takes its name, and the folder holds the name before the
// export is done: a crash leaves the old file or the whole new one, as with a backup.
TEST_F(InterchangeTest, ExportIsFlushedBeforeItTakesItsName) {
  ASSERT_TRUE(db.Execute("insert into man(Name) values('x')"));
  std::vector<FileEvent> events;
  fileEvents = &events;
  const bool ok = ExportAllTables(dir / "out.txt", db, config);
  fileEvents = nullptr;
  ASSERT_TRUE(ok);
  const auto renamed = std::find_if(events.begin(), events.end(), [&](const FileEvent& e) {
    return e.kind == "rename" && e.to == dir / "out.txt";
  });
  ASSERT_NE(renamed, events.end());
  const std::filesystem::path folder = std::filesystem::canonical(dir.Path());
  const std::string temp = (folder / std::filesystem::path(renamed->path).filename()).string();
  EXPECT_TRUE(std::any_of(events.begin(), renamed, [&](const FileEvent& e) {
    return e.kind == "sync" && e.path == temp;
  })) << "the export was not flushed before its rename";
  EXPECT_TRUE(std::any_of(renamed, events.end(), [&](const FileEvent& e) {
    return e.kind == "sync" && e.path == folder.string();
  })) << "its folder was not flushed after the rename";
}

TEST_F(InterchangeTest, RowsAreMatchedByNameAndFilledByTheirRules) {
  const std::string header = "\n#table=man\n#seq=0\n#cols=";
  const long long before = std::time(nullptr);
  // Names in another case and order, a column the configuration dropped (Gone), one it gained
  // since (Notes); CR, LF and CR LF line ends; a trailing value missing; an all-empty row.
  const ImportResult r = Import(header +
                                    "NAME\tGone\tROWID\tStar\tCrTime\tModTime\tCreator\tHEIGHT\r\n"
                                    "a\tg\t5\t\t\t\t\t\r"
                                    "b'); drop table man; --\tg\t\t2\t10\t11\tme\t175\n"
                                    "\t\t\t\t\t\t\t\n"
                                    "c\tg\t9\t\t\t\t\t1.5\r\n"
                                    "\n#table=unknown\n#seq=3\n#cols=a\n1\n",
                                ImportMode::Append);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.rows, 3);
  const std::string rows =
      Rows("select rowid, star, crtime >= " + std::to_string(before) +
           ", modtime = crtime, creator, Name, ifnull(Height, 'NULL'), typeof(Height), Notes "
           "from man order by rowid");
  // 5: star 0, times now, the creator stamp, an empty number stays unknown; the empty rowid
  // took the next number.
  EXPECT_EQ(rows,
            "5|0|1|1|stamp|a|NULL|null|\n"
            "6|2|0|0|me|b^); drop table man; --|175|integer|\n"
            "9|0|1|1|stamp|c|1.5|real|\n");
  EXPECT_TRUE(ui.messages.empty());
}

// A hand-made file may hold "170 cm" where a number belongs: an import refuses it with its line
// and keeps nothing, while the rebuild of the program's own dump keeps what the database held.
TEST_F(InterchangeTest, ANonNumberInANumericColumnIsRefusedButARebuildKeepsIt) {
  ASSERT_TRUE(db.Execute("insert into man(rowid, Name) values(1, 'old')"));
  const std::string before = Rows("select * from man");
  struct Case {
    const char *row, *told;
  } const cases[] = {
      {"3\tb\t170 cm\t", "Height: 170 cm"},
      {"3\tb\t170\tnow", "crtime: now"},
      {"3\tb\t 170\t", "Height:  170"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The refused row is the file's line 6.
    const std::string file =
        "\n#table=man\n#seq=0\n#cols=rowid\tName\tHeight\tcrtime\n2\ta\t180\t\n" +
        std::string(c.row) + "\n";
    for (ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
      ui.messages.clear();
      EXPECT_FALSE(Import(file, mode).ok);
      EXPECT_EQ(Rows("select * from man"), before);
      ASSERT_EQ(ui.messages.size(), 1u);
      const std::string told = Cp1255ToUtf8(ui.messages[0].text);
      EXPECT_NE(told.find(c.told), std::string::npos) << told;
      EXPECT_NE(told.find("(man, line 6)"), std::string::npos) << told;
    }
  }
  // A real as SQLite writes it is a number.
  ASSERT_TRUE(
      Import("\n#table=man\n#seq=0\n#cols=rowid\tHeight\n3\t-1.5e+20\n", ImportMode::Append).ok);
  EXPECT_EQ(Rows("select Height, typeof(Height) from man where rowid = 3"), "-1.5e+20|real\n");
  ui.messages.clear();
  ASSERT_TRUE(
      Import("\n#table=man\n#seq=0\n#cols=rowid\tName\tHeight\n2\ta\t170 cm\n", ImportMode::Rebuild)
          .ok);
  EXPECT_EQ(Rows("select Height, typeof(Height) from man where rowid = 2"), "170 cm|text\n");
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(InterchangeTest, FilterReplaceAndCounters) {
  ASSERT_TRUE(
      db.Execute("insert into man(rowid, Name) values(1, 'old');"
                 "insert into pairs(rowid, Status) values(1, 'kept')"));
  const std::string file =
      "\n#table=MAN\n#seq=50\n#cols=rowid\tName\n2\tnew\n"
      "\n#table=man\n#seq=50\n#cols=rowid\tName\n3\tnewer\n"
      "\n#table=pairs\n#seq=40\n#cols=\n"
      "\n#table=rabanim\n#cols=rowid\tName\n8\tno counter\n";
  struct Case {
    const char* name;
    ImportMode mode;
    const char* filter;
    bool counters;
    const char* man;
    const char* pairs;
    const char* rabanim;
    const char* sequences;
  };
  const Case cases[] = {
      // "MAN" is no table of the configuration; each block of replace mode empties its table.
      {"replace", ImportMode::Replace, "", false, "3|newer\n", "1|kept\n", "8|no counter\n",
       "man|3\npairs|1\nrabanim|8\n"},
      {"filter", ImportMode::Append, "MaN", false, "1|old\n3|newer\n", "1|kept\n", "",
       "man|3\npairs|1\n"},
      // With counters a block without #seq= is skipped; an empty block still sets its counter,
      // and a counter above the largest rowid is kept.
      {"counters", ImportMode::Append, "", true, "1|old\n3|newer\n", "1|kept\n", "",
       "man|50\npairs|40\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        db.Execute("delete from man; delete from rabanim;"
                   "insert into man(rowid, Name) values(1, 'old');"
                   "delete from sqlite_sequence;"
                   "insert into sqlite_sequence values('man', 1), ('pairs', 1)"));
    ASSERT_TRUE(Import(file, c.mode, c.filter, c.counters).ok);
    EXPECT_EQ(Rows("select rowid, Name from man"), c.man);
    EXPECT_EQ(Rows("select rowid, Status from pairs"), c.pairs);
    EXPECT_EQ(Rows("select rowid, Name from rabanim"), c.rabanim);
    EXPECT_EQ(Rows("select name, seq from sqlite_sequence order by name, seq desc"), c.sequences);
  }
}

TEST_F(InterchangeTest, AFailingRowRollsTheWholeImportBack) {
  ASSERT_TRUE(
      db.Execute("insert into man(rowid, Name) values(1, 'old');"
                 "insert into pairs(rowid, Status) values(1, 'old')"));
  const std::string before = Rows("select * from man; select * from pairs");
  // The pairs block emptied its table (in replace mode) and added a row before the man block
  // failed on a row number used twice, on the file's line 11.
  const std::string file =
      "\n#table=pairs\n#seq=0\n#cols=rowid\tStatus\n5\tnew\n"
      "\n#table=man\n#seq=0\n#cols=rowid\tName\n2\tnew\n2\tbad\n";
  for (ImportMode mode : {ImportMode::Append, ImportMode::Replace}) {
    ui.messages.clear();
    const ImportResult r = Import(file, mode);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(Rows("select * from man; select * from pairs"), before);
    EXPECT_FALSE(db.InTransaction());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("line 11"), std::string::npos) << ui.messages[0].text;
  }
  // A target that lacks a configured column fails at its first row, and keeps nothing either.
  ASSERT_TRUE(
      db.Execute("alter table rabanim rename to r2; create table rabanim(rowid integer "
                 "primary key autoincrement, star, crtime, modtime, creator)"));
  EXPECT_FALSE(Import("\n#table=man\n#seq=0\n#cols=rowid\tName\n4\tx\n"
                      "\n#table=rabanim\n#seq=0\n#cols=rowid\tName\n1\tx\n",
                      ImportMode::Append)
                   .ok);
  EXPECT_EQ(Rows("select * from man; select * from pairs"), before);
}

TEST_F(InterchangeTest, LinesOfAnyLengthAndManyColumns) {
  const std::string longText(300000, 'x');
  std::string names = "rowid\tName", values = "1\t" + longText;
  for (int i = 0; i < 600; ++i) names += "\textra" + std::to_string(i), values += "\tv";
  ASSERT_TRUE(
      Import("#table=man\n#seq=0\n#cols=" + names + "\n" + values + "\n", ImportMode::Append).ok);
  EXPECT_EQ(Rows("select length(Name) from man"), "300000\n");
  ASSERT_TRUE(ExportAllTables(dir / "out.txt", db, config));
  EXPECT_NE(ReadFile(dir / "out.txt").find("\t" + longText + "\t"), std::string::npos);
}

}  // namespace
}  // namespace qv
