// The complex query dialog: opened on its last settings, the exclusive options, the condition
// panel's clicks, the rabbi list, Clear, the quick settings, and OK/Apply/Cancel with the query.
#include "matchmaking/complex_query_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"

namespace qv {
namespace {

// Runs UTF-8 text through Utf8ToCp1255, so Hebrew literals in the SQL and in the expected rabbi
// lists have the same bytes as the values the dialog and the database hold.
std::string H(std::string_view utf8) {
  return Utf8ToCp1255(utf8);
}

// Members are built in declaration order, so dir and ui exist before app starts and are destroyed
// after it; each test gets its own folder, so no settings file is left over from another test.
class ComplexQueryDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The config is written before app.Run, because the program reads it from programDir when it
    // starts.
    test::WriteFile(dir / "QuorvaneConfig.txt", "[General]\r\n");
    ProgramOptions options;
    options.programDir = dir.Path().string();
    options.dataDir = dir / "data";
    app.Run(options);
    // Man 1 without proposals, man 2 handled, man 3 with a deleted proposal.
    ASSERT_TRUE(app.db.Execute(
        "create table man(Recom INTEGER); insert into man(rowid,Recom) values (1,0),(2,0),(3,0);"
        "create table pairs(ManId INTEGER, WomanId INTEGER, star INTEGER, Important TEXT, "
        "Harav TEXT);" +
        H("insert into pairs values (2,1,0,'לטיפול','הרב כהן'),(3,1,0,'מחוק','');")));
  }
  // A missing object name records a failure that shows the id, but the null pointer is still
  // returned, so the caller crashes if it goes on to use it.
  template <class T>
  T* Find(ComplexQueryDlg& dialog, const char* id) {
    T* widget = dialog.findChild<T*>(id);
    EXPECT_NE(widget, nullptr) << id;
    return widget;
  }
  // Clicks condition row (0..4) of the panel; a double click is a press and a double click.
  void ClickRow(ComplexQueryDlg& dialog, int row, bool twice = false) {
    QWidget* panel = Find<QWidget>(dialog, "1132");
    const QLabel* heading = Find<QLabel>(dialog, "1133");
    // Rows are placed from the heading label: row 0 is centred 33 pixels below the heading's top
    // and each later row is 22 pixels lower. For example, row 4 is at heading->y() + 121, at the
    // panel's horizontal centre.
    const QPointF at(panel->width() / 2, heading->y() + 33 + row * 22);
    // No release events are sent. The clicks only change the condition states.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick}) {
      QMouseEvent event(type, at, panel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QApplication::sendEvent(panel, &event);
      if (!twice) break;
    }
  }
  // Reads back the men the last query matched, which it marks with Recom=1, in rowid order so the
  // result can be compared with a vector.
  std::vector<int> Marked() {
    std::vector<int> out;
    Query query;
    std::vector<std::string> row;
    app.db.Execute("select rowid from man where Recom=1 order by rowid", &query);
    while (query.Fetch(row) > 0) out.push_back(std::stoi(row[0]));
    return out;
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
};

TEST_F(ComplexQueryDlgTest, OpensOnTheLastSettingsAndTheOptionsExcludeEachOther) {
  ComplexQuerySettings last;
  last.invert = true;
  last.rabbis = {H("הרב כהן")};
  last.states[1] = kStateSome;
  // Saved before the dialog is built, so the constructor loads these settings instead of the
  // defaults.
  ASSERT_TRUE(WriteComplexQuerySettings(app.lastComplexQueryPath, last));

  // Two rabbis are offered, but the list shows only the one kept in the saved settings.
  ComplexQueryDlg dialog(app, "man", {H("הרב כהן"), H("הרב לוי")});
  dialog.show();
  EXPECT_EQ(dialog.objectName(), "158");
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("שאילתה מורכבת"));
  EXPECT_EQ(dialog.Settings(), last);
  auto* withPairs = Find<QCheckBox>(dialog, "1131");
  auto* star = Find<QCheckBox>(dialog, "1119");
  auto* list = Find<QListWidget>(dialog, "1014");
  EXPECT_TRUE(Find<QCheckBox>(dialog, "1121")->isChecked());
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("הרב כהן"));

  // Checking star clears withPairs and 1120 and disables the rabbi list and the add button.
  star->click();
  EXPECT_FALSE(withPairs->isChecked());
  EXPECT_FALSE(Find<QCheckBox>(dialog, "1120")->isChecked());
  EXPECT_FALSE(list->isEnabled() || Find<QPushButton>(dialog, "1125")->isEnabled());
  ClickRow(dialog, 1);  // the panel does not answer while the complex filter is off
  EXPECT_EQ(dialog.Settings().states[1], kStateSome);
  // Checking withPairs again clears star and enables the list without dropping its entry.
  withPairs->click();
  EXPECT_FALSE(star->isChecked());
  EXPECT_TRUE(list->isEnabled());
  EXPECT_EQ(list->count(), 1);  // the list survives the switch

  // Clear leaves the invert setting alone.
  Find<QPushButton>(dialog, "4")->click();
  EXPECT_EQ(list->count(), 0);
  EXPECT_EQ(dialog.Settings().states[1], kStateAny);
  EXPECT_TRUE(dialog.Settings().invert);
}

