// The filter panel over a small view: delayed filtering, clearing, the layout of its inputs,
// list inputs, keys handed to the list and the query menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include "configured_database.h"
#include "controls/value_button.h"
#include "controls/x_button.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "pages/query_filter_dlg.h"
#include "pages/view_page.h"
#include "qt_text.h"
#include "schema/view_def.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

constexpr char kConfig[] = R"([General]
TablesCount=3
ViewsSize=2
[Table0]
Name=man
Columns=4
Col0_Name=Name
Col1_Name=City
Col1_Type=list
Col1_List=חיפה|צפת|לוד
Col2_Name=Height
Col2_Type=integer
Col3_Name=Birth
Col3_Type=date
[Table1]
Name=shul
Columns=1
Col0_Name=Name
[Table2]
Name=woman
Columns=0
[View_0]
DbName=man
Filter=Name like {שם} and City = {עיר} and Height between {מגובה} and {עד גובה} and Birth = {לידה}
[View_1]
DbName=shul
Filter=Name like {שם}
)";

class QueryFilterTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadConfig(kConfig));
    ASSERT_NO_FATAL_FAILURE(OpenDatabase());
    ASSERT_TRUE(db.Execute(
        "create table man(rowid integer primary key, star, crtime, modtime, creator, Name, City, "
        "Height, Birth);"
        "create table shul(rowid integer primary key, star, crtime, modtime, creator, Name);" +
        Utf8ToCp1255("insert into man values(1, 0, 0, 0, '', 'משה', 'חיפה', 170, '');"
                     "insert into man values(2, 0, 0, 0, '', 'אהרן', 'צפת', 180, '');"
                     "insert into man values(3, 0, 0, 0, '', 'משולם', 'לוד', 190, '');")));
    Open(0);
  }
  void Open(int index) {
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config, index, nullptr, 1, {}, view));
    ASSERT_TRUE(page.Open(config, db, view));
    ASSERT_TRUE(page.RunQuery());
  }
  // A panel whose applications run the page's query, as the page's own does.
  std::unique_ptr<QueryFilterDlg> Panel(bool automatic) {
    auto panel = std::make_unique<QueryFilterDlg>(page, dir.Path().string(), automatic, nullptr);
    QObject::connect(panel.get(), &QueryFilterDlg::Applied, [this] {
      ++applied;
      EXPECT_TRUE(page.RunQuery()) << page.LastError();
    });
    return panel;
  }

  ViewPage page;
  int applied = 0;
};

TEST_F(QueryFilterTest, TypingAppliesAfterTheDelayOrAtOnceWhenAsked) {
  for (const bool automatic : {true, false}) {
    SCOPED_TRACE(automatic);
    applied = 0;
    Open(0);
    auto panel = Panel(automatic);
    EXPECT_EQ(panel->IsAutomatic(), automatic);
    ASSERT_TRUE(panel->SetValue("שם"_he, "מש"_he));
    const int delay = automatic ? 5 : 400;
    EXPECT_EQ(panel->Pending(), delay);
    for (int tick = 1; tick < delay; ++tick) panel->Tick();
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(page.RowCount(), 3);
    panel->Tick();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(panel->Pending(), 0);
    EXPECT_EQ(page.RowCount(), 2);  // משה, משולם

    // "חפש " applies only what waits, then at once; so does ticking the box.
    auto* search = panel->findChild<XButton*>("1038");
    ASSERT_NE(search, nullptr);
    search->click();
    EXPECT_EQ(applied, 1);
    ASSERT_TRUE(panel->SetValue("עיר"_he, "לוד"_he));
    EXPECT_GT(panel->Pending(), 0);
    search->click();
    EXPECT_EQ(applied, 2);
    EXPECT_EQ(page.RowCount(), 1);
    auto* box = panel->findChild<QCheckBox*>("1025");
    box->setChecked(false);
    ASSERT_TRUE(panel->SetValue("עיר"_he, "צפת"_he));
    EXPECT_EQ(panel->Pending(), 400);
    box->setChecked(true);
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(page.RowCount(), 0);
  }
}

TEST_F(QueryFilterTest, ClearEmptiesEveryInputAndAppliesOnlyWhenSomethingWasTyped) {
  auto panel = Panel(true);
  auto* clear = panel->findChild<XButton*>("1090");
  ASSERT_NE(clear, nullptr);
  clear->click();
  EXPECT_EQ(applied, 0);

  ASSERT_TRUE(panel->SetValue("שם"_he, "מ"_he));
  ASSERT_TRUE(panel->SetValue("עיר"_he, "חיפה"_he));
  ASSERT_TRUE(panel->SetValue("מגובה"_he, "150"));
  panel->Apply();
  EXPECT_EQ(page.RowCount(), 1);
  applied = 0;
  clear->click();
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(panel->Pending(), 0);
  for (const char* title : {"שם", "עיר", "מגובה"}) EXPECT_EQ(panel->Value(Utf8ToCp1255(title)), "");
  EXPECT_EQ(page.RowCount(), 3);
}

