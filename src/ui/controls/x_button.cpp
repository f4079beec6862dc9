// The program's push button: state images, hover, press, check and repeat.
#include "controls/x_button.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "controls/colour_mix.h"

namespace qv {

namespace {

const QColor kTextColour(17, 100, 165);
const QColor kBorderColour(110, 144, 193);
const QColor kCaptionNormal(134, 150, 179);
constexpr int kLargestPicture = 3000;

// The state's enum value indexes images_ directly, so the enum order must match the order in which
// the images are composed.
int StateIndex(XButton::State state) {
  return static_cast<int>(state);
}

// Skin settings of a state: the checked image borrows the pressed ones.
int SkinIndex(int state) {
  // State 3 (checked) reads skin slot 2 (pressed); states 0, 1 and 2 read their own slots.
  return state == 3 ? 2 : state;
}

// A picture the button can show, or a null image. Pictures beyond the size any toolbar could
// use are refused rather than composed pixel by pixel.
QImage LoadPicture(const QString& path, bool* tooBig) {
  *tooBig = false;
  if (path.isEmpty()) return QImage();
  QImage image(path);
  if (image.isNull()) return QImage();
  if (image.width() > kLargestPicture || image.height() > kLargestPicture) {
    *tooBig = true;
    return QImage();
  }
  return image.convertToFormat(QImage::Format_ARGB32);
}

QImage LoadBackground(const QString& path) {
  return path.isEmpty() ? QImage() : QImage(path);
}

// Clears the three-pixel corners outside the cut border so the parent shows through them.
void CutCorners(QImage& image) {
  // Row 0 clears x 0..2, row 1 clears x 0..1 and row 2 clears x 0, giving a six-pixel triangle at
  // each of the four corners. Pixel value 0 is fully transparent in ARGB32. Both loops stop early
  // on images smaller than three pixels.
  const int w = image.width(), h = image.height();
  for (int y = 0; y < 3 && y < h; ++y)
    for (int x = 0; x + y < 3 && x < w; ++x) {
      image.setPixel(x, y, 0);
      image.setPixel(w - 1 - x, y, 0);
      image.setPixel(x, h - 1 - y, 0);
      image.setPixel(w - 1 - x, h - 1 - y, 0);
    }
}

}  // namespace

XButton::XButton(int id, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), id_(id) {
  setObjectName(QString::number(id));
  setText(caption);
  setMouseTracking(true);
  QFont face = font();
  face.setPixelSize(13);
  setFont(face);
  // Every click, whether from the mouse, the keyboard, click() or Send(), turns into Command
  // carrying the button's id.
  connect(this, &QAbstractButton::clicked, this, [this] { emit Command(id_); });
  connect(&repeatTimer_, &QTimer::timeout, this, &XButton::RepeatTick);
}

void XButton::SetPicture(const QString& picturePath, const ButtonSkin& skin) {
  skin_ = skin;
  // Every call starts over: both modes are cleared, and the empty imagesSize_ makes the next paint
  // compose the state images again.
  hasPicture_ = captionMode_ = false;
  imageCaption_.clear();
  imagesSize_ = QSize();
  bool tooBig = false;
  const QImage picture = LoadPicture(picturePath, &tooBig);
  // Here the caption is replaced by the message. The path is not empty, so the null picture then
  // falls through to the default gradient look, which shows that text.
  if (tooBig) setText(QStringLiteral("Size is too big!"));

  // With no path, the caption moves into imageCaption_ and is drawn into each state image. The
  // text is emptied so paintEvent draws nothing over it.
  if (picturePath.isEmpty()) {
    // The caption moves into the images; the face itself then paints no text.
    captionMode_ = true;
    imageCaption_ = text();
    setText(QString());
    skin_.opacity[1] = skin_.opacity[2] = 0;
    update();
    return;
  }
  if (picture.isNull()) {  // the default gradient look stays
    updateGeometry();
    update();
    return;
  }

  hasPicture_ = true;
  pictureSize_ = picture.size();
  // Only RGB is compared, with alpha masked off: a picture pixel of that colour stays background
  // at any alpha.
  const QRgb transparent = skin_.transparent.rgb() & 0xFFFFFF;
  // All four states are composed once at the picture's own size. They are scaled to the button's
  // size later, in ComposeFromPicture.
  for (int state = 0; state < 4; ++state) {
    const int s = SkinIndex(state);
    QImage background;
    const QImage loaded = LoadBackground(skin_.background[s]);
    if (!loaded.isNull()) {
      background = loaded.scaled(pictureSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                       .convertToFormat(QImage::Format_ARGB32);
    } else {
      background = QImage(pictureSize_, QImage::Format_ARGB32);
      QPainter painter(&background);
      FillBands(painter, background.rect(), skin_.gradientTop[s], skin_.gradientBottom[s], 16,
                background.height());
    }
    const int opacity = skin_.opacity[s], greyness = skin_.greyness[s];
    // With opacity 0 the state shows only its background, and the picture is left out.
    if (opacity != 0) {
      for (int y = 0; y < pictureSize_.height(); ++y)
        for (int x = 0; x < pictureSize_.width(); ++x) {
          const QRgb source = picture.pixel(x, y);
          const int alpha = qAlpha(source);
          if ((source & 0xFFFFFF) == transparent || alpha == 0) continue;
          QColor pixel(source);
          pixel.setAlpha(255);
          if (greyness > 0) {
            // The average brightness 0..255 becomes a 0..100 mix amount; for example, grey 51
            // gives 20. Any greyness of 100 or more uses the grey colour alone.
            const int grey = (pixel.red() + pixel.green() + pixel.blue()) / 3;
            const QColor greyColour = Blend(skin_.tint[s], Qt::white, grey * 100 / 255);
            pixel = greyness > 99 ? greyColour : Blend(pixel, greyColour, greyness);
          }
          const QColor under = background.pixelColor(x, y);
          if (opacity < 100) pixel = Blend(pixel, under, 100 - opacity);
          // Pictures with an alpha channel fade into the background as their edges ask.
          if (alpha < 255) {
            // This is a per-channel mix weighted by alpha. For example, alpha 128 over a
            // background channel of 0 with a picture channel of 255 gives (0×127 + 255×128) / 255
            // = 128.
            auto mix = [alpha](int a, int b) { return (a * (255 - alpha) + b * alpha) / 255; };
            pixel = QColor(mix(under.red(), pixel.red()), mix(under.green(), pixel.green()),
                           mix(under.blue(), pixel.blue()));
          }
          background.setPixelColor(x, y, pixel);
        }
    }
    composed_[state] = background;
  }
  updateGeometry();
  update();
}

void XButton::SetTooltip(const QString& text) {
  // Text that is blank after trimming clears the tooltip. Other text is kept untrimmed.
  tooltip_ = text.trimmed().isEmpty() ? QString() : text;
  setToolTip(tooltip_);
}

void XButton::SetCheckMode() {
  setCheckable(true);
  setChecked(false);
  // The pressed top colour in ComposeDefaultLook depends on IsCheckMode, so the cached images are
  // dropped.
  imagesSize_ = QSize();  // the pressed look of a check box is lighter
  update();
}

void XButton::SetCheck(bool on) {
  setChecked(on);
  update();
}

// The timer runs for as long as repeat is on, not only while pressed. RepeatTick itself checks the
// press and the delay.
void XButton::SetAutoRepeat(int intervalMs, int delayMs, bool on) {
  repeat_ = on;
  repeatDelayMs_ = delayMs;
  if (on)
    repeatTimer_.start(intervalMs);
  else
    repeatTimer_.stop();
}

void XButton::SetFocusRect(bool on) {
  showFocusRect_ = on;
  update();
}

void XButton::SetTextShadow(bool on) {
  textShadow_ = on;
  update();
}

QImage XButton::StateImage(State state) const {
  EnsureStateImages();
  return images_[StateIndex(state)];
}

// Disabled shows Checked for a checked check box, otherwise Normal. In check mode, hovering shows
// Pressed when checked and Hover when not, and away from the pointer it shows Checked or Normal. A
// plain button shows Pressed only while pressed and hovered inside.
XButton::State XButton::ShownState() const {
  const bool checked = isChecked();
  if (!isEnabled()) return IsCheckMode() && checked ? State::Checked : State::Normal;
  const bool over = HoveredInside();
  if (IsCheckMode()) {
    if (over && checked) return State::Pressed;
    if (over || !checked) return over ? State::Hover : State::Normal;
    return State::Checked;
  }
  if (over && pressed_) return State::Pressed;
  return over ? State::Hover : State::Normal;
}

QSize XButton::sizeHint() const {
  // A picture button asks for exactly the picture's size. Otherwise, for example, text 40 wide in
  // a font 15 high gives max(75, 60) by max(23, 25), that is 75 by 25.
  if (hasPicture_) return pictureSize_;
  const QFontMetrics metrics(font());
  const QString shown = captionMode_ ? imageCaption_ : text();
  return QSize(std::max(75, metrics.horizontalAdvance(shown) + 20),
               std::max(23, metrics.height() + 10));
}

void XButton::EnsureStateImages() const {
  const QSize size = this->size();
  // The images are cached per size. Clearing imagesSize_ elsewhere forces them to be recomposed
  // here.
  if (size == imagesSize_ && !images_[0].isNull()) return;
  imagesSize_ = size;
  // An empty size leaves null images, and drawing a null image paints nothing.
  if (size.isEmpty()) {
    images_.fill(QImage());
    return;
  }
  if (hasPicture_ || captionMode_)
    ComposeFromPicture(size);
  else
    ComposeDefaultLook(size);
}

void XButton::ComposeDefaultLook(const QSize& size) const {
  const QColor highlight = Qt::white;
  const QColor accent(0, 128, 255);
  const QColor base = Blend(QColor(217, 227, 255), Qt::black, 10);
  const QColor tops[4] = {highlight, Blend(highlight, accent, 10),
                          Blend(Blend(base, accent, 5), highlight, IsCheckMode() ? 70 : 30),
                          Blend(base, highlight, 70)};
  const QColor bottoms[4] = {base, Blend(base, accent, 5), Blend(highlight, accent, 10), highlight};
  const int w = size.width(), h = size.height();
  // This is an outline with three-pixel diagonal corners, the same triangles CutCorners clears.
  // Corners are cut before the border is drawn, so the diagonal line lies on the cut edge.
  const QPolygon border({{3, 0},
                         {w - 4, 0},
                         {w - 1, 3},
                         {w - 1, h - 4},
                         {w - 4, h - 1},
                         {3, h - 1},
                         {0, h - 4},
                         {0, 3},
                         {3, 0}});
  for (int state = 0; state < 4; ++state) {
    QImage image(size, QImage::Format_ARGB32);
    {
      QPainter painter(&image);
      // Spread over ten more rows than shown, so the bottom colour never appears.
      FillBands(painter, image.rect(), tops[state], bottoms[state], 64, h + 10);
    }
    CutCorners(image);
    QPainter painter(&image);
    painter.setPen(kBorderColour);
    painter.drawPolyline(border);
    images_[state] = image;
  }
}

void XButton::ComposeFromPicture(const QSize& size) const {
  for (int state = 0; state < 4; ++state) {
    QImage image;
    // In caption mode the text is baked into every state image: grey for Normal and white for the
    // others.
    if (captionMode_) {
      const int s = SkinIndex(state);
      image = QImage(size, QImage::Format_ARGB32);
      const QImage loaded = LoadBackground(skin_.background[s]);
      QPainter painter(&image);
      if (!loaded.isNull())
        painter.drawImage(image.rect(), loaded);
      else
        FillBands(painter, image.rect(), skin_.gradientTop[s], skin_.gradientBottom[s], 16,
                  image.height());
      QFont face(QStringLiteral("Arial"));
      face.setPixelSize(12);
      painter.setFont(face);
      painter.setPen(state == 0 ? kCaptionNormal : QColor(Qt::white));
      painter.setLayoutDirection(layoutDirection());
      painter.drawText(image.rect().adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                       imageCaption_);
    } else {
      // The picture composed for this state is stretched to the button's size, ignoring its aspect
      // ratio.
      image = composed_[state].scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    images_[state] = image;
  }
}

void XButton::paintEvent(QPaintEvent*) {
  EnsureStateImages();
  QPainter painter(this);
  const State state = ShownState();
  painter.drawImage(0, 0, images_[StateIndex(state)]);

  if (hasFocus() && showFocusRect_) {
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(3, 3, -4, -4));
  }

  if (text().isEmpty()) return;
  const QFontMetrics metrics(font());
  // The text of Pressed and Checked moves one pixel right and down, so it looks pushed in.
  const int shift = state == State::Pressed || state == State::Checked ? 1 : 0;
  // For example, height 23 and a font 15 high give 11 − 7 − 1 = 3 as the line's top.
  const int top = height() / 2 - metrics.height() / 2 - 1 + shift;
  const QRect line(shift, top, width(), metrics.height());
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
  if (isEnabled()) {
    // The white copy is drawn at the line and the coloured copy one pixel right and down over it,
    // so the white shows up and to the left. Disabled text reverses this: grey over white, one
    // pixel below it.
    if (textShadow_) {
      painter.setPen(Qt::white);
      painter.drawText(line, flags, text());
    }
    painter.setPen(kTextColour);
    painter.drawText(line.translated(1, 1), flags, text());
  } else {
    painter.setPen(Qt::white);
    painter.drawText(line.translated(1, 1), flags, text());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(line, flags, text());
  }
}

// The first move sets hover_. inside_ follows whether the pointer is within the button, which can
// change while a press holds the mouse.
void XButton::mouseMoveEvent(QMouseEvent* event) {
  bool changed = false;
  const bool inside = rect().contains(event->position().toPoint());
  if (inside != inside_) {
    inside_ = inside;
    changed = true;
  }
  if (!hover_) {
    hover_ = true;
    changed = true;
  }
  if (changed) update();
}

void XButton::leaveEvent(QEvent*) {
  hover_ = inside_ = false;
  update();
}

void XButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  // This starts the repeat delay clock.
  sincePress_.start();
  // Only a press the window system reported can be checked against the real button state.
  pressedBySystem_ = event->spontaneous();
  if (focusPolicy() & Qt::ClickFocus) setFocus(Qt::MouseFocusReason);
  hover_ = true;
  inside_ = rect().contains(event->position().toPoint());
  // A check box acts at the press, and a repeating button sends its first command at the press as
  // well.
  if (IsCheckMode())
    click();  // toggles (a radio group keeps its checked one) and sends the command
  else if (repeat_)
    Send();
  pressed_ = true;
  update();
}

void XButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    event->ignore();
    return;
  }
  const bool wasPressed = pressed_;
  pressed_ = false;
  inside_ = rect().contains(event->position().toPoint());
  // A check box sent its command at the press, a repeating button at the press and the ticks.
  if (!IsCheckMode() && wasPressed && HoveredInside()) {
    hover_ = false;
    update();
    if (!repeat_) Send();
    return;
  }
  update();
}

