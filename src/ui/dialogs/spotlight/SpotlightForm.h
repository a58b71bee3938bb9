// SpotlightForm.h — the "Spotlight Settings" dialog: the part the spotlight keeps clear (the
// current line or paragraph), blurring and dimming outside it, vertical centring, a minimum
// height and the hidden text cursor, with a sample that shows the edited settings and a blinking
// cursor. While it is open the documents behind it show no Spotlight effects.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <cstdint>
#include <functional>

#include "controls/FormBases.h"

namespace tessarin {

class TUpDownEdit;

// The bits of the "Spotlight" setting.
namespace SpotlightBit {
enum : uint16_t {
  Blur = 0x01,
  DimLight = 0x02,
  DimModerate = 0x04,
  DimStrong = 0x08,
  DimHeavy = 0x10,
  Dimming = 0x1E,
  Paragraph = 0x20,
  Center = 0x40,
  FirstUse = 0x80,
  HideCursor = 0x100,
};
}  // namespace SpotlightBit

// The smallest minimum height the dialog accepts, in pixels.
constexpr int32_t MinSpotlightHeight = 16;

class TSpotlightForm : public TStdDlgForm {
  Q_OBJECT
public:
  // maxHeight: the monitor's height, the largest minimum height accepted.
  TSpotlightForm(uint16_t flags, int32_t height, int32_t maxHeight, QWidget* parent = nullptr);

  uint16_t EditedFlags() const { return FFlags; }
  int32_t EditedHeight() const { return FHeight; }
  // The sample as last painted, and its cursor text ("|" or empty).
  const QImage& Sample() const { return FSample; }
  const QString& CursorText() const { return FCursorText; }
  // The first use of Spotlight explains itself once.
  void FormActivate();
  // One blink of the sample's cursor.
  void BlinkCursor();
  void DlgButtonClick(QObject* sender) override;

  QLabel* PreviewImg;
  QRadioButton* LineBtn;
  QRadioButton* ParBtn;
  QCheckBox* BlurBox;
  QCheckBox* DimBox;
  QComboBox* DimBox2;
  QCheckBox* CenterBox;
  QCheckBox* HBox;
  TUpDownEdit* HEdit;
  QCheckBox* CursorBox;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void ControlChange(QObject* sender);
  void SetControls();
  void PaintSample();

  uint16_t FFlags;
  int32_t FHeight;
  QString FCursorText = QStringLiteral("|");
  bool FGuard = false;  // on: control changes are the user's
  bool FActivated = false;
  QImage FSample;
  QTimer FBlink;
};

// Runs the dialog; true on OK with the edited flags and height. Whatever the answer, the
// first-use bit is cleared in flags and in the options. relayout lays all documents out again
// (before and after the dialog).
bool EditSpotlightSettings(uint16_t& flags, int32_t& height, const std::function<void()>& relayout,
                           QWidget* parent = nullptr);

// The sample's band for the settings: the rectangle of the current line, or of the current
// paragraph, grown about its middle to the minimum height.
QRect SpotlightSampleBand(const QRect& line, const QRect& paragraph, uint16_t flags, int32_t minHeight);

}  // namespace tessarin
