// The record form on the shipped configuration with demonstration data: its layout, the keys
// that save or do not, walking the list, and the proposal's warning.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <memory>

#include "controls/value_button.h"
#include "controls/x_button.h"
#include "demo/demo_data.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "mainwnd/main_dlg.h"
#include "matchmaking/preferences_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_query_dlg.h"
#include "program/page_links.h"
#include "program/program.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "records/set_date_dlg.h"
#include "shipped_program.h"
#include "shown_caption.h"
#include "test_support.h"

namespace qv {
namespace {

class RecordFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 20, 20, 30));
    ASSERT_TRUE(men.Read(app.config, "man", false));
    ASSERT_TRUE(pairs.Read(app.config, "pairs", false));
  }
  FormOptions Options() {
    FormOptions options;
    options.matchmaking = true;
    options.creator = app.creator;
    return options;
  }
  static void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
  }
  // Types text key by key, as a person does (QTest's own typing knows only ASCII).
  static void TypeKeys(QWidget* target, const QString& text) {
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  // The section that holds the field of column.
  static int SectionOf(DataInsertionDlg& form, std::string_view column) {
    const std::vector<FormField>& fields = form.Form().Fields();
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].name == column) return form.Layout().fields[i].section;
    ADD_FAILURE() << column;
    return 0;
  }
  static void Type(QWidget* control, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(ToQ(text));
    if (auto* list = qobject_cast<QComboBox*>(control)) list->setEditText(ToQ(text));
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  TableDef men, pairs;
  std::unique_ptr<MainDlg> window_;
};

TEST_F(RecordFormTest, LaysOutItsFieldsAndEnterNeverSaves) {
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
  form.show();
  EXPECT_TRUE(form.windowTitle().startsWith(QString::fromUtf8("  הוספת מידע חדש  ")));
  // Sections of a person: a strip, and the preferences section last.
  ASSERT_TRUE(form.Layout().HasStrip());
  EXPECT_EQ(form.Layout().preferencesSection, static_cast<int>(form.Layout().sections.size()) - 1);
  // The first field sits at the start edge (the right), 16 pixels in from the strip.
  QWidget* name = form.Control("Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->geometry().right() + 1, form.width() - FormLayout::kStripWidth - 16);
  EXPECT_EQ(name->geometry().top(), 31);
  EXPECT_NE(qobject_cast<QComboBox*>(form.Control("Status")), nullptr);
  EXPECT_FALSE(form.Button(1019)->isVisible());  // no "<<" in New mode
  EXPECT_FALSE(form.Button(3)->isHidden());

  const int before = CountRows(app.db, "man", "");
  Type(name, "אברהם"_he);
  Key(name, Qt::Key_Return);
  EXPECT_EQ(CountRows(app.db, "man", ""), before);
  EXPECT_TRUE(form.isVisible());
  // F2 shows the second section: the name field is hidden.
  Key(name, Qt::Key_F2);
  EXPECT_EQ(form.CurrentSection(), 1);
  EXPECT_FALSE(name->isVisible());
}

TEST_F(RecordFormTest, DownSavesANewPersonAndStartsAnother) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(0));
  ASSERT_NE(page, nullptr);
  DataInsertionDlg::Opener opener;
  opener.list = page->List();
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), opener);
  form.show();
  const int before = CountRows(app.db, "man", "");
  const int listed = page->Page().RowCount();
  Type(form.Control("Name"), "אברהם"_he);
  Type(form.Control("Family"), "כ'הן"_he);
  Type(form.Control("Status"), "רווק"_he);
  // Up does nothing in a new form; Down saves it and empties the fields for the next.
  Key(form.Control("Family"), Qt::Key_Up);
  EXPECT_EQ(CountRows(app.db, "man", ""), before);
  Key(form.Control("Family"), Qt::Key_Down);
  ASSERT_EQ(CountRows(app.db, "man", ""), before + 1) << ui.messages.size();
  const int rowid = QueryFirstInt(app.db, "select max(rowid) from man");
  EXPECT_EQ(SelectValue(app.db, "Family", "man", rowid), std::string("כ^הן"_he));
  EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("Name"))->text(), "");
  // The list shows the new row, selected.
  EXPECT_EQ(page->Page().RowCount(), listed + 1);
  EXPECT_EQ(page->List()->GetSelectedRowid(), rowid);
}

