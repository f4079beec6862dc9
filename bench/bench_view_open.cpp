// view-open: opening the men's view of the shipped configuration as the program does (statement
// built, rows fetched and kept as shown cells, the list panel's model filled and its first screen
// painted offscreen) against a plain SQLite loop that steps the same statement and reads every
// column as text. Then the memory the list holds beside the text of its rows, and the time the
// whole data-view page (list and zoom panel) takes to answer each key that moves the current row.
// With --server [CONN] the same view of the same persons is opened on a server too (a private
// one when no CONN is given), against the plain libpq fetch of the statement the list ran there.
#include <libpq-fe.h>
#include <sqlite3.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTableView>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "pages/data_list_dlg.h"
#include "pages/data_list_model.h"
#include "pages/data_query_dlg.h"
#include "pages/view_page.h"
#include "platform/application_setup.h"
#include "program/program.h"
#include "schema/view_def.h"

namespace qv::bench {
namespace {

// Messages go to the error stream and questions are answered No: the bench never waits.
class BenchUI final : public UserInterface {
 public:
  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override {
    std::fprintf(stderr, "message [%s] %s\n", Cp1255ToUtf8(caption).c_str(),
                 Cp1255ToUtf8(text).c_str());
    return kind == BoxKind::Question ? Answer::No : Answer::Ok;
  }
};

// The resident set of this process in bytes (from /proc/self/statm).
std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time of this thread in seconds: on a busy machine the wall time of a key also
// counts the waits for a processor, this does not.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct KeyTimes {
  const char* name;
  int key;
  Qt::KeyboardModifiers modifiers;
  int presses;
  std::vector<double> seconds = {}, processor = {};
};

// Presses the key on the list and lets the window finish what the press started (the zoom
// panel's page, the repaint), recording the wall and processor seconds it took.
void PressKey(QTableView* list, KeyTimes& k) {
  const auto start = std::chrono::steady_clock::now();
  const double startProcessor = ThreadSeconds();
  QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers);
  QApplication::sendEvent(list, &press);
  QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers);
  QApplication::sendEvent(list, &release);
  QApplication::processEvents();
  k.seconds.push_back(Since(start));
  k.processor.push_back(ThreadSeconds() - startProcessor);
}

// A run of the program on a fresh data folder (or on server) with rows persons, every one a man,
// so that the men's view lists all of them. False after saying why.
bool StartWithPersons(Program& app, const std::filesystem::path& dataDir, const std::string& server,
                      int rows) {
  ProgramOptions options;
  options.programDir = BinFolder();
  options.dataDir = dataDir.string();
  if (!server.empty()) options.server = server;
  app.Run(options);
  if (!app.db.IsOpen()) {
    std::fprintf(stderr, "the database did not open\n");
    return false;
  }
  std::string error;
  if (FillDemoData(app.db, app.config, app.creator, {rows, 0, 0, 12, 1}, &error)) return true;
  std::fprintf(stderr, "%s\n", error.c_str());
  return false;
}

// What opening the view showed and held, from the last of its runs.
struct Opened {
  double seconds = 0;
  int listed = 0;
  std::string sql;
  std::size_t heldBytes = 0, shownBytes = 0, residentGrowth = 0;
};

// Ours: a fresh page and list panel each run, shown at a window's size and painted once.
Opened OpenView(Program& app, const ViewDef& view, int runs) {
  Opened o;
  QImage screen(1200, 800, QImage::Format_ARGB32_Premultiplied);
  o.seconds = MedianSeconds(runs, [&] {
    const std::size_t residentBefore = ResidentBytes();
    ViewPage page;
    page.Open(app.config, app.db, view);
    DataListDlg list(page, app.db, app.runtime, app.picsDir, app.general.useCheckboxes != 0);
    list.resize(screen.size());
    list.RunQuery();
    list.render(&screen);
    o.residentGrowth = ResidentBytes() - residentBefore;
    o.listed = page.RowCount();
    o.sql = page.LastStatement();
    o.heldBytes = page.HeldBytes() + list.Model()->HeldBytes();
    o.shownBytes = 0;
    for (int r = 0; r < page.RowCount(); ++r)
      for (int c = 0; c < page.ShownColumnCount(); ++c) o.shownBytes += page.Cell(r, c).size();
  });
  return o;
}

