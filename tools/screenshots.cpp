// Build tool: renders the program's windows offscreen into PNG files, so anyone can look at what
// the program shows without a display. Each run starts like the program, on a fresh data folder
// filled with demonstration data, and also draws a contact sheet of every picture in Pics.
//
// usage: qv-screenshots PROGRAM_DIR OUTPUT_DIR
//   PROGRAM_DIR  the program folder (the built QuorvaneConfig.txt and Pics)
//   OUTPUT_DIR   receives NAME.png for each shot, pictures.png, and data/ (rebuilt every run);
//                printed pages as NAME.pdf and NAME-1.png, NAME-2.png (their first pages, drawn
//                by pdftoppm of poppler-utils; without it those shots are skipped)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "demo/demo_data.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "maintenance/import_other_db_dlg.h"
#include "maintenance/maint_menu.h"
#include "mainwnd/main_dlg.h"
#include "matchmaking/complex_query.h"
#include "matchmaking/complex_query_dlg.h"
#include "matchmaking/preferences_dlg.h"
#include "matchmaking/proposals.h"
#include "matchmaking/recommend_settings_dlg.h"
#include "pages/data_list_dlg.h"
#include "pages/data_query_dlg.h"
#include "pages/debug_filter_dlg.h"
#include "pages/sql_dlg.h"
#include "pages/view_page.h"
#include "platform/application_setup.h"
#include "program/maintenance_menu.h"
#include "program/page_links.h"
#include "program/printable_report.h"
#include "program/program.h"
#include "program/reports.h"
#include "program/zoom_panel.h"
#include "records/data_insertion_dlg.h"
#include "records/set_date_dlg.h"
#include "reports/page_to_pdf.h"
#include "reports/print_setup_dlg.h"
#include "reports/reports_dlg.h"
#include "schema/view_def.h"
#include "values/column_types.h"

