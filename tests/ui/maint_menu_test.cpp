// The "Maint" button's menu on the shipped program with demonstration data: the spreadsheet
// export of the selected page, the refusals on a page that shows no table, the replacement of
// the current table, and the developer commands.
#include "maintenance/maint_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <filesystem>

#include "controls/x_button.h"
#include "foundation/dbase.h"
#include "foundation/file_util.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "maintenance/backup_commands.h"
#include "maintenance/import_other_db_dlg.h"
#include "mainwnd/main_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_query_dlg.h"
#include "pages/debug_filter_dlg.h"
#include "program/maintenance_menu.h"
#include "program/program.h"
#include "qt_text.h"
#include "records/data_insertion_dlg.h"
#include "shipped_program.h"
#include "test_support.h"

namespace qv {
namespace {

class MaintMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test::StartWithDemoData(app, dir / "data", 25, 25, 30));
    savedDesktop = Desktop();
    savedChooser = MaintMenuChoice();
    Desktop().openPath = [this](const QString& path) { opened.push_back(path); };
    Desktop().pickFile = [](QWidget*, const FileRequest&) { return QString(); };
    window = std::make_unique<MainDlg>(app);
  }
  void TearDown() override {
    Desktop() = savedDesktop;
    MaintMenuChoice() = savedChooser;
  }
  // Runs answer on the modal dialog the command opens, when it is a T.
  template <typename T>
  void WhenShown(std::function<void(T*)> answer) {
    QTimer::singleShot(0, [answer] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = qobject_cast<T*>(modal)) {
        answer(dialog);
      } else if (auto* other = qobject_cast<QDialog*>(modal)) {
        ADD_FAILURE() << "another dialog opened: " << other->metaObject()->className();
        other->reject();
      }
    });
  }
  // The backups with this prefix, in the backups folder and below it.
  int BackupsNamed(std::string_view prefix) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(FsPath(app.backupsDir)))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) ++count;
    return count;
  }
  std::string LastMessage() {
    return ui.messages.empty() ? "" : Cp1255ToUtf8(ui.messages.back().text);
  }
  void Choose(MaintCommand command) {
    MaintMenuChoice() = [command](QWidget*, const std::vector<std::string>&) {
      return static_cast<int>(command);
    };
    window->Button(1023)->click();
  }

  test::TempDir dir;
  test::FakeUI ui;
  Program app;
  std::unique_ptr<MainDlg> window;
  MaintenanceDesktop savedDesktop;
  MaintMenuChooser savedChooser;
  std::vector<QString> opened;
};

TEST_F(MaintMenuTest, SpreadsheetExportWritesTheShownListAndOpensIt) {
  window->SelectTab(0);        // the men's page
  ui.answers = {Answer::Yes};  // UTF-8, asked the first time only
  Choose(MaintCommand::SpreadsheetExport);
  Choose(MaintCommand::SpreadsheetExport);
  EXPECT_EQ(ui.messages.size(), 1u);
  ASSERT_EQ(opened.size(), 2u);
  const std::string text = test::ReadFile(opened[0].toStdString());
  // UTF-8 with its mark, a header line and a line per listed man.
  EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), 0u);
  EXPECT_NE(text.find("שם פרטי"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 25);
}

TEST_F(MaintMenuTest, CommandsOfADataPageAreRefusedElsewhere) {
  window->SelectTab(window->TabCount() - 1);  // the what-to-do page
  for (const MaintCommand command :
       {MaintCommand::ExportAll, MaintCommand::SaveLayout, MaintCommand::SpreadsheetExport}) {
    ui.messages.clear();
    Choose(command);
    ASSERT_EQ(ui.messages.size(), 1u) << static_cast<int>(command);
    EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find("אינה אפשרית בדף הנבחר"), std::string::npos);
  }
  EXPECT_TRUE(opened.empty());
}

// On a page that shows no table each spreadsheet command says so in its own words.
TEST_F(MaintMenuTest, SpreadsheetCommandsOnAPageWithoutATable) {
  window->SelectTab(window->TabCount() - 1);  // the what-to-do page
  Choose(MaintCommand::SpreadsheetImport);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), "לא ניתן לבצע את הפעולה בדפית זו");
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Plain);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].caption), "שים לב");
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].text), "אפשרות זו לא ישימה בטבלה זו");
  ui.messages.clear();
  Choose(MaintCommand::SpreadsheetExport);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].caption), "שים לב");
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[0].text), "פעולה זו אינה אפשרית בדף הנבחר");
  EXPECT_TRUE(opened.empty());
}

