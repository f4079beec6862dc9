// Saving a record as the form does: the checks and their messages, the stored forms of the
// values, values that never reach the SQL text, the step after each action, the record read
// with its own linked rows, and group records.
#include "records/record_form.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "records/group_record.h"
#include "test_support.h"

namespace qv {
namespace {

std::string U(std::string_view cp1255) {
  return Cp1255ToUtf8(cp1255);
}

FieldText T(const char* column, const char* utf8) {
  return {column, Utf8ToCp1255(utf8)};
}

GroupLink Link(const char* table, const char* title, int open, int selected, int rowid) {
  return {table, Utf8ToCp1255(title), open, selected, rowid};
}

// A person's tables and a proposal's, with each kind of field a form has.
constexpr const char* kRecordFormConfig = R"([General]
TablesCount=3
[Table0]
Name=man
UniqueKeys=1
UniqueKey0=Id
SuspiciousUniqueKeys=1
SuspiciousUniqueKey0=Name, Family
Columns=9
Col0_Name=Name
Col0_Disp=שם פרטי
Col0_Mandatory=1
Col1_Name=Family
Col1_Disp=שם משפחה
Col1_Mandatory=1
Col2_Name=Status
Col2_Disp=סטטוס
Col2_Type=LIST
Col2_List=רווק|נשוי
Col3_Name=Height
Col3_Disp=גובה
Col3_Type=NUMERIC
Col4_Name=Id
Col4_Disp=ת.ז.
Col5_Name=Notes
Col5_Disp=הערות
Col5_Height=3
Col6_Name=Age
Col6_Disp=גיל
Col6_Type=age
Col7_Name=Recom
Col7_Type=INTEGER
Col7_Hidden=1
Col8_Name=Grade
Col8_Type=INTEGER
[Table1]
Name=woman
InheritedTableSection=Table0
UniqueKeys=1
UniqueKey0=Id
[Table2]
Name=pairs
CheckUniqueOnOtherDbGrouping=1
Columns=6
Col0_Name=ManId
Col0_Disp=מס' בחור
Col0_Type=INTEGER
Col0_NameOnOtherDb=man.rowid
Col0_KeyOnOtherDbaseDbName=man
Col1_Name=ManName
Col1_NameOnOtherDb=man.Name
Col1_Virtual=1
Col1_Readonly=1
Col2_Name=WomanId
Col2_Disp=מס' בחורה
Col2_Type=INTEGER
Col2_NameOnOtherDb=woman.rowid
Col2_KeyOnOtherDbaseDbName=woman
Col3_Name=WomanName
Col3_NameOnOtherDb=woman.Name
Col3_Virtual=1
Col3_Readonly=1
Col4_Name=Status
Col4_Default=הצעה חדשה
Col5_Name=Notes
)";

class RecordFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kRecordFormConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    ASSERT_TRUE(db.Open(dir / "db.db"));
    CreateAllTables(config, db);
    for (const char* name : {"man", "woman", "pairs"}) tables[name].Read(config, name, false);
    options.matchmaking = true;
    options.creator = "tester";
  }

  // Adds a record through a New form; its rowid, or 0 when it was not saved.
  int Add(const char* table, const std::vector<FieldText>& typed) {
    RecordForm form(db, tables[table], FormMode::New, 0, options);
    const SaveResult r = form.Save(SaveAction::Ok, typed);
    return r.inserted ? r.rowid : 0;
  }
  // The value as the database holds it.
  std::string Stored(const char* table, const char* column, int rowid) {
    Query query;
    std::string value;
    if (db.Execute(Format("select %s from %s where rowid=%d", column, table, rowid), &query) > 0)
      query.Fetch(&value, nullptr, 1);
    return value;
  }
  std::string TypeOf(const char* table, const char* column, int rowid) {
    return Stored(table, ("typeof(" + std::string(column) + ")").c_str(), rowid);
  }
  int Count(const char* table) { return CountRows(db, table, ""); }

  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
  Dbase db;
  std::map<std::string, TableDef> tables;
  FormOptions options;
};

TEST_F(RecordFormTest, FieldsAreTheShownColumnsAndANewFormOpensWithTheDefaults) {
  RecordForm man(db, tables["man"], FormMode::New, 0, options);
  std::vector<std::string> names;
  for (const FormField& f : man.Fields()) names.push_back(f.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"Name", "Family", "Status", "Height", "Id", "Notes", "Age"}));
  EXPECT_TRUE(man.FindField("height")->numeric);
  EXPECT_TRUE(man.FindField("Notes")->multiLine);

  RecordForm pair(db, tables["pairs"], FormMode::New, 0, options);
  EXPECT_EQ(U(pair.FindField("Status")->currentValue), "הצעה חדשה");
  // An untouched new form saves nothing and stays open.
  const SaveResult r = pair.Save(SaveAction::Ok, {});
  EXPECT_FALSE(r.refused || r.inserted);
  EXPECT_EQ(r.next, AfterSave::Stay);
  EXPECT_EQ(Count("pairs"), 0);
}

