/*
 * Edits the shape properties of a horizontal line and converts them to and from RTF property text.
 * Each change in the form goes through ControlChange into THorzLineModel, which writes straight to
 * the parameters it refers to, and Refresh then brings the other controls in line. The "Percent"
 * property doubles as the mode: 10 to 1000 means a relative width, 0 an absolute one in twips.
 * Defaults are stored in the options as property text, which NewHorzLineParams reads back for a
 * new line.
 */
#include "ui/dialogs/objectformat/HorzLineForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <string_view>

#include "controls/MessageBoxes.h"
#include "foundation/TOptions.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TColorBox.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

const char16_t* const NoHorzLineDialogText =
    u"From now on Tessarin will not display dialogs when creating horizontal lines. The current default "
    u"formatting will automatically be used to create horizontal lines.\r\rTo re-enable the dialog displayed to "
    u"create horizontal lines, double-click any horizontal line in a document, then uncheck the relevant option in "
    u"the \"Horizontal Line\" dialog.";
const char16_t* const DefaultHorzLineText = u"Do you want the current horizontal line formatting to become default?";

namespace {

// A twip is 1/1440 inch, so the limit is 22 inches; the default height of 30 twips is 1.5 points.
constexpr int32_t MaxLineTwips = 31680;
constexpr int32_t DefaultLineHeight = 30;

const char16_t* UnitName(int32_t measurements) {
  switch (measurements) {
    case 0: return u"Centimeters";
    case 1: return u"Inches";
    case 2: return u"Points";
    case 3: return u"Picas";
    default: return u"Millimeters";
  }
}

// Without options the unit is 0, centimeters.
int32_t Measurements() { return OptionsExist() ? Options().General.Measurements : 0; }

}  // namespace

void SetDefaultHorzLineParams(TDocObjFormatParams& params) {
  params.SetProp(HRProp::ShapeType, 1);
  // A positive height is kept, while the other properties here are overwritten whatever they held.
  if (params.GetProp(HRProp::Height) <= 0) params.SetProp(HRProp::Height, DefaultLineHeight);
  params.SetProp(HRProp::Filled, 1);
  params.SetProp(HRProp::Line, 0);
  params.SetProp(HRProp::Standard, 1);
  params.SetProp(HRProp::NoShade, 1);
  params.SetProp(HRProp::HorizRule, 1);
}

// Keeps a reference, so the parameters must outlive the model, and they may change right here
// through Normalize. The available width is at least 1 because SetPercentMode divides by it.
THorzLineModel::THorzLineModel(TDocObjFormatParams& params, int32_t availableWidth)
    : FParams(params), FAvailable(std::max(availableWidth, 1)) {
  Normalize();
}

void THorzLineModel::Normalize() {
  const int32_t percent = FParams.GetProp(HRProp::Percent);
  // A valid percentage wins even when an absolute width is present too; the width then stays
  // stored but unused.
  if (percent >= 10 && percent <= 1000) return;
  const int32_t width = FParams.GetProp(HRProp::Width);
  if (width >= 1 && width <= MaxLineTwips) {
    FParams.SetProp(HRProp::Percent, 0);
  } else {
    // Neither value is usable, so the line takes the full width: 1000 tenths of a percent.
    FParams.SetProp(HRProp::Percent, 1000);
  }
}

// The mode is read from the property each time, so there is no separate flag that could disagree
// with the parameters.
bool THorzLineModel::PercentMode() const {
  const int32_t percent = FParams.GetProp(HRProp::Percent);
  return percent >= 10 && percent <= 1000;
}

int32_t THorzLineModel::WidthValue() const {
  // The property counts tenths of a percent and the edit hundredths: 505 becomes 5050, shown as
  // 50.50.
  if (PercentMode()) return FParams.GetProp(HRProp::Percent) * 10;
  // The cap at the available width affects only the value shown; the stored width stays as it is.
  return TwipsToUnits(std::min(FAvailable, FParams.GetProp(HRProp::Width)));
}

int32_t THorzLineModel::HeightTwips() const {
  const int32_t height = FParams.GetProp(HRProp::Height);
  // A height outside 2 to 31680 twips is reported as 30 without changing the property.
  return height < 2 || height > MaxLineTwips ? DefaultLineHeight : height;
}

