// The complex query dialog: its controls, the painted condition panel and the quick settings.
#include "matchmaking/complex_query_dlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "foundation/user_interface.h"
#include "matchmaking/queries_menu.h"
#include "program/program.h"
#include "qt_text.h"

namespace qv {
namespace {

// Row k is centred at heading y + 33 + 22k, and RowAt, RowCentre and paintEvent all use this one
// formula.
constexpr int kRowStep = 22;    // pixels from one condition row to the next
constexpr int kFirstRow = 33;   // the first row below the top of the heading
constexpr int kTextInset = 32;  // the text's right edge inside the heading's far edge
// The 32-pixel text inset holds an 8-pixel gap plus this 16-pixel icon, with 8 pixels left over.
constexpr int kIconSize = 16;

// The picture of a condition state: a red bar for "no such proposal", a green tick for "at
// least one", an empty grey ring for "not tested".
void PaintStateIcon(QPainter& p, const QRect& box, int state, bool enabled) {
  // save and restore keep the caller's pen and antialiasing, so the row text painted after the
  // icon is unaffected.
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QColor grey(150, 150, 150);
  // A disabled panel paints every state grey. An enabled state other than 0 or 1 is grey too.
  const QColor colour = !enabled     ? grey
                        : state == 0 ? QColor(200, 40, 40)
                        : state == 1 ? QColor(40, 150, 60)
                                     : grey;
  // Inset by 1.5 so that the 1.5-pixel ring stroke stays inside the box.
  const QRectF r = QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5);
  // A ring for state 2 or a disabled panel, otherwise a filled disc. State 0 gets a white bar, and
  // any other state drawn here gets a tick.
  if (state == 2 || !enabled) {
    p.setPen(QPen(colour, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF c = r.center();
    if (state == 0) {
      p.drawLine(QPointF(c.x() - 4, c.y()), QPointF(c.x() + 4, c.y()));
    } else {
      const QPointF tick[] = {{c.x() - 4, c.y()}, {c.x() - 1, c.y() + 3}, {c.x() + 4, c.y() - 3}};
      p.drawPolyline(tick, 3);
    }
  }
  p.restore();
}

}  // namespace

// The five conditions, painted under their heading; a click on a row moves its state on.
class ComplexQueryDlg::ConditionPanel : public QWidget {
 public:
  // The panel reads and changes the dialog's own settings_ through this reference; it is a child
  // of the dialog, so it does not outlive it.
  ConditionPanel(ComplexQuerySettings& settings, QWidget* parent)
      : QWidget(parent), settings_(settings) {
    setObjectName("1132");
    QFont rows("Liberation Sans");
    rows.setPixelSize(14);
    setFont(rows);
    heading_ = new QLabel(ToQ("  תנאים על כל רשימת ההצעות "_he), this);
    heading_->setObjectName("1133");
    heading_->adjustSize();
    heading_->move(0, 6);
    // Tall enough for every row: with the heading at y 6 and five rows, 6 + 33 + 5 × 22 = 149
    // pixels.
    setMinimumSize(heading_->width() + 16,
                   heading_->y() + kFirstRow + kComplexConditionCount * kRowStep);
  }

