// Grading of candidates against wishes, the recommendation pass and the marks of fit.
#include "matchmaking/recommendation.h"

#include <algorithm>
#include <cassert>
#include <map>
#include <unordered_map>

#include "foundation/column_names.h"
#include "foundation/dbase.h"
#include "foundation/sql_dialect.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// Weight of each level in a group's grade; the blocked level never weighs, it rules out.
constexpr int kLevelWeights[] = {1, 0, 0, 2, 3};

int LevelWeight(int level) {
  // Only levels 0 to 4 are ever written; any other weighs as little as a reservation.
  return level >= 0 && level < 5 ? kLevelWeights[level] : 0;
}

constexpr std::string_view kMarkColours[] = {"193,220,241", "228,57,57", "230,182,182",
                                             "249,204,56", "80,179,55"};

// Whole years from the date text (year at 0, month at 5, day at 8) to Today; 0 for a text that
// is no date.
int AgeOfDateText(std::string_view text) {
  if (text.size() < 10 || text[0] < '0' || text[0] > '9') return 0;
  const int year = ReadDecimal(text);
  const int month = ReadDecimal(text.substr(5));
  const int day = ReadDecimal(text.substr(8));
  const TodayDate& today = Today();
  int age = today.gregorianYear - year;
  if (today.gregorianMonth < month || (today.gregorianMonth == month && today.gregorianDay < day))
    --age;
  return age;
}

int Tolerance(int given, int fallback) {
  return given == -1 ? fallback : given;
}

// 0 inside [low, high], 1 beyond the tolerances, 2 between.
int Within(long long v, long long low, long long high, long long lowTolerance,
           long long highTolerance) {
  if (low <= v && v <= high) return 0;
  if (v < low - lowTolerance || v > high + highTolerance) return 1;
  return 2;
}

// The form a value takes to be compared with an option name: what the set made of the option
// when it was added. Most values already have it; the others are converted into scratch.
std::string_view ComparableValue(const std::string& value, std::string& scratch) {
  if (value.size() <= kPreferenceTextMax && value.find(';') == std::string::npos &&
      (value.empty() || value[0] != '$'))
    return value;
  scratch = PreferenceFieldText(value);
  return scratch;
}

// The score of items; valueOf(index, item) gives the value the item grades, or nullptr when
// the graded person has no column of that name.
template <class ValueOf>
int ScoreItems(const std::vector<PreferenceItem>& items, const ValueOf& valueOf,
               const RecommendationSettings& settings) {
  int graded = 0;
  long long total = 0;
  std::string scratch;
  const std::size_t n = items.size();
  for (std::size_t i = 0; i < n; ++i) {
    const PreferenceItem& item = items[i];
    if (item.kind == PreferenceKind::Option) continue;  // read with their group header
    const std::string* value = valueOf(i, item);
    if (!value) continue;
    if (settings.ignoreDisableOnEmptyField && value->empty()) continue;
    if (item.kind == PreferenceKind::Range) {
      const int r = RangeCheck(item.name, *value, item.text1, item.text2, item.number1,
                               item.number2, settings.tolerances);
      if (r == 1) return kRuledOut;
      if (r == 2) {
        ++graded;
      } else if (r == 0) {
        ++graded;
        total += kBestGrade;
      }
      continue;
    }
    const std::string_view v = ComparableValue(*value, scratch);
    int maxW = 0, minW = INT_MAX, matchW = -1, restW = -1;
    for (std::size_t j = i + 1; j < n && items[j].kind == PreferenceKind::Option; ++j) {
      const PreferenceItem& option = items[j];
      const bool isRest = option.name == kRestOption;
      if (option.level == kLevelBlocked) {
        if (option.name == v) return kRuledOut;
        if (isRest) restW = -2;
        continue;
      }
      const int w = LevelWeight(option.level);
      maxW = std::max(maxW, w);
      minW = std::min(minW, w);
      if (option.name == v) matchW = w;
      if (isRest) restW = w;
    }
    ++graded;
    if (minW == INT_MAX) {
      total += kBestGrade;
    } else if (matchW == -1) {
      if (restW == -2) return kRuledOut;
      if (maxW == minW || restW == -1)
        total += kBestGrade;
      else
        total += (restW - minW) * kBestGrade / (maxW - minW);
    } else {
      total += maxW == minW ? kBestGrade : (matchW - minW) * kBestGrade / (maxW - minW);
    }
  }
  return graded == 0 ? kBestGrade : static_cast<int>(total / graded);
}

