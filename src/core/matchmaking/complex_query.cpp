// The complex query over the proposals of the man or woman table, its texts and its settings
// files.
#include "matchmaking/complex_query.h"

#include <algorithm>
#include <new>
#include <stdexcept>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/proposals.h"

namespace qv {
namespace {

// The importance each of the conditions 0..3 tests, in the order of their flag bits.
constexpr std::string_view kImportances[] = {words::kImportanceHandling, words::kImportanceWaiting,
                                             words::kImportanceArchived, words::kImportanceDeleted};
constexpr uint8_t kConditionBits[kComplexConditionCount] = {kFlagHandling, kFlagWaiting,
                                                            kFlagArchived, kFlagDeleted, kFlagAny};

constexpr std::string_view kConditionTexts[kComplexConditionCount][3] = {
    {"אף הצעה לא בטיפול"_he, "הצעה כלשהי בטיפול"_he, "הצעות בטיפול"_he},
    {"אף הצעה לא בהמתנה"_he, "הצעה כלשהי בהמתנה"_he, "הצעות בהמתנה"_he},
    {"אף הצעה לא בארכיון"_he, "הצעה כלשהי בארכיון"_he, "הצעות בארכיון"_he},
    {"אף הצעה לא מחוקה"_he, "הצעה כלשהי מחוקה"_he, "הצעות מחוקות"_he},
    {"אין הצעות כלל"_he, "יש הצעה כלשהי"_he, "יש הצעות"_he},
};

// A flag array grows this far beyond the rowid that did not fit.
constexpr std::size_t kFlagsGrowth = 10000;

constexpr std::string_view kGeneral = "General", kRavList = "RavList", kStates = "States";

// The flags of every person, indexed by rowid. Growing may throw std::bad_alloc.
class PersonFlags {
 public:
  // The flags of rowid, grown to hold it; rowid must be above 0.
  uint8_t& At(int rowid) {
    const auto index = static_cast<std::size_t>(rowid);
    if (index >= flags_.size()) flags_.resize(index + kFlagsGrowth, 0);
    return flags_[index];
  }
  // The flags of rowid, none outside the array.
  uint8_t Get(int rowid) const {
    return rowid > 0 && static_cast<std::size_t>(rowid) < flags_.size()
               ? flags_[static_cast<std::size_t>(rowid)]
               : 0;
  }
  std::size_t Size() const { return flags_.size(); }

