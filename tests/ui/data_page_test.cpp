// The data-view page in the main window, on the shipped configuration with demonstration data:
// the zoom panel's page and commands, sub-table pages with their restriction, the
// recommendation link, restricted pages returning to all rows, the pause after a row change.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <set>
#include <tuple>

#include "controls/html_view.h"
#include "controls/value_button.h"
#include "controls/x_button.h"
#include "demo/demo_data.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "mainwnd/main_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_list_model.h"
#include "pages/data_list_rules.h"
#include "pages/data_query_dlg.h"
#include "pages/query_filter_dlg.h"
#include "pages/zoom_page.h"
#include "program/page_links.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "shipped_program.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

class DataPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 40, 40, 60));
    window = std::make_unique<MainDlg>(app);
    window->show();
  }
  // The open data page of view section, or null.
  DataQueryDlg* PageOf(const std::string& section) {
    for (int i = 0; i < window->TabCount(); ++i)
      if (auto* page = qobject_cast<DataQueryDlg*>(window->Page(i));
          page && page->View().section == section)
        return page;
    return nullptr;
  }
  DataQueryDlg* Current() {
    return qobject_cast<DataQueryDlg*>(window->Page(window->CurrentTab()));
  }
  std::set<int> Rowids(const DataQueryDlg& page) {
    std::set<int> rowids;
    for (int r = 0; r < page.Page().RowCount(); ++r) rowids.insert(page.Page().Rowid(r));
    return rowids;
  }
  std::set<int> Select(const std::string& sql) {
    std::set<int> rowids;
    app.db.ExecuteEach(sql, [&](Query& q) {
      std::vector<std::string> row;
      while (q.Fetch(row) > 0) rowids.insert(std::stoi(row[0]));
    });
    return rowids;
  }
  // A man with proposals, not married: the one whose links are followed.
  int ManWithProposals() {
    return QueryFirstInt(app.db,
                         "select man.rowid from man join pairs on pairs.ManId=man.rowid where "
                         "man.Status<>'" +
                             EncodeForStorage("נשוי"_he) +
                             "' group by man.rowid order by count(*) desc");
  }

  // Runs act while watch looks at the modal window act opens (and closes it); the watch sees
  // nothing when none opens.
  static void WhileModal(const std::function<void()>& act,
                         const std::function<void(QWidget*)>& watch) {
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (QWidget* modal = QApplication::activeModalWidget()) watch(modal);
    });
    timer.start(0);
    act();
  }
  // The rowid of the record form act opens, closed at once; -1 when no form opens.
  static int FormOpenedBy(const std::function<void()>& act) {
    int opened = -1;
    WhileModal(act, [&](QWidget* modal) {
      if (auto* form = qobject_cast<DataInsertionDlg*>(modal)) {
        opened = form->Form().Rowid();
        form->close();
      }
    });
    return opened;
  }

  // Clicks, as the user does, the link of view whose address ends with href; false when the page
  // shows no such link.
  static bool ClickLink(HtmlView& view, const QString& href) {
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().isAnchor() || !fragment.charFormat().anchorHref().endsWith(href))
          continue;
        QTextCursor cursor(view.document());
        cursor.setPosition(fragment.position() + 1);
        view.setTextCursor(cursor);
        view.ensureCursorVisible();
        const QRect at = view.cursorRect(cursor);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at.center());
        return true;
      }
    }
    return false;
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  std::unique_ptr<MainDlg> window;
};

// Whatever key moves the list of men, the zoom panel shows the row moved to, and every row
// command acts on that row: F3, Control+E and the toolbar's Edit open its record, the toolbar's
// Delete asks about that person by name and deletes that row alone.
// The filter panel stands beside the list whenever the view has a filter, one of fixed
// conditions with nothing to type included; a view without a filter has none.
TEST_F(DataPageTest, TheFilterPanelIsShownForEveryViewWithAFilter) {
  window.reset();
  app.config.SetString("View_0", "Filter", "Height > 150");
  app.config.SetString("View_1", "Filter", "");
  window = std::make_unique<MainDlg>(app);
  window->show();
  for (const auto& [section, shown] : {std::pair<std::string, bool>{"View_0", true},
                                       std::pair<std::string, bool>{"View_1", false}}) {
    DataQueryDlg* page = PageOf(section);
    ASSERT_NE(page, nullptr) << section;
    for (int i = 0; i < window->TabCount(); ++i)
      if (window->Page(i) == page) window->SelectTab(i);
    QApplication::processEvents();
    auto* panel = page->findChild<QueryFilterDlg*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->isVisible(), shown) << section;
  }
  // The fixed condition is the page's: only men with a height are listed.
  EXPECT_EQ(Rowids(*PageOf("View_0")), Select("select rowid from man where Height > 150"));
}

