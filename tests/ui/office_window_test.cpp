// The program on the office's server: its window names the server, and a person reads there as
// on the database file, in the zoom panel and in the record form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "mainwnd/main_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_query_dlg.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "shipped_program.h"
#include "test_support.h"

namespace qv {
namespace {

class OfficeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::ServerDatabase::Configured()) GTEST_SKIP() << test::ServerDatabase::kNoServer;
    ASSERT_FALSE(server.Connection().empty());
  }
  test::TempDir dir;
  test::FakeUI ui;
  test::ServerDatabase server;
};

TEST_F(OfficeWindowTest, TheStatusBarNamesTheServer) {
  Program app;
  ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 5, 5, 5, server.Connection()));
  ASSERT_TRUE(app.db.IsServer());
  MainDlg window(app);
  window.show();
  auto* database = window.findChild<QLabel*>("Database");
  ASSERT_NE(database, nullptr);
  const std::string shown = FromQ(database->text());
  const std::string& connection = server.Connection();
  const std::string serverName = app.db.ServerName();
  EXPECT_EQ(serverName.substr(serverName.rfind('/') + 1),
            connection.substr(connection.rfind("dbname=") + 7));
  EXPECT_NE(shown.find(serverName), std::string::npos) << Cp1255ToUtf8(shown);
  EXPECT_EQ(shown.find("dbase.db"), std::string::npos) << Cp1255ToUtf8(shown);
  window.close();
}

// What a user sees of one person of each view: the zoom page and the texts of the record form.
struct Seen {
  std::vector<std::string> zoom;
  std::vector<std::vector<FieldText>> form;
};

Seen SeeThePersons(const std::string& dataDir, const std::string& server) {
  Seen seen;
  Program app;
  EXPECT_TRUE(test::StartWithDemoData(app, dataDir, 20, 20, 30, server));
  MainDlg window(app);
  window.show();
  for (const char* section : {"View_0", "View_1"}) {
    DataQueryDlg* page = nullptr;
    for (int i = 0; i < window.TabCount(); ++i)
      if (auto* p = qobject_cast<DataQueryDlg*>(window.Page(i)); p && p->View().section == section)
        page = p;
    if (!page) {
      ADD_FAILURE() << section << " is not open";
      continue;
    }
    const std::string table = page->Page().Table().name;
    const int rowid = QueryFirstInt(app.db, "select min(rowid) + 2 from " + table);
    EXPECT_GE(page->List()->SelectRowid(rowid), 0) << section;
    EXPECT_EQ(page->Zoom().ShownRowid(), rowid) << section;
    // The page names its files in the data folder, which differs between the two runs.
    seen.zoom.push_back(ReplaceAll(test::ReadFile(page->Zoom().File()), dataDir, "DATA"));
    FormOptions options;
    options.matchmaking = true;
    options.creator = app.creator;
    DataInsertionDlg form(app, page->Page().Table(), FormMode::Update, rowid, options, {});
    seen.form.push_back(form.Typed());
  }
  window.close();
  return seen;
}

// Names of columns come back from the server in lower case: every lookup by name still finds
// its column, so nothing a user reads of a person differs.
TEST_F(OfficeWindowTest, APersonReadsOnTheServerAsOnTheFile) {
  const Seen onFile = SeeThePersons(dir / "file", "");
  const Seen onServer = SeeThePersons(dir / "server", server.Connection());
  ASSERT_EQ(onFile.zoom.size(), 2u);
  ASSERT_EQ(onServer.zoom.size(), 2u);
  for (std::size_t i = 0; i < onFile.zoom.size(); ++i) {
    EXPECT_TRUE(onFile.zoom[i] == onServer.zoom[i])
        << "zoom page " << i << "\non the file:\n"
        << Cp1255ToUtf8(onFile.zoom[i]) << "\non the server:\n"
        << Cp1255ToUtf8(onServer.zoom[i]);
    EXPECT_EQ(onFile.form[i], onServer.form[i]) << "record form " << i;
  }
}

// Another matchmaker's change on the server: the list shows it at its next refresh (F5), with
// the chosen row still chosen and its zoom panel read again; a row they deleted is no longer
// listed, and when it was the chosen one, nothing is chosen instead of an empty record.
TEST_F(OfficeWindowTest, AnotherUsersChangeShowsAtTheNextRefresh) {
  Program app;
  ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 30, 30, 10, server.Connection()));
  MainDlg window(app);
  window.show();
  DataQueryDlg* men = nullptr;
  for (int i = 0; i < window.TabCount(); ++i)
    if (auto* p = qobject_cast<DataQueryDlg*>(window.Page(i)); p && p->View().section == "View_0")
      men = p;
  ASSERT_NE(men, nullptr);
  QApplication::processEvents();
  const ViewPage& page = men->Page();
  QTableView* list = men->List()->List();
  ASSERT_GT(page.RowCount(), 5);
  const int changed = page.Rowid(2), deleted = page.Rowid(4);
  const auto cellsOf = [&](int rowid) {
    std::string cells;
    const int row = page.FindRowid(rowid);
    for (int c = 0; row >= 0 && c < page.ShownColumnCount(); ++c)
      cells += std::string(page.Cell(row, c)) + "|";
    return cells;
  };
  ASSERT_EQ(men->List()->SelectRowid(changed), 2);
  QTRY_COMPARE(men->Zoom().ShownRowid(), changed);

  Dbase theirs;
  ASSERT_TRUE(theirs.OpenServer(server.Connection()));
  const std::string family = Utf8ToCp1255("משפחה-אחרת");
  ASSERT_TRUE(theirs.ExecuteBound("update man set Family=? where rowid=?",
                                  {SqlValue::Text(family), SqlValue::Integer(changed)}));
  ASSERT_TRUE(theirs.Execute(Format("delete from man where rowid=%d", deleted)));
  EXPECT_EQ(cellsOf(changed).find(family), std::string::npos) << "shown before any refresh";

  list->setFocus();
  QTest::keyClick(list, Qt::Key_F5);
  EXPECT_NE(cellsOf(changed).find(family), std::string::npos) << Cp1255ToUtf8(cellsOf(changed));
  EXPECT_EQ(page.FindRowid(deleted), -1);
  EXPECT_EQ(page.CurrentRowid(), changed);
  QTRY_VERIFY(test::ReadFile(men->Zoom().File()).find(family) != std::string::npos);

  // Their deleting the row chosen here: after the refresh nothing is chosen.
  ASSERT_TRUE(theirs.Execute(Format("delete from man where rowid=%d", changed)));
  QTest::keyClick(list, Qt::Key_F5);
  EXPECT_EQ(page.FindRowid(changed), -1);
  EXPECT_EQ(page.CurrentRowid(), -1);
  EXPECT_EQ(men->List()->GetSelectedRowid(), -1);
  window.close();
}

}  // namespace
}  // namespace qv