void THorzLineModel::SetWidthValue(int32_t value) {
  if (PercentMode()) {
    // The last digit is dropped, so 5055 (50.55 %) is stored as 505. The lower bound of 10
    // matters: a smaller number would no longer count as percent mode.
    FParams.SetProp(HRProp::Percent, std::clamp(value / 10, 10, 1000));
  } else {
    FParams.SetProp(HRProp::Width, std::clamp(UnitsToTwips(value), 1, MaxLineTwips));
  }
}

void THorzLineModel::SetPercentMode(bool percent) {
  // Returning early when the mode stays the same spares the width a needless conversion.
  if (percent == PercentMode()) return;
  if (percent) {
    const int32_t width = std::min(FParams.GetProp(HRProp::Width), FAvailable);
    // With 9000 twips available, a width of 4500 gives 4500 * 1000 / 9000 = 500, or 50 %. A line
    // wider than the available width has been cut to it and becomes 100 %.
    FParams.SetProp(HRProp::Percent, std::clamp(MulDiv(width, 1000, FAvailable), 10, 1000));
  } else {
    // The width must be computed before the percentage is cleared, as it is derived from it: 9000
    // * 500 / 1000 = 4500 twips. In the other order it would end up as 1.
    FParams.SetProp(HRProp::Width, std::clamp(MulDiv(FAvailable, FParams.GetProp(HRProp::Percent), 1000), 1, MaxLineTwips));
    FParams.SetProp(HRProp::Percent, 0);
  }
}

THRForm::THRForm(TDocObjFormatParams& params, int32_t availableWidth, QWidget* parent)
    : TStdDlgForm(360, 240, parent), FModel(params, availableWidth) {
  setObjectName(QStringLiteral("HRForm"));
  setWindowTitle(QStringLiteral("Horizontal Line"));
  WEdt = new TUpDownEdit(this);
  WCmbBx = new QComboBox(this);
  WCmbBx->addItem(QStringLiteral("Percent"));
  // Index 0 is percent and index 1 the user's unit; Refresh and ControlChange rely on this order.
  WCmbBx->addItem(QString::fromStdU16String(UnitName(Measurements())));
  HEdt = new TUpDownEdit(this);
  HEdt->SetNrOfDigitsAfterSeparator(2);
  HEdt->SetTailString(u" pt");
  // The limits are 2 twips, which is 0.1 pt, and 31680 twips, which is 1584 pt.
  HEdt->SetMin(TwipsToPt100(2));
  HEdt->SetMax(TwipsToPt100(MaxLineTwips));
  HEdt->SetIncrement(100);
  WEdt->SetNrOfDigitsAfterSeparator(2);
  ColorBox = new TColorBox(this);
  LBtn = new QRadioButton(Ui(u"&left"), this);
  CBtn = new QRadioButton(Ui(u"&center"), this);
  RBtn = new QRadioButton(Ui(u"&right"), this);
  OmitBox = new QCheckBox(
      Ui(u"Do&n't display this dialog to create horizontal lines.\nAutomatically use the default formatting."), this);
  DefBtn = new QPushButton(Ui(u"&Default..."), this);

  auto* grid = new QGridLayout;
  grid->addWidget(BuddyLabel(u"&Width:", WEdt, this), 0, 0);
  grid->addWidget(UpDownCell(WEdt, this), 0, 1);
  grid->addWidget(BuddyLabel(u"&Measure in:", WCmbBx, this), 0, 2);
  grid->addWidget(WCmbBx, 0, 3);
  grid->addWidget(BuddyLabel(u"&Height:", HEdt, this), 1, 0);
  grid->addWidget(UpDownCell(HEdt, this), 1, 1);
  grid->addWidget(BuddyLabel(u"C&olor:", ColorBox, this), 1, 2);
  grid->addWidget(ColorBox, 1, 3);
  auto* align = new QHBoxLayout;
  align->addWidget(new QLabel(QStringLiteral("Alignment:"), this));
  for (QRadioButton* button : {LBtn, CBtn, RBtn}) align->addWidget(button);
  align->addStretch(1);
  auto* content = new QVBoxLayout;
  content->addLayout(grid);
  content->addLayout(align);
  content->addWidget(OmitBox);
  LayOutStdDialog(*this, content, {DefBtn});

  WEdt->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  HEdt->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  connect(WCmbBx, &QComboBox::currentIndexChanged, this, [this] { ControlChange(WCmbBx); });
  connect(ColorBox, &QComboBox::currentIndexChanged, this, [this] { ControlChange(ColorBox); });
  // A change of alignment toggles two buttons, the old one off and the new one on; only the one
  // switched on is passed to ControlChange.
  for (QRadioButton* button : {LBtn, CBtn, RBtn})
    connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
      if (on) ControlChange(button);
    });
  connect(OmitBox, &QCheckBox::toggled, this, [this] { ControlChange(OmitBox); });
  connect(DefBtn, &QPushButton::clicked, this, &THRForm::DefBtnClick);
  // With no control named as changed, all of them are filled from the model.
  Refresh(nullptr);
  WEdt->setFocus();
}

