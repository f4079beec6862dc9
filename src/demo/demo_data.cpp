// Demonstration data for the matchmaking configuration: men, women, rabbis and proposals with
// Hebrew names and plausible values, written the way the record form writes them.
#include "demo/demo_data.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "demo/demo_words.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preferences.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/hebrew_calendar.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {
using namespace demo;

// The SQL value of a modtime set to when unless the row holds a later one; the scalar max() of
// the file's SQL is not the server's.
std::string LaterModtime(int64_t when) {
  return Format("case when modtime > %lld then modtime else %lld end", static_cast<long long>(when),
                static_cast<long long>(when));
}

// ---------------------------------------------------------------------------------------------
// A small generator of our own (splitmix64), so that a seed gives the same data with every
// compiler and standard library.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // lo..hi inclusive.
  int Range(int lo, int hi) {
    return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1));
  }
  bool Percent(int p) { return Range(0, 99) < p; }
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Next() % N];
  }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Next() % items.size()];
  }

 private:
  uint64_t state_;
};

template <std::size_t N>
std::string_view PickWeighted(Rng& rng, const std::array<Weighted, N>& items) {
  int total = 0;
  for (const Weighted& w : items) total += w.weight;
  int r = rng.Range(0, total - 1);
  for (const Weighted& w : items) {
    if (r < w.weight) return w.value;
    r -= w.weight;
  }
  return items[0].value;
}

// ---------------------------------------------------------------------------------------------
// Dates, as day numbers of the calendar.

class Dates {
 public:
  Dates() {
    const TodayDate& t = Today();
    todayDay_ = t.gregorianDay, todayMonth_ = t.gregorianMonth, todayYear_ = t.gregorianYear;
    today_ = HebrewCalendar::GregorianDayNumber(todayDay_, todayMonth_, todayYear_);
    epoch_ = HebrewCalendar::GregorianDayNumber(1, 1, 1970);
  }
  int64_t today() const { return today_; }
  // The day of a time in seconds since 1970.
  int64_t DayOf(int64_t seconds) const { return epoch_ + seconds / 86400; }

  // The stored date text of a day; exact texts are kept, as many persons share a day.
  const std::string& Text(int64_t day, bool inexact) {
    auto& cache = inexact ? inexact_ : exact_;
    auto it = cache.find(day);
    if (it != cache.end()) return it->second;
    const DayMonthYear g = HebrewCalendar::GregorianFromDayNumber(day);
    HebrewDate date;
    date.SetDate(g.day, g.month, g.year, false);
    return cache.emplace(day, StoredDateText(date, inexact)).first->second;
  }
  // The birth date of someone who is exactly `years` old today.
  int64_t YearsAgo(int years) const {
    int day = todayDay_;
    if (todayMonth_ == 2 && day == 29) day = 28;
    return HebrewCalendar::GregorianDayNumber(day, todayMonth_, todayYear_ - years);
  }
  // A birth date that makes someone `age` years old today.
  int64_t BirthDayOfAge(Rng& rng, int age) const { return YearsAgo(age) - rng.Range(0, 364); }
  // Seconds since 1970 at a moment of that day, between eight in the morning and ten at night,
  // but never after now.
  int64_t Seconds(Rng& rng, int64_t day) const {
    return NotLater((day - epoch_) * 86400 + rng.Range(8 * 3600, 22 * 3600 - 1));
  }
  int64_t NotLater(int64_t seconds) const { return std::min(seconds, now_); }
  // The day of a stored date text ("YYYY/MM/DD | ..."), 0 when it has none.
  static int64_t DayOfText(const std::string& text) {
    int y = 0, m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d/%d/%d", &y, &m, &d) != 3 ||
        !HebrewCalendar::IsValidGregorian(d, m, y))
      return 0;
    return HebrewCalendar::GregorianDayNumber(d, m, y);
  }

 private:
  int todayDay_ = 1, todayMonth_ = 1, todayYear_ = 2000;
  int64_t today_ = 0, epoch_ = 0;
  int64_t now_ = static_cast<int64_t>(std::time(nullptr));
  std::unordered_map<int64_t, std::string> exact_, inexact_;
};