bool IsMarried(std::string_view status) {
  return status == words::kMarriedStatus || status == words::kMarriedFemaleStatus;
}

// The position of the table's wishes column among names; -1 when there is none.
int PreferenceColumnIndex(const TableDef& table, const std::vector<std::string>& names) {
  const ColumnDef* wishes = WishesColumn(table);
  int found = -1;
  for (std::size_t k = 0; wishes && k < names.size(); ++k)
    if (EqualsNoCase(names[k], wishes->name)) found = static_cast<int>(k);
  return found;
}

// Hash and equality of names that differ only in the case of their Latin letters.
struct NoCaseHash {
  std::size_t operator()(std::string_view name) const {
    std::size_t h = 1469598103934665603ull;
    for (const char c : name)
      h = (h ^ static_cast<unsigned char>(ToLowerAscii(c))) * 1099511628211ull;
    return h;
  }
};
struct NoCaseEqual {
  bool operator()(std::string_view a, std::string_view b) const { return EqualsNoCase(a, b); }
};

// Sends "commit transaction" however the pass ends, once the transaction began.
struct TransactionScope {
  explicit TransactionScope(Dbase& db) : db(db), began(db.Execute(kBeginWrite) != 0) {}
  ~TransactionScope() {
    if (began) db.Execute("commit transaction");
  }
  Dbase& db;
  const bool began;
};

// Whether the one-way notice was shown in this run: it is told once, the first time F10 asks.
bool oneWayNoticeShown = false;

}  // namespace

int RangeCheck(std::string_view name, std::string_view value, std::string_view text1,
               std::string_view text2, int number1, int number2,
               const PreferenceTolerances& tolerances) {
  const bool height = name == words::kHeightRange;
  const bool children = name == words::kChildWithHimRange;
  const bool age = name == words::kAgeRange;
  const bool tshuvaAge = name == words::kTshuvaAgeRange;
  if (!height && !children && !age && !tshuvaAge) return -1;
  if (value.empty()) return 1;
  if (height || children) {
    const long long from = text1.empty() ? 0 : ReadDecimal(text1);
    const long long to = text2.empty() ? 999999 : ReadDecimal(text2);
    const long long v = ReadDecimal(value);
    if (children) return from <= v && v <= to ? 0 : 1;
    return Within(v, from, to, Tolerance(number1, tolerances.heightFrom),
                  Tolerance(number2, tolerances.heightTo));
  }
  // The bounds are birth dates: the later one (text2) gives the lower age.
  const long long low = AgeOfDateText(text2);
  const long long high = text1.empty() ? 2000000000LL : AgeOfDateText(text1);
  const int lowTolerance = Tolerance(number2, age ? tolerances.ageFrom : tolerances.tshuvaAgeFrom);
  const int highTolerance = Tolerance(number1, age ? tolerances.ageTo : tolerances.tshuvaAgeTo);
  return Within(AgeOfDateText(value), low, high, lowTolerance, highTolerance);
}

int PreferenceScore(const PreferenceSet& set, const std::vector<std::string>& names,
                    const std::vector<std::string>& values,
                    const RecommendationSettings& settings) {
  assert(names.size() <= values.size());
  return ScoreItems(
      set.Items(),
      [&](std::size_t, const PreferenceItem& item) -> const std::string* {
        const int k = ColumnIndex(names, item.name);
        return k < 0 ? nullptr : &values[static_cast<std::size_t>(k)];
      },
      settings);
}

