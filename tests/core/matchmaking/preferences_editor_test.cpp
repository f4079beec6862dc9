// The preferences editor's model: loading a person's wishes into fields and grid (and emptying
// what the next person does not set), the grid page byte for byte, the link commands and their
// range checks, the stored text a save makes and the ";" refusal.
#include "matchmaking/preferences_editor.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

// Test texts are written in UTF-8 and turned into the cp1255 bytes the editor works in; U turns
// its output back so it can be compared.
std::string H(std::string_view utf8) {
  return Utf8ToCp1255(utf8);
}
std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

// Builds a column from its name, display title and base type, plus its options separated by "|".
ColumnDef Column(std::string name, std::string disp, BaseType type, std::string list = "") {
  ColumnDef c;
  c.name = std::move(name);
  c.disp = std::move(disp);
  c.baseType = type;
  c.list = std::move(list);
  return c;
}

// Status (with the married word), a community column Eda with its second column, a view column.
TableDef PersonTable(std::string name) {
  // Eda2 only repeats Eda, so the editor builds three groups from these four columns.
  TableDef t;
  t.name = std::move(name);
  t.columns = {
      Column("Status", H("מצב משפחתי"), BaseType::List, H("רווק|גרוש|נשוי")),
      Column("Eda", H("עדה"), BaseType::List, H("תימן|אשכנז")),
      Column("Eda2", H("עדה 2"), BaseType::List, H("תימן|אשכנז")),
      Column("Spirit", H("השקפה"), BaseType::List, H("חרדי|דתי")),
  };
  return t;
}

TEST(PreferencesEditor, GridPageWrittenExactly) {
  TableDef table;
  table.name = "woman";
  table.columns = {Column("Spirit", H("השקפה"), BaseType::List, H("דתי<"))};
  PreferencesEditor editor(table, nullptr);
  // Spirit's value is at level 3 and its "*" at 0. The links map the shown grade to the stored
  // level: 5 to 4, 4 to 3, 2 to 2 and 1 to 1, while the neutral 3 stores 0. The current level's
  // link gets the border, and level 3 shows image p4.
  editor.Load(H("$Spirit;e;דתי<;3;*;0;"));
  const std::string expected =
      "\n<html dir='rtl' style='border-style:none; background-color:RGB(255,255,255);'>\n"
      "\n<head>\n\n<meta http-equiv=Content-Type content=\"text/html; charset=windows-1255\">\n\n"
      "\n<script type=\"text/javascript\" src=\"preferences.js\"></script>\n\n"
      "\n</head>\n"
      "\n<body style='padding:0; margin:12;'>\n"
      "\n<small style='font-size:16;'><div style='text-align: justify; margin:8;'>"
      "\n<a href=\"#Group0\" style='color:RGB(62,126,192);'><nobr>השקפה</nobr></a> "
      "\n</div></small>"
      // The legend of the level labels.
      "\n<div style='font-size:14; margin:8;'><nobr>1 = חסום</nobr> &nbsp;&nbsp; "
      "<nobr>2 = הסתייגות</nobr> &nbsp;&nbsp; <nobr>3 = ללא העדפה</nobr> &nbsp;&nbsp; "
      "<nobr>4 = מועדף</nobr> &nbsp;&nbsp; <nobr>5 = מועדף מאוד</nobr></div>"
      "\n<br>\n<a name=\"Group0\"></a>"
      "\n<div hight=32 width=100% style='border-style:solid; border-width:1; padding-top:6; "
      "padding-bottom:6; background-color:RGB(62,126,192); color:RGB(255,255,255);'><big><b  "
      "style='font-size:24;'><center>השקפה</center></b></big></div>"
      "&nbsp;&nbsp;&nbsp;&nbsp;<small>"
      "\n<a href='#pref_enable_all_group=0' style='color:RGB(148,196,255);' "
      "onclick=\"ChangeImages(['Line1', 'Line2'],'-2','p3.bmp',1)\" >אפס</a>"
      "&nbsp;&nbsp;&nbsp;&nbsp;"
      "\n<a href='#pref_disable_all_group=0' style='color:RGB(148,196,255);' "
      "onclick=\"ChangeImages(['Line1', 'Line2'],'-0','p1.bmp',1)\" >חסום</a></small><br>"
      "\n<table style='padding:0;'><tbody>\n"
      // The value, escaped, at level 3 ("4" selected).
      "\n<tr style>\n<td width=20>\n</td>\n\n<td>\n<span id=\"Line1\">\n<img src=\"p4.bmp\">"
      "</img>\n</span>\n</td>\n\n<td width=120  style='font-size:16;'>דתי&lt;\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,0,4' id=\"Line1-4\" onclick=\"ChangeImage('Line1','Line1-4',"
      "'p5.bmp')\"  title='מועדף מאוד' style='background-color:RGB(231,255,255); color:blue; "
      "'>&nbsp; 5&nbsp;</a>\n"
      "\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,0,3' id=\"Line1-3\" onclick=\"ChangeImage('Line1','Line1-3',"
      "'p4.bmp')\"  title='מועדף' style='background-color:RGB(160,227,255); color:blue; "
      "border-style:solid; "
      "border-width:1; text-decoration:none;'>&nbsp; 4&nbsp;</a>\n"
      "\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,0,0' id=\"Line1-2\" onclick=\"ChangeImage('Line1','Line1-2',"
      "'p3.bmp')\"  title='ללא העדפה' style='background-color:RGB(231,255,255); color:blue; "
      "'>&nbsp; 3&nbsp;</a>\n"
      "\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,0,2' id=\"Line1-1\" onclick=\"ChangeImage('Line1','Line1-1',"
      "'p2.bmp')\"  title='הסתייגות' style='background-color:RGB(231,255,255); color:blue; "
      "'>&nbsp; 2&nbsp;</a>\n"
      "\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,0,1' id=\"Line1-0\" onclick=\"ChangeImage('Line1','Line1-0',"
      "'p1.bmp')\"  title='חסום' style='background-color:RGB(231,255,255); color:blue; '>&nbsp; "
      "1&nbsp;</a>\n"
      "\n</td>\n"
      "\n</tr>"
      // All the rest, at level 0: links only under "3" and "1", its images with a leading w.
      "\n<tr style>\n<td width=20>\n</td>\n\n<td>\n<span id=\"Line2\">\n<img src=\"wp3.bmp\">"
      "</img>\n</span>\n</td>\n\n<td width=120  style='font-size:16; color:gray;'>כל השאר\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,1,0' id=\"Line2-2\" onclick=\"ChangeImage('Line2','Line2-2',"
      "'wp3.bmp')\"  title='ללא העדפה' style='background-color:RGB(160,227,255); color:blue; "
      "border-style:solid; "
      "border-width:1; text-decoration:none;'>&nbsp; 3&nbsp;</a>\n"
      "\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n\n</td>\n"
      "\n<td width=30 style='font-size:13;'>\n"
      "\n<a href='#pref_set_level=0,1,1' id=\"Line2-0\" onclick=\"ChangeImage('Line2','Line2-0',"
      "'wp1.bmp')\"  title='חסום' style='background-color:RGB(231,255,255); color:blue; '>&nbsp; "
      "1&nbsp;</a>\n"
      "\n</td>\n"
      "\n</tr>"
      "\n</tbody></table>"
      "</body></html>";
  EXPECT_EQ(U(editor.GridPage()), expected);
}

