// The zoom panel's page: its exact text, escaping of data values, feminine wording, the
// sub-table and picture links, its file, and the link commands it offers.
#include "pages/zoom_page.h"

#include <gtest/gtest.h>

#include "configured_database.h"
#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/text_codec.h"
#include "pages/view_page.h"
#include "test_support.h"

namespace qv {
namespace {

// Builds a column whose select expression always reads from the man table, whatever table it is
// added to. The query test below relies on this prefix.
ColumnDef Column(std::string name, std::string disp) {
  ColumnDef column;
  column.selectExpr = "man." + name + " " + name;
  column.name = std::move(name);
  column.disp = std::move(disp);
  return column;
}

// Each colour role gets a distinct value, so its place in the page can be found. Name and rowid
// make the title, City's display name starts with '*', and Notes is three lines high.
TableDef PersonTable(std::string name) {
  TableDef table;
  table.name = std::move(name);
  table.fromList = table.name;
  table.colorOfTitle = "100,100,100";
  table.colorOfBg = "1,2,3";
  table.colorOfBg2 = "4,5,6";
  table.colorOfDataBg = "7,8,9";
  table.colorOfFieldName = "10,11,12";
  table.textualIdFields = "Name, rowid";
  table.columns.push_back(Column("Name", "Name"));
  table.columns.push_back(Column("City", "*City"));
  table.columns.push_back(Column("Status", "Status"));
  table.columns.push_back(Column("Zerem", "Zerem"));
  ColumnDef notes = Column("Notes", "Notes");
  notes.height = 3;
  table.columns.push_back(notes);
  return table;
}

// Every row's title is Cohen with its rowid; the fields given become the body.
ZoomRow Row(int rowid, RowFields fields) {
  ZoomRow row;
  row.rowid = rowid;
  row.titleRow = {{"Name", "Cohen"}, {"rowid", std::to_string(rowid)}};
  row.fields = std::move(fields);
  return row;
}

// Every page begins with this head: right-to-left direction, the windows-1255 charset and the
// table's colorOfBg, here 1,2,3.
const std::string kHead =
    "<html dir='rtl' style='padding:0; margin:0;' style='border-style:none; "
    "background-color:RGB(1,2,3);'>\r\n<head> <meta http-equiv=Content-Type "
    "content=\"text/html; charset=windows-1255\"> </head>\r\n";

// With no row, the body section gets font size 14 and the title is empty. With zoomZoom 120, as
// below, the size becomes 14 × 1.2 = 16.8, written as 17.
TEST(ZoomPage, NoRowGivesTheHeadAnEmptySectionAndTheClosingTags) {
  const ZoomPage page =
      BuildZoomPage(PersonTable("man"), ViewDef(), ZoomRow(), ZoomPageState(), {});
  EXPECT_EQ(page.html, kHead +
                           "<div dwidth=100% style='padding:8; text-align: justify; "
                           "background-color:RGB(1,2,3);'>\r\n<span style='font-size:14;'>"
                           "</div></body></html>");
  EXPECT_EQ(page.titleText, "");
}

TEST(ZoomPage, FieldIsWrittenWithItsPrefixSuffixMarkAndSizes) {
  TableDef table = PersonTable("man");
  table.columns[1].htmlPrefix = "<p class=x>";
  table.columns[1].htmlSuffix = "<br>";
  table.columns[0].htmlPrefix = "<i>";  // a title field: not shown, but its prefix is
  ZoomPreferenceHooks hooks;
  // The mark hook gets the column and the value with its stored '^' turned into an apostrophe.
  // What it returns is written right after the value's box.
  hooks.mark = [](std::string_view column, std::string_view text) {
    return "[" + std::string(column) + "=" + std::string(text) + "]";
  };
  ZoomPageState state;
  state.zoomZoom = 120;
  const ZoomPage page = BuildZoomPage(
      table, ViewDef(), Row(12, {{"Name", "Cohen"}, {"City", "Haifa^"}}), state, hooks);
  // The title text joins the title fields: Name, then the rowid in parentheses.
  EXPECT_EQ(page.titleText, "Cohen (12)");
  EXPECT_NE(page.html.find("<center> Cohen <small><small style='color:#7AA1CE;'>(12)"
                           "</small></small></center>"),
            std::string::npos);
  // City's label drops the '*' of its display name. The value is bold inside a box of
  // colorOfDataBg, its apostrophe written as &#39;. The prefix opens the field, and the suffix
  // follows the field's spacer span.
  EXPECT_NE(
      page.html.find("<span style='font-size:17;'><i><p class=x>\r\n<nobr><span "
                     "style='color:RGB(10,11,12);'>City:</span> <span dir=ltr;\tstyle='dir=ltr; "
                     "background-color:RGB(7,8,9); border-style:solid; border-width:2; "
                     "border-color:RGB(7,8,9); '>&nbsp;<b>Haifa&#39;</b>&nbsp;</span>"
                     "[City=Haifa']</nobr>&nbsp;&nbsp;<span style='font-size:30;'>&nbsp; "
                     "</span><br></div></body></html>"),
      std::string::npos)
      << page.html;
  EXPECT_EQ(page.html.find("Cohen</b>"), std::string::npos);  // not in the body
}

// Each case puts the same value in the title too, so the title text is checked for escaping as
// well. In Notes, '|' is written as ',<br>' after escaping.
TEST(ZoomPage, DataValuesAreEscapedAndConfigurationHtmlIsNot) {
  struct Case {
    const char* field;
    const char* value;
    const char* expected;
  } cases[] = {
      {"City", "<script>alert(1)</script>", "<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>"},
      {"City", "a&b\"c", "<b>a&amp;b&quot;c</b>"},
      {"Notes", "<b>x</b>|y", "<b>&lt;b&gt;x&lt;/b&gt;,<br>y</b>"},
      {"Name", "<b>", ""},  // checked through the title below
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    TableDef table = PersonTable("man");
    table.columns[1].htmlSuffix = "<hr>";
    ZoomRow row = Row(3, {{c.field, c.value}});
    row.titleRow = {{"Name", c.value}};
    const ZoomPage page = BuildZoomPage(table, ViewDef(), row, ZoomPageState(), {});
    EXPECT_EQ(page.html.find("<script>"), std::string::npos);
    EXPECT_EQ(page.html.find("<b>x</b>"), std::string::npos);
    EXPECT_NE(page.html.find(c.expected), std::string::npos) << page.html;
    EXPECT_EQ(page.titleText.find('<'), std::string::npos) << page.titleText;
  }
  // The configured suffix <hr> reaches the page as written, right after the field's closing span.
  TableDef table = PersonTable("man");
  table.columns[1].htmlSuffix = "<hr>";
  const ZoomPage page =
      BuildZoomPage(table, ViewDef(), Row(3, {{"City", "x"}}), ZoomPageState(), {});
  EXPECT_NE(page.html.find("</span><hr>"), std::string::npos);
}

TEST(ZoomPage, WomanRowIsWordedInTheFeminineExceptZerem) {
  const std::string married("נשוי"_he), marriedFemale("נשואה"_he);
  struct Case {
    const char* table;
    const char* field;
    std::string expected;
  } cases[] = {
      {"woman", "Status", "<b>" + marriedFemale + "</b>"},
      {"woman", "Zerem", "<b>" + married + "</b>"},
      {"man", "Status", "<b>" + married + "</b>"},
  };
  // The stored masculine word is shown in its feminine form only on the woman table, and there
  // only outside Zerem.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.table) + " " + c.field);
    const ZoomPage page = BuildZoomPage(PersonTable(c.table), ViewDef(),
                                        Row(4, {{c.field, married}}), ZoomPageState(), {});
    EXPECT_NE(page.html.find(c.expected), std::string::npos);
  }
  const ZoomPage woman =
      BuildZoomPage(PersonTable("woman"), ViewDef(), Row(4, {}), ZoomPageState(), {});
  // On the woman table the rowid in the title also takes another colour than the man table's
  // #7AA1CE.
  EXPECT_NE(woman.html.find("<small><small style='color:#9A6B9D;'>(4)"), std::string::npos);
}

// Setting a preference pair table offers the preferences link, and allowPicture offers the picture
// link. Each sub-table gets a link carrying its view index, its position in the list and 1 or 0
// for buildRecom; the links are separated by bars.
TEST(ZoomPage, LinkBarOffersPreferencesPictureAndSubTables) {
  TableDef table = PersonTable("man");
  table.allowPicture = true;
  table.preferancePairTableName = "woman";
  ViewDef view;
  SubTableDef proposals, recommended;
  proposals.viewIndex = 5;
  proposals.name = "Proposals";
  recommended.viewIndex = 7;
  recommended.name = "Recommended";
  recommended.buildRecom = true;
  view.subTables = {proposals, recommended};
  const ZoomPage page = BuildZoomPage(table, view, Row(9, {}), ZoomPageState(), {});
  for (const std::string& part : {
           std::string("#show_pref_insetead_of_details"),
           std::string("#show_picture"),
           std::string("<a href='#open_sub_table=5,0,0' style='color:RGB(177,177,177); "
                       "text-decoration:none;'>Proposals</a> &nbsp;&nbsp;|&nbsp;&nbsp;"
                       "<a href='#open_sub_table=7,1,1' style='color:RGB(177,177,177); "
                       "text-decoration:none;'>Recommended</a> </center></div>"),
       })
    EXPECT_NE(page.html.find(part), std::string::npos) << part;

  // Print mode leaves out the edit, zoom and sub-table links.
  ZoomPageState print;
  print.printMode = true;
  const ZoomPage printed = BuildZoomPage(table, view, Row(9, {}), print, {});
  for (const char* command : {"#edit_current", "#zoom_plus", "#open_sub_table"})
    EXPECT_EQ(printed.html.find(command), std::string::npos) << command;
}

TEST(ZoomPage, PreferencesModeShowsTheSummaryInsteadOfTheFields) {
  TableDef table = PersonTable("man");
  ColumnDef wishes = Column("Pref", "Pref");
  // The column with the Preferences special type is the one whose text is summarised and returned.
  wishes.baseType = BaseType::Special;
  wishes.specialType = SpecialType::Preferences;
  table.columns.push_back(wishes);
  ZoomPreferenceHooks hooks;
  hooks.summary = [](std::string_view text) { return "SUMMARY(" + std::string(text) + ")"; };
  ZoomPageState state;
  state.preferencesMode = true;
  // In preferences mode, ordinary fields such as City are not written. The summary hook's result
  // ends the section.
  const ZoomPage page =
      BuildZoomPage(table, ViewDef(), Row(2, {{"City", "Haifa"}, {"Pref", "abc"}}), state, hooks);
  EXPECT_EQ(page.html.find("Haifa"), std::string::npos);
  EXPECT_NE(page.html.find("SUMMARY(abc)</div>"), std::string::npos);
  // The raw preference text and its column come back with the page, beside the html.
  EXPECT_EQ(page.preferenceText, "abc");
  EXPECT_EQ(page.preferenceColumn, "Pref");
}

TEST(ZoomPage, PictureLinksOnlyToAPresentPictureOfTheRow) {
  test::TempDir dir;
  // The picture is looked for as <table>_<rowid>.jpg in the user's pictures folder; only man_3
  // exists here.
  test::WriteFile(dir / "man_3.jpg", "jpg");
  TableDef table = PersonTable("man");
  table.allowPicture = true;
  ZoomPageState state;
  state.pictureShown = true;
  state.pictureWidth = 200;
  state.userPicturesFolder = dir.Path().string();
  state.programFolder = "/prog";
  // A present picture links to itself by table and rowid, is drawn at pictureWidth and carries the
  // שנה label.
  const ZoomPage present = BuildZoomPage(table, ViewDef(), Row(3, {}), state, {});
  EXPECT_NE(present.html.find("<a href='#open_picture=man_3' style='text-decoration:none; "
                              "border-size:0;'><img src='" +
                              (dir / "man_3.jpg") + "' width=200 "),
            std::string::npos);
  EXPECT_NE(present.html.find(std::string(">שנה<"_he)), std::string::npos);

  // A row without a picture gets the missing-picture image from the Pics folder under
  // programFolder, no open link and the הוסף label.
  const ZoomPage absent = BuildZoomPage(table, ViewDef(), Row(4, {}), state, {});
  EXPECT_EQ(absent.html.find("#open_picture"), std::string::npos);
  EXPECT_NE(absent.html.find("<img src='/prog/Pics/MissingPicture1.PNG' width=200 "),
            std::string::npos);
  EXPECT_NE(absent.html.find(std::string(">הוסף<"_he)), std::string::npos);
}

TEST(ZoomPage, SharedKeysAreRecordedWithTheRecommendationKeyLast) {
  ViewDef view;
  // Each shared key is a common name, a local column and a usage. Recommended, whose local column
  // Recom is not among the fields, is written last with the value 1. The others take their field's
  // value, and the local name city finds the City field.
  view.sharedKeys = {{"Recommended", "Recom", 2}, {"PersonId", "rowid", 2}, {"Town", "city", 0}};
  const ZoomPage page = BuildZoomPage(
      PersonTable("man"), view, Row(6, {{"rowid", "6"}, {"City", "Haifa"}}), ZoomPageState(), {});
  const SharedKeyValues expected = {{"PersonId", "6"}, {"Town", "Haifa"}, {"Recommended", "1"}};
  EXPECT_EQ(page.sharedKeys, expected);
}

TEST(ZoomPage, QueriesReadTheTitleAndTheRow) {
  TableDef table = PersonTable("man");
  table.joinWhere = "man.x=1";
  // The title query selects the textual id fields: Name through its select expression and rowid as
  // written. Both queries restrict by rowid and append joinWhere.
  EXPECT_EQ(ZoomTitleQuery(table, 5),
            "select man.Name Name,rowid from man where man.rowid=5 and man.x=1");
  EXPECT_EQ(ZoomDetailsQuery(table, "a,b", 5), "select a,b from man where man.rowid=5 and man.x=1");
}

// Each column with newSection starts a section whose background alternates between colorOfBg2 and
// colorOfBg. So City opens on 4,5,6 and Status goes back to 1,2,3.
TEST(ZoomPage, SectionsAlternateTheirColours) {
  TableDef table = PersonTable("man");
  table.columns[1].newSection = "a";
  table.columns[2].newSection = "b";
  const ZoomPage page =
      BuildZoomPage(table, ViewDef(), Row(1, {{"City", "x"}, {"Status", "y"}, {"Zerem", "z"}}),
                    ZoomPageState(), {});
  const std::string div =
      "</div><div width=100% style='padding:8; text-align: justify; "
      "background-color:RGB(";
  const std::size_t first = page.html.find(div + "4,5,6);'>\r\n");
  const std::size_t second = page.html.find(div + "1,2,3);'>\r\n");
  ASSERT_NE(first, std::string::npos);
  ASSERT_NE(second, std::string::npos);
  EXPECT_LT(first, page.html.find(">x<"));
  EXPECT_LT(page.html.find(">x<"), second);
  EXPECT_LT(second, page.html.find(">y<"));
}

// TextualIdFields makes Name a title field, so it is not repeated in the body.
constexpr char kViewConfig[] = R"([General]
TablesCount=1
ViewsSize=1
[Table0]
Name=woman
TextualIdFields=Name
Columns=3
Col0_Name=Name
Col0_Disp=שם
Col1_Name=Status
Col1_Disp=מצב
Col2_Name=Remarks
Col2_Disp=הערות
[View_0]
Name=נשים
DbName=woman
Type=0
)";

