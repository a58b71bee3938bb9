// BarButton.h — the buttons of the command bars: one image strip serves every state because the
// image is filtered pixel by pixel (brightness, checked and mixed, disabled, hot and pressed,
// tinted towards the bar colour, lightened on dark bar colours); frames show hover and press.
#pragma once
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "ui/toolbars/CommandBarServices.h"

class QMenu;
class QPainter;

namespace tessarin {

// What the filter needs to know of a button.
struct TButtonLook {
  bool Enabled = true;   // drawn enabled
  bool HotLook = false;  // hot, under the mouse, and the application active
  bool Pressed = false;
  int32_t State = 0;     // 0 normal, 1 checked, 2 mixed
  bool DrawFrame = true;
  bool ModifiedDocTab = false;  // a document tab whose document is modified lightens less
};

// Runs over the pixels of rect (32 bits each) after the image is drawn and before the frames.
void FilterButtonImage(QImage& image, const QRect& rect, const TButtonLook& look, const TBarImageColors& colors);

// The colour stripe of the Highlight and Font color buttons, for a button w wide whose image
// part is imageWidth wide.
QRect ColorStripeRect(int32_t imageSize, int32_t imageWidth, int32_t w);
// Paints the stripe in color: a COLORREF already resolved from automatic, or UndefValue (the
// selection holds several colours), which shows as a dither.
void PaintColorStripe(QImage& image, const QRect& stripe, int32_t color);

// Where the tooltip of a button on a band or popup bar goes: right of the button, level with its
// top, 5 pixels away, or left of it when it would pass the work area's right edge less 2.
QPoint HintBesidePosition(const QRect& button, int32_t hintWidth, int32_t workAreaRight);

class TCommandBarButton : public QWidget {
  Q_OBJECT
public:
  explicit TCommandBarButton(QWidget* parent = nullptr);

  int32_t Tag = 0;         // the command number
  int32_t HomeLeft = 0;    // where the bar placed it
  bool Hot = false;
  int32_t ListIndex = 0;
  int32_t ImageIndex = 0;
  uint8_t State = 0;       // 0 normal, 1 checked, 2 mixed
  bool Pressed = false;
  int32_t ImageWidth = 0;
  int32_t ImageHeight = 0;
  bool DrawFrame = true;
  bool AlwaysFramed = false;
  bool Dragging = false;   // being dragged while toolbars are customized
  bool ModifiedDocTab = false;  // a document tab whose document is modified
  std::function<void(TCommandBarButton& sender, QPainter& painter)> OnPaintContent;
  TCommandBarButton* Partner = nullptr;
  bool HasArrowPart = false;
  bool IsArrowPart = false;
  QPointer<QMenu> DropDownMenu;
  // A left click; the bar runs the command through the command manager.
  std::function<void(TCommandBarButton& sender)> OnClick;

  void SetChecked(bool checked);
  // Whether the button is drawn enabled: disabled buttons look enabled while the program starts
  // and while toolbars are customized (except the band's scroll buttons).
  bool DrawnEnabled() const;
  // The button's look as painted, for the screen and for tests.
  QImage Render() const;
  // Opens the button's drop-down menu below it, as a click does; nothing without a menu.
  void OpenDropDownMenu();

protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  bool ShowsHotLook() const;
  QPoint FPressPoint;
};

// The button whose drop-down menu was opened last; the band forgets it when it closes its popups.
TCommandBarButton* CurrentDropDownButton();
void ForgetCurrentDropDownButton();

}  // namespace tessarin
