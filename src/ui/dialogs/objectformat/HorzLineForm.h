// HorzLineForm.h — the "Horizontal Line" dialog: the width of a horizontal line in percent of
// the text width or in the user's unit, its height, colour and alignment, the switch that
// creates lines without the dialog, and the button that makes the formatting the default.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "document/model/TDocObjFormatParams.h"

namespace tessarin {

class TColorBox;

namespace HRProp {
enum : int32_t {
  ShapeType = 1, FillColor = 385, Filled = 443, Line = 508, Percent = 915, Align = 916, Height = 917, Width = 918,
  Standard = 946, NoShade = 947, HorizRule = 948
};
}  // namespace HRProp

// The internal option bit: horizontal lines are made with the default formatting, no dialog.
constexpr uint32_t NoHorzLineDialogOption = 0x8;
extern const char16_t* const NoHorzLineDialogText;
extern const char16_t* const DefaultHorzLineText;

// A standard horizontal line: the shape, the filled bar without an outline, the flags of a
// standard unshaded rule, and a height of 30 twips when it has none.
void SetDefaultHorzLineParams(TDocObjFormatParams& params);

// The dialog's rules on the parameters, without its widgets.
class THorzLineModel {
public:
  THorzLineModel(TDocObjFormatParams& params, int32_t availableWidth);
  // Puts the width in one mode: percent ("pctHR" 10..1000), absolute ("dxWidthHR" 1..31680,
  // "pctHR" 0) or else 100 %.
  void Normalize();
  bool PercentMode() const;
  // The width edit's value: hundredths of a percent, or of the unit.
  int32_t WidthValue() const;
  int32_t HeightTwips() const;
  void SetWidthValue(int32_t value);
  // Switches the width between percent and the unit through the available width.
  void SetPercentMode(bool percent);
  TDocObjFormatParams& Params() { return FParams; }
  int32_t AvailableWidth() const { return FAvailable; }

private:
  TDocObjFormatParams& FParams;
  int32_t FAvailable;
};

class THRForm : public TStdDlgForm {
  Q_OBJECT
public:
  THRForm(TDocObjFormatParams& params, int32_t availableWidth, QWidget* parent = nullptr);

  TUpDownEdit* WEdt;
  QComboBox* WCmbBx;
  TUpDownEdit* HEdt;
  TColorBox* ColorBox;
  QRadioButton* LBtn;
  QRadioButton* CBtn;
  QRadioButton* RBtn;
  QCheckBox* OmitBox;
  QPushButton* DefBtn;

  THorzLineModel& Model() { return FModel; }
  void Refresh(QObject* changed);
  void ControlChange(QObject* sender);
  void DefBtnClick();
  void DlgButtonClick(QObject* sender) override;

  // Messages; empty: the program's boxes.
  std::function<void(const std::u16string&)> Inform;
  std::function<bool(const std::u16string&)> Confirm;

private:
  bool ValuesValid();
  THorzLineModel FModel;
  bool FSilenced = false;
};

// Edits the parameters in place; true on OK.
bool ExecuteHRDialog(TDocObjFormatParams& params, int32_t availableWidth, QWidget* parent = nullptr);

// The numbered properties that shape-property text ("{\sp{\sn fillColor}{\sv 255}}...") names;
// unknown names and values that are no integers are passed over.
void ReadShapePropertyText(std::string_view text, TDocObjFormatParams& params);
// The parameters of a new line: the default formatting, the rule flag, the standard values.
TDocObjFormatParams NewHorzLineParams();
// The RTF that pastes a line with the parameters, with paragraph breaks before or after it.
std::string HorzLineRtf(const TDocObjFormatParams& params, bool breakBefore, bool breakAfter);

}  // namespace tessarin