TEST(PreferencesEditor, GroupsOfManAndWoman) {
  // A man's wishes are about women: the values show in their feminine forms. Status never
  // offers the married word nor all the rest; line numbers run on across groups.
  for (const char* name : {"man", "woman"}) {
    // Loading an empty text still builds every group, with every option at level 0.
    const TableDef table = PersonTable(name);
    PreferencesEditor editor(table, nullptr);
    editor.Load("");
    const std::vector<PreferenceGridGroup>& groups = editor.Groups();
    ASSERT_EQ(groups.size(), 3u) << name;
    EXPECT_EQ(groups[0].name, "Status");
    ASSERT_EQ(groups[0].options.size(), 2u);
    EXPECT_FALSE(groups[0].options[1].rest);
    EXPECT_EQ(groups[1].options.back().value, "*");
    EXPECT_TRUE(groups[1].options.back().rest);
    EXPECT_EQ(groups[2].options.front().line, 6);
    const std::string page = U(editor.GridPage());
    const bool man = std::string(name) == "man";
    // Each value cell ends with "'>" and then the text. A man's page shows the feminine form and a
    // woman's page the plain one.
    EXPECT_EQ(page.find("'>רווקה\n</td>") != std::string::npos, man) << name;
    EXPECT_EQ(page.find("'>רווק\n</td>") != std::string::npos, !man) << name;
    EXPECT_EQ(page.find("נשוי"), std::string::npos) << name;
  }
}

