// View definitions, sub-tables, shared keys, start-up and menu views.
#include "schema/view_def.h"

#include <algorithm>
#include <cassert>

#include "foundation/config_file.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "schema/table_def.h"
#include "values/column_types.h"

namespace qv {
namespace {

// What the sub-table declares of the column a key restricts.
enum class KeyColumn { Numeric, Other, Undeclared };

// Whether text is an integer exactly as SQLite writes it back ("17", "-4", "0"; not "0123",
// "+4", "-0", "4.0" or one too long for 64 bits): written bare, it compares as that same text.
bool IsCanonicalInteger(std::string_view text) {
  // Strips one leading minus, then wants 1 to 18 digits, so any accepted value fits in 64 bits.
  // "-0" reaches the last test as "0" with negative set and is refused; "0123" is refused for its
  // leading zero; a lone "-" leaves empty text and is refused.
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != text.npos)
    return false;
  return text.front() != '0' || (text == "0" && !negative);
}

// A key value as it goes into a condition. Bare only when it is a canonical integer and the
// column holds numbers (or is not declared, where numeric keys have always been written
// bare); anything else between apostrophes in its stored form, so that an ID number "0123"
// is not compared as 123 and no value can change the statement. The columns SQLite makes
// for a declared type give a quoted number the column's own affinity, so numeric columns
// still match a quoted "0123" or "4.5".
std::string SqlLiteral(const std::string& value, KeyColumn column) {
  // Undeclared columns count as numeric here. For example, "17" on an Other column gives "'17'",
  // "0123" on a Numeric column gives "'0123'", and "-4" on a Numeric or undeclared column stays
  // -4.
  const bool bare = IsCanonicalInteger(value) && column != KeyColumn::Other;
  return bare ? value : "'" + EncodeForStorage(value) + "'";
}

// The limit counts chars of the std::string, that is bytes, not letters of the text.
std::string Cut255(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace

bool ParseViewOrder(std::string_view setting, const TableDef& table, std::vector<OrderTerm>& terms,
                    std::string* error) {
  // Cleared first so that a blank or refused setting always leaves terms empty; refuse clears
  // again any terms pushed before the bad piece.
  terms.clear();
  auto refuse = [&](std::string why) {
    terms.clear();
    if (error) *error = std::move(why);
    return false;
  };
  const std::string text = TrimValue(setting);
  if (text.empty()) return true;
  std::size_t begin = 0;
  // Each pass takes the text up to the next comma. The last piece ends at text.size(), and begin
  // then passes it to stop the loop. A trailing comma leaves begin equal to text.size(), so an
  // empty piece is read and refused as a missing column.
  while (begin <= text.size()) {
    std::size_t end = text.find(',', begin);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> words;
    std::string word;
    // Only blanks and tabs split words; any other character, whitespace included, stays inside a
    // word.
    for (const char c : std::string_view(text).substr(begin, end - begin)) {
      if (c == ' ' || c == '\t') {
        if (!word.empty()) words.push_back(std::move(word));
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) words.push_back(std::move(word));
    if (words.empty()) return refuse("a column is missing between the commas");
    if (words.size() > 2)
      return refuse("'" + TrimValue(std::string_view(text).substr(begin, end - begin)) +
                    "' is more than a column and a direction");
    const ColumnDef* col = nullptr;
    // The first column whose name matches, ignoring case. The term keeps the table's own spelling,
    // so "name DESC" gives {"Name", false} when the column is declared as Name.
    for (const ColumnDef& c : table.columns)
      if (!col && EqualsNoCase(c.name, words[0])) col = &c;
    if (!col) return refuse("'" + words[0] + "' is no column of table '" + table.name + "'");
    OrderTerm term{col->name, true};
    if (words.size() == 2) {
      if (EqualsNoCase(words[1], "desc"))
        term.ascending = false;
      else if (!EqualsNoCase(words[1], "asc"))
        return refuse("'" + words[1] + "' is neither asc nor desc");
    }
    terms.push_back(std::move(term));
    begin = end + 1;
  }
  return true;
}

int ViewCount(const ConfigFile& config) {
  // The limit passed is 101: the 100 View_ sections plus the printable reports view.
  return config.GetCount("General", "ViewsSize", ViewDef::kMaxViews + 1);
}

int FindViewBySection(std::string_view section) {
  // Exact text comparison against each formatted name, so "View_05" or "view_5" give -1.
  for (int i = 0; i < 100; ++i)
    if (section == Format("View_%d", i)) return i;
  return -1;
}

bool ReadViewDef(const ConfigFile& config, int viewIndex, const ViewFilter* filter, int closeChoice,
                 std::string_view title, ViewDef& out) {
  // Built in a local and moved into out only at the end, so out is left as it was when a sub-table
  // reference fails.
  ViewDef v;
  v.section = Format("View_%d", viewIndex);
  const std::string& s = v.section;
  v.type = config.GetInt(s, "Type", "0");
  v.name = config.GetString(s, "Name");
  v.viewId = config.GetString(s, "ViewId");
  const std::string dbName = config.GetString(s, "DbName");
  // This title stays only for a type other than 0, 1, 2 and 22, and only when no title is passed.
  v.title = std::string("הצגת נתונים XXXX"_he);
  // Only 2 reads HaveCloseButton (default 1). 0 and 1 are taken as given, and any nonzero value
  // means a button.
  if (closeChoice == 2) closeChoice = config.GetInt(s, "HaveCloseButton", "1");
  v.hasCloseButton = closeChoice != 0;
  switch (v.type) {
    case 0:
      v.kind = PageKind::DataView;
      v.title = config.GetString(s, "Name", "הצגת נתונים"_he);
      break;
    case 1:
      v.kind = PageKind::SqlConsole;
      v.title = "שאילתות SQL"_he;
      // The console never gets a close button, whatever closeChoice says.
      v.hasCloseButton = false;
      break;
    case 2:
      v.kind = PageKind::Reports;
      v.title = "דוחות תחזוקה וטפסים"_he;
      break;
    case 22:
      v.kind = PageKind::PrintReport;
      v.title = "דוח להדפסה"_he;
      break;
    default:
      break;
  }
  if (!title.empty()) v.title = title;
  v.makesPage = true;
  v.viewIndex = viewIndex;
  if (filter) v.filter = *filter;

  // A DbName that matches no table's Name leaves tableSection and columnsSection empty.
  v.tableSection = FindTableSection(config, dbName);
  if (!v.tableSection.empty()) v.columnsSection = ColumnsSectionOf(config, v.tableSection);

  const int viewsSize = ViewCount(config);
  const int subTables =
      config.GetCount(s, "SubTablesNumber", static_cast<int>(ViewDef::kMaxSubTables));
  for (int i = 0; i < subTables; ++i) {
    // Each reference is resolved by scanning View_0 up to ViewCount for an equal ViewId; the first
    // match wins.
    const std::string ref = config.GetString(s, Format("SubTableViewId_%d", i));
    SubTableDef sub;
    for (int k = 0; k < viewsSize && sub.viewIndex < 0; ++k)
      if (config.GetString(Format("View_%d", k), "ViewId") == ref) sub.viewIndex = k;
    // One unresolved reference aborts the whole read after the user is told.
    if (sub.viewIndex < 0) {
      AskUser("", "ERROR: ViewId referance '%s' not found !", ref.c_str());
      return false;
    }
    sub.disableFilterBySharedKey =
        config.GetInt(s, Format("SubTableDisableFilterBySharedKey_%d", i), "0") != 0;
    sub.clearFilteredOnChange =
        config.GetInt(s, Format("SubTableClearFilteredOnChange_%d", i), "0") != 0;
    sub.buildRecom = config.GetInt(s, Format("SubTableBuildRecom_%d", i), "0") != 0;
    sub.titleFormat = Cut255(config.GetString(s, Format("SubTableTitleFormat_%d", i)));
    sub.name = config.GetString(s, Format("SubTableForcedName_%d", i));
    // SubTableForcedName wins; otherwise the referenced view's Name is used. Both are cut to 255
    // after the choice.
    if (sub.name.empty()) sub.name = config.GetString(Format("View_%d", sub.viewIndex), "Name");
    sub.name = Cut255(sub.name);
    sub.disableShowAllButton =
        config.GetInt(s, Format("SubTableDisableShowAllButton_%d", i), "0") != 0;
    v.subTables.push_back(std::move(sub));
  }

  const int sharedKeys =
      config.GetCount(s, "SharedKeysSize", static_cast<int>(ViewDef::kMaxSharedKeys));
  // Keys are kept in index order; an absent key reads as empty names with usage 0.
  for (int i = 0; i < sharedKeys; ++i) {
    v.sharedKeys.push_back({config.GetString(s, Format("SharedKeyCommonName_%d", i)),
                            config.GetString(s, Format("SharedKeyLocalName_%d", i)),
                            config.GetInt(s, Format("SharedKeyUsage_%d", i), "0")});
  }
  // The limits checked are the same ones passed to GetCount above.
  assert(v.subTables.size() <= ViewDef::kMaxSubTables &&
         v.sharedKeys.size() <= ViewDef::kMaxSharedKeys);
  out = std::move(v);
  return true;
}

bool OpenView(const ConfigFile& config, ViewHost& host, int viewIndex, const ViewFilter* filter,
              int closeChoice, std::string_view title) {
  // An open tab is only reselected, and the view is not read again.
  if (host.SelectOpenView(viewIndex, filter)) return false;
  ViewDef view;
  if (!ReadViewDef(config, viewIndex, filter, closeChoice, title, view)) return false;
  // Checked after the read because only the type tells whether the view is a console; an open
  // console is reselected instead of a second one being made.
  if (view.kind == PageKind::SqlConsole && host.SelectSqlConsole()) return false;
  host.CreatePage(view);
  return true;
}

std::pair<std::string, int> LookupSharedKey(std::string_view commonName, const ConfigFile& config,
                                            std::string_view viewSection) {
  const int n =
      config.GetCount(viewSection, "SharedKeysSize", static_cast<int>(ViewDef::kMaxSharedKeys));
  // The first index whose common name matches exactly, case included, wins.
  for (int i = 0; i < n; ++i) {
    if (config.GetString(viewSection, Format("SharedKeyCommonName_%d", i)) == commonName)
      return {config.GetString(viewSection, Format("SharedKeyLocalName_%d", i)),
              config.GetInt(viewSection, Format("SharedKeyUsage_%d", i), "0")};
  }
  return {"", 0};
}

SharedKeyValues RecordSharedKeys(const ViewDef& view, const RowFields& row) {
  SharedKeyValues keys;
  const std::string* recommendation = nullptr;
  // The outer loop runs over the row, so keys come out in field order. A key whose local name
  // matches two fields differing only in case is recorded once per field. With an empty row the
  // inner loop never runs, so not even the recommendation key is recorded.
  for (const auto& [field, value] : row) {
    for (const SharedKey& key : view.sharedKeys) {
      if (keys.size() >= ViewDef::kMaxSharedKeys) break;
      if (key.localName == words::kRecomColumn)
        recommendation = &key.commonName;
      else if (EqualsNoCase(key.localName, field))
        keys.emplace_back(key.commonName, value);
    }
  }
  // The recommendation key restricts a recommendation page to the marked persons.
  if (recommendation) keys.emplace_back(*recommendation, "1");
  return keys;
}

ViewFilter BuildSubTableFilter(const ConfigFile& config, const SharedKeyValues& fatherKeys,
                               const SubTableDef& subTable, std::string_view subViewSection,
                               const RowFields& fatherRow) {
  ViewFilter filter;
  // A recommendation sub-table also shows the columns hidden with 2.
  filter.showHiddenTwo = subTable.buildRecom;
  filter.disableShowAll = subTable.disableShowAllButton;
  TableDef subTableDef;  // read once, when a key restricts
  bool subTableRead = false;
  for (const auto& [common, value] : fatherKeys) {
    // A father key that the sub view does not declare comes back with usage 0 and adds nothing.
    const auto [local, usage] = LookupSharedKey(common, config, subViewSection);
    if (usage == 1) {
      filter.selectRowid = ReadDecimal(value);
    } else if (usage == 2 && !subTable.disableFilterBySharedKey && local != "rowid") {
      // Read lazily, once, and only when a restricting key needs it. An undeclared table leaves
      // subTableDef without columns, so every key counts as Undeclared and canonical integers stay
      // bare.
      if (!subTableRead) {
        // A table nobody declares is reported when the page is made, not here.
        const std::string dbName = config.GetString(subViewSection, "DbName");
        if (!FindTableSection(config, dbName).empty()) subTableDef.Read(config, dbName, true);
        subTableRead = true;
      }
      KeyColumn kind = KeyColumn::Undeclared;
      if (const ColumnDef* column = subTableDef.FindColumnByAnyName(local))
        kind = column->IsNumeric() ? KeyColumn::Numeric : KeyColumn::Other;
      // Conditions are joined in key order. For example, a key A=17 on a numeric column and a key
      // B=x give "A=17 and B='x'", with x in its stored form; the local name goes in as
      // configured.
      if (!filter.condition.empty()) filter.condition += " and ";
      filter.condition += local + "=" + SqlLiteral(value, kind);
    }
  }
  // "{Name}" is the father row's field Name, whatever the case the database gave its name in.
  std::string title;
  const std::string& format = subTable.titleFormat;
  // Example: the format "Son of {name}" with a row field NAME="A" gives "Son of A". "{x}" with no
  // field x copies only the "{" and resumes after it, so "{x}" stays as written. A "{" with no
  // later "}" has the rest copied as is.
  for (std::size_t pos = 0; pos < format.size();) {
    const std::size_t open = format.find('{', pos);
    const std::size_t close = open == std::string::npos ? open : format.find('}', open);
    if (close == std::string::npos) {
      title.append(format, pos);
      break;
    }
    const std::string_view field = std::string_view(format).substr(open + 1, close - open - 1);
    const auto it = std::find_if(fatherRow.begin(), fatherRow.end(),
                                 [&](const auto& f) { return EqualsNoCase(f.first, field); });
    title.append(format, pos, open - pos);
    if (it == fatherRow.end()) {  // no such field: the brace stays as written
      title += '{';
      pos = open + 1;
      continue;
    }
    title += it->second;
    pos = close + 1;
  }
  // Turns double blanks into single ones, such as those left by an empty field between two blanks.
  filter.title = ReplaceAll(title, "  ", " ");
  return filter;
}

std::vector<AutoLoadEntry> AutoLoadList(const ConfigFile& config) {
  std::vector<AutoLoadEntry> entries;
  const int n = config.GetCount("AutoLoad", "size", ViewDef::kMaxAutoLoad);
  const int viewsSize = ViewCount(config);
  for (int i = 0; i < n; ++i) {
    const int view =
        FindViewBySection(config.GetString("AutoLoad", Format("AutoLoadViewSection_%d", i), "???"));
    if (view < 0 || view >= viewsSize) continue;
    entries.push_back(
        {view, config.GetInt("AutoLoad", Format("AutoLoadViewSectionCloseButton_%d", i), "0")});
  }
  return entries;
}

bool AutoLoadViews(const ConfigFile& config, ViewHost& host) {
  // OpenView's result is not used: an entry whose view is already open only reselects it.
  for (const AutoLoadEntry& e : AutoLoadList(config))
    OpenView(config, host, e.viewIndex, nullptr, e.closeChoice, {});
  // ListMenuViews reads this key with default 0. When the key is absent, the what-to-do tab stays
  // but ListMenuViews adds no visible views.
  return config.GetInt("AutoLoad", "ShowWhatToDoDialog", "1") != 0;
}

std::vector<MenuView> ListMenuViews(const ConfigFile& config) {
  std::vector<MenuView> views;
  const int n = config.GetCount("AutoLoad", "size", ViewDef::kMaxAutoLoad);
  for (int i = 0; i < n; ++i) {
    // Auto-loaded entries need only a Name and a DbName. They are not checked against ViewCount,
    // and two of them may name the same table.
    const std::string section = config.GetString("AutoLoad", Format("AutoLoadViewSection_%d", i));
    MenuView v{section, config.GetString(section, "Name"), config.GetString(section, "DbName"),
               true};
    if (!v.name.empty() && !v.tableName.empty()) views.push_back(std::move(v));
  }
  if (config.GetInt("AutoLoad", "ShowWhatToDoDialog", "0") == 0) return views;
  const int viewsSize = ViewCount(config);
  for (int i = 0; i < viewsSize; ++i) {
    const std::string section = Format("View_%d", i);
    if (config.GetInt(section, "VisibleOnMenu", "0") == 0) continue;
    MenuView v{section, config.GetString(section, "Name"), config.GetString(section, "DbName"),
               false};
    if (v.name.empty() || v.tableName.empty()) continue;
    bool listed = false;
    // A visible view is skipped when any view already listed, auto-loaded or not, has the same
    // DbName, so the first view of each table wins.
    for (const MenuView& other : views) listed = listed || other.tableName == v.tableName;
    if (!listed) views.push_back(std::move(v));
  }
  return views;
}

}  // namespace qv
