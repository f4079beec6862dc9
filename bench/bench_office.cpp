// office: several client processes, each a run of the program with its own connection to one
// server, adding, editing and grading persons at once as the record form and the recommendation
// pass do. Each client logs what it did; at the end every row it added and every change it saved
// is looked up in the database. A save refused because another client saved the same person
// since it was read is the program's answer to a conflict, counted apart, neither error nor loss.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench_cases.h"
#include "demo/demo_data.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/recommendation.h"
#include "program/program.h"
#include "records/record_form.h"
#include "schema/table_def.h"

extern char** environ;

namespace qv::bench {
namespace {

constexpr const char* kTables[] = {"man", "woman"};
// The column an edit writes, and what a client's values in it begin with: any other value is
// the one the person had before the run.
constexpr const char* kEditedColumn = "Remarks";
constexpr std::string_view kMarkPrefix = "bench-";
constexpr const char* kBefore = "-";

// Questions (the form's "someone else saved this record") are answered No: the record is read
// again, the typed change dropped, as a user who reloads. Other messages go to the error stream.
class ClientUI final : public UserInterface {
 public:
  explicit ClientUI(int client) : client_(client) {}
  Answer ShowMessage(std::string_view caption, std::string_view text, BoxKind kind) override {
    if (kind == BoxKind::Question) return Answer::No;
    std::fprintf(stderr, "client %d: message [%s] %s\n", client_, Cp1255ToUtf8(caption).c_str(),
                 Cp1255ToUtf8(text).c_str());
    return Answer::Ok;
  }