// The import-order file is read before the spreadsheet file is asked for: what it said then is
// what the import does, even when it is gone by the time the file is chosen.
TEST_F(MaintMenuTest, SpreadsheetImportReadsItsOrderBeforeAskingForTheFile) {
  window->SelectTab(0);  // the men's page
  const std::string order = dir / "data/import_order_man.txt";
  ASSERT_TRUE(WriteFileAtomically(order, "Name = 1\r\nFamily = 2\r\n", Durability::Unsynced));
  const std::string sheet = dir / "sheet.txt";
  ASSERT_TRUE(WriteFileAtomically(sheet, "first\tlast\r\nSheetName\tSheetFamily\r\n",
                                  Durability::Unsynced));
  QString title;
  Desktop().pickFile = [&](QWidget*, const FileRequest& request) {
    title = request.title;
    std::filesystem::remove(FsPath(order));
    return QString::fromStdString(sheet);
  };
  ui.answers = {Answer::Yes};
  ui.control = true;
  const int before = CountRows(app.db, "man", "");
  Choose(MaintCommand::SpreadsheetImport);
  EXPECT_EQ(title, QString::fromUtf8("בחר קובץ יבוא - שיוצא מאקסל עם טאבים"));
  for (const auto& message : ui.messages)
    EXPECT_EQ(Cp1255ToUtf8(message.text).find("כשלון"), std::string::npos)
        << Cp1255ToUtf8(message.text);
  EXPECT_EQ(CountRows(app.db, "man", ""), before + 1);
  EXPECT_EQ(QueryFirstValue(app.db, "select Family from man order by rowid desc"), "SheetFamily");
}

TEST_F(MaintMenuTest, TabImportPlacesFieldsByTheNumbersTypedInTheForm) {
  window->SelectTab(0);  // the men's page
  test::WriteFile(dir / "people.txt", Utf8ToCp1255("x\tישראל\tלוי\nx\tשרה\tכהן\n"));
  Desktop().pickFile = [this](QWidget*, const FileRequest&) {
    return QString::fromStdString(dir / "people.txt");
  };
  const int before = CountRows(app.db, "man", "");
  // The form asks which field goes where: Name from field 1, Family from field 2.
  QTimer::singleShot(0, [] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* form = qobject_cast<DataInsertionDlg*>(top);
      if (!form || !form->isVisible()) continue;
      qobject_cast<QLineEdit*>(form->Control("Name"))->setText("1");
      qobject_cast<QLineEdit*>(form->Control("Family"))->setText("2");
      form->Button(1)->click();
    }
  });
  Choose(MaintCommand::TabImport);
  ASSERT_EQ(CountRows(app.db, "man", ""), before + 2);
  EXPECT_EQ(Cp1255ToUtf8(QueryFirstValue(app.db, "select Family from man order by rowid desc")),
            "כהן");
  // The preview showed the first line's fields.
  ASSERT_FALSE(ui.messages.empty());
  EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find("1)\tישראל"), std::string::npos);
}

TEST_F(MaintMenuTest, AnotherDatabasesNewPersonsAreImportedAndKnownOnesLeftOut) {
  window->SelectTab(0);  // the men's page
  // The other office's file: a copy of this one with one man of its own.
  const std::string other = dir / "other.db";
  ASSERT_TRUE(app.db.BackupTo(other));
  {
    Dbase db;
    ASSERT_TRUE(db.Open(other));
    ASSERT_TRUE(db.Execute(Utf8ToCp1255(
        "insert into man(star, Name, Family, Id) values(0, 'חדש', 'לגמרי', '999999999')")));
  }
  Desktop().pickFile = [&](QWidget*, const FileRequest&) { return QString::fromStdString(other); };
  const int before = CountRows(app.db, "man", "");
  int listed = 0;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ImportRecordsFromOtherDbaseDlg*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      listed = dialog->List()->rowCount();
      dialog->findChild<QPushButton*>("1106")->click();  // all but the marked ones
      dialog->findChild<QPushButton*>("1")->click();
    }
  });
  Choose(MaintCommand::ImportOtherDatabase);
  EXPECT_EQ(listed, before + 1);
  ASSERT_EQ(CountRows(app.db, "man", ""), before + 1);
  EXPECT_EQ(Cp1255ToUtf8(QueryFirstValue(app.db, "select Family from man order by rowid desc")),
            "לגמרי");
}