// ---------------------------------------------------------------------------------------------
// Writes rows of one table as the record form inserts them: the form's fields (the shown,
// stored columns), texts encoded for storage in their masculine form between apostrophes,
// numbers bare or NULL.
class TableWriter {
 public:
  // known: the column names the caller can fill, in the order of its field numbers.
  bool Open(Dbase& db, const ConfigFile& config, std::string_view table, const std::string& creator,
            std::span<const std::string_view> known, std::string* error) {
    db_ = &db;
    if (FindTableSection(config, table).empty()) {
      *error = Format("the configuration declares no table '%s'", std::string(table).c_str());
      return false;
    }
    TableDef& def = def_;
    def.Read(config, table, false);
    std::string names;
    for (const ColumnDef& col : def.columns) {
      if (col.isVirtual || col.hidden != 0 || col.name == words::kGradeColumn ||
          col.name == def.sonFatherRowidColName || col.name == def.sonFather2RowidColName)
        continue;
      int field = -1, i = 0;
      for (std::string_view name : known) {
        if (name == col.name) field = i;
        ++i;
      }
      columns_.push_back({field, col.IsNumeric()});
      names += "," + col.name;
    }
    values_.assign(known.size(), std::string());
    prefix_ = Format("insert into %s(crtime,modtime,creator,star%s) values (", def.name.c_str(),
                     names.c_str());
    creator_ = creator;
    table_ = std::string(table);
    return true;
  }

  bool IsOpen() const { return db_ != nullptr; }
  // The definition of the table the rows go to.
  const TableDef& Def() const { return def_; }
  // The value of a field of the row being built; empty until set.
  std::string& operator[](int field) { return values_[field]; }

  bool Insert(int star, int64_t crtime, int64_t modtime, std::string* error) {
    sql_ = prefix_;
    sql_ += Format("%lld,%lld,'%s',%d", static_cast<long long>(crtime),
                   static_cast<long long>(modtime), creator_.c_str(), star);
    for (const Column& c : columns_) {
      const std::string empty;
      const std::string& value = c.field < 0 ? empty : values_[c.field];
      sql_ += ',';
      if (c.numeric) {
        sql_ += value.empty() ? std::string("NULL") : value;
      } else {
        sql_ += '\'';
        sql_ += FemaleToMale(EncodeForStorage(value));
        sql_ += '\'';
      }
    }
    sql_ += ");";
    for (std::string& v : values_) v.clear();
    if (db_->Execute(sql_, nullptr, false)) return true;
    *error = Format("adding a row to %s failed: %s", table_.c_str(), db_->LastError().c_str());
    return false;
  }

 private:
  struct Column {
    int field;  // -1: a column the generator does not fill
    bool numeric;
  };
  Dbase* db_ = nullptr;
  TableDef def_;
  std::vector<Column> columns_;
  std::vector<std::string> values_;
  std::string prefix_, creator_, table_, sql_;
};

// Person fields, in the order given to TableWriter::Open.
enum PersonField {
  kName,
  kFamily,
  kStatus,
  kAge,
  kHeight,
  kSpirit,
  kZerem,
  kEda,
  kEda2,
  kLineage,
  kConvert,
  kTshuvaAge,
  kChildWithHim,
  kId,
  kCity,
  kAddress,
  kStudy,
  kOccupation,
  kBeard,
  kHeadCovering,
  kSmoker,
  kPshara,
  kFather,
  kMother,
  kPhone,
  kPhone2,
  kEmail,
  kContactWith,
  kContactPhone,
  kRegDate,
  kReferrer,
  kAlarm,
  kRemarks,
  kPref,
};
constexpr auto kPersonColumns = std::to_array<std::string_view>({
    "Name",         "Family",  "Status",   "Age",        "Height",    "Spirit",       "Zerem",
    "Eda",          "Eda2",    "Lineage",  "Convert",    "TshuvaAge", "ChildWithHim", "Id",
    "City",         "Address", "Study",    "Occupation", "Beard",     "HeadCovering", "Smoker",
    "Pshara",       "Father",  "Mother",   "Phone",      "Phone2",    "Email",        "ContactWith",
    "ContactPhone", "RegDate", "Referrer", "Alarm",      "Remarks",   "Pref",
});

enum PairField {
  kManId,
  kWomanId,
  kPairStatus,
  kImportant,
  kHarav,
  kHandler,
  kZevetMeeting,
  kZevetDate,
  kReminder,
  kCreationTime,
  kNotes,
};
constexpr auto kPairColumns = std::to_array<std::string_view>({
    "ManId",
    "WomanId",
    "Status",
    "Important",
    "Harav",
    "Handler",
    "ZevetMeeting",
    "ZevetDate",
    "Reminder",
    "CreationTime",
    "Notes",
});

enum RabbiField {
  kRabbiName,
  kRabbiCity,
  kCommunity,
  kRabbiPhone,
  kRabbiPhone2,
  kRabbiEmail,
  kRabbiNotes
};
constexpr auto kRabbiColumns = std::to_array<std::string_view>({
    "Name",
    "City",
    "Community",
    "Phone",
    "Phone2",
    "Email",
    "Notes",
});

