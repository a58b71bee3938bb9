/*
 * Lets the user edit one background colour held in a toolbar layout, through a drop-down panel of
 * swatches, sliders and two radio buttons. Input goes to TBarColorChoice, which writes the layout
 * at once and marks the change pending; a 10 ms timer calls Tick, which runs Apply and Changed
 * when the change is due. Panel, preview and combo box read Current() again whenever they paint.
 * TGUIColorPal::Refresh sets the controls from the layout with FEventsOn off, so its own changes
 * are not taken for input. The choice must outlive the panel, whose destructor flushes a pending
 * change.
 */
#include "ui/dialogs/customize/BarColorPicker.h"

#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "ui/toolbars/BarColors.h"
#include "ui/toolbars/ToolbarLayouts.h"

namespace tessarin {
namespace {

constexpr int64_t TrackRest = 200;

// Red is the low byte, so 0xFFD0D0 has red and green at 0xD0 and blue at 0xFF: a light blue, not a
// pink.
QColor ColorOf(uint32_t color) { return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)); }

int32_t Channel(uint32_t color, int32_t channel) { return int32_t(color >> (8 * channel) & 0xFF); }

// A preset swatch, or the preview (no colour of its own: it shows the current one).
class TColPaintBox : public QWidget {
public:
  TColPaintBox(TBarColorChoice& choice, uint32_t color, bool preview, QWidget* parent)
      : QWidget(parent), FChoice(choice), FColor(color), FPreview(preview) {
    setAttribute(Qt::WA_Hover);
  }
  std::function<void(uint32_t)> OnClick;
  bool Hover = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const uint32_t k = FPreview ? FChoice.Current() : FColor;
    painter.fillRect(rect(), ColorOf(PreviewBarColor(k)));
    // The comparison uses the stored colour, not the one PreviewBarColor returns for the fill.
    const bool selected = !FPreview && k == FChoice.Current();
    const auto frame = [&](int inset, QColor color) {
      painter.setPen(color);
      // A one-pixel pen draws one pixel beyond the rectangle's width and height, hence the extra
      // -1: a 24 pixel swatch gets a 23 wide rectangle that covers pixels 0 to 23.
      painter.drawRect(rect().adjusted(inset, inset, -inset - 1, -inset - 1));
    };
    if (selected) {
      for (int inset = 0; inset < 4; ++inset) frame(inset, QColor(255, 0, 0));
    } else if (Hover && !FPreview) {
      frame(0, QColor(255, 0, 0));
    } else {
      frame(0, IsDarkColor(k) ? QColor(0xF0, 0xF0, 0xF0) : QColor(0xA0, 0xA0, 0xA0));
    }
  }
  void enterEvent(QEnterEvent*) override {
    Hover = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    Hover = false;
    update();
  }
  void mousePressEvent(QMouseEvent*) override {
    if (!FPreview && OnClick) OnClick(FColor);
  }

private:
  TBarColorChoice& FChoice;
  uint32_t FColor;
  bool FPreview;
};

int64_t NowMs() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// The colour as a whole is classed as dark or light, so its three channels share one range.
TChannelRange ChannelRange(uint32_t color) { return IsDarkColor(color) ? TChannelRange{32, 80, 3} : TChannelRange{160, 255, 6}; }

// A light colour's channel of 208 gives -208, while one of 100 is raised to 160 and gives -160.
int32_t ChannelPosition(uint32_t color, int32_t channel) {
  const TChannelRange range = ChannelRange(color);
  return -std::clamp(Channel(color, channel), range.Low, range.High);
}

uint32_t TBarColorChoice::Current() const {
  const TToolbarSettings* layout = Layout ? Layout() : nullptr;
  return layout ? layout->BackgroundColor : 0xFFFFFF;
}

void TBarColorChoice::Refresh() {
  const uint32_t color = Current();
  if (IsDarkColor(color)) {
    FDark = color;
  } else {
    FLight = color;
  }
}

// Writes the layout now and leaves the bars to Tick or Flush. Without a layout nothing happens.
// Choosing the colour already set changes nothing, but an earlier change that is still pending
// stays so.
void TBarColorChoice::ChooseColor(uint32_t color, bool fromTrackBar, int64_t now) {
  TToolbarSettings* layout = Layout ? Layout() : nullptr;
  if (!layout) return;
  // Zero means the change need not wait. Each slider move stores a new time, even one that leaves
  // the colour as it was, so a continued drag keeps putting off the application.
  FLastTrack = fromTrackBar ? now : 0;
  if (color == layout->BackgroundColor) return;
  layout->BackgroundColor = color;
  layout->Customized = true;
  Refresh();
  FPending = true;
}

// Replaces one byte and keeps the other two: position -200 for channel 1 on 0xD0D0D0 gives 0xC8
// under mask 0xFF00, so the result is 0xD0C8D0.
void TBarColorChoice::ChooseChannel(int32_t channel, int32_t position, int64_t now) {
  const uint32_t value = uint32_t(std::clamp(-position, 0, 255));
  const uint32_t mask = 0xFFu << (8 * channel);
  ChooseColor((Current() & ~mask) | value << (8 * channel), true, now);
}