// The other file's list: its row-number column stands under an empty header, every other
// column under its title.
TEST_F(MaintMenuTest, AnotherDatabasesListLeavesTheRowNumberUntitled) {
  window->SelectTab(0);  // the men's page
  const std::string other = dir / "other.db";
  ASSERT_TRUE(app.db.BackupTo(other));
  Desktop().pickFile = [&](QWidget*, const FileRequest&) { return QString::fromStdString(other); };
  QStringList headers;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<ImportRecordsFromOtherDbaseDlg*>(top);
      if (!dialog || !dialog->isVisible()) continue;
      QTableWidget* list = dialog->List();
      for (int c = 0; c < list->columnCount(); ++c)
        headers << (list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text() : "");
      dialog->reject();
    }
  });
  Choose(MaintCommand::ImportOtherDatabase);
  ASSERT_GT(headers.size(), 3);
  EXPECT_FALSE(headers.contains("rowid")) << headers.join(",").toStdString();
  EXPECT_TRUE(headers.contains(QString::fromUtf8("שם פרטי")));
}

// Entry 5 asks twice; with Control and Shift held it backs up and puts the file's men in place of
// the current ones, the other tables untouched. A file that fails part way leaves the men as they
// were, not an emptied table.
TEST_F(MaintMenuTest, ReplaceCurrentTableTakesTheFilesRowsOrKeepsItsOwn) {
  window->SelectTab(0);  // the men's page
  std::string file = dir / "all.txt";
  Desktop().pickFile = [&](QWidget*, const FileRequest&) { return QString::fromStdString(file); };
  Choose(MaintCommand::ExportAll);
  ASSERT_TRUE(std::filesystem::exists(file));
  ASSERT_TRUE(app.db.Execute(Utf8ToCp1255("insert into man(star, Name) values(0, 'נוסף')")));
  ASSERT_TRUE(app.db.Execute("delete from pairs where rowid % 2 = 0"));
  const int pairs = CountRows(app.db, "pairs", "");

  ui.answers = {Answer::Yes};
  ui.control = true;  // Shift not held
  Choose(MaintCommand::ReplaceCurrentTable);
  EXPECT_EQ(LastMessage(), "הפעולה לא בוצעה עקב אי לחיצה על המקשים שפורטו");
  EXPECT_EQ(CountRows(app.db, "man", ""), 26);
  EXPECT_EQ(BackupsNamed("Backup_before_import"), 0);

  ui.answers = {Answer::Yes};
  ui.shift = true;
  Choose(MaintCommand::ReplaceCurrentTable);
  EXPECT_EQ(CountRows(app.db, "man", ""), 25);
  EXPECT_EQ(CountRows(app.db, "man", Utf8ToCp1255("Name = 'נוסף'")), 0);
  EXPECT_EQ(CountRows(app.db, "pairs", ""), pairs);
  EXPECT_EQ(BackupsNamed("Backup_before_import"), 1);

  // The second row repeats the first one's rowid.
  file = dir / "bad.txt";
  test::WriteFile(file, "\r\n#table=man\r\n#seq=0\r\n#cols=rowid\tName\r\n1\tx\r\n1\ty\r\n");
  ui.messages.clear();
  ui.answers = {Answer::Yes};
  Choose(MaintCommand::ReplaceCurrentTable);
  EXPECT_NE(LastMessage().find("(man, line 6)"), std::string::npos) << LastMessage();
  EXPECT_EQ(CountRows(app.db, "man", ""), 25);
  EXPECT_EQ(CountRows(app.db, "man", "Name = 'x'"), 0);
}