std::string Digits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng.Range(0, 9));
  return s;
}
std::string LandLine(Rng& rng) {
  constexpr std::array kAreas = {"02", "03", "04", "08", "09"};
  return std::string(rng.Pick(kAreas)) + "-" + std::to_string(rng.Range(5, 9)) + Digits(rng, 6);
}
std::string Mobile(Rng& rng) {
  constexpr std::array kPrefixes = {"050", "052", "053", "054", "055", "058"};
  return std::string(rng.Pick(kPrefixes)) + "-" + std::to_string(rng.Range(2, 9)) + Digits(rng, 6);
}
std::string Email(Rng& rng, const Family& family) {
  return std::string(family.latin) + std::to_string(rng.Range(10, 999)) + "@" +
         rng.Pick(kMailHosts);
}

// A nine-digit identity number with its check digit; distinct serials give distinct numbers.
std::string IdentityNumber(uint32_t serial) {
  const uint32_t body =
      static_cast<uint32_t>((uint64_t{serial} * 1046527u + 20000003u) % 100000000u);
  std::string digits = Format("%08u", body);
  int sum = 0;
  for (int i = 0; i < 8; ++i) {
    int d = (digits[i] - '0') * (i % 2 == 0 ? 1 : 2);
    sum += d > 9 ? d - 9 : d;
  }
  digits += static_cast<char>('0' + (10 - sum % 10) % 10);
  return digits;
}

// Appends the group of one list column of the person's table, every value the column offers
// graded by level (a value it does not name stays neutral). A column the table does not offer
// for wishes gets no group.
template <typename LevelOf>
void AddWishGroup(PreferenceSet& set, const TableDef& table, std::string_view column,
                  LevelOf levelOf) {
  const ColumnDef* c = table.FindColumn(column);
  if (!c || !IsPreferenceColumn(table, *c)) return;
  std::vector<PreferenceOption> options;
  for (std::string& value : PreferenceOptionNames(*c, nullptr)) {
    const int level = levelOf(std::string_view(value));
    options.push_back({std::move(value), level});
  }
  AddPreferenceGroup(set, column, options);
}

// A tolerance as the wishes editor keeps it: -1 (none typed, the default applies) or a few.
int Tolerance(Rng& rng, int most) {
  return rng.Percent(50) ? -1 : rng.Range(0, most);
}

// The plausible wishes of a person about a partner, as the wishes editor stores them: remarks,
// the ranges of height and age, sometimes of years since repentance and of children, and grades
// for the values of the list columns. A kohen rules out a divorced woman and a convert; a woman
// he may not marry rules out a kohen.
std::string PreferenceText(Rng& rng, Dates& dates, const TableDef& table, bool woman, int age,
                           int height, std::string_view status, std::string_view spirit,
                           std::string_view eda, bool kohen, bool forbiddenToKohen) {
  PreferenceSet set;
  set.AddText(words::kPsharaRange,
              rng.Percent(35) ? (woman ? rng.Pick(kWomanWishRemarks) : rng.Pick(kManWishRemarks))
                              : std::string_view());
  const int low = woman ? height + rng.Range(-2, 6) : 150 + rng.Range(0, 8);
  const int high = woman ? low + rng.Range(15, 25) : std::max(low + 5, height - rng.Range(0, 6));
  set.AddRange(words::kHeightRange, std::to_string(low), std::to_string(high), Tolerance(rng, 3),
               Tolerance(rng, 3));
  // An age bound is kept as the birth date of someone of that age today: the oldest first.
  const int minAge = std::max(18, woman ? age - rng.Range(0, 2) : age - rng.Range(5, 9));
  const int maxAge = woman ? age + rng.Range(4, 9) : age + rng.Range(0, 2);
  set.AddRange(words::kAgeRange, dates.Text(dates.YearsAgo(maxAge), false),
               dates.Text(dates.YearsAgo(minAge), false), Tolerance(rng, 2), Tolerance(rng, 2));
  const bool single = status == "רווק"_he;
  const bool haredi = spirit == "חרדי"_he;
  if (rng.Percent(haredi ? 30 : 10)) {
    // Years since repentance: from birth (a date a century ago), or at least a few years.
    const int years = rng.Percent(50) ? 100 : rng.Range(2, 8);
    set.AddRange(words::kTshuvaAgeRange, "", dates.Text(dates.YearsAgo(years), false), 0,
                 years == 100 ? -1 : Tolerance(rng, 1));
  }
  if (!single && rng.Percent(50))
    set.AddRange(words::kChildWithHimRange, "", std::to_string(rng.Range(0, 4)), -1, -1);

  const int divorced = kohen ? 1 : single ? rng.Range(1, 2) : 4;
  AddWishGroup(set, table, words::kStatusColumn, [&](std::string_view v) {
    return v == "רווק"_he    ? (single ? 4 : 0)
           : v == kDivorced  ? divorced
           : v == "אלמן"_he  ? (single ? 1 : 3)
           : v == kSeparated ? (single ? 1 : 2)
                             : 0;
  });
  if (rng.Percent(70)) {
    AddWishGroup(set, table, "Spirit", [&](std::string_view v) {
      return v == spirit ? 4 : rng.Percent(40) ? 0 : rng.Percent(60) ? 1 : 2;
    });
  }
  if (rng.Percent(25)) {
    // Some want their own communities only: everything else is blocked.
    const std::string_view also = PickWeighted(rng, kEdot);
    const int rest = rng.Percent(30) ? 1 : 0;
    AddWishGroup(set, table, words::kEdaColumn, [&](std::string_view v) {
      return v == eda || v == also ? 3 : v == kRestOption ? rest : 0;
    });
  }
  if (rng.Percent(30)) {
    const int sometimes = rng.Percent(50) ? 2 : 0;
    AddWishGroup(set, table, "Smoker", [&](std::string_view v) {
      return v == kYes ? 1 : v == "לעיתים"_he ? sometimes : 0;
    });
  }
  if (forbiddenToKohen)
    AddWishGroup(set, table, "Lineage", [](std::string_view v) { return v == kKohen ? 1 : 0; });
  if (kohen)
    AddWishGroup(set, table, "Convert", [](std::string_view v) { return v == kYes ? 1 : 0; });
  return set.Serialize();
}