  // The row under a point, or -1.
  int RowAt(const QPoint& point) const {
    // Row bands start 13 pixels above each centre. With the heading at 6, top is 6 + 33 − 11 − 2 =
    // 26, so a click at y 50 gives (50 − 26) / 22 = 1. Only y counts.
    const int top = heading_->y() + kFirstRow - kRowStep / 2 - 2;
    if (point.y() < top) return -1;
    const int row = (point.y() - top) / kRowStep;
    // Points above top, or below the last row, give -1.
    return row < kComplexConditionCount ? row : -1;
  }
  // The centre of a row, for the clicks of tests and of the user alike.
  QPoint RowCentre(int row) const {
    // x is only the middle of the panel; RowAt ignores it.
    return QPoint(width() / 2, heading_->y() + kFirstRow + row * kRowStep);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // With the complex filter off, every row is drawn as kStateAny in disabled colours. The stored
    // states are left as they are and come back when it is switched on.
    const bool on = settings_.withPairs;
    p.fillRect(rect(), on ? QColor(Qt::white) : QColor(240, 240, 240));
    p.setPen(palette().color(QPalette::Active, QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    // Right to left: the text ends kTextInset pixels inside the heading's far (right) edge, its
    // icon in that margin beside it.
    const int textRight = heading_->geometry().right() - kTextInset;
    for (int k = 0; k < kComplexConditionCount; ++k) {
      const int state = on ? settings_.states[static_cast<std::size_t>(k)] : kStateAny;
      const int centre = heading_->y() + kFirstRow + k * kRowStep;
      // AlignAbsolute keeps the text against the right edge even though the widget is right to
      // left; the box runs from x 4 to textRight − 4.
      const QRect text(4, centre - kRowStep / 2, textRight - 8, kRowStep);
      p.setPen(!on                  ? palette().color(QPalette::Disabled, QPalette::WindowText)
               : state == kStateAny ? QColor(206, 181, 181)
                                    : QColor(Qt::black));
      p.drawText(text, Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter,
                 ToQ(ComplexConditionText(k, state)));
      // The icon starts 8 pixels past the text's end, inside the kTextInset margin.
      PaintStateIcon(p, QRect(textRight + 8, centre - kIconSize / 2, kIconSize, kIconSize), state,
                     on);
    }
  }
  // The heading stays at the right edge, where right-to-left text starts.
  void resizeEvent(QResizeEvent*) override {
    // paintEvent reads the heading's geometry, so the rows and icons follow the heading when it
    // moves.
    heading_->move(width() - heading_->width() - 8, heading_->y());
  }
  // Qt replaces the second press of a double click with mouseDoubleClickEvent, so routing both
  // here lets a double click advance the state twice, like two clicks.
  void mousePressEvent(QMouseEvent* event) override { Click(event->position().toPoint()); }
  // A double click is one more click.
  void mouseDoubleClickEvent(QMouseEvent* event) override { Click(event->position().toPoint()); }

 private:
  void Click(const QPoint& point) {
    const int row = RowAt(point);
    // Clicks change nothing while the complex filter is off, or when they fall outside the rows.
    if (!settings_.withPairs || row < 0) return;
    int& state = settings_.states[static_cast<std::size_t>(row)];
    // Only settings_ in memory changes; it reaches disk later, through SaveLast or a quick setting
    // stored with Ctrl.
    state = NextConditionState(state);
    update();
  }

  ComplexQuerySettings& settings_;
  QLabel* heading_;
};

ComplexQueryDlg::ComplexQueryDlg(Program& app, std::string table,
                                 std::vector<std::string> rabbiNames, QWidget* parent)
    : QDialog(parent), app_(app), table_(std::move(table)), rabbiNames_(std::move(rabbiNames)) {
  setObjectName("158");
  setLayoutDirection(Qt::RightToLeft);
  setWindowTitle(ToQ(ComplexQueryTitle()));
  // The default chooser is a popup at the mouse. chooseEntry is a public member, so a test can
  // assign its own before "+" is pressed.
  chooseEntry = [this](const std::vector<std::string>& entries) {
    return PopupMenuChoice(this, entries);
  };

  const auto check = [this](const char* id, std::string_view text) {
    auto* box = new QCheckBox(ToQ(text), this);
    box->setObjectName(id);
    return box;
  };
  withPairs_ = check("1131", "סינון מורכב"_he);
  star_ = check("1119", "שמות עם כוכב  (בהצעות)"_he);
  twice_ = check("1120", "שמות המטופלים פעמיים לפחות"_he);
  invert_ = check("1121", "הפוך תוצאה"_he);
  // Star, WithPairs and Twice go through Option, which may clear the others and then redisplays.
  // Invert is written straight into settings_ without a redisplay.
  connect(star_, &QCheckBox::clicked, this, [this](bool on) { Option(ComplexOption::Star, on); });
  connect(withPairs_, &QCheckBox::clicked, this,
          [this](bool on) { Option(ComplexOption::WithPairs, on); });
  connect(twice_, &QCheckBox::clicked, this, [this](bool on) { Option(ComplexOption::Twice, on); });
  connect(invert_, &QCheckBox::clicked, this, [this](bool on) { settings_.invert = on; });

  // The panel shares settings_, so ShowSettings only has to repaint it.
  panel_ = new ConditionPanel(settings_, this);

  rabbiMode_ = new QPushButton(this);
  rabbiMode_->setObjectName("1134");
  connect(rabbiMode_, &QPushButton::clicked, this, [this] {
    settings_.rabbiHanded = !settings_.rabbiHanded;
    rabbiMode_->setText(ToQ(RabbiModeText(settings_.rabbiHanded)));
  });
  rabbis_ = new QListWidget(this);
  rabbis_->setObjectName("1014");
  rabbis_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The rabbi list is made 60 pixels shorter than the panel's minimum height.
  rabbis_->setMinimumHeight(panel_->minimumHeight() - 60);
  add_ = new QPushButton("+", this);
  add_->setObjectName("1125");
  remove_ = new QPushButton("-", this);
  remove_->setObjectName("1129");
  connect(add_, &QPushButton::clicked, this, &ComplexQueryDlg::AddRabbi);
  connect(remove_, &QPushButton::clicked, this, &ComplexQueryDlg::RemoveRabbis);

  auto* rabbiButtons = new QHBoxLayout;
  rabbiButtons->addWidget(add_);
  rabbiButtons->addWidget(remove_);
  auto* rabbiColumn = new QVBoxLayout;
  rabbiColumn->addWidget(rabbiMode_);
  rabbiColumn->addWidget(rabbis_);
  rabbiColumn->addLayout(rabbiButtons);
  auto* filter = new QHBoxLayout;
  filter->addWidget(panel_, 3);
  filter->addLayout(rabbiColumn, 2);

  // The quick settings: a click reads one, a click with Ctrl held stores the current settings.
  auto* quick = new QHBoxLayout;
  quick->addWidget(new QLabel(ToQ("הגדרות מהירות (Ctrl שומר):"_he), this));
  const char* quickIds[] = {"1135", "1022", "1023", "1024", "1025"};
  for (int n = 1; n <= 5; ++n) {
    auto* button = new QPushButton(QString::number(n), this);
    button->setObjectName(quickIds[n - 1]);
    button->setFixedWidth(28);
    // n is captured by value, so buttons 1 to 5 call QuickSetting(1) to QuickSetting(5); quickIds
    // gives their object names in the same order.
    connect(button, &QPushButton::clicked, this, [this, n] { QuickSetting(n); });
    quick->addWidget(button);
  }
  quick->addStretch();

  const auto button = [this](const char* id, std::string_view text) {
    auto* b = new QPushButton(ToQ(text), this);
    b->setObjectName(id);
    // With auto-default off, Enter triggers only OK, which is made the default below.
    b->setAutoDefault(false);
    return b;
  };
  QPushButton* ok = button("1", "אישור"_he);
  ok->setDefault(true);
  QPushButton* apply = button("3", "החל"_he);
  QPushButton* clear = button("4", "נקה"_he);
  QPushButton* cancel = button("2", "ביטול"_he);
  // TakeList runs before SaveLast so the stored file holds the list as shown. The query then runs
  // with the same settings, and the dialog closes whether or not the query finished.
  connect(ok, &QPushButton::clicked, this, [this] {
    TakeList();
    SaveLast();
    RunQuery();
    accept();
  });
  // Apply does the same as OK but leaves the dialog open.
  connect(apply, &QPushButton::clicked, this, [this] {
    TakeList();
    SaveLast();
    RunQuery();
  });
  // Clear resets the settings and the controls but writes nothing; the last-use file changes only
  // at the next OK, Apply or Cancel.
  connect(clear, &QPushButton::clicked, this, [this] {
    settings_.Clear();
    ShowSettings();
  });
  // Cancel goes through the reject override, so the settings are saved even here.
  connect(cancel, &QPushButton::clicked, this, &ComplexQueryDlg::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ok, apply, clear, cancel}) buttons->addWidget(b);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 12);
  layout->addWidget(withPairs_);
  layout->addLayout(filter);
  layout->addWidget(star_);
  layout->addWidget(twice_);
  layout->addWidget(invert_);
  layout->addLayout(quick);
  layout->addLayout(buttons);

