// The date dialog as the user drives it (fields typed, the status line, the buttons, the age,
// what "בצע" gives back), the value button that opens it, and the forced date of debug mode.
#include "records/set_date_dlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "controls/value_button.h"
#include "mainwnd/main_dlg.h"
#include "program/program.h"
#include "qt_text.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The stored text of 22 March 2019 (15 Adar II 5779).
const char* const kPurim = "2019/03/22 | ט\"ו אדר-ב, תשע\"ט";

class SetDateDlgTest : public ::testing::Test {
 protected:
  // SetShowHebrewDates and SetForcedDate are set through free functions, outside any one dialog,
  // so restoring them after every test keeps one test's forced clock or Gregorian display out of
  // the next, whatever order the tests run in.
  void TearDown() override {
    SetShowHebrewDates(true);
    SetForcedDate({});
  }
  template <class T>
  static T* Control(QWidget& dialog, const char* id) {
    // EXPECT_NE records a missing control with its name but does not return early, because the
    // ASSERT macros work only in functions returning void and this one returns the pointer.
    T* control = dialog.findChild<T*>(id);
    EXPECT_NE(control, nullptr) << id;
    return control;
  }
  // Day, month and year are set in that order, so the status and buttons read afterwards show the
  // dialog's state once all three fields are filled.
  static void Type(QWidget& dialog, const char* day, const char* month, const char* year) {
    Control<QLineEdit>(dialog, "1056")->setText(Q(day));
    Control<QLineEdit>(dialog, "1057")->setText(Q(month));
    Control<QLineEdit>(dialog, "1058")->setText(Q(year));
  }
  // Joins the three fields with '|', the form the expected values below use; three empty fields
  // give "||".
  static QString Fields(QWidget& dialog) {
    return Control<QLineEdit>(dialog, "1056")->text() + "|" +
           Control<QLineEdit>(dialog, "1057")->text() + "|" +
           Control<QLineEdit>(dialog, "1058")->text();
  }
  static QString Status(QWidget& dialog) { return Control<QLabel>(dialog, "1061")->text(); }
  // The "1" button is the one that accepts the dialog, so its enabled state tells whether the
  // typed fields may be accepted.
  static bool CanAccept(QWidget& dialog) { return Control<QPushButton>(dialog, "1")->isEnabled(); }
};

TEST_F(SetDateDlgTest, TypedFieldsShowTheirStatusAndAllowAcceptingOnlyADateOrNothing) {
  struct Case {
    const char *day, *month, *year;
    const char* status;  // nullptr: not compared
    bool accept;
  } const cases[] = {
      {"ט\"ו", "אדר ב", "תשע\"ט", "22 / 3 / 2019", true},
      {"29", "2", "23", "התאריך אינו חוקי", false},
      {"5", "3", "45", "יום שני, כ אדר, ה'תש\"ה", true},
      {"ה", "3", "5779", "תערובת של תאריך עברי ולועזי!!!", false},
      {"1", "", "2000", "השלם את נתוני התאריך", false},
      {"", "", "", "מלא יום חודש ושנה בעברית או לועזית", true},
  };
  // Empty title and value, with an age allowed; one dialog serves every case, so each case types
  // over the fields the previous one left.
  SetDateDialog dialog("", "", true);
  EXPECT_EQ(dialog.layoutDirection(), Qt::RightToLeft);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.month + " " + c.year);
    // The age is filled before each case so that the check at the end of the loop can see the
    // typing empty it again.
    Control<QLineEdit>(dialog, "1060")->setText("30");
    Type(dialog, c.day, c.month, c.year);
    if (c.status) {
      EXPECT_EQ(Status(dialog), Q(c.status));
    }
    EXPECT_EQ(CanAccept(dialog), c.accept);
    EXPECT_EQ(Control<QLineEdit>(dialog, "1060")->text(), "");  // typing a field clears the age
  }
}

