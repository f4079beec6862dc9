// The layout of the record form.
#include "schema/form_layout.h"

#include <algorithm>

#include "foundation/text_codec.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"

namespace qv {
namespace {

// A section starts only at a column whose OnNewLine is 2 and whose NewSection is set; that
// NewSection text becomes the section's title.
bool StartsSection(const ColumnDef& column) {
  return column.onNewLine == 2 && !column.newSection.empty();
}

// A NewSection text that names a band: "0" stands for none.
bool NamesBand(const ColumnDef& column) {
  return !column.newSection.empty() && column.newSection != "0";
}

// Only the pairs and meetings tables have pickers, chosen by the column's NameOnOtherDb with ASCII
// case ignored.
FormPicker PickerOf(const TableDef& table, const ColumnDef& column) {
  if (table.name == words::kPairsTable) {
    if (EqualsNoCase(column.nameOnOtherDb, "man.rowid")) return FormPicker::Man;
    if (EqualsNoCase(column.nameOnOtherDb, "woman.rowid")) return FormPicker::Woman;
  } else if (table.name == words::kMeetingsTable) {
    if (EqualsNoCase(column.nameOnOtherDb, "pairs.ManId")) return FormPicker::Man;
    if (EqualsNoCase(column.nameOnOtherDb, "pairs.WomanId")) return FormPicker::Woman;
  }
  return FormPicker::None;
}

}  // namespace

// Any other base type gets no field, such as the None that an unreadable type name gives. Hidden 2
// counts as hidden unless the table was read with showHiddenTwo.
bool HasFormField(const ColumnDef& column) {
  switch (column.baseType) {
    case BaseType::Text:
    case BaseType::Numeric:
    case BaseType::Special:
    case BaseType::List:
    case BaseType::SqlList:
      break;
    default:
      return false;
  }
  return column.hidden == 0 && column.name != words::kGradeColumn;
}

FormControlKind FormControlFor(const ColumnDef& column) {
  if (column.IsSpecial()) return FormControlKind::ValueButton;
  // A list the user may not change shows its value as text.
  if (column.IsList() && !column.readonly) return FormControlKind::DropDown;
  return column.height > 1 ? FormControlKind::MultiLineEdit : FormControlKind::Edit;
}

FormLayout LayOutRecordForm(const TableDef& table) {
  FormLayout layout;
  std::vector<std::size_t> shown;
  for (std::size_t i = 0; i < table.columns.size(); ++i)
    if (HasFormField(table.columns[i])) shown.push_back(i);

  // Sections: one per column that starts one, and the preferences of a person last. Fewer than
  // two make one page.
  for (const std::size_t i : shown)
    if (StartsSection(table.columns[i]))
      layout.sections.push_back({table.columns[i].newSection, {}});
  const bool person = table.name == words::kManTable || table.name == words::kWomanTable;
  if (person) layout.sections.push_back({std::string("העדפות"_he), {}});
  // Fewer than two: one untitled page, whose bands are its sub-titles.
  if (layout.sections.size() < 2) layout.sections.assign(1, {});
  const bool sectioned = layout.HasStrip();
  // A person table whose columns start no section stays one page and has no preferences section
  // (-1).
  if (sectioned && person) layout.preferencesSection = static_cast<int>(layout.sections.size()) - 1;

  const int left = FormLayout::kMargin + (sectioned ? FormLayout::kStripWidth : 0);
  int x = left, y = FormLayout::kFirstRow, rowHeight = 0;
  int rightmost = left, lowest = 0;
  int section = 0, startsSeen = 0;
  bool sectionEmpty = true;
  for (const std::size_t i : shown) {
    const ColumnDef& column = table.columns[i];
    // Starting columns take sections 0, 1, 2 in turn. Fields before the first start already sit in
    // section 0, so the first start does not restart the page; it goes on in a new row.
    if (sectioned && StartsSection(column)) {
      section = std::max(0, startsSeen++);
      section = std::min(section, static_cast<int>(layout.sections.size()) - 1);
      sectionEmpty = std::none_of(layout.fields.begin(), layout.fields.end(),
                                  [&](const FormFieldLayout& f) { return f.section == section; });
    }
    // The first field of a section goes to the top start corner whatever its OnNewLine, and it
    // gets no band sub-title.
    if (sectionEmpty) {
      x = left;
      y = FormLayout::kFirstRow;
      rowHeight = 0;
      sectionEmpty = false;
    } else {
      if (column.onNewLine != 0 || NamesBand(column)) {
        y += rowHeight;
        const bool titled = !column.disp.empty() && column.disp.find('*') == std::string::npos;
        // The gap leaves room for a title drawn kTitleAbove (18) px above the field; only an
        // untitled field on a new line packs in at 2 px. Example: a 25 px row at y 31 followed by
        // a titled field gives y = 31 + 25 + 23 = 79.
        y += titled ? 23 : column.onNewLine != 0 ? 2 : 23;
        x = left;
        rowHeight = 0;
      }
      if (NamesBand(column)) {
        // The sub-title sits 6 px above the row top, and the field is pushed 17 px down below it.
        layout.sections[static_cast<std::size_t>(section)].subTitles.push_back(
            {column.newSection, y - 6});
        y += 17;
      }
    }

    FormFieldLayout field;
    field.column = i;
    field.section = section;
    field.kind = FormControlFor(column);
    field.showTitle = column.disp.empty() || column.disp[0] != '*';
    field.picker = PickerOf(table, column);
    if (field.picker != FormPicker::None) {
      field.pickerRect = {x, y, x + 26, y + 26};
      x += 40;
    }
    const int height = column.height > 1 ? column.height * 20 : 25;
    // Width 1000 stretches the field to the farthest edge reached so far, at least 1 px wide.
    // Otherwise the field gets 1.8 px per unit, capped at 700: width 20 gives 36 px, width 500
    // gives 700.
    int right = column.width == 1000
                    ? std::max(rightmost, x + 1)
                    : x + std::min(column.width * 18 / 10, FormLayout::kMaxFieldWidth);
    field.rect = {x, y, right, y + height};
    layout.fields.push_back(field);
    rightmost = std::max(rightmost, right);
    lowest = std::max(lowest, y + height);
    x = right + 16;
    rowHeight = std::max(rowHeight, height);
  }
  // The area is at least 300 px wide; its height adds a 16 px margin and the 56 px button strip
  // below the lowest field.
  layout.width = std::max(300, rightmost + 16);
  layout.height = lowest + 16 + FormLayout::kButtonStrip;
  return layout;
}

}  // namespace qv