 private:
  std::vector<uint8_t> flags_;
};

// How reading the proposals ended.
enum class ReadResult { Done, NoMemory, Failed };

// Reads the flags of every proposal's person.
ReadResult ReadProposalFlags(Dbase& db, bool man, PersonFlags& flags) {
  Query query;
  std::vector<std::string> row;
  if (!db.Execute("select \tpairs.ManId, pairs.WomanId, pairs.star, pairs.Important  FROM pairs",
                  &query))
    return ReadResult::Failed;
  const std::vector<bool> wanted = {man, !man, true, true};
  const std::size_t idColumn = man ? 0 : 1;
  try {
    while (query.Fetch(row, wanted) >= 4) {
      const int person = ReadDecimal(row[idColumn]);
      // A proposal without a person names nobody: nothing to record.
      if (person <= 0) continue;
      uint8_t& f = flags.At(person);
      const std::string& important = row[3];
      if (important == kImportances[0]) {
        if (f & kFlagHandling) f |= kFlagTwice;
        f |= kFlagHandling;
      } else if (important == kImportances[1]) {
        f |= kFlagWaiting;
      } else if (important == kImportances[2]) {
        f |= kFlagArchived;
      } else if (important == kImportances[3]) {
        f |= kFlagDeleted;
      }
      if (ReadDecimal(row[2]) != 0) f |= kFlagStar;
      f |= kFlagAny;
    }
  } catch (const std::bad_alloc&) {
    return ReadResult::NoMemory;
  } catch (const std::length_error&) {
    return ReadResult::NoMemory;
  }
  return query.Failed() ? ReadResult::Failed : ReadResult::Done;
}

// The chosen names as one JSON array of texts, in the form the proposals store them.
std::string RabbiNamesJson(const std::vector<std::string>& rabbis) {
  std::string json = "[";
  for (const std::string& name : rabbis) {
    if (json.size() > 1) json += ',';
    json += '"';
    for (const char c : EncodeForStorage(name)) {
      if (c == '"' || c == '\\')
        (json += '\\') += c;
      else if (static_cast<unsigned char>(c) < 0x20)
        json += Format("\\u%04x", static_cast<unsigned char>(c));
      else
        json += c;
    }
    json += '"';
  }
  return json + "]";
}

// Sets the rabbi flag of every person with a proposal handed to one of the chosen rabbis. The
// names go over as one bound list, read by one condition however many there are (one
// comparison a name makes an expression SQLite refuses as too deep at about a thousand); bound,
// an apostrophe in a name is no SQL. False when the statement failed (told to the user).
bool ReadRabbiFlags(Dbase& db, bool man, const std::vector<std::string>& rabbis,
                    PersonFlags& flags) {
  std::vector<std::string> names;
  bool anyRabbi = false;
  for (const std::string& name : rabbis) {
    if (name.find(kAnyRabbiWord) != std::string::npos)
      anyRabbi = true;
    else
      names.push_back(name);
  }
  std::string condition =
      "Harav in (select value from " + std::string(db.Dialect().jsonValues) + ")";
  if (anyRabbi) condition += " or Harav!=''";
  Query query;
  std::vector<std::string> row;
  if (db.ExecuteBound("select pairs.ManId, pairs.WomanId from pairs where " + condition,
                      {SqlValue::Text(RabbiNamesJson(names))}, &query) <= 0)
    return false;
  const std::vector<bool> wanted = {man, !man};
  const std::size_t column = man ? 0 : 1;
  while (query.Fetch(row, wanted) > 0) {
    const int person = ReadDecimal(row[column]);
    if (person > 0 && static_cast<std::size_t>(person) < flags.Size())
      flags.At(person) |= kFlagRabbi;
  }
  return !query.Failed();
}

// Whether person p with flags f stays in the result of the complex filter.
bool PassesFilter(uint8_t f, const ComplexQuerySettings& settings) {
  if (!settings.rabbis.empty()) {
    const bool handed = (f & kFlagRabbi) != 0;
    if (handed != settings.rabbiHanded) return false;
  }
  for (int k = 0; k < kComplexConditionCount; ++k) {
    const bool has = (f & kConditionBits[k]) != 0;
    if (settings.states[k] == kStateSome && !has) return false;
    if (settings.states[k] == kStateNone && has) return false;
  }
  return true;
}

}  // namespace

void ComplexQuerySettings::Clear() {
  rabbis.clear();
  withPairs = true;
  star = twice = rabbiHanded = false;
  states.fill(kStateAny);
}

void SetExclusiveOption(ComplexQuerySettings& settings, ComplexOption option, bool on) {
  settings.star = option == ComplexOption::Star && on;
  settings.withPairs = option == ComplexOption::WithPairs && on;
  settings.twice = option == ComplexOption::Twice && on;
}

std::string_view ComplexConditionText(int index, int state) {
  if (index < 0 || index >= kComplexConditionCount || state < 0 || state > 2) return {};
  return kConditionTexts[index][state];
}

std::string_view RabbiModeText(bool handed) {
  return handed ? "נמסר אי פעם לרב"_he : "לא נמסר אף פעם לרב"_he;
}

std::string_view AnyRabbiEntry() {
  return "+++ כלשהוא +++"_he;
}

std::vector<std::string> RabbiPickerEntries(const std::vector<std::string>& names) {
  std::vector<std::string> entries(
      names.begin(), names.begin() + static_cast<std::ptrdiff_t>(
                                         std::min(names.size(), kMaxRabbiMenuEntries - 1)));
  entries.emplace_back(AnyRabbiEntry());
  return entries;
}

std::string_view ComplexQueryTitle() {
  return "שאילתה מורכבת"_he;
}

std::string QuickSettingPath(const std::string& dataDir, int n) {
  return dataDir + "/" + Format("ComplexQueryQuickSetting%d.cfg", n);
}

void ReadComplexQuerySettings(const std::string& path, ComplexQuerySettings& settings) {
  settings.Clear();
  ConfigFile file;
  file.Load(path);  // a missing file reads as defaults
  const int count = file.GetCount(kRavList, "size", static_cast<int>(kMaxComplexRabbis));
  for (int k = 0; k < count; ++k)
    settings.rabbis.push_back(file.GetString(kRavList, Format("RavName%d", k)));
  settings.star = file.GetInt(kGeneral, "m_star", "0") != 0;
  settings.withPairs = file.GetInt(kGeneral, "m_with_pairs", "1") != 0;
  settings.twice = file.GetInt(kGeneral, "m_double_proc", "0") != 0;
  settings.invert = file.GetInt(kGeneral, "m_invert_entire_result", "0") != 0;
  settings.rabbiHanded = file.GetInt(kGeneral, "InvertRav", "0") != 0;
  for (int k = 0; k < kComplexConditionCount; ++k) {
    const int state = file.GetInt(kStates, Format("state%d", k), "2");
    settings.states[static_cast<std::size_t>(k)] = state >= 0 && state <= 2 ? state : kStateAny;
  }
}

bool WriteComplexQuerySettings(const std::string& path, const ComplexQuerySettings& settings) {
  ConfigFile file;
  file.SetInt(kGeneral, "m_star", settings.star);
  file.SetInt(kGeneral, "m_with_pairs", settings.withPairs);
  file.SetInt(kGeneral, "m_double_proc", settings.twice);
  file.SetInt(kGeneral, "m_invert_entire_result", settings.invert);
  file.SetInt(kGeneral, "InvertRav", settings.rabbiHanded);
  const std::size_t count = std::min(settings.rabbis.size(), kMaxComplexRabbis);
  file.SetInt(kRavList, "size", static_cast<int>(count));
  for (std::size_t k = 0; k < count; ++k)
    file.SetString(kRavList, Format("RavName%zu", k), settings.rabbis[k]);
  for (int k = 0; k < kComplexConditionCount; ++k)
    file.SetInt(kStates, Format("state%d", k), settings.states[static_cast<std::size_t>(k)]);
  // ConfigFile writes a temporary beside the file and renames it over: a crash mid-write
  // never leaves half a settings file.
  return file.Write(path);
}

ComplexQueryResult RunComplexQuery(Dbase& db, std::string_view table,
                                   const ComplexQuerySettings& settings) {
  ComplexQueryResult out;
  const bool man = table == words::kManTable;
  if (!man && table != words::kWomanTable) {
    AskUser("", "internal error!");
    out.status = ComplexQueryStatus::WrongTable;
    return out;
  }
  const WaitCursor wait;
  PersonFlags flags;
  // A statement that fails has been told to the user; marking from what it did not read would
  // pass its missing persons off as the result (in the never-handed mode, everyone).
  const ReadResult read = ReadProposalFlags(db, man, flags);
  if (read == ReadResult::NoMemory) {
    AskUser("", "%s", std::string("בעיה בהקצאת זכרון!"_he).c_str());
    out.status = ComplexQueryStatus::NoMemory;
    return out;
  }
  if (read == ReadResult::Failed ||
      (!settings.rabbis.empty() && !ReadRabbiFlags(db, man, settings.rabbis, flags))) {
    out.status = ComplexQueryStatus::Failed;
    return out;
  }

  std::vector<int>& result = out.selected;
  if (settings.withPairs) {
    Query query;
    std::vector<std::string> row;
    if (db.Execute(Format("select rowid from %s", std::string(table).c_str()), &query) <= 0) {
      out.status = ComplexQueryStatus::Failed;
      return out;
    }
    while (query.Fetch(row) > 0) {
      const int p = ReadDecimal(row[0]);
      if (PassesFilter(flags.Get(p), settings)) result.push_back(p);
    }
    if (query.Failed()) {
      out.status = ComplexQueryStatus::Failed;
      return out;
    }
  }
  const uint8_t extra = (settings.star ? kFlagStar : 0) | (settings.twice ? kFlagTwice : 0);
  if (extra) {
    for (std::size_t p = 1; p < flags.Size(); ++p)
      if (flags.Get(static_cast<int>(p)) & extra) result.push_back(static_cast<int>(p));
  }
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());

  out.marked = MarkPersons(db, table, result, settings.invert);
  return out;
}

}  // namespace qv
