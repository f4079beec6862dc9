// The record form.
#include "records/data_insertion_dlg.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <optional>

#include "controls/value_button.h"
#include "controls/x_button.h"
#include "foundation/text_util.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preferences.h"
#include "matchmaking/preferences_dlg.h"
#include "pages/data_list_dlg.h"
#include "program/program.h"
#include "qt_text.h"
#include "values/column_types.h"

namespace qv {
namespace {

QColor Colour(const std::string& text) {
  const uint32_t c = ParseColour(text);
  return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff);
}

QString ControlText(const QWidget* control) {
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  // The form's texts break their lines with CR LF, as they are read; the box gives LF alone.
  if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
    return text->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n"));
  if (auto* list = qobject_cast<const QComboBox*>(control)) return list->currentText();
  if (auto* button = qobject_cast<const ValueButton*>(control)) return ToQ(button->Value());
  return QString();
}

constexpr int kSectionTab = 34;   // the height of a tab in the section strip
constexpr int kProposalRow = 20;  // a line of a proposal's other proposals

}  // namespace

DataInsertionDlg::DataInsertionDlg(Program& app, const TableDef& table, FormMode mode, int rowid,
                                   FormOptions options, Opener opener, QWidget* parent)
    : QDialog(parent),
      app_(app),
      table_(table),
      form_(app.db, table, mode, rowid, std::move(options)),
      layout_(LayOutRecordForm(table)),
      opener_(std::move(opener)) {
  setObjectName("139");
  setLayoutDirection(Qt::RightToLeft);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Colour(table_.colorOfBg));
  setPalette(palette);
  static const char* const kCaptions[] = {
      "  הוספת מידע חדש  ", "  עדכון מידע קיים  ", "  בחירת אינדקסי עמודות ליבוא  ",
      "  בחירת אינדקסי עמודות ליצוא  ", "  אימות אינדקסים ליבוא  "};
  caption_ = !opener_.caption.isEmpty() ? opener_.caption
                                        : QString::fromUtf8(kCaptions[static_cast<int>(mode)]);
  // The wishes of a person need more room than the fields of the other sections may leave.
  if (layout_.preferencesSection >= 0)
    layout_.height =
        std::max(layout_.height,
                 FormLayout::kFirstRow + PreferencesDlg::kMinimumHeight + FormLayout::kButtonStrip);
  // A proposal lists the other proposals of its man and of its woman under the fields.
  if (opener_.statusWarning) layout_.height += 2 * kProposalRow;
  BuildControls();
  ShowValues();
  SelectSection(0);
  UpdateTitle();
  setFixedSize(layout_.width, layout_.height);
  if (mode != FormMode::Update) QTimer::singleShot(50, this, [this] { FocusFirstField(); });
}

// ---- building ----

QRect DataInsertionDlg::ToWindow(const Rect& r) const {
  // The layout measures from the start edge, the right-hand one.
  return QRect(layout_.width - r.right, r.top, r.right - r.left, r.bottom - r.top);
}