// Chooses a Gregorian day on the filter's date button titled title, as a person does: a click
// opens the date dialog, the day, month and year are typed over what it shows, and Return
// accepts.
void ChooseDate(QueryFilterDlg& panel, const std::string& title, int day, int month, int year) {
  ValueButton* button = nullptr;
  for (ValueButton* b : panel.findChildren<ValueButton*>())
    if (FromQ(b->accessibleName()) == title) button = b;
  ASSERT_NE(button, nullptr) << Cp1255ToUtf8(title);
  bool answered = false;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog) return;
    answered = true;
    const std::pair<const char*, int> fields[] = {{"1056", day}, {"1057", month}, {"1058", year}};
    for (const auto& [id, number] : fields) {
      auto* edit = dialog->findChild<QLineEdit*>(id);
      if (!edit) {
        dialog->close();
        return;
      }
      QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(edit, QString::number(number));
    }
    QTest::keyClick(dialog->findChild<QLineEdit*>("1058"), Qt::Key_Return);
    if (dialog->isVisible()) dialog->close();  // the dialog refused the date
  });
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(answered) << "no date dialog opened";
}

// A range of registration dates chosen on the date buttons of the men's and the women's filter
// lists exactly the persons registered in it, both days included and whatever the stored text
// says beyond the day; an empty end leaves the range open, and a person without a date is in
// no range.
TEST_F(DataPageTest, ARegistrationDateRangeListsThePersonsRegisteredInIt) {
  const std::string fromTitle("מתאריך רישום"_he), toTitle("עד תאריך רישום"_he);
  for (const auto& [section, table] : {std::pair<std::string, std::string>{"View_0", "man"},
                                       std::pair<std::string, std::string>{"View_1", "woman"}}) {
    SCOPED_TRACE(section);
    DataQueryDlg* page = PageOf(section);
    ASSERT_NE(page, nullptr);
    for (int i = 0; i < window->TabCount(); ++i)
      if (window->Page(i) == page) window->SelectTab(i);
    QApplication::processEvents();
    auto* panel = page->findChild<QueryFilterDlg*>();
    ASSERT_NE(panel, nullptr);

    // Two days the persons were registered on, a quarter and three quarters into the list.
    std::vector<std::string> days;
    app.db.ExecuteEach(
        "select distinct substr(RegDate, 1, 10) from " + table + " where RegDate<>'' order by 1",
        [&](Query& q) {
          std::vector<std::string> row;
          while (q.Fetch(row) > 0) days.push_back(row[0]);
        });
    ASSERT_GE(days.size(), 8u);
    const std::string from = days[days.size() / 4], to = days[days.size() * 3 / 4];
    const auto number = [](const std::string& day, std::size_t at, std::size_t length) {
      return std::stoi(day.substr(at, length));
    };
    // Besides the demonstration's exact dates: an inexact one on the last day, one with another
    // text after the first day, and a person without a date.
    HebrewDate last;
    last.SetDate(number(to, 8, 2), number(to, 5, 2), number(to, 0, 4), false);
    for (const std::string& date :
         {EncodeForStorage(StoredDateText(last, true)), from + " | x", std::string()})
      ASSERT_TRUE(app.db.Execute("insert into " + table + "(star, Name, RegDate) values(0, 'r', '" +
                                 date + "')"));

    const auto inRange = [&](const std::string& low, const std::string& high) {
      std::string where = "RegDate<>''";
      if (!low.empty()) where += " and substr(RegDate, 1, 10)>='" + low + "'";
      if (!high.empty()) where += " and substr(RegDate, 1, 10)<='" + high + "'";
      return Select("select rowid from " + table + " where " + where);
    };
    auto* search = panel->findChild<XButton*>("1038");
    ASSERT_NE(search, nullptr);
    const auto choose = [&](const std::string& title, const std::string& day) {
      ChooseDate(*panel, title, number(day, 8, 2), number(day, 5, 2), number(day, 0, 4));
    };

    choose(fromTitle, from);
    EXPECT_EQ(panel->Value(fromTitle).substr(0, 10), from);
    search->click();
    EXPECT_EQ(Rowids(*page), inRange(from, "")) << "from " << from;
    choose(toTitle, to);
    search->click();
    const std::set<int> both = inRange(from, to);
    EXPECT_EQ(Rowids(*page), both) << from << " .. " << to;
    EXPECT_GT(both.size(), 2u);
    EXPECT_LT(both.size(), static_cast<std::size_t>(CountRows(app.db, table, "RegDate<>''")));
    panel->findChild<XButton*>("1090")->click();  // "X ": every input empty, all rows again
    EXPECT_EQ(page->Page().RowCount(), CountRows(app.db, table, ""));
    choose(toTitle, to);
    search->click();
    EXPECT_EQ(Rowids(*page), inRange("", to)) << "to " << to;
    panel->findChild<XButton*>("1090")->click();
  }
}

