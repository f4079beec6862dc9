// The rows of a ViewPage as a table model: the star picture (and a check box) in the first
// column, then the page's shown cells. Texts are converted only for the cells on screen, so a
// list of 100,000 rows costs no more than the page already holds.
#pragma once

#include <QAbstractTableModel>
#include <QPixmap>
#include <array>
#include <string>
#include <vector>

namespace qv {

class ViewPage;

// A 16 by 16 list picture from path with its pure green pixels made see-through; a plain mark
// drawn in code when the file is missing, so that a star is never invisible.
QPixmap LoadListPicture(const QString& path, int fallbackIndex);

class DataListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  // picsDir: the folder of EmptyIcon.bmp, bookmark-2.bmp and warning.bmp.
  DataListModel(const ViewPage& page, const std::string& picsDir, bool useCheckboxes,
                QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The page's rows changed (a query ran): everything is read again, check marks cleared.
  void Reload();
  // The page read row again (RefreshRow): added at the end, or its values changed.
  void RowRefreshed(int row, bool added);
  // The star shown for row: the page's, or the one a click stored since the last query.
  int Star(int row) const;
  void SetStar(int row, int star);
  bool UseCheckboxes() const { return useCheckboxes_; }
  bool IsChecked(int row) const;
  // The page column of a list column (the first list column is the star's: -1).
  static int PageColumn(int listColumn) { return listColumn - 1; }
  // The bytes the model keeps per row beside the page's (check marks and clicked stars).
  std::size_t HeldBytes() const { return checked_.capacity() / 8 + starsSet_.capacity(); }

 private:
  const ViewPage& page_;
  bool useCheckboxes_;
  std::array<QPixmap, 3> stars_;
  std::vector<bool> checked_;
  std::vector<signed char> starsSet_;  // -1: as the page read it
};

}  // namespace qv