// Every refusal tells the user why, in the form's words, and writes nothing.
TEST_F(RecordFormTest, RefusalsShowTheirMessageAndSaveNothing) {
  ASSERT_EQ(Add("man", {T("Name", "משה"), T("Family", "כהן"), T("Id", "123")}), 1);
  ui.messages.clear();
  struct Case {
    const char* table;
    std::vector<FieldText> typed;
    const char* caption;
    const char* message;
    bool question;
  } const cases[] = {
      {"man",
       {T("Name", "  "), T("Family", "לוי")},
       "שים לב",
       "חובה להזין ערך בשדות הבאים:\r\n\r\n    'שם פרטי'\r\n",
       false},
      {"man",
       {},
       "שים לב",
       "חובה להזין ערך בשדות הבאים:\r\n\r\n    'שם פרטי'\r\n   'שם משפחה'\r\n",
       false},
      {"man",
       {T("Name", "א"), T("Family", "ב"), T("Height", "1; drop table man")},
       "שים לב",
       "בשדה 'גובה' יש להזין מספר.\r\n\r\nהערך '1; drop table man' אינו מספר.",
       false},
      {"man",
       {T("Name", "א"), T("Family", "ב"), T("Height", "1.7.5")},
       "שים לב",
       "בשדה 'גובה' יש להזין מספר.\r\n\r\nהערך '1.7.5' אינו מספר.",
       false},
      {"man",
       {T("Name", "א"), T("Family", "ב"), T("Height", "-99999999999999999999")},
       "שים לב",
       "בשדה 'גובה' יש להזין מספר.\r\n\r\nהערך '-99999999999999999999' אינו מספר.",
       false},
      {"man",
       {T("Name", "א"), T("Family", "ב"), T("Id", "123")},
       "שים לב",
       "ערך השדה כבר קיים:\r\n\r\nת.ז. = 123",
       false},
      {"man",
       {T("Name", "משה"), T("Family", "כהן ")},
       "שים לב",
       "צירוף השדות כבר קיים:\r\n\r\nשם פרטי = משה\r\nשם משפחה = כהן\r\n\r\n"
       "האם בכל זאת לאפשר את הכפילות ?",
       true},
      {"man",
       {T("Name", "א"), T("Family", "ב"), T("Status", "נשוי")},
       "הפעולה נכשלה",
       "לא ניתן להוסיף אנשים נשואים למאגר זה",
       false},
      {"woman",
       {T("Name", "א"), T("Family", "ב"), T("Status", "נשואה")},
       "הפעולה נכשלה",
       "לא ניתן להוסיף אנשים נשואים למאגר זה",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const int before = Count(c.table);
    ui.messages.clear();
    RecordForm form(db, tables[c.table], FormMode::New, 0, options);
    const SaveResult r = form.Save(SaveAction::Ok, c.typed);  // the question answered No
    EXPECT_TRUE(r.refused);
    EXPECT_EQ(r.next, AfterSave::Stay);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(U(ui.messages[0].caption), c.caption);
    EXPECT_EQ(U(ui.messages[0].text), c.message);
    EXPECT_EQ(ui.messages[0].kind == BoxKind::Question, c.question);
    EXPECT_EQ(Count(c.table), before);
  }
  EXPECT_EQ(Count("man"), 1);  // the table is still there
}

TEST_F(RecordFormTest, SuspiciousKeyAnsweredYesIsSavedAndAMarriedPersonOutsideMatchmakingToo) {
  ASSERT_EQ(Add("man", {T("Name", "משה"), T("Family", "כהן")}), 1);
  ui.answers = {Answer::Yes};
  EXPECT_EQ(Add("man", {T("Name", "משה"), T("Family", "כהן")}), 2);
  options.matchmaking = false;
  EXPECT_EQ(Add("man", {T("Name", "א"), T("Family", "ב"), T("Status", "נשוי")}), 3);
}

// What is typed reaches the database in its stored form, always as a bound value.
TEST_F(RecordFormTest, ValuesAreStoredInTheirStoredForm) {
  struct Case {
    const char* table;
    const char* column;
    const char* typed;
    const char* stored;
    const char* type;
  } const cases[] = {
      {"man", "Notes", "it's", "it^s", "text"},
      {"man", "Notes", "שורה\r\nשנייה", "שורה<>שנייה", "text"},
      {"man", "Notes", "a\nb", "a<>b", "text"},
      {"man", "Notes", "ט\"ו", "ט^^ו", "text"},
      {"man", "Notes", "x' or '1'='1'); drop table man; --", "x^ or ^1^=^1^); drop table man; --",
       "text"},
      {"man", "Notes", "  trimmed \r\n", "trimmed", "text"},
      {"man", "Height", "", "", "null"},
      {"man", "Height", "175", "175", "integer"},
      {"man", "Height", "-1.5", "-1.5", "real"},
      {"man", "Height", "-123456789012345678", "-123456789012345678", "integer"},
      {"man", "Height", "9223372036854775807", "9223372036854775807", "integer"},
      {"man", "Height", "-12345678901234.5", "-12345678901234.5", "real"},
      {"woman", "Status", "נשואה", "נשוי", "text"},
      {"woman", "Status", "רווקה", "רווק", "text"},
      {"man", "Age", "2019/03/22 | ט\"ו אדר-ב, תשע\"ט", "2019/03/22 | ט^^ו אדר-ב, תשע^^ט", "text"},
  };
  options.matchmaking = false;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string name = "n" + std::to_string(++n);
    const int rowid = Add(c.table, {{"Name", name}, {"Family", "f"}, T(c.column, c.typed)});
    ASSERT_GT(rowid, 0);
    EXPECT_EQ(U(Stored(c.table, c.column, rowid)), c.stored);
    EXPECT_EQ(TypeOf(c.table, c.column, rowid), c.type);
  }
  EXPECT_TRUE(ui.messages.empty());
  // The woman's form shows the feminine word again, and a multi-line text its line break.
  RecordForm woman(db, tables["woman"], FormMode::Update, 1, options);
  EXPECT_EQ(U(woman.FindField("Status")->loadedValue), "נשואה");
  RecordForm man(db, tables["man"], FormMode::Update, 2, options);
  EXPECT_EQ(U(man.FindField("Notes")->loadedValue), "שורה\r\nשנייה");
}

