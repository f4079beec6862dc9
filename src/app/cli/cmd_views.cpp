// quorvane-cli views: each configured view.
#include <iostream>

#include "cli_command.h"
#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "program/program.h"
#include "schema/view_def.h"

namespace qv::cli {
namespace {

// Lists every configured view, one tab-separated line each: its number, section, type, kind word,
// title, and the DbName key of the view's own section. A view that ReadViewDef cannot read prints
// nothing and sets the exit code to 1. The views after it still print.
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// Any kind other than the four named here prints as none.
const char* KindName(PageKind kind) {
  switch (kind) {
    case PageKind::DataView:
      return "data";
    case PageKind::SqlConsole:
      return "sql";
    case PageKind::Reports:
      return "reports";
    case PageKind::PrintReport:
      return "print";
    default:
      return "none";
  }
}

int RunViews(Context& ctx) {
  const ConfigFile& config = ctx.app->config;
  const int count = ViewCount(config);
  int rc = 0;
  for (int i = 0; i < count; ++i) {
    ViewDef view;
    if (!ReadViewDef(config, i, nullptr, 2, {}, view)) {
      rc = 1;
      continue;
    }
    std::cout << i << "\t" << view.section << "\t" << view.type << "\t" << KindName(view.kind)
              << "\t" << U(view.title) << "\t" << U(config.GetString(view.section, "DbName"))
              << "\n";
  }
  return rc;
}

RegisterCommand views({"views", CommandGroup::SchemaAndQuery, "",
                       "each view: number, section, type, kind, name, table", &RunViews});

}  // namespace
}  // namespace qv::cli