void DataInsertionDlg::BuildControls() {
  const std::vector<FormField>& fields = form_.Fields();
  Q_ASSERT(fields.size() == layout_.fields.size());
  const bool woman = table_.name == words::kWomanTable;
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const FormFieldLayout& place = layout_.fields[i];
    const ColumnDef& column = table_.columns[place.column];
    QWidget* control = nullptr;
    switch (place.kind) {
      case FormControlKind::Edit: {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(column.readonly);
        // Numbers read left to right; text starts at the right.
        edit->setAlignment(column.IsNumeric() ? Qt::AlignLeft : Qt::AlignRight);
        if (column.IsNumeric()) edit->setLayoutDirection(Qt::LeftToRight);
        connect(edit, &QLineEdit::textEdited, this, [this] {
          UpdateWarning();
          UpdateTitle();
        });
        control = edit;
        break;
      }
      case FormControlKind::MultiLineEdit: {
        auto* text = new QPlainTextEdit(this);
        text->setReadOnly(column.readonly);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text->setTabChangesFocus(true);
        connect(text, &QPlainTextEdit::textChanged, this, &DataInsertionDlg::UpdateWarning);
        control = text;
        break;
      }
      case FormControlKind::DropDown: {
        auto* list = new QComboBox(this);
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        const bool feminine = woman && column.name != words::kZeremColumn;
        // The empty first item lets a value be taken back, and keeps the first real item one
        // step down from a field left empty.
        list->addItem(QString());
        for (const std::string& item :
             column.baseType == BaseType::SqlList
                 ? QueryListItems(column.list, app_.db)
                 : ListItems(column.list, &app_.db, /*stopAtSeparator=*/true))
          list->addItem(ToQ(feminine ? MaleToFemale(item) : item));
        list->setCurrentIndex(-1);
        connect(list, &QComboBox::currentTextChanged, this, &DataInsertionDlg::UpdateWarning);
        control = list;
        break;
      }
      case FormControlKind::ValueButton: {
        auto* button = new ValueButton(column.specialType, this);
        connect(button, &ValueButton::ValueEdited, this, &DataInsertionDlg::UpdateWarning);
        control = button;
        break;
      }
    }
    control->setObjectName(ToQ(column.name));
    control->setGeometry(ToWindow(place.rect));
    if (column.readonly) control->setFocusPolicy(Qt::NoFocus);
    control->installEventFilter(this);
    if (auto* list = qobject_cast<QComboBox*>(control); list && list->lineEdit())
      list->lineEdit()->installEventFilter(this);
    controls_.push_back(control);
  }

  // The preferences section of a person: the editor of the wishes.
  if (layout_.preferencesSection >= 0) {
    preferences_ = new PreferencesDlg(app_, table_, this);
    preferences_->setGeometry(FormLayout::kMargin, FormLayout::kFirstRow,
                              layout_.width - FormLayout::kStripWidth - 2 * FormLayout::kMargin,
                              layout_.height - FormLayout::kFirstRow - FormLayout::kButtonStrip);
  }

  // The buttons: "OK" at the left, "Cancel" at the right, the others between.
  const QString pics = ToQ(app_.picsDir) + "/";
  ButtonSkin skin;
  skin.background = {pics + "bg1_insert.bmp", pics + "bg2_insert.bmp", pics + "bg3_insert.bmp"};
  struct Def {
    int id;
    const char* caption;
    const char* picture;
    SaveAction action;
  };
  const Def defs[] = {{2, "Cancel", "", SaveAction::None},
                      // The row above lies back, to the right in this window; the next one
                      // on, to the left: each arrow, and its picture, points the way it goes.
                      {1020, ">>", "prev.bmp", SaveAction::SaveAndUp},
                      {1019, "<<", "next.bmp", SaveAction::SaveAndDown},
                      {3, "OK+", "", SaveAction::OkPlus},
                      {1, "OK", "", SaveAction::Ok},
                      // Never shown: the command that saves and keeps the form on its record.
                      {1022, "", "", SaveAction::SaveAndStay}};
  const FormMode mode = form_.Mode();
  const bool indexMode = form_.IsIndexMode();
  int x = layout_.width - FormLayout::kMargin;
  for (const Def& def : defs) {
    bool shown = true;
    if (def.id == 3) shown = mode == FormMode::New;
    if (def.id == 1019 || def.id == 1020)
      shown = mode == FormMode::Update && opener_.allowNavigation && opener_.list;
    if (indexMode) shown = def.id == 1 || def.id == 2;
    if (def.id == 1022) shown = false;
    // Written left to right, so that a right-to-left window neither mirrors the arrows nor
    // moves the plus of "OK+" in front.
    const QString caption = QString::fromUtf8(def.caption);
    auto* button = new XButton(def.id, caption.isEmpty() ? caption : Ltr(caption), this);
    if (*def.picture) {
      button->SetPicture(pics + def.picture, skin);
      button->setAccessibleName(QString::fromUtf8(def.caption));
    }
    button->setFocusPolicy(Qt::NoFocus);
    const int width = def.id == 2 ? 80 : 64;
    if (def.id == 1) x = FormLayout::kMargin + width;  // "OK" at the far left
    button->setGeometry(x - width, layout_.height - FormLayout::kButtonStrip + 12, width, 32);
    if (def.id != 1 && shown) x -= width + 8;
    button->setVisible(shown);
    const SaveAction action = def.action;
    connect(button, &XButton::Command, this, [this, action](int id) {
      if (id == 2)
        reject();
      else
        Save(action);
    });
    buttons_.push_back(button);
  }
}

QWidget* DataInsertionDlg::Control(std::string_view column) const {
  const std::vector<FormField>& fields = form_.Fields();
  for (std::size_t i = 0; i < fields.size() && i < controls_.size(); ++i)
    if (EqualsNoCase(fields[i].name, column)) return controls_[i];
  return nullptr;
}

XButton* DataInsertionDlg::Button(int id) const {
  for (XButton* button : buttons_)
    if (button->Id() == id) return button;
  return nullptr;
}

