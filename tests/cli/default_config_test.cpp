// The default configuration as shipped beside the programs: it starts cleanly, every view's
// statement runs, its pages are tied together by their shared keys, it carries what the
// matchmaking features read, and the demonstration data fits it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "demo/demo_data.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "matchmaking/preferences.h"
#include "pages/view_page.h"
#include "program/program.h"
#include "schema/table_def.h"
#include "schema/view_def.h"
#include "shipped_cli_test.h"
#include "test_support.h"
#include "values/column_types.h"
#include "values/hebrew_date.h"

namespace qv {
namespace {

const std::string kShipped = QV_BIN_DIR "/QuorvaneConfig.txt";

std::string H(const char* utf8) {
  return Utf8ToCp1255(utf8);
}

// The program started on the shipped configuration and an empty data folder, with a little
// demonstration data.
class DefaultConfigTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    test::FakeUI ui;
    app_ = new Program;
    ProgramOptions options;
    options.programDir = QV_BIN_DIR;
    options.dataDir = dir_->Path().string();
    app_->Run(options);
    startupMessages_ = new std::vector<test::FakeUI::Message>(ui.messages);
    std::string error;
    ASSERT_TRUE(FillDemoData(app_->db, app_->config, app_->creator, {400, 400, 900, 8, 1}, &error))
        << error;
  }
  static void TearDownTestSuite() {
    delete app_;
    delete startupMessages_;
    delete dir_;
  }

  const ConfigFile& config() { return app_->config; }
  Dbase& db() { return app_->db; }

  // Every data view of the configuration.
  std::vector<ViewDef> DataViews() {
    std::vector<ViewDef> views;
    for (int i = 0; i < config().GetInt("General", "ViewsSize", "0"); ++i) {
      ViewDef v;
      EXPECT_TRUE(ReadViewDef(config(), i, nullptr, 2, {}, v)) << i;
      if (v.kind == PageKind::DataView) views.push_back(v);
    }
    return views;
  }
  // The page of view v, opened as the program opens it; columns hidden with 2 shown when asked.
  ViewPage Page(const ViewDef& v, bool showHiddenTwo = false) {
    ViewDef view = v;
    view.filter.showHiddenTwo = showHiddenTwo;
    ViewPage page;
    EXPECT_TRUE(page.Open(config(), db(), view)) << view.section;
    return page;
  }
  // The page of view v with these texts typed into its filter inputs (by title).
  ViewPage FilteredPage(const ViewDef& v, const std::map<std::string, std::string>& typed) {
    ViewPage page = Page(v);
    for (const auto& [title, text] : typed) {
      if (!text.empty()) {
        EXPECT_TRUE(page.SetFilterText(title, text)) << Cp1255ToUtf8(title);
      }
    }
    return page;
  }
  // The rows of a statement as (column name -> value) maps; fails the test when it does not run.
  std::vector<std::map<std::string, std::string>> Run(const std::string& sql) {
    std::vector<std::map<std::string, std::string>> rows;
    Query query;
    EXPECT_GT(db().Execute(sql, &query, false), 0) << Cp1255ToUtf8(sql);
    std::vector<std::string> values, names;
    while (query.Fetch(values, &names) > 0) {
      std::map<std::string, std::string> row;
      for (std::size_t i = 0; i < values.size(); ++i) row[names[i]] = values[i];
      rows.push_back(row);
    }
    EXPECT_EQ(query.ErrorText(), "") << Cp1255ToUtf8(sql);
    return rows;
  }
  // Runs a statement to its end; fails the test when it does not run.
  void Step(const std::string& sql) {
    Query query;
    ASSERT_GT(db().Execute(sql, &query, false), 0) << Cp1255ToUtf8(sql);
    std::string value;
    while (query.Fetch(&value, nullptr, 1) > 0) {
    }
    EXPECT_EQ(query.ErrorText(), "") << Cp1255ToUtf8(sql);
  }

  static test::TempDir* dir_;
  static Program* app_;
  static std::vector<test::FakeUI::Message>* startupMessages_;
  test::FakeUI ui;
};

test::TempDir* DefaultConfigTest::dir_ = nullptr;
Program* DefaultConfigTest::app_ = nullptr;
std::vector<test::FakeUI::Message>* DefaultConfigTest::startupMessages_ = nullptr;

TEST_F(DefaultConfigTest, ShipsAsWindows1255WithCrLfAndStartsWithoutAMessage) {
  const std::string bytes = test::ReadFile(kShipped);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find('?'), std::string::npos) << "a character without a Windows-1255 form";
  std::size_t lf = 0, crlf = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n') ++lf, crlf += i > 0 && bytes[i - 1] == '\r';
  EXPECT_EQ(lf, crlf);

  for (const auto& m : *startupMessages_) ADD_FAILURE() << Cp1255ToUtf8(m.text);
  EXPECT_TRUE(app_->general.IsMatchmaking());
  // Every declared table exists, and the declared counts are the sections there are.
  ConfigFile raw;
  ASSERT_TRUE(raw.Load(kShipped));
  int tables = 0, views = 0;
  for (const ConfigSection& s : raw.Sections()) {
    tables += s.name.starts_with("Table");
    views += s.name.starts_with("View_");
  }
  EXPECT_EQ(raw.GetInt("General", "TablesCount"), tables);
  EXPECT_EQ(raw.GetInt("General", "ViewsSize"), views);
  for (int i = 0; i < tables; ++i) {
    const std::string name = raw.GetString(Format("Table%d", i), "Name");
    EXPECT_EQ(CountRows(db(), "sqlite_master", "type='table' and name='" + name + "'"), 1) << name;
  }
  const std::vector<AutoLoadEntry> autoLoad = AutoLoadList(config());
  EXPECT_EQ(static_cast<int>(autoLoad.size()), config().GetInt("AutoLoad", "size"));
}