TEST_F(SetDateDlgTest, ButtonsStepSwitchAndClearTheFields) {
  SetShowHebrewDates(false);
  // The case that clicks "1044" on empty fields expects today's Gregorian day, month and year,
  // since Hebrew display is off above.
  const HebrewDate now = HebrewDate::FromClock();
  const QString today = QString("%1|%2|%3")
                            .arg(now.GregorianDay())
                            .arg(now.GregorianMonth())
                            .arg(now.GregorianYear());
  struct Case {
    const char *day, *month, *year;
    const char* button;
    QString after;
  } const cases[] = {
      {"א", "תשרי", "תש\"פ", "1049", Q("כ\"ט|אלול|תשע\"ט")},
      {"1", "3", "2019", "1052", "1|3|2018"},
      {"28", "2", "2019", "1045", "1|3|2019"},
      {"ט\"ו", "אדר ב", "תשע\"ט", "1046", Q("כ\"ב|אדר-ב|תשע\"ט")},
      {"ט\"ו", "אדר ב", "תשע\"ט", "1063", "22|3|2019"},
      {"22", "3", "2019", "1063", Q("ט\"ו|אדר-ב|תשע\"ט")},
      {"29", "2", "23", "1045", "29|2|23"},  // no date: nothing happens
      {"", "", "", "1044", today},
      {"22", "3", "2019", "3", "||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + " " + c.month + " " + c.year + " " + c.button);
    // A fresh dialog per case, unlike the test above, so each button acts on exactly the fields
    // its case types.
    SetDateDialog dialog("", "", true);
    Type(dialog, c.day, c.month, c.year);
    // The inexact box is checked before the click so the check that follows can show that only "X"
    // unchecks it.
    Control<QCheckBox>(dialog, "1043")->setChecked(true);
    // As the cases show: 28/2/2019 steps to 1/3/2019, 1/3/2019 goes back to 1/3/2018, and 1
    // Tishrei becomes 29 Elul of the year before.
    Control<QPushButton>(dialog, c.button)->click();
    EXPECT_EQ(Fields(dialog), c.after);
    // "X" also clears the inexact box; the status follows every button.
    EXPECT_EQ(Control<QCheckBox>(dialog, "1043")->isChecked(), std::string(c.button) != "3");
    // The 29/2/23 case stays an invalid date after its button, so acceptance is not expected
    // there.
    if (std::string(c.button) != "1045") {
      EXPECT_TRUE(CanAccept(dialog));
    }
  }
}

TEST_F(SetDateDlgTest, AnAgeGivesAnInexactBirthDateAndAcceptingReturnsTheStoredText) {
  // With the clock forced to 31/1/2012, an age of 40 always gives the same birth date, so the
  // expected fields are fixed.
  SetForcedDate({true, 31, 1, 2012});
  SetShowHebrewDates(false);
  SetDateDialog dialog("הכנס תאריך לידה או גיל"_he, "", true);
  EXPECT_EQ(dialog.windowTitle(), Q("הכנס תאריך לידה או גיל"));
  Control<QLineEdit>(dialog, "1060")->setText("40");
  EXPECT_EQ(Fields(dialog), "28|7|1971");
  // A date derived from an age is approximate, so typing the age also checks the inexact box.
  EXPECT_TRUE(Control<QCheckBox>(dialog, "1043")->isChecked());
  Control<QPushButton>(dialog, "1")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The stored text is Gregorian, then Hebrew, then "~" for inexact, each part separated by " | ".
  EXPECT_EQ(ToQ(dialog.Result()), Q("1971/07/28 | ו אב, תשל\"א | ~"));
}

TEST_F(SetDateDlgTest, WithoutAnAgeTheInexactMarkIsDroppedAndEmptyFieldsRemoveTheValue) {
  // Values are stored in the Windows Hebrew code page, so both the value handed in and the
  // expected result are converted from the UTF-8 literal.
  const std::string purim = Utf8ToCp1255(kPurim);
  // Age not allowed, yet the value carries "~"; accepting must return it without the mark.
  SetDateDialog dialog("הכנס תאריך"_he, purim + " | ~", false);
  dialog.show();
  EXPECT_EQ(Fields(dialog), Q("ט\"ו|אדר-ב|תשע\"ט"));
  for (const char* hidden : {"1043", "1060", "1065", "1053", "1059"})
    EXPECT_TRUE(Control<QWidget>(dialog, hidden)->isHidden()) << hidden;
  Control<QPushButton>(dialog, "1")->click();
  EXPECT_EQ(dialog.Result(), purim);

  // Opened and answered as the value button opens it: "X" then "בצע" gives "", "בטל" nothing.
  for (const char* button : {"1", "2"}) {
    // Ask blocks in the dialog's own event loop, so the answer is queued to run once that loop
    // handles events and the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      Control<QPushButton>(*modal, "3")->click();
      Control<QPushButton>(*modal, button)->click();
    });
    const std::optional<std::string> answer = SetDateDialog::Ask(nullptr, "", purim, false);
    // Clearing then accepting gives an empty value, which removes it; cancelling gives no value at
    // all.
    EXPECT_EQ(answer, std::string(button) == "1" ? std::optional<std::string>("") : std::nullopt);
  }
}

