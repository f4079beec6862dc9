// The "Maint" button's menu.
#include "maintenance/maint_menu.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "foundation/config_file.h"
#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "maintenance/backup_commands.h"
#include "maintenance/backups.h"
#include "maintenance/import_other_db_dlg.h"
#include "maintenance/interchange_file.h"
#include "maintenance/rebuild.h"
#include "maintenance/spreadsheet_transfer.h"
#include "mainwnd/main_dlg.h"
#include "mainwnd/page_dlg.h"
#include "matchmaking/recommend_settings_dlg.h"
#include "pages/data_query_dlg.h"
#include "pages/debug_filter_dlg.h"
#include "program/maintenance_context.h"
#include "program/maintenance_menu.h"
#include "program/program.h"
#include "qt_text.h"
#include "records/set_date_dlg.h"
#include "schema/table_def.h"

namespace qv {
namespace {

// The caption shared by most refusals in this menu.
constexpr std::string_view kAttention = "שים לב"_he;

void Tell(std::string_view caption, std::string_view text) {
  // The text is passed as the argument of "%s" rather than as the format itself, so a '%' in it is
  // printed as it stands.
  AskUser(caption, "%s", std::string(text).c_str());
}

void Open(const std::string& path) {
  // Paths are opened through Desktop(), so whatever openPath holds at the time receives them.
  Desktop().openPath(ToQ(path));
}

PageDlg* DataPage(MainDlg& window) {
  // Returns the current tab's page only when it is a data view. Any other kind of page, or no page
  // at all, gives null.
  PageDlg* page = window.Page(window.CurrentTab());
  return page && page->Kind() == PageKind::DataView ? page : nullptr;
}

// The table of the selected page, or empty after telling the user the refusal.
std::string CurrentTable(MainDlg& window, std::string_view caption = "לא ניתן לביצוע"_he,
                         std::string_view refusal = "בדף הנבחר לא ניתן לבצע את הפעולה המבוקשת"_he) {
  // The refusal is told here, so callers only have to return on an empty result.
  PageDlg* page = window.Page(window.CurrentTab());
  std::string table = page ? page->TableName() : std::string();
  if (table.empty()) Tell(caption, refusal);
  return table;
}

// No folder is set, so the dialog opens in its default folder.
std::string PickText(MainDlg& window, bool save, std::string_view title) {
  FileRequest request;
  request.save = save;
  request.title = ToQ(title);
  request.pattern = "*.txt";
  return PickFile(&window, request);
}

void ExportAll(MainDlg& window, Program& app) {
  // The page is checked before the file dialog opens, so an unsuitable page never asks for a file.
  if (!DataPage(window)) {
    Tell(kAttention, "פעולת יצוא - אינה אפשרית בדף הנבחר"_he);
    return;
  }
  const std::string path = PickText(window, true, "בחר קובץ QUORVANE ליצוא"_he);
  if (!path.empty()) ExportAllTables(path, app.db, app.config);
}

// Entry 5: the current table emptied and given the file's rows, in one transaction after a
// backup, so a failed import leaves the table as it was. The table is emptied through its list,
// so only a data page can; another page is refused before the backup is made.
void ReplaceCurrentTable(MainDlg& window, Program& app) {
  // The order is: confirmation, file, page check, table check. The backup inside ImportWithBackup
  // is made only after every check has passed.
  if (!ConfirmDestructive(DestructiveCommand::ReplaceCurrentTable)) return;
  const std::string path =
      PickText(window, false, "ליבוא כתוספת לטבלה הנוכחית QUORVANE בחר קובץ"_he);
  if (path.empty()) return;
  if (!DataPage(window)) {
    Tell(kAttention, "פעולה זו אינה אפשרית בדף הנבחר"_he);
    return;
  }
  // This second check can still refuse, with CurrentTable's default message, when the data page
  // has no table name.
  const std::string table = CurrentTable(window);
  if (table.empty()) return;
  ImportWithBackup(MaintenanceContextOf(app), ImportMode::Replace, path, table);
  window.RefreshAll();
}

// Entry 8: the spreadsheet text of the current table's import-order file, after the confirmation.
void ImportSpreadsheet(MainDlg& window, Program& app) {
  // qobject_cast gives null both for a page that is not a data view and for a data page of another
  // class.
  auto* page = qobject_cast<DataQueryDlg*>(DataPage(window));
  if (!page) {
    // No table means no order file: the user hears both.
    UI().ShowMessage("", "לא ניתן לבצע את הפעולה בדפית זו"_he, BoxKind::Plain);
    SpreadsheetImportAvailable(std::string());
    return;
  }
  const TableDef& table = page->Page().Table();
  const std::string orderPath = ImportOrderPath(app.dataDir, table.name);
  // The short-circuit asks for the confirmation only when the order file is available.
  if (!SpreadsheetImportAvailable(orderPath) || !ConfirmSpreadsheetImport()) return;
  // The order file is read before the source is chosen, so an unreadable order stops the command
  // before any file dialog.
  const std::optional<ImportOrder> order = ReadImportOrderFile(orderPath);
  if (!order) return;
  const std::string source = PickText(window, false, "בחר קובץ יבוא - שיוצא מאקסל עם טאבים"_he);
  if (source.empty()) return;
  RunSpreadsheetImport(MaintenanceContextOf(app), table, *order, source);
  window.RefreshAll();
}

// Entry 9: the current page's list as spreadsheet text, opened with the desktop's program.
void ExportSpreadsheet(MainDlg& window, Program& app) {
  auto* page = qobject_cast<DataQueryDlg*>(DataPage(window));
  if (!page) {
    Tell(kAttention, "פעולה זו אינה אפשרית בדף הנבחר"_he);
    return;
  }
  // UTF-8 (with its mark, so spreadsheet programs read the Hebrew without asking) or the old
  // code page, as the user chose once; Control asks again.
  const std::optional<bool> utf8 = SpreadsheetExportUtf8(app.runtime, UI().IsKeyDown(Key::Control));
  if (!utf8) return;
  // The runtime settings are saved at once, so the encoding choice is kept even if the export then
  // fails.
  app.SaveRuntimeSettings();
  // The export always goes to the same file name in the temporary folder, so each export
  // overwrites the last one.
  const std::string path = app.tempDir + "/" + kSpreadsheetExportFile;
  if (SpreadsheetExport(page->Page(), path, *utf8)) Open(path);
}

// Entries 17 and 18: every line of a tab or comma file a new record of the current table, its
// fields placed by the numbers the user types into the record form.
void DelimitedImport(MainDlg& window, Program& app, char separator) {
  auto* page = qobject_cast<DataQueryDlg*>(DataPage(window));
  if (!page || !page->Page().HasTable()) {
    UI().ShowMessage("", "פעולת יבוא - אינה אפשרית בדף הנבחר"_he, BoxKind::Plain);
    return;
  }
  FileRequest request;
  request.title =
      ToQ(separator == ',' ? "בחר קובץ CSV ליבוא"_he : "בחר קובץ TAB DELIMITERED ליבוא"_he);
  request.pattern = separator == ',' ? "*.csv" : "*.txt";
  const std::string path = PickFile(&window, request);
  if (path.empty()) return;
  const std::optional<std::vector<DelimitedRecord>> records = ReadDelimitedFile(path, separator);
  if (!records) return;
  // The records read are previewed before the record form asks for the field numbers.
  PreviewDelimitedRecords(*records);
  const TableDef& table = page->Page().Table();
  // The record form opens in ImportIndexes mode. The presets typed into it become the field map,
  // and cancelling the form imports nothing.
  std::unique_ptr<DataInsertionDlg> form = page->MakeRecordForm(FormMode::ImportIndexes, -1);
  if (form->exec() != QDialog::Accepted) return;
  RunDelimitedImport(app.db, table, path, separator,
                     DelimitedFieldMap(table, form->Form().Presets()), app.creator);
  // Only this page is refreshed, unlike the commands that call RefreshAll.
  page->Refresh();
}

// Entry 1: chosen persons of another database of the program added to the current table.
void ImportOtherDatabase(MainDlg& window, Program& app) {
  auto* page = qobject_cast<DataQueryDlg*>(DataPage(window));
  // This command returns silently on a page without a table, or on a table the check below
  // rejects.
  if (!page || !page->Page().HasTable()) return;
  const TableDef& table = page->Page().Table();
  if (!CanImportFromOtherDatabase(table.name)) return;
  FileRequest request;
  request.title = ToQ("בחר קובץ נתונים ליבוא רשומות (לפי בחירה) לטבלה הנוכחית"_he);
  request.pattern = "*.db";
  const std::string path = PickFile(&window, request);
  if (path.empty()) return;
  OtherDatabaseImport import;
  // The dialog is shown only when the other file opens. It borrows the stack-held import, which
  // outlives it as its header requires. The window is refreshed either way.
  if (import.Open(app.db, table, path)) {
    ImportRecordsFromOtherDbaseDlg dialog(import, app.picsDir, &window);
    if (dialog.exec() == QDialog::Accepted) import.Import();
  }
  window.RefreshAll();
}

void AppendToCurrentTable(MainDlg& window, Program& app) {
  // The confirmation comes before the file dialog. There is no data-page test here, so any page
  // with a table name is accepted.
  if (!ConfirmAppendToTable()) return;
  const std::string path =
      PickText(window, false, "ליבוא כתוספת לטבלה הנוכחית QUORVANE בחר קובץ"_he);
  if (path.empty()) return;
  const std::string table = CurrentTable(window);
  if (table.empty()) return;
  ImportInterchangeFile(MaintenanceContextOf(app), ImportMode::Append, path, table, false);
  window.RefreshAll();
}

// "Tips": the keys and hidden commands, a text shipped in the program folder.
void OpenTips(Program& app) {
  const std::string path = app.programDir + "/" + kTipsFile;
  std::error_code error;
  // The error_code overload does not throw, so an error reading the path is treated like a missing
  // file.
  if (std::filesystem::is_regular_file(FsPath(path), error))
    Open(path);
  else
    Tell(kAttention, Format(std::string("הקובץ %s לא נמצא"_he).c_str(), path.c_str()));
}

void DeleteTable(MainDlg& window, Program& app) {
  const std::string table = CurrentTable(window, kAttention, "לא ניתן לבצע את הפעולה בדף זה"_he);
  // The short-circuit asks for confirmation only when the page has a table.
  if (table.empty() || !ConfirmEmptyTable(table)) return;
  EmptyTableCompletely(MaintenanceContextOf(app), table);
  window.RefreshAll();
}

// The dialog is a scratch editor. Correct rewrites the pasted text in place through
// CorrectConfigNumerator, and the result of exec is not read, so nothing is applied when the
// dialog closes.
void CorrectNumerators(MainDlg& window) {
  QDialog dialog(&window);
  dialog.setWindowTitle("Correct config numerator");
  dialog.setObjectName("155");
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(
      new QLabel("Paste one section of the configuration, then press Correct:\n"
                 "the column keys are numbered on from the first column's number.",
                 &dialog));
  auto* text = new QPlainTextEdit(&dialog);
  text->setObjectName("1008");
  text->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QPushButton* correct = buttons->addButton("Correct", QDialogButtonBox::ActionRole);
  correct->setObjectName("1112");
  QObject::connect(correct, &QPushButton::clicked, &dialog, [text] {
    text->setPlainText(ToQ(CorrectConfigNumerator(FromQ(text->toPlainText()))));
  });
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(700, 500);
  dialog.exec();
}

void UnlockConfig(MainDlg& window, Program& app) {
  QDialog dialog(&window);
  auto* layout = new QVBoxLayout(&dialog);
  auto* edit = new QLineEdit(&dialog);
  edit->setObjectName("1008");
  edit->setEchoMode(QLineEdit::Password);
  layout->addWidget(edit);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  // All three conditions must hold, and they are tested in this order, so the configuration is
  // prepared only after a correct entry. LockFile then receives true, where the LockConfig entry
  // passes false.
  if (dialog.exec() == QDialog::Accepted &&
      UnlockAccepted(FromQ(edit->text()), app.general.unlockAccessNumber) &&
      app.PrepareConfigForChange())
    ConfigFile::LockFile(app.mainConfigPath, true, kMainConfigLockKey);
}

}  // namespace

std::unique_ptr<QMenu> MakeMaintMenu(QWidget* parent, const std::vector<std::string>& entries) {
  auto menu = std::make_unique<QMenu>(parent);
  menu->setLayoutDirection(Qt::RightToLeft);
  for (const std::string& entry : entries) {
    // An empty entry becomes a separator. QMenu keeps separators as actions, so every entry holds
    // one action in the same position.
    if (entry.empty())
      menu->addSeparator();
    else
      menu->addAction(ToQ(entry));
  }
  return menu;
}

MaintMenuChooser& MaintMenuChoice() {
  // The default chooser shows the menu 8 pixels below the pointer and returns the chosen action's
  // position, or -1 when the menu is dismissed. For example, with entries {"A", "", "B"}, choosing
  // B returns 2. Because the chooser is a static returned by reference, assigning another function
  // replaces it for RunMaintenanceMenu.
  static MaintMenuChooser chooser = [](QWidget* parent, const std::vector<std::string>& entries) {
    const std::unique_ptr<QMenu> menu = MakeMaintMenu(parent, entries);
    QAction* chosen = menu->exec(QCursor::pos() + QPoint(0, 8));
    const QList<QAction*> actions = menu->actions();  // one for each entry, separators too
    return chosen ? static_cast<int>(actions.indexOf(chosen)) : -1;
  };
  return chooser;
}

void RunMaintenanceMenu(MainDlg& window, Program& app) {
  const int entry = MaintMenuChoice()(
      &window, MaintenanceMenuEntries(app.debugMode && app.general.debugMenu != 0));
  if (entry >= 0) RunMaintenanceCommand(window, app, entry);
}

void RunMaintenanceCommand(MainDlg& window, Program& app, int entry) {
  using C = MaintCommand;
  // The menu position is cast straight to the command, so the order of MaintenanceMenuEntries has
  // to follow MaintCommand's values. There is no default, so a value without a case does nothing.
  switch (static_cast<C>(entry)) {
    case C::ExternalBackup:
      ExternalBackupToFile(window, app);
      break;
    case C::SaveLayout:
      if (PageDlg* page = DataPage(window)) {
        // The layout is saved into the runtime settings, which are then written so it lasts beyond
        // this run.
        page->SaveLayout();
        app.SaveRuntimeSettings();
      } else {
        Tell(kAttention, "פעולה זו - אינה אפשרית בדף הנבחר"_he);
      }
      break;
    case C::OpenBackupsFolder:
    // Both entries open the backups folder.
    case C::ExploreBackups:
      Open(app.backupsDir);
      break;
    case C::ExportAll:
      ExportAll(window, app);
      break;
    case C::ReplaceCurrentTable:
      ReplaceCurrentTable(window, app);
      break;
    case C::Settings:
      // The settings dialog exists only for the matchmaking setup; otherwise the user is told it
      // is not available.
      if (app.general.IsMatchmaking()) {
        RecommendSettingsDlg dialog(app, &window);
        dialog.exec();
      } else {
        Tell("הפעולה נכשלה"_he, "אפשרות זו לא פעילה בגירסה זו"_he);
      }
      break;
    case C::OpenImportOrder: {
      const std::string table =
          CurrentTable(window, kAttention, "לא ניתן לבצע את הפעולה בדפית זו"_he);
      if (!table.empty()) Open(ImportOrderPath(app.dataDir, table));
      break;
    }
    case C::ReplaceDataFile:
      ReplaceDataFile(window, app);
      break;
    case C::RestoreFromBackups:
      RestoreFromBackups(window, app);
      break;
    case C::Rebuild:
      RebuildFromDump(window, app, false);
      break;
    case C::RebuildFromFile:
      RebuildFromDump(window, app, true);
      break;
    case C::AppendToCurrentTable:
      AppendToCurrentTable(window, app);
      break;
    case C::Browser:
      // The desktop's SQLite browser, when one is installed.
      if (!Desktop().startProgram("sqlitebrowser", {ToQ(app.dbasePath)}))
        Tell(kAttention, "לא נמצא דפדפן SQLite במחשב זה (sqlitebrowser)"_he);
      break;
    case C::Tips:
      OpenTips(app);
      break;
    case C::EditConfig:
      // The configuration is opened for editing only when PrepareConfigForChange succeeds.
      if (app.PrepareConfigForChange()) Open(app.mainConfigPath);
      break;
    case C::ReloadConfig:
      app.ReloadConfiguration();
      // After a reload, every page is refreshed so that it shows the new configuration.
      window.RefreshAll();
      break;
    case C::Explore:
      Open(app.programDir);
      break;
    case C::CreateTables:
    // Both entries make the same call.
    case C::RecreateTables:
      CreateAllTables(app.config, app.db);
      break;
    case C::ForceDate: {
      // The static QPointer keeps one modeless dialog alive across uses and becomes null once that
      // dialog is destroyed, which leads to a new one. show and raise bring an existing dialog to
      // the front.
      static QPointer<DebugForceDateDlg> dialog;
      if (!dialog) dialog = new DebugForceDateDlg(&window);
      dialog->show();
      dialog->raise();
      break;
    }
    case C::DeleteTable:
      DeleteTable(window, app);
      break;
    case C::CorrectNumerators:
      CorrectNumerators(window);
      break;
    case C::LockConfig:
      // Passes false, where UnlockConfig passes true, and only after PrepareConfigForChange
      // succeeds.
      if (app.PrepareConfigForChange())
        ConfigFile::LockFile(app.mainConfigPath, false, kMainConfigLockKey);
      break;
    case C::UnlockConfig:
      UnlockConfig(window, app);
      break;
    case C::SpreadsheetImport:
      ImportSpreadsheet(window, app);
      break;
    case C::SpreadsheetExport:
      ExportSpreadsheet(window, app);
      break;
    case C::TabImport:
      DelimitedImport(window, app, '\t');
      break;
    case C::CsvImport:
      DelimitedImport(window, app, ',');
      break;
    case C::ImportOtherDatabase:
      ImportOtherDatabase(window, app);
      break;
    case C::DebugFilter: {
      // Started on the filter of the page the developer is looking at.
      PageDlg* page = DataPage(window);
      // Without a data page, the dialog starts with an empty filter.
      DebugFilterDlg dialog(page ? app.config.GetString(page->View().section, "Filter") : "",
                            &window);
      dialog.exec();
      break;
    }
  }
}

}  // namespace qv