// Every data view, with its filter template filled in and every toolbar state, gives a
// statement that runs, and every column it selects has a definition.
TEST_F(DefaultConfigTest, EveryViewBuildsStatementsThatRun) {
  for (const ViewDef& v : DataViews()) {
    SCOPED_TRACE(v.section);
    for (const bool showHiddenTwo : {false, true}) {
      ViewPage page = Page(v, showHiddenTwo);
      const TableDef& table = page.Table();
      const std::vector<FilterInput>& inputs = page.FilterInputs();
      EXPECT_FALSE(inputs.empty());
      std::vector<std::string> typed;
      for (const FilterInput& input : inputs) {
        // Columns of other tables ("man.Name" on the proposals page) are found by their
        // qualified names.
        const ColumnDef* c = input.columnDef;
        EXPECT_NE(c, nullptr) << Cp1255ToUtf8(input.title);
        std::string value = H("א");
        if (c && c->IsAge())
          value = ContainsNoCase(input.title, H("עד")) ? "40" : "20";
        else if (c && c->IsList())
          value = ListItems(c->list, &db(), false).at(0);
        else if (c && c->IsNumeric())
          value = "1";
        typed.push_back(value);
      }
      for (std::size_t only = 0; only <= typed.size(); ++only) {
        // All inputs at once, then each alone.
        page.ClearFilterTexts();
        for (std::size_t i = 0; i < typed.size(); ++i)
          if (only == typed.size() || i == only) page.SetFilterText(inputs[i].title, typed[i]);
        for (const char* importance : {"1", "2", "ALL"}) {
          page.SortByColumn(table.columns.back().name, 2);
          page.SetToggles({only == 0, importance, true});
          const std::string sql = page.Statement();
          EXPECT_FALSE(page.QueryState().filterCondition.empty());
          Step(sql);
        }
      }
      page.ClearFilterTexts();
      page.SetToggles({});
      Query q;
      ASSERT_GT(db().Execute(page.Statement(), &q, false), 0);
      for (const std::string& name : q.ColumnNames())
        if (name != "rowid" && name != "star") {
          EXPECT_NE(table.FindColumn(name), nullptr) << name;
        }
    }
  }
  for (const auto& m : ui.messages) ADD_FAILURE() << Cp1255ToUtf8(m.text);
}

// The values the zoom panel records from a row, as (common name, value) pairs: each shared key
// whose local name is a field of the row, and "1" for the recommendation key.
TEST_F(DefaultConfigTest, SubTablesFollowTheCurrentRowThroughSharedKeys) {
  std::map<std::string, ViewDef> byId;
  for (const ViewDef& v : DataViews()) byId[v.viewId] = v;
  struct Case {
    const char* father;
    const char* sub;
    const char* condition;  // with {id} for the father row's rowid
    const char* selects;    // the father field whose value the sub-table selects, or ""
    bool recommendation;
  } cases[] = {
      {"Men", "Pairs", "ManId={id}", "", false},
      {"Women", "Pairs", "WomanId={id}", "", false},
      {"Men", "WomenRecom", "Recom=1", "", true},
      {"Women", "MenRecom", "Recom=1", "", true},
      {"WomenRecom", "Pairs", "WomanId={id}", "", false},
      {"Pairs", "Men", "", "ManId", false},
      {"Pairs", "Women", "", "WomanId", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.father) + " -> " + c.sub);
    ASSERT_TRUE(byId.count(c.father) && byId.count(c.sub));
    const ViewDef& father = byId[c.father];
    const ViewDef& sub = byId[c.sub];
    std::size_t entryIndex = 0;
    while (entryIndex < father.subTables.size() &&
           father.subTables[entryIndex].viewIndex != sub.viewIndex)
      ++entryIndex;
    ASSERT_LT(entryIndex, father.subTables.size());
    const SubTableDef* entry = &father.subTables[entryIndex];
    EXPECT_EQ(entry->buildRecom, c.recommendation);

    // The father's current row: one that has proposals.
    ViewPage fatherPage = Page(father);
    const TableDef& fatherTable = fatherPage.Table();
    std::string sql = fatherPage.Statement();
    // A recommendation page opens in an order: the condition goes before it.
    if (const std::string& order = fatherPage.QueryState().currentOrder; !order.empty())
      sql.resize(sql.size() - order.size() - 1);
    if (fatherTable.name != "pairs")
      sql += Format(" %s %s.rowid in (select %s from pairs)",
                    sql.find(" where ") == std::string::npos ? "where" : "and",
                    fatherTable.name.c_str(), fatherTable.name == "man" ? "ManId" : "WomanId");
    const auto fatherRows = Run(sql + " limit 1");
    ASSERT_EQ(fatherRows.size(), 1u);
    const auto& row = fatherRows[0];
    ASSERT_TRUE(fatherPage.MakeRowidCurrent(ReadDecimal(row.at("rowid"))));
    const ViewFilter filter = *fatherPage.SubTableFilter(entryIndex);

    EXPECT_EQ(filter.condition, ReplaceAll(c.condition, "{id}", row.at("rowid")));
    EXPECT_EQ(filter.selectRowid, *c.selects ? ReadDecimal(row.at(c.selects)) : -1);
    if (!entry->titleFormat.empty()) {
      EXPECT_NE(filter.title.find(row.at("Name")), std::string::npos);
      EXPECT_EQ(filter.title.find('{'), std::string::npos);
    }
    // The sub-table page shows rows, and only those of the father row. (A recommendation pass
    // marks the partners first.)
    ViewDef subView = sub;
    subView.filter = filter;
    ViewPage subPage;
    ASSERT_TRUE(subPage.Open(config(), db(), subView));
    const TableDef& subTable = subPage.Table();
    if (c.recommendation) {
      ASSERT_TRUE(
          db().Execute(Format("update %s set Recom=1 where rowid<=5", subTable.name.c_str())));
    }
    subPage.SetToggles({false, "ALL", false});
    const auto rows = Run(subPage.Statement());
    EXPECT_FALSE(rows.empty());
    if (std::string(c.sub) == "Pairs") {
      const std::string idColumn = fatherTable.name == "man" ? "ManId" : "WomanId";
      for (const auto& r : rows) EXPECT_EQ(r.at(idColumn), row.at("rowid"));
      EXPECT_EQ(static_cast<int>(rows.size()),
                CountRows(db(), "pairs", idColumn + "=" + row.at("rowid")));
    }
    if (c.recommendation) {
      // The grade shows on the recommendation page only.
      auto showsGrade = [](ViewPage& page) {
        EXPECT_TRUE(page.RunQuery()) << page.LastError();
        for (const ListColumn& column : page.Layout().columns)
          if (column.name == "Grade") return true;
        return false;
      };
      EXPECT_TRUE(showsGrade(subPage));
      ViewPage plain = Page(sub);
      EXPECT_FALSE(showsGrade(plain));
    }
  }
}

