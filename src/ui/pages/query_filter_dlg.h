// The filter panel of a data-view page: one input per placeholder of the view's filter, titled
// above it, and the automatic box, search, clear and query-menu buttons. What the user types is
// applied after a short pause when the box is ticked, after a long one otherwise, or at once on
// "חפש ".
#pragma once

#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "pages/filter_condition.h"

class QCheckBox;
class QKeyEvent;

namespace qv {

class ViewPage;
class XButton;

class QueryFilterDlg final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 100;
  // Ticks from the last change to the filter's application: half a second with the automatic
  // box ticked, forty seconds without it (the user then presses "חפש ").
  static constexpr int kAutomaticDelay = 5;
  static constexpr int kManualDelay = 400;
  // Layout: a row of 42 pixels per input, its title painted 17 pixels above its control.
  static constexpr int kFirstControlTop = 49;
  static constexpr int kRowHeight = 42;
  static constexpr int kTitleHeight = 17;
  static constexpr int kControlHeight = 25;

  // page: the page whose filter this is (not owned; outlives the panel). picsDir: the folder of
  // the button backgrounds. automatic: General/UseImmediateFilterAsDefault.
  QueryFilterDlg(ViewPage& page, const std::string& picsDir, bool automatic, QWidget* parent);

  // Builds the controls of the page's inputs again (the page reopened its view): list inputs
  // get their current items; what is typed stays, by title.
  void SetUpInputs();
  // Hands the controls' texts to the page; the page builds its query from them.
  void StoreTexts();
  // Stores the texts, forgets the pending change and asks the page to run its query.
  void Apply();
  // Empties every input that holds a value and, when one did, applies at once.
  void ClearAll();

  // The value of the input titled title ("" when none): the text of an edit or a list, the
  // stored text a value button holds.
  std::string Value(std::string_view title) const;
  // Sets the input's value as the user would (a list selects the entry of that text, a value
  // button takes a stored text); false when there is no such input or entry.
  bool SetValue(std::string_view title, std::string_view value);

  // The "..." button calls handler (the page's queries menu).
  void SetQueriesHandler(std::function<void()> handler) { queriesHandler_ = std::move(handler); }
  // Keys pressed in the panel go to handler first; it returns true for a key it took.
  void SetKeyHandler(std::function<bool(QKeyEvent*)> handler) { keyHandler_ = std::move(handler); }

  bool IsAutomatic() const;
  // Ticks until the pending change is applied; 0 when nothing waits.
  int Pending() const { return pending_; }
  // One tick of the delay timer (the timer calls it; tests call it instead of waiting).
  void Tick();
  // The control of input index (edit box, drop-down list or value button), or nullptr.
  QWidget* InputControl(std::size_t index) const;

 signals:
  // The page is to run its query with the stored texts.
  void Applied();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Input {
    std::string title;
    FilterInputKind kind = FilterInputKind::Edit;
    QWidget* control = nullptr;
    bool pairedWithPrevious = false;  // the second half of a range, on the row of the one before
  };

  void Changed();
  void SearchPressed();
  void ShowQueryMenu();
  void LayOut();
  int AutomaticWordWidth() const;
  // rect in the panel's own right-to-left terms (x from the right-hand edge) turned into widget
  // coordinates.
  QRect Visual(const QRect& rect) const;
  // What the control holds, Windows-1255.
  std::string ControlValue(const QWidget* control) const;

  ViewPage& page_;
  std::string picsDir_;
  std::vector<Input> inputs_;
  QCheckBox* automatic_;
  XButton* search_;
  XButton* clear_;
  XButton* menu_;
  QTimer timer_;
  int pending_ = 0;
  std::function<void()> queriesHandler_;
  std::function<bool(QKeyEvent*)> keyHandler_;
};

}  // namespace qv
