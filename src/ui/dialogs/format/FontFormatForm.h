// FontFormatForm.h — the Font Format dialog: edits one character format (of the selection, a
// style, a palette item, a list level's number, a note mark or a search format), with mixed
// values, copy and paste of character formats, and a live preview of a sample line.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include <cstdint>
#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "foundation/FormatRecords.h"
#include "ui/dialogs/TDlgFormManager.h"
#include "ui/dialogs/format/FontFormatRules.h"

class QImage;

namespace tessarin {

class TColorBox;
class IFontNameMessages;

// What the dialog reads of the rest of the program. Each may be left empty: no selection text,
// no copied format, no default template (the button is then disabled), the message boxes for the
// font-name questions.
struct TFontDialogServices {
  // The text of the first range of the active document's selection, cut at its first paragraph.
  std::function<std::u16string()> SelectionText;
  // The program's one copied character format, shared with the format commands.
  std::function<bool()> CharFormatCopied;
  std::function<TCharFormat()> CopiedCharFormat;
  std::function<void(const TCharFormat&)> CopyCharFormat;
  // The Format Palette's list repaints at its next refresh.
  std::function<void()> PaletteRepaintNeeded;
  // Asks the question and, on Yes, applies the format to the default template's main text.
  std::function<void(const std::u16string& question, const TCharFormat& format)> ChangeDefaultTemplate;
  // The sizes of the size list, in half-points; the general options' when empty.
  std::function<std::vector<int32_t>()> FontSizes;
  // The preview picture of a sample line in a format; a drawing of its own when empty.
  std::function<void(QImage& image, const TCharFormat& format, const std::u16string& line)> PaintPreview;
  IFontNameMessages* FontNameMessages = nullptr;
};
TFontDialogServices& FontDialogServices();

// The sample a caller wants the preview to show (a note number, a bullet); cleared by the
// caller after the dialog.
std::u16string& FontPreviewText();

class TFontFormatForm : public TStdDlgForm {
  Q_OBJECT
public:
  TFontFormatForm(const TCharFormat& format, uint8_t flags, int32_t helpId, QWidget* parent = nullptr);

  const TCharFormat& Format() const { return FFormat; }
  const std::u16string& FontName() const { return FFontName; }
  TDlgFormManager& Manager() { return FManager; }
  void DlgButtonClick(QObject* sender) override;

  // The buttons below the pages.
  void CopyClick();
  void PasteClick();
  void DefaultClick();
  // The data are valid to be copied, made the default or returned: the typed font name is
  // turned into a font-table entry, then every number is checked.
  bool DataValid();
  // The "Set Undefined State" item for the control showing that value.
  void SetUndefined(int32_t valueIndex);
  // The sample line shown by the last redraw of the preview.
  const std::u16string& PreviewLine() const { return FPreviewLine; }

  QTabWidget* Pages;
  QLineEdit* FontEdt;
  QListWidget* FontLstBx;
  TValidationEdit* FontSizeEdt;
  QListWidget* FontSizeLstBx;
  TColorBox* ColorCmbBx;
  TColorBox* HiliteCmbBx;
  QComboBox* UStyleCmbBx;
  TColorBox* UColorCmbBx;
  QCheckBox* BChkBx;
  QCheckBox* IChkBx;
  QCheckBox* StrikeChkBx;
  QCheckBox* DblStrikeChkBx;
  QCheckBox* SupChkBx;
  QCheckBox* SubChkBx;
  QCheckBox* SmallCapsChkBx;
  QCheckBox* AllCapsChkBx;
  QCheckBox* ShadChkBx;
  QCheckBox* OutlChkBx;
  QCheckBox* EmbossChkBx;
  QCheckBox* EngraveChkBx;
  TUpDownEdit* CharScaleUpDnEdt;
  QComboBox* IntervalTypeCmbBx;
  TUpDownEdit* IntervalValUpDnEdt;
  QComboBox* LocatTypeCmbBx;
  TUpDownEdit* LocatValUpDnEdt;
  QCheckBox* KernChkBx;
  TUpDownEdit* KernEdt;
  QLabel* PreviewImg;
  QPushButton* DefaultBtn;
  QPushButton* CopyBtn;
  QPushButton* PasteBtn;

private:
  void BuildControls();
  void GetDataFromControls(QObject* sender);
  void SetDataToControls();
  void DrawPreview();
  void FontNameFromIndex();
  bool Mixed() const { return (FFlags & FontDlgFlag::Mixed) != 0; }

  TCharFormat FFormat;
  uint8_t FFlags;
  std::u16string FFontName;
  std::u16string FPreviewLine;
  TDlgFormManager FManager;
};

// Edits the format on a copy; on OK copies it back with the language unset and answers true.
bool ExecuteFontFormatDialog(TCharFormat& format, uint8_t flags, int32_t helpId, QWidget* parent = nullptr);

}  // namespace tessarin
