// The preferences editor without its window: fields, grid, grid page, links and the save.
#include "matchmaking/preferences_editor.h"

#include <array>
#include <cstdio>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {

namespace {

// The level images, indexed by level.
constexpr std::array<const char*, 5> kImages = {"p3.bmp", "p1.bmp", "p2.bmp", "p4.bmp", "p5.bmp"};
// Cell positions 0..4: the level each offers and its label, so that right to left the labels
// read 5 4 3 2 1 over the scale from worst to best.
constexpr std::array<int, 5> kCellLevel = {kLevelBlocked, kLevelReservation, kLevelNeutral,
                                           kLevelPreferred, kLevelStrong};
// Cell position c carries the label c+1, so "1" marks Blocked and "5" marks Strong. The legend and
// every grid row index these arrays by the same position.
constexpr std::array<const char*, 5> kCellLabel = {"1", "2", "3", "4", "5"};
// What the level of each cell position means, for its tooltip and the legend above the grid.
constexpr std::array<std::string_view, 5> kCellMeaning = {"חסום"_he, "הסתייגות"_he, "ללא העדפה"_he,
                                                          "מועדף"_he, "מועדף מאוד"_he};

// A level outside 0..4 falls back to kImages[0], the Neutral image, because kLevelNeutral is 0;
// for example, level 7 shows p3.bmp.
const char* Image(int level) {
  return level >= 0 && level < static_cast<int>(kImages.size()) ? kImages[level] : kImages[0];
}

// A stored -1 means the tolerance was not given and shows as an empty field. AddRange with texts
// turns an empty text back into -1, so a load and save keep it. For example, 5 gives "5" and -1
// gives "".
std::string Tolerance(int number) {
  return number == -1 ? std::string() : Format("%d", number);
}

// The remarks as one line: the stored text breaks lines with "|".
std::string RemarksForStorage(std::string_view remarks) {
  // "\r\n" is replaced first so a Windows line break becomes one "|" and not two. Load turns every
  // "|" back into "\r\n", so a "|" the user typed comes back as a line break.
  return ReplaceAll(ReplaceAll(remarks, "\r\n", "|"), "\n", "|");
}

}  // namespace

// Only five texts are made; tshuvaAgeTo has no field of its own.
PreferenceDefaultTexts DefaultToleranceTexts(const PreferenceTolerances& t) {
  return {Format("%d", t.heightFrom), Format("%d", t.heightTo), Format("%d", t.ageFrom),
          Format("%d", t.ageTo), Format("%d", t.tshuvaAgeFrom)};
}

// Each text is trimmed and read as a decimal. tshuvaAgeTo is always 0 because no text carries it.
PreferenceTolerances TolerancesFromTexts(const PreferenceDefaultTexts& texts) {
  PreferenceTolerances t;
  t.heightFrom = ReadDecimal(TrimValue(texts.heightFrom));
  t.heightTo = ReadDecimal(TrimValue(texts.heightTo));
  t.ageFrom = ReadDecimal(TrimValue(texts.ageFrom));
  t.ageTo = ReadDecimal(TrimValue(texts.ageTo));
  t.tshuvaAgeFrom = ReadDecimal(TrimValue(texts.tshuvaAgeFrom));
  t.tshuvaAgeTo = 0;
  return t;
}

// Exactly one of the two is shown: remarks when zemMode is nonzero, the children field and years
// when it is zero.
PreferenceFieldChoice ChoosePreferenceFields(int zemMode) {
  PreferenceFieldChoice choice;
  choice.remarks = zemMode != 0;
  choice.childrenAndYears = zemMode == 0;
  return choice;
}

// A name shorter than two bytes gives no title at all. The man table gets the masculine verb form;
// every other table gets the feminine one.
std::string PreferenceTitleLine(const TableDef& table, std::string_view personName) {
  if (personName.size() < 2) return std::string();
  const std::string name(personName);
  return table.name == words::kManTable
             ? Format("עם מי מעדיף %s להקים בית"_he.data(), name.c_str())
             : Format("עם מי מעדיפה %s להקים בית"_he.data(), name.c_str());
}

std::string PreferenceWindowText(std::string_view personName) {
  return Format("  %s - העדפות  "_he.data(), std::string(personName).c_str());
}