// A drop-down list starts with an empty item; its arrows step from the item the typed text
// names, and the form stores what the list then shows.
TEST_F(RecordFormTest, ListArrowsStepFromTheTypedItem) {
  struct Case {
    const char* typed;
    int key;
    const char* shown;
  };
  const Case cases[] = {{"", Qt::Key_Down, "רווק"},
                        {"גרוש", Qt::Key_Down, "אלמן"},
                        {"גרוש", Qt::Key_Up, "רווק"},
                        {"רווק", Qt::Key_Up, ""}};
  for (const Case& c : cases) {
    DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
    form.show();
    auto* status = qobject_cast<QComboBox*>(form.Control("Status"));
    ASSERT_NE(status, nullptr);
    ASSERT_GT(status->count(), 1);
    EXPECT_EQ(status->itemText(0), "");
    EXPECT_EQ(status->itemText(1), QString::fromUtf8("רווק"));
    status->setFocus();
    TypeKeys(status->lineEdit(), QString::fromUtf8(c.typed));
    Key(status->lineEdit(), c.key);
    EXPECT_EQ(status->currentText(), QString::fromUtf8(c.shown)) << c.typed << " " << c.key;
  }
  // What the list shows is what is stored.
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
  form.show();
  auto* status = qobject_cast<QComboBox*>(form.Control("Status"));
  Type(form.Control("Name"), "אברהם"_he);
  Type(form.Control("Family"), "לוי"_he);
  TypeKeys(status->lineEdit(), QString::fromUtf8("גרוש"));
  Key(status->lineEdit(), Qt::Key_Down);
  form.Button(1)->click();
  ASSERT_FALSE(form.isVisible()) << ui.messages.size();
  const int rowid = QueryFirstInt(app.db, "select max(rowid) from man");
  EXPECT_EQ(SelectValue(app.db, "Status", "man", rowid), std::string("אלמן"_he));
}

// The hidden save command writes the record and keeps the form open on it: a new record is
// inserted once, then updated in place.
TEST_F(RecordFormTest, TheHiddenSaveCommandSavesAndStays) {
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
  form.show();
  XButton* stay = form.Button(1022);
  ASSERT_NE(stay, nullptr);
  EXPECT_FALSE(stay->isVisible());
  const int before = CountRows(app.db, "man", "");
  Type(form.Control("Name"), "שמעון"_he);
  Type(form.Control("Family"), "ברק"_he);
  Type(form.Control("Status"), "רווק"_he);
  stay->click();
  EXPECT_TRUE(form.isVisible());
  ASSERT_EQ(CountRows(app.db, "man", ""), before + 1) << ui.messages.size();
  const int rowid = QueryFirstInt(app.db, "select max(rowid) from man");
  EXPECT_EQ(form.Form().Rowid(), rowid);
  Type(form.Control("City"), "צפת"_he);
  stay->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(CountRows(app.db, "man", ""), before + 1);
  EXPECT_EQ(SelectValue(app.db, "City", "man", rowid), std::string("צפת"_he));
  EXPECT_EQ(FromQ(qobject_cast<QLineEdit*>(form.Control("Name"))->text()), "שמעון"_he);
  form.Button(2)->click();
  EXPECT_EQ(form.ResultCode(), 1);  // closed after a save
}

