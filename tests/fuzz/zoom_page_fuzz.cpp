// The zoom page of a row whose values are any bytes: no value brings a "<" into the page, so
// the page holds the same tags whatever the row holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "pages/zoom_page.h"

namespace {

constexpr const char* kColumns[] = {"Name", "City", "Status", "Zerem", "Notes"};

qv::TableDef PersonTable() {
  qv::TableDef table;
  table.name = "man";
  table.fromList = "man";
  table.colorOfBg = "1,2,3";
  table.textualIdFields = "Name, rowid";
  for (const char* name : kColumns) {
    qv::ColumnDef column;
    column.name = name;
    column.selectExpr = std::string("man.") + name + " " + name;
    column.disp = name;
    table.columns.push_back(column);
  }
  table.columns[1].disp = "*City";  // a title that starts a section
  table.columns[4].height = 3;
  return table;
}

// The same row with every "<" of its values an "x" but those of "<>", the stored form of a line
// break: the page's own tags only, in the same layout (digits, blanks, line breaks and lengths
// decide some of it).
qv::ZoomRow Plain(qv::ZoomRow row) {
  for (auto* fields : {&row.titleRow, &row.fields})
    for (auto& [name, value] : *fields)
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (value.compare(i, 2, "<>") == 0)
          ++i;
        else if (value[i] == '<')
          value[i] = 'x';
      }
  return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const qv::TableDef table = PersonTable();
  FuzzedDataProvider input(data, size);
  qv::ZoomPageState state;
  state.printMode = input.ConsumeBool();
  state.pictureShown = input.ConsumeBool();
  qv::ZoomRow row;
  row.rowid = input.ConsumeIntegralInRange(0, 1000);
  row.titleRow = {{"Name", input.ConsumeRandomLengthString(64)},
                  {"rowid", std::to_string(row.rowid)}};
  for (const char* name : kColumns)
    row.fields.emplace_back(name, input.ConsumeRandomLengthString(200));

  const std::string html = qv::BuildZoomPage(table, qv::ViewDef(), row, state, {}).html;
  const std::string plain = qv::BuildZoomPage(table, qv::ViewDef(), Plain(row), state, {}).html;
  qv::fuzz::Check(
      std::count(html.begin(), html.end(), '<') == std::count(plain.begin(), plain.end(), '<'),
      "no value brings a \"<\" into the zoom page");

  // A link of the page names no file but a picture of a table's row.
  const std::optional<qv::ZoomLink> link = qv::ParseZoomLink(input.ConsumeRemainingBytesAsString());
  if (link && link->kind == qv::ZoomLink::Kind::OpenPicture)
    qv::fuzz::Check(!link->pictureTable.empty() &&
                        link->pictureTable.find_first_not_of(
                            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") ==
                            std::string::npos &&
                        link->pictureRowid >= 0,
                    "a picture link names a table's row");
  return 0;
}