  // The settings are read only after every control exists, because ShowSettings writes to all of
  // them.
  ReadComplexQuerySettings(app_.lastComplexQueryPath, settings_);
  ShowSettings();
}

// ShowSettings copies settings_ into the controls. It replaces the list widget's items with
// settings_.rabbis, so list edits not yet taken by TakeList are lost.
void ComplexQueryDlg::ShowSettings() {
  star_->setChecked(settings_.star);
  withPairs_->setChecked(settings_.withPairs);
  twice_->setChecked(settings_.twice);
  invert_->setChecked(settings_.invert);
  rabbiMode_->setText(ToQ(RabbiModeText(settings_.rabbiHanded)));
  rabbis_->clear();
  for (const std::string& name : settings_.rabbis) rabbis_->addItem(ToQ(name));
  // The rabbi list applies only with the complex filter.
  for (QWidget* w : std::initializer_list<QWidget*>{rabbis_, add_, remove_})
    w->setEnabled(settings_.withPairs);
  // The panel paints straight from settings_, so a repaint is all it needs.
  panel_->update();
}

// This is the reverse of ShowSettings' list step: it copies the widget's items into
// settings_.rabbis in their order.
void ComplexQueryDlg::TakeList() {
  settings_.rabbis.clear();
  for (int i = 0; i < rabbis_->count(); ++i)
    settings_.rabbis.push_back(FromQ(rabbis_->item(i)->text()));
}

void ComplexQueryDlg::SaveLast() {
  WriteComplexQuerySettings(app_.lastComplexQueryPath, settings_);
}

void ComplexQueryDlg::RunQuery() {
  // Only a Done result emits QueryRan; any other status emits nothing.
  const ComplexQueryResult result = RunComplexQuery(app_.db, table_, settings_);
  if (result.status == ComplexQueryStatus::Done) emit QueryRan(result.condition);
}

// Closing without running still keeps the list and options for the next opening.
void ComplexQueryDlg::reject() {
  TakeList();
  SaveLast();
  QDialog::reject();
}

// TakeList must come before ShowSettings, which refills the list from settings_; without it a name
// just added with "+" would vanish when an option is clicked.
void ComplexQueryDlg::Option(ComplexOption option, bool on) {
  SetExclusiveOption(settings_, option, on);
  TakeList();
  ShowSettings();
}

void ComplexQueryDlg::AddRabbi() {
  // With Ctrl held, "+" replaces the whole list with every name in rabbiNames_ and shows no menu.
  if (UI().IsKeyDown(Key::Control)) {
    rabbis_->clear();
    for (const std::string& name : rabbiNames_) rabbis_->addItem(ToQ(name));
    return;
  }
  const std::vector<std::string> entries = RabbiPickerEntries(rabbiNames_);
  const int chosen = chooseEntry(entries);
  // -1, or any other index outside entries, adds nothing. A name already in the list can be added
  // again.
  if (chosen >= 0 && chosen < static_cast<int>(entries.size()))
    rabbis_->addItem(ToQ(entries[static_cast<std::size_t>(chosen)]));
}

void ComplexQueryDlg::RemoveRabbis() {
  // With Ctrl held, "-" empties the list whatever is selected.
  if (UI().IsKeyDown(Key::Control)) {
    rabbis_->clear();
    return;
  }
  // Deleting a QListWidgetItem takes it out of its list widget.
  for (QListWidgetItem* item : rabbis_->selectedItems()) delete item;
}

void ComplexQueryDlg::QuickSetting(int n) {
  const std::string path = QuickSettingPath(app_.dataDir, n);
  // The list is taken first so that a setting stored with Ctrl includes it; when a setting is read
  // instead, the file's list replaces it.
  TakeList();
  if (UI().IsKeyDown(Key::Control)) {
    WriteComplexQuerySettings(path, settings_);
  } else {
    ReadComplexQuerySettings(path, settings_);
    ShowSettings();
  }
}

}  // namespace qv