// A record added on a sub-table page is linked to the father row the page was opened from.
TEST_F(RecordFormTest, ANewRecordOnASubTablePageIsLinkedToItsFatherRow) {
  ASSERT_TRUE(app.config.SetString("Table2", "SonFatherRowidColName", "ManId"));
  window_ = std::make_unique<MainDlg>(app);
  auto* men = qobject_cast<DataQueryDlg*>(window_->Page(0));
  ASSERT_EQ(men->TableName(), "man");
  const int man = QueryFirstInt(app.db, "select max(ManId) from pairs");
  const int woman = QueryFirstInt(app.db, Format("select min(rowid) from woman where rowid not in "
                                                 "(select WomanId from pairs where ManId=%d)",
                                                 man));
  window_->SelectTab(0);
  ASSERT_GE(men->List()->SelectRowid(man), 0);
  ASSERT_TRUE(OfferPageLink("#open_sub_table=2,0,0"));
  auto* pairsPage = qobject_cast<DataQueryDlg*>(window_->Page(window_->CurrentTab()));
  ASSERT_EQ(pairsPage->TableName(), "pairs");
  ASSERT_FALSE(pairsPage->Page().View().filter.title.empty());

  const std::unique_ptr<DataInsertionDlg> form = pairsPage->MakeRecordForm(FormMode::New, -1);
  form->show();
  Type(form->Control("ManId"), std::to_string(man));
  Type(form->Control("WomanId"), std::to_string(woman));
  Type(form->Control("Status"), "הצעה חדשה"_he);
  const int before = CountRows(app.db, "pairs", "");
  form->Button(1)->click();
  ASSERT_EQ(CountRows(app.db, "pairs", ""), before + 1) << ui.messages.size();
  const int rowid = QueryFirstInt(app.db, "select max(rowid) from pairs");
  EXPECT_EQ(SelectInt(app.db, "ManId", "pairs", rowid), man);
  EXPECT_EQ(SelectInt(app.db, "WomanId", "pairs", rowid), woman);
}

// A proposal's form lists the other proposals of its man and of its woman along its bottom; a
// click on one saves what was typed and shows that proposal, the list following.
TEST_F(RecordFormTest, AProposalListsTheOtherProposalsOfItsPairAndGoesToOneClicked) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(2));
  ASSERT_EQ(page->TableName(), "pairs");
  const int first = QueryFirstInt(app.db, "select min(rowid) from pairs");
  const int man = SelectInt(app.db, "ManId", "pairs", first);
  const int woman = SelectInt(app.db, "WomanId", "pairs", first);
  const int otherWoman =
      QueryFirstInt(app.db, Format("select min(rowid) from woman where rowid<>%d", woman));
  ASSERT_TRUE(app.db.Execute(
      Format("delete from pairs where rowid<>%d and (ManId=%d or WomanId=%d)", first, man, woman)));
  ASSERT_TRUE(app.db.Execute(Format(
      "insert into pairs(ManId, WomanId, Status, Important) values(%d, %d, '%s', '%s')", man,
      otherWoman, EncodeForStorage("נפגשים"_he).c_str(), EncodeForStorage("לטיפול"_he).c_str())));
  const int other = QueryFirstInt(app.db, "select max(rowid) from pairs");
  ASSERT_TRUE(app.db.Execute(Format("update pairs set Important='%s' where rowid=%d",
                                    EncodeForStorage("לטיפול"_he).c_str(), first)));
  page->Refresh();
  ASSERT_GE(page->List()->SelectRowid(first), 0);

  const std::unique_ptr<DataInsertionDlg> form = page->MakeRecordForm(FormMode::Update, first);
  form->show();
  // The man's two proposals, the one shown here without a link; the woman's one.
  std::vector<std::pair<int, bool>> listed;
  for (const DataInsertionDlg::ProposalLink& link : form->ProposalLinks())
    listed.emplace_back(link.rowid, link.edited);
  const std::vector<std::pair<int, bool>> expected = {{first, true}, {other, false}, {first, true}};
  EXPECT_EQ(listed, expected);
  const auto& links = form->ProposalLinks();
  const auto to = std::find_if(links.begin(), links.end(),
                               [&](const DataInsertionDlg::ProposalLink& l) { return !l.edited; });
  ASSERT_NE(to, links.end());
  EXPECT_TRUE(QRect(0, 0, form->width(), form->height()).contains(to->rect));
  EXPECT_LT(to->rect.bottom(), form->Button(1)->geometry().top());

  Type(form->Control("Handler"), "רבקה"_he);
  const QPoint at = to->rect.center();
  QTest::mouseClick(form.get(), Qt::LeftButton, Qt::NoModifier, at);
  EXPECT_EQ(SelectValue(app.db, "Handler", "pairs", first), std::string("רבקה"_he));
  EXPECT_EQ(form->Form().Rowid(), other);
  EXPECT_EQ(page->List()->GetSelectedRowid(), other);
  EXPECT_EQ(FromQ(qobject_cast<QComboBox*>(form->Control("Status"))->currentText()), "נפגשים"_he);
  // Shown from the other side: now that one is the proposal without a link.
  ASSERT_FALSE(form->ProposalLinks().empty());
  EXPECT_EQ(form->ProposalLinks()[1].rowid, other);
  EXPECT_TRUE(form->ProposalLinks()[1].edited);
}