// A refresh keeps the chosen row current and brings it into view; a row no longer listed leaves
// none. A query run keeps only a row still listed: a page just opened, or a filter that leaves
// the chosen row out, has no current row, and the row commands then act on nothing (the
// deletion says nothing is marked) instead of on the first row.
TEST_F(DataPageTest, RefreshKeepsTheChosenRowAndAQueryChoosesNoneForTheUser) {
  DataQueryDlg* men = PageOf("View_0");
  ASSERT_NE(men, nullptr);
  window->SelectTab(0);
  QApplication::processEvents();
  QTableView* list = men->List()->List();
  const ViewPage& page = men->Page();
  const auto chosen = [&] {
    return std::make_tuple(page.CurrentRowid(), men->List()->GetSelectedRowid(),
                           men->Zoom().ShownRowid(),
                           static_cast<int>(list->selectionModel()->selectedRows().size()));
  };
  const auto nothingChosen = std::make_tuple(-1, -1, -1, 0);
  EXPECT_EQ(chosen(), nothingChosen) << "a page just opened";
  // Given the keyboard, the list still has no row nobody chose.
  list->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  EXPECT_EQ(chosen(), nothingChosen) << "the list took the keyboard";

  const int row = page.RowCount() - 3;
  ASSERT_GT(row, 10);
  const int rowid = page.Rowid(row);
  ASSERT_EQ(men->List()->SelectRowid(rowid), row);
  list->scrollToTop();
  QTest::keyClick(list, Qt::Key_F5);
  EXPECT_EQ(chosen(), std::make_tuple(rowid, rowid, rowid, 1));
  const QModelIndex current = list->currentIndex();
  ASSERT_TRUE(current.isValid());
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(current).center()))
      << "the row is out of view";

  // The row is gone from the table: nothing is current after the refresh.
  ASSERT_TRUE(app.db.Execute(Format("delete from man where rowid=%d", rowid)));
  QTest::keyClick(list, Qt::Key_F5);
  EXPECT_EQ(chosen(), nothingChosen) << "the remembered row is no longer listed";

  // A filter that leaves the chosen row out.
  const int other = page.Rowid(1);
  ASSERT_EQ(men->List()->SelectRowid(other), 1);
  // A family name that the chosen man's does not contain.
  const std::string leftOut =
      QueryFirstValue(app.db, "select Family from man where Family<>'' and instr('" +
                                  SelectValue(app.db, "Family", "man", other) + "', Family)=0");
  ASSERT_FALSE(leftOut.empty());
  auto* panel = men->findChild<QueryFilterDlg*>();
  auto* familyEdit = qobject_cast<QLineEdit*>(panel->InputControl(1));
  ASSERT_NE(familyEdit, nullptr);
  // Typed letter by letter (the key helpers of QTest know ASCII letters only).
  for (const QChar letter : ToQ(DecodeForDisplay(leftOut, false)))
    QTest::sendKeyEvent(QTest::Click, familyEdit, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  QTest::keyClick(familyEdit, Qt::Key_Return);
  ASSERT_GT(page.RowCount(), 0);
  ASSERT_LT(page.FindRowid(other), 0);
  EXPECT_EQ(chosen(), nothingChosen) << "after the query";
  const int first = page.Rowid(0);
  for (const auto& [what, act] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"F3", [&] { QTest::keyClick(list, Qt::Key_F3); }},
           {"F3 in the filter", [&] { QTest::keyClick(familyEdit, Qt::Key_F3); }},
           {"Control+E", [&] { QTest::keyClick(list, Qt::Key_E, Qt::ControlModifier); }},
           {"the toolbar's Edit", [&] { window->Button(1025)->click(); }}})
    EXPECT_EQ(FormOpenedBy(act), -1) << what;
  const int menBefore = CountRows(app.db, "man", "");
  ui.messages.clear();
  ui.answers = {Answer::Yes};
  ui.control = ui.shift = true;
  window->Button(1020)->click();
  EXPECT_EQ(CountRows(app.db, "man", ""), menBefore);
  EXPECT_EQ(CountRows(app.db, "man", Format("rowid=%d", first)), 1);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, std::string("לא סימנת שורות למחיקה"_he));
}

// Control+A in a text box of the filter selects its text, not the rows of the list: the next
// Backspace empties the box.
TEST_F(DataPageTest, ControlAInAFilterBoxSelectsItsText) {
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  auto* panel = men->findChild<QueryFilterDlg*>();
  ASSERT_NE(panel, nullptr);
  auto* box = panel->findChild<QLineEdit*>();
  ASSERT_NE(box, nullptr);
  box->setFocus();
  const int selected = men->List()->GetSelectedRowid();
  QTest::keyClicks(box, "abc");
  QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(box->selectedText(), "abc");
  EXPECT_LE(men->List()->List()->selectionModel()->selectedRows().size(), 1);
  EXPECT_EQ(men->List()->GetSelectedRowid(), selected);
  QTest::keyClick(box, Qt::Key_Backspace);
  EXPECT_EQ(box->text(), "");
}

