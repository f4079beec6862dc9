// Dates typed by a user: whatever is accepted is stored as a text that reads back as itself,
// typed in one piece or loaded into the date dialog, in either calendar.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "values/column_types.h"
#include "values/date_entry.h"

namespace {

using qv::fuzz::Check;

void CheckStoredReadsBack(const std::string& stored) {
  const qv::TypedDate again = qv::TypedDateToStored(stored);
  Check(again.ok && again.stored == stored, "a stored date typed again is the same date");
  for (const bool hebrew : {true, false}) {
    qv::SetShowHebrewDates(hebrew);
    qv::DateEntry entry;
    entry.Load(stored);
    Check(entry.Result() == stored, "a stored date loaded into the dialog is accepted as itself");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Three fields as the dialog reads them: a date it accepts shows in either calendar as fields
  // that read as the same date.
  const std::string day = input.ConsumeRandomLengthString(24);
  const std::string month = input.ConsumeRandomLengthString(24);
  const std::string year = input.ConsumeRandomLengthString(24);
  const qv::DateFields fields = qv::ParseDateFields(day, month, year);
  if (fields.IsDate()) {
    const std::string stored = qv::StoredDateText(fields.date, false);
    Check(!stored.empty(), "an accepted date has a stored text");
    for (const bool hebrew : {true, false}) {
      const qv::DateFieldTexts shown = qv::DateFieldsOf(fields.date, hebrew);
      const qv::DateFields back = qv::ParseDateFields(shown.day, shown.month, shown.year);
      Check(back.IsDate() && qv::StoredDateText(back.date, false) == stored,
            "an accepted date shown in the dialog reads as the same date");
    }
    CheckStoredReadsBack(stored);
    CheckStoredReadsBack(qv::StoredDateText(fields.date, true));
  }
  // The rest typed in one piece.
  const qv::TypedDate typed = qv::TypedDateToStored(input.ConsumeRemainingBytesAsString());
  if (typed.ok && !typed.stored.empty()) CheckStoredReadsBack(typed.stored);
  return 0;
}
