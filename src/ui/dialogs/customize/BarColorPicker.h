// BarColorPicker.h — the picker of the bars' background colour: a combo box that drops down a
// panel with "Light" and "Dark", three track bars for red, green and blue and fourteen preset
// swatches. A change goes into the layout at once and to the bars a moment later: a track bar
// being dragged is applied once it has rested for 200 ms.
#pragma once
#include <QComboBox>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>

class QRadioButton;
class QSlider;
class QTimer;

namespace tessarin {

class TToolbarSettings;

constexpr std::array<uint32_t, 7> LightBarSwatches = {0xFFFFFF, 0xFFD0D0, 0xD0FFD0, 0xA0FFFF, 0xD0D0FF, 0xFFFFB0, 0xC0C0C0};
constexpr std::array<uint32_t, 7> DarkBarSwatches = {0x505050, 0x483048, 0x304830, 0x202040, 0x204020, 0x402020, 0x202020};

// The track bars' range for a colour: light colours 160-255 with ticks every 6, dark 32-80 every 3.
struct TChannelRange {
  int32_t Low, High, Tick;
};
TChannelRange ChannelRange(uint32_t color);
// The track bar's position for a channel: the negated value, kept inside the range.
int32_t ChannelPosition(uint32_t color, int32_t channel);

// The picker's rules; colours are COLORREF values (red in the low byte).
class TBarColorChoice {
public:
  // The layout the colour belongs to; Apply rebuilds the bars; Changed follows an application.
  std::function<TToolbarSettings*()> Layout;
  std::function<void()> Apply;
  std::function<void()> Changed;

  uint32_t Current() const;
  uint32_t LightColor() const { return FLight; }
  uint32_t DarkColor() const { return FDark; }
  bool Pending() const { return FPending; }
  // Remembers the current colour as the light or dark one.
  void Refresh();
  // now: milliseconds. A track bar's change waits for the bar to rest.
  void ChooseColor(uint32_t color, bool fromTrackBar, int64_t now);
  void ChooseLight(int64_t now) { ChooseColor(FLight, false, now); }
  void ChooseDark(int64_t now) { ChooseColor(FDark, false, now); }
  void ChooseChannel(int32_t channel, int32_t position, int64_t now);
  // The 10 ms tick; true when the change was applied.
  bool Tick(int64_t now);
  // The picker goes away: a pending change is applied at once.
  void Flush();

private:
  uint32_t FLight = 0xFFFFFF;
  uint32_t FDark = 0x000000;
  bool FPending = false;
  int64_t FLastTrack = 0;
};

class TGUIColorPal;

// The drop-down window that holds the panel; hides when the focus leaves it or on Esc.
class TGUIColorPalForm : public QWidget {
  Q_OBJECT
public:
  explicit TGUIColorPalForm(QComboBox& owner);
  TGUIColorPal& Pal() const { return *FPal; }
  void DropDown();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QComboBox& FOwner;
  TGUIColorPal* FPal;
};

class TGUIColorPal : public QWidget {
  Q_OBJECT
public:
  TGUIColorPal(TBarColorChoice& choice, QWidget* parent);
  ~TGUIColorPal() override;
  QRadioButton* LightBtn;
  QRadioButton* DarkBtn;
  std::array<QSlider*, 3> Tracks{};
  std::array<QWidget*, 14> Swatches{};
  QWidget* Preview;
  void Refresh();
  std::function<int64_t()> Now;

private:
  void TrackChanged(int32_t channel, int value);
  TBarColorChoice& FChoice;
  QTimer* FTimer;
  bool FEventsOn = false;
};

class TGUIColorPalComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TGUIColorPalComboBox(QWidget* parent = nullptr);
  ~TGUIColorPalComboBox() override;
  TBarColorChoice Choice;
  TGUIColorPalForm& Form() const { return *FForm; }
  void showPopup() override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  TGUIColorPalForm* FForm;
};

}  // namespace tessarin
