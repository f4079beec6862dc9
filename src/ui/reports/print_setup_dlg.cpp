// The setup dialog of the printable table report.
#include "reports/print_setup_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "program/printable_report.h"
#include "qt_text.h"

namespace qv {
namespace {

// Makes a read-only list where whole rows are selected and several may be picked at once; the id
// is kept as the object name, as for every other control of the dialog.
QTableWidget* MakeList(int id, const QStringList& headers, QWidget* parent) {
  auto* list = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  list->setObjectName(QString::number(id));
  list->setHorizontalHeaderLabels(headers);
  list->verticalHeader()->hide();
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->horizontalHeader()->setStretchLastSection(true);
  return list;
}

// Column 0 holds the list column's number and column 1 its title; only the printed list has a
// third column, for the width code, so the other list passes withCode false.
void SetRow(QTableWidget* list, int row, const PrintedColumn& column, bool withCode) {
  list->setItem(row, 0, new QTableWidgetItem(QString::number(column.listColumn)));
  list->setItem(row, 1, new QTableWidgetItem(ToQ(column.title)));
  if (withCode) list->setItem(row, 2, new QTableWidgetItem(ToQ(column.widthCode)));
}

// With auto-default off, Enter in a line edit goes to the one default button (OK, below) rather
// than to whichever button last had focus.
QPushButton* MakeButton(int id, std::string_view text, QWidget* parent) {
  auto* button = new QPushButton(ToQ(text), parent);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  return button;
}

}  // namespace

// Builds every control from setup_.Params(); the column buttons and the width field change setup_
// as the user works, and the other fields go back into the params only through ReadFields, on a
// flat-table toggle or on OK.
PrintSetupDlg::PrintSetupDlg(PrintSetup& setup, QWidget* parent) : QDialog(parent), setup_(setup) {
  setObjectName("150");
  setWindowTitle(ToQ("הגדרת דוח להדפסה"_he));
  setLayoutDirection(Qt::RightToLeft);
  const ReportParams& params = setup_.Params();

  auto* layout = new QVBoxLayout(this);
  auto* fields = new QGridLayout;
  layout->addLayout(fields);
  perPage_ = new QLineEdit(this);
  perPage_->setObjectName("1088");
  // A limit of zero or less is shown as an empty field.
  if (params.maxLinesPerPage > 0) perPage_->setText(QString::number(params.maxLinesPerPage));
  title_ = new QLineEdit(ToQ(params.forcedTitle), this);
  title_->setObjectName("1102");
  fields->addWidget(new QLabel(ToQ(" הגבלת מספר אלמנטים מקסימלי בדף  "_he), this), 0, 0);
  fields->addWidget(perPage_, 0, 1);
  fields->addWidget(new QLabel(ToQ("כותרת "_he), this), 1, 0);
  fields->addWidget(title_, 1, 1);

  auto check = [&](int id, std::string_view text, bool on) {
    auto* box = new QCheckBox(ToQ(text), this);
    box->setObjectName(QString::number(id));
    box->setChecked(on);
    layout->addWidget(box);
    return box;
  };
  tableName_ = check(1089, "הדפס שם טבלה בראש - במידה ומחולק לדפים יודפס בדף נפרד"_he,
                     params.printTableName);
  flat_ = check(1090, "הדפס כטבלה רגילה"_he, params.flatTable);
  breakTitles_ = check(1101, "הוסף כותרות משנה כשממויין"_he, params.breakTitles);
  clearDay_ = check(1103, "מחק יום מתאריך"_he, params.clearDayFromDate);
  firstLetter_ = check(1104, "אות ראשונה בטקסט"_he, params.firstLetterOnText);
  // ReadFields must run first because Resize reads flatTable from the params, not from the box. It
  // writes every field into the params, not only this one, so the params hold the fields as they
  // stand at the toggle.
  connect(flat_, &QCheckBox::toggled, this, [this] {
    ReadFields();
    Resize();
  });

  // The choice on a row of its own and its buttons under it: the narrow dialog holds them.
  mode_ = new QComboBox(this);
  mode_->setObjectName("1012");
  mode_->addItem(ToQ(" יצר מסמך הדפסה מכל השורות המופיעות כרגע "_he));
  mode_->addItem(ToQ(" * -  יצר מסמך הדפסה מכל השורות המופיעות ומסומנות בכוכב "_he));
  mode_->addItem(ToQ(" יצר מסמך הדפסה מהשורות הנבחרות כרגע "_he));
  // The first report of a table shows no choice: the user must make one.
  mode_->setCurrentIndex(params.mode == PrintRows::None ? -1 : static_cast<int>(params.mode));
  layout->addWidget(mode_);
  auto* rows = new QHBoxLayout;
  layout->addLayout(rows);
  // The array's index is the combo item a button picks: "all" picks 0, "star" picks 1 and
  // "current" picks 2, matching the three items added above, whatever the order of the ids.
  const std::pair<int, std::string_view> modeButtons[] = {
      {1092, "הכל"_he}, {1093, "כוכב"_he}, {1091, "נוכחי"_he}};
  for (int mode = 0; mode < 3; ++mode) {
    QPushButton* button = MakeButton(modeButtons[mode].first, modeButtons[mode].second, this);
    connect(button, &QPushButton::clicked, this, [this, mode] { mode_->setCurrentIndex(mode); });
    rows->addWidget(button);
  }

  // The column lists matter to a flat table only: they lie in the part its wider dialog shows.
  columns_ = new QWidget(this);
  auto* lists = new QHBoxLayout(columns_);
  lists->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(columns_, 1);
  printed_ = MakeList(1014, {"#", ToQ("שם העמודה"_he), ToQ("רוחב"_he)}, columns_);
  printed_->setColumnWidth(0, 110);
  // The title takes what is left, so the width codes keep their column in sight.
  printed_->horizontalHeader()->setStretchLastSection(false);
  printed_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  printed_->setColumnWidth(2, 50);
  notPrinted_ = MakeList(1098, {"#", ToQ("שם העמודה"_he)}, columns_);
  notPrinted_->setColumnWidth(1, 150);
  auto* printedBox = new QVBoxLayout;
  printedBox->addWidget(new QLabel(ToQ(" עמודות מודפסות               "_he), columns_));
  printedBox->addWidget(printed_);
  auto* widthRow = new QHBoxLayout;
  widthRow->addWidget(new QLabel(ToQ("  % רוחב העמודה הנוכחית ב  "_he), columns_));
  width_ = new QLineEdit(columns_);
  width_->setObjectName("1097");
  widthRow->addWidget(width_);
  printedBox->addLayout(widthRow);
  auto* moves = new QVBoxLayout;
  QPushButton* print = MakeButton(1095, "<<", columns_);
  QPushButton* unprint = MakeButton(1096, ">>", columns_);
  QPushButton* up = MakeButton(1099, "^", columns_);
  QPushButton* down = MakeButton(1100, "v", columns_);
  for (QPushButton* button : {print, unprint, up, down}) moves->addWidget(button);
  moves->addStretch(1);
  auto* notPrintedBox = new QVBoxLayout;
  notPrintedBox->addWidget(new QLabel(ToQ("עמודות לא מודפסות"_he), columns_));
  notPrintedBox->addWidget(notPrinted_);
  lists->addLayout(printedBox, 1);
  lists->addLayout(moves);
  lists->addLayout(notPrintedBox, 1);

  // The highlighted not-printed columns go to the printed list in ascending row order. The lists
  // are then rebuilt with the same printed row current, or with none when that row is out of
  // range.
  connect(print, &QPushButton::clicked, this, [this] {
    setup_.Print(HighlightedRows(notPrinted_));
    FillLists(printed_->currentRow());
  });
  // Rebuilt with no current row: the row that was current may have just left the list, so the
  // width field is emptied.
  connect(unprint, &QPushButton::clicked, this, [this] {
    setup_.Unprint(HighlightedRows(printed_));
    FillLists(-1);
  });
  // The index MoveUp returns becomes the current printed row after the rebuild; with no current
  // row nothing moves.
  connect(up, &QPushButton::clicked, this, [this] {
    if (printed_->currentRow() >= 0) FillLists(setup_.MoveUp(printed_->currentRow()));
  });
  connect(down, &QPushButton::clicked, this, [this] {
    if (printed_->currentRow() >= 0) FillLists(setup_.MoveDown(printed_->currentRow()));
  });
  // FillLists moves the current cell while it rebuilds, so this returns when filling_ is set.
  // Setting filling_ here keeps the width field's own handler from writing the shown code back
  // into setup_ as if it had been typed.
  connect(printed_, &QTableWidget::currentCellChanged, this, [this](int row) {
    if (filling_) return;
    filling_ = true;
    const auto& columns = setup_.Printed();
    width_->setText(row >= 0 && row < static_cast<int>(columns.size())
                        ? ToQ(columns[static_cast<std::size_t>(row)].widthCode)
                        : QString());
    filling_ = false;
  });
  // Each keystroke goes straight into setup_ and into the row's third cell, so the list and the
  // setup agree without a rebuild; nothing is written while the lists are being filled or when no
  // row is current.
  connect(width_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const int row = printed_->currentRow();
    if (filling_ || row < 0) return;
    setup_.SetWidthCode(row, FromQ(text));
    if (QTableWidgetItem* item = printed_->item(row, 2)) item->setText(text);
  });

