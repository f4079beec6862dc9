// The data list over a small view: cells and pictures, star clicks, header sorting, deleting
// marked rows and remembered column widths.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QStyle>
#include <QTableView>
#include <QTest>
#include <chrono>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "pages/data_list_dlg.h"
#include "pages/data_list_model.h"
#include "pages/view_page.h"
#include "qt_text.h"
#include "schema/view_def.h"
#include "test_support.h"

namespace qv {
namespace {

// Name's configured width of 400 is above the 150 cap applied when the list opens, while City's 90
// is below it. The woman table has no columns, and the single view shows man.
constexpr char kConfig[] = R"([General]
TablesCount=2
ViewsSize=1
[Table0]
Name=man
Columns=2
Col0_Name=Name
Col0_Disp=שם
Col0_Width=400
Col1_Name=City
Col1_Disp=עיר
Col1_Width=90
[Table1]
Name=woman
Columns=0
[View_0]
Name=גברים
DbName=man
Type=0
)";

// Every test starts with three men whose stars are 0, 1 and 2, stored as CP1255 text, and a page
// opened on view 0.
class DataListTest : public test::ConfiguredDatabase {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadConfig(kConfig));
    ASSERT_NO_FATAL_FAILURE(OpenDatabase());
    ASSERT_TRUE(db.Execute(
        "create table man(rowid integer primary key, star, crtime, modtime, creator, Name, "
        "City);" +
        Utf8ToCp1255("insert into man values(1, 0, 0, 0, '', 'משה', 'חיפה');"
                     "insert into man values(2, 1, 0, 0, '', 'אהרן', 'צפת');"
                     "insert into man values(3, 2, 0, 0, '', 'יוסף', 'לוד');")));
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config, 0, nullptr, 1, {}, view));
    ASSERT_TRUE(page.Open(config, db, view));
  }
  // Column 1 is Name, since column 0 holds the star. The names come back in the model's current
  // order.
  std::vector<QString> Names(DataListDlg& list) {
    std::vector<QString> names;
    for (int r = 0; r < list.Model()->rowCount(); ++r) {
      names.push_back(list.Model()->index(r, 1).data().toString());
    }
    return names;
  }
  // Press and release go to the viewport, where the table view handles the mouse, so pos is in
  // viewport coordinates.
  void Click(DataListDlg& list, const QPoint& pos, Qt::KeyboardModifiers modifiers) {
    QWidget* viewport = list.List()->viewport();
    QMouseEvent press(QEvent::MouseButtonPress, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                      Qt::LeftButton, modifiers);
    QApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, viewport->mapToGlobal(pos), Qt::LeftButton,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(viewport, &release);
  }

  // Receives the column widths that SaveColumnWidths writes under TableLayout_man.
  ConfigFile runtime;
  ViewPage page;
};

TEST_F(DataListTest, ModelListsCellsWithStarPicturesAndMasksGreen) {
  // A picture whose green pixels must not show.
  QImage picture(16, 16, QImage::Format_RGB32);
  picture.fill(QColor(0, 255, 0));
  picture.setPixel(3, 3, qRgb(200, 0, 0));
  ASSERT_TRUE(picture.save(QString::fromStdString(dir / "bookmark-2.bmp")));
  const QImage masked =
      LoadListPicture(QString::fromStdString(dir / "bookmark-2.bmp"), 1).toImage();
  EXPECT_EQ(qAlpha(masked.pixel(0, 0)), 0);
  EXPECT_EQ(masked.pixel(3, 3), qRgb(200, 0, 0));

  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  ASSERT_TRUE(list.RunQuery());
  DataListModel& model = *list.Model();
  ASSERT_EQ(model.rowCount(), 3);
  // Three columns: the star, then Name and City from the definition.
  ASSERT_EQ(model.columnCount(), 3);  // star, Name, City: no rowid column, no system columns
  EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "שם");
  EXPECT_EQ(model.index(1, 2).data().toString(), "צפת");
  for (int row = 0; row < 3; ++row) {
    EXPECT_FALSE(model.index(row, 0).data(Qt::DecorationRole).value<QPixmap>().isNull());
  }
  EXPECT_EQ(list.List()->layoutDirection(), Qt::RightToLeft);
  EXPECT_EQ(list.List()->selectionBehavior(), QAbstractItemView::SelectRows);
  // Widths start at the definition's, never above 150.
  EXPECT_EQ(list.List()->columnWidth(0), 30);
  EXPECT_EQ(list.List()->columnWidth(1), 150);
  EXPECT_EQ(list.List()->columnWidth(2), 90);
}

