/*
 * Paints a toolbar button and turns mouse events into clicks, drags, hover timing and drop-down
 * menus. Painting builds a whole image first: content on white, then a per-pixel filter for the
 * button's state and the bar's colours, then the colour stripe and frames, which must come last to
 * keep their exact colours. The mouse handlers share the Hot and Pressed flags, which the painting
 * reads, and tell the parent command bar, if there is one, when to start or cancel its hover.
 */
#include "ui/toolbars/BarButton.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/EventFaults.h"
#include "foundation/UndefValue.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "ui/commands/TCommandManager.h"
#include "ui/toolbars/BarMetrics.h"
#include "ui/toolbars/CommandBar.h"

namespace tessarin {

namespace {

constexpr int32_t HighlightCommand = 704;
constexpr int32_t FontColorCommand = 705;

int32_t Trunc(double value) { return static_cast<int32_t>(std::trunc(value)); }

// A one-pixel frame round the cells [left, right) × [top, bottom).
void Frame(QImage& image, int32_t left, int32_t top, int32_t right, int32_t bottom, QColor color) {
  if (right <= left || bottom <= top) return;
  QPainter painter(&image);
  // Without a pen drawRect covers exactly the given width and height; with one it would reach a
  // pixel further.
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRect(left, top, right - left, 1);
  painter.drawRect(left, bottom - 1, right - left, 1);
  painter.drawRect(left, top, 1, bottom - top);
  painter.drawRect(right - 1, top, 1, bottom - top);
}

// Red sits in the lowest byte: 255 is pure red and 65535 is yellow, the two fallback colours in
// StripeColor.
QColor FromColorRef(int32_t color) {
  const auto c = static_cast<uint32_t>(color);
  return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

ICommandWindows* Windows() {
  return CommandManagerExists() ? CommandManager().Services().Windows : nullptr;
}

bool InFormatBrushMode() {
  ICommandWindows* windows = Windows();
  return windows && windows->MouseTool() == MouseTool::FormatBrush;
}

bool Customizing() {
  ICommandBarHost* host = CommandBarHost();
  return host && host->CustomizingToolbars();
}

// The colour the Highlight or Font color button shows: what the Format Brush carries in its
// mode, else the colour last used; automatic becomes the colour it stands for on screen.
int32_t StripeColor(int32_t command) {
  int32_t color;
  if (InFormatBrushMode()) {
    // Windows() needs no null check here, since InFormatBrushMode has just found it non-null.
    const TCharFormat& format = Windows()->BrushFormat().CharFormat;
    color = format[command == HighlightCommand ? CharValue::Highlight : CharValue::FontColor];
  } else if (OptionsExist()) {
    color = command == HighlightCommand ? Options().Internal.HiliteCol : Options().Internal.FontCol;
  } else {
    color = command == HighlightCommand ? 65535 : 255;
  }
  if (color == AutoColor) {
    // The palette has no highlight of its own: automatic highlight is no highlight, white.
    if (command == HighlightCommand) return 0xFFFFFF;
    return ColorManagerExists() ? ColorManager().ActivePalette().Color(TColorItem::AutoText) : 0;
  }
  return color;
}

}  // namespace

// The steps for each pixel depend on their order: lighten, tint if checked, grey if disabled, hot
// look, blend into the bar's background, and on dark bars brighten last. Only the part of rect
// inside the image is touched.
void FilterButtonImage(QImage& image, const QRect& rect, const TButtonLook& look, const TBarImageColors& colors) {
  const QRect area = rect.intersected(image.rect());
  if (area.isEmpty()) return;
  // The loop reads scan lines as QRgb, which needs four bytes per pixel.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32) {
    image = image.convertToFormat(QImage::Format_RGB32);
  }
  const bool e = look.Enabled;
  // Runs from 0 (enabled, brightness 4: no lightening) to 7 (disabled, brightness 0). With k = 4 a
  // value of 55 becomes 55 + 200 * 4 / 10 = 135.
  const int32_t k = 4 - std::clamp(colors.IconBrightness, 0, 4) + (e ? 0 : 3);
  const int32_t back[3] = {colors.BackgroundColor.red(), colors.BackgroundColor.green(),
                           colors.BackgroundColor.blue()};
  const int32_t checkedTarget[3] = {e ? 200 : 180, e ? 223 : 200, e ? 247 : 222};
  const double d = colors.BarDarkness;
  for (int32_t y = area.top(); y <= area.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = area.left(); x <= area.right(); ++x) {
      int32_t c[3] = {qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
      // State 2 tints two of every four pixels along a row, shifted by one per row, which gives
      // diagonal stripes.
      const bool checked = look.State == 1 || (look.State == 2 && (x + y) % 4 < 2);
      int32_t add = 0;
      if (colors.Dark) {
        // Taken from the untouched pixel, before lightening changes it, and added after the blend.
        // Unchecked white gets 0; enabled black with k = 4 gets 191.
        add = ((765 - c[0] - c[1] - c[2]) / (e ? 4 : 12)) * 10 / (k + 6) + (checked ? 48 : 0);
        if (look.ModifiedDocTab) add /= 2;
      }
      for (int32_t& v : c) v += (255 - v) * k / 10;
      if (checked) {
        // White becomes exactly the target colour, while black loses 170 from each channel: 200,
        // 223, 247 turn into 30, 53, 77.
        for (int32_t i = 0; i < 3; ++i) c[i] = std::max(0, checkedTarget[i] - 2 * (255 - c[i]) / 3);
      }
      // The background's share in the blend below, fixed before greying and the hot look. With d =
      // 1 white turns fully into the background colour and black stays as it is, so the white
      // canvas vanishes into the bar.
      const double u = (c[0] + c[1] + c[2]) / 765.0 * d;
      if (!e) {
        const int32_t g = (c[0] + c[1] + c[2]) / 3;
        const int32_t v = g + Trunc((255 - g) / (3 - u));
        c[0] = c[1] = c[2] = v;
      }
      if (!look.DrawFrame && e && look.HotLook) {
        for (int32_t& v : c) v = look.Pressed ? std::max(0, v - (255 - v) / 2) : std::min(255, v * 10 / 9);
      }
      for (int32_t i = 0; i < 3; ++i) c[i] = Trunc(u * back[i] + (1 - u) * c[i]);
      if (colors.Dark) {
        for (int32_t& v : c) v = std::min(255, v + add);
      }
      // qRgb keeps just the low eight bits of each channel, so a value out of range would wrap
      // without the clamp.
      line[x] = qRgb(std::clamp(c[0], 0, 255), std::clamp(c[1], 0, 255), std::clamp(c[2], 0, 255));
    }
  }
}

// Works on a 24-unit grid: columns 2 to 22, rows 18 to 22. Size and image width 24 in a button 30
// wide give ox = 3, so x runs from 5 to 24 and y from 21 to 24. The horizontal offset also serves
// vertically.
QRect ColorStripeRect(int32_t imageSize, int32_t imageWidth, int32_t w) {
  const int32_t ox = (w - imageWidth) / 2;
  const int32_t x1 = imageSize * 2 / 24 + ox;
  const int32_t x2 = static_cast<int32_t>(std::lround(imageSize * 22 / 24.0)) + ox;
  const int32_t y1 = imageSize * 18 / 24 + ox;
  return QRect(QPoint(x1, y1), QPoint(x2 - 1, x2 - 1));
}

void PaintColorStripe(QImage& image, const QRect& stripe, int32_t color) {
  if (color == UndefValue) {
    // Clipping matters because the scan lines are written directly, with no painter to guard the
    // image's bounds.
    const QRect area = stripe.intersected(image.rect());
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int32_t x = area.left(); x <= area.right(); ++x) {
        line[x] = (x + y) % 4 < 2 ? qRgb(200, 223, 247) : qRgb(255, 255, 255);
      }
    }
  } else {
    QPainter painter(&image);
    painter.fillRect(stripe, FromColorRef(color));
  }
  // QRect's right and bottom are inclusive and Frame's are not, so + 2 puts the frame one pixel
  // outside the stripe.
  Frame(image, stripe.left() - 1, stripe.top() - 1, stripe.right() + 2, stripe.bottom() + 2, QColor(226, 226, 226));
}

