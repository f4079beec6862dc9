// The record form's layout from the column definitions: rows, widths, titles, sections.
#include "schema/form_layout.h"

#include <gtest/gtest.h>

#include "foundation/text_codec.h"

namespace qv {
namespace {

ColumnDef Column(std::string name, int width, int onNewLine = 0, std::string disp = "t",
                 std::string newSection = "") {
  ColumnDef c;
  c.name = std::move(name);
  c.width = width;
  c.onNewLine = onNewLine;
  c.disp = std::move(disp);
  c.newSection = std::move(newSection);
  return c;
}

TEST(FormLayoutTest, RowsWidthsAndTheStretchingField) {
  TableDef table;
  table.name = "things";
  table.columns = {Column("a", 50), Column("b", 100), Column("c", 1000, 1),
                   Column("d", 500, 1, "*hidden title"), Column("grade", 10)};
  table.columns.push_back(Column("Grade", 40));  // never a field
  ColumnDef hidden = Column("h", 40);
  hidden.hidden = 1;
  table.columns.push_back(hidden);
  ColumnDef notes = Column("notes", 40, 1);
  notes.height = 3;
  table.columns.push_back(notes);

  const FormLayout layout = LayOutRecordForm(table);
  ASSERT_EQ(layout.fields.size(), 6u);
  EXPECT_FALSE(layout.HasStrip());
  auto rect = [&](std::size_t i) { return layout.fields[i].rect; };
  EXPECT_EQ(rect(0), (Rect{16, 31, 16 + 90, 56}));
  EXPECT_EQ(rect(1), (Rect{122, 31, 122 + 180, 56}));
  // A new row under a titled field: the row's height and 23; width 1000 reaches the rightmost.
  EXPECT_EQ(rect(2), (Rect{16, 31 + 25 + 23, 302, 31 + 25 + 23 + 25}));
  // An "*" title is not drawn, and its row starts only 2 below; 500 is held to 700.
  EXPECT_FALSE(layout.fields[3].showTitle);
  EXPECT_EQ(rect(3).top, rect(2).bottom + 2);
  EXPECT_EQ(rect(3).right - rect(3).left, 700);
  EXPECT_EQ(rect(4).left, rect(3).right + 16);  // "grade" is not the grade column
  EXPECT_EQ(layout.fields[5].kind, FormControlKind::MultiLineEdit);
  EXPECT_EQ(rect(5).bottom - rect(5).top, 60);
  EXPECT_EQ(layout.width, rect(4).right + 16);
  EXPECT_EQ(layout.height, rect(5).bottom + 16 + 56);
}

TEST(FormLayoutTest, SectionsAndSubTitles) {
  TableDef table;
  table.name = "things";
  table.columns = {Column("a", 50, 2, "t", "first"), Column("b", 50, 1, "t", "band"),
                   Column("c", 50, 2, "t", "second")};
  // One section declared: one page, no strip, and the section's text is a band.
  table.columns.pop_back();
  FormLayout layout = LayOutRecordForm(table);
  EXPECT_FALSE(layout.HasStrip());
  EXPECT_EQ(layout.fields[0].rect.left, 16);
  ASSERT_EQ(layout.sections[0].subTitles.size(), 1u);
  EXPECT_EQ(layout.sections[0].subTitles[0].text, "band");
  EXPECT_EQ(layout.fields[1].rect.top, 31 + 25 + 23 + 17);

  // A person gets the preferences section: two sections, a strip, fields after it.
  table.name = "man";
  layout = LayOutRecordForm(table);
  ASSERT_TRUE(layout.HasStrip());
  ASSERT_EQ(layout.sections.size(), 2u);
  EXPECT_EQ(layout.sections[1].title, std::string("העדפות"_he));
  EXPECT_EQ(layout.preferencesSection, 1);
  EXPECT_EQ(layout.fields[0].rect.left, 116);

  // Each section starts at the top again.
  table.name = "things";
  table.columns.push_back(Column("c", 50, 2, "t", "second"));
  layout = LayOutRecordForm(table);
  ASSERT_EQ(layout.sections.size(), 2u);
  EXPECT_EQ(layout.fields[2].section, 1);
  EXPECT_EQ(layout.fields[2].rect.top, 31);
}

TEST(FormLayoutTest, ControlsByTypeAndPickers) {
  TableDef table;
  table.name = "pairs";
  ColumnDef man = Column("ManId", 50);
  man.nameOnOtherDb = "man.rowid";
  ColumnDef list = Column("Status", 50);
  list.baseType = BaseType::List;
  ColumnDef fixed = list;
  fixed.readonly = true;
  ColumnDef date = Column("Date", 50);
  date.baseType = BaseType::Special;
  date.specialType = SpecialType::Date;
  table.columns = {man, list, fixed, date};
  const FormLayout layout = LayOutRecordForm(table);
  EXPECT_EQ(layout.fields[0].picker, FormPicker::Man);
  EXPECT_EQ(layout.fields[0].pickerRect, (Rect{16, 31, 42, 57}));
  EXPECT_EQ(layout.fields[0].rect.left, 56);
  EXPECT_EQ(layout.fields[1].kind, FormControlKind::DropDown);
  EXPECT_EQ(layout.fields[2].kind, FormControlKind::Edit);
  EXPECT_EQ(layout.fields[3].kind, FormControlKind::ValueButton);
}

}  // namespace
}  // namespace qv
