// The rows of a ViewPage as a table model.
#include "pages/data_list_model.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include "pages/view_page.h"
#include "qt_text.h"
#include "schema/table_def.h"

namespace qv {

// Tries the file first; when it is missing or unreadable, draws a 16 by 16 see-through picture
// instead: a gold star for index 1, a red warning triangle for index 2, and nothing for index 0,
// so the empty star stays blank.
QPixmap LoadListPicture(const QString& path, int fallbackIndex) {
  QImage image;
  if (QFileInfo::exists(path)) image.load(path);
  if (image.isNull()) {
    image = QImage(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (fallbackIndex == 1) {
      const QPolygonF star(
          {{8, 1}, {10, 6}, {15, 6}, {11, 9}, {13, 15}, {8, 11}, {3, 15}, {5, 9}, {1, 6}, {6, 6}});
      painter.setBrush(QColor(240, 190, 20));
      painter.setPen(QColor(160, 110, 0));
      painter.drawPolygon(star);
    } else if (fallbackIndex == 2) {
      painter.setBrush(QColor(230, 60, 40));
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(QPolygonF({{8, 1}, {15, 15}, {1, 15}}));
      painter.setPen(QPen(Qt::white, 2));
      painter.drawLine(QPointF(8, 6), QPointF(8, 10));
      painter.drawPoint(QPointF(8, 13));
    }
    return QPixmap::fromImage(image);
  }
  image = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // The mask drops the alpha byte, so 0xff00ff00 becomes see-through while 0xff00fe00, one
      // step off pure green, stays.
      if ((line[x] & 0xffffff) == 0x00ff00) line[x] = qRgba(0, 0, 0, 0);
    }
  }
  // Scaling comes after keying, so the green is matched at its full-size pixels rather than at
  // blended edges.
  return QPixmap::fromImage(image.scaled(16, 16));
}

DataListModel::DataListModel(const ViewPage& page, const std::string& picsDir, bool useCheckboxes,
                             QObject* parent)
    : QAbstractTableModel(parent), page_(page), useCheckboxes_(useCheckboxes) {
  // The order matches the star values the list shows: 0 none, 1 the bookmark, 2 the warning; each
  // index is also the fallback drawing.
  const char* names[] = {"EmptyIcon.bmp", "bookmark-2.bmp", "warning.bmp"};
  const QString dir = QString::fromStdString(picsDir);
  for (int i = 0; i < 3; ++i) stars_[i] = LoadListPicture(dir + "/" + names[i], i);
  // One entry per page row; Reload and RowRefreshed keep both vectors the page's length.
  checked_.assign(page_.RowCount(), false);
  starsSet_.assign(page_.RowCount(), -1);
}

int DataListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : page_.RowCount();
}

int DataListModel::columnCount(const QModelIndex& parent) const {
  // The extra first column holds the star picture and check box.
  return parent.isValid() ? 0 : page_.ShownColumnCount() + 1;
}

QVariant DataListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= page_.RowCount()) return {};
  const int row = index.row();
  if (index.column() == 0) {
    if (role == Qt::DecorationRole) {
      const int star = Star(row);
      // A star value outside 0 to 2 shows the empty picture rather than indexing past the array.
      return stars_[star >= 0 && star <= 2 ? star : 0];
    }
    if (role == Qt::CheckStateRole && useCheckboxes_) {
      return IsChecked(row) ? Qt::Checked : Qt::Unchecked;
    }
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    // List column 1 is page column 0, since PageColumn subtracts one for the star column.
    return ToQ(page_.Cell(row, PageColumn(index.column())));
  }
  return {};
}

bool DataListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!useCheckboxes_ || role != Qt::CheckStateRole || index.column() != 0) return false;
  // Bounds are checked against the model's own marks, not the page's count.
  if (index.row() < 0 || index.row() >= static_cast<int>(checked_.size())) return false;
  // Any state other than Qt::Checked, partial included, clears the mark.
  checked_[index.row()] = value.toInt() == Qt::Checked;
  emit dataChanged(index, index, {Qt::CheckStateRole});
  return true;
}

Qt::ItemFlags DataListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags result = QAbstractTableModel::flags(index);
  if (useCheckboxes_ && index.column() == 0) result |= Qt::ItemIsUserCheckable;
  return result;
}

QVariant DataListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Section 0, the star column, has no header text.
  if (orientation != Qt::Horizontal || section <= 0) return {};
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const auto& columns = page_.Layout().columns;
  const int column = PageColumn(section);
  if (column >= static_cast<int>(columns.size())) return {};
  if (role == Qt::DisplayRole) return ToQ(columns[column].header);
  // The column's description says what its values mean (the grade's scale, for one); as rich
  // text the tip wraps instead of running across the screen.
  const ColumnDef* def = columns[column].def;
  if (!def || def->description.empty()) return {};
  // Escaped, so a description's own angle brackets show as text; the right-to-left paragraph makes
  // the tip rich text.
  return "<p dir='rtl'>" + ToQ(def->description).toHtmlEscaped() + "</p>";
}

void DataListModel::Reload() {
  beginResetModel();
  // Marks and clicked stars are cleared inside the reset, so views never see stale rows.
  checked_.assign(page_.RowCount(), false);
  starsSet_.assign(page_.RowCount(), -1);
  endResetModel();
}

void DataListModel::RowRefreshed(int row, bool added) {
  if (added) {
    // The page holds the row already; the views learn of it now.
    beginInsertRows(QModelIndex(), row, row);
    // The vectors grow at their end, so row is expected to be the last index.
    checked_.push_back(false);
    starsSet_.push_back(-1);
    endInsertRows();
    return;
  }
  // Dropping the clicked star lets the star the page just read show again.
  if (row >= 0 && row < static_cast<int>(starsSet_.size())) starsSet_[row] = -1;
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataListModel::Star(int row) const {
  // -1 means no click since the last query, so the page's star is used.
  if (row >= 0 && row < static_cast<int>(starsSet_.size()) && starsSet_[row] >= 0) {
    return starsSet_[row];
  }
  return page_.Star(row);
}

void DataListModel::SetStar(int row, int star) {
  if (row < 0 || row >= static_cast<int>(starsSet_.size())) return;
  starsSet_[row] = static_cast<signed char>(star);
  // Only the picture of the first column changes.
  emit dataChanged(index(row, 0), index(row, 0), {Qt::DecorationRole});
}

bool DataListModel::IsChecked(int row) const {
  // Rows beyond the marks count as unchecked.
  return row >= 0 && row < static_cast<int>(checked_.size()) && checked_[row];
}

}  // namespace qv