QPoint HintBesidePosition(const QRect& button, int32_t hintWidth, int32_t workAreaRight) {
  int32_t x = button.x() + button.width() + 5;
  // A button at 100, 24 wide, puts an 80-pixel hint at 129 to 209. With a work area ending at 200
  // that passes 198, so the hint goes left, to 15.
  if (x + hintWidth > workAreaRight - 2) x = button.x() - 5 - hintWidth;
  return {x, button.y()};
}

TCommandBarButton::TCommandBarButton(QWidget* parent) : QWidget(parent) {
  ImageWidth = ImageHeight = CommandBarMetrics().ImageSize;
  setCursor(Qt::ArrowCursor);
  setMouseTracking(true);
}

void TCommandBarButton::SetChecked(bool checked) {
  const uint8_t state = checked ? 1 : 0;
  if (State == state) return;
  State = state;
  update();
}

// Concerns the look alone: a disabled button is still drawn as enabled until startup is done, and
// while customizing unless it is a scroll button.
bool TCommandBarButton::DrawnEnabled() const {
  if (isEnabled()) return true;
  ICommandBarHost* host = CommandBarHost();
  if (host && !host->StartupDone()) return true;
  return Customizing() && Tag != BarEntry::ScrollLeft && Tag != BarEntry::ScrollRight;
}