// Entry 5 empties the table through the selected page's list: any other page is refused before
// the backup. A file with none of the table's rows is told and leaves the men as they were.
TEST_F(MaintMenuTest, ReplaceCurrentTableRefusesOtherPagesAndFilesWithoutItsRows) {
  const std::string file = dir / "women.txt";
  test::WriteFile(file, "\r\n#table=woman\r\n#seq=0\r\n#cols=rowid\tName\r\n900\tx\r\n");
  Desktop().pickFile = [&](QWidget*, const FileRequest&) { return QString::fromStdString(file); };
  const std::string men = test::Rows(app.db, "select * from man order by rowid");
  const std::string women = test::Rows(app.db, "select * from woman order by rowid");
  ui.control = ui.shift = true;

  window->SelectTab(window->TabCount() - 1);  // the what-to-do page
  ui.answers = {Answer::Yes};
  Choose(MaintCommand::ReplaceCurrentTable);
  ASSERT_EQ(ui.messages.size(), 2u);  // the question, then the refusal
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].caption), "שים לב");
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].text), "פעולה זו אינה אפשרית בדף הנבחר");
  EXPECT_EQ(BackupsNamed("Backup_before_import"), 0);

  window->SelectTab(0);  // the men's page
  ui.messages.clear();
  ui.answers = {Answer::Yes};
  Choose(MaintCommand::ReplaceCurrentTable);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(Cp1255ToUtf8(ui.messages[1].text), "בקובץ שנבחר אין שורות לטבלה man - הטבלה לא שונתה");
  EXPECT_EQ(test::Rows(app.db, "select * from man order by rowid"), men);
  EXPECT_EQ(test::Rows(app.db, "select * from woman order by rowid"), women);
  auto* page = qobject_cast<DataQueryDlg*>(window->Page(0));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->List()->List()->model()->rowCount(), 25);
}

// "Debug filter" opens on the selected page's filter and evaluates it with typed values.
TEST_F(MaintMenuTest, DebugFilterEvaluatesTheSelectedPagesFilter) {
  window->SelectTab(0);  // the men's page
  QString shownTemplate, result;
  WhenShown<DebugFilterDlg>([&](DebugFilterDlg* dialog) {
    shownTemplate = dialog->Template()->toPlainText();
    dialog->Inputs()->setPlainText("שם פרטי 'כהן'");
    dialog->EvaluateButton()->click();
    result = dialog->Result()->toPlainText();
    dialog->reject();
  });
  Choose(MaintCommand::DebugFilter);
  EXPECT_TRUE(shownTemplate.startsWith("Name contains {שם פרטי} and"))
      << shownTemplate.toStdString();
  // Every other condition gone with its missing value (the blanks they leave are harmless).
  EXPECT_TRUE(result.contains(QRegularExpression("Condition:\n  \\(Name like '%כהן%' *\\)\n")))
      << result.toStdString();
}

// The developer commands that open something open the right file or folder; "Browser" starts the
// desktop's SQLite browser on the database, and says so plainly when there is none.
TEST_F(MaintMenuTest, DeveloperCommandsOpenTheirPlaces) {
  const struct {
    MaintCommand command;
    std::string path;
  } cases[] = {
      {MaintCommand::Tips, app.programDir + "/tips.txt"},
      {MaintCommand::EditConfig, app.mainConfigPath},
      {MaintCommand::Explore, app.programDir},
      {MaintCommand::ExploreBackups, app.backupsDir},
  };
  for (const auto& c : cases) {
    opened.clear();
    Choose(c.command);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(FromQ(opened[0]), c.path);
  }

  // The tips are shipped: Hebrew text of the keys the program reads. Without the file the user
  // is told, and nothing is opened.
  const std::string tips = test::ReadFile(app.programDir + "/tips.txt");
  for (const char* key : {"Control+Shift", "F6", "Control+Enter", "F10", "מצב מפתח"})
    EXPECT_NE(tips.find(key), std::string::npos) << key;
  app.programDir = dir.Path().string();
  opened.clear();
  Choose(MaintCommand::Tips);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(LastMessage(), "הקובץ " + app.programDir + "/tips.txt לא נמצא");
  ui.messages.clear();

  QStringList started;
  bool installed = true;
  Desktop().startProgram = [&](const QString& program, const QStringList& arguments) {
    started = QStringList{program} + arguments;
    return installed;
  };
  Choose(MaintCommand::Browser);
  EXPECT_EQ(started, (QStringList{"sqlitebrowser", ToQ(app.dbasePath)}));
  EXPECT_TRUE(ui.messages.empty());
  installed = false;
  Choose(MaintCommand::Browser);
  EXPECT_EQ(LastMessage(), "לא נמצא דפדפן SQLite במחשב זה (sqlitebrowser)");
}