std::string_view PreferenceSemicolonMessage() {
  return "השימוש בסימן ; אינו חוקי !"_he;
}

// The limit comes from kPreferenceTextMax. A line break counts as one character because
// RemarksForStorage stores each "\r\n" as a single "|".
std::string PreferenceRemarksTooLongMessage() {
  return Format("ההערות ארוכות מדי: עד %d תווים (מעבר שורה נספר כתו אחד)"_he.data(),
                static_cast<int>(kPreferenceTextMax));
}

// ---- the editor ----

PreferencesEditor::PreferencesEditor(const TableDef& table, Dbase* db) : table_(table), db_(db) {
  // The set is still empty here, so every option starts Neutral until Load parses a text.
  BuildGrid();
}

// The grid must be rebuilt after set_ changes, because each option's level is read from set_.
// Options are numbered 1, 2, 3… across all groups, so every option has its own Line id on the
// page. Groups past kPreferenceGridMax are set aside, and options past kPreferenceGridMax within a
// group are not shown.
void PreferencesEditor::BuildGrid() {
  groups_.clear();
  leftOut_.clear();
  leftOutNames_.clear();
  int line = 0;
  for (const ColumnDef* column : PreferenceColumns(table_)) {
    if (static_cast<int>(groups_.size()) >= kPreferenceGridMax) {
      // The grid keeps its room; the page says which columns it could not show.
      leftOut_.push_back(column->disp);
      // The display titles go to the page, and the column names go to Encode, which writes those
      // groups back unchanged.
      leftOutNames_.push_back(column->name);
      continue;
    }
    PreferenceGridGroup group;
    group.name = column->name;
    group.title = column->disp;
    for (const std::string& value : PreferenceOptionNames(*column, db_)) {
      if (static_cast<int>(group.options.size()) >= kPreferenceGridMax) break;
      PreferenceGridOption option;
      option.value = value;
      // The "*" option is drawn grey, and only its Blocked and Neutral cells are offered.
      option.rest = value == kRestOption;
      // GetLevel ignores ASCII case, so a stored option "abc" gives its level to the value "ABC".
      // A value with no wish stays Neutral.
      option.level = set_.GetLevel(group.name, value).value_or(kLevelNeutral);
      option.line = ++line;
      group.options.push_back(std::move(option));
    }
    groups_.push_back(std::move(group));
  }
}

// Fields are reset before reading, so a range missing from the text leaves its fields empty.
// BuildGrid runs after Parse so the grid shows the new levels. loadedText_ keeps the text as
// Encode would write it now, not the raw input.
void PreferencesEditor::Load(std::string_view text) {
  set_.Parse(text);
  fields_ = PreferenceFields();
  // Remarks are read from text1 of their range item, and every "|" becomes a line break.
  fields_.remarks = ReplaceAll(set_.GetText(words::kPsharaRange).value_or(""), "|", "\r\n");
  if (const auto height = set_.GetRange(words::kHeightRange)) {
    fields_.heightFrom = height->text1;
    fields_.heightTo = height->text2;
    fields_.heightBelow = Tolerance(height->number1);
    fields_.heightAbove = Tolerance(height->number2);
  }
  if (const auto age = set_.GetRange(words::kAgeRange)) {
    // The age range is stored with the upper age in text1 and its tolerance in number1, the lower
    // age in text2 and its tolerance in number2; Encode writes the same order.
    fields_.ageTo = age->text1;
    fields_.ageFrom = age->text2;
    fields_.ageFromTolerance = Tolerance(age->number2);
    fields_.ageToTolerance = Tolerance(age->number1);
  }
  // Only text2 and number2 of the tshuva range are used; Encode writes text1 as empty and number1
  // as 0.
  if (const auto tshuva = set_.GetRange(words::kTshuvaAgeRange)) {
    fields_.tshuvaFrom = tshuva->text2;
    fields_.tshuvaTolerance = Tolerance(tshuva->number2);
  }
  if (const auto children = set_.GetRange(words::kChildWithHimRange))
    fields_.children = children->text2;
  BuildGrid();
  loadedText_ = Encode();
}

