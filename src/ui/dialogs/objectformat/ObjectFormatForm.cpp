/*
 * Lets the user resize or rescale pictures through a model that holds the values and a form that
 * shows them. ExecuteObjectFormatDialog builds the form from the pictures' parameters, runs it,
 * and has the model write its values back once the dialog is confirmed. An edit goes through
 * ControlChange into the model, and RefreshControls then shows the result in the other controls,
 * with FControlsLive down so that these changes do not come back as edits. MixedScale stands for a
 * value on which the pictures disagree. PictureFactsOf and PictureInfoTexts feed only the info
 * labels.
 */
#include "ui/dialogs/objectformat/ObjectFormatForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "controls/TDlgButtons.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "foundation/StringUtils.h"
#include "foundation/Units.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/DialogLayout.h"
#include "ui/dialogs/LinkedEdit.h"
#include "ui/dialogs/TDlgFormManager.h"

namespace tessarin {

namespace {

std::u16string Grouped(int64_t value) { return Utf8ToWide(FormatNumberGrouped(double(value))); }

// Replaces the first %s only, and returns a pattern without one unchanged. A %s inside the value
// itself is not expanded.
std::u16string Fill(std::u16string pattern, const std::u16string& value) {
  const size_t at = pattern.find(u"%s");
  if (at != std::u16string::npos) pattern.replace(at, 2, value);
  return pattern;
}

// Every kind other than PNG and JPEG is named a metafile, so the result is never null.
const char16_t* KindName(uint8_t kind) {
  switch (kind) {
    case ImageKind::Png: return u"PNG";
    case ImageKind::Jpeg: return u"JPEG";
    default: return u"metafile";
  }
}

// Asks the disk first, which avoids reading the data. A picture without a file name, or whose file
// cannot be queried, is measured by the length of its data instead; the error_code overload
// reports such a failure without throwing.
int64_t PictureFileSize(const TDocObjectImage& image) {
  if (!image.HasFile()) return 0;
  std::error_code error;
  if (!image.FileName().empty()) {
    const auto size = std::filesystem::file_size(image.FileName(), error);
    if (!error) return int64_t(size);
  }
  return int64_t(image.ReadFileData().size());
}

}  // namespace

// The first picture supplies the starting values, and each other picture can only turn one of them
// to mixed. With horizontal scales of 50 and 50, WidthScale is 50000; with 50 and 75 it becomes
// MixedScale. The aspect lock has no mixed state and follows the first picture alone. An empty
// vector leaves the defaults.
TObjectFormatModel::TObjectFormatModel(const std::vector<TDocObjFormatParams>& params) {
  if (params.empty()) return;
  FReference = params.front();
  WidthScale = FReference.HorzScale * 1000;
  HeightScale = FReference.VertScale * 1000;
  LockAspect = FReference.GetProp(LockAspectRatioProp) != 0;
  FitPage = FReference.ZoomToFitPage != 0 ? 1 : 0;
  // Runs from the last picture down to index 1: three pictures give 2, then 1. Index 0 is the
  // reference itself.
  for (size_t i = params.size(); i-- > 1;) {
    const TDocObjFormatParams& p = params[i];
    if (p.HorzScale != FReference.HorzScale) WidthScale = MixedScale;
    if (p.VertScale != FReference.VertScale) HeightScale = MixedScale;
    if ((p.ZoomToFitPage != 0) != (FReference.ZoomToFitPage != 0)) FitPage = MixedScale;
    // With different natural sizes one percentage means a different size for each picture, so no
    // single width or height could be shown.
    if (p.Width != FReference.Width || p.Height != FReference.Height) SameSize = false;
  }
}

// A scale of 100000 is 100 percent: a natural width of 2880 at 50000 gives 1440. The product is
// taken in 64 bits because 2880 at 1000 percent is already 2,880,000,000, too much for int32_t.
int32_t TObjectFormatModel::WidthTwips() const {
  if (!SameSize || WidthScale == MixedScale) return MixedScale;
  return int32_t(int64_t(FReference.Width) * WidthScale / 100000);
}

int32_t TObjectFormatModel::HeightTwips() const {
  if (!SameSize || HeightScale == MixedScale) return MixedScale;
  return int32_t(int64_t(FReference.Height) * HeightScale / 100000);
}

// The inverse of WidthTwips: 1440 typed for a natural width of 2880 gives a scale of 50000. A
// natural width of zero or less cannot be divided by, so the edit is then ignored. The lock makes
// both scales equal; it does not keep an earlier ratio between them, so 50 and 75 percent become
// one value at the next edit.
void TObjectFormatModel::SetWidthTwips(int32_t twips) {
  if (FReference.Width <= 0) return;
  WidthScale = MulDiv(twips, 100000, FReference.Width);
  if (LockAspect) HeightScale = WidthScale;
}

void TObjectFormatModel::SetHeightTwips(int32_t twips) {
  if (FReference.Height <= 0) return;
  HeightScale = MulDiv(twips, 100000, FReference.Height);
  if (LockAspect) WidthScale = HeightScale;
}

void TObjectFormatModel::SetWidthPercent(int32_t percent) {
  WidthScale = percent * 1000;
  if (LockAspect) HeightScale = WidthScale;
}

void TObjectFormatModel::SetHeightPercent(int32_t percent) {
  HeightScale = percent * 1000;
  if (LockAspect) WidthScale = HeightScale;
}

// Scales go back as whole percents with the fraction cut off, so 66666 is stored as 66. Mixed
// values leave each picture's own in place, while the aspect lock is written to all of them.
void TObjectFormatModel::Apply(std::vector<TDocObjFormatParams>& params) const {
  for (TDocObjFormatParams& p : params) {
    if (WidthScale != MixedScale) p.HorzScale = WidthScale / 1000;
    if (HeightScale != MixedScale) p.VertScale = HeightScale / 1000;
    p.SetProp(LockAspectRatioProp, LockAspect ? 1 : 0);
    if (FitPage != MixedScale) p.ZoomToFitPage = FitPage;
  }
}

// Counts the kinds, adds up the file sizes and merges the pixel sizes in one pass. In width and
// height, -2 means that no picture has been seen yet and -1 that the size is unknown or differs.
TPictureInfoTexts PictureInfoTexts(const std::vector<TPictureFacts>& facts) {
  TPictureInfoTexts texts;
  std::map<uint8_t, int32_t> counts;
  int64_t total = 0;
  int32_t width = -2;
  int32_t height = -2;
  for (const TPictureFacts& f : facts) {
    ++counts[f.Kind];
    total += f.FileSize;
    // Once seen is -1 it stays there, as no later value of zero or more can equal it. Widths of
    // 640 and 640 leave 640; 640 and 800 give -1, and so does one unknown width among known ones.
    const auto merge = [](int32_t& seen, int32_t value) {
      if (value < 0) {
        seen = -1;
      } else if (seen == -2) {
        seen = value;
      } else if (seen != value) {
        seen = -1;
      }
    };
    merge(width, f.PixelWidth);
    merge(height, f.PixelHeight);
  }
  // The singular wording depends on the number of kinds, not of pictures: three PNG files still
  // read "Graphic format: PNG".
  if (counts.size() == 1) {
    texts.Format = Fill(u"Graphic format: %s", KindName(counts.begin()->first));
  } else {
    std::u16string list;
    // The list follows this order and not the numeric order of the map's keys. Kinds that do not
    // occur are left out.
    for (uint8_t kind : {ImageKind::Jpeg, ImageKind::Png, ImageKind::Metafile}) {
      const auto found = counts.find(kind);
      if (found == counts.end()) continue;
      if (!list.empty()) list += u", ";
      list += std::u16string(KindName(kind)) + u" (" + Utf8ToWide(std::to_string(found->second)) + u")";
    }
    texts.Format = Fill(u"Graphic formats: %s", list);
  }
  texts.Size = Fill(facts.size() > 1 ? u"Total graphic file size: %s bytes" : u"Graphic file size: %s bytes", Grouped(total));
  texts.PixelsKnown = width >= 0 && height >= 0;
  if (texts.PixelsKnown) texts.Pixels = u"Original size in pixels: " + Grouped(width) + u" x " + Grouped(height);
  return texts;
}

// The pixel size is read from the decoded bitmap, so PNG and JPEG pictures have to be loaded for
// it. If loading fails, both dimensions stay at -1 and the label is hidden.
TPictureFacts PictureFactsOf(TDocObject& object) {
  TPictureFacts facts;
  TDocObjectImage& image = object.Image();
  facts.Kind = image.Kind();
  facts.FileSize = PictureFileSize(image);
  if (facts.Kind == ImageKind::Png || facts.Kind == ImageKind::Jpeg) {
    // Has to be read before LoadForDrawing, so that a picture that was already loaded is left
    // loaded afterwards.
    const bool wasUnloaded = image.Unloaded();
    if (object.LoadForDrawing()) {
      facts.PixelWidth = image.Bitmap().Width;
      facts.PixelHeight = image.Bitmap().Height;
    }
    if (wasUnloaded) image.SetUnloaded(true);
  }
  return facts;
}

// Creates the controls, sets their limits, connects them and fills them from the model, in that
// order. FControlsLive stays false throughout, so signals raised during the setup do not reach the
// model.
TObjectFormatForm::TObjectFormatForm(const std::vector<TDocObjFormatParams>& params,
                                     const std::vector<TPictureFacts>& facts, QWidget* parent)
    : TStdDlgForm(330, 260, parent), FModel(params) {
  setObjectName(QStringLiteral("ObjectFormatForm"));
  SetHelpId(PictureFormatHelpContext);
  setWindowTitle(params.size() > 1 ? QStringLiteral("Pictures (%1)").arg(params.size()) : QStringLiteral("Picture"));
  WidthEdt = new TUpDownEdit(this);
  HeightEdt = new TUpDownEdit(this);
  ZoomWidthEdt = new TUpDownEdit(this);
  ZoomHeightEdt = new TUpDownEdit(this);
  LockAspectChkBx = new QCheckBox(Ui(u"&Lock aspect ratio"), this);
  FitPageChkBx = new QCheckBox(Ui(u"&Zoom to fit page"), this);
  const std::u16string unit = Utf8ToWide(GetUnitSuffix());
  const TDocObjFormatParams& reference = FModel.Reference();
  // The size limits match the 5 to 1000 percent of the scale edits: a natural width of 2880 twips
  // allows 144 to 28800, converted to the user's unit.
  const std::pair<TUpDownEdit*, int32_t> sizes[] = {{WidthEdt, reference.Width}, {HeightEdt, reference.Height}};
  for (const auto& [edit, natural] : sizes) {
    edit->SetNrOfDigitsAfterSeparator(2);
    edit->SetTailString(unit);
    edit->SetMin(TwipsToUnits(natural * 5 / 100));
    edit->SetMax(TwipsToUnits(natural * 10));
  }
  for (TUpDownEdit* edit : {ZoomWidthEdt, ZoomHeightEdt}) {
    edit->SetNrOfDigitsAfterSeparator(0);
    edit->SetTailString(u"%");
    edit->SetMin(5);
    edit->SetMax(1000);
    edit->SetIncrement(1);
  }
  // The third state is offered only when the pictures differ, so that the user can go back to
  // leaving each one as it is.
  FitPageChkBx->setTristate(FModel.FitPage == MixedScale);

  const TPictureInfoTexts info = PictureInfoTexts(facts);
  GraphFormatLbl = new QLabel(QString::fromStdU16String(info.Format), this);
  FileSizeLbl = new QLabel(QString::fromStdU16String(info.Size), this);
  OrigSizeLbl = new QLabel(QString::fromStdU16String(info.Pixels), this);
  OrigSizeLbl->setVisible(info.PixelsKnown);

  auto* size = new QGroupBox(QStringLiteral("Size"), this);
  auto* sizeGrid = new QGridLayout(size);
  sizeGrid->addWidget(BuddyLabel(u"&Width:", WidthEdt, size), 0, 0);
  sizeGrid->addWidget(UpDownCell(WidthEdt, size), 0, 1);
  sizeGrid->addWidget(BuddyLabel(u"&Height:", HeightEdt, size), 1, 0);
  sizeGrid->addWidget(UpDownCell(HeightEdt, size), 1, 1);
  auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
  auto* scaleGrid = new QGridLayout(scale);
  scaleGrid->addWidget(BuddyLabel(u"W&idth:", ZoomWidthEdt, scale), 0, 0);
  scaleGrid->addWidget(UpDownCell(ZoomWidthEdt, scale), 0, 1);
  scaleGrid->addWidget(BuddyLabel(u"H&eight:", ZoomHeightEdt, scale), 1, 0);
  scaleGrid->addWidget(UpDownCell(ZoomHeightEdt, scale), 1, 1);
  scaleGrid->addWidget(LockAspectChkBx, 2, 0, 1, 2);
  scaleGrid->addWidget(FitPageChkBx, 3, 0, 1, 2);
  auto* infoBox = new QGroupBox(QStringLiteral("Info"), this);
  auto* infoLayout = new QVBoxLayout(infoBox);
  for (QLabel* label : {GraphFormatLbl, FileSizeLbl, OrigSizeLbl}) infoLayout->addWidget(label);
  auto* content = new QGridLayout;
  content->addWidget(size, 0, 0);
  content->addWidget(scale, 0, 1);
  content->addWidget(infoBox, 1, 0, 1, 2);
  LayOutStdDialog(*this, content);
  for (TUpDownEdit* edit : {WidthEdt, HeightEdt, ZoomWidthEdt, ZoomHeightEdt}) {
    edit->OnValueChanged = [this](QObject* sender) { ControlChange(sender); };
  }
  connect(LockAspectChkBx, &QCheckBox::stateChanged, this, [this] { ControlChange(LockAspectChkBx); });
  connect(FitPageChkBx, &QCheckBox::stateChanged, this, [this] { ControlChange(FitPageChkBx); });

  // Stored values may lie outside the limits, for example a scale of 3 percent. Range checking is
  // off while they are filled in and on again for what the user types.
  for (TUpDownEdit* edit : {WidthEdt, HeightEdt, ZoomWidthEdt, ZoomHeightEdt}) edit->SetRangeCheck(false);
  RefreshControls(nullptr);
  for (TUpDownEdit* edit : {WidthEdt, HeightEdt, ZoomWidthEdt, ZoomHeightEdt}) edit->SetRangeCheck(true);
  FControlsLive = true;
}

// Skips the edit named by changed, because writing a rounded value into it would disturb the
// user's typing. Null fills all the edits.
void TObjectFormatForm::RefreshControls(QObject* changed) {
  // The previous state is restored at the end instead of simply setting true, so the call from the
  // constructor leaves the handlers off.
  const bool live = FControlsLive;
  FControlsLive = false;
  const auto show = [changed](TUpDownEdit* edit, int32_t value) {
    if (edit == changed) return;
    if (value == MixedScale) {
      edit->SetEmpty(true);
    } else {
      edit->SetValue(value);
    }
  };
  // MixedScale is tested before each conversion below, since it is a marker and would turn into a
  // meaningless number if converted or divided.
  const int32_t width = FModel.WidthTwips();
  const int32_t height = FModel.HeightTwips();
  show(WidthEdt, width == MixedScale ? MixedScale : TwipsToUnits(width));
  show(HeightEdt, height == MixedScale ? MixedScale : TwipsToUnits(height));
  show(ZoomWidthEdt, FModel.WidthScale == MixedScale ? MixedScale : FModel.WidthScale / 1000);
  show(ZoomHeightEdt, FModel.HeightScale == MixedScale ? MixedScale : FModel.HeightScale / 1000);
  // Zoom to fit, whether on or mixed, disables sizes, scales and the lock. Pictures of different
  // natural size disable the size edits only.
  WidthEdt->setEnabled(FModel.SizeEditable());
  HeightEdt->setEnabled(FModel.SizeEditable());
  ZoomWidthEdt->setEnabled(FModel.ScaleEditable());
  ZoomHeightEdt->setEnabled(FModel.ScaleEditable());
  LockAspectChkBx->setChecked(FModel.LockAspect);
  LockAspectChkBx->setEnabled(FModel.ScaleEditable());
  if (FModel.FitPage == MixedScale) {
    FitPageChkBx->setCheckState(Qt::PartiallyChecked);
  } else {
    FitPageChkBx->setCheckState(FModel.FitPage ? Qt::Checked : Qt::Unchecked);
  }
  FControlsLive = live;
}

// Ticking the lock changes no scale by itself; the other one follows at the next edit. The fit box
// needs a refresh because it decides which controls are enabled.
void TObjectFormatForm::ControlChange(QObject* sender) {
  if (!FControlsLive) return;
  if (sender == LockAspectChkBx) {
    FModel.LockAspect = LockAspectChkBx->isChecked();
    return;
  }
  if (sender == FitPageChkBx) {
    const Qt::CheckState state = FitPageChkBx->checkState();
    FModel.FitPage = state == Qt::PartiallyChecked ? MixedScale : state == Qt::Checked ? 1 : 0;
    RefreshControls(sender);
    return;
  }
  auto* edit = qobject_cast<TUpDownEdit*>(sender);
  // An empty or invalid entry, such as a half-typed number, leaves the model at its last accepted
  // value.
  if (!edit || edit->Empty() || !edit->IsValid()) return;
  if (edit == WidthEdt) FModel.SetWidthTwips(UnitsToTwips(edit->Value()));
  if (edit == HeightEdt) FModel.SetHeightTwips(UnitsToTwips(edit->Value()));
  if (edit == ZoomWidthEdt) FModel.SetWidthPercent(edit->Value());
  if (edit == ZoomHeightEdt) FModel.SetHeightPercent(edit->Value());
  RefreshControls(sender);
}

// An empty edit passes, since that is how mixed values are shown. The first invalid one gets its
// message and ends the check, so the user sees one message at a time.
void TObjectFormatForm::DlgButtonClick(QObject* sender) {
  ValidatedDlgButtonClick(*this, sender, [this] {
    for (TUpDownEdit* edit : {WidthEdt, HeightEdt, ZoomWidthEdt, ZoomHeightEdt}) {
      if (!edit->text().isEmpty() && !edit->IsValid()) {
        edit->ShowInvalidMessage();
        return false;
      }
    }
    return true;
  });
}

// The parameters are changed only when the dialog returns 1; any other result leaves them as they
// were passed in.
bool ExecuteObjectFormatDialog(const std::vector<TPictureFacts>& facts, std::vector<TDocObjFormatParams>& params,
                               QWidget* parent) {
  TObjectFormatForm form(params, facts, parent);
  if (form.exec() != 1) return false;
  form.Model().Apply(params);
  return true;
}

}  // namespace tessarin
