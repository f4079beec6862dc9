// The list panel of a data-view page.
#include "pages/data_list_dlg.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <cstdlib>
#include <utility>

#include "foundation/config_file.h"
#include "foundation/dbase.h"
#include "foundation/sql_helpers.h"
#include "pages/data_list_model.h"
#include "pages/data_list_rules.h"
#include "pages/view_page.h"
#include "qt_text.h"

namespace qv {

namespace {
constexpr int kBandHeight = 38;
constexpr int kListTop = 40;  // below the band, where the dialog's list begins
constexpr int kListLeft = 8, kListBottomGap = 12;
constexpr int kShowAllWidth = 40, kShowAllHeight = 30;
}  // namespace

// Knows where the star picture of a row is drawn: only a click on it toggles the star.
class StarDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QRect ImageRect(const QAbstractItemView* view, const QModelIndex& index) const {
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualRect(index);
    initStyleOption(&option, index);
    return view->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, view);
  }
};

// The list's table. Every key that moves it marks the row it moves to (a plain extended list
// moves without marking while Control is held), so that the row on screen is a marked row; Home
// and End go to the first and the last row, as in a list of people, not across the columns.
class RowList final : public QTableView {
 public:
  using QTableView::QTableView;

 protected:
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
  }
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event) const override {
    const QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    if (!event || event->type() != QEvent::KeyPress || command != QItemSelectionModel::NoUpdate)
      return command;
    // Shift still stretches the marks from where they began.
    const bool shift = static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier;
    return (shift ? QItemSelectionModel::SelectCurrent : QItemSelectionModel::ClearAndSelect) |
           QItemSelectionModel::Rows;
  }
  // A table view given the keyboard without a current row makes its first row current. Here a
  // row is current only when the user or the page chooses it, so that a command never acts on
  // a row nobody chose.
  void focusInEvent(QFocusEvent* event) override {
    if (currentIndex().isValid()) return QTableView::focusInEvent(event);
    {
      const QSignalBlocker quiet(selectionModel());
      QTableView::focusInEvent(event);
      selectionModel()->clearCurrentIndex();
    }
    viewport()->update();
  }
};

DataListDlg::DataListDlg(ViewPage& page, Dbase& db, ConfigFile& runtime, const std::string& picsDir,
                         bool useCheckboxes, QWidget* parent)
    : QWidget(parent), page_(page), db_(db), runtime_(runtime) {
  setObjectName("138");
  setLayoutDirection(Qt::RightToLeft);
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::white);
  setPalette(palette);
  font_ = QFont("Arial");
  font_.setPixelSize(17);
  linkFont_ = font_;
  linkFont_.setUnderline(true);
  titleFont_ = font_;
  titleFont_.setPixelSize(32);

  model_ = new DataListModel(page_, picsDir, useCheckboxes, this);
  list_ = new RowList(this);
  list_->setObjectName("1013");
  delegate_ = new StarDelegate(list_);
  list_->setItemDelegate(delegate_);
  list_->setModel(model_);
  list_->setLayoutDirection(Qt::RightToLeft);
  list_->setFont(font_);
  list_->setShowGrid(true);
  list_->setWordWrap(false);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setIconSize(QSize(16, 16));
  // Every row has the same height, so that scrolling through 100,000 rows measures nothing.
  list_->verticalHeader()->hide();
  list_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  list_->verticalHeader()->setDefaultSectionSize(QFontMetrics(font_).height() + 4);
  QHeaderView* header = list_->horizontalHeader();
  header->setSectionsClickable(true);
  header->setStretchLastSection(false);
  header->setMinimumSectionSize(0);
  header->setStyleSheet("QHeaderView::section { background-color: rgb(123,170,215); }");
  connect(header, &QHeaderView::sectionClicked, this, &DataListDlg::OnHeaderClicked);
  connect(header, &QHeaderView::sectionResized, this,
          [this](int section, int, int newSize) { OnSectionResized(section, newSize); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnCurrentChanged(current); });
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DataListDlg::KeepCurrentRowMarked);
  list_->installEventFilter(this);
  list_->viewport()->installEventFilter(this);
  Reload();
}