TEST_F(RecordFormTest, InsertStampsTheRecordAndUpdateOnlyItsModificationTime) {
  const int64_t before = std::time(nullptr);
  const int rowid = Add("man", {T("Name", "א"), T("Family", "ב")});
  ASSERT_EQ(rowid, 1);
  const int64_t after = std::time(nullptr);
  const int64_t crtime = std::stoll(Stored("man", "crtime", 1));
  EXPECT_GE(crtime, before);
  EXPECT_LE(crtime, after);
  EXPECT_EQ(Stored("man", "modtime", 1), Stored("man", "crtime", 1));
  EXPECT_EQ(Stored("man", "creator", 1), "tester");
  EXPECT_EQ(Stored("man", "star", 1), "0");  // as a rebuild would read it back

  db.Execute("update man set crtime=5, modtime=5 where rowid=1");
  RecordForm form(db, tables["man"], FormMode::Update, 1, options);
  const SaveResult r = form.Save(SaveAction::Ok, {T("Family", "ג")});
  EXPECT_TRUE(r.updated);
  EXPECT_EQ(r.next, AfterSave::Close);
  EXPECT_EQ(Stored("man", "crtime", 1), "5");
  EXPECT_GE(std::stoll(Stored("man", "modtime", 1)), before);
  EXPECT_EQ(U(Stored("man", "Family", 1)), "ג");
  EXPECT_EQ(U(Stored("man", "Name", 1)), "א");  // a field not typed keeps its value
}

TEST_F(RecordFormTest, UpdateFindsNoDuplicateInTheRecordItselfAndAsksOnlyAboutChangedColumns) {
  options.matchmaking = false;
  ASSERT_EQ(Add("man", {T("Name", "משה"), T("Family", "כהן"), T("Id", "7")}), 1);
  ASSERT_EQ(Add("man", {T("Name", "דוד"), T("Family", "לוי"), T("Id", "8")}), 2);
  ASSERT_EQ(Add("man", {T("Name", "משה"), T("Family", "לוי"), T("Id", "9")}), 3);

  RecordForm form(db, tables["man"], FormMode::Update, 1, options);
  // Unchanged keys of the record itself: no duplicate, no question.
  EXPECT_TRUE(form.Save(SaveAction::SaveAndStay, {T("Notes", "x")}).updated);
  EXPECT_TRUE(ui.messages.empty());

  // Family changed to that of record 3, whose Name is also משה: the question names Family
  // alone, and No keeps the record as it was.
  const SaveResult asked = form.Save(SaveAction::Ok, {T("Family", "לוי")});
  EXPECT_TRUE(asked.refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].text),
            "ערך השדה כבר קיים:\r\n\r\nשם משפחה = לוי\r\n\r\nהאם בכל זאת לאפשר את הכפילות ?");
  EXPECT_EQ(U(Stored("man", "Family", 1)), "כהן");

  // A unique key is checked against the other records.
  ui.messages.clear();
  EXPECT_TRUE(form.Save(SaveAction::Ok, {T("Family", "כהן"), T("Id", "8")}).refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].text), "ערך השדה כבר קיים:\r\n\r\nת.ז. = 8");
  EXPECT_EQ(Stored("man", "Id", 1), "7");
}

TEST_F(RecordFormTest, AnExistingPersonMayBeMarkedMarried) {
  ASSERT_EQ(Add("woman", {T("Name", "רחל"), T("Family", "כהן"), T("Status", "רווקה")}), 1);
  RecordForm form(db, tables["woman"], FormMode::Update, 1, options);
  EXPECT_TRUE(form.Save(SaveAction::Ok, {T("Status", "נשואה")}).updated);
  EXPECT_EQ(U(Stored("woman", "Status", 1)), "נשוי");
}