TEST_F(SetDateDlgTest, FocusGoesToTheAgeWhenOneMayBeTypedElseToTheDay) {
  for (const bool ageAllowed : {true, false}) {
    SetDateDialog dialog("", "", ageAllowed);
    dialog.show();
    dialog.activateWindow();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 250) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(dialog.focusWidget(), dialog.findChild<QWidget*>(ageAllowed ? "1060" : "1056"));
  }
}

// Answers the next date dialog: the given fields, then "בצע"; or "בטל" when day is nullptr.
void AnswerDateDialog(const char* day, const char* month, const char* year, QString* caption) {
  // Queued for the same reason as in the test above; the lambda captures by value, so caption must
  // still exist when the following click opens the dialog.
  QTimer::singleShot(0, [=] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    *caption = modal->windowTitle();
    if (day) {
      modal->findChild<QLineEdit*>("1056")->setText(Q(day));
      modal->findChild<QLineEdit*>("1057")->setText(Q(month));
      modal->findChild<QLineEdit*>("1058")->setText(Q(year));
    }
    modal->findChild<QPushButton*>(day ? "1" : "2")->click();
  });
}

TEST_F(SetDateDlgTest, ValueButtonShowsItsValueAndEditsDatesThroughTheDialog) {
  // The forced date fixes the ages: a birth date of 28/7/1971 shows as 40.
  SetForcedDate({true, 31, 1, 2012});
  const std::string purim = Utf8ToCp1255(kPurim);
  struct Case {
    SpecialType type;
    bool hebrew;
    std::string value;
    const char* caption;
  } const cases[] = {
      {SpecialType::Date, true, purim, "ט\"ו אדר-ב, תשע\"ט"},
      {SpecialType::Alarm, false, purim + " | ~", "22-3-2019"},
      {SpecialType::Age, true, "1971/07/28 | x | ~", "40~"},
      {SpecialType::Preferences, true, "$a$b$c", "3"},
      {SpecialType::Date, true, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    SetShowHebrewDates(c.hebrew);
    ValueButton button(c.type);
    button.SetValue(c.value);
    EXPECT_EQ(button.Value(), c.value);
    // A preferences value shows how many "$"-separated entries it has: "$a$b$c" shows 3.
    EXPECT_EQ(button.text(), Q(c.caption));
  }
  SetShowHebrewDates(true);

  // A date: the dialog's answer becomes the value; "בטל" keeps it.
  ValueButton date(SpecialType::Date);
  // Expected at the end: changed 3 (SetValue, the dialog's answer, Clear) and edited 1, since only
  // the dialog's answer counts as an edit and a cancelled dialog changes nothing.
  int changed = 0, edited = 0;
  QObject::connect(&date, &ValueButton::ValueChanged, [&] { ++changed; });
  QObject::connect(&date, &ValueButton::ValueEdited, [&] { ++edited; });
  date.SetValue(purim);
  QString caption;
  AnswerDateDialog("1", "1", "2000", &caption);
  date.click();
  EXPECT_EQ(caption, Q("הכנס תאריך"));
  // Only the Gregorian part is compared; the rest of the stored text is the Hebrew date.
  EXPECT_EQ(date.Value().substr(0, 10), "2000/01/01");
  EXPECT_EQ(date.text(), Q("כ\"ג טבת, תש\"ס"));
  AnswerDateDialog(nullptr, nullptr, nullptr, &caption);
  date.click();
  EXPECT_EQ(date.Value().substr(0, 10), "2000/01/01");
  date.Clear();
  EXPECT_EQ(date.Value(), "");
  EXPECT_EQ(date.text(), "");
  EXPECT_EQ(changed, 3);
  EXPECT_EQ(edited, 1);

  // An age asks for a birth date or an age.
  date.SetSpecialType(SpecialType::Age);
  AnswerDateDialog("28", "7", "1971", &caption);
  date.click();
  EXPECT_EQ(caption, Q("הכנס תאריך לידה או גיל"));
  // An exact birth date was typed, so the caption is "40" without the "~" mark seen for an inexact
  // value.
  EXPECT_EQ(date.text(), "40");

  // The preferences keep their text: no dialog opens.
  ValueButton prefs(SpecialType::Preferences);
  prefs.SetValue("$a$b");
  bool opened = false;
  // Should a dialog open anyway, it is closed so the test cannot hang, and the flag records that
  // it opened.
  QTimer::singleShot(0, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      opened = true;
      modal->close();
    }
  });
  prefs.click();
  // Lets the queued check run after the click has returned.
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(prefs.Value(), "$a$b");
  EXPECT_EQ(prefs.text(), "2");
}

