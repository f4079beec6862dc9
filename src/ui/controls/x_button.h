// The program's push button: paints itself from four state images composed once from a picture
// and a skin (or from its own gradient look), acts as a check box on request and can repeat its
// click while held down.
#pragma once

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <array>

namespace qv {

// How SetPicture turns a picture into the state images. Index 0 is the normal state, 1 hover,
// 2 pressed; the checked image uses the pressed settings.
struct ButtonSkin {
  std::array<QColor, 3> gradientTop{QColor(240, 240, 240), QColor(240, 240, 240), Qt::white};
  std::array<QColor, 3> gradientBottom{QColor(220, 220, 220), QColor(220, 220, 220), Qt::white};
  std::array<QString, 3> background;  // picture files used instead of the gradient; may be empty
  std::array<int, 3> opacity{90, 90, 100};  // percent of the picture over the background
  std::array<int, 3> greyness{100, 0, 0};   // percent by which the picture turns grey
  std::array<QColor, 3> tint{Qt::black, Qt::black, Qt::black};  // black: plain grey
  QColor transparent{0, 255, 0};  // picture pixels of this colour keep the background

  // A skin with the same background picture in every state.
  static ButtonSkin WithBackground(const QString& path) {
    ButtonSkin skin;
    skin.background.fill(path);
    return skin;
  }
};

class XButton : public QAbstractButton {
  Q_OBJECT
 public:
  enum class State { Normal, Hover, Pressed, Checked };

  // id becomes the object name ("1043"), so the button is found by its control id; caption is
  // the text painted over the face.
  explicit XButton(int id, const QString& caption = QString(), QWidget* parent = nullptr);

  int Id() const { return id_; }

  // Composes the four state images from a picture file and a skin. A picture that cannot be
  // read leaves the default gradient look. With an empty path the caption is painted into the
  // images instead (and cleared from the face).
  void SetPicture(const QString& picturePath, const ButtonSkin& skin = ButtonSkin());
  // Text of blanks only switches the tooltip off.
  void SetTooltip(const QString& text);
  // Turns the button into a check box, unchecked. It then toggles at the press.
  void SetCheckMode();
  bool IsCheckMode() const { return isCheckable(); }
  void SetCheck(bool on);
  bool IsChecked() const { return isChecked(); }
  // With on, a held button sends its command once at the press and, from delayMs after the
  // press, once every intervalMs until released.
  void SetAutoRepeat(int intervalMs, int delayMs, bool on);
  void SetFocusRect(bool on);
  void SetTextShadow(bool on);

  // The image of a state at the button's present size, and the one painted now.
  QImage StateImage(State state) const;
  State ShownState() const;

  QSize sizeHint() const override;

 signals:
  // The button's command: every click, every toggle of a check box and every repeat. clicked()
  // goes with it; toggled() follows every change of the check, SetCheck included.
  void Command(int id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Send();
  void RepeatTick();
  void EnsureStateImages() const;
  void ComposeDefaultLook(const QSize& size) const;
  void ComposeFromPicture(const QSize& size) const;
  bool HoveredInside() const { return hover_ && inside_; }

  int id_;
  QString tooltip_;
  bool showFocusRect_ = true;
  bool textShadow_ = true;
  bool inside_ = false;  // the pointer is over the button
  bool hover_ = false;   // the pointer has entered and not yet left
  bool pressed_ = false;
  bool pressedBySystem_ = false;
  bool repeat_ = false;
  int repeatDelayMs_ = 500;
  QElapsedTimer sincePress_;
  QTimer repeatTimer_;

  // What SetPicture was given: the composed picture per state at the picture's own size, or
  // the caption to paint over the skin's gradient.
  bool hasPicture_ = false;
  bool captionMode_ = false;
  QString imageCaption_;
  ButtonSkin skin_;
  std::array<QImage, 4> composed_;
  QSize pictureSize_;

  // The state images at the size they were last made for.
  mutable std::array<QImage, 4> images_;
  mutable QSize imagesSize_;
};

}  // namespace qv