// F5 in the list or in the filter panel is the window's refresh: every page reads its rows
// again, or only the current one when the program is set so.
TEST_F(DataPageTest, F5RefreshesEveryPageAsTheRefreshButtonDoes) {
  DataQueryDlg* men = PageOf("View_0");
  DataQueryDlg* women = PageOf("View_1");
  ASSERT_NE(men, nullptr);
  ASSERT_NE(women, nullptr);
  window->SelectTab(0);
  QApplication::processEvents();
  auto* filterEdit = men->findChild<QueryFilterDlg*>()->findChild<QLineEdit*>();
  ASSERT_NE(filterEdit, nullptr);
  const struct {
    const char* where;
    QWidget* target;
    int onlyCurrent;
  } cases[] = {{"list", men->List()->List(), 0},
               {"filter panel", filterEdit, 0},
               {"list, only the current page", men->List()->List(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    app.general.refreshOnlyCurrentViewWhenPressRefresh = c.onlyCurrent;
    const int menShown = men->Page().RowCount(), womenShown = women->Page().RowCount();
    ASSERT_TRUE(app.db.Execute(
        Utf8ToCp1255("insert into woman(star, Name, Family) values(0, 'חדשה', 'לגמרי')")));
    ASSERT_TRUE(app.db.Execute(
        Utf8ToCp1255("insert into man(star, Name, Family) values(0, 'חדש', 'לגמרי')")));
    QTest::keyClick(c.target, Qt::Key_F5);
    EXPECT_EQ(men->Page().RowCount(), menShown + 1);
    EXPECT_EQ(women->Page().RowCount(), c.onlyCurrent ? womenShown : womenShown + 1);
  }
}

// A zoom page that cannot be written is told to the user with its path; the page goes on and
// shows the row again once the file can be written.
TEST_F(DataPageTest, AZoomPageThatCannotBeWrittenIsTold) {
  DataQueryDlg* men = PageOf("View_0");
  ASSERT_NE(men, nullptr);
  const std::string file = men->Zoom().File();
  ASSERT_TRUE(std::filesystem::remove(FsPath(file)));
  ASSERT_TRUE(std::filesystem::create_directory(FsPath(file)));
  ui.messages.clear();
  men->RedrawZoom();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "ERROR: fail to create HTML file '" + file + "!");
  EXPECT_TRUE(men->ZoomView()->Document().empty());

  std::filesystem::remove(FsPath(file));
  men->RedrawZoom();
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(men->ZoomView()->Document(), file);
}

TEST_F(DataPageTest, RowCommandsActOnTheRowTheZoomPanelShowsWhateverKeyMovedTo) {
  DataQueryDlg* men = PageOf("View_0");
  ASSERT_NE(men, nullptr);
  window->SelectTab(0);
  QTableView* list = men->List()->List();
  const ViewPage& page = men->Page();
  constexpr int kLast = -1, kFurther = -2;  // the last row; a row below the next
  const Qt::KeyboardModifier control = Qt::ControlModifier, none = Qt::NoModifier;
  const struct {
    const char* keys;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifier>> presses;
    int row;
  } cases[] = {
      {"Control+End", {{Qt::Key_End, control}}, kLast},
      {"Down Down Control+Home",
       {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Home, control}},
       0},
      {"Control+Down", {{Qt::Key_Down, control}}, 1},
      {"Control+PageDown", {{Qt::Key_PageDown, control}}, kFurther},
      {"End", {{Qt::Key_End, none}}, kLast},
      {"Down Down Home", {{Qt::Key_Down, none}, {Qt::Key_Down, none}, {Qt::Key_Home, none}}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_GT(page.RowCount(), 3);
    ASSERT_EQ(men->List()->SelectRowid(page.Rowid(0)), 0);
    for (const auto& [key, modifier] : c.presses) QTest::keyClick(list, key, modifier);
    const int shown = men->Zoom().ShownRowid();
    ASSERT_GT(shown, 0);
    if (c.row == kLast)
      EXPECT_EQ(shown, page.Rowid(page.RowCount() - 1));
    else if (c.row == kFurther)
      EXPECT_GT(page.FindRowid(shown), 1);
    else
      EXPECT_EQ(shown, page.Rowid(c.row));
    EXPECT_EQ(FormOpenedBy([&] { QTest::keyClick(list, Qt::Key_F3); }), shown);
    EXPECT_EQ(FormOpenedBy([&] { QTest::keyClick(list, Qt::Key_E, control); }), shown);
    EXPECT_EQ(FormOpenedBy([&] { window->Button(1025)->click(); }), shown);

    const std::string name = DecodeForDisplay(SelectValue(app.db, "Family", "man", shown), false);
    const int before = CountRows(app.db, "man", "");
    ui.messages.clear();
    ui.answers = {Answer::Yes};
    ui.control = ui.shift = true;  // the men's table asks for both as Yes is pressed
    window->Button(1020)->click();
    EXPECT_EQ(CountRows(app.db, "man", ""), before - 1);
    EXPECT_EQ(CountRows(app.db, "man", Format("rowid=%d", shown)), 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(name), std::string::npos)
        << Cp1255ToUtf8(ui.messages[0].text);
  }
}

// A save through the record form leaves the zoom panel as a fresh look at the row shows it:
// every field once, with the saved value, and the same shared keys for the sub-table links.
TEST_F(DataPageTest, TheZoomPanelAfterASaveShowsTheRowAsReadAfresh) {
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  const ViewPage& page = men->Page();
  const int rowid = page.Rowid(1);
  ASSERT_EQ(men->List()->SelectRowid(rowid), 1);
  WhileModal([&] { QTest::keyClick(men->List()->List(), Qt::Key_F3); },
             [&](QWidget* modal) {
               auto* form = qobject_cast<DataInsertionDlg*>(modal);
               if (!form) return;
               QWidget* family = form->Control("Family");
               if (auto* edit = qobject_cast<QLineEdit*>(family)) edit->setText(ToQ("צורישדי"_he));
               if (auto* list = qobject_cast<QComboBox*>(family))
                 list->setEditText(ToQ("צורישדי"_he));
               form->Button(1)->click();              // OK
               if (form->isVisible()) form->close();  // the save was refused
             });
  ASSERT_EQ(SelectValue(app.db, "Family", "man", rowid), std::string("צורישדי"_he))
      << (ui.messages.empty() ? "" : Cp1255ToUtf8(ui.messages[0].text));
  ASSERT_EQ(men->Zoom().ShownRowid(), rowid);
  const std::string saved = test::ReadFile(men->Zoom().File());
  const SharedKeyValues keys = page.SharedKeys();
  men->Refresh();
  ASSERT_EQ(men->Zoom().ShownRowid(), rowid);
  EXPECT_TRUE(saved == test::ReadFile(men->Zoom().File())) << "the zoom page differs";
  EXPECT_EQ(keys, page.SharedKeys());
}

// A name is shown as it is written: the picture dialog's title and the question before a
// picture is deleted carry its markup and its apostrophe as text, not as HTML.
TEST_F(DataPageTest, PictureCommandsNameThePersonAsWritten) {
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  ASSERT_EQ(men->List()->SelectRowid(men->Page().Rowid(0)), 0);  // a page opens on no row
  const int rowid = men->Zoom().ShownRowid();
  ASSERT_GT(rowid, 0);
  ASSERT_TRUE(UpdateField(app.db, "man", rowid, "Name", "<b>x</b>", false));
  ASSERT_TRUE(
      UpdateField(app.db, "man", rowid, "Family", EncodeForStorage("סולובייצ'יק"_he), false));
  men->Refresh();
  ASSERT_EQ(men->Zoom().ShownRowid(), rowid);
  QString title;
  WhileModal([] { ASSERT_TRUE(OfferPageLink("#change_picture")); },
             [&](QWidget* modal) {
               if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                 title = dialog->windowTitle();
                 dialog->reject();
               }
             });
  EXPECT_EQ(FromQ(title),
            Format(std::string("בחר קובץ תמונה של <b>x</b> סולובייצ'יק  - %d"_he).c_str(), rowid));
  ui.control = true;
  ui.answers = {Answer::No};
  ASSERT_TRUE(OfferPageLink("#change_picture"));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text),
            Format("האם כוונתך למחוק לגמרי את התמונה של <b>x</b> סולובייצ'יק (%d) ?", rowid));
}