 private:
  int client_;
};

struct Tally {
  long adds = 0, edits = 0, grades = 0, conflicts = 0, errors = 0;
  long Operations() const { return adds + edits + grades + conflicts; }
};

// The rowids of the unmarried persons of table, whom a recommendation pass is run for.
std::vector<int> UnmarriedRows(Dbase& db, const char* table) {
  std::vector<int> rows;
  Query query;
  std::vector<std::string> row;
  db.ExecuteBound("select rowid from " + std::string(table) + " where Status<>? order by rowid",
                  {SqlValue::Text(std::string(words::kMarriedStatus))}, &query);
  while (query.Fetch(row) > 0) rows.push_back(std::atoi(row[0].c_str()));
  return rows;
}

// One client: until the time is up, adds a person, saves a change of one of the first hot
// persons of either table (read, a moment of typing, saved) or, when it grades, runs a man's
// recommendation pass.
int RunClient(int argc, char** argv) {
  const int client = std::atoi(Option(argc, argv, "--client", "0").c_str());
  const int seconds = std::atoi(Option(argc, argv, "--seconds", "30").c_str());
  const int hot = std::max(1, std::atoi(Option(argc, argv, "--hot", "40").c_str()));
  const bool grades = Option(argc, argv, "--grades", "1") == "1";
  ClientUI ui(client);
  SetUserInterface(&ui);
  ProgramOptions options;
  options.programDir = BinFolder();
  options.dataDir = Option(argc, argv, "--data-dir", "");
  options.server = Option(argc, argv, "--server", "");
  Program app;
  app.Run(options);
  if (!app.db.IsOpen()) return 1;
  TableDef tables[2];
  for (int t = 0; t < 2; ++t) tables[t].Read(app.config, kTables[t], false);
  const std::vector<int> graded = UnmarriedRows(app.db, "man");
  FormOptions formOptions;
  formOptions.matchmaking = app.general.IsMatchmaking();
  formOptions.creator = app.creator;

  std::ofstream log(Option(argc, argv, "--log", ""));
  std::mt19937 random(static_cast<uint32_t>(client) * 7919u + 1);
  Tally tally;
  long made = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    const int t = static_cast<int>(random() % 2);
    const TableDef& table = tables[t];
    const std::string mark =
        std::string(kMarkPrefix) + std::to_string(client) + "-" + std::to_string(++made);
    const unsigned kind = random() % (grades ? 10 : 7);
    if (kind < 3) {
      RecordForm form(app.db, table, FormMode::New, 0, formOptions);
      std::vector<FieldText> typed = {{"Name", "bench"}, {"Family", mark}};
      // A status of the list (the first is never the married one).
      if (const FormField* status = form.FindField("Status"))
        typed.emplace_back("Status",
                           status->column->list.substr(0, status->column->list.find('|')));
      const SaveResult r = form.Save(SaveAction::Ok, typed);
      if (r.inserted) {
        ++tally.adds;
        log << "add\t" << kTables[t] << '\t' << r.rowid << '\t' << mark << '\n';
      } else {
        ++tally.errors;
        std::fprintf(stderr, "client %d: adding to %s failed: %s\n", client, kTables[t],
                     Cp1255ToUtf8(app.db.LastError()).c_str());
      }
    } else if (kind < 7) {
      const int rowid = 1 + static_cast<int>(random() % static_cast<unsigned>(hot));
      RecordForm form(app.db, table, FormMode::Update, rowid, formOptions);
      if (form.RefusedUnread()) {
        ++tally.errors;
        continue;
      }
      const FormField* field = form.FindField(kEditedColumn);
      const std::string before =
          field && field->loadedValue.starts_with(kMarkPrefix) ? field->loadedValue : kBefore;
      // The user types for a moment: another client may save the same person meanwhile.
      std::this_thread::sleep_for(std::chrono::milliseconds(random() % 4));
      const SaveResult r = form.Save(SaveAction::Ok, {{kEditedColumn, mark}});
      if (r.conflict) {
        ++tally.conflicts;
      } else if (r.updated) {
        ++tally.edits;
        log << "edit\t" << kTables[t] << '\t' << rowid << '\t' << before << '\t' << mark << '\n';
      } else {
        ++tally.errors;
        std::fprintf(stderr, "client %d: saving %s %d failed: %s\n", client, kTables[t], rowid,
                     Cp1255ToUtf8(app.db.LastError()).c_str());
      }
    } else if (!graded.empty()) {
      const int man = graded[random() % graded.size()];
      if (RecommendationPass(app.db, app.config, "man", man, RecommendationSettings()) ==
          RecommendationResult::Done) {
        ++tally.grades;
      } else {
        ++tally.errors;
        std::fprintf(stderr, "client %d: the recommendation pass of man %d failed: %s\n", client,
                     man, Cp1255ToUtf8(app.db.LastError()).c_str());
      }
    }
  }
  log << "tally\t" << tally.adds << '\t' << tally.edits << '\t' << tally.grades << '\t'
      << tally.conflicts << '\t' << tally.errors << '\n';
  SetUserInterface(nullptr);
  return log.good() ? 0 : 1;
}

// A value of one row as the database holds it now, or nothing when the row is gone.
std::optional<std::string> StoredValue(Dbase& db, const std::string& table, int rowid,
                                       const std::string& column) {
  Query query;
  std::vector<std::string> row;
  db.ExecuteBound("select " + column + " from " + table + " where rowid=?",
                  {SqlValue::Integer(rowid)}, &query);
  if (query.Fetch(row) <= 0) return std::nullopt;
  return row[0];
}

// The changes a row was saved with, each from the value it was read with to the one written: as
// every save requires the value it read, they form one chain from the value before the run to
// the value the row holds. A save outside the chain (two saves from one value) or a last value
// the row does not hold is a change lost.
long LostChanges(Dbase& db, const std::string& table, int rowid,
                 const std::multimap<std::string, std::string>& saves) {
  std::multimap<std::string, std::string> left = saves;
  std::string value = kBefore;
  for (auto it = left.find(value); it != left.end(); it = left.find(value)) {
    value = it->second;
    left.erase(it);
  }
  const std::optional<std::string> now = StoredValue(db, table, rowid, kEditedColumn);
  return static_cast<long>(left.size()) + (now && *now == value ? 0 : 1);
}

int RunParent(int argc, char** argv) {
  const int clients = std::max(1, std::atoi(Option(argc, argv, "--clients", "8").c_str()));
  const int seconds = std::atoi(Option(argc, argv, "--seconds", "30").c_str());
  const int persons = std::max(1, std::atoi(Option(argc, argv, "--persons", "300").c_str()));
  const int hot =
      std::min(persons, std::max(1, std::atoi(Option(argc, argv, "--hot", "40").c_str())));
  // Clients that run recommendation passes too (the first ones); the others add and edit only.
  const int graders = std::atoi(Option(argc, argv, "--graders", std::to_string(clients)).c_str());
  std::string given;
  ServerOption(argc, argv, given);
  PrivateServer own;
  const std::string server = ServerOfCase("office", given, own);
  if (server.empty()) return 1;

  // The office's first start makes the tables; the demonstration persons are whom the clients
  // edit and grade.
  const std::filesystem::path dir = FreshFolder("office");
  ProgramOptions options;
  options.programDir = BinFolder();
  options.dataDir = (dir / "data").string();
  options.server = server;
  Program app;
  app.Run(options);
  if (!app.db.IsOpen()) return 1;
  std::string error;
  DemoCounts counts;
  if (!FillDemoData(app.db, app.config, app.creator, {persons, persons, persons, 12, 1}, &error,
                    &counts)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf(
      "%d clients (%d grading) for %d s on %s; %d men, %d women, edits among the first %d "
      "of each\n",
      clients, std::min(graders, clients), seconds, Cp1255ToUtf8(app.db.ServerName()).c_str(),
      counts.men, counts.women, hot);
  std::fflush(stdout);

  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<pid_t> pids;
  for (int c = 1; c <= clients; ++c) {
    const std::string id = std::to_string(c);
    std::vector<std::string> args = {self,         "office",
                                     "--client",   id,
                                     "--server",   server,
                                     "--seconds",  std::to_string(seconds),
                                     "--hot",      std::to_string(hot),
                                     "--log",      (dir / ("client-" + id + ".log")).string(),
                                     "--data-dir", (dir / ("data-" + id)).string(),
                                     "--grades",   c <= graders ? "1" : "0"};
    std::vector<char*> argvOfClient;
    for (std::string& a : args) argvOfClient.push_back(a.data());
    argvOfClient.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argvOfClient.data(), environ) != 0) {
      std::fprintf(stderr, "client %d did not start\n", c);
      return 1;
    }
    pids.push_back(pid);
  }
  Tally total;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    int status = 0;
    waitpid(pids[i], &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "client %zu ended with status %d\n", i + 1, status);
      ++total.errors;
    }
  }

  // Every row a client added, and every change it saved, as the database holds it now.
  long lost = 0;
  std::map<std::pair<std::string, int>, std::multimap<std::string, std::string>> saves;
  for (int c = 1; c <= clients; ++c) {
    std::ifstream log(dir / ("client-" + std::to_string(c) + ".log"));
    bool tallied = false;
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      std::string kind, table, before, after;
      int rowid = 0;
      fields >> kind;
      if (kind == "tally") {
        Tally t;
        fields >> t.adds >> t.edits >> t.grades >> t.conflicts >> t.errors;
        total.adds += t.adds, total.edits += t.edits, total.grades += t.grades;
        total.conflicts += t.conflicts, total.errors += t.errors;
        tallied = true;
      } else if (kind == "add") {
        fields >> table >> rowid >> after;
        if (StoredValue(app.db, table, rowid, "Family") != after) {
          std::fprintf(stderr, "lost: the row %s %d added by client %d\n", table.c_str(), rowid, c);
          ++lost;
        }
      } else if (kind == "edit") {
        fields >> table >> rowid >> before >> after;
        saves[{table, rowid}].emplace(before, after);
      }
    }
    if (!tallied) ++total.errors;  // a client that did not finish its log
  }
  for (const auto& [row, changes] : saves) {
    if (const long n = LostChanges(app.db, row.first, row.second, changes)) {
      std::fprintf(stderr, "lost: %ld of the %zu changes saved to %s %d\n", n, changes.size(),
                   row.first.c_str(), row.second);
      lost += n;
    }
  }
  std::printf(
      "operations: %ld (added %ld, edited %ld, graded %ld, refused as changed since read "
      "%ld)\n",
      total.Operations(), total.adds, total.edits, total.grades, total.conflicts);
  std::printf("conflicts: %ld\n", total.conflicts);
  std::printf("errors: %ld\n", total.errors);
  std::printf("lost: %ld\n", lost);
  app.db.Close();
  std::filesystem::remove_all(dir);
  return total.errors == 0 && lost == 0 ? 0 : 1;
}

int Run(int argc, char** argv) {
  return Option(argc, argv, "--client", "").empty() ? RunParent(argc, argv) : RunClient(argc, argv);
}

RegisterCase officeCase({"office",
                         "[--clients 8] [--seconds 30] [--persons 300] [--hot 40] "
                         "[--graders N] [--server CONN]",
                         &Run});

}  // namespace
}  // namespace qv::bench