// A fresh set is built, so set_ and loadedText_ stay as loaded. The order is: remarks, then
// ranges, then grid groups, then groups set aside. AddPreferenceGroup skips a group whose options
// are all Neutral, so an untouched group stores nothing.
std::string PreferencesEditor::Encode() const {
  const PreferenceFields& f = fields_;
  PreferenceSet set;
  // The remarks item is written even when the remarks are empty.
  set.AddText(words::kPsharaRange, RemarksForStorage(f.remarks));
  const std::string heightFrom = TrimValue(f.heightFrom), heightTo = TrimValue(f.heightTo);
  // The height range is written when either bound is given; an empty tolerance text is stored as
  // -1.
  if (!heightFrom.empty() || !heightTo.empty())
    set.AddRange(words::kHeightRange, heightFrom, heightTo,
                 std::string_view(TrimValue(f.heightBelow)),
                 std::string_view(TrimValue(f.heightAbove)));
  const std::string ageFrom = TrimValue(f.ageFrom), ageTo = TrimValue(f.ageTo);
  if (!ageFrom.empty() || !ageTo.empty())
    set.AddRange(words::kAgeRange, ageTo, ageFrom, std::string_view(TrimValue(f.ageToTolerance)),
                 std::string_view(TrimValue(f.ageFromTolerance)));
  const std::string tshuva = TrimValue(f.tshuvaFrom);
  if (!tshuva.empty())
    set.AddRange(words::kTshuvaAgeRange, "", tshuva, std::string_view("0"),
                 std::string_view(TrimValue(f.tshuvaTolerance)));
  const std::string children = TrimValue(f.children);
  // The children count is kept as text, with both numbers -1.
  if (!children.empty()) set.AddRange(words::kChildWithHimRange, "", children, -1, -1);
  for (const PreferenceGridGroup& group : groups_) {
    std::vector<PreferenceOption> options;
    for (const PreferenceGridOption& o : group.options) options.push_back({o.value, o.level});
    // The returned flag is not needed: a group left out only means all its options are Neutral.
    AddPreferenceGroup(set, group.name, options);
  }
  // Columns the grid had no room for keep the wishes they were loaded with.
  for (const std::string& name : leftOutNames_)
    AddPreferenceGroup(set, name, set_.ListOptions(name, kPreferenceGridMax));
  return set.Serialize();
}

// A ";" would end a token in the stored text, so any field holding one refuses the save rather
// than being silently changed to ",".
bool PreferencesEditor::HoldsSemicolon() const {
  const PreferenceFields& f = fields_;
  for (const std::string* text : {&f.heightFrom, &f.heightTo, &f.heightBelow, &f.heightAbove,
                                  &f.ageFrom, &f.ageTo, &f.ageFromTolerance, &f.ageToTolerance,
                                  &f.tshuvaFrom, &f.tshuvaTolerance, &f.children, &f.remarks})
    if (text->find(';') != std::string::npos) return true;
  return false;
}

// The stored remarks are measured in bytes, as PreferenceFieldText would cut them. 128 passes; "$"
// followed by 127 more characters counts 129 and is refused.
bool PreferencesEditor::RemarksTooLong() const {
  const std::string stored = RemarksForStorage(fields_.remarks);
  // A leading "$" gets a blank before it in the stored text.
  const std::size_t length = stored.size() + (!stored.empty() && stored.front() == '$' ? 1 : 0);
  return length > kPreferenceTextMax;
}

// The semicolon message wins when both problems apply.
std::string PreferencesEditor::Refusal() const {
  if (HoldsSemicolon()) return std::string(PreferenceSemicolonMessage());
  if (RemarksTooLong()) return PreferenceRemarksTooLongMessage();
  return std::string();
}

// When the save is refused, text is left as it was.
bool PreferencesEditor::Save(std::string& text) const {
  if (!Refusal().empty()) return false;
  text = Encode();
  return true;
}

// Any index or level outside its range returns false and changes nothing; levels 0..4 are the ones
// kImages covers.
bool PreferencesEditor::SetLevel(int group, int option, int level) {
  if (group < 0 || group >= static_cast<int>(groups_.size())) return false;
  std::vector<PreferenceGridOption>& options = groups_[group].options;
  if (option < 0 || option >= static_cast<int>(options.size())) return false;
  if (level < 0 || level >= static_cast<int>(kImages.size())) return false;
  options[option].level = level;
  return true;
}