// A single click moves a row one step around the cycle 2 -> 0 -> 1 -> 2. A fresh dialog starts
// every row at 2.
TEST_F(ComplexQueryDlgTest, PanelClicksThenApplyAndOkRunTheQueryAndKeepTheSettings) {
  ComplexQueryDlg dialog(app, "man", {});
  dialog.show();
  int ran = 0;
  QObject::connect(&dialog, &ComplexQueryDlg::QueryRan, [&] { ++ran; });
  ClickRow(dialog, 4);  // 2 -> 0: no proposals at all
  EXPECT_EQ(dialog.Settings().states[4], kStateNone);
  // Button "3" runs the query and leaves the dialog open. Only man 1 has no pairs row, so only he
  // matches.
  Find<QPushButton>(dialog, "3")->click();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Marked(), std::vector<int>{1});
  EXPECT_TRUE(dialog.isVisible());

  ClickRow(dialog, 4, true);  // 0 -> 1 -> 2
  ClickRow(dialog, 3);        // 2 -> 0: nothing deleted
  ClickRow(dialog, 0, true);  // 2 -> 0 -> 1: something handled
  // After these clicks, row 0 asks for something handled and row 3 for nothing deleted. Man 2 has
  // a handled pair and no deleted one, so he matches. Man 3 fails on his deleted pair, and man 1
  // fails because he has nothing handled.
  Find<QPushButton>(dialog, "1")->click();
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(Marked(), std::vector<int>{2});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  ComplexQuerySettings saved;
  ReadComplexQuerySettings(app.lastComplexQueryPath, saved);
  // Row 0 ended at 1 and row 3 at 0. Rows 1, 2 and 4 are back at 2; row 4 got there by the double
  // click.
  EXPECT_EQ(saved.states, (std::array<int, 5>{1, 2, 2, 0, 2}));
}

TEST_F(ComplexQueryDlgTest, RabbiListQuickSettingsAndCancel) {
  ComplexQueryDlg dialog(app, "man", {H("הרב כהן"), H("הרב לוי")});
  std::vector<std::string> offered;
  // Stands in for the picker: it records the entries offered and picks the last one.
  dialog.chooseEntry = [&](const std::vector<std::string>& entries) {
    offered = entries;
    return static_cast<int>(entries.size()) - 1;  // the any-rabbi entry
  };
  auto* list = Find<QListWidget>(dialog, "1014");
  Find<QPushButton>(dialog, "1125")->click();
  EXPECT_EQ(offered, (std::vector<std::string>{H("הרב כהן"), H("הרב לוי"), H("+++ כלשהוא +++")}));
  ASSERT_EQ(list->count(), 1);
  ui.control = true;
  // With Ctrl held the button adds without asking, and the list ends with two entries, the second
  // being לוי.
  Find<QPushButton>(dialog, "1125")->click();  // Ctrl: every rabbi
  EXPECT_EQ(list->count(), 2);
  ui.control = false;
  list->item(0)->setSelected(true);
  Find<QPushButton>(dialog, "1129")->click();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), QString::fromUtf8("הרב לוי"));
  Find<QPushButton>(dialog, "1134")->click();
  EXPECT_EQ(Find<QPushButton>(dialog, "1134")->text(), QString::fromUtf8("נמסר אי פעם לרב"));

  // Ctrl with "3" stores the quick setting; "3" alone reads it back after a Clear.
  ui.control = true;
  // Ctrl with "3" writes the current settings to ComplexQueryQuickSetting3.cfg in the data folder.
  Find<QPushButton>(dialog, "1023")->click();
  ui.control = false;
  // The snapshot includes the single list entry and the toggled 1134 caption, both of which the
  // reload must restore.
  const ComplexQuerySettings stored = dialog.Settings();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data/ComplexQueryQuickSetting3.cfg"));
  Find<QPushButton>(dialog, "4")->click();
  EXPECT_EQ(list->count(), 0);
  Find<QPushButton>(dialog, "1023")->click();
  EXPECT_EQ(dialog.Settings(), stored);
  EXPECT_EQ(list->count(), 1);

  // Cancel runs nothing and keeps the settings for the next opening.
  int ran = 0;
  QObject::connect(&dialog, &ComplexQueryDlg::QueryRan, [&] { ++ran; });
  Find<QPushButton>(dialog, "2")->click();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  ComplexQueryDlg again(app, "man", {});
  // This dialog is offered no rabbis, yet it reads back the stored list, so the rabbis come from
  // the settings file and not from the offered entries.
  EXPECT_EQ(again.Settings(), stored);
}

}  // namespace
}  // namespace qv