TEST_F(RecordFormTest, ArrowsWalkTheListSavingOnTheWay) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(0));
  DataListDlg* list = page->List();
  const int top = page->Page().Rowid(0), second = page->Page().Rowid(1);
  list->SelectRowid(top);
  DataInsertionDlg::Opener opener;
  opener.list = list;
  DataInsertionDlg form(app, men, FormMode::Update, top, Options(), opener);
  form.show();
  // ">>" on the top row saves and stays.
  Type(form.Control("City"), "צפת"_he);
  form.Button(1020)->click();
  EXPECT_EQ(form.Form().Rowid(), top);
  EXPECT_EQ(SelectValue(app.db, "City", "man", top), std::string("צפת"_he));
  // "<<" moves to the row below, and the list with it.
  form.Button(1019)->click();
  EXPECT_EQ(form.Form().Rowid(), second);
  EXPECT_EQ(list->GetSelectedRowid(), second);
  EXPECT_EQ(FromQ(qobject_cast<QLineEdit*>(form.Control("Name"))->text()),
            SelectValue(app.db, "Name", "man", second));
}

// A save while another program writes waits for it. When the other program outlasts the wait,
// the user is told the database is busy and the form stays open with what was typed, ready to
// save again.
TEST_F(RecordFormTest, ASaveWaitsForAnotherProgramAndKeepsTheFormWhenItStaysBusy) {
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
  form.show();
  const int before = CountRows(app.db, "man", "");
  Type(form.Control("Name"), "זבולון"_he);
  Type(form.Control("Family"), "תמרי"_he);
  Type(form.Control("Status"), "רווק"_he);
  using std::chrono::milliseconds;
  {
    app.db.SetBusyTimeout(300);
    test::ExclusiveLock otherProgram(app.dbasePath);
    form.Button(1)->click();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("תפוס כרגע בידי תכנית אחרת"_he), std::string::npos)
        << Cp1255ToUtf8(ui.messages[0].text);
    EXPECT_NE(ui.messages[0].text.find(app.dbasePath), std::string::npos);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(FromQ(qobject_cast<QLineEdit*>(form.Control("Name"))->text()), "זבולון"_he);
    EXPECT_EQ(FromQ(qobject_cast<QLineEdit*>(form.Control("Family"))->text()), "תמרי"_he);
  }
  EXPECT_EQ(CountRows(app.db, "man", ""), before);

  app.db.SetBusyTimeout(3000);
  test::ExclusiveLock otherProgram(app.dbasePath, milliseconds(1000));
  const auto start = std::chrono::steady_clock::now();
  form.Button(1)->click();
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(900));
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_FALSE(form.isVisible());
  ASSERT_EQ(CountRows(app.db, "man", ""), before + 1);
  const int rowid = QueryFirstInt(app.db, "select max(rowid) from man");
  EXPECT_EQ(SelectValue(app.db, "Name", "man", rowid), std::string("זבולון"_he));
}