TEST_F(DataPageTest, ZoomPageShowsAWomansStatusInTheFeminineAndValuesAsText) {
  const int rowid = QueryFirstInt(app.db, "select min(rowid) from woman");
  ASSERT_TRUE(UpdateField(app.db, "woman", rowid, "Status", "נשוי"_he, false));
  ASSERT_TRUE(UpdateField(app.db, "woman", rowid, "City", "<b>עיר</b>"_he, false));
  DataQueryDlg* women = PageOf("View_1");
  ASSERT_NE(women, nullptr);
  women->Refresh();
  ASSERT_GE(women->List()->SelectRowid(rowid), 0);
  const std::string html = test::ReadFile(women->Zoom().File());
  EXPECT_NE(html.find("<b>" + std::string("נשואה"_he) + "</b>"), std::string::npos);
  EXPECT_NE(html.find("&lt;b&gt;" + std::string("עיר"_he) + "&lt;/b&gt;"), std::string::npos);
  EXPECT_EQ(women->ZoomView()->Document(), women->Zoom().File());
}

TEST_F(DataPageTest, SubTableLinkOpensARestrictedPageTitledBySubTableAndRowChangeResetsIt) {
  const int man = ManWithProposals();
  ASSERT_GT(man, 0);
  DataQueryDlg* men = PageOf("View_0");
  ASSERT_NE(men, nullptr);
  const int allProposals = PageOf("View_2")->Page().RowCount();
  window->SelectTab(0);
  ASSERT_GE(men->List()->SelectRowid(man), 0);
  // The proposals are already open: their page takes the restriction and becomes current.
  ASSERT_TRUE(OfferPageLink("#open_sub_table=2,0,0"));
  DataQueryDlg* pairs = Current();
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs->View().section, "View_2");
  // His proposals only (those the importance mode hides stay hidden).
  const std::set<int> his = Select(Format("select rowid from pairs where ManId=%d", man));
  ASSERT_FALSE(Rowids(*pairs).empty());
  for (int rowid : Rowids(*pairs)) EXPECT_EQ(his.count(rowid), 1u) << rowid;
  const std::string name =
      QueryFirstValue(app.db, Format("select Name from man where rowid=%d", man));
  EXPECT_NE(pairs->Page().View().filter.title.find(name), std::string::npos);

  // Another man in the father page: the restricted proposals page shows every proposal again.
  window->SelectTab(0);
  const int other =
      QueryFirstInt(app.db, Format("select min(rowid) from man where rowid<>%d", man));
  men->List()->SelectRowid(other);
  EXPECT_TRUE(pairs->Page().View().filter.title.empty());
  EXPECT_EQ(pairs->Page().RowCount(), allProposals);
}