TEST_F(DataListTest, ClickOnTheStarPictureTogglesTheStoredStar) {
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  list.resize(600, 300);
  list.show();
  ASSERT_TRUE(list.RunQuery());
  QTableView* view = list.List();
  const QModelIndex first = list.Model()->index(0, 0);
  const QRect cell = view->visualRect(first);
  // A click beside the picture counts for nothing.
  Click(list, QPoint(cell.left() + 1, cell.center().y()), Qt::NoModifier);
  ASSERT_EQ(SelectInt(db, "star", "man", 1), 0);

  const QPoint image(cell.center());
  // A Ctrl-click moves a star of 0 to 2. A plain click steps it on with wraparound: 2 goes to 0,
  // then 0 goes to 1.
  Click(list, image, Qt::ControlModifier);
  EXPECT_EQ(SelectInt(db, "star", "man", 1), 2);
  EXPECT_EQ(list.Model()->Star(0), 2);
  Click(list, image, Qt::NoModifier);
  EXPECT_EQ(SelectInt(db, "star", "man", 1), 0);
  Click(list, image, Qt::NoModifier);
  EXPECT_EQ(SelectInt(db, "star", "man", 1), 1);

  // Another program holds the database past the wait: the user is told, and the list goes on
  // showing the star the database holds.
  db.SetBusyTimeout(100);
  {
    test::ExclusiveLock otherProgram(dir / "db.db", std::chrono::milliseconds(0),
                                     "begin immediate");
    Click(list, image, Qt::NoModifier);
  }
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_NE(ui.messages[0].text.find("תפוס כרגע בידי תכנית אחרת"_he), std::string::npos);
  EXPECT_EQ(SelectInt(db, "star", "man", 1), 1);
  EXPECT_EQ(list.Model()->Star(0), 1);
}

TEST_F(DataListTest, MoveSelectionStepsByPlaceAndStopsAtTheEnds) {
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  ASSERT_TRUE(list.RunQuery());
  std::vector<int> told;
  QObject::connect(&list, &DataListDlg::CurrentRowChanged,
                   [&](int rowid) { told.push_back(rowid); });
  ASSERT_EQ(list.SelectRowid(1), 0);
  // MoveSelection returns the rowid it lands on and stops at the ends. The third step changes
  // nothing and emits no signal, so told holds four entries, the first from SelectRowid(1).
  EXPECT_EQ(list.MoveSelection(1), 2);
  EXPECT_EQ(list.MoveSelection(1), 3);
  EXPECT_EQ(list.MoveSelection(1), 3);  // the last row stays
  EXPECT_EQ(list.List()->currentIndex().row(), 2);
  EXPECT_EQ(list.MoveSelection(-1), 2);
  EXPECT_EQ(page.CurrentRow(), 1);
  EXPECT_EQ(list.GetSelectedRowid(), 2);
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 2}));
}

