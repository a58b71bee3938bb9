// FootnoteDialog.h — the Footnote & Endnote dialog (inserts a note and sets the note options of
// sections: location, number format, start, restarts, mark format, custom mark) and the Convert
// Notes dialog it opens (footnotes to endnotes, back, or swapped).
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <string>

#include "controls/FormBases.h"
#include "controls/TValidationEdit.h"
#include "ui/dialogs/fields/NoteDialogData.h"

namespace tessarin {

class TDoc;

constexpr int32_t FootnoteHelpTopic = 37600;
constexpr int32_t MaxNoteStart = 16383;

struct TFootnoteDialogServices {
  // The Insert Symbol window as a picker: the font and character code start at the remembered
  // symbol and receive the choice; false when nothing was chosen. The button is disabled
  // without it.
  std::function<bool(std::string& font, int32_t& code)> PickSymbol;
};
TFootnoteDialogServices& FootnoteDialogServices();

// The sample of a number format: 1 to 7 in it, each followed by ", ", then "...".
std::u16string NoteFormatSample(int32_t format);

class TFootnoteForm : public TStdDlgForm {
  Q_OBJECT
public:
  // doc may be nullptr in section mode; it decides what the scope list offers and whether notes
  // can be inserted or converted.
  TFootnoteForm(TDoc* doc, const TNoteDialogData& data, bool optionsOnly, bool sectionMode, QWidget* parent = nullptr);
  const TNoteDialogData& Data() const { return FData; }
  // The code the dialog closed with, as ExecuteFootnoteDialog answers it.
  int32_t Result() const { return FResult; }
  // The edited data as closing with Insert or Apply writes it back.
  TNoteDialogData ClosingData() const;
  void ControlChange(QObject* sender);
  void DlgButtonClick(QObject* sender) override;
  void ConvertClick();
  void SymbolClick();
  void FontClick();

  QRadioButton* FootRadBtn;
  QComboBox* FootLocatCmbBx;
  QRadioButton* EndRadBtn;
  QComboBox* EndLocatCmbBx;
  QComboBox* NumFmtCmbBx;
  QLabel* CustomMarkLbl;
  QLineEdit* CustomMarkEdtW;
  QPushButton* SymbBtn;
  TUpDownEdit* StartAtUpDnEdt;
  QPushButton* FntBtn;
  QComboBox* NumberingCmbBx;
  QLabel* ApplyLbl;
  QComboBox* ApplyCmbBx;
  QPushButton* ConvertBtn;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  TNoteOptions& Current() { return FData.Kind == 2 ? FData.Endnotes : FData.Footnotes; }
  void FillControls();
  bool Close(int32_t result);
  TDoc* FDoc;
  TNoteDialogData FData;
  bool FSectionMode;
  bool FFilling = false;
  bool FMarkIsSymbol = false;
  int32_t FSymbolCode = 0;
  int32_t FResult = NoteDialogResult::Cancelled;
};

// 0 insert, 1 cancelled (nothing written back), 2 apply ("OK" in section mode).
int32_t ExecuteFootnoteDialog(TDoc* doc, TNoteDialogData& data, bool optionsOnly, bool sectionMode,
                              QWidget* parent = nullptr);

class TConvertNotesForm : public TStdDlgForm {
  Q_OBJECT
public:
  TConvertNotesForm(TDoc& doc, QWidget* parent = nullptr);
  // 0 footnotes to endnotes, 1 endnotes to footnotes, 2 swap.
  int32_t Choice() const;

  QRadioButton* FootToEndRadBtn;
  QRadioButton* EndToFootRadBtn;
  QRadioButton* SwapRadBtn;

protected:
  // A double click on a choice takes it and closes the dialog as OK does.
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// The note halves the choice converts, in document order.
std::vector<TField*> NotesToConvert(TDoc& doc, int32_t choice);
// True when a conversion was made, as one undoable operation.
bool ExecuteConvertNotesDialog(TDoc& doc, QWidget* parent = nullptr);

}  // namespace tessarin