bool DataListDlg::RunQuery() {
  const bool ok = page_.RunQuery();
  Reload();
  // An empty list must not pass for a statement that failed.
  if (!ok) ShowSqlError(page_.LastError());
  return ok;
}

void DataListDlg::Reload() {
  const uint32_t colour = ListTitleColour(page_.Table().colorOfTitle);
  titleColour_ = QColor(colour & 0xff, colour >> 8 & 0xff, colour >> 16 & 0xff);
  selecting_ = true;
  sizing_ = true;
  model_->Reload();
  sizing_ = false;
  if (!columnsBuilt_ && page_.ShownColumnCount() > 0) BuildColumns();
  MeasureContent();
  const int row = page_.CurrentRow();
  if (row >= 0 && row < page_.RowCount()) {
    list_->selectionModel()->setCurrentIndex(
        model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(model_->index(row, 0));
  }
  selecting_ = false;
  update();
  emit CurrentRowChanged(page_.CurrentRowid());
}

void DataListDlg::BuildColumns() {
  sizing_ = true;
  QHeaderView* header = list_->horizontalHeader();
  header->resizeSection(0, model_->UseCheckboxes() ? 50 : 30);
  const auto& columns = page_.Layout().columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const ListColumn& column = columns[i];
    const int section = static_cast<int>(i) + 1;
    const QString heading = model_->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString();
    const int headingWidth = header->fontMetrics().horizontalAdvance(heading) + 16;
    header->resizeSection(
        section, column.isRowid ? column.width : InitialColumnWidth(column.width, headingWidth));
  }
  baseWidths_.assign(columns.size() + 1, 0);
  userWidths_.assign(columns.size() + 1, false);
  userWidths_[0] = true;  // the star's column is as wide as its picture
  LoadColumnWidths();
  for (int section = 0; section < header->count() && section < ssize(baseWidths_); ++section)
    baseWidths_[section] = header->sectionSize(section);
  sizing_ = false;
  columnsBuilt_ = true;
}

void DataListDlg::MeasureContent() {
  if (!columnsBuilt_) return;
  // The texts of the first rows stand for the column: measuring 100,000 rows would cost more
  // than the room it saves.
  constexpr int kRowsMeasured = 100;
  const QFontMetrics metrics(list_->font());
  // What the style keeps free on each side of a cell's text, and the grid line.
  const int margin =
      2 * (list_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list_) + 1) + 1;
  const int rows = std::min(page_.RowCount(), kRowsMeasured);
  contentWidths_.assign(baseWidths_.size(), 0);
  for (int column = 0; column < page_.ShownColumnCount(); ++column) {
    const auto section = static_cast<std::size_t>(column) + 1;
    if (section >= contentWidths_.size()) break;
    int widest = 0;
    for (int row = 0; row < rows; ++row) {
      const std::string_view cell = page_.Cell(row, column);
      if (!cell.empty()) widest = std::max(widest, metrics.horizontalAdvance(ToQ(cell)));
    }
    contentWidths_[section] = widest > 0 ? widest + margin : 0;
  }
  FitColumns();
}

void DataListDlg::FitColumns() {
  if (!columnsBuilt_ || contentWidths_.size() != baseWidths_.size()) return;
  const std::vector<int> widths =
      WidenToContent(baseWidths_, contentWidths_, userWidths_, list_->viewport()->width());
  QHeaderView* header = list_->horizontalHeader();
  sizing_ = true;
  for (int section = 0; section < ssize(widths) && section < header->count(); ++section)
    if (header->sectionSize(section) != widths[section])
      header->resizeSection(section, widths[section]);
  sizing_ = false;
}

void DataListDlg::OnSectionResized(int section, int newSize) {
  if (sizing_ || !columnsBuilt_ || section <= 0 || section >= ssize(baseWidths_)) return;
  baseWidths_[section] = newSize;
  userWidths_[section] = true;
  RememberWidth(section, newSize);
}