// Leaves out the value of the edit or box that caused the change, so that typing is not
// overwritten, and sets FSilenced so that the updates do not come back through ControlChange.
void THRForm::Refresh(QObject* changed) {
  FSilenced = true;
  FModel.Normalize();
  const bool percent = FModel.PercentMode();
  if (changed != WEdt) {
    if (percent) {
      WEdt->SetTailString(u"%");
      // Hundredths of a percent: 1.00 to 100.00.
      WEdt->SetMin(100);
      WEdt->SetMax(10000);
      WEdt->SetIncrement(100);
    } else {
      WEdt->SetTailString(Utf8ToWide(GetUnitSuffix()));
      WEdt->SetMin(TwipsToUnits(316));
      WEdt->SetMax(TwipsToUnits(FModel.AvailableWidth()));
      WEdt->SetIncrement(10);
    }
    // A stored width may lie outside the limits just set, for example 100 twips against the
    // minimum of 316, so the range check is off while it is put in.
    WEdt->SetRangeCheck(false);
    WEdt->SetValue(FModel.WidthValue());
    WEdt->SetRangeCheck(true);
  }
  if (changed != WCmbBx) WCmbBx->setCurrentIndex(percent ? 0 : 1);
  if (changed != HEdt) HEdt->SetValue(TwipsToPt100(FModel.HeightTwips()));
  TDocObjFormatParams& params = FModel.Params();
  if (changed != ColorBox) ColorBox->SetValue(params.GetProp(HRProp::FillColor));
  // An alignment other than 1 (center) or 2 (right) is shown as left.
  const int32_t align = params.GetProp(HRProp::Align);
  (align == 1 ? CBtn : align == 2 ? RBtn : LBtn)->setChecked(true);
  OmitBox->setChecked(OptionsExist() && (Options().Internal.Flags & NoHorzLineDialogOption) != 0);
  FSilenced = false;
}

void THRForm::ControlChange(QObject* sender) {
  if (FSilenced) return;
  TDocObjFormatParams& params = FModel.Params();
  if (sender == WEdt) {
    // A half-typed number leaves the model at its last valid width and skips the Refresh.
    if (WEdt->Empty() || !WEdt->IsValid()) return;
    FModel.SetWidthValue(WEdt->Value());
  } else if (sender == WCmbBx) {
    // The Refresh below then gives the width edit the suffix, limits and converted value of the
    // new mode.
    FModel.SetPercentMode(WCmbBx->currentIndex() == 0);
  } else if (sender == HEdt) {
    if (HEdt->Empty() || !HEdt->IsValid()) return;
    params.SetProp(HRProp::Height, Pt100ToTwips(HEdt->Value()));
  } else if (sender == ColorBox) {
    params.SetProp(HRProp::FillColor, ColorBox->Value());
  } else if (sender == LBtn || sender == CBtn || sender == RBtn) {
    params.SetProp(HRProp::Align, sender == LBtn ? 0 : sender == CBtn ? 1 : 2);
  } else if (sender == OmitBox) {
    if (OptionsExist()) {
      // This goes into the program options at once and not into the line's parameters, so it does
      // not depend on OK.
      uint32_t& flags = Options().Internal.Flags;
      flags = OmitBox->isChecked() ? flags | NoHorzLineDialogOption : flags & ~NoHorzLineDialogOption;
    }
    if (OmitBox->isChecked()) {
      if (Inform) {
        Inform(NoHorzLineDialogText);
      } else {
        ShowInformation(NoHorzLineDialogText);
      }
    }
  }
  Refresh(sender);
}

bool THRForm::ValuesValid() {
  // Stops at the first invalid edit, so the user sees one message at a time.
  for (TUpDownEdit* edit : {WEdt, HEdt}) {
    if (!edit->IsValid()) {
      edit->ShowInvalidMessage();
      return false;
    }
  }
  return true;
}

