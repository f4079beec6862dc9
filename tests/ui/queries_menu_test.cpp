// The queries button on the shipped configuration with demonstration data: the complex query
// dialog of a person page, the Ctrl menu and the rabbi filter, the exports of the proposals page
// into the data folder's temp, and the message of other pages.
#include "matchmaking/queries_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <filesystem>

#include "demo/demo_data.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "matchmaking/complex_query_dlg.h"
#include "matchmaking/proposals.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "schema/view_def.h"
#include "shipped_program.h"
#include "test_support.h"

namespace qv {
namespace {

class QueriesMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 30, 30, 50));
    hooks.showMarked = [this](const std::string& caption, const std::string& condition) {
      shown.push_back(Cp1255ToUtf8(caption) + " | " + condition);
    };
    hooks.choose = [this](const std::vector<std::string>& entries, std::size_t separator) {
      offered.push_back({entries, separator});
      if (answers.empty()) return -1;
      const int answer = answers.front();
      answers.erase(answers.begin());
      return answer;
    };
    hooks.open = [this](const std::string& path) { opened.push_back(path); };
  }
  // The page of view section View_n, its statement built as when it was shown.
  void Open(ViewPage& page, int view) {
    ViewDef def;
    ASSERT_TRUE(ReadViewDef(app.config, view, nullptr, 2, {}, def));
    ASSERT_TRUE(page.Open(app.config, app.db, def));
    page.Statement();
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  QueriesMenuHooks hooks;
  std::vector<std::string> shown, opened;
  std::vector<std::pair<std::vector<std::string>, std::size_t>> offered;
  std::vector<int> answers;
};

TEST_F(QueriesMenuTest, PersonPageOpensTheComplexQueryOrWithCtrlTheRabbiMenu) {
  ViewPage men;
  Open(men, 0);
  ASSERT_EQ(men.Table().name, "man");
  QTimer::singleShot(0, [] {
    auto* dialog = qobject_cast<ComplexQueryDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QPushButton*>("1")->click();
  });
  RunQueriesButton(app, nullptr, men, hooks);
  EXPECT_TRUE(offered.empty());
  EXPECT_EQ(shown, std::vector<std::string>{"שאילתה מורכבת | Recom=1"});

  ui.control = true;
  answers = {1, -2};  // handed; the rabbi menu closed
  RunQueriesButton(app, nullptr, men, hooks);
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_EQ(offered[0].first.size(), 3u);
  const std::size_t rabbis = RabbiNames(app.db).size();
  EXPECT_EQ(offered[1].first.size(), rabbis + 1);
  EXPECT_EQ(offered[1].second, rabbis);  // the separator before the any-rabbi entry
  EXPECT_EQ(shown.size(), 1u);

  answers = {1, static_cast<int>(rabbis)};
  RunQueriesButton(app, nullptr, men, hooks);
  const int handed = QueryFirstInt(
      app.db,
      "select count(distinct ManId) from pairs join man on man.rowid=ManId where Harav!=''");
  EXPECT_GT(handed, 0);
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1], "מה שנמסר לרב כלשהו (" + std::to_string(handed) + ") | Recom=1");
}

TEST_F(QueriesMenuTest, ProposalsPageExportsIntoTheTempFolderAndOtherPagesSayNo) {
  ViewPage pairs;
  Open(pairs, 2);
  ASSERT_EQ(pairs.Table().name, "pairs");
  answers = {1};  // the shown proposals
  RunQueriesButton(app, nullptr, pairs, hooks);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], app.tempDir + "/ExcelExport.txt");
  const std::string text = test::ReadFile(opened[0]);
  // The page hides the deleted proposals, and so does the export of what it shows.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
            1 + CountRows(app.db, "pairs", "Important<>'" + std::string("מחוק"_he) + "'"));

  ViewPage rabbis;
  Open(rabbis, 3);
  ui.control = true;
  RunQueriesButton(app, nullptr, rabbis, hooks);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_EQ(ui.messages.back().text, Utf8ToCp1255("לא הוגדרו שאילתות עבור טבלה זו"));
  EXPECT_EQ(opened.size(), 1u);
}

}  // namespace
}  // namespace qv