TEST(PreferencesEditor, LinksChangeTheGridOnlyInRange) {
  const TableDef table = PersonTable("woman");
  PreferencesEditor editor(table, nullptr);
  editor.Load("");
  auto level = [&](int g, int o) { return editor.Groups()[g].options[o].level; };
  // Every link that begins with #pref_ is reported handled, even when its numbers are out of range
  // or missing, and then changes nothing; any other link is left to the caller. Blocking a group
  // sets each option, "*" included, to 1, and enabling sets them back to 0.
  struct Case {
    const char* link;
    bool handled;
    int group, option, level;  // the grade looked at afterwards
  } const cases[] = {
      {"#pref_set_level=0,0,5", true, 0, 0, 0},
      {"#pref_set_level=0,0,-1", true, 0, 0, 0},
      {"#pref_set_level=0,0", true, 0, 0, 0},
      {"#pref_set_level=0,2,4", true, 0, 1, 0},  // Status has two options
      {"#pref_set_level=3,0,4", true, 2, 0, 0},
      {"#pref_set_level", true, 0, 0, 0},
      {"#open_picture=man_1", false, 0, 0, 0},
      {"#pref_set_level=0,0,4", true, 0, 0, 4},
      {"#pref_disable_all_group=1", true, 1, 2, 1},
      {"#pref_disable_all_group=3", true, 2, 0, 0},
      {"#pref_enable_all_group=1", true, 1, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(editor.FollowLink(c.link), c.handled) << c.link;
    EXPECT_EQ(level(c.group, c.option), c.level) << c.link;
  }
}

TEST(PreferencesEditor, SaveEncodesFieldsAndGroups) {
  const TableDef table = PersonTable("woman");
  PreferencesEditor editor(table, nullptr);
  editor.Load("");
  // Blocking a group stores every option, "*" included, at level 1; an all-zero group is left
  // out; Eda goes twice.
  ASSERT_TRUE(editor.FollowLink("#pref_disable_all_group=2"));
  // Option 0 of group 1 is Eda's first value, now at 3. Spirit, group 2, is all at 1, and Status
  // stays all at 0.
  ASSERT_TRUE(editor.FollowLink("#pref_set_level=1,0,3"));
  PreferenceFields& f = editor.Fields();
  f.remarks = H("שורה\r\nשנייה");
  f.heightFrom = " 160 ";
  f.heightTo = "175";
  f.heightBelow = "5";
  // ageFrom goes to the Age record's second text and ageToTolerance to its first number. Blanks
  // around numbers are trimmed, and an empty tolerance is stored as -1.
  f.ageFrom = "2001/01/01";
  f.ageToTolerance = "2";
  f.tshuvaFrom = "2015/06/01";
  f.children = "3";
  std::string text = "old";
  // On success Save overwrites the given text with the whole encoding, with the remarks record
  // first and CRLF stored as "|".
  ASSERT_TRUE(editor.Save(text));
  const std::string expected =
      "$Pshara;r;שורה|שנייה;;0;0;$Height;r;160;175;5;-1;$Age;r;;2001/01/01;2;-1;"
      "$TshuvaAge;r;;2015/06/01;0;-1;$ChildWithHim;r;;3;-1;-1;"
      "$Eda;e;תימן;3;אשכנז;0;*;0;$Eda2;e;תימן;3;אשכנז;0;*;0;"
      "$Spirit;e;חרדי;1;דתי;1;*;1;";
  EXPECT_EQ(U(text), expected);

  // Loading the text back gives the same fields and grid, and the same text again.
  PreferencesEditor again(table, nullptr);
  again.Load(text);
  // Decoding and encoding again gives the same text. "|" in the remarks comes back as CRLF, and
  // heightAbove, stored as -1, reads back empty.
  EXPECT_EQ(U(again.Encode()), expected);
  EXPECT_EQ(again.Fields().remarks, H("שורה\r\nשנייה"));
  EXPECT_EQ(again.Fields().heightAbove, "");
  EXPECT_EQ(again.Fields().ageToTolerance, "2");

  // ";" cannot be stored, from any field: the save is refused and the text stays as it was.
  for (std::string PreferenceFields::*field :
       {&PreferenceFields::heightFrom, &PreferenceFields::ageFromTolerance,
        &PreferenceFields::tshuvaTolerance, &PreferenceFields::children,
        &PreferenceFields::remarks}) {
    // Each field gets a fresh editor loaded with the good text, so the one added ";" is the only
    // thing that decides the refusal.
    PreferencesEditor bad(table, nullptr);
    bad.Load(text);
    bad.Fields().*field += ";";
    std::string kept = text;
    EXPECT_FALSE(bad.Save(kept));
    EXPECT_EQ(kept, text);
  }
}

TEST(PreferencesEditor, NextPersonKeepsNothingOfThePrevious) {
  const TableDef table = PersonTable("man");
  PreferencesEditor editor(table, nullptr);
  // The first person sets every field and a Spirit level; the second person below sets only
  // heightTo.
  editor.Load(
      H("$Pshara;r;הערה;;0;0;$Height;r;160;175;5;3;$Age;r;1990/01/01;2000/01/01;1;2;"
        "$TshuvaAge;r;;2015/01/01;0;4;$ChildWithHim;r;;2;-1;-1;"
        "$Spirit;e;חרדי;4;דתי;0;*;1;"));
  // Age's first text is ageTo and its second number is ageFromTolerance: the later birth date
  // bounds the lower age.
  EXPECT_EQ(editor.Fields().ageTo, "1990/01/01");
  EXPECT_EQ(editor.Fields().ageFromTolerance, "2");
  EXPECT_EQ(editor.Groups()[2].options[0].level, 4);
  editor.Load("$Height;r;;180;-1;-1;");
  PreferenceFields only;
  only.heightTo = "180";
  // Load starts from empty fields and levels, so only heightTo is set and no level survives from
  // the first person.
  EXPECT_EQ(editor.Fields(), only);
  for (const PreferenceGridGroup& group : editor.Groups())
    for (const PreferenceGridOption& o : group.options) EXPECT_EQ(o.level, 0) << group.name;
  // Encode writes the remarks record even when it is empty, then only the records that hold
  // something.
  EXPECT_EQ(editor.Encode(), "$Pshara;r;;;0;0;$Height;r;;180;-1;-1;");
}

TEST(PreferencesEditor, GridKeepsItsRoom) {
  TableDef table;
  table.name = "woman";
  // This makes kPreferenceGridMax+2 list columns. The grid keeps the first kPreferenceGridMax, and
  // the last two (T128, T129) are reported by LeftOut and named on the page.
  for (int i = 0; i < kPreferenceGridMax + 2; ++i)
    table.columns.push_back(
        Column("C" + std::to_string(i), "T" + std::to_string(i), BaseType::List, "a|b"));
  PreferencesEditor editor(table, nullptr);
  // C129 is loaded before C0, yet Encode writes the grid's groups first, in column order, and the
  // records for left-out columns after them, unchanged.
  editor.Load("$C129;e;a;4;b;0;*;0;$C0;e;a;1;b;0;*;0;");
  EXPECT_EQ(editor.Groups().size(), static_cast<std::size_t>(kPreferenceGridMax));
  EXPECT_EQ(editor.LeftOut(), (std::vector<std::string>{"T128", "T129"}));
  EXPECT_NE(editor.GridPage().find("T128, T129"), std::string::npos);
  // The wishes about a column the grid could not show are stored as they came.
  EXPECT_EQ(editor.Encode(), "$Pshara;r;;;0;0;$C0;e;a;1;b;0;*;0;$C129;e;a;4;b;0;*;0;");
}

TEST(PreferencesEditor, PanelWords) {
  // The title uses the masculine verb for the men's table and the feminine verb for the women's; a
  // one-letter name gives no title at all.
  EXPECT_EQ(U(PreferenceTitleLine(PersonTable("man"), H("דן"))), "עם מי מעדיף דן להקים בית");
  EXPECT_EQ(U(PreferenceTitleLine(PersonTable("woman"), H("רות"))), "עם מי מעדיפה רות להקים בית");
  EXPECT_EQ(PreferenceTitleLine(PersonTable("man"), H("ד")), "");
  // The window text puts two blanks on each side of the name and word.
  EXPECT_EQ(U(PreferenceWindowText(H("דן"))), "  דן - העדפות  ");

  // Choice 0 shows the children and years fields without remarks, and choice 1 the opposite.
  EXPECT_FALSE(ChoosePreferenceFields(0).remarks);
  EXPECT_TRUE(ChoosePreferenceFields(0).childrenAndYears);
  EXPECT_TRUE(ChoosePreferenceFields(1).remarks);
  EXPECT_FALSE(ChoosePreferenceFields(1).childrenAndYears);

  // Each text is read as a decimal: a leading blank is allowed and "x" gives 0. The fifth text, 7,
  // becomes tshuvaAgeFrom, and tshuvaAgeTo, which has no text, stays 0. DefaultToleranceTexts
  // turns the numbers back into text.
  const PreferenceTolerances t = TolerancesFromTexts({" 5", "3", "x", "2", "7"});
  EXPECT_EQ(t.heightFrom, 5);
  EXPECT_EQ(t.heightTo, 3);
  EXPECT_EQ(t.ageFrom, 0);
  EXPECT_EQ(t.tshuvaAgeFrom, 7);
  EXPECT_EQ(t.tshuvaAgeTo, 0);
  EXPECT_EQ(DefaultToleranceTexts(t).tshuvaAgeFrom, "7");
}

}  // namespace
}  // namespace qv