// The level is stored as given. FollowLink passes only Neutral (reset) or Blocked.
bool PreferencesEditor::SetGroupLevel(int group, int level) {
  if (group < 0 || group >= static_cast<int>(groups_.size())) return false;
  for (PreferenceGridOption& o : groups_[group].options) o.level = level;
  return true;
}

// Any "#pref_" target counts as handled and returns true, even with no "=" or with numbers that
// cannot be read; other targets return false. For example, "#pref_set_level=2,5,3" sets option 5
// of group 2 to Preferred.
bool PreferencesEditor::FollowLink(std::string_view target) {
  if (target.substr(0, 6) != "#pref_") return false;
  const std::size_t equals = target.find('=');
  if (equals == std::string_view::npos) return true;
  const std::string numbers(target.substr(equals + 1));
  const bool all = target.find("pref_enable_all_group") != std::string_view::npos ||
                   target.find("pref_disable_all_group") != std::string_view::npos;
  if (all) {
    int group = 0;
    if (std::sscanf(numbers.c_str(), "%d", &group) == 1)
      SetGroupLevel(
          group, target.find("_enable_") != std::string_view::npos ? kLevelNeutral : kLevelBlocked);
  } else if (target.find("pref_set_level") != std::string_view::npos) {
    int group = 0, option = 0, level = 0;
    if (std::sscanf(numbers.c_str(), "%d,%d,%d", &group, &option, &level) == 3)
      SetLevel(group, option, level);
  }
  return true;
}

// ---- pages ----