// The recommendation pages open best grade first, with the star first when it is asked for;
// every other page keeps the table's order.
TEST_F(DefaultConfigTest, RecommendationPagesOpenBestGradeFirst) {
  std::set<int> recommendation;
  for (const ViewDef& v : DataViews())
    for (const SubTableDef& sub : v.subTables)
      if (sub.buildRecom) recommendation.insert(sub.viewIndex);
  EXPECT_EQ(recommendation.size(), 2u);
  for (const ViewDef& v : DataViews()) {
    SCOPED_TRACE(v.section);
    ViewDef view = v;
    view.filter.condition = "Recom=1";
    view.filter.showHiddenTwo = true;
    ViewPage page;
    ASSERT_TRUE(page.Open(config(), db(), view));
    page.SetToggles({false, "ALL", false});
    const std::string sql = page.Statement();
    if (!recommendation.count(v.viewIndex)) {
      EXPECT_EQ(page.QueryState().currentOrder, "");
      continue;
    }
    EXPECT_TRUE(sql.ends_with(" where Recom=1 order by Grade DESC")) << sql;
    page.SetToggles({false, "ALL", true});
    EXPECT_TRUE(page.Statement().ends_with(" order by star desc, Grade DESC"));

    const std::string& table = page.Table().name;
    ASSERT_TRUE(db().Execute("begin"));
    ASSERT_TRUE(db().Execute(
        Format("update %s set Recom=rowid%%3=0, Grade=rowid*37%%1001", table.c_str())));
    page.SetToggles({false, "ALL", false});
    ASSERT_TRUE(page.RunQuery()) << page.LastError();
    std::vector<int> grades;
    for (const auto& row : Run(page.LastStatement()))
      grades.push_back(ReadDecimal(row.at("Grade")));
    ASSERT_TRUE(db().Execute("rollback"));
    EXPECT_EQ(static_cast<int>(grades.size()), page.RowCount());
    EXPECT_GT(grades.size(), 10u);
    EXPECT_TRUE(std::is_sorted(grades.rbegin(), grades.rend()));
    EXPECT_NE(grades.front(), grades.back());
  }
  for (const auto& m : ui.messages) ADD_FAILURE() << Cp1255ToUtf8(m.text);
}