bool AddPersons(TableWriter& out, Rng& rng, Dates& dates, bool woman, int count,
                uint32_t serialBase, std::string* error) {
  for (int i = 0; i < count; ++i) {
    const std::string_view status = PickWeighted(rng, kStatuses);
    const bool single = status == "רווק"_he;
    const int age = single ? rng.Range(19, 22) + rng.Range(0, 6) + rng.Range(0, 6)
                           : rng.Range(26, 40) + rng.Range(0, 15);
    const int height = woman ? 150 + rng.Range(0, 10) + rng.Range(0, 10) + rng.Range(0, 8)
                             : 162 + rng.Range(0, 10) + rng.Range(0, 10) + rng.Range(0, 10);
    const std::string_view spirit = PickWeighted(rng, kSpirits);
    const bool haredi = spirit == "חרדי"_he, dati = spirit == "דתי"_he;
    const Family& family = rng.Pick(kFamilies);

    out[kName] = woman ? rng.Pick(kFemaleNames) : rng.Pick(kMaleNames);
    out[kFamily] = family.hebrew;
    out[kStatus] = status;
    const int64_t born = dates.BirthDayOfAge(rng, age);
    out[kAge] = dates.Text(born, rng.Percent(5));
    out[kHeight] = std::to_string(height);
    out[kSpirit] = spirit;
    out[kZerem] = haredi ? PickWeighted(rng, kZeremHaredi)
                  : dati ? PickWeighted(rng, kZeremDati)
                         : PickWeighted(rng, kZeremMasorti);
    const std::string_view eda = PickWeighted(rng, kEdot);
    out[kEda] = eda;
    if (rng.Percent(15)) out[kEda2] = PickWeighted(rng, kEdot);
    // Converts are few, and never of a kohen's or a levi's line; the families named after the
    // lines mostly belong to them.
    const bool convert = rng.Percent(2);
    std::string_view lineage = convert ? kIsrael : PickWeighted(rng, kLineages);
    if (!convert && family.latin == "cohen" && rng.Percent(90)) lineage = kKohen;
    if (!convert && family.latin == "levi" && rng.Percent(90)) lineage = kLevi;
    out[kLineage] = lineage;
    out[kConvert] = convert ? kYes : kNo;
    // Those born religious are "from birth": a date long enough ago to read as such.
    // The others returned (or converted) as teenagers or adults, at least a year ago.
    const int64_t returnedFrom = born + 14 * 365, returnedTo = dates.today() - 365;
    out[kTshuvaAge] =
        (!convert && (rng.Percent(85) || (haredi && rng.Percent(70)))) || returnedFrom > returnedTo
            ? dates.Text(HebrewCalendar::GregorianDayNumber(1, 1, 1900), false)
            : dates.Text(returnedFrom + rng.Range(0, static_cast<int>(returnedTo - returnedFrom)),
                         false);
    out[kChildWithHim] = single ? "0" : std::to_string(rng.Range(0, 2) + rng.Range(0, 2));
    out[kId] = IdentityNumber(serialBase + static_cast<uint32_t>(i));
    out[kCity] = PickWeighted(rng, kCities);
    out[kAddress] = std::string(rng.Pick(kStreets)) + " " + std::to_string(rng.Range(1, 120)) +
                    (rng.Percent(30) ? "/" + std::to_string(rng.Range(1, 24)) : std::string());
    if (woman)
      out[kStudy] = haredi ? rng.Pick(kSeminars)
                    : dati ? rng.Pick(kSeminarsDati)
                           : rng.Pick(kColleges);
    else
      out[kStudy] = haredi ? rng.Pick(kYeshivot)
                    : dati ? rng.Pick(kYeshivotDati)
                           : rng.Pick(kColleges);
    out[kOccupation] = woman    ? rng.Pick(kFemaleJobs)
                       : haredi ? rng.Pick(kMaleJobsHaredi)
                                : rng.Pick(kMaleJobs);
    if (woman)
      out[kHeadCovering] = haredi ? PickWeighted(rng, kHeadHaredi) : PickWeighted(rng, kHeadOther);
    else
      out[kBeard] = haredi ? PickWeighted(rng, kBeardHaredi) : PickWeighted(rng, kBeardOther);
    out[kSmoker] = PickWeighted(rng, kSmoking);
    if (rng.Percent(20)) out[kPshara] = woman ? rng.Pick(kFemalePshara) : rng.Pick(kMalePshara);
    out[kFather] = rng.Pick(kMaleNames);
    out[kMother] = rng.Pick(kFemaleNames);
    out[kPhone] = LandLine(rng);
    out[kPhone2] = Mobile(rng);
    if (rng.Percent(35)) out[kEmail] = Email(rng, family);
    if (rng.Percent(70)) {
      out[kContactWith] = rng.Percent(15)
                              ? std::string("הרב "_he) + std::string(rng.Pick(kFamilies).hebrew)
                              : std::string(rng.Pick(kContacts));
      out[kContactPhone] = Mobile(rng);
    }
    // Registered within the last three years, as an adult.
    const int64_t registeredFrom =
        std::min(std::max(dates.today() - 3 * 365, born + 18 * 365), dates.today() - 1);
    const int64_t registered =
        registeredFrom + rng.Range(0, static_cast<int>(dates.today() - 1 - registeredFrom));
    out[kRegDate] = dates.Text(registered, false);
    if (rng.Percent(25))
      out[kReferrer] = rng.Percent(40)
                           ? std::string("הרב "_he) + std::string(rng.Pick(kMaleNames)) + " " +
                                 std::string(rng.Pick(kFamilies).hebrew)
                           : std::string(rng.Pick(kReferrers));
    if (rng.Percent(4)) out[kAlarm] = dates.Text(dates.today() + rng.Range(-30, 60), false);
    if (rng.Percent(25)) out[kRemarks] = woman ? rng.Pick(kFemaleRemarks) : rng.Pick(kMaleRemarks);
    if (rng.Percent(85))
      out[kPref] =
          PreferenceText(rng, dates, out.Def(), woman, age, height, status, spirit, eda,
                         !woman && lineage == kKohen, woman && (status == kDivorced || convert));

    const int star = rng.Percent(96) ? 0 : rng.Percent(75) ? 1 : 2;
    const int64_t crtime = dates.Seconds(rng, registered);
    const int64_t modtime =
        dates.NotLater(rng.Percent(30) ? crtime + rng.Range(60, 86400 * 30) : crtime);
    if (!out.Insert(star, crtime, modtime, error)) return false;
  }
  return true;
}