void DataListDlg::RememberWidth(int section, int width) {
  const auto& columns = page_.Layout().columns;
  const auto column = static_cast<std::size_t>(section - 1);
  if (column >= columns.size()) return;
  const std::string key =
      columns[column].isRowid ? std::string(kRowidWidthKey) : ColumnWidthKey(columns[column].name);
  if (columns[column].isRowid || !columns[column].name.empty())
    runtime_.SetInt(ColumnWidthsSection(page_.Table().name), key, SavedColumnWidth(width));
}

int DataListDlg::RefreshRow(int rowid) {
  const bool listed = page_.FindRowid(rowid) >= 0;
  const int row = page_.RefreshRow(rowid);
  if (row < 0) return -1;
  model_->RowRefreshed(row, !listed);
  if (!listed) SelectRowid(rowid);
  update();  // the count in the band
  return row;
}

void DataListDlg::SetListTitle(const std::string& title, bool showAll) {
  listTitle_ = title;
  showAll_ = showAll;
  update();
}

void DataListDlg::OnCurrentChanged(const QModelIndex& current) {
  if (selecting_) return;
  page_.SetCurrentRow(current.isValid() ? current.row() : -1);
  emit CurrentRowChanged(page_.CurrentRowid());
}

void DataListDlg::KeepCurrentRowMarked() {
  if (selecting_) return;
  QItemSelectionModel* selection = list_->selectionModel();
  const QModelIndex current = list_->currentIndex();
  if (!current.isValid() || selection->isRowSelected(current.row(), {})) return;
  // Unmarked by a Control-click or Control+Space: the nearest row still marked takes the screen,
  // so that what is shown is among what a delete takes. With none left it stays marked.
  const int row = current.row();
  int nearest = -1;
  for (const QItemSelectionRange& range : selection->selection()) {
    const int candidate = row < range.top()      ? range.top()
                          : row > range.bottom() ? range.bottom()
                                                 : -1;
    if (candidate >= 0 && (nearest < 0 || std::abs(candidate - row) < std::abs(nearest - row)))
      nearest = candidate;
  }
  if (nearest < 0)
    selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
  else
    selection->setCurrentIndex(model_->index(nearest, current.column()),
                               QItemSelectionModel::NoUpdate);
}

void DataListDlg::OnHeaderClicked(int section) {
  const auto& columns = page_.Layout().columns;
  const int column = DataListModel::PageColumn(section);
  if (column < 0 || column >= static_cast<int>(columns.size())) return;
  const std::string name = columns[column].name;
  const SortMark mark = page_.SortByColumn(name, 0);
  RunQuery();
  SetSortMark(name, static_cast<int>(mark));
}

void DataListDlg::SetSortMark(const std::string& column, int mark) {
  QHeaderView* header = list_->horizontalHeader();
  const auto& columns = page_.Layout().columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name != column) continue;
    const int section = static_cast<int>(i) + 1;
    if (mark == 0) {
      if (header->sortIndicatorSection() == section) header->setSortIndicatorShown(false);
    } else {
      header->setSortIndicatorShown(true);
      header->setSortIndicator(section, mark == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    return;
  }
}

void DataListDlg::ShowSortMark() {
  const ViewQuery& query = page_.QueryState();
  if (query.sortMark == SortMark::None)
    list_->horizontalHeader()->setSortIndicatorShown(false);
  else
    SetSortMark(query.lastSortColumn, static_cast<int>(query.sortMark));
}

int DataListDlg::GetSelectedRowid() const {
  // The current row's own rowid, even when the page cannot read that row any more (it no longer
  // meets the view): the record form then refuses it by its number instead of nothing happening.
  const int row = list_->currentIndex().row();
  return row >= 0 && row < page_.RowCount() ? page_.Rowid(row) : -1;
}

int DataListDlg::SelectRowid(int rowid) {
  const int row = page_.FindRowid(rowid);
  if (row >= 0) SelectRow(row);
  return row;
}

