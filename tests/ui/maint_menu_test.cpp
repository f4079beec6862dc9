// The "Maint" button's menu on the shipped program with demonstration data: the spreadsheet
// export of the selected page, and the refusals on a page that shows no table.
#include "maintenance/maint_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "controls/x_button.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "maintenance/import_other_db_dlg.h"
#include "records/data_insertion_dlg.h"
#include "mainwnd/main_dlg.h"
#include "maintenance/backup_commands.h"
#include "program/maintenance_menu.h"
#include "program/program.h"
#include "qt_text.h"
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
  window->SelectTab(0);  // the men's page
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
  for (const MaintCommand command : {MaintCommand::ExportAll, MaintCommand::SaveLayout,
                                     MaintCommand::SpreadsheetExport}) {
    ui.messages.clear();
    Choose(command);
    ASSERT_EQ(ui.messages.size(), 1u) << static_cast<int>(command);
    EXPECT_NE(Cp1255ToUtf8(ui.messages[0].text).find("אינה אפשרית בדף הנבחר"), std::string::npos);
  }
  EXPECT_TRUE(opened.empty());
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
      auto* dialog = qobject_cast<ImportRecrodsFromOtherDbaseDlg*>(top);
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

}  // namespace
}  // namespace qv