using ZoomPageOfAView = test::ConfiguredDatabase;

TEST_F(ZoomPageOfAView, CurrentRowOfAViewPageIsShown) {
  ASSERT_NO_FATAL_FAILURE(LoadConfig(kViewConfig));
  ASSERT_NO_FATAL_FAILURE(OpenDatabase());
  ASSERT_TRUE(db.Execute(
      "create table woman(rowid integer primary key, star, crtime, modtime, creator, Name, "
      "Status, Remarks);" +
      Utf8ToCp1255("insert into woman values(7, 0, 0, 0, '', 'רחל', 'נשוי', "
                   "'<script>x</script>');")));
  ViewDef view;
  ASSERT_TRUE(ReadViewDef(config, 0, nullptr, 2, {}, view));
  ViewPage page;
  ASSERT_TRUE(page.Open(config, db, view));
  // Before any query there is no current row, so the zoom row has rowid -1.
  EXPECT_EQ(CurrentZoomRow(page, db).rowid, -1);
  ASSERT_TRUE(page.RunQuery());
  ASSERT_TRUE(page.SelectRowid(7));
  // The current row's fields are read from the database. So Status shows in the feminine, and
  // Remarks shows escaped in the page.
  const ZoomRow row = CurrentZoomRow(page, db);
  EXPECT_EQ(row.rowid, 7);
  const ZoomPage zoom = BuildZoomPage(page.Table(), page.View(), row, ZoomPageState(), {});
  EXPECT_EQ(zoom.titleText, Utf8ToCp1255("רחל"));
  const std::string html = Cp1255ToUtf8(zoom.html);
  EXPECT_NE(html.find("מצב:</span>"), std::string::npos);
  EXPECT_NE(html.find("<b>נשואה</b>"), std::string::npos);
  EXPECT_NE(html.find("<b>&lt;script&gt;x&lt;/script&gt;</b>"), std::string::npos);
  EXPECT_EQ(html.find("<b>רחל</b>"), std::string::npos);  // a title field stays in the title

  ASSERT_TRUE(db.Execute("delete from woman"));
  EXPECT_EQ(CurrentZoomRow(page, db).rowid, -1);  // a deleted row is shown as no row
}