void DataListDlg::SelectRow(int row) {
  selecting_ = true;
  list_->selectionModel()->setCurrentIndex(
      model_->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  list_->scrollTo(model_->index(row, 0));
  selecting_ = false;
  page_.SetCurrentRow(row);
  emit CurrentRowChanged(page_.CurrentRowid());
}

int DataListDlg::MoveSelection(int direction) {
  // The neighbour is selected by its place: looking its rowid up again would search the whole
  // list at every step.
  const int row = list_->currentIndex().row() + (direction < 0 ? -1 : 1);
  if (row >= 0 && row < page_.RowCount()) SelectRow(row);
  // The row's own rowid even when the page cannot read it (it no longer meets the view): the
  // record form then refuses it by its number.
  return GetSelectedRowid();
}

bool DataListDlg::IsMarked(int row) const {
  if (model_->UseCheckboxes()) return model_->IsChecked(row);
  return list_->selectionModel()->isRowSelected(row, {});
}

int DataListDlg::DeleteRows(int rowid) {
  const std::string& table = page_.Table().name;
  if (rowid > 0) {
    const bool done = !DeleteRowids(db_, table, {rowid}).empty();
    RunQuery();
    return done ? 1 : 0;
  }
  std::vector<bool> marked(page_.RowCount(), false);
  if (model_->UseCheckboxes()) {
    for (int row = 0; row < page_.RowCount(); ++row) marked[row] = model_->IsChecked(row);
  } else {
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) {
      marked[index.row()] = true;
    }
  }
  const std::vector<int> rows = RowsToDelete(marked);
  std::vector<int> rowids;
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) rowids.push_back(page_.Rowid(*it));
  const std::vector<int> deleted = DeleteMarkedRows(db_, page_.Table(), rowids);
  if (!deleted.empty()) RunQuery();
  return static_cast<int>(deleted.size());
}

void DataListDlg::DeleteAll(bool wholeTable) {
  const std::string& table = page_.Table().name;
  if (wholeTable) {
    DeleteAllRows(db_, table);
  } else {
    std::vector<int> rowids;
    for (int row = 0; row < page_.RowCount(); ++row) rowids.push_back(page_.Rowid(row));
    DeleteRowids(db_, table, rowids);
  }
  RunQuery();
}

void DataListDlg::ToggleStar(int row, bool control) {
  if (row < 0 || row >= page_.RowCount()) return;
  const std::string& table = page_.Table().name;
  const int rowid = page_.Rowid(row);  // 0 without a rowid column: matches no record
  const int star = NextStar(SelectInt(db_, "star", table, rowid), control);
  // A star the database did not take (the user has been told) is not shown either.
  if (UpdateInt(db_, table, rowid, "star", star)) model_->SetStar(row, star);
}

void DataListDlg::SaveColumnWidths() {
  const int count = static_cast<int>(page_.Layout().columns.size());
  for (int section = 1; section <= count; ++section)
    RememberWidth(section, list_->columnWidth(section));
}

void DataListDlg::LoadColumnWidths() {
  const std::string section = ColumnWidthsSection(page_.Table().name);
  const auto& columns = page_.Layout().columns;
  QHeaderView* header = list_->horizontalHeader();
  const bool wasSizing = std::exchange(sizing_, true);
  // A remembered width is the user's: the list does not widen that column of its own accord.
  auto markUserWidth = [this](int sectionIndex, bool remembered) {
    if (sectionIndex < ssize(userWidths_)) userWidths_[sectionIndex] = remembered;
  };
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const int sectionIndex = static_cast<int>(i) + 1;
    if (columns[i].isRowid) {
      const int remembered = runtime_.GetInt(section, kRowidWidthKey, "-1");
      header->resizeSection(sectionIndex,
                            remembered > 0 ? remembered : page_.Table().rowIdColumnWidth);
      markUserWidth(sectionIndex, remembered > 0);
    } else if (!columns[i].name.empty()) {
      const int remembered = runtime_.GetInt(section, ColumnWidthKey(columns[i].name), "-1");
      header->resizeSection(sectionIndex,
                            RememberedColumnWidth(remembered, header->sectionSize(sectionIndex)));
      markUserWidth(sectionIndex, remembered > 0);
    }
  }
  sizing_ = wasSizing;
}

void DataListDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const int w = width();
  painter.fillRect(0, 0, w, kBandHeight, titleColour_);
  painter.setPen(Qt::white);
  painter.setLayoutDirection(Qt::RightToLeft);
  // The count and its word sit at the end edge (the left), the show-all words at the start edge.
  painter.setFont(font_);
  const int lineHeight = 17;
  painter.drawText(QRect(10, 3, 120, lineHeight), Qt::AlignLeft | Qt::AlignTop,
                   QString::number(page_.RowCount()));
  painter.drawText(QRect(10, 19, 120, lineHeight), Qt::AlignLeft | Qt::AlignTop, ToQ("שורות"_he));
  if (showAll_) {
    painter.setFont(linkFont_);
    painter.drawText(QRect(w - 8 - 60, 2, 60, lineHeight), Qt::AlignRight | Qt::AlignTop,
                     ToQ("הצג"_he));
    painter.drawText(QRect(w - 8 - 60, 17, 60, lineHeight), Qt::AlignRight | Qt::AlignTop,
                     ToQ("הכל"_he));
  }
  if (!listTitle_.empty()) {
    painter.setFont(titleFont_);
    painter.drawText(QRect(0, 1, w, kBandHeight - 1), Qt::AlignHCenter | Qt::AlignTop,
                     ToQ(listTitle_));
  } else {
    painter.setFont(font_);
    painter.drawText(QRect(0, 9, w, kBandHeight - 9), Qt::AlignHCenter | Qt::AlignTop,
                     ToQ("<=  מסך זה נמחק כתוצאה משינוי בחירה בתצוגה המשפיעה עליו, להצגה בשלימות "
                         "לחץ 'הכל' או פתח מטופס אחר"_he));
  }
}

void DataListDlg::resizeEvent(QResizeEvent*) {
  list_->setGeometry(kListLeft, kListTop, std::max(0, width() - kListLeft),
                     std::max(0, height() - kListTop - kListBottomGap));
}

bool DataListDlg::InShowAllArea(const QPoint& pos) const {
  return showAll_ && pos.x() >= width() - kShowAllWidth && pos.x() < width() && pos.y() >= 0 &&
         pos.y() < kShowAllHeight;
}

void DataListDlg::mousePressEvent(QMouseEvent* event) {
  showAllPressed_ = InShowAllArea(event->position().toPoint());
  QWidget::mousePressEvent(event);
}

void DataListDlg::mouseReleaseEvent(QMouseEvent* event) {
  const bool show = showAllPressed_ && InShowAllArea(event->position().toPoint());
  showAllPressed_ = false;
  if (show) emit ShowAllRequested();
  QWidget::mouseReleaseEvent(event);
}

bool DataListDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) {
    if (event->type() == QEvent::Resize) {
      FitColumns();  // more room or less: the columns take what there is to spare
    } else if (event->type() == QEvent::MouseButtonPress) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QPoint pos = mouse->position().toPoint();
      const QModelIndex index = list_->indexAt(pos);
      if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == 0 &&
          delegate_->ImageRect(list_, index).contains(pos)) {
        ToggleStar(index.row(), mouse->modifiers() & Qt::ControlModifier);
      }
    } else if (event->type() == QEvent::MouseButtonDblClick) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      const QModelIndex index = list_->indexAt(mouse->position().toPoint());
      if (index.isValid()) {
        emit EditRequested(page_.Rowid(index.row()));
        return true;
      }
    }
  } else if (watched == list_ && event->type() == QEvent::KeyPress) {
    return KeyPressed(static_cast<QKeyEvent*>(event));
  }
  return QWidget::eventFilter(watched, event);
}

bool DataListDlg::KeyPressed(QKeyEvent* event) {
  const bool control = event->modifiers() & Qt::ControlModifier;
  switch (event->key()) {
    case Qt::Key_A:
      if (!control) return false;
      list_->selectAll();
      return true;
    case Qt::Key_Escape:
      return true;
    case Qt::Key_I:
      if (!control) return false;
      [[fallthrough]];
    case Qt::Key_F2:
      emit InsertRequested();
      return true;
    case Qt::Key_E:
      if (!control) return false;
      [[fallthrough]];
    case Qt::Key_F3:
      emit EditRequested(GetSelectedRowid());
      return true;
    case Qt::Key_F5:
      emit RefreshRequested();
      return true;
    case Qt::Key_F6:
      emit NextTabRequested(control);
      return true;
    default:
      return false;
  }
}

}  // namespace qv