TEST_F(DataPageTest, RecommendationLinkRunsThePassAndListsItsCandidates) {
  const int man = ManWithProposals();
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  ASSERT_GE(men->List()->SelectRowid(man), 0);
  // Marks of an earlier pass are all cleared.
  ASSERT_GT(app.db.Execute("update woman set Recom=1"), 0);
  ASSERT_TRUE(OfferPageLink("#open_sub_table=4,1,1"));
  DataQueryDlg* recom = Current();
  ASSERT_NE(recom, nullptr);
  // Pages open once per table: the women's page takes the restriction, titled for the man.
  EXPECT_EQ(recom->View().section, "View_1");
  EXPECT_NE(recom->Page().View().filter.title.find("מומלצות"_he), std::string::npos);
  ASSERT_FALSE(Rowids(*recom).empty());
  const std::set<int> marked = Select("select rowid from woman where Recom=1");
  EXPECT_EQ(Rowids(*recom), marked);
  // No woman already proposed to him is recommended.
  for (int woman : Select(Format("select WomanId from pairs where ManId=%d", man)))
    EXPECT_EQ(marked.count(woman), 0u) << woman;
  // Show all: every woman again.
  recom->ResetRestriction(true);
  EXPECT_EQ(recom->Page().RowCount(), CountRows(app.db, "woman", ""));
}

// The recommendation link reuses the open women's page, and lists the women best first though
// that page lists them by number; the grade's header says what the grade means. Opened again
// from the menu, the page is back in its own order.
TEST_F(DataPageTest, RecommendationsInTheReusedPageComeBestFirst) {
  DataQueryDlg* women = PageOf("View_1");
  ASSERT_NE(women, nullptr);
  // A man without wishes of his own: many women suit him, each as far as her wishes go.
  const int man = ManWithProposals();
  ASSERT_TRUE(UpdateField(app.db, "man", man, "Pref", "", false));
  window->SelectTab(0);
  ASSERT_GE(PageOf("View_0")->List()->SelectRowid(man), 0);
  ASSERT_TRUE(OfferPageLink("#open_sub_table=4,1,1"));
  ASSERT_EQ(Current(), women);
  const ViewPage& page = women->Page();
  ASSERT_GT(page.RowCount(), 2);
  auto grade = [&](int row) {
    return QueryFirstInt(app.db, Format("select Grade from woman where rowid=%d", page.Rowid(row)));
  };
  EXPECT_EQ(grade(0), QueryFirstInt(app.db, "select max(Grade) from woman where Recom=1"));
  for (int row = 1; row < page.RowCount(); ++row) EXPECT_LE(grade(row), grade(row - 1)) << row;

  int gradeSection = -1;
  for (std::size_t i = 0; i < page.Layout().columns.size(); ++i)
    if (page.Layout().columns[i].name == "Grade") gradeSection = static_cast<int>(i) + 1;
  ASSERT_GT(gradeSection, 0) << "the recommendations show the grade";
  const QString tip =
      women->List()->Model()->headerData(gradeSection, Qt::Horizontal, Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.contains("1000")) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QString::fromUtf8("בשני הכיוונים"))) << tip.toStdString();
  // With the grade added, every column keeps a width of its own: each heading is readable.
  QHeaderView* header = women->List()->List()->horizontalHeader();
  for (int section = 1; section < header->count(); ++section) {
    const QString heading =
        women->List()->Model()->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_GE(header->sectionSize(section),
              std::min(header->fontMetrics().horizontalAdvance(heading), kMaxInitialColumnWidth))
        << heading.toStdString();
  }

  ASSERT_TRUE(OfferPageLink("#main_menu_select=1!"));
  window->OnTimer();
  ASSERT_EQ(Current(), women);
  for (int row = 1; row < page.RowCount(); ++row) EXPECT_LT(page.Rowid(row - 1), page.Rowid(row));
}

// In a small window the lists show phone numbers, cities, streams, the proposals' statuses and
// row numbers of six digits whole: no column cuts a text of its own, as far as the widest start
// a column may have allows (the longest status needs 2 pixels more).
TEST_F(DataPageTest, ListColumnsAreWideEnoughForTheirTexts) {
  window->resize(1024, 700);
  struct Case {
    const char* view;
    const char* column;
  } cases[] = {
      {"View_0", "Phone2"}, {"View_0", "Eda"},    {"View_0", "City"},     {"View_0", "Zerem"},
      {"View_1", "Phone2"}, {"View_2", "Status"}, {"View_2", "ManPhone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.column);
    DataQueryDlg* page = PageOf(c.view);
    ASSERT_NE(page, nullptr);
    window->SelectPage(page);
    QApplication::processEvents();
    QTableView* list = page->List()->List();
    // What a cell keeps free beside its text before it cuts it, and the grid line.
    const int margin =
        2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 1;
    const QFontMetrics metrics(list->font());
    const auto& columns = page->Page().Layout().columns;
    int section = -1, rowidSection = -1;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].name == c.column) section = static_cast<int>(i) + 1;
      if (columns[i].isRowid) rowidSection = static_cast<int>(i) + 1;
    }
    ASSERT_GT(section, 0);
    ASSERT_GT(page->Page().RowCount(), 0);
    QString widest;
    for (int row = 0; row < page->Page().RowCount(); ++row) {
      const QString text = list->model()->index(row, section).data().toString();
      if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
    }
    EXPECT_GE(list->columnWidth(section),
              std::min(metrics.horizontalAdvance(widest) + margin, kMaxInitialColumnWidth))
        << widest.toStdString();
    ASSERT_GT(rowidSection, 0);
    EXPECT_GE(list->columnWidth(rowidSection), metrics.horizontalAdvance("100000") + margin);
  }
}