RecommendationResult RecommendationPass(Dbase& db, const ConfigFile& config, std::string_view table,
                                        int rowid, const RecommendationSettings& settings) {
  WaitCursor wait;
  TableDef person;
  person.Read(config, table, false);
  const std::string& candidates = person.preferancePairTableName;
  if (candidates.empty()) return RecommendationResult::Stopped;

  bool oneWay = settings.oneDirectional;
  if (UI().IsKeyDown(Key::F10)) {
    if (!oneWayNoticeShown) {
      oneWayNoticeShown = true;
      AskUser("", "%s", std::string("המלצות חד כיווניות"_he).c_str());
    }
    oneWay = true;
  }

  // The pass marks no row unless it can write them all, as when another program kept the
  // database busy.
  TransactionScope transaction(db);
  if (!transaction.began) return RecommendationResult::Unwritable;
  if (const std::string lock = LockMarksStatement(db.Dialect(), candidates);
      !lock.empty() && !db.Execute(lock))
    return RecommendationResult::Unwritable;
  // Every row ends with Recom=0; rows that already hold it are not written again. On the server
  // the marks written are those of the user who runs the pass (see ClearMarksStatement).
  db.Execute(ClearMarksStatement(db.Dialect(), candidates));

  // The person: every column of the row, as the zoom panel holds it.
  std::vector<std::string> personNames, personValues;
  {
    Query query;
    if (!db.Execute(Format("select * from %s where rowid=%d", person.name.c_str(), rowid),
                    &query) ||
        query.Fetch(personValues, &personNames) == 0)
      return RecommendationResult::Stopped;
  }
  const int personPref = PreferenceColumnIndex(person, personNames);
  PreferenceSet wishes;
  if (personPref >= 0) wishes.Parse(personValues[static_cast<std::size_t>(personPref)]);

  const bool isWoman = table == words::kWomanTable;
  const std::string_view personIdColumn = isWoman ? words::kWomanIdColumn : words::kManIdColumn;
  const std::string_view candidateIdColumn =
      table == words::kManTable ? words::kWomanIdColumn : words::kManIdColumn;
  const int personEda = ColumnIndex(personNames, words::kEdaColumn);
  const std::string edaValue =
      personEda >= 0 ? personValues[static_cast<std::size_t>(personEda)] : std::string();
  for (std::size_t k = 0; k < personNames.size(); ++k) {
    if (EqualsNoCase(personNames[k], words::kEda2Column) && personValues[k].empty())
      personValues[k] = edaValue;
    if (EqualsNoCase(personNames[k], words::kStatusColumn) && IsMarried(personValues[k])) {
      AskUser("הפעולה נכשלה"_he, "%s",
              std::string("לא ניתן לבצע את הפעולה על אנשים נשואים"_he).c_str());
      return RecommendationResult::Married;
    }
  }
  // The candidates' values are looked up by the names the person's own wishes give; the first
  // column of a name counts. Names compare whatever their case (the server gives them in lower
  // case), without a lowered copy for each look-up of each candidate.
  std::unordered_map<std::string_view, std::size_t, NoCaseHash, NoCaseEqual> personColumn;
  for (std::size_t k = 0; k < personNames.size(); ++k) personColumn.emplace(personNames[k], k);

  // The partners already proposed to the person, read once instead of once per candidate. A
  // read that fails (told to the user) stops the pass: it would recommend them again.
  std::vector<int> partners;
  {
    Query query;
    std::vector<std::string> row;
    if (!db.Execute(Format("select %s from %s where %s=%d", candidateIdColumn.data(),
                           words::kPairsTable.data(), personIdColumn.data(), rowid),
                    &query))
      return RecommendationResult::Stopped;
    while (query.Fetch(row) > 0) partners.push_back(ReadDecimal(row[0]));
    if (query.Failed()) return RecommendationResult::Stopped;
    std::sort(partners.begin(), partners.end());
  }

  // Read from the stored table itself: the pass needs none of the marks its view would look up.
  Query rows;
  if (!db.Execute("select * from " + StoredTable(db.Dialect(), candidates), &rows))
    return RecommendationResult::Stopped;
  const std::vector<std::string> names = rows.ColumnNames();
  const int rowidColumn = ColumnIndex(names, "rowid");
  const int prefColumn = PreferenceColumnIndex(person, names);
  if (rowidColumn < 0 || prefColumn < 0) return RecommendationResult::Stopped;
  const int edaColumn = ColumnIndex(names, words::kEdaColumn);
  const int eda2Column = ColumnIndex(names, words::kEda2Column);
  const int statusColumn = ColumnIndex(names, words::kStatusColumn);

  // Only the columns the pass reads are fetched: the person's wishes name them.
  std::vector<bool> wanted(names.size(), false);
  for (int k : {rowidColumn, prefColumn, edaColumn, eda2Column, statusColumn})
    if (k >= 0) wanted[static_cast<std::size_t>(k)] = true;
  const std::vector<PreferenceItem>& wishItems = wishes.Items();
  std::vector<int> wishColumn(wishItems.size(), -1);
  for (std::size_t i = 0; i < wishItems.size(); ++i) {
    if (wishItems[i].kind == PreferenceKind::Option) continue;
    wishColumn[i] = ColumnIndex(names, wishItems[i].name);
    if (wishColumn[i] >= 0) wanted[static_cast<std::size_t>(wishColumn[i])] = true;
  }

  // The marked candidates by grade, as JSON arrays of their rowids: a statement a grade writes
  // them (grades are few), instead of one a candidate.
  std::map<int, std::string> marked;
  std::vector<std::string> values;
  PreferenceSet theirWishes;
  const auto candidateValue = [&](std::size_t i, const PreferenceItem&) -> const std::string* {
    return wishColumn[i] < 0 ? nullptr : &values[static_cast<std::size_t>(wishColumn[i])];
  };
  const auto personValue = [&](std::size_t, const PreferenceItem& item) -> const std::string* {
    const auto it = personColumn.find(item.name);
    return it == personColumn.end() ? nullptr : &personValues[it->second];
  };
  while (rows.Fetch(values, wanted) > 0) {
    const int id = ReadDecimal(values[static_cast<std::size_t>(rowidColumn)]);
    if (std::binary_search(partners.begin(), partners.end(), id)) continue;
    if (statusColumn >= 0 && IsMarried(values[static_cast<std::size_t>(statusColumn)])) continue;
    if (edaColumn >= 0 && eda2Column >= 0 && values[static_cast<std::size_t>(eda2Column)].empty())
      values[static_cast<std::size_t>(eda2Column)] = values[static_cast<std::size_t>(edaColumn)];
    int grade = ScoreItems(wishItems, candidateValue, settings);
    if (grade == kRuledOut) continue;
    if (!oneWay) {
      theirWishes.Parse(values[static_cast<std::size_t>(prefColumn)]);
      const int theirs = ScoreItems(theirWishes.Items(), personValue, settings);
      if (theirs == kRuledOut) continue;
      grade = std::min(grade, theirs);
    }
    std::string& list = marked[grade];
    list += list.empty() ? '[' : ',';
    list += std::to_string(id);
  }
  const std::string markSql = GradeMarksStatement(db.Dialect(), candidates);
  for (auto& [grade, list] : marked) {
    if (!db.ExecuteBound(markSql, {SqlValue::Integer(grade), SqlValue::Text(list + ']')}))
      return RecommendationResult::Stopped;
  }
  // Candidates the read did not reach were never graded: the marks are not the whole pass.
  return rows.Failed() ? RecommendationResult::Stopped : RecommendationResult::Done;
}