TEST_F(QueryFilterTest, InputsByKindInRowsWithRangesSharingOne) {
  auto panel = Panel(true);
  panel->resize(217, 400);
  panel->show();
  ASSERT_EQ(page.FilterInputs().size(), 5u);
  // The list input offers an empty entry and the column's items.
  auto* city = qobject_cast<QComboBox*>(panel->InputControl(1));
  ASSERT_NE(city, nullptr);
  QStringList items;
  for (int i = 0; i < city->count(); ++i) items << city->itemText(i);
  EXPECT_EQ(items, (QStringList{"", "חיפה", "צפת", "לוד"}));
  EXPECT_EQ(city->objectName(), "1029");
  EXPECT_EQ(qobject_cast<QLineEdit*>(panel->InputControl(0))->objectName(), "1008");
  // A date is the record form's value button: it holds a stored date text and shows the day;
  // a value set on it waits to be applied as a typed one does, and "X " empties it.
  auto* birth = qobject_cast<ValueButton*>(panel->InputControl(4));
  ASSERT_NE(birth, nullptr);
  EXPECT_EQ(birth->objectName(), "10004");
  EXPECT_EQ(birth->Type(), SpecialType::Date);
  EXPECT_TRUE(birth->isEnabled());
  EXPECT_EQ(birth->text(), "");
  HebrewDate day;
  day.SetDate(22, 3, 2019, false);
  const std::string stored = StoredDateText(day, false);
  ASSERT_TRUE(panel->SetValue("לידה"_he, stored));
  EXPECT_EQ(panel->Value("לידה"_he), stored);
  EXPECT_EQ(birth->text(), ToQ(DisplayText(stored, SpecialType::Date)));
  EXPECT_EQ(panel->Pending(), 5);
  const bool hebrew = ShowHebrewDates();
  SetShowHebrewDates(!hebrew);  // the calendar switched: a refresh shows the date in it
  panel->SetUpInputs();
  EXPECT_EQ(birth->text(), ToQ(DisplayText(stored, SpecialType::Date)));
  SetShowHebrewDates(hebrew);
  EXPECT_EQ(panel->InputControl(4), birth);
  panel->findChild<XButton*>("1090")->click();
  EXPECT_EQ(panel->Value("לידה"_he), "");
  EXPECT_EQ(birth->text(), "");

  // Rows of 42 pixels from 49 down, 5 pixels from the right-hand edge, 17 narrower than the
  // panel; "עד גובה" shares the row of "מגובה", 8 pixels either side of the middle.
  const QRect name = panel->InputControl(0)->geometry();
  EXPECT_EQ(name, QRect(217 - 5 - 200, 49, 200, 25));
  EXPECT_EQ(panel->InputControl(1)->geometry().top(), 49 + 42);
  const QRect from = panel->InputControl(2)->geometry();
  const QRect to = panel->InputControl(3)->geometry();
  EXPECT_EQ(from.top(), 49 + 84);
  EXPECT_EQ(to.top(), from.top());
  const int middle = 217 - 5 - 100;  // in widget terms, counted from the left
  EXPECT_EQ(from.right(), name.right());
  EXPECT_EQ(from.left(), middle + 8);
  EXPECT_EQ(to.right(), middle - 8 - 1);
  EXPECT_EQ(to.left(), name.left());
  EXPECT_EQ(panel->InputControl(4)->geometry().top(), 49 + 126);

  // A refresh refills the lists and keeps what is typed, in the same controls.
  QWidget* nameEdit = panel->InputControl(0);
  ASSERT_TRUE(panel->SetValue("שם"_he, "מ"_he));
  ASSERT_TRUE(panel->SetValue("עיר"_he, "צפת"_he));
  panel->SetUpInputs();
  EXPECT_EQ(panel->InputControl(0), nameEdit);
  EXPECT_EQ(city->count(), 4);
  EXPECT_EQ(panel->Value("עיר"_he), "צפת"_he);
  EXPECT_EQ(panel->Value("שם"_he), "מ"_he);
}

TEST_F(QueryFilterTest, KeysGoToTheListFirstAndTheMenuSaysWhatIsMissing) {
  auto panel = Panel(true);
  std::vector<int> keys;
  panel->SetKeyHandler([&](QKeyEvent* event) {
    keys.push_back(event->key());
    return event->key() == Qt::Key_F5;
  });
  auto* edit = qobject_cast<QLineEdit*>(panel->InputControl(0));
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  QApplication::sendEvent(edit, &f5);
  QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
  QApplication::sendEvent(edit, &letter);
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_F5, Qt::Key_A}));
  EXPECT_EQ(edit->text(), "a");  // a key the list leaves is typed

  // "..." hands over to the page's queries.
  int asked = 0;
  panel->SetQueriesHandler([&] { ++asked; });
  panel->findChild<XButton*>("1115")->click();
  EXPECT_EQ(asked, 1);
}

}  // namespace
}  // namespace qv
