// The tool's maintenance commands on the shipped configuration with demonstration data: export,
// rebuild, import, backup into the backups folder and restore.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/text_util.h"
#include "schema/table_def.h"
#include "shipped_cli_test.h"
#include "test_support.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// Each test runs once per backend, file and server, through the parameterised fixture. SetUp first
// fills the data with demo records: 300 men, 300 women and 500 pairs. The tests drive export,
// rebuild, import, backup and restore through Cli and check row counts with Sql. They then list
// data/Backups and its AutoBackups subfolder to see which safety copies each command left.
// Commands that replace data exit 1 unless --yes is given.
class MaintenanceCliTest : public test::BothBackendsCliTest {
 protected:
  void SetUp() override {
    BothBackendsCliTest::SetUp();
    // When the backend is skipped or the base setup failed, the demo command must not run.
    if (IsSkipped() || HasFatalFailure()) return;
    const Result demo = Cli("demo --men 300 --women 300 --pairs 500");
    ASSERT_EQ(demo.code, 0) << demo.err;
  }
  // Sql output is a header line followed by one line per row, e.g. "n\n300\n" for a count.
  std::string Sql(const std::string& sql) { return Cli("sql \"" + sql + "\"").out; }
  std::vector<std::string> Backups(const std::string& folder = "") {
    return test::FolderNames(dir.Path() / "data/Backups" / folder);
  }
};

INSTANTIATE_TEST_SUITE_P(Backends, MaintenanceCliTest,
                         ::testing::Values(test::Backend::File, test::Backend::Server),
                         test::BackendName);

TEST_P(MaintenanceCliTest, ExportRebuildExportGivesTheSameFileAndANewColumnKeepsNumbers) {
  ASSERT_EQ(Cli("export --to '" + (dir / "first.txt") + "'").code, 0);
  const std::string rows = Sql("select rowid, Name from man order by rowid");

  // Without --yes, rebuild exits 1, names the flag on stderr and leaves the backups folder empty.
  const Result refused = Cli("rebuild");
  EXPECT_EQ(refused.code, 1);
  EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
  EXPECT_TRUE(Backups().empty());

  const Result rebuilt = Cli("rebuild --yes");
  ASSERT_EQ(rebuilt.code, 0) << rebuilt.err;
  // Rebuild prints each table's row count as the name, a tab and the count.
  EXPECT_NE(rebuilt.out.find("man\t300\n"), std::string::npos) << rebuilt.out;
  EXPECT_EQ(Backups("AutoBackups").size(), 1u);
  ASSERT_EQ(Cli("export --to '" + (dir / "second.txt") + "'").code, 0);
  // A second export that is byte-equal to the first shows the rebuild kept every row and its
  // order.
  EXPECT_EQ(ReadFile(dir / "second.txt"), ReadFile(dir / "first.txt"));

  // A column added to man in the configuration: a rebuild keeps every record's number.
  ConfigFile config;
  ASSERT_TRUE(config.Load(dir / "prog/QuorvaneConfig.txt"));
  const std::string section = ColumnsSectionOf(config, FindTableSection(config, "man"));
  const int columns = config.GetInt(section, "Columns");
  config.SetInt(section, "Columns", columns + 1);
  // Columns are numbered from 0, so with Columns=5 the new entry is Col5_Name and the count
  // becomes 6.
  config.SetString(section, Format("Col%d_Name", columns), "AddedLater");
  ASSERT_TRUE(config.Write(dir / "prog/QuorvaneConfig.txt"));
  // --yes is accepted before the command name as well as after it.
  ASSERT_EQ(Cli("--yes rebuild").code, 0);
  EXPECT_EQ(Sql("select rowid, Name from man order by rowid"), rows);
  // The added column holds empty text in all 300 existing records.
  EXPECT_EQ(Sql("select count(*) n from man where AddedLater = ''"), "n\n300\n");
}

TEST_P(MaintenanceCliTest, ImportBackupAndRestore) {
  // backup without --to: a UserBackup copy in the backups folder, its path printed.
  const Result backup = Cli("backup");
  ASSERT_EQ(backup.code, 0) << backup.err;
  ASSERT_EQ(Backups().size(), 1u);
  EXPECT_EQ(backup.out, (dir / "data/Backups/") + Backups()[0] + "\n");
  EXPECT_EQ(Backups()[0].rfind("UserBackup_", 0), 0u);
  const std::string userBackup = dir / ("data/Backups/" + Backups()[0]);

  // import: a Backup_before_import copy first, then the rows of the one table asked for.
  test::WriteFile(dir / "rows.txt",
                  "\r\n#table=man\r\n#seq=0\r\n#cols=Name\r\nnew one\r\n"
                  "\r\n#table=woman\r\n#seq=0\r\n#cols=Name\r\nnot this\r\n");
  const Result imported = Cli("import '" + (dir / "rows.txt") + "' --table man");
  ASSERT_EQ(imported.code, 0) << imported.err;
  EXPECT_EQ(imported.out, "man\t1\n");
  EXPECT_EQ(Sql("select count(*) n from man"), "n\n301\n");
  EXPECT_EQ(Sql("select count(*) n from woman"), "n\n300\n");
  bool importBackup = false;
  for (const std::string& name : Backups())
    importBackup |= name.starts_with("Backup_before_import_");
  EXPECT_TRUE(importBackup);
  // Import with no file is a usage error, exit 2.
  EXPECT_EQ(Cli("import").code, 2);

  // restore: asks; with --yes a BackupBeforeRestore copy, then the chosen file in place.
  EXPECT_EQ(Cli("restore '" + userBackup + "'").code, 1);
  EXPECT_EQ(Sql("select count(*) n from man"), "n\n301\n");
  test::WriteFile(dir / "not.db", "not a database");
  // A file that is not a database is refused even with --yes.
  EXPECT_EQ(Cli("--yes restore '" + (dir / "not.db") + "'").code, 1);
  const Result restored = Cli("restore '" + userBackup + "' --yes");
  ASSERT_EQ(restored.code, 0) << restored.err;
  // Back to 300 men, the count when the user backup was taken.
  EXPECT_EQ(Sql("select count(*) n from man"), "n\n300\n");
  int beforeRestore = 0;
  for (const std::string& name : Backups())
    beforeRestore += name.starts_with("BackupBeforeRestore_");
  // Exactly one copy: the two refused restores made none.
  EXPECT_EQ(beforeRestore, 1);
}

}  // namespace
}  // namespace qv