// The columns, lists and settings that the matchmaking features read by name.
TEST_F(DefaultConfigTest, CarriesTheMatchmakingVocabulary) {
  constexpr ColumnType text{BaseType::Text}, number{BaseType::Numeric}, list{BaseType::List},
      sqlList{BaseType::SqlList}, date{BaseType::Special, SpecialType::Date},
      alarm{BaseType::Special, SpecialType::Alarm}, age{BaseType::Special, SpecialType::Age},
      pref{BaseType::Special, SpecialType::Preferences};
  struct Column {
    const char* table;
    const char* name;
    ColumnType type;
  } columns[] = {
      {"man", "Name", text},
      {"man", "Family", text},
      {"man", "Status", list},
      {"man", "Eda", list},
      {"man", "Eda2", list},
      {"man", "Height", number},
      {"man", "Age", age},
      {"man", "TshuvaAge", age},
      {"man", "ChildWithHim", number},
      {"man", "Pshara", text},
      {"man", "Pref", pref},
      {"man", "Recom", number},
      {"man", "Grade", number},
      {"man", "Id", text},
      {"man", "Spirit", list},
      {"man", "Zerem", list},
      {"man", "Phone", text},
      {"man", "Phone2", text},
      {"man", "ContactWith", text},
      {"man", "ContactPhone", text},
      {"man", "Alarm", alarm},
      {"woman", "Status", list},
      {"man", "Lineage", list},
      {"woman", "Lineage", list},
      {"man", "Convert", list},
      {"woman", "Convert", list},
      {"woman", "Age", age},
      {"woman", "Pref", pref},
      {"woman", "Grade", number},
      {"pairs", "ManId", number},
      {"pairs", "WomanId", number},
      {"pairs", "Status", list},
      {"pairs", "Important", list},
      {"pairs", "Harav", sqlList},
      {"pairs", "ZevetMeeting", number},
      {"pairs", "ZevetDate", date},
      {"pairs", "Notes", text},
      {"pairs", "CreationTime", date},
      {"rabanim", "Name", text},
  };
  std::map<std::string, TableDef> tables;
  for (const char* name : {"man", "woman", "pairs", "rabanim"})
    tables[name].Read(config(), name, true);
  for (const Column& c : columns) {
    const ColumnDef* def = tables[c.table].FindColumn(c.name);
    ASSERT_NE(def, nullptr) << c.table << "." << c.name;
    EXPECT_EQ(def->baseType, c.type.base) << c.table << "." << c.name;
    EXPECT_EQ(def->specialType, c.type.special) << c.table << "." << c.name;
  }
  EXPECT_EQ(tables["pairs"].joinWhere, "ManId=man.rowid and WomanId=woman.rowid");
  EXPECT_EQ(tables["pairs"].FindColumn("Important")->list, H("לטיפול|המתנה|ארכיון|מחוק"));
  // The words of the lists and captions as a Hebrew-speaking office writes them.
  struct Words {
    const char *table, *column, *has, *hasNot;
  } words[] = {
      {"man", "Lineage", "כהן|לוי|ישראל", ""},    {"woman", "Convert", "לא|כן", ""},
      {"woman", "Status", "|פרוד|", ""},          {"man", "Eda", "|אלג'יריה|", "אלגיריה"},
      {"woman", "Eda2", "|אלג'יריה|", "אלגיריה"}, {"man", "City", "|קריית גת|", "קרית גת"},
  };
  for (const Words& w : words) {
    const std::string list = "|" + tables[w.table].FindColumn(w.column)->list + "|";
    EXPECT_NE(list.find(H(w.has)), std::string::npos) << w.table << "." << w.column;
    if (*w.hasNot) {
      EXPECT_EQ(list.find(H(w.hasNot)), std::string::npos) << w.column;
    }
  }
  for (const char* table : {"man", "woman", "rabanim"})
    EXPECT_EQ(tables[table].FindColumn("Phone2")->disp, H("נייד")) << table;
  // Each side's grade is hidden until a recommendation page asks for it.
  TableDef plain;
  plain.Read(config(), "man", false);
  EXPECT_EQ(plain.FindColumn("Grade")->hidden, 2);

  // Each person table has one visible preference column, and names the other as its partner.
  for (const auto& [self, partner] : {std::pair{"man", "woman"}, std::pair{"woman", "man"}}) {
    const TableDef& t = tables[self];
    int prefs = 0;
    for (const ColumnDef& c : t.columns)
      prefs += c.IsSpecial(SpecialType::Preferences) && c.hidden == 0;
    EXPECT_EQ(prefs, 1) << self;
    EXPECT_EQ(t.preferancePairTableName, partner);
    EXPECT_EQ(config().GetString(t.preferancePairViewName, "DbName"), partner) << self;
    // The status words have feminine forms for the woman's pages.
    for (const char* column : {"Status", "Spirit"})
      for (const std::string& item : ListItems(t.FindColumn(column)->list, nullptr, false))
        EXPECT_NE(MaleToFemale(item), item) << Cp1255ToUtf8(item);
  }

  // The statuses the proposals and reports count as busy are statuses a proposal can have.
  const auto items = ListItems(tables["pairs"].FindColumn("Status")->list, nullptr, false);
  const std::set<std::string> statuses(items.begin(), items.end());
  ASSERT_FALSE(app_->general.alreadyProcessed.empty());
  for (const std::string& s : app_->general.alreadyProcessed)
    EXPECT_TRUE(statuses.count(s)) << Cp1255ToUtf8(s);
  const std::string busy = app_->general.busyStatesForFindIdles;
  ASSERT_FALSE(busy.empty());
  for (std::size_t start = 0; start < busy.size();) {
    const std::size_t end = std::min(busy.find(',', start), busy.size());
    const std::string quoted = busy.substr(start, end - start);
    ASSERT_TRUE(quoted.size() > 2 && quoted.front() == '\'' && quoted.back() == '\'')
        << Cp1255ToUtf8(quoted);
    EXPECT_TRUE(statuses.count(quoted.substr(1, quoted.size() - 2))) << Cp1255ToUtf8(quoted);
    start = end + 1;
  }
  // Statements the matchmaking features run as they are written: the idle persons report with
  // the setting as it is, the export of proposals, the proposal warning, the complex query, the
  // rabbi names.
  for (const std::string& sql : {
           "select * from pairs where ManId=1 and Status in (" + busy + ")",
           std::string("select pairs.rowid rowid, pairs.ManId, man.Name ManName, man.Family "
                       "ManFamily, man.Phone, man.Phone2, man.ContactWith, man.ContactPhone,"
                       "pairs.WomanId, woman.Name WomanName, woman.Family WomanFamily, "
                       "woman.Phone, woman.Phone2, woman.ContactWith, woman.ContactPhone,"
                       "pairs.ZevetMeeting, pairs.Status, pairs.Harav, pairs.ZevetDate, "
                       "pairs.Important, pairs.Notes, pairs.CreationTime, pairs.star star FROM "
                       "man, woman, pairs WHERE ManId=man.rowid and WomanId=woman.rowid "),
           "select Status,ManId,rowid from pairs where ManId=1 and Important <> '" + H("מחוק") +
               "' ",
           std::string(
               "select pairs.ManId, pairs.WomanId, pairs.star, pairs.Important  FROM pairs"),
           std::string("select rabanim.rowid rowid, rabanim.Name   from rabanim"),
           std::string("select rowid,Name,Family from woman where Status <> 'x'"),
       })
    Step(sql);
}

