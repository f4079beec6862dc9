// A preference text of any bytes: what it reads as is written back and read again as the same
// wishes, and the written text is already in its final form.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "matchmaking/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace qv;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  PreferenceSet first;
  first.Parse(text);
  const std::string written = first.Serialize();
  PreferenceSet second;
  second.Parse(written);
  fuzz::Check(second.Items() == first.Items(),
              "a written preference text reads as the same wishes");
  fuzz::Check(second.Serialize() == written, "a written preference text is written the same again");
  return 0;
}