// Hot can be out of date, because enter and leave events are ignored while a popup is open, so the
// real mouse position is checked too.
bool TCommandBarButton::ShowsHotLook() const {
  return Hot && underMouse() && QApplication::activeWindow() != nullptr;
}

QImage TCommandBarButton::Render() const {
  const int32_t w = std::max(width(), 1);
  const int32_t h = std::max(height(), 1);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  IBarImages* images = BarImages();
  if (OnPaintContent) {
    QPainter painter(&image);
    OnPaintContent(const_cast<TCommandBarButton&>(*this), painter);
  } else if (images) {
    const int32_t size = CommandBarMetrics().ImageSize;
    QPainter painter(&image);
    // The strip holds pictures side by side, one per size pixels: at size 24, index 3 starts at x
    // = 72.
    painter.drawImage(QPoint((w - ImageWidth) / 2, (h - ImageHeight) / 2), images->Strip(),
                      QRect(ImageIndex * size, 0, ImageWidth, ImageHeight));
  }
  static const TBarImageColors noColors;
  const TBarImageColors& colors = images ? images->Colors() : noColors;
  const bool e = DrawnEnabled();
  const bool hotLook = ShowsHotLook();
  const bool pressed = Pressed;
  TButtonLook look{e, hotLook, pressed, State, DrawFrame, ModifiedDocTab};
  FilterButtonImage(image, image.rect(), look, colors);
  const bool customizing = Customizing();
  if ((Tag == HighlightCommand || Tag == FontColorCommand) && e && !IsArrowPart && !customizing) {
    PaintColorStripe(image, ColorStripeRect(CommandBarMetrics().ImageSize, ImageWidth, w), StripeColor(Tag));
  }
  const bool brushMarks = !IsArrowPart && !customizing && InFormatBrushMode() && IsFormatBrushCommand(Tag);
  if (brushMarks) {
    Frame(image, 0, 0, w, h, QColor(255, 0, 0));
    Frame(image, 1, 1, w - 1, h - 1, QColor(255, 0, 0));
  }
  if (DrawFrame) {
    // A drag of either half frames both, through Partner.
    const bool dragged = Dragging || (Partner && Partner->Dragging);
    std::optional<QColor> frame;
    if (pressed || dragged) {
      frame = QColor(0, 0, 139);
    } else if (e && hotLook && QGuiApplication::mouseButtons() == Qt::NoButton) {
      frame = colors.HotFrame;
    } else if (!brushMarks) {
      frame = AlwaysFramed ? QColor(176, 176, 176) : colors.BarBackground;
    }
    if (frame) Frame(image, 0, 0, w, h, *frame);
    if (pressed && hotLook) Frame(image, 1, 1, w - 1, h - 1, colors.PressedInner);
  }
  return image;
}