TEST_F(SetDateDlgTest, DebugModeOffersTheForcedDateWhichTodayFollows) {
  test::TempDir dir;
  test::FakeUI ui;
  test::WriteFile(dir / "QuorvaneConfig.txt", "[General]\r\n");
  Program app;
  ProgramOptions options;
  options.programDir = dir.Path().string();
  options.dataDir = dir / "data";
  app.Run(options);
  // Without debug mode the main window has no forced-date action.
  EXPECT_EQ(MainDlg(app).findChild<QAction*>("DebugForceDate"), nullptr);

  // Debug mode is set after Run and a new main window is built, because the action is looked up on
  // a window built once the flag is on.
  app.debugMode = true;
  MainDlg window(app);
  QAction* action = window.findChild<QAction*>("DebugForceDate");
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(window.actions().contains(action));
  action->trigger();
  // trigger returns before this lookup and the dialog is found as a child of the window, so it is
  // open but not blocking.
  auto* dialog = window.findChild<DebugForceDateDlg*>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "ForceDate for debug");
  dialog->findChild<QLineEdit*>("1056")->setText("31");
  dialog->findChild<QLineEdit*>("1062")->setText("1");
  dialog->findChild<QLineEdit*>("1058")->setText("2012");
  // Filling the fields alone does not force the date; checking the box does.
  EXPECT_FALSE(GetForcedDate().active);
  dialog->findChild<QCheckBox*>("1063")->setChecked(true);
  EXPECT_TRUE(GetForcedDate().active);
  EXPECT_EQ(Today().gregorianYear, 2012);
  EXPECT_EQ(Today().gregorianMonth, 1);
  EXPECT_EQ(Today().gregorianDay, 31);
  dialog->findChild<QCheckBox*>("1063")->setChecked(false);
  // Unchecking goes back to the real clock; only the year is compared.
  EXPECT_EQ(Today().gregorianYear, HebrewDate::FromClock().GregorianYear());
}

}  // namespace
}  // namespace qv