TEST_F(RecordFormTest, EachActionSaysWhatTheFormDoesNext) {
  options.matchmaking = false;
  std::vector<std::string> statements;
  SetSqlTrace([&](std::string_view, std::string_view sql) {
    if (sql.starts_with("update") || sql.starts_with("insert")) statements.emplace_back(sql);
  });
  ASSERT_EQ(Add("man", {T("Name", "א"), T("Family", "ב")}), 1);
  ASSERT_EQ(Add("man", {T("Name", "ג"), T("Family", "ד")}), 2);
  statements.clear();

  RecordForm form(db, tables["man"], FormMode::Update, 1, options);
  struct Case {
    SaveAction action;
    std::vector<FieldText> typed;
    int target;
    SaveAction done;
    AfterSave next;
    bool writes;
  } const cases[] = {
      {SaveAction::SaveAndDown, {}, -1, SaveAction::Down, AfterSave::MoveDown, false},
      {SaveAction::SaveAndUp, {}, -1, SaveAction::Up, AfterSave::MoveUp, false},
      {SaveAction::SaveAndUp,
       {T("Notes", "1")},
       -1,
       SaveAction::SaveAndUp,
       AfterSave::MoveUp,
       true},
      // Saved once, the values are the new baseline: the same button does not write again.
      {SaveAction::SaveAndUp, {T("Notes", "1")}, -1, SaveAction::Up, AfterSave::MoveUp, false},
      {SaveAction::SaveAndDown,
       {T("Notes", "2")},
       2,
       SaveAction::SaveAndDown,
       AfterSave::GoToTarget,
       true},
      {SaveAction::SaveAndStay,
       {T("Notes", "3")},
       -1,
       SaveAction::SaveAndStay,
       AfterSave::Stay,
       true},
      {SaveAction::Ok, {}, -1, SaveAction::Ok, AfterSave::Close, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    statements.clear();
    const SaveResult r = form.Save(c.action, c.typed, c.target);
    EXPECT_FALSE(r.refused);
    EXPECT_EQ(r.action, c.done);
    EXPECT_EQ(r.next, c.next);
    EXPECT_EQ(r.updated, c.writes);
    EXPECT_EQ(statements.size(), c.writes ? 1u : 0u);
  }

  // Moving in the list reads the row reached; the row the form is on is not read again.
  EXPECT_TRUE(form.GoToRecord(2));
  EXPECT_EQ(U(form.FindField("Name")->loadedValue), "ג");
  EXPECT_FALSE(form.GoToRecord(2));
  EXPECT_FALSE(form.GoToRecord(0));

  // OK+ in Update: saved, then a new record starts.
  const SaveResult plus = form.Save(SaveAction::OkPlus, {T("Notes", "4")});
  EXPECT_TRUE(plus.updated);
  EXPECT_EQ(plus.next, AfterSave::ResetForNew);
  EXPECT_EQ(form.Mode(), FormMode::New);
  EXPECT_EQ(U(Stored("man", "Notes", 2)), "4");
  EXPECT_EQ(form.FindField("Notes")->currentValue, "");

  // A new form saved with action 7 stays open and behaves as an update of its new record.
  const SaveResult stay = form.Save(SaveAction::SaveAndStay, {T("Name", "ה"), T("Family", "ו")});
  EXPECT_TRUE(stay.inserted);
  EXPECT_EQ(stay.rowid, 3);
  EXPECT_TRUE(form.IsUpdate());
  const SaveResult again = form.Save(SaveAction::OkPlus, {T("Family", "ז")});
  EXPECT_TRUE(again.updated);
  EXPECT_EQ(again.rowid, 3);
  EXPECT_EQ(Count("man"), 3);
  EXPECT_EQ(U(Stored("man", "Family", 3)), "ז");
  SetSqlTrace(nullptr);
}

// A proposal's form shows its own man and woman: the record is read with the join, not paired
// with the first row of each linked table.
TEST_F(RecordFormTest, ARecordOfRowidLinkedColumnsIsReadWithItsOwnLinkedRows) {
  db.Execute("insert into man(Name, Family) values('m1','x'),('m2','x')");
  db.Execute("insert into woman(Name, Family) values('w1','x'),('w2','x'),('w3','x')");
  db.Execute("insert into pairs(ManId, WomanId, Status) values(2, 3, 'p')");
  RecordForm form(db, tables["pairs"], FormMode::Update, 1, options);
  ASSERT_TRUE(form.RecordRead());
  EXPECT_EQ(form.FindField("ManId")->loadedValue, "2");
  EXPECT_EQ(form.FindField("ManName")->loadedValue, "m2");
  EXPECT_EQ(form.FindField("WomanName")->loadedValue, "w3");

  // Saving leaves the virtual columns out.
  const SaveResult r = form.Save(SaveAction::Ok, {T("Notes", "n")});
  EXPECT_TRUE(r.updated);
  EXPECT_EQ(Stored("pairs", "Notes", 1), "n");

  RecordForm missing(db, tables["pairs"], FormMode::Update, 9, options);
  EXPECT_FALSE(missing.RecordRead());
  EXPECT_EQ(missing.FindField("ManName")->loadedValue, "");
}

// A proposal joined to a man no one has drops out of every view that joins them: the form
// never points it there, and never writes a record it could not read.
TEST_F(RecordFormTest, RowidLinksPointAtRowsThatExistAndAnUnreadRecordIsNeverWritten) {
  db.Execute("insert into man(Name, Family) values('m1','x'),('m2','x')");
  db.Execute("insert into woman(Name, Family) values('w1','x')");
  db.Execute("insert into pairs(ManId, WomanId, Status, Notes) values(1, 1, 'p', 'n')");
  struct Case {
    FormMode mode;
    std::vector<FieldText> typed;
    const char* message;
  } const cases[] = {
      {FormMode::Update,
       {T("ManId", "99")},
       "בשדה 'מס' בחור' יש להזין מספר של שורה קיימת.\r\n\r\nאין שורה שמספרה 99."},
      {FormMode::New,
       {T("ManId", "1"), T("WomanId", "2")},
       "בשדה 'מס' בחורה' יש להזין מספר של שורה קיימת.\r\n\r\nאין שורה שמספרה 2."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    ui.messages.clear();
    RecordForm form(db, tables["pairs"], c.mode, 1, options);
    EXPECT_TRUE(form.Save(SaveAction::Ok, c.typed).refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(U(ui.messages[0].caption), "שים לב");
    EXPECT_EQ(U(ui.messages[0].text), c.message);
  }
  EXPECT_EQ(Count("pairs"), 1);
  EXPECT_EQ(Stored("pairs", "ManId", 1), "1");
  ui.messages.clear();
  RecordForm moved(db, tables["pairs"], FormMode::Update, 1, options);
  EXPECT_FALSE(moved.RefusedUnread());
  EXPECT_TRUE(moved.Save(SaveAction::Ok, {T("ManId", "2")}).updated);
  EXPECT_TRUE(ui.messages.empty());

  // Pointed elsewhere by another program, the record cannot be read: the form says so, and
  // what it would save (every field empty, or one typed field) is not written.
  db.Execute("update pairs set ManId=99 where rowid=1");
  RecordForm unread(db, tables["pairs"], FormMode::Update, 1, options);
  EXPECT_TRUE(unread.RefusedUnread());
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].caption), "הפעולה נכשלה");
  EXPECT_EQ(U(ui.messages[0].text),
            "לא ניתן לקרוא את הרשומה מספר 1: ייתכן שנמחקה, או שהיא מקושרת לשורה שאינה קיימת."
            "\r\n\r\nהרשומה לא נפתחה ולא שונתה.");
  EXPECT_FALSE(unread.Save(SaveAction::Ok, {}).updated);
  EXPECT_TRUE(unread.Save(SaveAction::Ok, {T("Notes", "x")}).refused);
  EXPECT_EQ(Stored("pairs", "Status || Notes || ManId", 1), "pn99");
}