bool AddRabbis(TableWriter& out, Rng& rng, Dates& dates, int count, std::vector<std::string>& names,
               std::string* error) {
  std::unordered_set<std::string> taken(names.begin(), names.end());
  for (int i = 0; i < count; ++i) {
    const bool rebbetzin = rng.Percent(15);
    const std::string_view city = PickWeighted(rng, kCities);
    std::string name;
    for (int attempt = 0; attempt < 20 && (name.empty() || taken.count(name)); ++attempt)
      name = std::string(rebbetzin ? "הרבנית "_he : "הרב "_he) +
             std::string(rebbetzin ? rng.Pick(kFemaleNames) : rng.Pick(kMaleNames)) + " " +
             std::string(rng.Pick(kFamilies).hebrew);
    for (int n = 2; taken.count(name); ++n) name += Format(" %d", n);
    taken.insert(name);
    names.push_back(name);
    out[kRabbiName] = name;
    out[kRabbiCity] = city;
    out[kCommunity] = rng.Pick(kRabbiCommunities);
    out[kRabbiPhone] = LandLine(rng);
    out[kRabbiPhone2] = Mobile(rng);
    if (rng.Percent(40))
      out[kRabbiEmail] = Format("rav%d@", rng.Range(100, 999)) + rng.Pick(kMailHosts);
    if (rng.Percent(20))
      out[kRabbiNotes] =
          rebbetzin ? "מקבלת הצעות בימים א' וג' בערב"_he : "מקבל הצעות בימים א' וג' בערב"_he;
    const int64_t added = dates.Seconds(rng, dates.today() - rng.Range(30, 3 * 365));  // past
    if (!out.Insert(0, added, added, error)) return false;
  }
  return true;
}