namespace {

// The main window a shot's record form belongs to; it goes before the application does.
std::unique_ptr<qv::MainDlg> gFormOwner;

// Nobody is there to answer: every message is printed, and answered No, so that start-up and the
// windows go on as they would when the user declines.
class UnattendedUI final : public qv::UserInterface {
 public:
  qv::Answer ShowMessage(std::string_view caption, std::string_view text,
                         qv::BoxKind kind) override {
    std::fprintf(stderr, "qv-screenshots: message [%s] %s\n", qv::Cp1255ToUtf8(caption).c_str(),
                 qv::Cp1255ToUtf8(text).c_str());
    return kind == qv::BoxKind::Question ? qv::Answer::No : qv::Answer::Ok;
  }
};

// One picture of one window: the window is made from the started program, shown at the given
// size (or its own when empty), left to settle, grabbed and closed.
struct Shot {
  const char* name;  // the file is NAME.png (NAME-WIDTHxHEIGHT.png for the main window's sizes)
  QSize size;
  std::function<std::unique_ptr<QWidget>(qv::Program&)> make;
};

// Stands for the main window's sizes: a small screen and a large one, each its own picture.
const QSize kMainWindowSizes(0, 0);  // unlike QSize(), which stands for its own size
const QSize kSmallAndLarge[] = {QSize(1024, 700), QSize(1920, 1080)};

qv::DataQueryDlg* DataPage(qv::MainDlg& window, const std::string& section) {
  for (int i = 0; i < window.TabCount(); ++i)
    if (auto* page = qobject_cast<qv::DataQueryDlg*>(window.Page(i));
        page && page->View().section == section)
      return page;
  return nullptr;
}

// The form of the first demo man with wishes of some length, on its preferences section.
std::unique_ptr<QWidget> WishesForm(qv::Program& app, bool summary) {
  static qv::TableDef men;
  men.Read(app.config, "man", false);
  qv::FormOptions options;
  options.matchmaking = true;
  options.creator = app.creator;
  const int rowid = qv::QueryFirstInt(app.db, "select min(rowid) from man where length(Pref)>200");
  auto form = std::make_unique<qv::DataInsertionDlg>(app, men, qv::FormMode::Update, rowid, options,
                                                     qv::DataInsertionDlg::Opener{});
  form->SelectSection(form->Layout().preferencesSection);
  if (summary) form->Preferences()->findChild<QPushButton*>("1080")->setChecked(true);
  return form;
}

// The setup of the men's printable report with three columns chosen, the first with a code;
// the flat table widens it to show the column lists.
std::unique_ptr<QWidget> PrintSetupShot(qv::Program& app, bool flat) {
  static std::unique_ptr<qv::ViewPageRows> rows;
  static std::unique_ptr<qv::PrintSetup> setup;
  gFormOwner = std::make_unique<qv::MainDlg>(app);
  rows = std::make_unique<qv::ViewPageRows>(DataPage(*gFormOwner, "View_0")->Page());
  qv::ReportParams params;
  params.mode = qv::PrintRows::All;
  params.flatTable = flat;
  setup = std::make_unique<qv::PrintSetup>(*rows, params);
  setup->Print({0, 1, 2});
  setup->SetWidthCode(0, "20*");
  return std::make_unique<qv::PrintSetupDlg>(*setup);
}

// Windows to render, in order; a new window adds one line here.
const Shot kShots[] = {
    {"main_window", kMainWindowSizes,
     [](qv::Program& app) { return std::make_unique<qv::MainDlg>(app); }},
    {"what_to_do", kMainWindowSizes,
     [](qv::Program& app) {
       auto window = std::make_unique<qv::MainDlg>(app);
       window->SelectTab(window->TabCount() - 1);
       return window;
     }},
    {"men_view", kMainWindowSizes,
     [](qv::Program& app) {
       // The men's view, its filter panel down the right-hand edge.
       auto window = std::make_unique<qv::MainDlg>(app);
       qv::OpenView(app.config, *window, 0, nullptr, 2, {});
       // A page opens with no row chosen; the user's first pick shows in the zoom panel.
       if (auto* men = DataPage(*window, "View_0")) men->List()->SelectRowid(1);
       return window;
     }},
    {"print_setup", QSize(), [](qv::Program& app) { return PrintSetupShot(app, false); }},
    {"print_setup_flat", QSize(), [](qv::Program& app) { return PrintSetupShot(app, true); }},
    {"recommend_settings", QSize(),
     [](qv::Program& app) { return std::make_unique<qv::RecommendSettingsDlg>(app); }},
    // Opened on settings of a last use: two conditions, one rabbi and the any-rabbi entry.
    {"complex_query", QSize(),
     [](qv::Program& app) {
       const std::vector<std::string> rabbis = qv::RabbiNames(app.db);
       qv::ComplexQuerySettings last;
       last.states = {1, 2, 2, 0, 2};
       if (!rabbis.empty()) last.rabbis.push_back(rabbis.front());
       last.rabbis.emplace_back(qv::AnyRabbiEntry());
       qv::WriteComplexQuerySettings(app.lastComplexQueryPath, last);
       return std::make_unique<qv::ComplexQueryDlg>(app, "man", rabbis);
     }},
    // The men's page marked by the wishes of the woman selected in the women's page, with the
    // man's picture panel open.
    {"preference_marks", kMainWindowSizes,
     [](qv::Program& app) {
       auto window = std::make_unique<qv::MainDlg>(app);
       app.preferenceMarks = true;
       if (auto* women = DataPage(*window, "View_1"))
         women->List()->SelectRowid(
             qv::QueryFirstInt(app.db, "select min(rowid) from woman where length(Pref)>40"));
       window->SelectTab(0);
       qv::OfferPageLink("#show_picture");
       return window;
     }},
    // The proposals, their statuses in full.
    {"proposals_view", kMainWindowSizes,
     [](qv::Program& app) {
       auto window = std::make_unique<qv::MainDlg>(app);
       if (auto* page = DataPage(*window, "View_2")) window->SelectPage(page);
       return window;
     }},
    // A man's record in the form, first section.
    {"record_form", QSize(),
     [](qv::Program& app) -> std::unique_ptr<QWidget> {
       static qv::TableDef men;
       men.Read(app.config, "man", false);
       qv::FormOptions options;
       options.matchmaking = true;
       options.creator = app.creator;
       return std::make_unique<qv::DataInsertionDlg>(app, men, qv::FormMode::Update, 1, options,
                                                     qv::DataInsertionDlg::Opener{});
     }},
    // A man's wishes in the last section of his form: the fields and the grid of grades.
    {"preferences_editor", QSize(), [](qv::Program& app) { return WishesForm(app, false); }},
    // ... and their summary instead of the grid.
    {"preferences_summary", QSize(), [](qv::Program& app) { return WishesForm(app, true); }},
    // A proposal whose man is busy in another proposal: the form warns.
    {"proposal_form", QSize(),
     [](qv::Program& app) -> std::unique_ptr<QWidget> {
       gFormOwner = std::make_unique<qv::MainDlg>(app);
       auto* page = DataPage(*gFormOwner, "View_2");
       const int rowid = qv::QueryFirstInt(
           app.db,
           qv::Utf8ToCp1255("select p.rowid from pairs p join pairs q on q.ManId=p.ManId and "
                            "q.rowid<>p.rowid where q.Status in ('נפגשים','בבירורים') and "
                            "q.Important<>'מחוק' order by p.rowid"));
       return page->MakeRecordForm(qv::FormMode::Update, rowid);
     }},
    // The date dialog of an age column, opened on an inexact birth date.
    {"set_date", QSize(),
     [](qv::Program&) {
       using namespace qv::literals;
       qv::HebrewDate birth;
       birth.SetDate(14, 5, 1995, false);
       return std::make_unique<qv::SetDateDialog>("הכנס תאריך לידה או גיל"_he,
                                                  qv::StoredDateText(birth, true), true);
     }},
    // The SQL console after a query.
    {"sql_console", QSize(1000, 500),
     [](qv::Program& app) {
       using namespace qv::literals;
       qv::ViewDef view;
       view.kind = qv::PageKind::SqlConsole;
       auto page = std::make_unique<qv::SQLDialog>(view, app, nullptr);
       page->Statement()->setPlainText(
           "select rowid, Name, Family, City from man order by rowid limit 8");
       page->Run();
       return page;
     }},
    // Another office's persons offered for import: known ones marked, a new one not.
    {"import_other_database", QSize(),
     [](qv::Program& app) -> std::unique_ptr<QWidget> {
       static qv::TableDef men;
       static qv::OtherDatabaseImport import;
       men.Read(app.config, "man", false);
       const std::string other = app.tempDir + "/other_office.db";
       app.db.BackupTo(other);
       {
         qv::Dbase db;
         db.Open(other);
         db.Execute(qv::Utf8ToCp1255(
             "insert into man(star, Name, Family, Id) values(0, 'נתנאל', 'חדש', '123456782');"
             "update man set Id='' where rowid % 3 = 0"));
       }
       import.Open(app.db, men, other);
       import.ClickCheckBox(1);
       return std::make_unique<qv::ImportRecordsFromOtherDbaseDlg>(import, app.picsDir);
     }},
    // The "Maint" button's menu as a user sees it (no developer part).
    {"maint_menu", QSize(),
     [](qv::Program&) -> std::unique_ptr<QWidget> {
       return qv::MakeMaintMenu(nullptr, qv::MaintenanceMenuEntries(false));
     }},
    // The developer's filter tool on the men's filter, with two test values evaluated.
    {"debug_filter", QSize(),
     [](qv::Program& app) {
       auto dialog = std::make_unique<qv::DebugFilterDlg>(app.config.GetString("View_0", "Filter"));
       dialog->Inputs()->setPlainText("שם פרטי 'דוד'\nעיר 'בני ברק'\nמגיל '25'");
       dialog->Evaluate();
       return dialog;
     }},
    // The recommended women of the first man, from his page's link.
    {"recommendations", kMainWindowSizes,
     [](qv::Program& app) {
       auto window = std::make_unique<qv::MainDlg>(app);
       app.preferenceMarks = false;
       window->SelectTab(0);
       if (auto* men = DataPage(*window, "View_0")) men->List()->SelectRowid(1);
       qv::OfferPageLink("#open_sub_table=4,1,1");
       return window;
     }},
    // The reports page after its forms button: the forms shipped beside the program.
    {"forms_page", QSize(1000, 900),
     [](qv::Program& app) {
       using namespace qv::literals;
       qv::ViewDef view;
       view.kind = qv::PageKind::Reports;
       view.makesPage = true;
       view.title = "דוחות תחזוקה וטפסים"_he;
       auto page = std::make_unique<qv::ReportsDlg>(view, app, nullptr);
       page->Button(1103)->click();
       return page;
     }},
};

// One printed page: a page the program writes, printed into NAME.pdf as the program prints it.
struct PrintedShot {
  const char* name;
  // Writes the page into path (Windows-1255); false when it was not written.
  std::function<bool(qv::Program&, const std::string& path)> write;
};

// The men's page as a flat table of five columns, sorted by community, a sub-heading at each
// community: what "create report" writes after the setup dialog.
bool MenByCommunityReport(qv::Program& app, const std::string& path) {
  using namespace qv::literals;
  qv::ViewDef def;
  qv::ViewPage page;
  if (!qv::ReadViewDef(app.config, 0, nullptr, 2, {}, def) || !page.Open(app.config, app.db, def))
    return false;
  page.SortByColumn("Eda", 1);
  if (!page.RunQuery()) return false;
  qv::ViewPageRows rows(page);
  qv::ReportParams params;
  params.mode = qv::PrintRows::All;
  params.flatTable = true;
  params.breakTitles = true;
  for (std::string_view title : {"שם פרטי"_he, "שם משפחה"_he, "גיל"_he, "זרם"_he, "עיר"_he}) {
    qv::PrintedColumn column;
    column.title = std::string(title);
    params.columns.push_back(column);
  }
  qv::PrintSetup setup(rows, params);
  qv::ZoomPanel zoom(app, 0x7fffffffu);
  qv::PrintablePage printable;
  printable.table = &page.Table();
  printable.upperTitle = def.title;
  printable.lastSortColumn = page.QueryState().lastSortColumn;
  printable.rows = &rows;
  printable.zoomPage = [&](int rowid) { return zoom.PrintPage(page, rowid); };
  qv::PieceFileWriter file(path);
  return qv::PrintableReportPieces(printable, setup.Params(), file.Sink()) && file.Commit();
}

const PrintedShot kPrintedShots[] = {
    {"report_idle_persons",
     [](qv::Program& app, const std::string& path) {
       return qv::WriteReport(app, qv::ReportKind::IdlePersons, path);
     }},
    {"printable_report_flat", &MenByCommunityReport},
};
constexpr int kPrintedPages = 2;  // pages drawn of each printed shot

// Lets timers and deferred work run: the main window opens its views on its timer.
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

bool Save(const QImage& image, const QString& path) {
  if (image.save(path)) {
    std::printf("  %s\n", qPrintable(QDir::current().relativeFilePath(path)));
    return true;
  }
  std::fprintf(stderr, "qv-screenshots: cannot write %s\n", qPrintable(path));
  return false;
}

// Every picture of Pics in a grid: as stored, and beside it as shown on the window colour with
// the key colour (pure green) left out, the way the buttons and lists show it.
QImage ContactSheet(const QString& picsDir) {
  const QFileInfoList files =
      QDir(picsDir).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
  const int columns = 6, cellWidth = 200, cellHeight = 150, box = 88;
  const int rows = (static_cast<int>(files.size()) + columns - 1) / columns;
  QImage sheet(columns * cellWidth, std::max(rows, 1) * cellHeight, QImage::Format_RGB32);
  sheet.fill(QColor(220, 231, 245));
  QPainter p(&sheet);
  QFont font("Liberation Sans");
  font.setPixelSize(11);
  p.setFont(font);
  for (int i = 0; i < files.size(); ++i) {
    const QRect cell((i % columns) * cellWidth, (i / columns) * cellHeight, cellWidth, cellHeight);
    QImage image(files[i].filePath());
    const QString size =
        image.isNull() ? "unreadable" : QString("%1 x %2").arg(image.width()).arg(image.height());
    if (!image.isNull()) {
      // Large pictures are shown smaller, small ones twice their size so their pixels show.
      QSize shown = image.size();
      if (shown.width() > box || shown.height() > box)
        shown.scale(box, box, Qt::KeepAspectRatio);
      else if (shown.width() <= 24 && shown.height() <= 24)
        shown *= 2;
      QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < keyed.height(); ++y)
        for (int x = 0; x < keyed.width(); ++x)
          if ((keyed.pixel(x, y) & 0xFFFFFF) == 0x00FF00) keyed.setPixel(x, y, 0);
      const int top = cell.top() + 10 + (box - shown.height()) / 2;
      const int gap = 12;
      const int left = cell.left() + (cellWidth - 2 * shown.width() - gap) / 2;
      p.drawImage(QRect(QPoint(left, top), shown), image);
      p.drawImage(QRect(QPoint(left + shown.width() + gap, top), shown), keyed);
    }
    p.setPen(Qt::black);
    p.drawText(QRect(cell.left(), cell.top() + box + 16, cellWidth, 16), Qt::AlignHCenter,
               files[i].fileName());
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(cell.left(), cell.top() + box + 30, cellWidth, 16), Qt::AlignHCenter, size);
  }
  return sheet;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: qv-screenshots PROGRAM_DIR OUTPUT_DIR\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The same application setup as the program: right to left, its font, Hebrew buttons.
  QApplication application(argc, argv);
  qv::SetUpApplication();

  UnattendedUI ui;
  qv::SetUserInterface(&ui);

  const QString programDir = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  const QDir out(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath());
  QDir data(out.filePath("data"));
  if ((data.exists() && !data.removeRecursively()) || !out.mkpath("data")) {
    std::fprintf(stderr, "qv-screenshots: cannot prepare %s\n", qPrintable(data.path()));
    return 1;
  }

  qv::ProgramOptions options;
  options.programDir = qv::Utf8ToCp1255(programDir.toStdString());
  options.dataDir = qv::Utf8ToCp1255(data.path().toStdString());
  qv::Program app;
  app.Run(options);
  if (!app.db.IsOpen()) {
    std::fprintf(stderr, "qv-screenshots: the database did not open\n");
    return 1;
  }
  qv::DemoOptions demo;
  demo.men = 300;
  demo.women = 300;
  demo.pairs = 400;
  std::string error;
  if (!qv::FillDemoData(app.db, app.config, app.creator, demo, &error))
    std::fprintf(stderr, "qv-screenshots: demonstration data: %s\n", error.c_str());

  bool ok = true;
  std::printf("Screenshots:\n");
  for (const Shot& shot : kShots) {
    const bool bothSizes = shot.size == kMainWindowSizes;
    for (const QSize size : bothSizes ? std::span<const QSize>(kSmallAndLarge)
                                      : std::span<const QSize>(&shot.size, 1)) {
      std::unique_ptr<QWidget> window = shot.make(app);
      if (!size.isEmpty()) window->resize(size);
      window->show();
      Settle(1500);
      const QString name =
          bothSizes ? QString("%1-%2x%3").arg(shot.name).arg(size.width()).arg(size.height())
                    : QString(shot.name);
      ok = Save(window->grab().toImage(), out.filePath(name + ".png")) && ok;
      window->close();
      Settle(50);
    }
  }
  const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
  if (pdftoppm.isEmpty())
    std::fprintf(stderr,
                 "qv-screenshots: pdftoppm (poppler-utils) is missing: the printed pages are "
                 "skipped\n");
  for (const PrintedShot& shot :
       pdftoppm.isEmpty() ? std::span<const PrintedShot>() : std::span(kPrintedShots)) {
    const QString pdf = out.filePath(QString(shot.name) + ".pdf");
    const std::string page = app.tempDir + "/" + shot.name + ".html";
    if (!shot.write(app, page) ||
        !qv::PrintPageFileToPdf(page, qv::Utf8ToCp1255(pdf.toStdString()))) {
      std::fprintf(stderr, "qv-screenshots: %s was not printed\n", shot.name);
      ok = false;
      continue;
    }
    for (int n = 1; n <= kPrintedPages; ++n) {
      const QString png = out.filePath(QString("%1-%2").arg(shot.name).arg(n));
      QFile::remove(png + ".png");
      QProcess draw;
      draw.start(pdftoppm, {"-png", "-r", "60", "-f", QString::number(n), "-l", QString::number(n),
                            "-singlefile", pdf, png});
      draw.waitForFinished(60000);
      if (QFileInfo::exists(png + ".png")) {
        std::printf("  %s\n", qPrintable(QDir::current().relativeFilePath(png + ".png")));
      } else if (n == 1) {  // a page past the document's end is no fault
        std::fprintf(stderr, "qv-screenshots: pdftoppm drew nothing of %s: %s\n", qPrintable(pdf),
                     draw.readAllStandardError().constData());
        ok = false;
      }
    }
  }
  ok = Save(ContactSheet(QDir(programDir).filePath("Pics")), out.filePath("pictures.png")) && ok;
  gFormOwner.reset();
  qv::SetUserInterface(nullptr);
  return ok ? 0 : 1;
}