TEST_F(RecordFormTest, KeyConditionBindsItsValuesInTheirStoredForm) {
  RecordForm form(db, tables["man"], FormMode::New, 0, options);
  form.Save(SaveAction::Ok, {T("Name", "x' or 1=1 --"), T("Family", ""), T("Height", "3")});
  const BoundCondition c = form.KeyCondition("Name, Family ,Height", false);
  EXPECT_EQ(c.where, "man.Name=? and man.Height=?");
  EXPECT_EQ(c.params,
            (std::vector<SqlValue>{SqlValue::Text("x^ or 1=1 --"), SqlValue::Integer(3)}));
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(U(c.description), "שם פרטי = x' or 1=1 --\r\nגובה = 3");
}

TEST_F(RecordFormTest, GroupRecordNeedsOneSelectedRowPerLinkedTableAndIsUnique) {
  db.Execute("insert into man(Name, Family) values('m1','x')");
  db.Execute("insert into woman(Name, Family) values('w1','x')");
  const TableDef& pairs = tables["pairs"];
  EXPECT_EQ(GroupLinkTables(pairs), (std::vector<std::string>{"man", "woman"}));

  const std::vector<GroupLink> problems = {Link("man", "בחורים", 2, 2, 0),
                                           Link("woman", "בחורות", 1, 0, 0)};
  EXPECT_EQ(CreateGroupRecord(db, pairs, problems, "c"), 0);
  EXPECT_EQ(CreateGroupRecord(db, pairs, {Link("man", "בחורים", 1, 1, 1)}, "c"), 0);
  ASSERT_EQ(ui.messages.size(), 2u);
  EXPECT_EQ(U(ui.messages[0].caption), "הפעולה נכשלה");
  EXPECT_EQ(U(ui.messages[0].text),
            "לביצוע פעולת הוספת קבוצה דרושים התנאים הבאים\r\n\r\n"
            "  * יש לפתוח את  'בחורים'  ולבחור בה שורה\r\n"
            "  * יש לפתוח את  'בחורות'  ולבחור בה שורה\r\n\r\n\r\n"
            "התגלו הטעויות הבאות\r\n\r\n"
            "  * 'בחורים'  פתוחה יותר מפעם אחת וכן נבחרה שורה יותר מבמקום אחד\r\n"
            "   * לא נבחרה שורה ב -  'בחורות' \r\n");
  EXPECT_NE(U(ui.messages[1].text).find("   * 'woman'  אינה פתוחה כעת\r\n"), std::string::npos);

  const std::vector<GroupLink> chosen = {Link("man", "בחורים", 1, 1, 1),
                                         Link("woman", "בחורות", 2, 1, 1)};
  ui.messages.clear();
  EXPECT_EQ(CreateGroupRecord(db, pairs, chosen, "c"), 1);
  EXPECT_EQ(U(Stored("pairs", "Status", 1)), "הצעה חדשה");
  EXPECT_EQ(Stored("pairs", "creator", 1), "c");
  EXPECT_EQ(CreateGroupRecord(db, pairs, chosen, "c"), 0);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].text), "הצירוף של 'מס' בחור ומס' בחורה' כבר קיים");
  EXPECT_EQ(Count("pairs"), 1);
}

