// The readers of other programs' text files: comma and tab files written as Python's csv module
// writes them read back to the same cells on the same lines; any bytes at all go through the
// spreadsheet text, its conversion and the import-order file without harm.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/config_file.h"
#include "fuzz_support.h"
#include "maintenance/spreadsheet_transfer.h"
#include "schema/table_def.h"

namespace {

using qv::fuzz::Check;

constexpr char kConfig[] = R"([General]
TablesCount=1
[Table0]
Name=man
Columns=4
Col0_Name=Name
Col1_Name=Height
Col1_Type=Integer
Col2_Name=BirthDate
Col2_Type=date
Col3_Name=Notes
)";

const qv::TableDef& Table() {
  static const qv::TableDef table = [] {
    qv::ConfigFile config;
    qv::fuzz::LoadConfig(config, kConfig);
    qv::TableDef t;
    Check(t.Read(config, "man", false), "the table is declared");
    return t;
  }();
  return table;
}

// A field as Python's csv writer puts it (QUOTE_MINIMAL): in quotes, its quotes doubled, when
// it holds the separator, a quote or a line end, or when it is the only field of its row and
// empty.
std::string CsvField(const std::string& field, char separator, bool alone) {
  if (field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos &&
      !(alone && field.empty()))
    return field;
  std::string quoted = "\"";
  for (const char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

// Line ends in text: CR LF, LF and CR alone each count one.
int64_t LineEnds(std::string_view text) {
  int64_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n')
      ++count;
    else if (text[i] == '\r' && !(i + 1 < text.size() && text[i + 1] == '\n'))
      ++count;
  }
  return count;
}

void CheckCsvRoundTrip(FuzzedDataProvider& input) {
  const char separator = input.ConsumeBool() ? ',' : '\t';
  std::vector<qv::DelimitedRecord> written;
  std::string text;
  int64_t line = 1;
  const int recordCount = input.ConsumeIntegralInRange(0, 8);
  for (int r = 0; r < recordCount && input.remaining_bytes() > 0; ++r) {
    qv::DelimitedRecord record;
    record.line = line;
    const int fieldCount = input.ConsumeIntegralInRange(1, 6);
    std::string row;
    for (int f = 0; f < fieldCount; ++f) {
      record.fields.push_back(input.ConsumeRandomLengthString(40));
      if (f) row += separator;
      row += CsvField(record.fields.back(), separator, fieldCount == 1);
    }
    row += "\r\n";
    line += LineEnds(row);
    text += row;
    written.push_back(std::move(record));
  }
  const std::vector<qv::DelimitedRecord> read = qv::SplitDelimitedText(text, separator);
  Check(read.size() == written.size(), "a csv file reads as as many records as were written");
  for (std::size_t i = 0; i < read.size(); ++i) {
    Check(read[i].fields == written[i].fields, "a csv record reads as the cells written");
    Check(read[i].line == written[i].line, "a csv record starts on the line it was written on");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  {
    FuzzedDataProvider input(data, size);
    CheckCsvRoundTrip(input);
  }

  const std::string text = qv::DecodeSpreadsheetText(bytes);
  for (const char separator : {',', '\t'})
    for (const qv::DelimitedRecord& record : qv::SplitDelimitedText(text, separator, true))
      Check(record.line >= 1 && !record.fields.empty(), "a record has a line and a field");
  qv::SplitTextLines(text);

  const qv::ImportOrder order = qv::ParseImportOrder(text);
  Check(order.mappings.size() <= static_cast<std::size_t>(qv::kMaxImportMappings),
        "an import order holds at most its mappings");
  for (const qv::ImportMapping& mapping : order.mappings)
    Check(!mapping.name.empty() && mapping.field >= 0 && mapping.second >= -1,
          "a mapping names a column and a field");
  std::vector<qv::LineProblem> problems;
  qv::ConvertSpreadsheetText(text, Table(), order, 1700000000, "2024/01/01", &problems);
  qv::ImportOrder everyColumn;
  everyColumn.mappings = {{"Name", 0, 1}, {"Height", 2, -1}, {"BirthDate", 3, -1}, {"Notes", 4, 0}};
  qv::ConvertSpreadsheetText(text, Table(), everyColumn, 1700000000, "2024/01/01", &problems);
  return 0;
}
