// Filter templates: inputs, collected values and the conditions they build.
#include "pages/filter_condition.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

// Test text is written in UTF-8, and W turns it into the codepage form that templates, titles and
// values are compared in.
std::string W(const char* utf8) {
  return Utf8ToCp1255(utf8);
}

// The condition is returned in UTF-8, so expected conditions can be written as plain literals.
std::string Build(const char* templ, const FilterValues& values) {
  const FilterTemplate f = ParseFilterTemplate(W(templ));
  return Cp1255ToUtf8(BuildFilterCondition(f.tokens, values));
}

// A database with one table of names, stored as the record form stores them.
class NamesTable {
 public:
  // Each name goes in through EncodeForStorage, so a quote is stored as storage writes it;
  // "o'hara" reads back as "o^hara".
  explicit NamesTable(const std::vector<std::string>& names) {
    EXPECT_TRUE(db.Open(dir / "names.db"));
    EXPECT_TRUE(db.Execute("create table t(Name text, Other text)"));
    for (const std::string& name : names)
      EXPECT_TRUE(
          db.Execute("insert into t(Name, Other) values('" + EncodeForStorage(name) + "', 'o')"));
  }
  // The names the condition keeps, in their stored form, joined by "|"; "<error>" when the
  // statement is not exactly one statement that runs.
  std::string Select(const std::string& condition) {
    std::string sql = "select Name from t";
    if (!condition.empty()) sql += " where " + condition;
    // The whole statement, condition included, is converted to storage text before it is prepared.
    const std::string stored = ToStorageText(sql + " order by rowid");
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.Handle(), stored.c_str(), -1, &stmt, &tail) != SQLITE_OK || !stmt)
      return "<error>";
    std::string names;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      names += (names.empty() ? "" : "|") + FromStorageText(name ? name : "");
    }
    sqlite3_finalize(stmt);
    // A leftover tail means the condition carried a second statement, and a step that stops short
    // of SQLITE_DONE means it did not run through; both read as "<error>" in place of a name list.
    return rc == SQLITE_DONE && *tail == '\0' ? names : "<error>";
  }

  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
};

// Five placeholders give four inputs, because the repeated title is kept once and the empty {}
// adds none. Each input takes its column from the name before its comparison, including the second
// end of a between, and a comma splits off a second title. Tokens keep a placeholder with its
// braces and an operator such as >= as one token.
TEST(FilterTemplate, ParsesInputsOncePerTitleWithTheirColumns) {
  const FilterTemplate f =
      ParseFilterTemplate(W("Name contains {שם פרטי} and Age between {מגיל, שנים} and {עד גיל} "
                            "and (Family = {שם פרטי} or City like {}) and Height>={גובה}"));
  ASSERT_EQ(f.inputs.size(), 4u);
  const std::pair<const char*, const char*> expected[] = {
      {"שם פרטי", "Name"}, {"מגיל", "Age"}, {"עד גיל", "Age"}, {"גובה", "Height"}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(f.inputs[i].title, W(expected[i].first)) << i;
    EXPECT_EQ(f.inputs[i].column, expected[i].second) << i;
  }
  EXPECT_EQ(f.inputs[1].secondTitle, W("שנים"));
  EXPECT_EQ(f.tokens.back(), W("{גובה}"));
  EXPECT_EQ(f.tokens[f.tokens.size() - 2], ">=");
}

