// The preferences panel of a person's record form.
#include "matchmaking/preferences_dlg.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "controls/html_view.h"
#include "controls/value_button.h"
#include "foundation/file_util.h"
#include "foundation/text_util.h"
#include "foundation/user_interface.h"
#include "foundation/vocabulary.h"
#include "matchmaking/preference_assets.h"
#include "pages/zoom_page.h"
#include "program/page_links.h"
#include "program/program.h"
#include "program/reports.h"
#include "program/zoom_panel.h"
#include "qt_text.h"

namespace qv {
namespace {

// The panel whose grid the "#pref_" links change: the one made last, while it lives.
PreferencesDlg* currentPanel = nullptr;

// Page numbers of their own, apart from the zoom panels' small ones.
uint32_t NextPageNumber() {
  // Each call returns the next value of one counter, so two panels in one run never share a page
  // file.
  static std::atomic<uint32_t> next{0x01480000};
  return next++;
}

// The fields take this much of the panel from its leading edge; the grid has the rest.
constexpr int kFieldsWidth = 294;

// Where a control stands: measured from the panel's leading (right) edge.
struct Place {
  QWidget* widget;
  // fromRight is the distance from the panel's right edge to the control's right edge; resizeEvent
  // turns it into x = width − fromRight − width of control.
  int fromRight, top, width, height;
};

// The general tolerances in the order of their edit boxes.
std::array<std::string*, 5> DefaultTexts(PreferenceDefaultTexts& texts) {
  // The pointers point into texts, in the same order as defaults_ and kDefaultIds. The array is
  // valid only while texts lives.
  return {&texts.heightFrom, &texts.heightTo, &texts.ageFrom, &texts.ageTo, &texts.tshuvaAgeFrom};
}

// The Hebrew literals in this file are UTF-8, and Q converts them without going through ToQ.
QString Q(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
}

}  // namespace

// The steps run in order: assets are copied, the controls are built, this panel takes the link
// slot, and an empty Load shows blank fields and writes the first page.
PreferencesDlg::PreferencesDlg(Program& app, const TableDef& table, QWidget* parent)
    : QWidget(parent),
      app_(app),
      table_(table),
      editor_(table, &app.db),
      pageFile_(ZoomPageFileName(app.tempDir, NextPageNumber())) {
  setObjectName("148");
  setLayoutDirection(Qt::RightToLeft);
  CopyPreferenceAssets(app_.programDir, app_.picsDir, app_.tempDir);
  Build();
  // The newest panel takes the link slot over; an older panel that still lives gets no more
  // "#pref_" links.
  currentPanel = this;
  SetLinkHandler(LinkHandlerSlot::Preferences, [](std::string_view command) {
    // The handler reads currentPanel when a link is followed, and returns false when no panel is
    // current.
    return currentPanel && currentPanel->FollowLink(command);
  });
  Load(std::string(), std::string());
}

PreferencesDlg::~PreferencesDlg() {
  // Only the current panel clears the slot, so destroying an older panel leaves the newer one's
  // handler in place.
  if (currentPanel == this) {
    currentPanel = nullptr;
    SetLinkHandler(LinkHandlerSlot::Preferences, {});
  }
  std::error_code ignored;
  // Removal errors are ignored, so a page file that was never written is no problem.
  std::filesystem::remove(FsPath(pageFile_), ignored);
}

void PreferencesDlg::Build() {
  auto edit = [this](int id, bool number) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::number(id));
    if (number) {
      // Number boxes are left to right and centred, so digits are not reversed in the
      // right-to-left panel.
      e->setLayoutDirection(Qt::LeftToRight);
      e->setAlignment(Qt::AlignCenter);
    }
    return e;
  };
  auto label = [this](int id, const char* text) {
    auto* l = new QLabel(Q(text), this);
    // An id of 0 leaves the label without an object name.
    if (id) l->setObjectName(QString::number(id));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    return l;
  };
  auto ageButton = [this](int id, const char* name) {
    auto* b = new ValueButton(SpecialType::Age, this);
    b->setObjectName(QString::number(id));
    b->setAccessibleName(Q(name));
    b->setToolTip(Q(name));
    b->setAutoDefault(false);
    return b;
  };
  heightFrom_ = edit(1070, true);
  heightTo_ = edit(1071, true);
  heightBelow_ = edit(1069, true);
  heightAbove_ = edit(1072, true);
  ageFrom_ = ageButton(1066, "מגיל");
  ageTo_ = ageButton(1067, "עד גיל");
  ageFromTolerance_ = edit(1073, true);
  ageToTolerance_ = edit(1074, true);
  tshuvaFrom_ = ageButton(1025, "שנים בתשובה");
  tshuvaTolerance_ = edit(1075, true);
  children_ = edit(1068, true);
  remarks_ = new QPlainTextEdit(this);
  remarks_->setObjectName("1111");
  remarks_->setTabChangesFocus(true);
  const QString tolerance = Q("סטייה מותרת");
  for (QLineEdit* e :
       {heightBelow_, heightAbove_, ageFromTolerance_, ageToTolerance_, tshuvaTolerance_})
    e->setToolTip(tolerance);

  QLabel* heightLabel = label(0, "גובה");
  QLabel* heightTo = label(0, "עד");
  QLabel* ageLabel = label(0, "גיל");
  QLabel* ageTo = label(0, "עד");
  QLabel* tshuvaLabel = label(1113, "שנים בתשובה");
  QLabel* hint = label(1114, "מלידה יש לכתוב 99");
  QLabel* childrenLabel = label(1064, "מקס' ילדים בחזקתו");
  QLabel* remarksLabel = label(0, "הערות");

  auto* box = new QGroupBox(Q("הגדרות כלליות לכל הנרשמים"), this);
  static const int kDefaultIds[5] = {1076, 1077, 1078, 1079, 1028};
  static const char* const kDefaultLabels[5] = {
      "סטיית גובה מינימלי מותרת", "סטיית גובה מקסימלי מותרת", "סטיית גיל מינימלי מותרת",
      "סטיית גיל מקסימלי מותרת", "סטיית שנות תשובה מינימלי מותרת"};
  for (int i = 0; i < 5; ++i) {
    auto* l = new QLabel(Q(kDefaultLabels[i]), box);
    // Inside the box, coordinates are plain left-based values: the labels start at x 56 and the
    // 40-pixel edit boxes at x 8, to their left.
    l->setGeometry(56, 22 + i * 26, 196, 22);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
    auto* e = new QLineEdit(box);
    e->setObjectName(QString::number(kDefaultIds[i]));
    e->setLayoutDirection(Qt::LeftToRight);
    e->setAlignment(Qt::AlignCenter);
    e->setGeometry(8, 22 + i * 26, 40, 22);
    // textEdited fires only on the user's typing, not on the setText calls below, so filling the
    // boxes does not set defaultsChanged_.
    connect(e, &QLineEdit::textEdited, this, [this] { defaultsChanged_ = true; });
    defaults_[i] = e;
  }
  // The title alone reads like this person's settings: the box says plainly whom they touch.
  auto* everybody = new QLabel(Q("שינוי כאן חל על כל הנרשמים"), box);
  everybody->setObjectName("everybody");
  everybody->setGeometry(8, 22 + 5 * 26, 244, 20);
  everybody->setAlignment(Qt::AlignRight | Qt::AlignVCenter | Qt::AlignAbsolute);
  everybody->setStyleSheet("color: rgb(180, 60, 50);");
  // The boxes start from the program's current tolerances, in DefaultTexts order.
  PreferenceDefaultTexts texts = DefaultToleranceTexts(RunTolerances(app_));
  const std::array<std::string*, 5> values = DefaultTexts(texts);
  for (int i = 0; i < 5; ++i) defaults_[i]->setText(ToQ(*values[i]));

  summary_ = new QPushButton(Q("תקציר  >>>"), this);
  summary_->setObjectName("1080");
  summary_->setCheckable(true);
  summary_->setAutoDefault(false);
  // Switching between the summary and the grid rewrites the page through Redisplay.
  connect(summary_, &QPushButton::toggled, this, [this] { Redisplay(); });

  view_ = new HtmlView(this, 1235);

  // zemMode decides whether the remarks, or the children and years-in-tshuva fields, are shown.
  const PreferenceFieldChoice choice = ChoosePreferenceFields(app_.general.zemMode);
  remarks_->setVisible(choice.remarks);
  remarksLabel->setVisible(choice.remarks);
  for (QWidget* w : std::initializer_list<QWidget*>{childrenLabel, children_, tshuvaLabel, hint,
                                                    tshuvaFrom_, tshuvaTolerance_})
    w->setVisible(choice.childrenAndYears);

  // Each tolerance box has a "±" of its own between it and the range value it widens.
  auto plusMinus = [&] {
    QLabel* l = label(0, "±");
    l->setAlignment(Qt::AlignCenter);
    l->setToolTip(tolerance);
    return l;
  };
  QLabel* belowSign = plusMinus();
  QLabel* aboveSign = plusMinus();
  QLabel* ageFromSign = plusMinus();
  QLabel* ageToSign = plusMinus();
  QLabel* tshuvaSign = plusMinus();
  tshuvaSign->setVisible(choice.childrenAndYears);

  // Each entry is measured from the right edge. In a 600-pixel panel, heightFrom_ (52 from the
  // right, 48 wide) stands at x 600 − 52 − 48 = 500.
  const std::vector<Place> places = {
      {heightLabel, 8, 10, 40, 24},   {heightFrom_, 52, 10, 48, 24},
      {belowSign, 100, 10, 12, 24},   {heightBelow_, 112, 10, 30, 24},
      {heightTo, 146, 10, 22, 24},    {heightTo_, 170, 10, 48, 24},
      {aboveSign, 218, 10, 12, 24},   {heightAbove_, 230, 10, 30, 24},
      {ageLabel, 8, 42, 40, 24},      {ageFrom_, 52, 42, 48, 24},
      {ageFromSign, 100, 42, 12, 24}, {ageFromTolerance_, 112, 42, 30, 24},
      {ageTo, 146, 42, 22, 24},       {ageTo_, 170, 42, 48, 24},
      {ageToSign, 218, 42, 12, 24},   {ageToTolerance_, 230, 42, 30, 24},
      {tshuvaLabel, 8, 78, 82, 24},   {tshuvaFrom_, 94, 78, 56, 24},
      {tshuvaSign, 150, 78, 12, 24},  {tshuvaTolerance_, 162, 78, 30, 24},
      {hint, 8, 104, 200, 20},        {childrenLabel, 8, 134, 116, 24},
      {children_, 128, 134, 56, 24},  {remarksLabel, 8, 74, 100, 20},
      {remarks_, 8, 96, 262, 66},     {box, 8, 170, 262, 180},
      {summary_, 8, 358, 110, 28},
  };
  // The place is kept as a property that resizeEvent reads. The box's own children are children of
  // the box, not of the panel, so their geometry set above stays untouched.
  for (const Place& p : places)
    p.widget->setProperty("qvPlace", QRect(p.fromRight, p.top, p.width, p.height));
}

void PreferencesDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // children() lists only direct children, so view_ and the box's contents are skipped; the view
  // is placed just below.
  for (QObject* child : children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w) continue;
    const QVariant place = w->property("qvPlace");
    if (!place.isValid()) continue;
    const QRect r = place.toRect();
    w->setGeometry(width() - r.left() - r.width(), r.top(), r.width(), r.height());
  }
  // The grid spans from the fields to the far edge and stops above the title line.
  view_->setGeometry(0, 4, width() - kFieldsWidth + 1, std::max(0, height() - 31 - 4));
}

void PreferencesDlg::paintEvent(QPaintEvent*) {
  // With no title line nothing is painted, so the panel's plain background shows.
  if (titleLine_.isEmpty()) return;
  QPainter painter(this);
  QFont font("Arial");
  font.setPixelSize(20);
  painter.setFont(font);
  // The title's colour depends only on whether the table is the man table.
  const bool man = table_.name == words::kManTable;
  painter.setPen(man ? QColor(121, 162, 255) : QColor(155, 121, 165));
  // The 800-pixel band is centred 520 pixels from the right edge: at 1000 by 600 it spans x 80 to
  // 880 and y 564 to 592.
  const int centre = width() - 520;
  const int baseline = height() - 22;
  const QRect band(centre - 400, baseline - 14, 800, 28);
  painter.drawText(band, Qt::AlignCenter, titleLine_);
}

