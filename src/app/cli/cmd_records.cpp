// quorvane-cli add and set: one record written as the record form writes it, with its checks.
#include <charconv>
#include <cstdint>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli_command.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "program/program.h"
#include "records/record_form.h"
#include "schema/table_def.h"
#include "values/date_entry.h"

namespace qv::cli {
namespace {

// The COLUMN=VALUE arguments as the form's fields would hold them: a date, alarm or age column
// takes the stored date text of the date typed. 0 when all read, else the exit code after
// saying why on stderr.
int ReadFieldArguments(const RecordForm& form, const std::vector<std::string>& args,
                       std::size_t first, std::vector<FieldText>& typed) {
  for (std::size_t i = first; i < args.size(); ++i) {
    const std::size_t eq = args[i].find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "not COLUMN=VALUE: " << args[i] << "\n";
      return 2;
    }
    const std::string name = Utf8ToCp1255(args[i].substr(0, eq));
    std::string value = Utf8ToCp1255(args[i].substr(eq + 1));
    const FormField* field = form.FindField(name);
    if (!field) {
      std::cerr << "the form of " << Cp1255ToUtf8(form.Table().name) << " has no field "
                << args[i].substr(0, eq) << "\n";
      return 2;
    }
    if (field->column->readonly) {
      std::cerr << "the field " << args[i].substr(0, eq) << " is read-only\n";
      return 2;
    }
    const ColumnDef& column = *field->column;
    if (column.StoresDate()) {
      const TypedDate date = TypedDateToStored(value);
      if (!date.ok) {
        std::cerr << Cp1255ToUtf8(field->title) << ": " << Cp1255ToUtf8(date.status) << "\n";
        return 1;
      }
      value = date.stored;
    }
    typed.emplace_back(field->name, std::move(value));
  }
  return 0;
}

FormOptions OptionsOf(const Program& app) {
  FormOptions options;
  options.matchmaking = app.general.IsMatchmaking();
  options.creator = app.creator;
  return options;
}

// Reads TABLE; 0 when it is a declared table, else the exit code after saying why.
int TableArgument(Program& app, const std::string& arg, TableDef& table) {
  if (!app.db.IsOpen()) {
    std::cerr << "the database is not open\n";
    return 1;
  }
  const std::string name = Utf8ToCp1255(arg);
  if (FindTableSection(app.config, name).empty()) {
    std::cerr << "no such table: " << arg << "\n";
    return 1;
  }
  table.Read(app.config, name, false);
  return 0;
}

int RunAdd(Context& ctx) {
  if (ctx.args.size() < 2) {
    std::cerr << "usage: add TABLE COLUMN=VALUE...\n";
    return 2;
  }
  TableDef table;
  if (const int code = TableArgument(*ctx.app, ctx.args[0], table)) return code;
  RecordForm form(ctx.app->db, table, FormMode::New, 0, OptionsOf(*ctx.app));
  std::vector<FieldText> typed;
  if (const int code = ReadFieldArguments(form, ctx.args, 1, typed)) return code;
  const SaveResult r = form.Save(SaveAction::Ok, typed);
  if (r.refused) return 1;
  if (!r.inserted) {
    std::cerr << "nothing to add: every value is the field's default\n";
    return 1;
  }
  std::cout << r.rowid << "\n";
  return 0;
}

int RunSet(Context& ctx) {
  // --expect-modtime N: the caller read the record earlier, when its modification time was N.
  std::optional<int64_t> expected;
  for (std::size_t i = 2; i < ctx.args.size(); ++i) {
    if (ctx.args[i] != "--expect-modtime") continue;
    const std::string value = i + 1 < ctx.args.size() ? ctx.args[i + 1] : std::string();
    int64_t modtime = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), modtime);
    if (value.empty() || error != std::errc() || end != value.data() + value.size()) {
      std::cerr << "not a modification time after --expect-modtime: " << value << "\n";
      return 2;
    }
    expected = modtime;
    ctx.args.erase(ctx.args.begin() + static_cast<std::ptrdiff_t>(i),
                   ctx.args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  if (ctx.args.size() < 3) {
    std::cerr << "usage: set TABLE ROWID [--expect-modtime N] COLUMN=VALUE...\n";
    return 2;
  }
  const std::string& rowArg = ctx.args[1];
  if (rowArg.find_first_not_of("0123456789") != std::string::npos) {
    std::cerr << "not a row id: " << rowArg << "\n";
    return 2;
  }
  TableDef table;
  if (const int code = TableArgument(*ctx.app, ctx.args[0], table)) return code;
  const int rowid = ReadDecimal(rowArg);
  // The form opens in Update mode on the row, refusing one it cannot read as the window does.
  RecordForm update(ctx.app->db, table, FormMode::Update, rowid, OptionsOf(*ctx.app));
  if (update.RefusedUnread()) return 1;
  if (expected) update.ExpectModtime(*expected);
  std::vector<FieldText> typed;
  if (const int code = ReadFieldArguments(update, ctx.args, 2, typed)) return code;
  // A row saved by someone else since it was read is not written over, unless --yes answers
  // the form's question.
  const SaveResult r = update.Save(SaveAction::Ok, typed);
  if (r.conflict) std::cerr << "not saved: the record changed since it was read\n";
  if (r.refused) return 1;
  std::cout << rowid << "\n";
  return 0;
}

RegisterCommand addCommand(
    {"add", CommandGroup::Data, "TABLE COLUMN=VALUE...",
     "add one record as the record form's New mode and \"OK\" would: the same\n"
     "checks (mandatory, unique and suspicious keys, numbers, married people)\n"
     "and stored forms; dates as YYYY-MM-DD, d/m/y or in Hebrew letters.\n"
     "Prints the new rowid; a refusal prints the form's message and exits 1.\n"
     "A suspicious duplicate is added only with --yes",
     &RunAdd});
RegisterCommand setCommand(
    {"set", CommandGroup::Data, "TABLE ROWID [--expect-modtime N] COLUMN=VALUE...",
     "change one record as the record form's Update mode and \"OK\" would;\n"
     "the columns not named keep their values. Prints the rowid.\n"
     "The record is read when set starts; a change someone saved before set\n"
     "writes is not written over. --expect-modtime N (the record's modtime\n"
     "as the caller read it, e.g. with sql) refuses when it was saved since.\n"
     "Either refusal exits 1 and says who changed it and when; --yes saves anyway",
     &RunSet});

}  // namespace
}  // namespace qv::cli