void XButton::keyPressEvent(QKeyEvent* event) {
  if (IsCheckMode() && event->key() == Qt::Key_Space) {
    // Holding Space toggles only once: auto-repeated presses are swallowed.
    if (!event->isAutoRepeat()) click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void XButton::hideEvent(QHideEvent* event) {
  // A button hidden mid-press or mid-hover must not come back showing that state.
  pressed_ = hover_ = inside_ = false;
  QAbstractButton::hideEvent(event);
}

void XButton::changeEvent(QEvent* event) {
  // Disabling drops any press, so RepeatTick stops sending and the button does not return pressed.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) pressed_ = hover_ = inside_ = false;
  if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange)
    imagesSize_ = QSize();
  QAbstractButton::changeEvent(event);
}

void XButton::Send() {
  // Emitting clicked reaches the Command connection made in the constructor, with the current
  // check state.
  emit clicked(isChecked());
}

void XButton::RepeatTick() {
  if (!pressed_) return;
  // A synthetic press has no real mouse button behind it, so only a press the system reported is
  // checked against the live button state.
  if (pressedBySystem_ && !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
    // The release went elsewhere (a window opened under the pointer): stop repeating.
    pressed_ = hover_ = inside_ = false;
    update();
    return;
  }
  // For example, with a 400 ms delay and a 100 ms interval, ticks before 400 ms send nothing.
  // After that, each tick sends while the pointer stays over the button.
  if (HoveredInside() && sincePress_.elapsed() >= repeatDelayMs_) Send();
}

}  // namespace qv