// Another matchmaker saves the person while the form is open: the save asks, "No" shows the
// record as the other one saved it (the list's row too), "Yes" writes what was typed over it.
TEST_F(RecordFormTest, ASaveOverAnotherUsersChangeAsksAndReloadsOrSavesAnyway) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(0));
  DataListDlg* list = page->List();
  const int rowid = page->Page().Rowid(0);
  list->SelectRowid(rowid);
  DataInsertionDlg::Opener opener;
  opener.list = list;
  DataInsertionDlg form(app, men, FormMode::Update, rowid, Options(), opener);
  form.show();
  // The city is typed into a list's line, as a person does.
  auto* cities = qobject_cast<QComboBox*>(form.Control("City"));
  ASSERT_NE(cities, nullptr);
  QLineEdit* city = cities->lineEdit();
  ASSERT_NE(city, nullptr);

  // The other program: its own connection to the same file.
  Dbase other;
  ASSERT_TRUE(other.Open(app.dbasePath));
  RecordForm theirs(other, men, FormMode::Update, rowid, Options());
  ASSERT_TRUE(
      theirs.Save(SaveAction::SaveAndStay, {FieldText("City", std::string("טבריה"_he))}).updated);

  city->setFocus();
  Key(city, Qt::Key_A, Qt::ControlModifier);
  TypeKeys(city, QString::fromUtf8("צפת"));
  ui.answers = {Answer::No};
  form.Button(1)->click();
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);
  EXPECT_TRUE(ui.messages[0].text.starts_with(
      Format(std::string("משתמש אחר שינה את הרשומה מספר %d מאז שנקראה לטופס"_he).c_str(), rowid)))
      << Cp1255ToUtf8(ui.messages[0].text);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(FromQ(city->text()), "טבריה"_he);
  EXPECT_EQ(SelectValue(app.db, "City", "man", rowid), std::string("טבריה"_he));
  const int row = page->Page().FindRowid(rowid);
  ASSERT_GE(row, 0);
  bool listed = false;
  for (int column = 0; column < page->Page().ShownColumnCount(); ++column)
    listed = listed || page->Page().Cell(row, column) == "טבריה"_he;
  EXPECT_TRUE(listed);

  // Typed again over a further change of the other's; "Yes" saves it, the form closes.
  ASSERT_TRUE(
      theirs.Save(SaveAction::SaveAndStay, {FieldText("City", std::string("עכו"_he))}).updated);
  Key(city, Qt::Key_A, Qt::ControlModifier);
  TypeKeys(city, QString::fromUtf8("צפת"));
  ui.answers = {Answer::Yes};
  form.Button(1)->click();
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(SelectValue(app.db, "City", "man", rowid), std::string("צפת"_he));
}

TEST_F(RecordFormTest, AProposalWarnsWhenItsManIsBusyElsewhere) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(2));
  ASSERT_EQ(page->TableName(), "pairs");
  // Two proposals of one man; the other one is being met.
  const int first = QueryFirstInt(app.db, "select min(rowid) from pairs");
  const int man = SelectInt(app.db, "ManId", "pairs", first);
  ASSERT_TRUE(app.db.Execute(Format("update pairs set Important='%s', Status='%s' where rowid=%d",
                                    EncodeForStorage("לטיפול"_he).c_str(),
                                    EncodeForStorage("הצעה חדשה"_he).c_str(), first)));
  ASSERT_TRUE(
      app.db.Execute(Format("delete from pairs where rowid<>%d and (ManId=%d or WomanId=%d)", first,
                            man, SelectInt(app.db, "WomanId", "pairs", first))));
  ASSERT_TRUE(app.db.Execute(
      Format("insert into pairs(ManId, WomanId, Status, Important) values(%d, 9999, '%s', '%s')",
             man, EncodeForStorage("נפגשים"_he).c_str(), EncodeForStorage("לטיפול"_he).c_str())));
  page->Refresh();
  page->List()->SelectRowid(first);
  // The form the page opens warns at once; it is closed as soon as it shows.
  bool shown = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* opened = qobject_cast<DataInsertionDlg*>(top); opened && opened->isVisible()) {
        shown = opened->Warning() == QString::fromUtf8("סטטוס הבחור כבר פעיל בהצעה אחרת");
        opened->close();
      }
    }
  });
  page->OpenRecord(first);
  EXPECT_TRUE(shown);
}