TEST_F(RecordFormTest, AFailedStatementLeavesNoTransactionOpenAndTheInputAsTyped) {
  TableDef broken = tables["man"];
  broken.columns[5].name = "NoSuchColumn";
  RecordForm form(db, broken, FormMode::New, 0, options);
  const SaveResult r = form.Save(SaveAction::Ok, {T("Name", "א"), T("Family", "ב")});
  EXPECT_TRUE(r.refused);
  EXPECT_FALSE(db.InTransaction());
  ASSERT_EQ(ui.messages.size(), 1u);  // the database layer's report of the error
  EXPECT_NE(ui.messages[0].text.find("NoSuchColumn"), std::string::npos);
  EXPECT_EQ(U(form.FindField("Name")->currentValue), "א");
  EXPECT_EQ(Count("man"), 0);
  EXPECT_EQ(Add("man", {T("Name", "א"), T("Family", "ב")}), 1);
}

// A number stored before the check existed is not the user's to mend when saving another field.
TEST_F(RecordFormTest, AnUntouchedStoredNonNumberIsKeptAsItWas) {
  db.Execute("insert into man(Name, Family, Height) values('a', 'b', '1.80m')");
  RecordForm form(db, tables["man"], FormMode::Update, 1, options);
  EXPECT_TRUE(form.Save(SaveAction::Ok, {T("Notes", "x")}).updated);
  EXPECT_EQ(Stored("man", "Height", 1), "1.80m");
  EXPECT_TRUE(form.Save(SaveAction::Ok, {T("Height", "1.80 m")}).refused);
}

TEST_F(RecordFormTest, IndexModesShowThePresetsAndHandBackTheTextsWithoutSaving) {
  FormOptions presets = options;
  presets.presets = {"1", "2", "", "4", "", "", "7"};  // Age (7) is a value button
  RecordForm import(db, tables["man"], FormMode::ImportIndexes, 0, presets);
  EXPECT_EQ(import.FieldValues(), (std::vector<std::string>{"1", "2", "", "4", "", "", ""}));
  const SaveResult r = import.Save(SaveAction::Ok, {T("Status", "3"), T("Name", "")});
  EXPECT_EQ(r.next, AfterSave::Close);
  EXPECT_FALSE(r.refused || r.inserted || r.updated);
  EXPECT_EQ(import.Presets()[0], "");
  EXPECT_EQ(import.Presets()[2], "3");
  EXPECT_EQ(Count("man"), 0);
  EXPECT_TRUE(ui.messages.empty());

  RecordForm exportForm(db, tables["man"], FormMode::ExportIndexes, 0, presets);
  EXPECT_EQ(exportForm.FindField("Age")->currentValue, "7");
}

// Leaving without a save asks only when a typed text, trimmed as a save would, differs from what
// the record was read with; once saved, the saved texts are what nothing differs from.
TEST_F(RecordFormTest, LeavingAsksOnlyWhenATypedTextDiffersFromTheRecord) {
  const int rowid = Add("man", {T("Name", "אשר"), T("Family", "כץ"), T("Notes", "א\r\nב")});
  ASSERT_GT(rowid, 0);
  RecordForm form(db, tables["man"], FormMode::Update, rowid, options);
  struct Case {
    std::vector<FieldText> typed;
    bool otherEdits, asks;
  };
  const Case cases[] = {
      {{T("Name", "אשר"), T("Notes", "א\r\nב")}, false, false},
      {{T("Name", " אשר  "), T("Unknown", "x")}, false, false},
      {{}, true, true},
      {{T("Name", "אשרי")}, false, true},
      {{T("Notes", "א\r\nג")}, false, true},
  };
  for (const Case& c : cases) {
    ui.messages.clear();
    ui.answers = {Answer::No};
    EXPECT_EQ(form.MayDiscard(c.typed, c.otherEdits), !c.asks);
    ASSERT_EQ(ui.messages.size(), c.asks ? 1u : 0u);
    if (c.asks) {
      EXPECT_EQ(U(ui.messages[0].text), "לצאת בלי לשמור את השינויים?");
    }
  }
  ui.answers = {Answer::Yes};
  EXPECT_TRUE(form.MayDiscard({T("Name", "אשרי")}));
  EXPECT_TRUE(form.Save(SaveAction::SaveAndStay, {T("Name", "אשרי")}).updated);
  EXPECT_FALSE(form.Differs({T("Name", "אשרי")}));
}