// ---- values ----

void DataInsertionDlg::ShowValues() {
  const std::vector<std::string> values = form_.FieldValues();
  for (std::size_t i = 0; i < controls_.size() && i < values.size(); ++i) {
    QWidget* control = controls_[i];
    const QSignalBlocker quiet(control);
    const QString text = ToQ(values[i]);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
      edit->setText(text);
      edit->setCursorPosition(0);
    } else if (auto* multi = qobject_cast<QPlainTextEdit*>(control)) {
      multi->setPlainText(text);
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
      list->setCurrentIndex(list->findText(text));
      list->setEditText(text);
    } else if (auto* button = qobject_cast<ValueButton*>(control)) {
      button->SetValue(values[i]);
    }
  }
  if (preferences_) {
    const FormField* field = WishesField();
    std::string name;
    for (const char* column : {"Name", "Family"})
      if (const FormField* f = form_.FindField(column); f && !f->loadedValue.empty())
        name += (name.empty() ? "" : " ") + f->loadedValue;
    preferences_->Load(field ? field->loadedValue : std::string(), name);
  }
  UpdateWarning();
  UpdateTitle();
}

const FormField* DataInsertionDlg::WishesField() const {
  const ColumnDef* wishes = WishesColumn(table_);
  return wishes ? form_.FindField(wishes->name) : nullptr;
}

void DataInsertionDlg::SetTyped(std::vector<FieldText>& typed, const std::string& column,
                                std::string text) {
  std::erase_if(typed, [&](const FieldText& t) { return EqualsNoCase(t.first, column); });
  typed.emplace_back(column, std::move(text));
}

std::vector<FieldText> DataInsertionDlg::Typed() const {
  std::vector<FieldText> typed;
  const std::vector<FormField>& fields = form_.Fields();
  for (std::size_t i = 0; i < fields.size() && i < controls_.size(); ++i)
    typed.emplace_back(fields[i].name, FromQ(ControlText(controls_[i])));
  return typed;
}

void DataInsertionDlg::UpdateTitle() {
  QString title = caption_;
  if (layout_.HasStrip()) {
    std::string names;
    for (const char* name : {"Name", "Family"}) {
      if (const QWidget* control = Control(name)) {
        if (!names.empty()) names += " ";
        names += FromQ(ControlText(control));
      }
    }
    title = caption_ + "    " + "    " + ToQ(names);
  }
  if (title != windowTitle()) setWindowTitle(title);
}

void DataInsertionDlg::UpdateWarning() {
  if (!opener_.statusWarning) return;
  proposals_ = opener_.statusWarning(form_.IsUpdate() ? form_.Rowid() : -1, Typed());
  warning_ = ToQ(proposals_.text);
  LayOutProposalLinks();
  update();
}

void DataInsertionDlg::LayOutProposalLinks() {
  proposalLinks_.clear();
  const int fieldsRight = layout_.width - (layout_.HasStrip() ? FormLayout::kStripWidth : 0);
  const int top = layout_.height - FormLayout::kButtonStrip - 2 - 2 * kProposalRow;
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  int row = 0;
  for (const PersonProposals* person : {&proposals_.man, &proposals_.woman}) {
    const char* heading = row == 0 ? "הצעות הבחור:" : "הצעות הבחורה:";
    int right = fieldsRight - FormLayout::kMargin -
                metrics.horizontalAdvance(QString::fromUtf8(heading)) - 10;
    for (std::size_t i = 0; i < person->entries.size(); ++i) {
      const ProposalEntry& entry = person->entries[i];
      const QString text = QString("%1: %2").arg(entry.rowid).arg(ToQ(entry.status));
      const int width = metrics.horizontalAdvance(text) + 6;
      // What does not fit on the line is left out; the list is the person's page's to show.
      if (right - width < FormLayout::kMargin) break;
      ProposalLink link;
      link.rect = QRect(right - width, top + row * kProposalRow, width, kProposalRow - 2);
      link.rowid = entry.rowid;
      link.edited = static_cast<int>(i) == person->editedPosition;
      link.processed = entry.processed;
      link.text = text;
      proposalLinks_.push_back(link);
      right -= width + 10;
    }
    ++row;
  }
}

