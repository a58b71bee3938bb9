// ObjectFormatForm.h — the "Picture" dialog: the size of one or several pictures as width and
// height in the user's unit or as scales in percent, the aspect-ratio lock and zoom to fit the
// page, with what the pictures are (graphic format, file size, size in pixels). Values that
// differ between the pictures stay empty and untouched.
#pragma once
#include <QCheckBox>
#include <QLabel>

#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "document/model/TDocObjFormatParams.h"

namespace tessarin {

class TDocObject;

constexpr int32_t PictureFormatHelpContext = 19000;
constexpr int32_t MixedScale = int32_t(0x80000000u);
constexpr int32_t LockAspectRatioProp = 120;

// What the info labels tell about each picture.
struct TPictureFacts {
  uint8_t Kind = 0;         // ImageKind
  int64_t FileSize = 0;     // bytes
  int32_t PixelWidth = -1;  // -1: unknown (metafiles)
  int32_t PixelHeight = -1;
};

// The dialog's values without its widgets. Scales are in thousandths of a percent.
class TObjectFormatModel {
public:
  explicit TObjectFormatModel(const std::vector<TDocObjFormatParams>& params);

  int32_t WidthScale = 0;
  int32_t HeightScale = 0;
  bool LockAspect = false;
  int32_t FitPage = 0;  // 0, 1 or MixedScale
  bool SameSize = true;

  const TDocObjFormatParams& Reference() const { return FReference; }
  // The size edits in twips; MixedScale when they stay empty.
  int32_t WidthTwips() const;
  int32_t HeightTwips() const;
  bool SizeEditable() const { return SameSize && FitPage == 0; }
  bool ScaleEditable() const { return FitPage == 0; }

  void SetWidthTwips(int32_t twips);
  void SetHeightTwips(int32_t twips);
  void SetWidthPercent(int32_t percent);
  void SetHeightPercent(int32_t percent);
  // OK: the values that are not mixed go into every picture's parameters.
  void Apply(std::vector<TDocObjFormatParams>& params) const;

private:
  TDocObjFormatParams FReference;
};

// "Graphic format: PNG" or "Graphic formats: JPEG (2), PNG (1)", the file size line, and
// whether the pixel size is known (then in width and height).
struct TPictureInfoTexts {
  std::u16string Format;
  std::u16string Size;
  bool PixelsKnown = false;
  std::u16string Pixels;
};
TPictureInfoTexts PictureInfoTexts(const std::vector<TPictureFacts>& facts);

class TObjectFormatForm : public TStdDlgForm {
  Q_OBJECT
public:
  TObjectFormatForm(const std::vector<TDocObjFormatParams>& params, const std::vector<TPictureFacts>& facts,
                    QWidget* parent = nullptr);

  TUpDownEdit* WidthEdt;
  TUpDownEdit* HeightEdt;
  TUpDownEdit* ZoomWidthEdt;
  TUpDownEdit* ZoomHeightEdt;
  QCheckBox* LockAspectChkBx;
  QCheckBox* FitPageChkBx;
  QLabel* GraphFormatLbl;
  QLabel* FileSizeLbl;
  QLabel* OrigSizeLbl;

  TObjectFormatModel& Model() { return FModel; }
  void ControlChange(QObject* sender);
  void RefreshControls(QObject* changed);
  void DlgButtonClick(QObject* sender) override;

private:
  TObjectFormatModel FModel;
  bool FControlsLive = false;
};

// The facts of a picture for the info labels; a picture decoded only for this is unloaded again.
TPictureFacts PictureFactsOf(TDocObject& object);

// On OK the parameters hold the dialog's values.
bool ExecuteObjectFormatDialog(const std::vector<TPictureFacts>& facts, std::vector<TDocObjFormatParams>& params,
                               QWidget* parent = nullptr);

}  // namespace tessarin