// The demonstration data uses only values the lists offer (the deviation report stays empty),
// and a woman's status typed in the feminine finds the stored masculine rows.
TEST_F(DefaultConfigTest, DemonstrationDataFitsTheLists) {
  ConfigFile raw;
  ASSERT_TRUE(raw.Load(kShipped));
  int examined = 0;
  for (const char* table : {"man", "woman", "pairs"}) {
    TableDef t;
    t.Read(config(), table, false);
    const std::string section = FindTableSection(raw, table);
    const std::string columns = raw.GetString(section, "InheritedTableSection", section);
    for (int i = 0; i < raw.GetInt(columns, "Columns"); ++i) {
      const std::string type = raw.GetString(columns, Format("Col%d_Type", i));
      const ColumnDef* c = t.FindColumn(raw.GetString(columns, Format("Col%d_Name", i)));
      if ((type != "LIST" && type != "SQLLIST") || !c) continue;
      ++examined;
      const auto items = ListItems(c->list, &db(), false);
      const std::set<std::string> allowed(items.begin(), items.end());
      for (const auto& row : Run(Format("select %s from %s", c->name.c_str(), table))) {
        const std::string value = DecodeForDisplay(row.begin()->second, false);
        if (!value.empty()) {
          EXPECT_TRUE(allowed.count(value))
              << table << "." << c->name << ": " << Cp1255ToUtf8(value);
        }
      }
    }
  }
  EXPECT_GE(examined, 15);

  // Lineage is mostly ישראל, with some כהן and לוי; converts are few and of neither line; the
  // proposals keep the laws of a kohen's marriage, and nobody separated is proposed to yet.
  int converts = 0;
  for (const char* table : {"man", "woman"}) {
    const int all = CountRows(db(), table, "");
    const auto count = [&](const char* condition) { return CountRows(db(), table, H(condition)); };
    EXPECT_GT(count("Lineage = 'ישראל'"), all * 3 / 4) << table;
    EXPECT_GT(count("Lineage = 'כהן'"), 0) << table;
    EXPECT_GT(count("Lineage = 'לוי'"), 0) << table;
    EXPECT_EQ(count("Lineage = '' or Convert = ''"), 0) << table;
    EXPECT_LT(count("Convert = 'כן'"), all / 20) << table;
    EXPECT_EQ(count("Convert = 'כן' and Lineage <> 'ישראל'"), 0) << table;
    converts += count("Convert = 'כן'");
  }
  EXPECT_GT(converts, 0);
  EXPECT_EQ(CountRows(db(), "pairs, man, woman",
                      H("ManId = man.rowid and WomanId = woman.rowid and man.Lineage = 'כהן' and "
                        "(woman.Status = 'גרוש' or woman.Convert = 'כן')")),
            0);
  EXPECT_EQ(CountRows(db(), "pairs, man, woman",
                      H("ManId = man.rowid and WomanId = woman.rowid and "
                        "(man.Status = 'פרוד' or woman.Status = 'פרוד')")),
            0);

  ViewDef women;
  ASSERT_TRUE(ReadViewDef(config(), FindViewBySection("View_1"), nullptr, 2, {}, women));
  ViewPage page =
      FilteredPage(women, {{H("סטטוס אישי"), H("גרושה")}, {H("מצב רוחני"), H("חרדית")}});
  const auto rows = Run(page.Statement());
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(static_cast<int>(rows.size()),
            CountRows(db(), "woman", "Status='" + H("גרוש") + "' and Spirit='" + H("חרדי") + "'"));
}