// Whatever key moves the list, the row it moves to is the row on screen (the page's current row,
// told to the page), the row F3 and Control+E edit and, without check boxes, the one marked row;
// with check boxes moving marks nothing. Home and End go to the first and the last row.
TEST_F(DataListTest, EveryKeyMovesTheRowOnScreenWhichIsTheRowActedOn) {
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int rowid;
  } keys[] = {{Qt::Key_End, Qt::ControlModifier, 3},      {Qt::Key_Home, Qt::ControlModifier, 1},
              {Qt::Key_Down, Qt::ControlModifier, 3},     {Qt::Key_Up, Qt::ControlModifier, 1},
              {Qt::Key_PageDown, Qt::ControlModifier, 3}, {Qt::Key_PageUp, Qt::ControlModifier, 1},
              {Qt::Key_End, Qt::NoModifier, 3},           {Qt::Key_Home, Qt::NoModifier, 1},
              {Qt::Key_Down, Qt::NoModifier, 3}};
  for (const bool checkboxes : {false, true}) {
    SCOPED_TRACE(checkboxes ? "check boxes" : "no check boxes");
    DataListDlg list(page, db, runtime, dir.Path().string(), checkboxes);
    list.resize(600, 300);
    list.show();
    ASSERT_TRUE(list.RunQuery());
    int told = -1, edited = -1;
    QObject::connect(&list, &DataListDlg::CurrentRowChanged, [&](int rowid) { told = rowid; });
    QObject::connect(&list, &DataListDlg::EditRequested, [&](int rowid) { edited = rowid; });
    const auto markedRowids = [&] {
      std::vector<int> rowids;
      for (int row = 0; row < page.RowCount(); ++row)
        if (list.IsMarked(row)) rowids.push_back(page.Rowid(row));
      return rowids;
    };
    for (const auto& k : keys) {
      SCOPED_TRACE(QKeySequence(QKeyCombination(k.modifiers, k.key)).toString().toStdString());
      ASSERT_EQ(list.SelectRowid(2), 1);  // from the middle row
      QTest::keyClick(list.List(), k.key, k.modifiers);
      EXPECT_EQ(told, k.rowid);
      EXPECT_EQ(page.CurrentRowid(), k.rowid);
      EXPECT_EQ(list.GetSelectedRowid(), k.rowid);
      // With check boxes, moving never marks; without them, the one marked row is the row moved
      // to.
      EXPECT_EQ(markedRowids(), checkboxes ? std::vector<int>{} : std::vector<int>{k.rowid});
      for (const Qt::Key edit : {Qt::Key_F3, Qt::Key_E}) {
        edited = -1;
        QTest::keyClick(list.List(), edit,
                        edit == Qt::Key_E ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(edited, k.rowid);
      }
    }
    // The click steps below need selection marking, so they run only without check boxes.
    if (checkboxes) continue;
    // A Control-click that unmarks the row on screen hands the screen to the row still marked.
    const auto click = [&](int row, Qt::KeyboardModifiers modifiers) {
      QTest::mouseClick(list.List()->viewport(), Qt::LeftButton, modifiers,
                        list.List()->visualRect(list.Model()->index(row, 1)).center());
    };
    // Marks rowid 1. The Ctrl-click then adds rowid 3 and makes it the row on screen. The second
    // Ctrl-click unmarks 3, so the screen falls back to 1, which is told and then edited by F3.
    click(0, Qt::NoModifier);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(markedRowids(), (std::vector<int>{1, 3}));
    EXPECT_EQ(page.CurrentRowid(), 3);
    click(2, Qt::ControlModifier);
    EXPECT_EQ(markedRowids(), std::vector<int>{1});
    EXPECT_EQ(told, 1);
    EXPECT_EQ(page.CurrentRowid(), 1);
    QTest::keyClick(list.List(), Qt::Key_F3);
    EXPECT_EQ(edited, 1);
  }
}

TEST_F(DataListTest, HeaderClickSortsAndReverses) {
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  ASSERT_TRUE(list.RunQuery());
  QHeaderView* header = list.List()->horizontalHeader();
  // Emitting sectionClicked directly sorts without any mouse input. The first click sorts Name
  // ascending, and the second reverses it.
  emit header->sectionClicked(1);
  EXPECT_EQ(Names(list), (std::vector<QString>{"אהרן", "יוסף", "משה"}));
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  emit header->sectionClicked(1);
  EXPECT_EQ(Names(list), (std::vector<QString>{"משה", "יוסף", "אהרן"}));
}

TEST_F(DataListTest, DeletesTheMarkedRowsOnYes) {
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  ASSERT_TRUE(list.RunQuery());
  QItemSelectionModel* selection = list.List()->selectionModel();
  selection->clearSelection();
  // Without check boxes, marks follow the selection, so selecting rows 0 and 2 marks rowids 1 and
  // 3.
  for (int row : {0, 2}) {
    selection->select(list.Model()->index(row, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  EXPECT_TRUE(list.IsMarked(0) && !list.IsMarked(1) && list.IsMarked(2));

  // Each DeleteRows call asks once. No keeps every row, and Yes deletes both marked rows, so two
  // messages are recorded.
  ui.answers = {Answer::No};
  EXPECT_EQ(list.DeleteRows(), 0);
  EXPECT_EQ(CountRows(db, "man", ""), 3);
  ui.answers = {Answer::Yes};
  EXPECT_EQ(list.DeleteRows(), 2);
  EXPECT_EQ(CountRows(db, "man", ""), 1);
  EXPECT_EQ(list.Model()->rowCount(), 1);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].text),
            "סימנת 2 שורות למחיקה\r\n\r\nהאם ברצונך למחוק אותן ?");
}