bool TCommandBarButton::event(QEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (event->type() == QEvent::ToolTip && bar && (bar->IsPopupBar || bar->Tag >= 0) && !toolTip().isEmpty()) {
    const QFontMetrics metrics(QToolTip::font());
    const int32_t frame = 2 * (style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth, nullptr, this) + 1);
    const int32_t hintWidth = metrics.horizontalAdvance(toolTip()) + frame;
    const QRect global(mapToGlobal(QPoint(0, 0)), size());
    QScreen* screen = this->screen();
    // Without a screen the limit lies far enough right that the hint stays on the button's right
    // side.
    const int32_t workRight = screen ? screen->availableGeometry().right() + 1 : global.right() + hintWidth + 100;
    // Qt puts a tip 2 pixels right of and 16 below the point it is given.
    QToolTip::showText(HintBesidePosition(global, hintWidth, workRight) - QPoint(2, 16), toolTip(), this);
    return true;
  }
  return QWidget::event(event);
}

void TCommandBarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Render());
}

void TCommandBarButton::enterEvent(QEnterEvent*) {
  if (QApplication::activePopupWidget()) return;
  Hot = true;
  if (auto* bar = qobject_cast<TCommandBar*>(parentWidget()); bar && !IsArrowPart) bar->StartHover(*this);
  update();
}

void TCommandBarButton::leaveEvent(QEvent*) {
  if (QApplication::activePopupWidget()) return;
  Hot = false;
  if (auto* bar = qobject_cast<TCommandBar*>(parentWidget())) bar->CancelHover();
  update();
}

void TCommandBarButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    Pressed = true;
    FPressPoint = event->position().toPoint();
  }
  update();
  if (auto* bar = qobject_cast<TCommandBar*>(parentWidget())) bar->CancelHover();
}

void TCommandBarButton::mouseMoveEvent(QMouseEvent* event) {
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (Pressed && bar && bar->Draggable() && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - FPressPoint).manhattanLength() >= QApplication::startDragDistance()) {
    // Cleared before the drag starts, so the release that ends it is not taken for a click.
    Pressed = false;
    bar->StartItemDrag(*this);
  }
}

void TCommandBarButton::mouseReleaseEvent(QMouseEvent* event) {
  // Saved before Pressed is cleared. A click needs the left button pressed here and released over
  // the button; letting go outside cancels it.
  const bool wasPressed = Pressed && event->button() == Qt::LeftButton;
  const bool over = rect().contains(event->position().toPoint());
  Pressed = false;
  update();
  if (wasPressed && over && OnClick) ClickGuarded([this] { OnClick(*this); });
  auto* bar = qobject_cast<TCommandBar*>(parentWidget());
  if (wasPressed && over && DropDownMenu) {
    if (!Customizing()) {
      OpenDropDownMenu();
    } else if (!OnClick && CommandManagerExists()) {
      // An arrow half has no click of its own; the click selects its toolbar.
      ClickGuarded([&] { CommandManager().MenuItemClick({Tag, false, bar ? bar->Tag : -1, bar && bar->Customizable}); });
    }
  } else if (bar && over && QApplication::activeWindow()) {
    // The press cancelled the bar's hover, so it starts again while the mouse is still over the
    // button.
    bar->StartHover(*this);
  }
}

namespace {
// A QPointer turns null when the button is deleted, so callers never get a dangling pointer.
QPointer<TCommandBarButton> currentDropDownButton;
}  // namespace

TCommandBarButton* CurrentDropDownButton() { return currentDropDownButton; }
void ForgetCurrentDropDownButton() { currentDropDownButton = nullptr; }

void TCommandBarButton::OpenDropDownMenu() {
  if (!DropDownMenu) return;
  currentDropDownButton = this;
  Hot = true;
  update();
  // Set before the menu opens, so code that runs as it shows can already read which command it
  // belongs to.
  DropDownMenu->setProperty("popupComponent", Tag);
  DropDownMenu->popup(mapToGlobal(QPoint(0, height())));
}

}  // namespace tessarin