// "Create tables" and "Recreate tables" make a dropped table again; "Delete table completelly"
// needs Control with its Yes, backs up, and leaves the current table empty and the others whole.
TEST_F(MaintMenuTest, DeveloperTableCommands) {
  for (const MaintCommand command : {MaintCommand::CreateTables, MaintCommand::RecreateTables}) {
    ASSERT_TRUE(app.db.Execute("drop table pairs"));
    Choose(command);
    EXPECT_EQ(CountRows(app.db, "pairs", ""), 0) << static_cast<int>(command);
  }

  window->SelectTab(0);  // the men's page
  const int women = CountRows(app.db, "woman", "");
  ui.answers = {Answer::Yes};  // Control not held
  Choose(MaintCommand::DeleteTable);
  EXPECT_EQ(CountRows(app.db, "man", ""), 25);
  ui.answers = {Answer::No};
  ui.control = true;
  Choose(MaintCommand::DeleteTable);
  EXPECT_EQ(CountRows(app.db, "man", ""), 25);
  EXPECT_EQ(BackupsNamed("BackupBeforeDeleteTable"), 0);
  ui.answers = {Answer::Yes};
  Choose(MaintCommand::DeleteTable);
  EXPECT_EQ(CountRows(app.db, "man", ""), 0);
  EXPECT_EQ(CountRows(app.db, "woman", ""), women);
  EXPECT_EQ(BackupsNamed("BackupBeforeDeleteTable"), 1);

  window->SelectTab(window->TabCount() - 1);  // the what-to-do page has no table
  ui.answers = {Answer::Yes};
  Choose(MaintCommand::DeleteTable);
  EXPECT_EQ(LastMessage(), "לא ניתן לבצע את הפעולה בדף זה");
  EXPECT_EQ(CountRows(app.db, "woman", ""), women);
}

// "Lock config" scrambles the configuration in place; "Unlock config" restores it only for the
// access number (letters after it do not matter), and a wrong or empty entry leaves it locked.
TEST_F(MaintMenuTest, LockAndUnlockConfig) {
  // A copy: the shipped program folder is shared by every test.
  app.mainConfigPath = dir / "QuorvaneConfig.txt";
  const std::string plain = test::ReadFile(app.programDir + "/QuorvaneConfig.txt");
  test::WriteFile(app.mainConfigPath, plain);
  Choose(MaintCommand::LockConfig);
  const std::string locked = test::ReadFile(app.mainConfigPath);
  EXPECT_NE(locked, plain);
  EXPECT_NE(locked.find("$#"), std::string::npos);

  const struct {
    const char* typed;
    bool accept;
    bool unlocks;
  } cases[] = {{"", true, false},
               {"517094", true, false},
               {"517093", false, false},
               {" 517093abc", true, true}};
  for (const auto& c : cases) {
    WhenShown<QDialog>([&](QDialog* dialog) {
      dialog->findChild<QLineEdit*>("1008")->setText(c.typed);
      if (c.accept)
        dialog->accept();
      else
        dialog->reject();
    });
    Choose(MaintCommand::UnlockConfig);
    EXPECT_EQ(test::ReadFile(app.mainConfigPath), c.unlocks ? plain : locked) << c.typed;
  }
  EXPECT_TRUE(ui.messages.empty());
}

// An installed program's configuration belongs to the package: the commands that change it
// offer the user's own copy, change that copy, and leave the installed file as it was.
TEST_F(MaintMenuTest, AnInstalledConfigurationIsChangedThroughTheUsersCopy) {
  app.installedProgramDir = true;
  app.userConfigPath = dir / "config/quorvane/QuorvaneConfig.txt";
  const std::string installed = app.mainConfigPath;
  const std::string shipped = test::ReadFile(installed);
  ui.answers = {Answer::No, Answer::No};
  Choose(MaintCommand::EditConfig);
  Choose(MaintCommand::LockConfig);
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(ui.messages.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(app.userConfigPath));

  ui.answers = {Answer::Yes};
  Choose(MaintCommand::EditConfig);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(FromQ(opened[0]), app.userConfigPath);
  EXPECT_EQ(test::ReadFile(app.userConfigPath), shipped);
  Choose(MaintCommand::LockConfig);
  EXPECT_NE(test::ReadFile(app.userConfigPath).find("$#"), std::string::npos);
  EXPECT_EQ(ui.messages.size(), 3u) << "the copy is changed without asking again";
  EXPECT_EQ(test::ReadFile(installed), shipped);
}

}  // namespace
}  // namespace qv