// A proposal pointed by another program at a man no one has drops out of the proposals view,
// but the list still shows its row. Neither F3 on it nor "<<" onto it shows the form: the empty
// fields it would show would be saved over the proposal.
TEST_F(RecordFormTest, AProposalItCannotReadIsNeverShownNorWritten) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(2));
  ASSERT_EQ(page->TableName(), "pairs");
  const int above = page->Page().Rowid(0), stale = page->Page().Rowid(1);
  const std::string held = Format(
      "select quote(ManId)||quote(Status)||quote(Important)||quote(Handler)||quote(ZevetDate)||"
      "quote(CreationTime)||quote(Notes)||quote(modtime) from pairs where rowid=%d",
      stale);
  ASSERT_TRUE(app.db.Execute(Format(
      "update pairs set Handler='h', ZevetDate='2024/01/02', ManId=99999 where rowid=%d", stale)));
  const std::string before = QueryFirstValue(app.db, held);
  ASSERT_EQ(page->Page().Rowid(1), stale);

  // Whatever form shows is answered with its button, then closed, as the user would.
  int shown = 0;
  auto answer = [&](int button) {
    QTimer::singleShot(0, [&, button] {
      for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<DataInsertionDlg*>(top);
        if (!form || !form->isVisible()) continue;
        ++shown;
        form->Button(button)->click();
        if (form->isVisible()) form->Button(2)->click();
      }
    });
  };
  const std::string refusal =
      std::string("לא ניתן לקרוא את הרשומה מספר "_he) + std::to_string(stale);

  page->List()->SelectRowid(stale);
  answer(1);
  Key(page->List()->List(), Qt::Key_F3);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(QueryFirstValue(app.db, held), before);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.find(refusal), 0u) << Cp1255ToUtf8(ui.messages[0].text);
  QApplication::processEvents();  // the answer finds no form

  // From the row above, "<<" reaches it: the form closes there.
  ui.messages.clear();
  page->List()->SelectRowid(above);
  answer(1019);
  Key(page->List()->List(), Qt::Key_F3);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(page->List()->GetSelectedRowid(), stale);
  EXPECT_EQ(QueryFirstValue(app.db, held), before);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text.find(refusal), 0u) << Cp1255ToUtf8(ui.messages[0].text);
}

// Escape, "Cancel" and the window's close throw typed work away only when the user agrees; a
// form left as it was read (its wishes and a text of several lines included) closes at once.
TEST_F(RecordFormTest, LeavingWithTypedChangesAsksFirst) {
  const int rowid = QueryFirstInt(app.db, "select min(rowid) from man");
  ASSERT_TRUE(UpdateField(app.db, "man", rowid, "Remarks", EncodeForStorage("א\r\nב"_he), false));
  const std::string question("לצאת בלי לשמור את השינויים?"_he);
  const std::string held = "select count(*)||max(modtime) from man";
  const std::string before = QueryFirstValue(app.db, held);
  for (const FormMode mode : {FormMode::New, FormMode::Update}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const int opened = mode == FormMode::Update ? rowid : -1;
    {
      DataInsertionDlg form(app, men, mode, opened, Options(), {});
      form.show();
      QTest::keyClick(form.Control("City"), Qt::Key_Escape);
      EXPECT_FALSE(form.isVisible());
      EXPECT_TRUE(ui.messages.empty()) << Cp1255ToUtf8(ui.messages[0].text);
      ui.messages.clear();
    }
    DataInsertionDlg form(app, men, mode, opened, Options(), {});
    form.show();
    auto* city = qobject_cast<QComboBox*>(form.Control("City"));
    const QString typed = city->currentText() + QString::fromUtf8("צפת");
    TypeKeys(city->lineEdit(), QString::fromUtf8("צפת"));
    // Escape asks; No keeps the form with what was typed.
    QTest::keyClick(city->lineEdit(), Qt::Key_Escape);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, question);
    EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(city->currentText(), typed);
    // "Cancel" asks the same; Yes closes and nothing is stored.
    ui.answers = {Answer::Yes};
    form.Button(2)->click();
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.ResultCode(), 0);
    EXPECT_EQ(QueryFirstValue(app.db, held), before);
    ui.messages.clear();
  }
  // A wish (the lowest height) or a tolerance for everybody edited in the preferences section is
  // typed work too.
  for (const char* box : {"1070", "1076"}) {
    SCOPED_TRACE(box);
    ui.messages.clear();
    DataInsertionDlg form(app, men, FormMode::Update, rowid, Options(), {});
    form.show();
    ASSERT_NE(form.Preferences(), nullptr);
    auto* edit = form.Preferences()->findChild<QLineEdit*>(box);
    ASSERT_NE(edit, nullptr);
    edit->setText(edit->text() + "9");
    form.close();
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(form.isVisible());
  }
}