// The baseline on the server: the list's statement on a plain libpq connection of its own,
// every value of every row touched, all rows at once (PQexec) or one at a time (single-row
// mode). {seconds, rows}; 0 rows after saying why when it cannot connect.
std::pair<double, int> PlainServerFetch(const std::string& server, const std::string& sql,
                                        bool singleRow, int runs) {
  PGconn* conn = PQconnectdb(Cp1255ToUtf8(server).c_str());
  if (PQstatus(conn) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(conn));
    PQfinish(conn);
    return {0, 0};
  }
  PQsetClientEncoding(conn, "UTF8");
  const std::string stored = ToStorageText(sql);
  int fetched = 0;
  std::size_t bytes = 0;
  const auto touch = [&](const PGresult* result) {
    const int n = PQnfields(result);
    for (int r = 0; r < PQntuples(result); ++r, ++fetched)
      for (int c = 0; c < n; ++c) {
        PQgetvalue(result, r, c);
        bytes += static_cast<std::size_t>(PQgetlength(result, r, c));
      }
  };
  const double seconds = MedianSeconds(runs, [&] {
    fetched = 0;
    if (!singleRow) {
      PGresult* result = PQexec(conn, stored.c_str());
      touch(result);
      PQclear(result);
      return;
    }
    PQsendQuery(conn, stored.c_str());
    PQsetSingleRowMode(conn);
    while (PGresult* result = PQgetResult(conn)) {
      touch(result);
      PQclear(result);
    }
  });
  PQfinish(conn);
  return {seconds, fetched};
}