void THRForm::DefBtnClick() {
  if (!ValuesValid()) return;
  const bool yes = Confirm ? Confirm(DefaultHorzLineText)
                           : ShowMessageBox(DefaultHorzLineText, MsgKind::Confirmation, MsgSet::YesNo) == MsgResult::Yes;
  if (!yes || !OptionsExist()) return;
  // Only these five properties are saved. The fixed ones, such as the shape type, are added again
  // by SetDefaultHorzLineParams when a new line is made.
  TDocObjFormatParams defaults;
  const TDocObjFormatParams& params = FModel.Params();
  for (int32_t prop : {int32_t(HRProp::FillColor), int32_t(HRProp::Percent), int32_t(HRProp::Align),
                       int32_t(HRProp::Height), int32_t(HRProp::Width)})
    defaults.SetProp(prop, params.GetProp(prop));
  Options().Internal.HRProps = defaults.WritePropsRtf();
}

void THRForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] { return ValuesValid(); });
}

bool ExecuteHRDialog(TDocObjFormatParams& params, int32_t availableWidth, QWidget* parent) {
  // The model writes to its parameters while the user edits, and even on construction, so the form
  // works on a copy. Cancel leaves the caller's parameters as they were.
  TDocObjFormatParams edited = params;
  THRForm form(edited, availableWidth, parent);
  if (form.exec() != 1) return false;
  params = edited;
  return true;
}

// Walks through name and value pairs: "{\sn fillColor}{\sv 255}" looks up the number for
// "fillColor" and sets it to 255. Text that breaks off inside a pair ends the reading, and the
// properties set so far remain.
void ReadShapePropertyText(std::string_view text, TDocObjFormatParams& params) {
  constexpr std::string_view NameMark = "{\\sn ";
  constexpr std::string_view ValueMark = "{\\sv ";
  size_t at = 0;
  while ((at = text.find(NameMark, at)) != std::string_view::npos) {
    const size_t nameStart = at + NameMark.size();
    const size_t nameEnd = text.find('}', nameStart);
    if (nameEnd == std::string_view::npos) return;
    const size_t valueAt = text.find(ValueMark, nameEnd);
    if (valueAt == std::string_view::npos) return;
    const size_t valueStart = valueAt + ValueMark.size();
    const size_t valueEnd = text.find('}', valueStart);
    if (valueEnd == std::string_view::npos) return;
    // Moved on before the checks below, so that a skipped pair cannot be found again and loop
    // forever.
    at = valueEnd;
    const int32_t number = ShapePropertyNumber(text.substr(nameStart, nameEnd - nameStart));
    if (number == UndefValue) continue;
    const std::string_view digits = text.substr(valueStart, valueEnd - valueStart);
    int64_t value = 0;
    bool negative = false;
    size_t i = 0;
    if (i < digits.size() && digits[i] == '-') {
      negative = true;
      ++i;
    }
    // Needs at least one digit after an optional minus sign. At most 10 digits are allowed, so the
    // 64-bit sum cannot overflow before it is compared with the 32-bit limit.
    bool valid = i < digits.size() && digits.size() - i <= 10;
    for (; valid && i < digits.size(); ++i) {
      if (digits[i] < '0' || digits[i] > '9') valid = false;
      value = value * 10 + (digits[i] - '0');
    }
    // The size is tested without its sign: 2147483647 and -2147483647 are accepted, 2147483648 is
    // skipped with either sign.
    if (!valid || value > INT32_MAX) continue;
    params.SetProp(number, int32_t(negative ? -value : value));
  }
}

TDocObjFormatParams NewHorzLineParams() {
  TDocObjFormatParams params;
  // The saved defaults have to be read first, since SetDefaultHorzLineParams then supplies a
  // height only where none above 0 was saved.
  if (OptionsExist()) ReadShapePropertyText(Options().Internal.HRProps, params);
  params.SetProp(HRProp::HorizRule, 1);
  SetDefaultHorzLineParams(params);
  return params;
}

std::string HorzLineRtf(const TDocObjFormatParams& params, bool breakBefore, bool breakAfter) {
  // With only breakBefore set the result is "{\rtf1\ansi\par {\pict{\*\picprop", the properties
  // and "}}}". Two of the braces close the picture groups, the last one closes the document.
  return std::string("{\\rtf1\\ansi") + (breakBefore ? "\\par " : "") + "{\\pict{\\*\\picprop" + params.WritePropsRtf() +
         "}}" + (breakAfter ? "\\par " : "") + "}";
}

}  // namespace tessarin
