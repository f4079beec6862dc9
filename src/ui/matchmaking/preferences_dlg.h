// The preferences panel of a person's record form: ranges with their tolerances, remarks, the
// defaults for everybody, and the grid of grades in an HTML view (or the summary instead); a
// thin view of the core's PreferencesEditor.
#pragma once

#include <QWidget>
#include <optional>
#include <string>

#include "matchmaking/preferences_editor.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace qv {

class HtmlView;
class Program;
class ValueButton;

class PreferencesDlg final : public QWidget {
  Q_OBJECT
 public:
  // The height the panel's fields, defaults and title line need.
  static constexpr int kMinimumHeight = 420;

  PreferencesDlg(Program& app, const TableDef& table, QWidget* parent = nullptr);
  ~PreferencesDlg() override;

  // Shows the wishes text of the person named personName: fields, grid or summary, title line.
  void Load(const std::string& text, const std::string& personName);
  // The save of the record form: false, after telling the user, when a field holds ";" or the
  // remarks are too long to store (text and the defaults are left as they were); else text
  // becomes the wishes as the panel holds them and changed defaults are stored.
  bool Save(std::string& text);
  // What closing the form without a save would lose: the wishes text the panel makes now, when
  // it differs from the one loaded (else nothing); and whether the defaults for everybody hold
  // tolerances other than those stored.
  std::optional<std::string> EditedText();
  bool DefaultsEdited() const;
  // Rewrites the page the view shows (grid or summary) from the controls, keeping the scroll.
  void Redisplay();

  PreferencesEditor& Editor() { return editor_; }
  HtmlView* View() const { return view_; }
  const std::string& PageFile() const { return pageFile_; }
  const QString& TitleLine() const { return titleLine_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Build();
  void ShowFields();
  void TakeFields();
  // Writes html into the page file and shows it; a file that cannot be written is reported and
  // leaves the view empty.
  void ShowPage(const std::string& html);
  bool FollowLink(std::string_view command);

  Program& app_;
  const TableDef& table_;
  PreferencesEditor editor_;
  std::string pageFile_;
  bool navigate_ = true;  // the first page is loaded by its path, later ones read again
  bool defaultsChanged_ = false;
  QString titleLine_;
  HtmlView* view_ = nullptr;
  QLineEdit *heightFrom_ = nullptr, *heightTo_ = nullptr, *heightBelow_ = nullptr,
            *heightAbove_ = nullptr, *ageFromTolerance_ = nullptr, *ageToTolerance_ = nullptr,
            *tshuvaTolerance_ = nullptr, *children_ = nullptr;
  ValueButton *ageFrom_ = nullptr, *ageTo_ = nullptr, *tshuvaFrom_ = nullptr;
  QPlainTextEdit* remarks_ = nullptr;
  QLineEdit* defaults_[5] = {};
  QPushButton* summary_ = nullptr;
};

}  // namespace qv