TEST_F(DataListTest, CheckBoxesMarkInsteadOfSelectionAndShowAllAreaAsks) {
  DataListDlg list(page, db, runtime, dir.Path().string(), true);
  list.resize(600, 300);
  ASSERT_TRUE(list.RunQuery());
  // With check boxes, column 0 is 50 wide instead of 30.
  EXPECT_EQ(list.List()->columnWidth(0), 50);
  list.List()->selectionModel()->select(list.Model()->index(0, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
  ASSERT_TRUE(list.Model()->setData(list.Model()->index(1, 0), Qt::Checked, Qt::CheckStateRole));
  // With check boxes the selection marks nothing; only CheckStateRole does.
  EXPECT_FALSE(list.IsMarked(0));
  EXPECT_TRUE(list.IsMarked(1));

  int asked = 0;
  QObject::connect(&list, &DataListDlg::ShowAllRequested, [&] { ++asked; });
  auto pressAndRelease = [&](QPoint press, QPoint release) {
    QMouseEvent down(QEvent::MouseButtonPress, press, list.mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, list.mapToGlobal(release), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&list, &up);
  };
  // The area sits near the dialog's top-right corner. Events are sent to the dialog itself, not to
  // the table.
  const QPoint inside(list.width() - 10, 10);
  pressAndRelease(inside, inside);  // a page without a title offers nothing
  list.SetListTitle("t", true);
  // Released 90 pixels further left, outside the area, so the press does not count.
  pressAndRelease(inside, QPoint(list.width() - 100, 10));  // left the area before release
  EXPECT_EQ(asked, 0);
  pressAndRelease(inside, inside);
  EXPECT_EQ(asked, 1);
}

// With room to spare a column grows to show its longest text; without room it keeps its width.
TEST_F(DataListTest, ColumnsWidenToTheirTextsWhenTheListHasRoom) {
  const QString city = QString::fromUtf8("קריית ארבע הסמוכה לחברון");
  ASSERT_TRUE(
      db.Execute("update man set City='" + Utf8ToCp1255(city.toStdString()) + "' where rowid=2"));
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  list.resize(250, 200);
  list.show();
  ASSERT_TRUE(list.RunQuery());
  QTableView* table = list.List();
  // Needed is the text width plus the style's focus-frame margin on each side and one more pixel.
  // A tolerance of 2 is allowed above it.
  const int margin =
      2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 1;
  const int needed = QFontMetrics(table->font()).horizontalAdvance(city) + margin;
  ASSERT_GT(needed, 90);
  EXPECT_EQ(table->columnWidth(2), 90);
  // At 1000 pixels there is room, so City grows to its longest text. Shrinking back to 250
  // restores its width of 90.
  list.resize(1000, 200);
  EXPECT_GE(table->columnWidth(2), needed);
  EXPECT_LE(table->columnWidth(2), needed + 2);
  list.resize(250, 200);
  EXPECT_EQ(table->columnWidth(2), 90);
}

TEST_F(DataListTest, WidthsAreSavedPerTableAndComeBackAtMost500) {
  {
    // The first list is destroyed at the end of this block, before the second reads the saved
    // widths back.
    DataListDlg list(page, db, runtime, dir.Path().string(), false);
    ASSERT_TRUE(list.RunQuery());
    list.List()->horizontalHeader()->resizeSection(1, 800);
    list.List()->horizontalHeader()->resizeSection(2, 0);
    list.SaveColumnWidths();
  }
  EXPECT_EQ(runtime.GetInt("TableLayout_man", "ColWidth_Name"), 800);
  // A hidden column's width of 0 is saved as 1. The 800 is saved as it is and only capped when
  // read back.
  EXPECT_EQ(runtime.GetInt("TableLayout_man", "ColWidth_City"), 1);  // hidden is kept as 1
  DataListDlg list(page, db, runtime, dir.Path().string(), false);
  ASSERT_TRUE(list.RunQuery());
  // Reading back caps the saved 800 at 500, and the 1 is kept as it is.
  EXPECT_EQ(list.List()->columnWidth(1), 500);
  EXPECT_EQ(list.List()->columnWidth(2), 1);
}

}  // namespace
}  // namespace qv
