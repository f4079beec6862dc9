// The list of another database's persons with check boxes and marks of those that seem to
// exist already; OK adds the checked ones. A thin view of the core's OtherDatabaseImport.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <array>

#include "maintenance/other_database_import.h"

class QTableWidget;

namespace qv {

class ImportRecordsFromOtherDbaseDlg final : public QDialog {
  Q_OBJECT
 public:
  // import: opened on the other file (not owned; outlives the dialog). picsDir: the status
  // pictures.
  ImportRecordsFromOtherDbaseDlg(OtherDatabaseImport& import, const std::string& picsDir,
                                 QWidget* parent = nullptr);

  QTableWidget* List() const { return list_; }
  // Shows the rows' checks and pictures as the import holds them.
  void ShowRows();

 private:
  void OnItemChanged(int row, int column);
  std::vector<int> SelectedRows() const;

  OtherDatabaseImport& import_;
  QTableWidget* list_;
  std::array<QPixmap, 5> pictures_;
  bool showing_ = false;
};

}  // namespace qv