// Most persons carry wishes, written the way the wishes editor writes them: each decodes and
// encodes back to the same text, its groups are the columns the table offers with every value
// of the column, Eda is repeated as Eda2, and the grades, ranges and remarks are varied.
TEST_F(DefaultConfigTest, DemonstrationWishesAreWholeAndVaried) {
  std::map<std::string, int> seen;  // what the wishes hold, over both tables
  for (const char* table : {"man", "woman"}) {
    TableDef t;
    t.Read(config(), table, false);
    const auto rows = Run(Format("select Pref from %s", table));
    int with = 0;
    for (const auto& row : rows) {
      const std::string text = DecodeForDisplay(row.at("Pref"), true);
      if (text.empty()) continue;
      ++with;
      PreferenceSet set;
      set.Parse(text);
      ASSERT_EQ(set.Serialize(), text) << table;
      ASSERT_TRUE(set.IsRange("Pshara") && set.IsRange("Height") && set.IsRange("Age"));
      for (const char* range : {"TshuvaAge", "ChildWithHim"}) seen[range] += set.IsRange(range);
      seen["remarks"] += !set.GetText("Pshara")->empty();
      for (const PreferenceItem& item : set.Items()) {
        if (item.kind == PreferenceKind::Option)
          seen[Format("%s %d", item.name == "*" ? "rest" : "value", item.level)]++;
        if (item.kind != PreferenceKind::Group) continue;
        std::vector<std::string> names;
        for (const PreferenceOption& o : set.ListOptions(item.name, 1000)) names.push_back(o.name);
        const ColumnDef* c = t.FindColumn(item.name == "Eda2" ? "Eda" : item.name);
        ASSERT_TRUE(c && IsPreferenceColumn(t, *c)) << table << " " << item.name;
        EXPECT_EQ(names, PreferenceOptionNames(*c, &db())) << table << " " << item.name;
        if (item.name == "Eda") {
          EXPECT_EQ(set.ListOptions("Eda2", 1000), set.ListOptions("Eda", 1000));
        }
      }
    }
    EXPECT_GT(with, static_cast<int>(rows.size()) * 3 / 4) << table;
  }
  for (const char* kind : {"TshuvaAge", "ChildWithHim", "remarks", "rest 1", "value 1", "value 2",
                           "value 3", "value 4"})
    EXPECT_GT(seen[kind], 5) << kind;
}

// The range inputs of the person views select the persons whose shown age and height lie in
// the range, bounds included; a range with one bound only is open on the other side. A person
// whose birth date is unknown (stored empty) lies in no age range, but a search by height alone
// lists them.
TEST_F(DefaultConfigTest, AgeAndHeightRangesSelectWhatTheySay) {
  struct Case {
    const char *fromAge, *toAge, *fromHeight, *toHeight;
  } cases[] = {
      {"25", "30", "", ""},    {"31", "", "", ""},   {"", "22", "", ""}, {"", "", "165", "175"},
      {"24", "26", "170", ""}, {"30", "30", "", ""}, {"18", "", "", ""},
  };
  const std::string unknown =
      "(Name, Family, Age, Height) values ('" + H("לא") + "', '" + H("ידוע") + "', '', 170)";
  for (const char* table : {"man", "woman"})
    ASSERT_TRUE(db().Execute(Format("insert into %s", table) + unknown));
  for (const char* section : {"View_0", "View_1", "View_4", "View_5"}) {
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config(), FindViewBySection(section), nullptr, 2, {}, view));
    const auto everyone = Run(Page(view).Statement());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(section) + " " + c.fromAge + "-" + c.toAge + " " + c.fromHeight +
                   "-" + c.toHeight);
      const std::map<std::string, std::string> byTitle = {{H("מגיל"), c.fromAge},
                                                          {H("עד גיל"), c.toAge},
                                                          {H("מגובה"), c.fromHeight},
                                                          {H("עד גובה"), c.toHeight}};
      const auto rows = Run(FilteredPage(view, byTitle).Statement());

      auto within = [](int v, const char* from, const char* to) {
        return (!*from || v >= std::atoi(from)) && (!*to || v <= std::atoi(to));
      };
      std::set<std::string> expected, listed;
      int unknownAges = 0;
      for (const auto& r : everyone) {
        const bool known = !r.at("Age").empty();
        unknownAges += !known;
        const int age =
            ReadDecimal(ReplaceAll(DisplayText(r.at("Age"), SpecialType::Age), "~", ""));
        if ((known ? within(age, c.fromAge, c.toAge) : !*c.fromAge && !*c.toAge) &&
            within(ReadDecimal(r.at("Height")), c.fromHeight, c.toHeight))
          expected.insert(r.at("rowid"));
      }
      EXPECT_EQ(unknownAges, 1);
      for (const auto& r : rows) listed.insert(r.at("rowid"));
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(listed, expected);
    }
  }
  for (const char* table : {"man", "woman"})
    EXPECT_TRUE(db().Execute(Format("delete from %s where Age = ''", table)));
}

