// A person's wishes: decoding of well-formed, cut and malformed texts, the stored form of unsafe
// texts, the round trip, the lookups, the groups a table offers and the HTML summary.
#include "matchmaking/preferences.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>

#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {

void PrintTo(const PreferenceItem& item, std::ostream* os) {
  *os << "{" << Cp1255ToUtf8(item.name) << " kind " << static_cast<int>(item.kind) << " level "
      << static_cast<int>(item.level) << " '" << Cp1255ToUtf8(item.text1) << "' '"
      << Cp1255ToUtf8(item.text2) << "' " << item.number1 << " " << item.number2 << "}";
}

namespace {

std::string H(std::string_view utf8) {
  return Utf8ToCp1255(utf8);
}
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

class ForcedToday {
 public:
  ForcedToday(int day, int month, int year) { SetForcedDate({true, day, month, year}); }
  ~ForcedToday() { SetForcedDate({}); }
};

std::string StoredOf(int day, int month, int year) {
  HebrewDate date;
  EXPECT_TRUE(date.SetDateChecked(day, month, year, false));
  return StoredDateText(date, false);
}

// What a text decodes to, written back: the records the decoding kept, in order.
std::string Decoded(std::string_view text) {
  PreferenceSet set;
  EXPECT_TRUE(set.Parse(text));
  return set.Serialize();
}

TEST(PreferenceSet, ParseKeepsWhatCanBeRead) {
  const std::string longName(200, 'a');
  struct Case {
    std::string text, decoded;
  } const cases[] = {
      {"", ""},
      {"$Pshara;r;;;0;0;$Height;r;160;175;5;-1;$Eda;e;v;3;*;0;",
       "$Pshara;r;;;0;0;$Height;r;160;175;5;-1;$Eda;e;v;3;*;0;"},
      // A group without options leaves nothing.
      {"$Eda;e;$Height;r;160;175;-1;-1;", "$Height;r;160;175;-1;-1;"},
      // An option after a range belongs to no group.
      {"$G;e;a;3;$Height;r;1;2;-1;-1;b;4;", "$G;e;a;3;$Height;r;1;2;-1;-1;"},
      {"x;3;", ""},
      {"x;3;$G;e;a;1;", "$G;e;a;1;"},
      // Group names meet ignoring case: one group.
      {"$Eda;e;a;1;$eda;e;b;2;", "$Eda;e;a;1;b;2;"},
      // A cut range adds nothing and ends the reading.
      {"$Height;r;160;", ""},
      {"$G;e;a;1;$Height;r;160;175;5;", "$G;e;a;1;"},
      // Six tokens make a range, whatever they hold.
      {"$G;e;a;1;$Height;r;160;175;5;$H;e;b;1;", "$G;e;a;1;$Height;r;160;175;5;0;"},
      // Text after the last ";" is ignored; an option without its level is dropped.
      {"$G;e;a;3;b", "$G;e;a;3;"},
      {"$G;e;a;3;b;", "$G;e;a;3;"},
      // A "$" token with nothing after it is skipped.
      {"$G;e;a;3;$;", "$G;e;a;3;"},
      // Any second token but one beginning with "r" makes a group.
      {"$G;x;a;3;$R;range;p;q;1;2;", "$G;e;a;3;$R;r;p;q;1;2;"},
      // Numbers read as decimals; a level is a signed byte.
      {"$R;r;a;b;x;-7z;$G;e;a;-2;b;300;c;;", "$R;r;a;b;0;-7;$G;e;a;-2;b;44;c;0;"},
      // Every token keeps its first 128 characters.
      {"$G;e;" + longName + ";4;", "$G;e;" + longName.substr(0, 128) + ";4;"},
      // The cut counts the "$" of a record: its name keeps 127.
      {"$" + longName + ";e;x;4;", "$" + longName.substr(0, 127) + ";e;x;4;"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decoded(c.text), c.decoded) << c.text;
}

TEST(PreferenceSet, ParseReadsAtMost2000Tokens) {
  // "$G", "e" and 999 whole options fill the 2000 tokens; the option cut between its name
  // (token 2000) and its level is lost with the rest.
  std::string text = "$G;e;";
  for (int i = 0; i < 1500; ++i) text += "o" + std::to_string(i) + ";1;";
  PreferenceSet set;
  set.Parse(text);
  ASSERT_EQ(set.Count(), 1 + 999);
  EXPECT_EQ(set.Item(999)->name, "o998");
  EXPECT_EQ(set.ListOptions("G", 5000).size(), 999u);
}

// A set the way the wishes editor fills it: remarks, ranges, then groups.
PreferenceSet EditorSet() {
  PreferenceSet set;
  set.AddText("Pshara", H("מחפש בחורה טובה|עם לב זהב"));
  set.AddRange("Height", "160", "175", "5", "");
  set.AddRange("Age", StoredOf(1, 6, 1996), StoredOf(1, 6, 2002), "2", "1");
  set.AddRange("TshuvaAge", "", StoredOf(1, 6, 2020), 0, 3);
  set.AddRange("ChildWithHim", "", "2", -1, -1);
  AddPreferenceGroup(set, "Status", {{H("רווק"), 4}, {H("גרוש"), 1}, {H("אלמן"), 2}});
  AddPreferenceGroup(set, "Eda", {{H("תימן"), 3}, {H("אשכנז"), 0}, {"*", 2}});
  AddPreferenceGroup(set, "Spirit", {{H("חרדי"), 0}, {H("דתי"), 1}, {"*", 1}});
  return set;
}

TEST(PreferenceSet, SerializeParseRoundTrip) {
  const PreferenceSet set = EditorSet();
  const std::string text = set.Serialize();
  EXPECT_EQ(U(text.substr(0, text.find("$Age"))),
            "$Pshara;r;מחפש בחורה טובה|עם לב זהב;;0;0;$Height;r;160;175;5;-1;");
  EXPECT_NE(text.find(H("$Eda;e;תימן;3;אשכנז;0;*;2;$Eda2;e;תימן;3;אשכנז;0;*;2;")),
            std::string::npos);
  PreferenceSet back;
  back.Parse(text);
  EXPECT_EQ(back.Items(), set.Items());
  EXPECT_EQ(back.Serialize(), text);
}

// The items a text reads as, and what they read as once written back: always the same.
void ExpectReadsBackTheSame(std::string_view text) {
  PreferenceSet first, second;
  first.Parse(text);
  const std::string written = first.Serialize();
  second.Parse(written);
  EXPECT_EQ(second.Items(), first.Items()) << U(text);
  EXPECT_EQ(second.Serialize(), written) << U(text);
}

TEST(PreferenceSet, EveryTextReadsBackAsItWasRead) {
  const std::string name127(127, 'n'), name200(200, 'n');
  const std::string cases[] = {
      // A group without a name is a group: its options stay with it.
      "$;e;a;1;",
      "$;e;a;1;$Height;r;1;2;3;4;$;e;b;2;",
      // A group met again after a range starts again; its options are not lost.
      "$A;e;x;1;$R;r;t;u;1;2;$a;e;y;2;",
      "$A;e;x;1;$R;r;t;u;1;2;$A;e;y;2;",
      // A name that begins with "$" gets a blank before it, and still fits its token.
      "$$" + name127 + ";e;o;1;",
      "$$" + name127 + ";r;a;b;1;2;",
      "$" + name200 + ";e;o;1;",
      "$G;e;$x;1;",
      "$Height;r;1;2147483647;0;1;",
      "$Height;r;-2147483648;99999999999;-99999999999;x;",
  };
  for (const std::string& text : cases) ExpectReadsBackTheSame(text);

  // Every short text over the tokens that matter, in a fixed pseudo-random order.
  const std::string tokens[] = {"$", "$A",  "$a", "$;",           "e",     "r",  "x",
                                "1", "300", "",   "$$" + name127, name200, " $", "*"};
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    for (int k = 0; k < 12; ++k) {
      seed = seed * 1664525u + 1013904223u;
      text += tokens[(seed >> 16) % std::size(tokens)] + ";";
    }
    ExpectReadsBackTheSame(text);
  }

  // Sets made through the calls, as the editor makes them, read back whole too.
  PreferenceSet made;
  made.AddOption("", "a", 1);
  made.AddRange("Height", "1", "2", 3, 4);
  made.AddOption("", "b", 2);
  made.AddOption(std::string(128, 'g'), "c", 3);
  made.AddRange("$" + std::string(128, 'r'), "$t", "u", -1, -1);
  PreferenceSet back;
  back.Parse(made.Serialize());
  EXPECT_EQ(back.Items(), made.Items());
}

TEST(PreferenceSet, UnsafeTextsNeverBreakTheStoredText) {
  // ";" ends a token and a leading "$" starts a record: neither may reach the stored text.
  struct Case {
    std::string typed, stored;
  } const cases[] = {
      {"a;b", "a,b"},
      {";;", ",,"},
      {"$x", " $x"},
      {"$;r;", " $,r,"},
      {"a$b", "a$b"},
      {std::string(127, 'x') + ";y", std::string(127, 'x') + ","},
      {"$" + std::string(200, 'x'), " $" + std::string(126, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreferenceFieldText(c.typed), c.stored) << c.typed;
    // A record's name is a column's or a range's: short, but it may hold the same characters.
    const std::string name = c.typed.substr(0, 100), storedName = PreferenceFieldText(name);
    PreferenceSet set;
    set.AddText("Pshara", c.typed);
    set.AddRange(name, c.typed, c.typed, 1, 2);
    set.AddOption("G", c.typed, 3);
    set.AddOption(name, c.typed, 4);
    set.AddOption(name, "after", 1);
    ASSERT_EQ(set.Count(), 7);
    EXPECT_EQ(set.GetText("Pshara"), c.stored);
    EXPECT_EQ(set.GetRange(storedName), (PreferenceRange{c.stored, c.stored, 1, 2}));
    EXPECT_EQ(set.Item(3)->name, c.stored);
    EXPECT_EQ(set.Item(4)->name, storedName);
    EXPECT_EQ(set.Item(5)->name, c.stored);
    PreferenceSet back;
    back.Parse(set.Serialize());
    EXPECT_EQ(back.Items(), set.Items()) << c.typed;
  }
}

TEST(PreferenceSet, Lookups) {
  PreferenceSet set;
  set.AddRange("Height", "160", "175", " 5", "");
  set.AddRange("Age", "a", "b", "7x", "-");
  set.AddOption("Eda", "Yemen", 3);
  set.AddOption("EDA", "Height", 4);  // an option named like a range is never found
  set.AddOption("Eda", "*", 1);
  set.AddOption("Spirit", "x", 2);

  EXPECT_EQ(set.Find("Height"), 0);
  EXPECT_EQ(set.Find("Eda"), 2);
  EXPECT_EQ(set.Find("eda"), -1);
  EXPECT_EQ(set.Find("Yemen"), -1);
  EXPECT_EQ(set.Find("Spirit"), 6);
  EXPECT_TRUE(set.IsGroup("Eda"));
  EXPECT_FALSE(set.IsRange("Eda"));
  EXPECT_TRUE(set.IsRange("Height"));
  EXPECT_FALSE(set.IsGroup("Height"));
  EXPECT_FALSE(set.IsGroup("Nothing"));

  EXPECT_EQ(set.GetRange("Height"), (PreferenceRange{"160", "175", 5, -1}));
  EXPECT_EQ(set.GetRange("Age"), (PreferenceRange{"a", "b", 7, 0}));
  EXPECT_EQ(set.GetRange("Eda"), std::nullopt);
  EXPECT_EQ(set.GetText("Age"), "a");
  EXPECT_EQ(set.GetText("Spirit"), std::nullopt);
  EXPECT_EQ(set.GetText("Nothing"), std::nullopt);

  EXPECT_EQ(set.GetLevel("Eda", "yemen"), 3);
  EXPECT_EQ(set.GetLevel("Eda", "*"), 1);
  EXPECT_EQ(set.GetLevel("Eda", "x"), std::nullopt);  // x is Spirit's
  EXPECT_EQ(set.GetLevel("Height", "160"), std::nullopt);
  EXPECT_EQ(set.GetLevel("Nothing", "x"), std::nullopt);

  EXPECT_EQ(set.ListOptions("Eda", 2),
            (std::vector<PreferenceOption>{{"Yemen", 3}, {"Height", 4}}));
  EXPECT_EQ(set.ListOptions("Eda", 10).size(), 3u);
  EXPECT_TRUE(set.ListOptions("Height", 10).empty());
  EXPECT_EQ(set.Item(-1), nullptr);
  EXPECT_EQ(set.Item(set.Count()), nullptr);

  // The lookup memory never outlives the items it points into.
  PreferenceSet other;
  other.Parse("$G;e;a;1;$Height;r;1;2;3;4;");
  EXPECT_EQ(other.Find("Height"), 2);
  other.Parse("$Height;r;5;6;7;8;");
  EXPECT_EQ(other.Find("Height"), 0);
  EXPECT_EQ(other.GetText("Height"), "5");
  other.Clear();
  EXPECT_EQ(other.Find("Height"), -1);
  EXPECT_EQ(other.Count(), 0);
}

ColumnDef Column(std::string name, std::string disp, BaseType type, std::string list = "") {
  ColumnDef c;
  c.name = std::move(name);
  c.disp = std::move(disp);
  c.baseType = type;
  c.list = std::move(list);
  return c;
}

TableDef PersonTable(std::string name) {
  TableDef t;
  t.name = std::move(name);
  t.preferanceHiddenColumns = ",City,";
  t.columns = {
      Column("Status", H("מצב משפחתי"), BaseType::List, H("רווק|גרוש|נשוי")),
      Column("Height", H("גובה"), BaseType::Numeric),
      Column("Age", H("גיל"), BaseType::Special),
      Column("TshuvaAge", H("שנים בתשובה"), BaseType::Special),
      Column("ChildWithHim", H("ילדים"), BaseType::Numeric),
      Column("Eda", H("עדה"), BaseType::List, H("תימן|אשכנז")),
      Column("Eda2", H("עדה 2"), BaseType::List, H("תימן|אשכנז")),
      Column("Spirit", H("השקפה"), BaseType::List, H("חרדי|דתי")),
      Column("City", H("עיר"), BaseType::List, "a|b"),
      Column("Rooms", "Rooms", BaseType::List, "1|2"),
      Column("Shown", "Shown", BaseType::List, "x"),
      Column("Secret", "Secret", BaseType::List, "x"),
      Column("Joined", "Joined", BaseType::SqlList, "select 1"),
  };
  t.columns[2].specialType = SpecialType::Age;
  t.columns[3].specialType = SpecialType::Age;
  t.columns[9].numericList = true;
  t.columns[10].hidden = 2;
  t.columns[11].isVirtual = true;
  return t;
}

TEST(PreferenceGroups, EligibleColumnsAndTheirOptions) {
  const TableDef table = PersonTable("man");
  std::vector<std::string> names;
  for (const ColumnDef* c : PreferenceColumns(table)) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Status", "Eda", "Spirit", "Joined"}));

  EXPECT_EQ(PreferenceOptionNames(table.columns[0], nullptr),
            (std::vector<std::string>{H("רווק"), H("גרוש")}));
  EXPECT_EQ(PreferenceOptionNames(table.columns[5], nullptr),
            (std::vector<std::string>{H("תימן"), H("אשכנז"), "*"}));

  ColumnDef many = Column("Many", "Many", BaseType::List);
  for (int i = 0; i < 130; ++i) many.list += std::to_string(i) + "|";
  const std::vector<std::string> options = PreferenceOptionNames(many, nullptr);
  ASSERT_EQ(options.size(), 101u);
  EXPECT_EQ(options[99], "99");
  EXPECT_EQ(options[100], "*");
}

TEST(PreferenceGroups, WrittenWhole) {
  struct Case {
    std::string column;
    std::vector<PreferenceOption> options;
    std::string stored;  // UTF-8
  } const cases[] = {
      {"Spirit", {{H("חרדי"), 0}, {"*", 0}}, ""},
      {"Spirit", {{H("חרדי"), 0}, {H("דתי"), 0}, {"*", 1}}, "$Spirit;e;חרדי;0;דתי;0;*;1;"},
      {"Eda", {{"a", 3}, {"*", 0}}, "$Eda;e;a;3;*;0;$Eda2;e;a;3;*;0;"},
      {"Status",
       {{H("רווק"), 4}, {H("נשוי"), 1}, {"*", 1}, {H("גרוש"), 0}},
       "$Status;e;רווק;4;גרוש;0;"},
      {"Status", {{H("נשוי"), 1}, {"*", 1}}, ""},
  };
  for (const Case& c : cases) {
    PreferenceSet set;
    EXPECT_EQ(AddPreferenceGroup(set, c.column, c.options), !c.stored.empty()) << c.stored;
    EXPECT_EQ(U(set.Serialize()), c.stored);
  }
}

constexpr const char* kRow = "\n<tr><td valign='top' style='padding:valign:'top';'>";
constexpr const char* kCellStart = "\n</td><td width = 5></td>";

std::string RangeRow(const std::string& title, const std::string& cell) {
  return std::string(kRow) + "\n<b>" + title + ":</b>&nbsp; " + kCellStart + "\n<td>" + cell +
         "\n</td></tr>";
}
std::string Grey(const std::string& numbers) {
  return "\n<span style='color:RGB(238,100,93);'>(" + numbers + ")</span>";
}
std::string Image(const std::string& source, int width = 14) {
  return "\n<nobr>\n<img width=" + std::to_string(width) + " height=14 src='" + source +
         "'></img>&nbsp;";
}
std::string GroupStart(const std::string& title) {
  return std::string(kRow) + "\n<b>" + title + ":</b>&nbsp; " + kCellStart + "<td>";
}
const std::string kRest = "\n<span style='color:RGB(160,160,160);'>כל השאר</span>";
const std::string kNone = " <span style='color:red;'>נתון שגוי: שום אפשרות לא נבחרה</span> ";
const std::string kEnd = "&nbsp;&nbsp;</nobr> ";

TEST(PreferenceSummary, Ranges) {
  ForcedToday today(1, 6, 2026);
  const TableDef table = PersonTable("woman");
  const PreferenceTolerances defaults{1, 2, 1, 0, 0, 0};
  struct Case {
    std::string text, html;
  } const cases[] = {
      {"", ""},
      {"$Height;r;160;175;0;0;", RangeRow("גובה", "מ - 160 עד - 175")},
      {"$Height;r;160;175;5;-1;",
       RangeRow("גובה", "מ - 160 עד - 175 &nbsp; " + Grey("155 עד 177"))},
      {"$Height;r;160;;-1;0;", RangeRow("גובה", "מ - 160 &nbsp; " + Grey("159"))},
      {"$Height;r;;175;0;-1;", RangeRow("גובה", "עד - 175 &nbsp; " + Grey("177"))},
      {"$ChildWithHim;r;;2;-1;-1;", RangeRow("ילדים", "עד - 2")},
      {"$Nothing;r;1;2;-1;-1;", RangeRow("", "מ - 1 עד - 2")},
      // Ages: the later birth date is the lower age; its tolerance is number2.
      {"$Age;r;" + StoredOf(1, 6, 2001) + ";" + StoredOf(1, 6, 2006) + ";2;-1;",
       RangeRow("גיל", "מ - 20 עד - 25 &nbsp; " + Grey("19 עד 27"))},
      {"$TshuvaAge;r;;" + StoredOf(1, 6, 2023) + ";0;0;", RangeRow("שנים בתשובה", "מ - 3")},
      {"$TshuvaAge;r;;" + StoredOf(1, 1, 1900) + ";0;-1;", RangeRow("שנים בתשובה", "מלידה")},
      // From birth, but its tolerance counts from the years the bound gives.
      {"$TshuvaAge;r;;" + StoredOf(1, 6, 1927) + ";0;2;",
       RangeRow("שנים בתשובה", "מלידה &nbsp; " + Grey("97"))},
      // Bounds and tolerances at the ends of their range.
      {"$Height;r;1;2147483647;0;1;",
       RangeRow("גובה", "מ - 1 עד - 2147483647 &nbsp; " + Grey("1 עד 2147483648"))},
      {"$Height;r;-2147483648;;2147483647;0;",
       RangeRow("גובה", "מ - -2147483648 &nbsp; " + Grey("-4294967295"))},
      // The remarks come last; ranges stop at the first group.
      {"$Pshara;r;" + H("שורה|שנייה <b>") + ";;0;0;$Height;r;1;2;0;0;$G;e;*;0;$Height;r;3;4;0;0;",
       RangeRow("גובה", "מ - 1 עד - 2") +
           "<tr><td valign='top' style='padding:valign:'top';'><b>הערות:</b></td><td></td>"
           "<td valign='top' style='padding:valign:'top';'>שורה<br>שנייה &lt;b&gt;\n</td></tr>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(U(PreferenceSummary(c.text, false, table, true, defaults)),
              "\n<table><tbody>" + c.html + "\n</tbody></table>")
        << U(c.text);
  }
  // Without ranges the remarks, kept among them, are not shown either.
  EXPECT_EQ(PreferenceSummary("$Pshara;r;x;;0;0;$Height;r;1;2;0;0;", false, table, false, defaults),
            "\n<table><tbody>\n</tbody></table>");
}

TEST(PreferenceSummary, Groups) {
  struct Case {
    std::string table, text, html;
  } const cases[] = {
      {"woman", "$Spirit;e;" + H("חרדי;4;דתי;0;*;0;"),
       GroupStart("השקפה") + Image("p5.bmp") + "חרדי" + kEnd + Image("p3.bmp") + "דתי" + kEnd +
           "\n</td></tr>"},
      // A man's wishes are about women: the words are shown in their feminine form.
      {"man", "$Status;e;" + H("רווק;3;גרוש;2;"),
       GroupStart("מצב משפחתי") + Image("p4.bmp") + "רווקה" + kEnd + Image("p2.bmp") + "גרושה" +
           kEnd + "\n</td></tr>"},
      // Eda2 repeats Eda and is not shown; a "*" of a nonzero level is.
      {"woman", "$Eda;e;a;1;*;3;$Eda2;e;a;1;*;3;",
       GroupStart("עדה") + Image("p1.bmp") + "a" + kEnd + Image("wp4.bmp") + kRest + kEnd +
           "\n</td></tr>"},
      // A blocked "*": the blocked values are left out, the rest stands as "only".
      {"woman", "$Eda;e;a;1;b;3;*;1;",
       GroupStart("עדה") + Image("p4.bmp") + "b" + kEnd + Image("only.bmp", 32) + kEnd +
           "\n</td></tr>"},
      // Everything blocked: nothing at all is allowed.
      {"woman", "$Eda;e;a;1;b;1;*;1;",
       GroupStart("עדה") + kNone + Image("only.bmp", 32) + kEnd + "\n</td></tr>"},
      {"woman", "$Eda;e;*;1;",
       GroupStart("עדה") + kNone + Image("only.bmp", 32) + kEnd + "\n</td></tr>"},
      // Only a neutral "*": the title is never written.
      {"woman", "$Spirit;e;*;0;$Eda;e;a;2;",
       GroupStart("עדה") + Image("p2.bmp") + "a" + kEnd + "\n</td></tr>"},
  };
  for (const Case& c : cases) {
    const TableDef table = PersonTable(c.table);
    EXPECT_EQ(U(PreferenceSummary(c.text, false, table, false, {})),
              "\n<table><tbody>" + c.html + "\n</tbody></table>")
        << U(c.text);
  }
}

TEST(PreferenceGroups, AColumnHiddenOnlyByBeingIgnoredStillTakesWishes) {
  // The men's table ignores the women's head covering, declared between ChildWithHim and Eda.
  TableDef table = PersonTable("man");
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    table.columns[i].number = static_cast<int>(i < 5 ? i : i + 1);
  ColumnDef covering = Column("HeadCovering", H("כיסוי ראש"), BaseType::List, H("פאה|מטפחת"));
  covering.number = 5;
  ColumnDef hidden = Column("Hidden", "Hidden", BaseType::List, "x");
  hidden.number = 90;
  hidden.hidden = 1;  // hidden in its own right: no wishes
  table.ignoredColumns = {covering, hidden};
  std::vector<std::string> names;
  for (const ColumnDef* c : PreferenceColumns(table)) names.push_back(c->name);
  EXPECT_EQ(names, (std::vector<std::string>{"Status", "HeadCovering", "Eda", "Spirit", "Joined"}));
  EXPECT_EQ(FindPreferenceColumn(table, "HeadCovering"), &table.ignoredColumns[0]);
  EXPECT_EQ(FindPreferenceColumn(table, "Eda"), &table.columns[5]);
  EXPECT_EQ(FindPreferenceColumn(table, "None"), nullptr);
  EXPECT_EQ(U(PreferenceSummary(H("$HeadCovering;e;פאה;4;"), false, table, false, {})),
            "\n<table><tbody>" + GroupStart("כיסוי ראש") + Image("p5.bmp") + "פאה" + kEnd +
                "\n</td></tr>\n</tbody></table>");
}

TEST(PreferenceSummary, WholePage) {
  const std::string page = U(PreferenceSummary("", true, PersonTable("man"), false, {}));
  EXPECT_EQ(page,
            "\n<html dir='rtl' style='border-style:none; '>\n"
            "\n<head>\n\n<meta http-equiv=Content-Type content=\"text/html; "
            "charset=windows-1255\">\n\n"
            "\n<script type=\"text/javascript\" src=\"preferences.js\"></script>\n\n"
            "\n</head>\n"
            "\n<body style='padding:0; margin:12;'>\n"
            "\n<table><tbody>\n</tbody></table>\n</body></html>\n");
}

}  // namespace
}  // namespace qv