// A missing or empty value removes its comparison together with the and/or joining it, and a
// between needs both ends. What is left is wrapped in parentheses, and a group keeps its own
// around what remains. contains becomes like with % on both sides, "-" and the empty marker give
// an empty literal, and parentheses inside a value are dropped.
TEST(FilterCondition, MissingValuesRemoveTheirConditions) {
  const std::string v = W("v");
  struct Case {
    const char* templ;
    FilterValues values;
    const char* expected;
  } cases[] = {
      {"Age between {מגיל} and {עד גיל}",
       {{W("מגיל"), "20"}, {W("עד גיל"), "30"}},
       "(Age between '20' and '30')"},
      {"Age between {מגיל} and {עד גיל}", {{W("מגיל"), "20"}}, ""},
      {"Age between {מגיל} and {עד גיל}", {{W("עד גיל"), "30"}}, ""},
      {"a = {x} and b = {y}", {{"y", v}}, "(b = 'v')"},
      {"a = {x} and b = {y}", {{"x", v}}, "(a = 'v')"},
      {"a = {x} and b = {y}", {{"x", ""}}, ""},
      {"a = {x} and (b = {y} or c = {z})", {{"y", v}}, "((b = 'v'))"},
      {"a = {x} and (b = {y} or c = {z})", {{"x", v}, {"z", "w"}}, "(a = 'v' and ( c = 'w'))"},
      {"x = 1 and a = {x}", {}, "(x = 1)"},
      {"Name contains {שם}", {{W("שם"), W("דוד")}}, "(Name like '%דוד%')"},
      {"Name start_with {s}", {{"s", "ab"}}, "(Name like '%ab')"},
      {"Name end_with {s}", {{"s", "ab"}}, "(Name like 'ab%')"},
      {"a = {x}", {{"x", "-"}}, "(a = '')"},
      {"a = {x}", {{"x", W("<ריק>")}}, "(a = '')"},
      {"MIN = {x}", {{"x", v}}, "(M in = 'v')"},
      {"a = {x}", {{"x", "a()b"}}, "(a = 'ab')"},
  };
  for (const Case& c : cases) EXPECT_EQ(Build(c.templ, c.values), c.expected) << c.templ;
}

TEST(FilterValuesCollection, EncodesMapsWomenWordsAndTurnsAgesIntoBirthDates) {
  TableDef woman;
  woman.name = "woman";
  ColumnDef age;
  age.name = "Age";
  age.baseType = BaseType::Special;
  age.specialType = SpecialType::Age;
  ColumnDef status;
  status.name = "Status";
  status.baseType = BaseType::List;
  woman.columns = {age, status};

  FilterTemplate f = ParseFilterTemplate(
      W("Status = {סטטוס אישי} and Name = {שם} and Age between {עד גיל} and {מגיל}"));
  // Preparing against the table makes the List column a list input and the Age column a plain
  // edit.
  PrepareFilterInputs(f, woman);
  ASSERT_EQ(f.inputs.size(), 4u);
  EXPECT_EQ(f.inputs[0].kind, FilterInputKind::List);
  EXPECT_EQ(f.inputs[2].kind, FilterInputKind::Edit) << "ages are typed as numbers";

  // Collecting skips the empty fourth value and maps the list word to another form for the woman
  // table only. It writes ' and " as ^ and ^^, and turns age 30 into a stored date bound with '/'
  // and no '"'.
  const FilterValues values =
      CollectFilterValues(f.inputs, {W("נשואה"), "O'Brien \"x\"", "30", ""}, "woman");
  ASSERT_EQ(values.size(), 3u) << "empty inputs are skipped";
  EXPECT_EQ(values[0].second, W("נשוי"));
  EXPECT_EQ(values[1].second, "O^Brien ^^x^^");
  EXPECT_EQ(values[2].second, EncodeForStorage(AgeBoundText(30, true)));
  EXPECT_NE(values[2].second.find('/'), std::string::npos);
  EXPECT_EQ(values[2].second.find('"'), std::string::npos);

  // Age 121 still yields a value, but the condition built from it comes out empty.
  const FilterValues tooOld = CollectFilterValues(f.inputs, {"", "", "121", ""}, "woman");
  ASSERT_EQ(tooOld.size(), 1u);
  EXPECT_EQ(BuildFilterCondition(f.tokens, tooOld), "")
      << "an impossible age removes its condition";

  // For the man table the same list word stays as typed; a value list shorter than the inputs is
  // accepted.
  const FilterValues men = CollectFilterValues(f.inputs, {W("נשואה")}, "man");
  EXPECT_EQ(men[0].second, W("נשואה"));
}