// In a field of several lines the arrows go from line to line; only beyond its first or its last
// line do they save and go to the row above or below.
TEST_F(RecordFormTest, ArrowsInATextOfSeveralLinesMoveBetweenItsLines) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(0));
  DataListDlg* list = page->List();
  const int above = page->Page().Rowid(0), row = page->Page().Rowid(1),
            below = page->Page().Rowid(2);
  struct Case {
    int key;
    const char* second;  // the second line typed
    int to;              // the row the press beyond the edge line goes to
  };
  for (const Case c : {Case{Qt::Key_Up, "עוד", above}, Case{Qt::Key_Down, "ועוד", below}}) {
    SCOPED_TRACE(c.key);
    list->SelectRowid(row);
    DataInsertionDlg::Opener opener;
    opener.list = list;
    DataInsertionDlg form(app, men, FormMode::Update, row, Options(), opener);
    form.show();
    form.SelectSection(SectionOf(form, "Remarks"));
    auto* remarks = qobject_cast<QPlainTextEdit*>(form.Control("Remarks"));
    ASSERT_NE(remarks, nullptr);
    remarks->setFocus();
    remarks->clear();
    TypeKeys(remarks, QString::fromUtf8("שורה"));
    QTest::keyClick(remarks, Qt::Key_Return);
    TypeKeys(remarks, QString::fromUtf8(c.second));
    const std::string stored = std::string("שורה<>"_he) + Utf8ToCp1255(c.second);
    // From the second line Up goes to the first; from the first, Down goes to the second.
    if (c.key == Qt::Key_Down) QTest::keyClick(remarks, Qt::Key_Up);
    QTest::keyClick(remarks, c.key);
    EXPECT_EQ(form.Form().Rowid(), row);
    EXPECT_EQ(remarks->textCursor().blockNumber(), c.key == Qt::Key_Up ? 0 : 1);
    EXPECT_NE(SelectValue(app.db, "Remarks", "man", row), stored);
    // Beyond the edge line the record is saved and the form goes on to the next row.
    QTest::keyClick(remarks, c.key);
    EXPECT_EQ(SelectValue(app.db, "Remarks", "man", row), stored);
    EXPECT_EQ(form.Form().Rowid(), c.to);
    EXPECT_EQ(list->GetSelectedRowid(), c.to);
  }
}

// F1 to F8 show their section with the caret in its first field, so that typing lands there;
// the wishes section gives it to the first box of its panel.
TEST_F(RecordFormTest, SectionKeysPutTheCaretInTheSectionsFirstField) {
  DataInsertionDlg form(app, men, FormMode::New, -1, Options(), {});
  form.show();
  form.activateWindow();
  form.Control("Name")->setFocus();
  const std::vector<FormField>& fields = form.Form().Fields();
  const int sections = static_cast<int>(form.Layout().sections.size());
  ASSERT_GE(sections, 3);
  for (int s = sections - 1; s >= 0; --s) {
    SCOPED_TRACE(s);
    QTest::keyClick(form.focusWidget(), static_cast<Qt::Key>(Qt::Key_F1 + s));
    ASSERT_EQ(form.CurrentSection(), s);
    QWidget* focus = form.focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isVisible());
    if (s == form.Layout().preferencesSection) {
      EXPECT_TRUE(form.Preferences()->isAncestorOf(focus));
      continue;
    }
    std::size_t first = 0;
    while (form.Layout().fields[first].section != s || fields[first].column->readonly) ++first;
    QWidget* control = form.Control(fields[first].name);
    EXPECT_TRUE(focus == control || control->isAncestorOf(focus)) << fields[first].name;
  }
  // Typed after F2, the text is in the first field of the second section.
  QTest::keyClick(form.focusWidget(), Qt::Key_F2);
  TypeKeys(form.focusWidget(), QString::fromUtf8("ישיבה"));
  std::size_t first = 0;
  while (form.Layout().fields[first].section != 1) ++first;
  const std::vector<FieldText> typed = form.Typed();
  EXPECT_EQ(typed[first].second, "ישיבה"_he) << fields[first].name;
}