bool TBarColorChoice::Tick(int64_t now) {
  // With the last slider move at 1000, a tick at 1200 still waits and one at 1201 applies.
  if (!FPending || (FLastTrack != 0 && now - FLastTrack <= TrackRest)) return false;
  Flush();
  return true;
}

void TBarColorChoice::Flush() {
  if (!FPending) return;
  // Cleared before the callbacks, so a Tick or Flush reached from inside them does not apply
  // twice, and a colour chosen there stays pending for the next tick.
  FPending = false;
  if (Apply) Apply();
  if (Changed) Changed();
}

TGUIColorPal::TGUIColorPal(TBarColorChoice& choice, QWidget* parent) : QWidget(parent), FChoice(choice) {
  // Public and read at each use, so another clock can be put in its place.
  Now = NowMs;
  setObjectName(QStringLiteral("GUIColorPal"));
  const int w = 232, h = 232, m = 12, s = 24;
  setFixedSize(w, h);
  QFont bold = font();
  bold.setBold(true);
  LightBtn = new QRadioButton(QStringLiteral("Light"), this);
  DarkBtn = new QRadioButton(QStringLiteral("Dark"), this);
  for (QRadioButton* button : {LightBtn, DarkBtn}) {
    button->setFont(bold);
    button->setFixedWidth(60);
  }
  LightBtn->move(m, 3 * m + s);
  DarkBtn->move(m, h - 3 * m - s - DarkBtn->sizeHint().height());
  connect(LightBtn, &QRadioButton::clicked, this, [this] {
    if (!FEventsOn) return;
    // Goes back to the light colour last remembered by TBarColorChoice::Refresh, or white if there
    // was none yet.
    FChoice.ChooseLight(Now());
    Refresh();
  });
  connect(DarkBtn, &QRadioButton::clicked, this, [this] {
    if (!FEventsOn) return;
    FChoice.ChooseDark(Now());
    Refresh();
  });

  const int bevelHeight = h - 4 * m - 2 * s, bevelWidth = 140, bevelLeft = 80, bevelTop = (h - bevelHeight) / 2;
  auto* bevel = new QFrame(this);
  bevel->setFrameShape(QFrame::Panel);
  bevel->setFrameShadow(QFrame::Sunken);
  bevel->setGeometry(bevelLeft, bevelTop, bevelWidth, bevelHeight);
  // Three 35 pixel tracks in a 140 pixel bevel leave gaps of 35 / 4 = 8, so the tracks start at
  // 88, 131 and 174.
  const int t = 35, g = (bevelWidth - 3 * t) / 4;
  const char* names[] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i) {
    auto* label = new QLabel(QString::fromLatin1(names[i]), this);
    QFont labelFont = bold;
    labelFont.setPointSize(10);
    label->setFont(labelFont);
    label->setAlignment(Qt::AlignCenter);
    const int left = bevelLeft + g + i * (t + g);
    label->setGeometry(left, bevelTop + 5, t, label->sizeHint().height());
    auto* track = new QSlider(Qt::Vertical, this);
    track->setTickPosition(QSlider::TicksBothSides);
    track->setGeometry(left, label->geometry().bottom() + 1, t, bevelTop + bevelHeight - label->geometry().bottom() - 3);
    // Positions are negated channel values, so the minimum, -255 for light colours, belongs to the
    // brightest. Inverting puts the minimum at the top, and moving up brightens.
    track->setInvertedAppearance(true);
    Tracks[size_t(i)] = track;
    connect(track, &QSlider::valueChanged, this, [this, i](int value) { TrackChanged(i, value); });
  }

  // The gap rounds down to 40 / 6 = 6, so swatches are placed from the right edge: the last starts
  // at 196 and the first at 16, and the remainder falls on the left.
  const int right = bevelLeft + bevelWidth, d = (right - m - 7 * s) / 6;
  for (int i = 0; i < 7; ++i) {
    const int left = right - (6 - i) * (d + s) - s;
    auto* light = new TColPaintBox(choice, LightBarSwatches[size_t(i)], false, this);
    light->setGeometry(left, m, s, s);
    auto* dark = new TColPaintBox(choice, DarkBarSwatches[size_t(i)], false, this);
    dark->setGeometry(left, h - m - s, s, s);
    for (TColPaintBox* box : {light, dark}) {
      box->OnClick = [this](uint32_t color) {
        if (!FEventsOn) return;
        FChoice.ChooseColor(color, false, Now());
        Refresh();
      };
    }
    Swatches[size_t(i)] = light;
    Swatches[size_t(i + 7)] = dark;
  }
  const int side = bevelLeft - 2 * m;
  Preview = new TColPaintBox(choice, 0, true, this);
  Preview->setGeometry(m, (h - side) / 2, side, side);

  // Runs while the panel is hidden too, so a change made just before the picker closes still
  // reaches the bars.
  FTimer = new QTimer(this);
  FTimer->setInterval(10);
  connect(FTimer, &QTimer::timeout, this, [this] { FChoice.Tick(Now()); });
  FTimer->start();
  Refresh();
}