std::string PreferencesEditor::GridPage() const {
  // Option values in the man table are shown through MaleToFemale.
  const bool man = table_.name == words::kManTable;
  std::string page;
  page += Format("\n<html dir='rtl' style='border-style:none; background-color:RGB(%s);'>\n",
                 "255,255,255");
  page += Format(
      "\n<head>\n\n<meta http-equiv=Content-Type content=\"text/html; "
      "charset=windows-1255\">%s\n\n",
      "");
  page += "\n<script type=\"text/javascript\" src=\"preferences.js\"></script>\n\n";
  page += "\n</head>\n";
  page += "\n<body style='padding:0; margin:12;'>\n";

  page += "\n<small style='font-size:16;'><div style='text-align: justify; margin:8;'>";
  // Each title links to the anchor GroupN placed above that group's table.
  for (std::size_t g = 0; g < groups_.size(); ++g)
    page += Format("\n<a href=\"#Group%d\" style='color:RGB(%s);'><nobr>%s</nobr></a> ",
                   static_cast<int>(g), "62,126,192", groups_[g].title.c_str());
  page += "\n</div></small>";
  // The legend of the level labels, read right to left from the worst.
  page += "\n<div style='font-size:14; margin:8;'>";
  // The legend lists the cell positions 0..4 with their labels and meanings.
  for (std::size_t c = 0; c < kCellMeaning.size(); ++c)
    page += Format("%s<nobr>%s = %s</nobr>", c ? " &nbsp;&nbsp; " : "", kCellLabel[c],
                   std::string(kCellMeaning[c]).c_str());
  page += "</div>";
  if (!leftOut_.empty()) {
    std::string names;
    for (const std::string& title : leftOut_) names += (names.empty() ? "" : ", ") + title;
    page += Format("\n<div style='color:RGB(238,100,93);'>%s: %s</div>",
                   Format("אין מקום לעמודות נוספות (%d), לא הוצגו"_he.data(),
                          static_cast<int>(leftOut_.size()))
                       .c_str(),
                   names.c_str());
  }

  for (std::size_t g = 0; g < groups_.size(); ++g) {
    const PreferenceGridGroup& group = groups_[g];
    const int gi = static_cast<int>(g);
    page += "\n<br>";
    page += Format("\n<a name=\"Group%d\"></a>", gi);
    page += Format(
        "\n<div hight=32 width=100%% style='border-style:solid; border-width:1; padding-top:6; "
        "padding-bottom:6; background-color:RGB(%s); color:RGB(%s);'><big><b  "
        "style='font-size:24;'><center>%s</center></b></big></div>",
        "62,126,192", "255,255,255", group.title.c_str());
    // This builds the JavaScript array of the group's span ids, passed to ChangeImages in
    // preferences.js by the reset and block links.
    std::string lines = "[";
    for (std::size_t o = 0; o < group.options.size(); ++o)
      lines += Format(o ? ", 'Line%d'" : "'Line%d'", group.options[o].line);
    lines += "]";
    page += "&nbsp;&nbsp;&nbsp;&nbsp;<small>";
    page += Format(
        "\n<a href='#pref_enable_all_group=%d' style='color:RGB(148,196,255);' %s>אפס</a>"
        "&nbsp;&nbsp;&nbsp;&nbsp;"_he.data(),
        gi, Format("onclick=\"ChangeImages(%s,'-2','p3.bmp',%s)\" ", lines.c_str(), "1").c_str());
    page += Format(
        "\n<a href='#pref_disable_all_group=%d' style='color:RGB(148,196,255);' %s>חסום</a>"
        "</small><br>"_he.data(),
        gi, Format("onclick=\"ChangeImages(%s,'-0','p1.bmp',%s)\" ", lines.c_str(), "1").c_str());
    page += "\n<table style='padding:0;'><tbody>\n";
    for (std::size_t o = 0; o < group.options.size(); ++o) {
      const PreferenceGridOption& option = group.options[o];
      // Images of the "*" option take a "w" prefix before their names.
      const std::string prefix = option.rest ? "w" : "";
      const std::string shown = option.rest
                                    ? std::string("כל השאר"_he)
                                    : EscapeHtml(man ? MaleToFemale(option.value) : option.value);
      page += "\n<tr style>";
      page += "\n<td width=20>";
      page += "\n</td>\n";
      page += "\n<td>";
      page += Format("\n<span id=\"Line%d\">", option.line);
      page += Format("\n<img src=\"%s%s\"></img>", prefix.c_str(), Image(option.level));
      page += "\n</span>";
      page += "\n</td>\n";
      page += option.rest ? "\n<td width=120  style='font-size:16; color:gray;'>"
                          : "\n<td width=120  style='font-size:16;'>";
      page += Format("%s", shown.c_str());
      page += "\n</td>\n";
      // Cells run from position 4 down to 0. An empty cell still holds its column, so the "*" row
      // stays aligned with the rows above it.
      for (int c = 4; c >= 0; --c) {
        page += "\n<td width=30 style='font-size:13;'>\n";
        if (!option.rest || c == 0 || c == 2) {
          const int level = kCellLevel[c];
          const bool selected = level == option.level;
          const std::string id = Format("Line%d-%d", option.line, c);
          // Backslashes are doubled so the name stays intact inside a JavaScript string.
          const std::string image = ReplaceAll(Image(level), "\\", "\\\\");
          // The href carries group index, option index in its group and level, in the "%d,%d,%d"
          // form FollowLink reads. The selected cell gets a darker background and a border.
          page += Format(
              "\n<a href='#pref_set_level=%d,%d,%d' id=\"%s\" onclick=\"ChangeImage('Line%d','%s',"
              "'%s')\"  title='%s' style='background-color:RGB(%s); color:blue; %s'>&nbsp; "
              "%s&nbsp;</a>\n",
              gi, static_cast<int>(o), level, id.c_str(), option.line, id.c_str(),
              (prefix + image).c_str(), std::string(kCellMeaning[c]).c_str(),
              selected ? "160,227,255" : "231,255,255",
              selected ? "border-style:solid; border-width:1; text-decoration:none;" : "",
              kCellLabel[c]);
        }
        page += "\n</td>\n";
      }
      page += "\n</tr>";
    }
    page += "\n</tbody></table>";
  }
  page += "</body>";
  page += "</html>";
  return page;
}

std::string PreferencesEditor::SummaryPage(const PreferenceTolerances& tolerances) const {
  // The summary shows the current fields and grid through Encode, as a whole page, without the
  // ranges.
  return PreferenceSummary(Encode(), true, table_, false, tolerances);
}

}  // namespace qv
