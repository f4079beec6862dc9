// The import of another database's persons.
#include "maintenance/import_other_db_dlg.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <set>

#include "pages/data_list_model.h"
#include "qt_text.h"

namespace qv {
namespace {

// The list's first two columns: the check box, and the picture of the row's mark.
constexpr int kCheckColumn = 0, kPictureColumn = 1, kFirstValue = 2;

}  // namespace

// The import is held by reference and not owned. The table's structure and cell texts are built
// here once; afterwards only ShowRows changes the rows, rewriting their checks and pictures.
ImportRecordsFromOtherDbaseDlg::ImportRecordsFromOtherDbaseDlg(OtherDatabaseImport& import,
                                                               const std::string& picsDir,
                                                               QWidget* parent)
    : QDialog(parent), import_(import) {
  // Object names are numeric control ids, the same convention XButton uses, so the dialog and its
  // controls can be found by id.
  setObjectName("154");
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(ToQ(import_.Caption()));
  // pictures_ is indexed by import_.Status(row) in ShowRows, so the order of these five files must
  // follow the status values 0 to 4.
  const char* const files[] = {"ImportEmpty.bmp", "ImportWarning.bmp", "ImportError.bmp",
                               "ImportWarning2.bmp", "ImportError2.bmp"};
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    pictures_[i] = LoadListPicture(ToQ(picsDir) + "/" + files[i], 0);

  list_ = new QTableWidget(this);
  list_->setObjectName("1013");
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->verticalHeader()->hide();
  const std::vector<OtherDatabaseColumn>& columns = import_.Columns();
  // Two fixed columns come first, then one column per import column. For example, five import
  // columns give seven columns, and their values sit in columns 2 to 6.
  list_->setColumnCount(kFirstValue + static_cast<int>(columns.size()));
  QStringList headers{QString(), QString()};
  for (const OtherDatabaseColumn& c : columns) headers << ToQ(c.header);
  list_->setHorizontalHeaderLabels(headers);
  list_->setColumnWidth(kCheckColumn, 24);
  list_->setColumnWidth(kPictureColumn, 24);
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const int column = kFirstValue + static_cast<int>(c);
    // A zero width hides the column, but its cells are still filled below. This keeps the mapping
    // from import column c to list column kFirstValue + c the same for every column.
    if (columns[c].width == 0)
      list_->setColumnHidden(column, true);
    else
      list_->setColumnWidth(column, columns[c].width);
  }
  list_->setRowCount(import_.RowCount());
  for (int row = 0; row < import_.RowCount(); ++row) {
    auto* check = new QTableWidgetItem();
    // Only the check column is user-checkable. NoEditTriggers keeps the value cells read-only.
    check->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
    list_->setItem(row, kCheckColumn, check);
    auto* picture = new QTableWidgetItem();
    picture->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    list_->setItem(row, kPictureColumn, picture);
    for (std::size_t c = 0; c < columns.size(); ++c) {
      auto* cell = new QTableWidgetItem(ToQ(import_.ShownCell(row, static_cast<int>(c))));
      // The tooltip shows the full text when the column is too narrow for it.
      cell->setToolTip(cell->text());
      list_->setItem(row, kFirstValue + static_cast<int>(c), cell);
    }
  }
  // cellChanged also fires when ShowRows sets check states or pictures. OnItemChanged filters
  // those out through showing_ and the column test.
  connect(list_, &QTableWidget::cellChanged, this, &ImportRecordsFromOtherDbaseDlg::OnItemChanged);
  connect(list_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // A click on the picture column lets the core act on that row's mark. All rows are then
    // redrawn, since the core may also have changed checks.
    if (column != kPictureColumn) return;
    import_.ClickImage(row);
    ShowRows();
  });

  auto* buttons = new QHBoxLayout();
  struct Def {
    int id;
    const char* text;
    std::function<void()> run;
  };
  // Each entry gives the button's id, which becomes its object name, its caption and its action on
  // the import. The last two act only on the rows selected in the list.
  const Def defs[] = {
      {1106, "סמן הכל", [this] { import_.CheckAll(); }},
      {1107, "בטל סימון הכל", [this] { import_.UncheckAll(); }},
      {1108, "סמן צבוע", [this] { import_.Check(SelectedRows()); }},
      {1109, "בטל סימון צבוע", [this] { import_.Uncheck(SelectedRows()); }},
  };
  for (const Def& def : defs) {
    auto* button = new QPushButton(QString::fromUtf8(def.text), this);
    button->setObjectName(QString::number(def.id));
    // The function is copied into the lambda because defs is a local array that is gone once the
    // constructor returns.
    const std::function<void()> run = def.run;
    connect(button, &QPushButton::clicked, this, [this, run] {
      run();
      ShowRows();
    });
    buttons->addWidget(button);
  }
  auto* hint = new QLabel("Hold CTRL to allow operations on WARNINGS and ERRORS", this);
  // Disabling the label only greys it. It explains the Ctrl key to the user, and whatever Ctrl
  // does is up to the core's handling of the clicks.
  hint->setEnabled(false);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  box->button(QDialogButtonBox::Ok)->setObjectName("1");
  box->button(QDialogButtonBox::Cancel)->setObjectName("2");
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addLayout(buttons);
  layout->addWidget(hint);
  layout->addWidget(box);
  resize(900, 520);
  // The first call paints the checks and pictures the import starts with.
  ShowRows();
}

void ImportRecordsFromOtherDbaseDlg::ShowRows() {
  // showing_ stays true while the checks and pictures are written here, so the cellChanged signals
  // these writes raise are not taken for user clicks.
  showing_ = true;
  for (int row = 0; row < import_.RowCount(); ++row) {
    list_->item(row, kCheckColumn)
        ->setCheckState(import_.Checked(row) ? Qt::Checked : Qt::Unchecked);
    list_->item(row, kPictureColumn)
        ->setData(Qt::DecorationRole, pictures_[static_cast<std::size_t>(import_.Status(row))]);
  }
  showing_ = false;
}

void ImportRecordsFromOtherDbaseDlg::OnItemChanged(int row, int column) {
  // The column test matters as well, because setting a picture on column 1 also raises
  // cellChanged.
  if (showing_ || column != kCheckColumn) return;
  // The user's click: the core acknowledges a mark and toggles the check.
  import_.ClickCheckBox(row);
  // Redrawing replaces the state the user's click left in the box with the core's state, so a
  // toggle the core refuses is undone on screen.
  ShowRows();
}

std::vector<int> ImportRecordsFromOtherDbaseDlg::SelectedRows() const {
  std::set<int> rows;
  // A selected row contributes one item per column, and the set keeps each row once in ascending
  // order. For example, rows 3 and 1 selected in a seven-column list give 14 items and the result
  // {1, 3}.
  for (const QTableWidgetItem* item : list_->selectedItems()) rows.insert(item->row());
  return {rows.begin(), rows.end()};
}

}  // namespace qv
