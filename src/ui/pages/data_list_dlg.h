// The list panel of a data-view page: the page's rows in a right-to-left table with a painted
// status band above it; stars, header sorting, deleting marked rows and remembered widths.
#pragma once

#include <QFont>
#include <QTableView>
#include <QWidget>
#include <string>
#include <vector>

namespace qv {

class ConfigFile;
class DataListModel;
class Dbase;
class StarDelegate;
class ViewPage;

class DataListDlg final : public QWidget {
  Q_OBJECT
 public:
  // page: the page whose rows are listed (not owned; outlives the list). runtime: the run-time
  // settings the widths are kept in (the caller writes the file). picsDir: the folder of the
  // star pictures. useCheckboxes: General/UseCheckboxes.
  DataListDlg(ViewPage& page, Dbase& db, ConfigFile& runtime, const std::string& picsDir,
              bool useCheckboxes, QWidget* parent = nullptr);

  QTableView* List() const { return list_; }
  DataListModel* Model() const { return model_; }

  // Runs the page's query and shows its rows; false when the statement failed (the list is then
  // empty and shows 0).
  bool RunQuery();
  // Shows the page's rows as they are now (after the page ran its query itself): builds the
  // columns on the first load, selects the page's current row and repaints the band.
  void Reload();
  // Forgets the columns, so that the next load builds them again (the shown columns changed).
  void ResetColumns() { columnsBuilt_ = false; }

  // The status band's big title (Windows-1255) and whether it offers "show all".
  void SetListTitle(const std::string& title, bool showAll);

  // Shows the saved record rowid: its row with the new values, or a new row at the end,
  // selected. Its row, or -1 when it cannot be read.
  int RefreshRow(int rowid);

  // The row on screen: the page's current row, which the list keeps marked (without check
  // boxes) and every command on one row acts on; -1 when none.
  int GetSelectedRowid() const;
  // Selects the listed row with this rowid and makes it current; its index, or -1.
  int SelectRowid(int rowid);
  // Selects the previous (direction < 0) or next row when there is one; the selected rowid.
  int MoveSelection(int direction);
  // The header of column (a result column name) shows mark 0 none, 1 ascending, 2 descending.
  void SetSortMark(const std::string& column, int mark);
  // The headers show the page's order as it stands (none, or its first column's mark).
  void ShowSortMark();
  // Checked (with check boxes) or, without check boxes, selected.
  bool IsMarked(int row) const;
  // rowid above 0: deletes that row without asking. Otherwise deletes the marked rows after the
  // user confirms. Returns the number of rows deleted.
  int DeleteRows(int rowid = 0);
  // Deletes the whole table (wholeTable) or every listed row.
  void DeleteAll(bool wholeTable);
  // Toggles the star of row as a click on its picture does (control: the second kind).
  void ToggleStar(int row, bool control);

  // Every column's width into the run-time settings (the "save layout" command).
  void SaveColumnWidths();
  void LoadColumnWidths();

  // The list's keys, for a key pressed in the list or elsewhere on its page; true when taken.
  bool HandleKey(QKeyEvent* event) { return KeyPressed(event); }

 signals:
  // The current row changed (rowid -1: none).
  void CurrentRowChanged(int rowid);
  // A double click, F3 or Control+E on the row with this rowid.
  void EditRequested(int rowid);
  // F2 or Control+I.
  void InsertRequested();
  // A click on "הצג הכל".
  void ShowAllRequested();
  // F5.
  void RefreshRequested();
  // F6: the next tab, or the previous one with Control.
  void NextTabRequested(bool backwards);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildColumns();
  // Measures what each column's texts need (the first rows listed), then fits the columns.
  void MeasureContent();
  // Widens the columns toward their content within the room the list has to spare.
  void FitColumns();
  // A width the user dragged is the column's from now on, and is remembered at once.
  void OnSectionResized(int section, int newSize);
  void RememberWidth(int section, int width);
  // Selects the listed row and makes it current.
  void SelectRow(int row);
  void OnCurrentChanged(const QModelIndex& current);
  // After the user changed the marks: the current row is among them.
  void KeepCurrentRowMarked();
  void OnHeaderClicked(int section);
  bool InShowAllArea(const QPoint& pos) const;
  bool KeyPressed(QKeyEvent* event);

  ViewPage& page_;
  Dbase& db_;
  ConfigFile& runtime_;
  DataListModel* model_;
  StarDelegate* delegate_;
  QTableView* list_;
  bool columnsBuilt_ = false;
  bool sizing_ = false;  // widths set in code, not dragged by the user
  // Per list section: the width the column has without room to spare, what its texts need,
  // and whether the user gave it its width.
  std::vector<int> baseWidths_, contentWidths_;
  std::vector<bool> userWidths_;
  bool selecting_ = false;  // a selection made in code: the page is told once, by the caller
  std::string listTitle_;
  bool showAll_ = false;
  bool showAllPressed_ = false;
  QColor titleColour_;
  QFont font_, linkFont_, titleFont_;
};

}  // namespace qv