// Two matchmakers on one database, each program with its own connection: to the same file, or
// to the office's server.
class TwoUsersTest : public ::testing::TestWithParam<test::Engine> {
 protected:
  void SetUp() override {
    test::WriteFile(dir / "c.txt", Utf8ToCp1255(kRecordFormConfig));
    ASSERT_TRUE(config.Load(dir / "c.txt"));
    QV_SKIP_WITHOUT_SERVER(GetParam());
    if (OnServer()) {
      server.emplace();
      ASSERT_FALSE(server->Connection().empty());
      ASSERT_TRUE(mine.OpenServer(server->Connection()));
      ASSERT_TRUE(theirs.OpenServer(server->Connection()));
    } else {
      ASSERT_TRUE(mine.Open(dir / "db.db"));
      ASSERT_TRUE(theirs.Open(dir / "db.db"));
    }
    CreateAllTables(config, mine);
    ASSERT_TRUE(man.Read(config, "man", false));
    options.creator = "rivka-0001a2b3-6553f100";
  }
  bool OnServer() const { return GetParam() == test::Engine::Server; }
  // A person added by the form of the first user; the rowid.
  int AddPerson(const char* family, const char* notes) {
    RecordForm form(mine, man, FormMode::New, 0, options);
    const SaveResult r =
        form.Save(SaveAction::Ok, {T("Name", "משה"), T("Family", family), T("Notes", notes)});
    EXPECT_TRUE(r.inserted);
    return r.rowid;
  }
  std::string Stored(const char* columns, int rowid) {
    return U(test::Rows(mine, Format("select %s from man where rowid=%d", columns, rowid)));
  }

  test::TempDir dir;
  test::FakeUI ui;
  ConfigFile config;
  TableDef man;
  FormOptions options;
  std::optional<test::ServerDatabase> server;
  Dbase mine, theirs;  // closed before their server database is dropped
};

INSTANTIATE_TEST_SUITE_P(Engines, TwoUsersTest, test::BothEngines(), test::EngineName);

// The second of two forms open on one person is told of the first one's save and chooses: back
// to the form, reload the record, or save over the change; never a silent overwrite.
TEST_P(TwoUsersTest, ASaveOverAnotherUsersChangeIsToldAndWritesOnlyWhenAsked) {
  const int rowid = AddPerson("כהן", "א");
  RecordForm form(mine, man, FormMode::Update, rowid, options);
  RecordForm other(theirs, man, FormMode::Update, rowid, options);
  ASSERT_TRUE(other.Save(SaveAction::Ok, {T("Family", "לוי")}).updated);
  ASSERT_TRUE(theirs.Execute(Format("update man set modtime=1699963200 where rowid=%d", rowid)));
  std::tm local{};
  const std::time_t modtime = 1699963200;
  localtime_r(&modtime, &local);
  char when[32];
  std::strftime(when, sizeof when, "%d/%m/%Y %H:%M", &local);
  const std::string question = "משתמש אחר שינה את הרשומה מספר " + std::to_string(rowid) +
                               " מאז שנקראה לטופס (נשמרה ב-" + when +
                               ").\r\nהרשומה נוצרה על ידי rivka; מי ששינה אותה אינו נשמר.\r\n\r\n"
                               "כן - לשמור בכל זאת את מה שהוקלד, במקום השינוי של המשתמש האחר\r\n"
                               "לא - לטעון מחדש את הרשומה כפי שנשמרה (מה שהוקלד יאבד)\r\n"
                               "ביטול - לחזור לטופס בלי לשמור";

  // Cancel: back to the form as typed, nothing written.
  ui.answers = {Answer::Cancel};
  SaveResult r = form.Save(SaveAction::Ok, {T("Notes", "ב")});
  EXPECT_TRUE(r.refused && r.conflict);
  EXPECT_FALSE(r.updated || r.reloaded);
  EXPECT_EQ(r.next, AfterSave::Stay);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].caption), "שים לב");
  EXPECT_EQ(U(ui.messages[0].text), question);
  EXPECT_EQ(ui.messages[0].kind, BoxKind::Question);
  EXPECT_EQ(Stored("Family, Notes", rowid), "לוי|א\n");
  EXPECT_EQ(U(form.FindField("Notes")->currentValue), "ב");

  // Asked again while the change is not taken; No reloads the record as the other user saved it.
  ui.messages.clear();
  ui.answers = {Answer::No};
  r = form.Save(SaveAction::Ok, {T("Notes", "ב")});
  EXPECT_TRUE(r.refused && r.conflict && r.reloaded);
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(form.FindField("Family")->currentValue), "לוי");
  EXPECT_EQ(U(form.FindField("Notes")->currentValue), "א");
  EXPECT_EQ(Stored("Family, Notes", rowid), "לוי|א\n");

  // Reloaded, the form saves over what it now shows without asking.
  ui.messages.clear();
  EXPECT_TRUE(form.Save(SaveAction::SaveAndStay, {T("Notes", "ג")}).updated);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Stored("Family, Notes", rowid), "לוי|ג\n");

  // A change that left the modification time as it was is found by the columns the form
  // writes; Yes saves what was typed over it.
  ASSERT_TRUE(theirs.Execute(Format("update man set Family='x' where rowid=%d", rowid)));
  ui.answers = {Answer::Yes};
  r = form.Save(SaveAction::SaveAndStay, {T("Notes", "ד")});
  EXPECT_TRUE(r.updated);
  EXPECT_FALSE(r.refused || r.conflict);
  EXPECT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(Stored("Family, Notes", rowid), "לוי|ד\n");

  // What a form saved is what its next save expects.
  ui.messages.clear();
  EXPECT_TRUE(form.Save(SaveAction::Ok, {T("Notes", "ה")}).updated);
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Stored("Family, Notes", rowid), "לוי|ה\n");
}