std::string MarkColour(int result) {
  return result >= 0 && result < 5 ? std::string(kMarkColours[result]) : std::string();
}

std::string PreferenceMark(const PreferenceSet& wishes, bool loaded, bool marksOn,
                           std::string_view column, std::string_view value, bool colourOnly,
                           const PreferenceTolerances& tolerances) {
  const bool married = column == words::kStatusColumn && value == words::kMarriedStatus;
  if ((!marksOn && !married) || !loaded) return {};
  if (column == words::kEda2Column && value.empty()) return {};
  int result = -1;
  if (column == words::kHeightRange || column == words::kChildWithHimRange ||
      column == words::kAgeRange || column == words::kTshuvaAgeRange) {
    const std::optional<PreferenceRange> range = wishes.GetRange(column);
    if (!range) return {};
    result = RangeCheck(column, value, range->text1, range->text2, range->number1, range->number2,
                        tolerances);
  } else if (!married) {
    // The value in the form an option takes in the set, as the grading compares them.
    std::optional<int> level = wishes.GetLevel(column, PreferenceFieldText(value));
    if (!level) level = wishes.GetLevel(column, kRestOption);
    if (!level) return {};
    result = *level;
  }
  if (married) result = 1;
  if (result < 0) return {};
  const std::string colour = MarkColour(result);
  if (colourOnly) return colour;
  return Format(
      "<span style='font-size:17; background-color:RGB(%s); color:RGB(%s); border-style:solid; "
      "border-width:1; border-color:#000000;'>x</span>",
      colour.c_str(), colour.c_str());
}

}  // namespace qv
