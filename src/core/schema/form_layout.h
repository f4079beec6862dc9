// The layout of the record form of a table: which columns get a field, the sections and their
// sub-titles, and each field's place, all worked out from the column definitions. Positions are
// in pixels measured from the form's start edge (its right-hand edge, the form being right to
// left) and its top.
#pragma once

#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "schema/table_def.h"

namespace qv {

enum class FormControlKind { Edit, MultiLineEdit, DropDown, ValueButton };
enum class FormPicker { None, Man, Woman };

struct FormFieldLayout {
  std::size_t column = 0;  // index into the table's columns
  int section = 0;         // index into FormLayout::sections (0 when the form has none)
  Rect rect;
  FormControlKind kind = FormControlKind::Edit;
  bool showTitle = true;  // a title that begins with "*" is not drawn
  FormPicker picker = FormPicker::None;
  Rect pickerRect;  // the 26 x 26 icon before the field, when picker is set
};

struct FormSubTitle {
  std::string text;
  int top = 0;
};

struct FormSectionLayout {
  std::string title;
  std::vector<FormSubTitle> subTitles;
};

struct FormLayout {
  static constexpr int kMargin = 16;
  static constexpr int kFirstRow = 31;
  static constexpr int kStripWidth = 100;  // the section tabs, when there are sections
  static constexpr int kButtonStrip = 56;  // below the fields
  static constexpr int kTitleAbove = 18;   // a field's title is drawn this far above it
  static constexpr int kMaxFieldWidth = 700;

  std::vector<FormFieldLayout> fields;
  // At least one. A form of one page (fewer than two sections declared) has one untitled
  // section and no strip of section tabs.
  std::vector<FormSectionLayout> sections;
  int preferencesSection = -1;  // the last section of man and woman: the preferences panel
  int width = 300, height = 0;  // the client area, buttons strip included

  bool HasStrip() const { return sections.size() >= 2; }
};

// Whether a column gets a field in the form: a known type, not hidden, not the grade.
bool HasFormField(const ColumnDef& column);
// The control a column's field gets.
FormControlKind FormControlFor(const ColumnDef& column);
FormLayout LayOutRecordForm(const TableDef& table);

}  // namespace qv
