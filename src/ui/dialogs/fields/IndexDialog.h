// IndexDialog.h — the Index dialog: the switches of an INDEX field's instruction (layout, page
// number alignment and leader, columns, sorting language, letter headings).
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>

#include <functional>
#include <memory>
#include <string>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;

constexpr int32_t IndexHelpTopic = 37655;

struct TIndexDialogServices {
  // The document whose styles and caret section the preview follows; without it there is no
  // preview (a program without its layout cannot draw one).
  std::function<TDoc*()> ActiveDoc;
};
TIndexDialogServices& IndexDialogServices();

struct TIndexChoice {
  bool RunIn = false;
  bool RightAlign = true;
  int32_t Leader = 1;   // 0 none, 1 dots, 2 hyphens, 3 underline
  int32_t Columns = 0;  // 0 automatic, else 1..4
  int32_t Language = 1033;
  bool Headings = false;
};

// "INDEX" and its switches, each after one blank: columns (when allowed and not automatic),
// headings, run-in, or the Tab separator with the leader digit, then the language.
std::u16string BuildIndexInstruction(const TIndexChoice& choice, bool columnsAllowed);
TIndexChoice ReadIndexChoice(std::u16string_view instruction, int32_t userLanguage, bool columnsAllowed);

// The columns box reads "auto" in any case as 0 and shows 0 as "Auto".
class TIndexColumnsBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;

protected:
  QString textFromValue(int value) const override;
  int valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
};

// The sample the preview indexes: 26 pages of index entries (plain terms, personal names and the
// sub-entries of three main entries, a page range through a bookmark and a cross-reference), then
// an empty page for the index.
std::string IndexPreviewSampleRtf();
// The sample with the index the instruction makes of it, the sample text taken away again: the
// index alone on a page that many pixels wide, its columns spaced as the preview shows them.
// Source (may be null) lends its styles and its caret section's line between columns.
std::unique_ptr<TDoc> MakeIndexPreviewDocument(const std::u16string& instruction, TDoc* source, int32_t width);
// That document painted into a picture of the width and a page's height; a null image when it
// cannot be made.
QImage PaintIndexPreview(const std::u16string& instruction, TDoc* source, int32_t width);

class TIndexForm : public TStdDlgForm {
  Q_OBJECT
public:
  TIndexForm(const std::u16string& instruction, bool columnsAllowed, QWidget* parent = nullptr);
  TIndexChoice Choice() const;
  std::u16string Instruction() const { return BuildIndexInstruction(Choice(), FColumnsAllowed); }
  void ControlChange();
  // OK with a column count that is no number from Auto to 4 says so and keeps the dialog open.
  void DlgButtonClick(QObject* sender) override;

  QRadioButton* IndentedBtn;
  QRadioButton* RunInBtn;
  QCheckBox* AlignNumChkBx;
  QComboBox* TabLeaderCmbBx;
  TIndexColumnsBox* ColUpDnEdt;
  QComboBox* LangCmbBx;
  QCheckBox* HChkBx;
  QScrollArea* PreviewBox;
  QLabel* PreviewImg;

private:
  void PaintPreview();
  // The instruction the preview shows: automatic columns are those of the caret's section.
  std::u16string PreviewInstruction(TDoc* active) const;
  bool FColumnsAllowed;
  int32_t FPreviewWidth = 0;
  bool FReady = false;
};

bool ExecuteIndexDialog(std::u16string& instruction, bool columnsAllowed, QWidget* parent = nullptr);

}  // namespace tessarin