  auto* bottom = new QHBoxLayout;
  layout->addLayout(bottom);
  QPushButton* help = MakeButton(1105, "עזרה"_he, this);
  connect(help, &QPushButton::clicked, this,
          [] { AskUser("הסבר מקוצר"_he, "%s", WidthCodeHelp().c_str()); });
  bottom->addWidget(help);
  bottom->addStretch(1);
  QPushButton* ok = MakeButton(1, "בצע"_he, this);
  QPushButton* cancel = MakeButton(2, "בטל"_he, this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);

  FillLists(-1);
  Resize();
}

// selectedRows gives rows in selection order, not row order; sorting hands setup_ ascending
// indices, e.g. {1, 4} after picking row 4 and then row 1.
std::vector<int> PrintSetupDlg::HighlightedRows(QTableWidget* list) const {
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Rebuilds both lists from setup_ with filling_ held, so the selection and text signals fired
// meanwhile write nothing back. An index outside the printed rows, such as -1, or 5 with three
// rows, leaves no current row and an empty width field.
void PrintSetupDlg::FillLists(int currentPrinted) {
  filling_ = true;
  const auto& printed = setup_.Printed();
  printed_->clearSelection();
  printed_->setRowCount(static_cast<int>(printed.size()));
  for (std::size_t i = 0; i < printed.size(); ++i)
    SetRow(printed_, static_cast<int>(i), printed[i], true);
  const auto& notPrinted = setup_.NotPrinted();
  notPrinted_->clearSelection();
  notPrinted_->setRowCount(static_cast<int>(notPrinted.size()));
  for (std::size_t i = 0; i < notPrinted.size(); ++i)
    SetRow(notPrinted_, static_cast<int>(i), notPrinted[i], false);
  const bool hasCurrent = currentPrinted >= 0 && currentPrinted < printed_->rowCount();
  printed_->setCurrentCell(hasCurrent ? currentPrinted : -1, 0);
  width_->setText(hasCurrent ? ToQ(printed[static_cast<std::size_t>(currentPrinted)].widthCode)
                             : QString());
  filling_ = false;
}

void PrintSetupDlg::Resize() {
  const bool flat = setup_.Params().flatTable;
  columns_->setVisible(flat);
  // The layout's minimum follows what is shown: the narrow dialog is no wider than its fields.
  layout()->activate();
  const int height = flat ? std::max(sizeHint().height(), 460) : minimumSizeHint().height();
  resize(setup_.DialogWidth(), height);
}

void PrintSetupDlg::ReadFields() {
  ReportParams& params = setup_.Params();
  // The field's number goes through ReadDecimal and is narrowed to int.
  params.maxLinesPerPage = static_cast<int>(ReadDecimal(FromQ(perPage_->text())));
  params.forcedTitle = FromQ(title_->text());
  params.printTableName = tableName_->isChecked();
  params.flatTable = flat_->isChecked();
  params.breakTitles = breakTitles_->isChecked();
  params.clearDayFromDate = clearDay_->isChecked();
  params.firstLetterOnText = firstLetter_->isChecked();
  // Index -1, the empty choice the first report of a table starts with, maps back to
  // PrintRows::None; any other index is cast to PrintRows as the constructor cast it to int.
  params.mode =
      mode_->currentIndex() < 0 ? PrintRows::None : static_cast<PrintRows>(mode_->currentIndex());
}

// The fields are read only on OK; closing the dialog any other way does not call ReadFields.
void PrintSetupDlg::accept() {
  ReadFields();
  QDialog::accept();
}

// The dialog lives on the stack and runs modally; true only when it closed through accept.
bool RunPrintSetupDlg(PrintSetup& setup, QWidget* parent) {
  PrintSetupDlg dialog(setup, parent);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace qv