// ---- the wishes ----

void PreferencesDlg::ShowFields() {
  // ShowFields copies the editor's fields into the controls. TakeFields below copies them back;
  // every path that reads the editor runs TakeFields first.
  const PreferenceFields& f = editor_.Fields();
  heightFrom_->setText(ToQ(f.heightFrom));
  heightTo_->setText(ToQ(f.heightTo));
  heightBelow_->setText(ToQ(f.heightBelow));
  heightAbove_->setText(ToQ(f.heightAbove));
  ageFrom_->SetValue(f.ageFrom);
  ageTo_->SetValue(f.ageTo);
  ageFromTolerance_->setText(ToQ(f.ageFromTolerance));
  ageToTolerance_->setText(ToQ(f.ageToTolerance));
  tshuvaFrom_->SetValue(f.tshuvaFrom);
  tshuvaTolerance_->setText(ToQ(f.tshuvaTolerance));
  children_->setText(ToQ(f.children));
  remarks_->setPlainText(ToQ(f.remarks));
}

void PreferencesDlg::TakeFields() {
  PreferenceFields& f = editor_.Fields();
  f.heightFrom = FromQ(heightFrom_->text());
  f.heightTo = FromQ(heightTo_->text());
  f.heightBelow = FromQ(heightBelow_->text());
  f.heightAbove = FromQ(heightAbove_->text());
  f.ageFrom = ageFrom_->Value();
  f.ageTo = ageTo_->Value();
  f.ageFromTolerance = FromQ(ageFromTolerance_->text());
  f.ageToTolerance = FromQ(ageToTolerance_->text());
  f.tshuvaFrom = tshuvaFrom_->Value();
  f.tshuvaTolerance = FromQ(tshuvaTolerance_->text());
  f.children = FromQ(children_->text());
  f.remarks = FromQ(remarks_->toPlainText());
}