TEST_P(TwoUsersTest, ARecordAnotherUserDeletedIsToldAndNotWrittenAgain) {
  const int rowid = AddPerson("כהן", "א");
  RecordForm form(mine, man, FormMode::Update, rowid, options);
  ASSERT_TRUE(theirs.Execute(Format("delete from man where rowid=%d", rowid)));
  const SaveResult r = form.Save(SaveAction::Ok, {T("Notes", "ב")});
  EXPECT_TRUE(r.refused && r.conflict);
  EXPECT_FALSE(r.updated || r.reloaded);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(U(ui.messages[0].caption), "הפעולה נכשלה");
  EXPECT_EQ(U(ui.messages[0].text), "לא ניתן לקרוא את הרשומה מספר " + std::to_string(rowid) +
                                        ": ייתכן שנמחקה, או שהיא מקושרת לשורה שאינה קיימת."
                                        "\r\n\r\nמה שהוקלד לא נשמר.");
  EXPECT_EQ(Stored("count(*)", rowid), "0\n");
  EXPECT_EQ(CountRows(mine, "man", ""), 0);
}

// Two users on different persons never hear of each other, whatever the rows hold: values
// written outside the form (NULLs, numbers, a number-like text) compare as what was read.
TEST_P(TwoUsersTest, DifferentRowsNeverConflictWhateverTheyHold) {
  std::vector<std::string> rows = {
      "insert into man(Name, Family) values('a', 'b')",
      "insert into man(Name, Family, Height, Id, Notes, modtime) values('c', 'd', 1.75, '007', "
      "'', 5)",
      // A mark of an old pass, in the stored table itself: on the server a user's view gives
      // the marks of that user's own passes, and takes none by hand.
      "insert into " + StoredTable(mine.Dialect(), "man") +
          "(Name, Family, Height, Grade) values('e', 'f', 175, 3)",
  };
  // Only the file keeps a text in a numeric column (an old record).
  if (!OnServer())
    rows.push_back("insert into man(Name, Family, Height) values('g', 'h', '1.80m')");
  for (const std::string& sql : rows) ASSERT_TRUE(mine.Execute(sql));
  std::vector<std::unique_ptr<RecordForm>> forms;
  for (std::size_t i = 0; i < rows.size(); ++i)
    forms.push_back(std::make_unique<RecordForm>(i % 2 ? theirs : mine, man, FormMode::Update,
                                                 static_cast<int>(i) + 1, options));
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < forms.size(); ++i) {
      SCOPED_TRACE(i + 1);
      const std::string notes = "n" + std::to_string(round);
      const SaveResult r = forms[i]->Save(SaveAction::SaveAndStay, {{"Notes", notes}});
      EXPECT_TRUE(r.updated);
      EXPECT_FALSE(r.conflict);
      EXPECT_EQ(Stored("Notes", static_cast<int>(i) + 1), notes + "\n");
    }
  }
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(Stored("Name, Height, Id", 2), "c|1.75|007\n");
}

TEST(NumberText, ReadsSignedDecimalsOnly) {
  for (const char* yes : {"0", "175", "-3", "+4", "1.5", ".5", "5."})
    EXPECT_TRUE(IsNumberText(yes)) << yes;
  for (const char* no :
       {"", "-", ".", "1.2.3", "1e5", "12a", "1; drop table man", " 1", "0x10", "+-5", "--5"})
    EXPECT_FALSE(IsNumberText(no)) << no;
}

// A number is bound as the value it says, or not at all: never one that SQLite would keep as
// another number.
TEST(NumberText, IsBoundExactlyOrRefused) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  const std::string zeros(400, '0');
  struct Case {
    std::string text;
    std::optional<SqlValue> value;
  } const cases[] = {
      {"175", SqlValue::Integer(175)},
      {"-123456789012345678", SqlValue::Integer(-123456789012345678)},
      {"1234567890123456789", SqlValue::Integer(1234567890123456789)},
      {"000000000000000000000175", SqlValue::Integer(175)},
      {"9223372036854775807", SqlValue::Integer(kMax)},
      {"+9223372036854775807", SqlValue::Integer(kMax)},
      {"-9223372036854775808", SqlValue::Integer(kMin)},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"-1.5", SqlValue::Real(-1.5)},
      {"1234567890.12345", SqlValue::Real(1234567890.12345)},
      {"123456789012345000000.000", SqlValue::Real(123456789012345e6)},
      {"0.00000000000000000000123456789012345", SqlValue::Real(123456789012345e-35)},
      {"1234567890.123456", std::nullopt},
      {"9223372036854775807.0", std::nullopt},
      {"0." + zeros, SqlValue::Real(0)},
      {"1" + zeros + ".0", std::nullopt},
      {"0." + zeros + "1", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(NumberValue(c.text), c.value);
    EXPECT_EQ(IsNumberText(c.text), c.value.has_value());
  }
}

}  // namespace
}  // namespace qv