TEST(ZoomPageFile, NamedByPanelAndWrittenWhole) {
  test::TempDir dir;
  // The panel id is written as eight lower-case hex digits: 0x1a2b gives 00001a2b.
  const std::string path = ZoomPageFileName(dir.Path().string(), 0x1a2b);
  EXPECT_EQ(path, dir / "Zoom_00001a2b.html");
  ASSERT_TRUE(WriteZoomPageFile(path, "<html></html>"));
  EXPECT_EQ(test::ReadFile(path), "<html></html>");
  // Writing into a directory that does not exist fails, and the directory is not created.
  EXPECT_FALSE(WriteZoomPageFile(dir / "missing/Zoom_00000001.html", "x"));
}

// Each command is matched whole, so a suffix as in #zoom_plus2, or a missing '#', is refused.
TEST(ZoomLinks, CommandsAreReadAndMalformedOnesRefused) {
  using Kind = ZoomLink::Kind;
  struct Good {
    const char* link;
    Kind kind;
  } good[] = {
      {"#zoom_plus", Kind::ZoomPlus},
      {"#zoom_minus", Kind::ZoomMinus},
      {"#edit_current", Kind::EditCurrent},
      {"#show_details_insetead_of_pref", Kind::ShowDetails},
      {"#show_pref_insetead_of_details", Kind::ShowPreferences},
      {"#show_picture", Kind::ShowPicture},
      {"#hide_picture", Kind::HidePicture},
      {"#increase_picture", Kind::IncreasePicture},
      {"#decrease_picture", Kind::DecreasePicture},
      {"#change_picture", Kind::ChangePicture},
  };
  for (const Good& g : good) {
    const auto link = ParseZoomLink(g.link);
    ASSERT_TRUE(link) << g.link;
    EXPECT_EQ(link->kind, g.kind) << g.link;
  }

  // open_sub_table takes three plain decimal numbers: the view, the sub-table and a buildRecom
  // flag.
  const auto sub = ParseZoomLink("#open_sub_table=12,3,1");
  ASSERT_TRUE(sub);
  EXPECT_EQ(sub->kind, Kind::OpenSubTable);
  EXPECT_EQ(sub->view, 12);
  EXPECT_EQ(sub->subTable, 3);
  EXPECT_TRUE(sub->buildRecom);
  // The picture name is split at its last underscore, so the table name may itself contain
  // underscores.
  const auto picture = ParseZoomLink("#open_picture=some_table_42");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->kind, Kind::OpenPicture);
  EXPECT_EQ(picture->pictureTable, "some_table");
  EXPECT_EQ(picture->pictureRowid, 42);

  // These are refused: a flag other than 0 or 1, the wrong count of numbers, spaces, signs,
  // trailing text, a number out of range, an empty table or rowid, a name with no underscore, and
  // names containing '.' or '/'.
  for (const char* bad : {"#open_sub_table=1,2",
                          "#open_sub_table=1,2,3",
                          "#open_sub_table=1,2,1,4",
                          "#open_sub_table=a,2,1",
                          "#open_sub_table=1, 2,1",
                          "#open_sub_table=-1,0,0",
                          "#open_sub_table=1,2,1x",
                          "#open_sub_table=",
                          "#open_sub_table=99999999999,0,0",
                          "#open_picture=man_",
                          "#open_picture=_3",
                          "#open_picture=man3",
                          "#open_picture=../etc/passwd_1",
                          "#open_picture=man_3.jpg",
                          "#open_picture=man_-3",
                          "#open_picture=a/b_1",
                          "#zoom_plus2",
                          "#pref_level",
                          "#",
                          "",
                          "edit_current"})
    EXPECT_FALSE(ParseZoomLink(bad)) << bad;
}

}  // namespace
}  // namespace qv