TEST(FilterValuesCollection, TypedGereshAndGershayimFindTheStoredQuotes) {
  FilterTemplate f = ParseFilterTemplate(W("Name contains {שם} and Other = {קהילה}"));
  ASSERT_EQ(f.inputs.size(), 2u);
  // No table is prepared here, so the second input is made a list by hand.
  f.inputs[1].kind = FilterInputKind::List;
  // The Hebrew geresh and gershayim and an ASCII double quote map to the ^ and ^^ that storage
  // writes for quotes; text without them is unchanged.
  const std::pair<const char*, const char*> typed[] = {
      {"חב״ד", "חב^^ד"},  {"צ׳רלי", "צ^רלי"}, {"ג׳ורג׳", "ג^ורג^"},
      {"חב\"ד", "חב^^ד"}, {"׳״", "^^^"},      {"שלום", "שלום"},
  };
  for (const auto& [text, expected] : typed) {
    const FilterValues values = CollectFilterValues(f.inputs, {W(text)}, "man");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].second, W(expected)) << text;
  }
  // A list's value is one of its items and stays as the item is written.
  EXPECT_EQ(CollectFilterValues(f.inputs, {"", W("חב״ד")}, "man")[0].second, W("חב״ד"));

  // The rows hold quoted and unquoted spellings, and a typed gershayim or geresh must find only
  // the quoted one, here through contains.
  NamesTable t({W("חב\"ד"), W("צ'רלי"), W("חבד"), W("צרלי")});
  for (const auto& [text, expected] :
       std::vector<std::pair<const char*, const char*>>{{"חב״ד", "חב^^ד"}, {"צ׳ר", "צ^רלי"}}) {
    const std::string condition =
        BuildFilterCondition(f.tokens, CollectFilterValues(f.inputs, {W(text)}, "man"));
    EXPECT_EQ(t.Select(condition), W(expected)) << text;
  }
}

// The stored date text of a Gregorian day.
std::string Stored(int day, int month, int year, bool inexact = false) {
  HebrewDate date;
  date.SetDate(day, month, year, false);
  return StoredDateText(date, inexact);
}