// A column width the user drags is there again after the program is closed and started again,
// without the layout being saved.
TEST_F(DataPageTest, AColumnWidthTheUserDragsSurvivesARestart) {
  window->resize(1024, 700);
  window->SelectTab(0);
  // The page lays its panels out on its own timer.
  QHeaderView* header = PageOf("View_0")->List()->List()->horizontalHeader();
  QTRY_VERIFY_WITH_TIMEOUT(header->viewport()->width() > 300, 5000);
  const int section = 2;  // the family name
  const int before = header->sectionSize(section);
  // The grip at the column's end edge: its left in a right-to-left list.
  const int edge = header->sectionViewportPosition(section);
  const int y = header->height() / 2;
  QWidget* grip = header->viewport();
  QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(edge, y));
  QMouseEvent move(QEvent::MouseMove, QPointF(edge - 40, y),
                   grip->mapToGlobal(QPointF(edge - 40, y)), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(grip, &move);
  QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(edge - 40, y));
  const int dragged = header->sectionSize(section);
  ASSERT_EQ(dragged, before + 40);

  window->close();
  window.reset();
  Program again;
  ProgramOptions options;
  options.programDir = QV_BIN_DIR;
  options.dataDir = dir / "data";
  again.Run(options);
  MainDlg reopened(again);
  reopened.show();
  DataQueryDlg* men = nullptr;
  for (int i = 0; i < reopened.TabCount(); ++i)
    if (auto* page = qobject_cast<DataQueryDlg*>(reopened.Page(i));
        page && page->View().section == "View_0")
      men = page;
  ASSERT_NE(men, nullptr);
  EXPECT_EQ(men->List()->List()->columnWidth(section), dragged);
}

TEST_F(DataPageTest, MarksMeasureTheManByTheWishesOfTheWomanSelectedOnlyWhenSwitchedOn) {
  DataQueryDlg* men = PageOf("View_0");
  DataQueryDlg* women = PageOf("View_1");
  const int wishful = QueryFirstInt(app.db, "select min(rowid) from woman where length(Pref)>20");
  ASSERT_GE(women->List()->SelectRowid(wishful), 0);
  ASSERT_EQ(men->List()->SelectRowid(men->Page().Rowid(0)), 0);  // a page opens on no row
  const std::string square = "border-color:#000000;'>x</span>";
  men->RedrawZoom();
  EXPECT_EQ(test::ReadFile(men->Zoom().File()).find(square), std::string::npos);
  app.preferenceMarks = true;
  men->RedrawZoom();
  EXPECT_NE(test::ReadFile(men->Zoom().File()).find(square), std::string::npos);
}

TEST_F(DataPageTest, MarksAndSummaryMeetQuotedValuesAsTheyAreShown) {
  DataQueryDlg* men = PageOf("View_0");
  DataQueryDlg* women = PageOf("View_1");
  const int man = QueryFirstInt(app.db, "select min(rowid) from man");
  const int woman = QueryFirstInt(app.db, "select min(rowid) from woman");
  // Stored as the record form stores every text: quotes and apostrophes in their escapes.
  const std::string wishes(
      "$Eda;e;אלג'יריה;3;*;1;$Eda2;e;אלג'יריה;3;*;1;$Zerem;e;חב\"ד;4;*;1;"
      "$Spirit;e;רוצה \"ישיבתית\";2;*;0;"_he);
  ASSERT_TRUE(UpdateField(app.db, "man", man, "Pref", EncodeForStorage(wishes), false));
  const std::pair<const char*, std::string_view> values[] = {
      {"Eda", "אלג'יריה"_he}, {"Eda2", ""}, {"Zerem", "חב\"ד"_he}};
  for (const auto& [column, value] : values)
    ASSERT_TRUE(UpdateField(app.db, "woman", woman, column, EncodeForStorage(value), false));
  app.preferenceMarks = true;
  men->Refresh();
  women->Refresh();
  window->SelectTab(0);
  ASSERT_GE(men->List()->SelectRowid(man), 0);
  window->SelectTab(1);
  ASSERT_GE(women->List()->SelectRowid(woman), 0);
  women->RedrawZoom();

  // The colour of the square beside the value of the field titled title.
  const std::string html = test::ReadFile(women->Zoom().File());
  auto mark = [&](std::string_view title) {
    const std::size_t field = html.find(std::string(title) + ":</span>");
    const std::string square = "font-size:17; background-color:RGB(";
    const std::size_t at = html.find(square, field);
    if (field == std::string::npos || at == std::string::npos || at > html.find("</nobr>", field))
      return std::string("none");
    return html.substr(at + square.size(), html.find(')', at) - at - square.size());
  };
  EXPECT_EQ(mark("עדה"_he), "249,204,56");  // preferred, not the blocked rest
  EXPECT_EQ(mark("זרם"_he), "80,179,55");
  EXPECT_EQ(mark("עדה נוספת"_he), "none");  // empty: no mark

  // The man's wishes summed up show the values as they are.
  window->SelectTab(0);
  ASSERT_TRUE(OfferPageLink("#show_pref_insetead_of_details"));
  const std::string summary = test::ReadFile(men->Zoom().File());
  for (std::string_view shown : {"אלג&#39;יריה"_he, "חב&quot;ד"_he, "רוצה &quot;ישיבתית&quot;"_he})
    EXPECT_NE(summary.find(shown), std::string::npos) << Cp1255ToUtf8(shown);
  EXPECT_EQ(summary.find('^'), std::string::npos);
}

