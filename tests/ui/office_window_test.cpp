// The program on the office's server: its window names the server, and a person reads there as
// on the database file, in the zoom panel and in the record form.
#include <gtest/gtest.h>

#include <QLabel>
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

}  // namespace
}  // namespace qv