TGUIColorPal::~TGUIColorPal() { FChoice.Flush(); }

void TGUIColorPal::TrackChanged(int32_t channel, int value) {
  if (!FEventsOn) return;
  FChoice.ChooseChannel(channel, value, Now());
  Refresh();
}

void TGUIColorPal::Refresh() {
  // setRange and setValue emit valueChanged. Going from light to dark moves the sliders from
  // -255..-160 to -80..-32, and without this guard the clamped positions would be written back as
  // colours.
  FEventsOn = false;
  FChoice.Refresh();
  const uint32_t color = FChoice.Current();
  (IsDarkColor(color) ? DarkBtn : LightBtn)->setChecked(true);
  for (QWidget* swatch : Swatches) swatch->update();
  const TChannelRange range = ChannelRange(color);
  for (int i = 0; i < 3; ++i) {
    QSlider* track = Tracks[size_t(i)];
    track->setRange(-range.High, -range.Low);
    track->setTickInterval(range.Tick);
    track->setPageStep(range.Tick);
    // A channel outside the range is shown at its end, but the layout keeps the exact value until
    // that slider is moved.
    track->setValue(ChannelPosition(color, i));
  }
  Preview->update();
  if (parentWidget()) parentWidget()->update();
  FEventsOn = true;
}

TGUIColorPalForm::TGUIColorPalForm(QComboBox& owner)
    : QWidget(&owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), FOwner(owner) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);
  // The owner must be a TGUIColorPalComboBox, though the parameter type is wider. Its Choice
  // exists by now, because the combo box creates this form in its constructor body.
  auto* combo = static_cast<TGUIColorPalComboBox*>(&owner);
  FPal = new TGUIColorPal(combo->Choice, this);
  layout->addWidget(FPal);
  setStyleSheet(QStringLiteral("TGUIColorPalForm { border: 1px solid palette(shadow); }"));
  adjustSize();
  // On the application the filter sees clicks in other widgets as well, which is how a click
  // outside closes the picker.
  qApp->installEventFilter(this);
}

void TGUIColorPalForm::DropDown() {
  const QPoint origin = FOwner.mapToGlobal(QPoint(0, 0));
  int y = origin.y() + FOwner.height();
  const QScreen* screen = FOwner.screen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  // Flips above the combo box when there is no room below: with the combo at 1000, 22 high, a form
  // 234 high and a work area ending at 1079, 1256 is too low and y becomes 766.
  if (work.bottom() < y + height()) y = origin.y() - height();
  move(origin.x(), y);
  FPal->Refresh();
  show();
  raise();
}

void TGUIColorPalForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    hide();
    FOwner.setFocus();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Esc anywhere in the picker hides it; a click outside it hides it too.
bool TGUIColorPalForm::eventFilter(QObject* watched, QEvent* event) {
  if (!isVisible()) return false;
  // Watched objects need not be widgets; the cast then gives null and the event counts as neither
  // inside nor an outside click.
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool inside = widget && (widget == this || isAncestorOf(widget));
  if (event->type() == QEvent::KeyPress && inside && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    hide();
    FOwner.setFocus();
    return true;
  }
  // The owner is left out because its own click reaches showPopup, which toggles: hiding here
  // first would make that call open the picker again. The click is not consumed and still reaches
  // its target.
  if (event->type() == QEvent::MouseButtonPress && widget && widget->isWindow() == false && !inside &&
      widget != &FOwner) {
    hide();
  }
  return false;
}

TGUIColorPalComboBox::TGUIColorPalComboBox(QWidget* parent) : QComboBox(parent) {
  addItem(QString());
  FForm = new TGUIColorPalForm(*this);
  setMinimumHeight(22);
}

// The picker goes first: it applies a pending change through the choice, which must still be there.
TGUIColorPalComboBox::~TGUIColorPalComboBox() { delete FForm; }

// Replaces the combo box's own list, so the base method is not called.
void TGUIColorPalComboBox::showPopup() {
  if (FForm->isVisible()) {
    FForm->hide();
  } else {
    FForm->DropDown();
  }
}

void TGUIColorPalComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionComboBox option;
  initStyleOption(&option);
  // The text is dropped and the edit field filled with the colour instead.
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  const QRect inner = field.adjusted(1, 1, -1, -1);
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(inner.adjusted(0, 0, -1, -1));
  painter.fillRect(inner.adjusted(1, 1, -1, -1), ColorOf(PreviewBarColor(Choice.Current())));
  if (hasFocus() || FForm->isVisible()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = field;
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}

}  // namespace tessarin