struct Candidate {
  int id;
  int64_t registered;  // the day the person's row was made; no proposal comes before it
  int64_t born;        // day of birth, 0 when unknown
  std::string spirit;
  bool kohen;             // a man of a kohen's line
  bool forbiddenToKohen;  // a divorced woman or a convert
};

// The persons of a table free to marry (birth date, religious way, line, status and conversion
// when it keeps them).
std::vector<Candidate> UnmarriedPersons(Dbase& db, const ConfigFile& config, Dates& dates,
                                        const char* table) {
  std::vector<Candidate> persons;
  TableDef def;
  def.Read(config, table, false);
  auto column = [&](const char* name) { return def.FindColumn(name) ? name : "''"; };
  Query query;
  // In the order of their rows, which the server keeps only when asked: a seed makes the same
  // proposals on either database.
  if (db.Execute(
          Format("select rowid, Status, crtime, %s, %s, %s, %s from %s order by rowid",
                 column("Age"), column("Spirit"), column("Lineage"), column("Convert"), table),
          &query, false) <= 0)
    return persons;
  const std::string kohen = EncodeForStorage(kKohen), yes = EncodeForStorage(kYes);
  std::vector<std::string> row;
  while (query.Fetch(row) > 0) {
    if (row.size() < 7) continue;
    const std::string status = FemaleToMale(row[1]);
    if (status == kMarried || status == kSeparated) continue;
    persons.push_back({std::atoi(row[0].c_str()),
                       std::min(dates.today(), dates.DayOf(std::atoll(row[2].c_str()))),
                       Dates::DayOfText(row[3]), row[4], row[5] == kohen,
                       status == kDivorced || row[6] == yes});
  }
  return persons;
}

std::vector<std::string> ColumnValues(Dbase& db, const std::string& sql) {
  std::vector<std::string> values;
  Query query;
  if (db.Execute(sql, &query, false) <= 0) return values;
  std::vector<std::string> row;
  while (query.Fetch(row) > 0) values.push_back(DecodeForDisplay(row[0], true));
  return values;
}