void DataInsertionDlg::FocusFirstField() {
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (layout_.fields[i].section != section_) continue;
    if (controls_[i]->focusPolicy() == Qt::NoFocus) continue;
    controls_[i]->setFocus(Qt::TabFocusReason);
    return;
  }
  // The wishes section has no fields of the form's own: its panel's first box takes the caret.
  if (preferences_ && section_ == layout_.preferencesSection) {
    for (QWidget* w = preferences_->nextInFocusChain(); w && w != preferences_;
         w = w->nextInFocusChain()) {
      if (preferences_->isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
          (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::TabFocusReason);
        return;
      }
    }
  }
}

void DataInsertionDlg::ShowSection(int section) {
  SelectSection(section);
  // The caret follows: left in a hidden field, typing would go nowhere to be seen.
  FocusFirstField();
}

// ---- saving ----

void DataInsertionDlg::Save(SaveAction action, int target) {
  std::vector<FieldText> typed = Typed();
  if (const FormField* wishes = preferences_ ? WishesField() : nullptr) {
    // The wishes are the editor's text; refused (a ";"), they stay as they were loaded.
    std::string text = wishes->loadedValue;
    preferences_->Save(text);
    SetTyped(typed, wishes->name, text);
  }
  const SaveResult result = form_.Save(action, typed, target);
  if (result.reloaded) {
    // The record as another user saved it, in the fields and in the list's row.
    ShowValues();
    if (opener_.list) opener_.list->RefreshRow(form_.Rowid());
  }
  if (result.refused) return;
  if ((result.inserted || result.updated) && opener_.list) opener_.list->RefreshRow(result.rowid);
  switch (result.next) {
    case AfterSave::Stay:
      return;
    case AfterSave::Close:
      resultCode_ = static_cast<int>(result.action);
      accept();
      return;
    case AfterSave::ResetForNew:
      ShowValues();
      FocusFirstField();
      return;
    case AfterSave::MoveUp:
    case AfterSave::MoveDown:
    case AfterSave::GoToTarget: {
      if (!opener_.list) return;
      const int rowid =
          result.next == AfterSave::GoToTarget
              ? (opener_.list->SelectRowid(result.target) >= 0 ? result.target : 0)
              : opener_.list->MoveSelection(result.next == AfterSave::MoveUp ? -1 : 1);
      form_.GoToRecord(rowid);
      // A row the form cannot read is not shown: what was saved stays saved, the form closes.
      if (form_.RefusedUnread()) {
        resultCode_ = static_cast<int>(result.action);
        accept();
        return;
      }
      ShowValues();
      return;
    }
  }
}

int DataInsertionDlg::exec() {
  if (form_.RefusedUnread()) return QDialog::Rejected;
  return QDialog::exec();
}

void DataInsertionDlg::reject() {
  // Escape, "Cancel" and the window's close all come here: what was typed is not thrown away
  // unasked.
  std::vector<FieldText> typed = Typed();
  bool otherEdits = false;
  if (const FormField* wishes = preferences_ ? WishesField() : nullptr) {
    const std::optional<std::string> edited = preferences_->EditedText();
    SetTyped(typed, wishes->name, edited ? *edited : wishes->loadedValue);
    otherEdits = preferences_->DefaultsEdited();
  }
  if (!form_.MayDiscard(typed, otherEdits)) return;
  resultCode_ = form_.SavedOnce() ? 1 : 0;
  QDialog::reject();
}

// ---- sections, painting, keys ----

QRect DataInsertionDlg::TabRect(int section) const {
  return QRect(layout_.width - FormLayout::kStripWidth,
               FormLayout::kFirstRow - 20 + section * (kSectionTab + 4),
               FormLayout::kStripWidth - 6, kSectionTab);
}

void DataInsertionDlg::SelectSection(int section) {
  section = std::clamp(section, 0, static_cast<int>(layout_.sections.size()) - 1);
  section_ = section;
  for (std::size_t i = 0; i < controls_.size(); ++i)
    controls_[i]->setVisible(layout_.fields[i].section == section_);
  if (preferences_) preferences_->setVisible(section_ == layout_.preferencesSection);
  update();
}

void DataInsertionDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor title = Colour(table_.colorOfTitle);
  const QColor fieldName = Colour(table_.colorOfFieldName);
  if (layout_.HasStrip()) {
    const QRect strip(layout_.width - FormLayout::kStripWidth, 0, FormLayout::kStripWidth,
                      layout_.height);
    painter.fillRect(strip, title);
    for (int s = 0; s < static_cast<int>(layout_.sections.size()); ++s) {
      const QRect tab = TabRect(s);
      const bool current = s == section_;
      painter.fillRect(tab, current ? Colour(table_.colorOfBg) : title.lighter(115));
      painter.setPen(current ? fieldName : Qt::white);
      QFont font = this->font();
      font.setBold(current);
      painter.setFont(font);
      const QString text = ToQ(layout_.sections[static_cast<std::size_t>(s)].title);
      painter.drawText(tab.adjusted(4, 1, -6, -kSectionTab / 2),
                       Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute,
                       painter.fontMetrics().elidedText(text, Qt::ElideRight, tab.width() - 10));
      font.setBold(false);
      font.setPointSizeF(font.pointSizeF() * 0.8);
      painter.setFont(font);
      painter.drawText(tab.adjusted(4, kSectionTab / 2, -6, -1),
                       Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute,
                       QString("F%1").arg(s + 1));
    }
  }
  // The bands of the current section, in alternating colours, with their sub-titles.
  const FormSectionLayout& section = layout_.sections[static_cast<std::size_t>(section_)];
  const int fieldsRight = layout_.width - (layout_.HasStrip() ? FormLayout::kStripWidth : 0);
  for (std::size_t b = 0; b < section.subTitles.size(); ++b) {
    const int top = section.subTitles[b].top;
    const int bottom = b + 1 < section.subTitles.size() ? section.subTitles[b + 1].top
                                                        : layout_.height - FormLayout::kButtonStrip;
    painter.fillRect(QRect(0, top, fieldsRight, bottom - top),
                     Colour(b % 2 ? table_.colorOfBg : table_.colorOfBg2));
    painter.setPen(Colour(table_.colorOfHorzLine));
    painter.drawLine(0, top, fieldsRight, top);
    // The sub-title stands in the gap above its band, where the row above left room.
    painter.setPen(title);
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(0, top - 17, fieldsRight - FormLayout::kMargin, 16),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute,
                     ToQ(section.subTitles[b].text));
  }
  // The titles, 18 pixels above their fields.
  painter.setPen(fieldName);
  painter.setFont(font());
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const FormFieldLayout& place = layout_.fields[i];
    if (place.section != section_ || !place.showTitle) continue;
    const QRect field = ToWindow(place.rect);
    painter.drawText(QRect(field.left() - 40, field.top() - FormLayout::kTitleAbove,
                           field.width() + 40, FormLayout::kTitleAbove),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute,
                     ToQ(table_.columns[place.column].disp));
    if (place.picker != FormPicker::None) {
      const QRect icon = ToWindow(place.pickerRect);
      painter.fillRect(icon,
                       place.picker == FormPicker::Man ? QColor(0, 121, 203) : QColor(176, 28, 86));
      painter.setPen(Qt::white);
      painter.drawText(
          icon, Qt::AlignCenter,
          place.picker == FormPicker::Man ? QString::fromUtf8("♂") : QString::fromUtf8("♀"));
      painter.setPen(fieldName);
    }
  }
  if (opener_.statusWarning) {
    // The other proposals of the man and of the woman: processed ones in red, the one shown
    // here in black, the rest as links.
    QFont bold = font();
    bold.setBold(true);
    const int top = layout_.height - FormLayout::kButtonStrip - 2 - 2 * kProposalRow;
    painter.setFont(bold);
    painter.setPen(fieldName);
    painter.drawText(QRect(0, top, fieldsRight - FormLayout::kMargin, kProposalRow - 2),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute,
                     QString::fromUtf8("הצעות הבחור:"));
    painter.drawText(
        QRect(0, top + kProposalRow, fieldsRight - FormLayout::kMargin, kProposalRow - 2),
        Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, QString::fromUtf8("הצעות הבחורה:"));
    for (const ProposalLink& link : proposalLinks_) {
      QFont font = bold;
      font.setUnderline(!link.edited);
      painter.setFont(font);
      painter.setPen(link.edited      ? QColor(Qt::black)
                     : link.processed ? QColor(200, 0, 0)
                                      : QColor(0, 0, 160));
      painter.drawText(link.rect, Qt::AlignCenter, link.text);
    }
  }
  if (!warning_.isEmpty()) {
    painter.setPen(QColor(200, 0, 0));
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QRect(0, layout_.height - FormLayout::kButtonStrip - 2, fieldsRight - 16, 16),
                     Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute, warning_);
  }
}

void DataInsertionDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (layout_.HasStrip()) {
    for (int s = 0; s < static_cast<int>(layout_.sections.size()); ++s) {
      if (TabRect(s).contains(at)) {
        ShowSection(s);
        return;
      }
    }
  }
  // A proposal's other proposals: a click goes to that row.
  for (const ProposalLink& link : proposalLinks_) {
    if (!link.rect.contains(at)) continue;
    if (!link.edited && link.rowid != form_.Rowid()) GoToRow(link.rowid);
    return;
  }
  // The pickers of a proposal's man and woman.
  for (std::size_t i = 0; i < layout_.fields.size(); ++i) {
    const FormFieldLayout& place = layout_.fields[i];
    if (place.picker == FormPicker::None || place.section != section_ ||
        !ToWindow(place.pickerRect).contains(at) || !opener_.showPerson)
      continue;
    const int rowid = ReadDecimal(FromQ(ControlText(controls_[i])));
    opener_.showPerson(
        std::string(place.picker == FormPicker::Man ? words::kManTable : words::kWomanTable),
        rowid);
    return;
  }
  QDialog::mousePressEvent(event);
}

void DataInsertionDlg::wheelEvent(QWheelEvent* event) {
  const bool down = event->angleDelta().y() < 0;
  if (event->modifiers() & Qt::ControlModifier) {
    if (Button(down ? 1019 : 1020)->isVisible())
      Save(down ? SaveAction::SaveAndDown : SaveAction::SaveAndUp);
    return;
  }
  if (layout_.HasStrip() && event->position().x() >= layout_.width - FormLayout::kStripWidth)
    ShowSection(section_ + (down ? 1 : -1));
}

void DataInsertionDlg::keyPressEvent(QKeyEvent* event) {
  // The section keys from a control the form does not watch, such as the boxes of the wishes.
  if (event->key() >= Qt::Key_F1 && event->key() <= Qt::Key_F8) {
    ShowSection(event->key() - Qt::Key_F1);
    return;
  }
  QDialog::keyPressEvent(event);
}

bool DataInsertionDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && HandleKey(static_cast<QKeyEvent*>(event), watched))
    return true;
  if (event->type() == QEvent::KeyRelease) UpdateTitle();
  if (event->type() == QEvent::Wheel &&
      (static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier)) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void DataInsertionDlg::StepList(QComboBox* list, int step) {
  // The arrows step from the item the typed text stands at (the first that begins with it),
  // not from the item last chosen: a typed value is never lost to an item above it.
  const QString text = list->currentText();
  int at = text.isEmpty() ? 0 : list->findText(text, Qt::MatchFixedString);
  if (at < 0) at = list->findText(text, Qt::MatchStartsWith);
  if (at < 0) at = 0;
  list->setCurrentIndex(std::clamp(at + step, 0, list->count() - 1));
}

bool DataInsertionDlg::HandleKey(QKeyEvent* event, QObject* watched) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  const bool inList =
      qobject_cast<QComboBox*>(watched) || (watched && qobject_cast<QComboBox*>(watched->parent()));
  const FormMode mode = form_.Mode();
  const bool newForm = mode == FormMode::New && !form_.SavedOnce();
  const int key = event->key();
  if (key >= Qt::Key_F1 && key <= Qt::Key_F8) {
    ShowSection(key - Qt::Key_F1);
    return true;
  }
  // In a box of several lines the arrows go from line to line; only beyond its first or last
  // line do they leave the record, as from any other field (with Control, at once).
  if ((key == Qt::Key_Up || key == Qt::Key_Down) && !control) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(watched)) {
      QTextCursor probe = text->textCursor();
      if (probe.movePosition(key == Qt::Key_Up ? QTextCursor::Up : QTextCursor::Down)) return false;
    }
  }
  if ((key == Qt::Key_S && control) || (key == Qt::Key_Down && (!inList || control))) {
    if (newForm)
      Save(SaveAction::OkPlus);
    else if (Button(1019)->isVisible())
      Save(SaveAction::SaveAndDown);
    return true;
  }
  if (key == Qt::Key_Up && (!inList || control)) {
    if (mode == FormMode::Update && Button(1020)->isVisible()) Save(SaveAction::SaveAndUp);
    return true;
  }
  if ((key == Qt::Key_Down || key == Qt::Key_Up) && inList) {
    auto* list = qobject_cast<QComboBox*>(watched);
    if (!list) list = qobject_cast<QComboBox*>(watched->parent());
    StepList(list, key == Qt::Key_Down ? 1 : -1);
    return true;
  }
  // Enter never closes the form; in a multi-line box it breaks the line, on a value button it
  // opens the button's dialog.
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !qobject_cast<QPlainTextEdit*>(watched) &&
      !qobject_cast<ValueButton*>(watched))
    return true;
  return false;
}

}  // namespace qv