// A date range chosen on the value buttons lists the rows whose stored date falls in it, both
// ends included, whatever Hebrew text or inexact mark a stored date carries; an empty end is
// open, and a row without a date is in no range.
TEST(FilterCondition, ADateRangeTakesWholeDaysWithAnOpenEndWhenEmpty) {
  TableDef person;
  ColumnDef reg;
  reg.name = "RegDate";
  reg.baseType = BaseType::Special;
  reg.specialType = SpecialType::Date;
  person.columns = {reg};
  FilterTemplate f = ParseFilterTemplate(
      W("RegDate >= {מתאריך רישום} and RegDate between '1' and {עד תאריך רישום}"));
  // The date column makes value-button inputs, and DateInputTitles lists them so that
  // BuildFilterCondition compares those values as whole days.
  PrepareFilterInputs(f, person);
  ASSERT_EQ(f.inputs.size(), 2u);
  EXPECT_EQ(f.inputs[0].kind, FilterInputKind::ValueButton);
  EXPECT_EQ(DateInputTitles(f.inputs),
            (std::vector<std::string>{W("מתאריך רישום"), W("עד תאריך רישום")}));

  test::TempDir dir;
  test::FakeUI ui;
  Dbase db;
  ASSERT_TRUE(db.Open(dir / "dates.db"));
  ASSERT_TRUE(db.Execute("create table t(Name text, RegDate text)"));
  const std::pair<const char*, std::string> rows[] = {
      {"none", ""},
      {"before", Stored(31, 12, 2019)},
      {"first", Stored(1, 1, 2020)},
      {"firstInexact", Stored(1, 1, 2020, true)},
      {"firstBare", "2020/01/01"},
      {"middle", Stored(15, 3, 2020)},
      {"last", Stored(30, 4, 2020)},
      {"lastInexact", Stored(30, 4, 2020, true)},
      {"lastOtherText", "2020/04/30 | x"},
      {"after", Stored(1, 5, 2020)},
  };
  for (const auto& [name, date] : rows)
    ASSERT_TRUE(db.Execute(std::string("insert into t values('") + name + "', '" +
                           EncodeForStorage(date) + "')"));
  // Names come back joined by "|" in rowid order, matching the expected lists.
  const auto select = [&](const std::string& condition) {
    std::string names;
    db.ExecuteEach(
        "select Name from t" + (condition.empty() ? "" : " where " + condition) + " order by rowid",
        [&](Query& q) {
          std::vector<std::string> row;
          while (q.Fetch(row) > 0) names += (names.empty() ? "" : "|") + row[0];
        });
    return names;
  };
  const std::string all = "first|firstInexact|firstBare|middle|last|lastInexact|lastOtherText";
  // Each case gives the typed from and to values and the names kept. The reversed range 16 to 14
  // March keeps nothing, and with both ends empty both comparisons go, so every row is kept, the
  // dateless one too. In the last case the quote stays inside its literal, and only the May row
  // passes the text comparison.
  const struct {
    std::string from, to;
    std::string names;
  } cases[] = {
      {Stored(1, 1, 2020), Stored(30, 4, 2020), all},
      {Stored(1, 1, 2020, true), Stored(30, 4, 2020, true), all},
      {"1/1/2020", "2020-04-30", all},  // typed, as the tool takes them
      {Stored(2, 1, 2020), Stored(29, 4, 2020), "middle"},
      {Stored(1, 5, 2020), "", "after"},
      {"", Stored(31, 12, 2019), "before"},
      {Stored(15, 3, 2020), Stored(15, 3, 2020), "middle"},
      {Stored(16, 3, 2020), Stored(14, 3, 2020), ""},
      {"", "", "none|before|" + all + "|after"},
      // A value that is no stored date stays a literal that compares as text.
      {"2020/04/30' or '1'='1", "", "after"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Cp1255ToUtf8(c.from) + " .. " + Cp1255ToUtf8(c.to));
    const FilterValues values = CollectFilterValues(f.inputs, {c.from, c.to}, "man");
    const std::string condition = BuildFilterCondition(f.tokens, values, DateInputTitles(f.inputs));
    EXPECT_EQ(select(condition), c.names) << condition;
  }

  // Strict bounds leave the bounding day out; equality keeps the value whole.
  const struct {
    const char* templ;
    const char* names;
  } operators[] = {
      {"RegDate > {d}", "after"},
      {"RegDate < {d} and RegDate > '1'", "before|first|firstInexact|firstBare|middle"},
      {"RegDate = {d}", "last"},
      {"RegDate between {d} and '3'", "last|lastInexact|lastOtherText|after"},
  };
  // On 30 April 2020, > drops all three rows of that day. < keeps the days before it, with the '1'
  // bound leaving out the dateless row. = keeps only the row whose stored text is exactly that
  // value, and a between from it takes the whole day onwards.
  for (const auto& o : operators) {
    FilterTemplate t = ParseFilterTemplate(o.templ);
    PrepareFilterInputs(t, person);
    const std::string condition =
        BuildFilterCondition(t.tokens, CollectFilterValues(t.inputs, {Stored(30, 4, 2020)}, "man"),
                             DateInputTitles(t.inputs));
    EXPECT_EQ(select(condition), o.names) << condition;
  }
}