// Enter on a focused date button opens the date dialog, as Space does; the dialog opens with the
// day selected, so that the day typed replaces it.
TEST_F(RecordFormTest, EnterOnADateButtonOpensItsDialogWithTheDaySelected) {
  const int rowid = QueryFirstInt(app.db, "select min(rowid) from man");
  // 15 Adar II 5779, 22 March 2019.
  ASSERT_TRUE(UpdateField(app.db, "man", rowid, "RegDate",
                          EncodeForStorage("2019/03/22 | ט\"ו אדר-ב, תשע\"ט"_he), false));
  DataInsertionDlg form(app, men, FormMode::Update, rowid, Options(), {});
  form.show();
  form.activateWindow();
  auto* date = qobject_cast<ValueButton*>(form.Control("RegDate"));
  ASSERT_NE(date, nullptr);
  form.SelectSection(SectionOf(form, "RegDate"));
  date->setFocus();
  QString day, status;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(qobject_cast<SetDateDialog*>(dialog), nullptr);
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 250) QApplication::processEvents(QEventLoop::AllEvents, 20);
    TypeKeys(dialog->focusWidget(), QString::fromUtf8("ה"));
    day = dialog->findChild<QLineEdit*>("1056")->text();
    status = dialog->findChild<QLabel*>("1061")->text();
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);  // "בצע", the default button
    if (dialog->isVisible()) dialog->close();
  });
  QTest::keyClick(date, Qt::Key_Return);
  EXPECT_EQ(day, QString::fromUtf8("ה"));
  EXPECT_FALSE(status.contains(QString::fromUtf8("תערובת"))) << status.toStdString();
  EXPECT_EQ(date->Value().substr(0, 10), "2019/03/12");
  EXPECT_TRUE(form.isVisible());
}

// The walking buttons point the way they go in this right-to-left window: ">>" at the right
// goes back to the row above, "<<" at the left on to the row below; "OK+" reads as written.
TEST_F(RecordFormTest, ArrowCaptionsPointTheWayTheirButtonsGo) {
  window_ = std::make_unique<MainDlg>(app);
  auto* page = qobject_cast<DataQueryDlg*>(window_->Page(0));
  DataListDlg* list = page->List();
  const int row = page->Page().Rowid(1);
  list->SelectRowid(row);
  DataInsertionDlg::Opener opener;
  opener.list = list;
  DataInsertionDlg form(app, men, FormMode::Update, row, Options(), opener);
  form.show();
  XButton* up = form.Button(1020);
  XButton* down = form.Button(1019);
  EXPECT_GT(up->geometry().left(), down->geometry().right());
  EXPECT_TRUE(test::ShowsAs(*up, ">>"));
  EXPECT_TRUE(test::ShowsAs(*down, "<<"));
  down->click();
  EXPECT_EQ(form.Form().Rowid(), page->Page().Rowid(2));
  up->click();
  EXPECT_EQ(form.Form().Rowid(), row);

  DataInsertionDlg added(app, men, FormMode::New, -1, Options(), {});
  added.show();
  EXPECT_TRUE(test::ShowsAs(*added.Button(3), "OK+"));
}

}  // namespace
}  // namespace qv