bool AddPairs(Dbase& db, const ConfigFile& config, TableWriter& out, Rng& rng, Dates& dates,
              int count, const std::vector<std::string>& rabbis, DemoCounts& counts,
              std::string* error) {
  std::vector<Candidate> men = UnmarriedPersons(db, config, dates, "man");
  std::vector<Candidate> women = UnmarriedPersons(db, config, dates, "woman");
  if (men.empty() || women.empty()) {
    *error = "proposals need at least one unmarried man and one unmarried woman";
    return false;
  }
  std::unordered_set<uint64_t> existing;
  auto key = [](int man, int woman) { return (uint64_t(uint32_t(man)) << 32) | uint32_t(woman); };
  {
    Query query;
    std::vector<std::string> row;
    if (db.Execute("select ManId, WomanId from pairs", &query, false) > 0)
      while (query.Fetch(row) > 0)
        existing.insert(key(std::atoi(row[0].c_str()), std::atoi(row[1].c_str())));
  }
  // (rowid, time of the engagement) of the persons who got engaged.
  std::vector<std::pair<int, int64_t>> engagedMen, engagedWomen;
  // The staff meets once a week; meeting 1 was three years ago.
  const int64_t firstMeeting = dates.today() - 3 * 364;

  // Proposals are made in the order of their days, over the last two years, so that nobody is
  // proposed to after an engagement. A matchmaker proposes a woman up to eight years younger or
  // three years older than the man, mostly of his religious way; what cannot be matched so is
  // matched more loosely rather than not at all, but never against a kohen's marriage law.
  const int64_t firstDay = dates.today() - 2 * 365;
  std::unordered_set<int> busyMen, busyWomen;  // meeting or being looked into
  struct Handled {
    int64_t rowid;
    int man, woman;
  };
  std::vector<Handled> handled;  // the proposals made here that are still being handled
  const auto matches = [](const Candidate& man, const Candidate& woman, int strictness) {
    if (man.kohen && woman.forbiddenToKohen) return false;  // never, however loosely
    if (strictness >= 1 && man.born && woman.born &&
        (woman.born < man.born - 3 * 365 || woman.born > man.born + 8 * 365))
      return false;
    return strictness < 2 || man.spirit == woman.spirit;
  };
  for (int made = 0, tries = 0; made < count && tries < 3 * count && !men.empty() && !women.empty();
       ++tries) {
    const int64_t created = std::min(
        dates.today(), firstDay + static_cast<int64_t>(made) * (dates.today() - firstDay) / count +
                           rng.Range(0, 1));
    std::size_t m = 0, w = 0;
    bool found = false;
    for (int attempt = 0; attempt < 30 && !found; ++attempt) {
      m = rng.Next() % men.size();
      found = men[m].registered <= created;
    }
    const int strictest = rng.Percent(85) ? 2 : 1;
    for (int attempt = 0; attempt < 150 && found; ++attempt) {
      w = rng.Next() % women.size();
      const int strictness = attempt < 80 ? strictest : attempt < 120 ? 1 : 0;
      if (women[w].registered <= created && !existing.count(key(men[m].id, women[w].id)) &&
          matches(men[m], women[w], strictness))
        break;
      if (attempt == 149) found = false;
    }
    if (!found) continue;  // nobody fits on this day; every pair left may be taken
    existing.insert(key(men[m].id, women[w].id));

    std::string_view status = PickWeighted(rng, kPairStatuses);
    int statusIndex = 0;
    while (kPairStatuses[statusIndex].value != status) ++statusIndex;
    // One proposal at a time is looked into or met about; the others wait.
    const bool processing = statusIndex >= kFirstProcessingStatus && statusIndex < kActiveStatuses;
    if (processing && (busyMen.count(men[m].id) || busyWomen.count(women[w].id))) {
      statusIndex = 0;
      status = kPairStatuses[0].value;
    } else if (processing) {
      busyMen.insert(men[m].id);
      busyWomen.insert(women[w].id);
    }
    const bool engaged = status == kEngaged;
    const bool active = statusIndex < kActiveStatuses;
    out[kManId] = std::to_string(men[m].id);
    out[kWomanId] = std::to_string(women[w].id);
    out[kPairStatus] = status;
    out[kImportant] = active ? (rng.Percent(75) ? "לטיפול"_he : "המתנה"_he)
                      : engaged || rng.Percent(85) ? "ארכיון"_he
                                                   : "מחוק"_he;
    out[kCreationTime] = dates.Text(created, false);
    if (statusIndex > 0 && !rabbis.empty() && rng.Percent(35)) out[kHarav] = rng.Pick(rabbis);
    out[kHandler] = rng.Pick(kHandlers);
    // The first meeting of the staff since the proposal was made, or a later one.
    const int64_t first = std::max<int64_t>(0, (created - firstMeeting + 6) / 7);
    const int64_t last = (dates.today() - firstMeeting) / 7;
    if (statusIndex > 0 && first <= last && rng.Percent(40)) {
      const int64_t meeting = first + rng.Range(0, static_cast<int>(last - first));
      out[kZevetMeeting] = std::to_string(meeting + 1);
      out[kZevetDate] = dates.Text(firstMeeting + meeting * 7, false);
    }
    if (active && rng.Percent(8))
      out[kReminder] = dates.Text(dates.today() + rng.Range(-20, 40), false);
    if (rng.Percent(20)) out[kNotes] = rng.Pick(kPairNotes);

    const int star = rng.Percent(96) ? 0 : rng.Percent(75) ? 1 : 2;
    const int64_t crtime = dates.Seconds(rng, created);
    const int64_t modtime =
        dates.NotLater(crtime + (active ? rng.Range(0, 86400 * 20) : rng.Range(86400, 86400 * 60)));
    if (!out.Insert(star, crtime, modtime, error)) return false;
    if (active) handled.push_back({db.LastInsertRowid(), men[m].id, women[w].id});
    ++counts.pairs;
    ++made;

    if (engaged) {
      // An engagement takes both out of the pool of candidates.
      engagedMen.emplace_back(men[m].id, modtime);
      engagedWomen.emplace_back(women[w].id, modtime);
      men[m] = men.back(), men.pop_back();
      women[w] = women.back(), women.pop_back();
      ++counts.engaged;
    }
  }

  // The engaged are married now, as the matchmaker marks them, and their other proposals that
  // were still handled go to the archive.
  const std::string archive = EncodeForStorage("ארכיון"_he);
  const std::unordered_map<int, int64_t> manEngaged(engagedMen.begin(), engagedMen.end()),
      womanEngaged(engagedWomen.begin(), engagedWomen.end());
  for (const Handled& h : handled) {
    const auto man = manEngaged.find(h.man), woman = womanEngaged.find(h.woman);
    if (man == manEngaged.end() && woman == womanEngaged.end()) continue;
    const int64_t when = std::max(man == manEngaged.end() ? 0 : man->second,
                                  woman == womanEngaged.end() ? 0 : woman->second);
    if (!db.Execute(
            Format("update pairs set Important='%s', modtime=%s where rowid=%lld;", archive.c_str(),
                   LaterModtime(when).c_str(), static_cast<long long>(h.rowid)),
            nullptr, false)) {
      *error = Format("archiving proposal %lld failed: %s", static_cast<long long>(h.rowid),
                      db.LastError().c_str());
      return false;
    }
  }
  const std::string married = EncodeForStorage(kMarried);
  for (const auto& [table, ids] :
       {std::pair{"man", &engagedMen}, std::pair{"woman", &engagedWomen}})
    for (const auto& [id, when] : *ids)
      if (!db.Execute(Format("update %s set Status='%s', modtime=%s where rowid=%d;", table,
                             married.c_str(), LaterModtime(when).c_str(), id),
                      nullptr, false)) {
        *error = Format("marking %s %d as married failed: %s", table, id, db.LastError().c_str());
        return false;
      }
  return true;
}

}  // namespace