// A placeholder in any quoting (single, double, brackets or backticks) ends up in a single-quoted
// literal, so "Name" in double quotes compares as text and matches no row. An unclosed quote is
// closed, and a quote next to a placeholder is doubled.
TEST(FilterCondition, ValuesStayInsideTheLiteralsTheTemplateWrites) {
  // Each template with values for its placeholders, the condition, and the rows it keeps;
  // then every placeholder given each hostile value, and the rows that must keep.
  struct Case {
    const char* templ;
    FilterValues values;
    const char* condition;
    const char* rows;
    const char* rowsWhateverTyped;
  } cases[] = {
      {"Name = '{a}'", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name = \"{a}\"", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name = \"{a}\"", {{"a", "Name"}}, "(Name = 'Name')", "", ""},  // never a column
      {"Name = [{a}]", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name = `{a}`", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name like '%{a}%'", {{"a", "an"}}, "(Name like '%an%')", "dan|dana", ""},
      {"Name like '{a}%'", {{"a", "da"}}, "(Name like 'da%')", "dan|dana", ""},
      {"Name contains '{a}'", {{"a", "an"}}, "(Name like 'an')", "", ""},
      {"Name = 'da {a}'", {{"a", "n"}}, "(Name = 'dan')", "dan", ""},
      {"Name = '{a} {b}'", {{"a", "da"}, {"b", "na"}}, "(Name = 'dana')", "dana", ""},
      {"Name = '{a} {b}'", {{"a", "da"}}, "", "dan|dana|moshe|o^hara", ""},
      {"Name = \"o'{a}\"", {{"a", "hara"}}, "(Name = 'o''hara')", "", ""},
      {"Name = 'o''{a}'", {{"a", "hara"}}, "(Name = 'o''hara')", "", ""},
      {"Name = '{a}' or Name = 'moshe'", {}, "(Name = 'moshe')", "moshe", "moshe"},
      {"Name = 'moshe' or Name = '{a}'", {}, "(Name = 'moshe')", "moshe", "moshe"},
      {"Name = '{a}' or Name = '{b}'", {{"b", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name between '{a}' and '{b}'",
       {{"a", "d"}, {"b", "e"}},
       "(Name between 'd' and 'e')",
       "dan|dana",
       ""},
      {"Name between '{a}' and '{b}'", {{"b", "e"}}, "", "dan|dana|moshe|o^hara", ""},
      {"Name between '{a}' and '{b}'", {{"a", "d"}}, "", "dan|dana|moshe|o^hara", ""},
      {"Name between {a} and 'a b'", {}, "", "dan|dana|moshe|o^hara", ""},
      {"Name = '{a}' or Other = 'p'", {{"a", "-"}}, "(Name = '' or Other = 'p')", "", ""},
      // Comments go: a removal could take a comment's end, a value could end a comment.
      {"Name = 'dan' /* {a} */", {{"a", "x"}}, "(Name = 'dan')", "dan", "dan"},
      {"Name = 'dan' -- {a}", {{"a", "x"}}, "(Name = 'dan')", "dan", "dan"},
      {"Name = {b} /* c */ or Name = '{a}'", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},
      {"Name = '{a}", {{"a", "dan"}}, "(Name = 'dan')", "dan", ""},  // never closed
      {"Name = '{a}'||'na'", {{"a", "da"}}, "(Name = 'da'||'na')", "dana", ""},
  };
  // The names cover a stored quote (o^hara) and the prefix pair dan and dana for the like cases.
  NamesTable t({"dan", "dana", "moshe", "o'hara"});
  // The value with a NUL is built with an explicit length of 13 so the text after the NUL stays
  // part of the string.
  const std::string hostile[] = {
      "||(select 1)or(1)||", "' or '1'='1",   "x' or 1=1 --",
      "\" or \"\"=\"",       "] or 1=1 or [", "` or 1=1 or `",
      "*/ or 1=1 /*",        "%' or 1 --",    std::string("x\0' or 1=1 --", 13),
      "'; delete from t; --"};
  for (const Case& c : cases) {
    const FilterTemplate f = ParseFilterTemplate(c.templ);
    const std::string condition = BuildFilterCondition(f.tokens, c.values);
    EXPECT_EQ(condition, c.condition) << c.templ;
    EXPECT_EQ(t.Select(condition), c.rows) << condition;
    for (const std::string& value : hostile) {
      FilterValues values;
      // Every input gets the same hostile value, so each literal and comparison in the template is
      // tried with it.
      for (const FilterInput& input : f.inputs) values.emplace_back(input.title, value);
      const std::string attacked = BuildFilterCondition(f.tokens, values);
      // Most templates then keep no row; those with a fixed comparison, such as 'moshe' or the
      // 'dan' before a comment, keep just that row, which shows the value stayed inside its
      // literal.
      EXPECT_EQ(t.Select(attacked), c.rowsWhateverTyped) << c.templ << " with " << value;
    }
  }
  // This runs after every hostile value, so it shows that no value carried a delete that reached
  // the table.
  EXPECT_EQ(t.Select(""), "dan|dana|moshe|o^hara") << "the table is still whole";
}

}  // namespace
}  // namespace qv