// A range of registration dates, as the date buttons give it (a stored date text on each end,
// either left empty), lists on the person views exactly the persons registered on a day within
// it, both days included: an inexact date or another text after the day counts by its day, and
// a person without a date is in no range.
TEST_F(DefaultConfigTest, ARegistrationDateRangeSelectsThePersonsRegisteredInIt) {
  const auto stored = [](const std::string& day, bool inexact) {
    HebrewDate date;
    date.SetDate(std::stoi(day.substr(8, 2)), std::stoi(day.substr(5, 2)),
                 std::stoi(day.substr(0, 4)), false);
    return StoredDateText(date, inexact);
  };
  for (const char* section : {"View_0", "View_1"}) {
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config(), FindViewBySection(section), nullptr, 2, {}, view));
    const std::string table = Page(view).Table().name;
    std::vector<std::string> days;
    for (const auto& r : Run("select distinct substr(RegDate, 1, 10) d from " + table +
                             " where RegDate <> '' order by 1"))
      days.push_back(r.at("d"));
    ASSERT_GE(days.size(), 8u);
    const std::string a = days[days.size() / 4], b = days[days.size() / 2],
                      c = days[days.size() * 3 / 4];
    for (const std::string& date : {EncodeForStorage(stored(c, true)), a + " | x", std::string()})
      ASSERT_TRUE(
          db().Execute("insert into " + table + "(Name, RegDate) values('r', '" + date + "')"));
    const std::pair<std::string, std::string> ranges[] = {{a, c}, {b, ""}, {"", b}, {b, b}, {c, a}};
    for (const auto& [from, to] : ranges) {
      SCOPED_TRACE(std::string(section) + " " + from + " .. " + to);
      const std::map<std::string, std::string> byTitle = {
          {H("מתאריך רישום"), from.empty() ? "" : stored(from, false)},
          {H("עד תאריך רישום"), to.empty() ? "" : stored(to, false)}};
      std::set<std::string> listed, expected;
      for (const auto& r : Run(FilteredPage(view, byTitle).Statement()))
        listed.insert(r.at("rowid"));
      std::string where = "RegDate <> ''";
      if (!from.empty()) where += " and substr(RegDate, 1, 10) >= '" + from + "'";
      if (!to.empty()) where += " and substr(RegDate, 1, 10) <= '" + to + "'";
      for (const auto& r : Run("select rowid from " + table + " where " + where))
        expected.insert(r.at("rowid"));
      EXPECT_EQ(listed, expected);
      EXPECT_EQ(expected.empty(), from > to && !to.empty());
    }
    EXPECT_TRUE(db().Execute("delete from " + table + " where Name = 'r'"));
  }
}

// Each search input of the person views, typed alone, lists the persons a hand-written
// condition selects: the phone searches the contact's phone too, the identity number has its
// own input, a woman's status is typed in the feminine, a community with an apostrophe in its
// name is found as it is stored.
TEST_F(DefaultConfigTest, PersonSearchInputsFindWhatTheySay) {
  struct Case {
    const char* title;
    std::string man, woman;  // typed on each side's page; "@C": a value of the column C there
    std::string condition;   // {v}: the typed value as it is stored
  };
  const Case cases[] = {
      {"טלפון", "@ContactPhone", "@ContactPhone",
       "Phone like '%{v}%' or Phone2 like '%{v}%' or ContactPhone like '%{v}%'"},
      {"ת.ז.", "@Id", "@Id", "Id like '%{v}%'"},
      {"סטטוס אישי", H("פרוד"), H("פרודה"), "Status = '" + H("פרוד") + "'"},
      {"ייחוס", H("כהן"), H("לוי"), "Lineage = '{v}'"},
      {"גר/גיורת", H("כן"), H("כן"), "Convert = '{v}'"},
      {"עדה", H("אלג'יריה"), H("אלג'יריה"), "Eda = '{v}' or Eda2 = '{v}'"},
  };
  for (const char* section : {"View_0", "View_1"}) {
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config(), FindViewBySection(section), nullptr, 2, {}, view));
    ViewPage page = Page(view);
    const TableDef& table = page.Table();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(section) + " " + c.title);
      std::string value = table.name == "man" ? c.man : c.woman;
      if (value.starts_with("@")) {
        const std::string column = value.substr(1);
        const auto rows = Run(Format("select %s from %s where %s <> '' limit 1", column.c_str(),
                                     table.name.c_str(), column.c_str()));
        ASSERT_EQ(rows.size(), 1u);
        value = rows[0].at(column);
      }
      page.ClearFilterTexts();
      ASSERT_TRUE(page.SetFilterText(H(c.title), value)) << "no input titled " << c.title;
      std::set<std::string> listed, expected;
      for (const auto& r : Run(page.Statement())) listed.insert(r.at("rowid"));
      for (const auto& r : Run(Format("select rowid from %s where ", table.name.c_str()) +
                               ReplaceAll(c.condition, "{v}", EncodeForStorage(value))))
        expected.insert(r.at("rowid"));
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(listed, expected);
    }
  }
}

