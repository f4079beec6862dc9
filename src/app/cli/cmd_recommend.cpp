// quorvane-cli recommend: the recommendation pass for one person, and the partners it marked.
#include <iostream>

#include "cli_command.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "matchmaking/recommendation.h"
#include "program/program.h"
#include "program/zoom_panel.h"
#include "schema/table_def.h"

namespace qv::cli {
namespace {

// Runs the pass for one person, then reads back the partner rows it marked.
int RunRecommend(Context& ctx) {
  std::vector<std::string> args;
  bool oneWay = false;
  // --one-way may appear anywhere; every other argument is positional, so exactly two must remain.
  for (const std::string& a : ctx.args) {
    if (a == "--one-way")
      oneWay = true;
    else
      args.push_back(a);
  }
  if (args.size() != 2) {
    std::cerr << "usage: recommend TABLE ROWID [--one-way]\n";
    return 2;
  }
  Program& app = *ctx.app;
  const std::string& rowArg = args[1];
  TableDef table;
  int rowid = 0;
  if (const int code = PersonArguments(app, args[0], rowArg, table, rowid)) return code;
  // Without a partner table there is no table for the pass to mark.
  if (table.preferancePairTableName.empty()) {
    std::cerr << "table " << args[0] << " has no partner table\n";
    return 1;
  }
  // The row is checked before the pass, so a missing person gets its own message.
  if (!app.db.HasRows(Format("select rowid from %s where rowid=%d", table.name.c_str(), rowid))) {
    std::cerr << "table " << args[0] << " has no row " << rowArg << "\n";
    return 1;
  }

  // The settings the zoom panel's link passes, one-way also when asked.
  RecommendationSettings settings = RunRecommendationSettings(app);
  // The flag can only turn one-way on: when the run's settings already have it, --one-way changes
  // nothing.
  settings.oneDirectional = settings.oneDirectional || oneWay;

  switch (RecommendationPass(app.db, app.config, table.name, rowid, settings)) {
    case RecommendationResult::Done:
      break;
    case RecommendationResult::Married:
    case RecommendationResult::Unwritable:
      return 1;  // the refusal is already on stderr
    case RecommendationResult::Stopped:
      // A failed statement is already on stderr.
      std::cerr << "the pass stopped: the partner table lacks rowid or a preference column, or "
                   "the database refused a statement\n";
      return 1;
  }
  Query query;
  std::vector<std::string> row;
  // Partners come best grade first, and equal grades follow in rowid order, so the listing is the
  // same between runs on the same data.
  if (!app.db.Execute(Format("select rowid,%s from %s where %s=1 order by %s desc, rowid",
                             words::kGradeColumn.data(), table.preferancePairTableName.c_str(),
                             words::kRecomColumn.data(), words::kGradeColumn.data()),
                      &query, false)) {
    std::cerr << Cp1255ToUtf8(app.db.LastError()) << "\n";
    return 1;
  }
  while (query.Fetch(row) > 0) std::cout << row[0] << "\t" << row[1] << "\n";
  // Checked after the loop because a fetch error also ends it.
  if (query.Failed()) {
    std::cerr << Cp1255ToUtf8(query.ErrorText()) << "\n";
    return 1;
  }
  return 0;
}

RegisterCommand recommend({"recommend", CommandGroup::Data, "TABLE ROWID [--one-way]",
                           "runs the recommendation pass for the person, as the zoom panel's\n"
                           "link does (Recom and Grade written), and prints the recommended\n"
                           "partners, one a line: ROWID TAB GRADE, best grade first\n",
                           &RunRecommend});

}  // namespace
}  // namespace qv::cli