int Run(int argc, char** argv) {
  const int rows = std::atoi(Option(argc, argv, "--rows", "100000").c_str());
  const int runs = std::atoi(Option(argc, argv, "--runs", "3").c_str());
  const int keys = std::atoi(Option(argc, argv, "--keys", "300").c_str());
  std::string given;
  const bool onServer = ServerOption(argc, argv, given);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int qtArgc = 1;
  static char qtName[] = "quorvane-bench";
  static char* qtArgv[] = {qtName, nullptr};
  QApplication application(qtArgc, qtArgv);
  SetUpApplication();
  BenchUI ui;
  SetUserInterface(&ui);

  const std::filesystem::path dir = FreshFolder("view-open");
  Program app;
  if (!StartWithPersons(app, dir / "data", {}, rows)) return 1;
  ViewDef view;
  if (!ReadViewDef(app.config, 0, nullptr, 2, {}, view)) return 1;

  const Opened ours = OpenView(app, view, runs);
  const std::size_t heldBytes = ours.heldBytes, shownBytes = ours.shownBytes;
  const std::string& sql = ours.sql;

  // The baseline: the same statement on the same connection, every column read as text.
  const std::string stored = ToStorageText(sql);
  std::size_t storedBytes = 0;
  int stepped = 0;
  const double baseTime = MedianSeconds(runs, [&] {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(app.db.Handle(), stored.c_str(), -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    storedBytes = 0;
    stepped = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++stepped;
      for (int i = 0; i < n; ++i) {
        sqlite3_column_text(stmt, i);
        storedBytes += static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
      }
    }
    sqlite3_finalize(stmt);
  });
  std::printf("%d rows listed, %d stepped\n", ours.listed, stepped);
  Report("open the men's view and paint its list", ours.seconds, "plain sqlite3 step loop",
         baseTime);
  std::printf("list memory (page cells, rowids, stars; model marks): %zu bytes\n", heldBytes);
  std::printf("text of the listed cells: %zu bytes; memory/text: %.2f\n", shownBytes,
              shownBytes ? static_cast<double>(heldBytes) / static_cast<double>(shownBytes) : 0.0);
  std::printf("text of every selected column: %zu bytes\n", storedBytes);
  std::printf("resident growth over one open (whole process, last run): %zu bytes\n",
              ours.residentGrowth);

  // The same view of the same persons on a server, against the plain libpq fetch of the
  // statement the list ran there.
  if (onServer) {
    PrivateServer own;
    const std::string server = ServerOfCase("view-open", given, own);
    if (server.empty()) return 1;
    Program office;
    if (!StartWithPersons(office, dir / "office-data", server, rows)) return 1;
    ViewDef officeView;
    if (!ReadViewDef(office.config, 0, nullptr, 2, {}, officeView)) return 1;
    const Opened onIt = OpenView(office, officeView, runs);
    const auto [whole, fetched] = PlainServerFetch(server, onIt.sql, false, runs);
    const auto [single, fetchedSingly] = PlainServerFetch(server, onIt.sql, true, runs);
    if (fetched == 0) return 1;
    std::printf("on the server %s: %d rows listed, %d fetched (%d one at a time)\n",
                Cp1255ToUtf8(office.db.ServerName()).c_str(), onIt.listed, fetched, fetchedSingly);
    std::printf("server / file, opening the view: %.3f\n",
                ours.seconds > 0 ? onIt.seconds / ours.seconds : 0.0);
    // Against the faster of the two plain fetches: holding every row at once costs libpq more
    // than taking them one at a time, or less, by the machine.
    const bool singleFaster = single < whole;
    std::printf("%-40s %10.3f s\n",
                singleFaster ? "plain libpq fetch (PQexec)" : "plain libpq fetch, single-row mode",
                singleFaster ? whole : single);
    Report("open the men's view on the server", onIt.seconds,
           singleFaster ? "plain libpq fetch, single-row mode" : "plain libpq fetch (PQexec)",
           singleFaster ? single : whole);
    office.db.Close();
  }

  // Keys on the whole page: each press moves the current row, which reads its fields and
  // writes the zoom panel's page.
  {
    const QueryToggles toggles;
    DataQueryDlg window(view, app, toggles, nullptr, nullptr);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    auto* list = window.findChild<QTableView*>("1013");
    if (!list) {
      std::fprintf(stderr, "no list on the page\n");
      return 1;
    }
    list->setFocus();
    // Control+End and Control+Home go to the last and the first row.
    std::vector<KeyTimes> plan = {{"Down", Qt::Key_Down, Qt::NoModifier, keys},
                                  {"PageDown", Qt::Key_PageDown, Qt::NoModifier, keys},
                                  {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, 1},
                                  {"Up", Qt::Key_Up, Qt::NoModifier, keys},
                                  {"PageUp", Qt::Key_PageUp, Qt::NoModifier, keys},
                                  {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 1}};
    double worst = 0, worstProcessor = 0;
    for (KeyTimes& k : plan) {
      for (int i = 0; i < k.presses; ++i) PressKey(list, k);
      std::sort(k.seconds.begin(), k.seconds.end());
      std::sort(k.processor.begin(), k.processor.end());
      worst = std::max(worst, k.seconds.back());
      worstProcessor = std::max(worstProcessor, k.processor.back());
      std::printf(
          "%-9s x%-4d wall median %6.2f ms, worst %7.2f ms; processor median %6.2f ms, "
          "worst %6.2f ms\n",
          k.name, k.presses, k.seconds[k.seconds.size() / 2] * 1e3, k.seconds.back() * 1e3,
          k.processor[k.processor.size() / 2] * 1e3, k.processor.back() * 1e3);
    }
    std::printf("worst key: %.2f ms wall, %.2f ms processor (rows %d, current row %d)\n",
                worst * 1e3, worstProcessor * 1e3, window.Page().RowCount(),
                window.Page().CurrentRow());
    // What of a key is the page's own work: the row's fields read and the zoom panel's page
    // written and shown, without the list.
    std::vector<double> zoom;
    for (int i = 0; i < keys; ++i) {
      const double start = ThreadSeconds();
      window.SelectRow(static_cast<int>(static_cast<long long>(i) * (rows - 1) / keys));
      QApplication::processEvents();
      zoom.push_back(ThreadSeconds() - start);
    }
    std::sort(zoom.begin(), zoom.end());
    std::printf("of which row fields and zoom panel: processor median %.2f ms, worst %.2f ms\n",
                zoom[zoom.size() / 2] * 1e3, zoom.back() * 1e3);
  }
  SetUserInterface(nullptr);
  app.db.Close();
  std::filesystem::remove_all(dir);
  return 0;
}

RegisterCase viewOpenCase({"view-open", "[--rows 100000] [--runs 3] [--keys 300] [--server [CONN]]",
                           &Run});

}  // namespace
}  // namespace qv::bench