TEST_F(DataPageTest, AListWhoseStatementFailsSaysSoRatherThanShowNobody) {
  DataQueryDlg* men = PageOf("View_0");
  ASSERT_TRUE(app.db.Execute("alter table man rename column Height to Tall"));
  ui.messages.clear();
  men->Refresh();
  EXPECT_EQ(men->Page().RowCount(), 0);
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(ui.messages[0].text.find("SQL error: no such column"), std::string::npos)
      << Cp1255ToUtf8(ui.messages[0].text);
}

TEST_F(DataPageTest, ZoomCommandsChangeThePanelAndThePauseAfterARowChange) {
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  const int zoom = app.settings.zoomZoom;
  ASSERT_TRUE(OfferPageLink("#zoom_plus"));
  EXPECT_EQ(app.settings.zoomZoom, zoom + 5);
  ASSERT_TRUE(OfferPageLink("#show_pref_insetead_of_details"));
  EXPECT_TRUE(men->Zoom().State().preferencesMode);
  ASSERT_TRUE(OfferPageLink("#show_picture"));
  for (int i = 0; i < 6; ++i) OfferPageLink("#increase_picture");
  EXPECT_EQ(men->Zoom().State().pictureWidth, 400);

  // Just after a row change the panel ignores a click, yet stays readable: not disabled, not
  // painted grey. After the pause the same click acts.
  men->List()->MoveSelection(1);
  HtmlView* view = men->ZoomView();
  const int before = app.settings.zoomZoom;
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_TRUE(view->isEnabled()) << tick;
    EXPECT_NE(view->palette().currentColorGroup(), QPalette::Disabled) << tick;
    ASSERT_TRUE(ClickLink(*view, "#zoom_plus"));
    EXPECT_EQ(app.settings.zoomZoom, before) << "a click during the pause acted at " << tick;
    men->OnTimer();
  }
  ASSERT_TRUE(ClickLink(*view, "#zoom_plus"));
  EXPECT_EQ(app.settings.zoomZoom, before + 5);
}

TEST_F(DataPageTest, ATableOfSonsTakesNewRecordsOnlyFromAFatherRow) {
  DataQueryDlg* proposals = PageOf("View_2");
  ASSERT_NE(proposals, nullptr);
  const std::string section = proposals->Page().Table().section;
  app.config.SetString(section, "DisableMessageWhenNotSon", "פתח מדף של בחור"_he);
  proposals->SetRestriction(ViewFilter());  // the page reads its table again
  EXPECT_FALSE(proposals->CheckFatherRow());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].caption, std::string("הפעולה נכשלה"_he));
  EXPECT_EQ(ui.messages[0].text, std::string("פתח מדף של בחור"_he));
  ViewFilter fromFather;
  fromFather.title = "x";
  proposals->SetRestriction(fromFather);
  EXPECT_TRUE(proposals->CheckFatherRow());
}

TEST_F(DataPageTest, DroppedPictureBecomesThePersonsPictureOnYes) {
  DataQueryDlg* men = PageOf("View_0");
  window->SelectTab(0);
  ASSERT_EQ(men->List()->SelectRowid(men->Page().Rowid(0)), 0);  // a page opens on no row
  const int rowid = men->Zoom().ShownRowid();
  ASSERT_GT(rowid, 0);
  test::WriteFile(dir / "photo.JPG", "jpeg bytes");
  ui.answers = {Answer::No};
  men->DropFile(dir / "photo.JPG");
  EXPECT_EQ(PersonPictureFile(app.userPicsDir, "man", rowid), "");
  ui.answers = {Answer::Yes};
  men->DropFile(dir / "photo.JPG");
  EXPECT_EQ(PersonPictureFile(app.userPicsDir, "man", rowid),
            Format("%s/man_%d.jpg", app.userPicsDir.c_str(), rowid));
  EXPECT_TRUE(men->Zoom().State().pictureShown);
  // A bitmap replaces it: the older JPEG would otherwise hide it.
  test::WriteFile(dir / "photo.bmp", "bmp bytes");
  ui.answers = {Answer::Yes};
  men->DropFile(dir / "photo.bmp");
  EXPECT_EQ(PersonPictureFile(app.userPicsDir, "man", rowid),
            Format("%s/man_%d.bmp", app.userPicsDir.c_str(), rowid));
}

}  // namespace
}  // namespace qv