void PreferencesDlg::Load(const std::string& text, const std::string& personName) {
  editor_.Load(text);
  ShowFields();
  setWindowTitle(ToQ(PreferenceWindowText(personName)));
  const QString title = ToQ(PreferenceTitleLine(table_, personName));
  if (title != titleLine_) {
    titleLine_ = title;
    // Only the strip from height − 54 to height + 10 is repainted, which covers the band
    // paintEvent draws in, and only when the title changed.
    update(0, height() - 22 - 32, width(), 64);
  }
  // Redisplay takes the fields just shown and writes the page for the new record.
  Redisplay();
}

bool PreferencesDlg::Save(std::string& text) {
  TakeFields();
  // A refused save changes nothing, the defaults for everybody included.
  const std::string refusal = editor_.Refusal();
  // A refusal, or a failed editor Save, shows the refusal text and returns false before the shared
  // defaults are touched.
  if (!refusal.empty() || !editor_.Save(text)) {
    UI().ShowMessage("", refusal, BoxKind::Plain);
    return false;
  }
  // The defaults are stored only after the record itself saved.
  if (defaultsChanged_) {
    // The flag stays set: every later save stores the fields again.
    PreferenceDefaultTexts texts;
    const std::array<std::string*, 5> values = DefaultTexts(texts);
    for (int i = 0; i < 5; ++i) *values[i] = FromQ(defaults_[i]->text());
    // The texts are converted to tolerances and stored for the whole program, not for this record.
    StoreRunTolerances(app_, TolerancesFromTexts(texts));
  }
  return true;
}

std::optional<std::string> PreferencesDlg::EditedText() {
  TakeFields();
  // nullopt when the editor reports no change since its last Load, so callers can skip writing.
  if (!editor_.Changed()) return std::nullopt;
  return editor_.Encode();
}

// Both sides go through TolerancesFromTexts, so box texts that convert to the current tolerances
// count as unedited.
bool PreferencesDlg::DefaultsEdited() const {
  PreferenceDefaultTexts texts;
  const std::array<std::string*, 5> values = DefaultTexts(texts);
  for (int i = 0; i < 5; ++i) *values[i] = FromQ(defaults_[i]->text());
  // Compared as the fields store them: the years' upper tolerance has no field.
  return TolerancesFromTexts(texts) !=
         TolerancesFromTexts(DefaultToleranceTexts(RunTolerances(app_)));
}

void PreferencesDlg::Redisplay() {
  TakeFields();
  // The summary page needs the current tolerances; the grid page needs only the fields.
  ShowPage(summary_->isChecked() ? editor_.SummaryPage(RunTolerances(app_)) : editor_.GridPage());
}

void PreferencesDlg::ShowPage(const std::string& html) {
  if (!WritePageFile(pageFile_, html)) {
    // A page that cannot be written leaves the panel empty; the form goes on working.
    view_->Clear();
    // navigate_ makes the next page that is written navigate again instead of reloading the view
    // that was just cleared.
    navigate_ = true;
    return;
  }
  // A view showing another document, or a cleared one, is pointed at pageFile_. When it already
  // shows it, the view is reloaded.
  if (navigate_ || view_->Document() != pageFile_)
    view_->Navigate(pageFile_);
  else
    view_->Reload();
  navigate_ = false;
}

bool PreferencesDlg::FollowLink(std::string_view command) {
  // Commands the editor does not accept return false, so the link handler reports the link as not
  // handled and nothing is redrawn.
  if (!editor_.FollowLink(command)) return false;
  // No script runs in the view: the page is written again and read again where it was.
  Redisplay();
  return true;
}

}  // namespace qv