bool FillDemoData(Dbase& db, const ConfigFile& config, const std::string& creator,
                  const DemoOptions& options, std::string* error, DemoCounts* countsOut) {
  std::string scratch;
  if (!error) error = &scratch;
  DemoCounts counts;
  if (countsOut) *countsOut = counts;
  if (!db.IsOpen()) {
    *error = "the database is not open";
    return false;
  }
  TableWriter men, women, pairs, rabbis;
  if ((options.men > 0 && !men.Open(db, config, "man", creator, kPersonColumns, error)) ||
      (options.women > 0 && !women.Open(db, config, "woman", creator, kPersonColumns, error)) ||
      (options.rabbis > 0 && !rabbis.Open(db, config, "rabanim", creator, kRabbiColumns, error)) ||
      (options.pairs > 0 && !pairs.Open(db, config, "pairs", creator, kPairColumns, error)))
    return false;

  // What is read here holds until the commit: another program that writes meanwhile waits for
  // this one, and its rows come after this run's.
  if (!db.Execute(kBeginWrite, nullptr, false)) {
    *error = "cannot begin a transaction: " + db.LastError();
    return false;
  }
  Rng rng(options.seed);
  Dates dates;
  // Identity numbers go on from the persons already there, so that they stay distinct.
  const uint32_t serialBase =
      static_cast<uint32_t>((options.men > 0 ? CountRows(db, "man", "") : 0) +
                            (options.women > 0 ? CountRows(db, "woman", "") : 0));

  // The rows of this run are those above the last rowid of each table now (rowids only grow),
  // up to the last one when it is done.
  struct Added {
    const TableWriter& writer;
    const char* table;
    int* count;
    int lastRowid = 0, endRowid = 0;
  } added[] = {{men, "man", &counts.men},
               {women, "woman", &counts.women},
               {rabbis, "rabanim", &counts.rabbis},
               {pairs, "pairs", &counts.pairs}};
  const auto maxRowid = [&](const char* table) {
    return QueryFirstInt(db, Format("select ifnull(max(rowid),0) from %s", table));
  };
  for (Added& a : added)
    if (a.writer.IsOpen()) a.lastRowid = maxRowid(a.table);
  bool ok = true;
  std::vector<std::string> rabbiNames;
  if (options.rabbis > 0) ok = AddRabbis(rabbis, rng, dates, options.rabbis, rabbiNames, error);
  if (ok && options.men > 0)
    ok = AddPersons(men, rng, dates, false, options.men, serialBase, error);
  if (ok && options.women > 0) {
    ok = AddPersons(women, rng, dates, true, options.women,
                    serialBase + static_cast<uint32_t>(std::max(options.men, 0)), error);
  }
  DemoCounts written;
  if (ok && options.pairs > 0) {
    // Proposals may go to any rabbi of the table, old ones included.
    rabbiNames = ColumnValues(db, "select Name from rabanim order by rowid");
    ok = AddPairs(db, config, pairs, rng, dates, options.pairs, rabbiNames, written, error);
  }
  for (Added& a : added)
    if (a.writer.IsOpen()) a.endRowid = maxRowid(a.table);
  // What was written stays, also after a failure of one statement. But SQLite itself may have
  // rolled the whole transaction back (a full disk), and a commit that fails keeps nothing: a
  // transaction it leaves open is ended here, as closing the database would end it.
  if (!db.Execute("commit transaction", nullptr, false)) {
    if (ok) *error = "cannot commit: " + db.LastError();
    ok = false;
    if (db.InTransaction()) db.Execute("rollback transaction", nullptr, false);
  }
  // So the counts are what the database kept, not what was sent to it, nor what another
  // program added since.
  const auto ours = [](const Added& a) {
    return Format("rowid > %d and rowid <= %d", a.lastRowid, a.endRowid);
  };
  for (const Added& a : added)
    if (a.writer.IsOpen()) *a.count = CountRows(db, a.table, ours(a));
  if (pairs.IsOpen())
    counts.engaged = CountRows(
        db, "pairs",
        ours(added[3]) + Format(" and Status = '%s'", EncodeForStorage(kEngaged).c_str()));
  if (countsOut) *countsOut = counts;
  return ok;
}

}  // namespace qv