// The person lists show the dozen columns a matchmaker scans, and the grade on the
// recommendation pages; every other column stays in the statement (the zoom panel shows it)
// and is not hidden (the record form shows it).
TEST_F(DefaultConfigTest, PersonListsShowTheColumnsAMatchmakerScans) {
  const std::vector<std::string> scanned = {"rowid", "Name", "Family", "Status", "Age",  "Height",
                                            "Zerem", "Eda",  "City",   "Phone2", "Alarm"};
  struct Case {
    const char* section;
    bool recommendation;  // opened from the recommendation link: the grade shows
  } cases[] = {{"View_0", false}, {"View_1", false}, {"View_4", true}, {"View_5", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    ViewDef view;
    ASSERT_TRUE(ReadViewDef(config(), FindViewBySection(c.section), nullptr, 2, {}, view));
    ViewPage page = Page(view, c.recommendation);
    const TableDef& table = page.Table();
    Query rows;
    ASSERT_GT(db().Execute(page.Statement(), &rows, false), 0);
    const std::vector<std::string> selected = rows.ColumnNames();
    ASSERT_TRUE(page.RunQuery()) << page.LastError();
    std::vector<std::string> shown;
    for (const ListColumn& column : page.Layout().columns) shown.push_back(column.name);
    std::vector<std::string> expected = scanned;
    if (c.recommendation) expected.insert(expected.begin() + 1, "Grade");
    EXPECT_EQ(shown, expected);

    const std::set<std::string> inStatement(selected.begin(), selected.end());
    for (const ColumnDef& column : table.columns) {
      if (column.inList || column.isVirtual) continue;
      EXPECT_EQ(column.hidden, 0) << column.name;
      if (!c.recommendation) {
        EXPECT_TRUE(inStatement.count(column.name)) << column.name;
      }
    }
  }
}

// quorvane-cli demo on a fresh data folder with the shipped configuration.
using DemoCommandTest = test::ShippedCliTest;

TEST_F(DemoCommandTest, FillsAnEmptyDatabaseAndAsksBeforeAddingToData) {
  Result r = Cli("demo --men 300 --women 250 --pairs 500 --rabbis 6 --seed 9");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("added 300 men, 250 women, 6 rabbis and 500 proposals"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Cli("sql \"select count(*) from man\" \"select count(*) from pairs\"").out,
            "count(*)\n300\ncount(*)\n500\n");

  // The men's view filtered by a first name lists the rows a hand-written statement selects.
  const std::string name = Cli("sql \"select Name from man where rowid=1\"").out.substr(5);
  const std::string first = name.substr(0, name.size() - 1);
  const Result listed = Cli("query 0 --filter 'שם פרטי=" + first + "'");
  ASSERT_EQ(listed.code, 0) << listed.err;
  std::string ids;
  for (std::size_t line = listed.out.find('\n') + 1; line < listed.out.size();
       line = listed.out.find('\n', line) + 1)
    ids += listed.out.substr(line, listed.out.find('\t', line) - line) + "\n";
  EXPECT_EQ("rowid\n" + ids,
            Cli("sql \"select rowid from man where Name like '%" + first + "%'\"").out);

  // A second run would mix with the rows there: it needs a yes.
  r = Cli("demo --men 5");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
  r = Cli("--yes demo --men 5 --women 0 --pairs 0 --rabbis 0");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Cli("sql \"select count(*) from man\"").out, "count(*)\n305\n");

  for (const char* bad :
       {"demo --men", "demo --men -3", "demo --men x", "demo --seed 99999999999", "demo --fast"})
    EXPECT_EQ(Cli(bad).code, 2) << bad;
}

// A run that fails reports what the database kept and no more: nothing when SQLite rolled the
// transaction back (as on a full disk), the rows before the failing statement otherwise.
TEST_F(DemoCommandTest, AFailedRunReportsOnlyWhatTheDatabaseKept) {
  struct Case {
    const char* failure;  // raise() kind of a trigger that refuses every woman
    const char* said;
    const char* men;
  } cases[] = {
      {"rollback", "nothing was added", "0"},
      {"abort", "kept only 20 men, 0 women, 3 rabbis and 0 proposals", "20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    ASSERT_EQ(Cli("sql \"delete from man\" \"delete from rabanim\" \"drop trigger if exists f\" "
                  "\"create trigger f before insert on woman begin select raise(" +
                  std::string(c.failure) + ", 'database or disk is full'); end\"")
                  .code,
              0);
    const Result r = Cli("demo --men 20 --women 20 --pairs 10 --rabbis 3");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("database or disk is full"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(Cli("sql \"select count(*) from man\"").out,
              "count(*)\n" + std::string(c.men) + "\n");
  }
}

TEST_F(DemoCommandTest, SubTablePageOfARowListsThatRowsProposals) {
  ASSERT_EQ(Cli("demo --men 40 --women 40 --pairs 200 --seed 3").code, 0);
  const std::string man = Cli("sql \"select ManId from pairs limit 1\"").out.substr(6);
  const std::string id = man.substr(0, man.size() - 1);
  const Result sql = Cli("query 2 --sub-table-of 0 " + id + " --importance ALL --sql");
  ASSERT_EQ(sql.code, 0) << sql.err;
  EXPECT_NE(sql.out.find(" where ManId=" + id + " and ManId=man.rowid and WomanId=woman.rowid"),
            std::string::npos)
      << sql.out;
  const Result rows = Cli("query 2 --sub-table-of 0 " + id + " --importance ALL");
  const Result count = Cli("sql \"select count(*) from pairs where ManId=" + id + "\"");
  const std::size_t lines =
      static_cast<std::size_t>(std::count(rows.out.begin(), rows.out.end(), '\n'));
  EXPECT_EQ(std::to_string(lines - 1) + "\n", count.out.substr(count.out.find('\n') + 1));

  EXPECT_EQ(Cli("query 3 --sub-table-of 0 " + id).code, 2) << "the rabbis are no sub-table of men";
  EXPECT_EQ(Cli("query 2 --sub-table-of 0 999999").code, 2) << "no such row";
}

}  // namespace
}  // namespace qv
