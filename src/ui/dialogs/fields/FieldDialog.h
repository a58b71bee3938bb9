// FieldDialog.h — the Field dialog: one of the insertable fields and the formatting that becomes
// its arguments (case, number format, date or time picture, style, bookmark, note). It inserts a
// new field or rebuilds the arguments of the selected ones.
#pragma once
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QWidget>

#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "ui/dialogs/fields/FieldArgumentRules.h"

namespace tessarin {

class IDateLocale;
class TDateTimeFormatInfo;
class TDoc;
class TField;

constexpr int32_t FieldHelpTopic = 8050;

struct TFieldDialogServices {
  TDateTimeFormatInfo* DateTimes = nullptr;
  const IDateLocale* DateLocale = nullptr;
};
TFieldDialogServices& FieldDialogServices();

// A note as the reference lists show it.
struct TFieldNoteItem {
  std::u16string Caption;
  TField* Reference = nullptr;  // the reference half in the text
  std::u16string Bookmark;      // the bookmark on its reference mark; empty when none
};
std::vector<TFieldNoteItem> ListFieldNotes(TDoc& doc, int32_t story);
// The first "_Ref%d" name from 1 that no bookmark of the document has.
std::string FreeReferenceBookmarkName(TDoc& doc);
// Puts a bookmark of a free "_Ref%d" name on the note's reference mark, the caret and selection
// kept, and answers its name.
std::u16string BookmarkNoteReference(TDoc& doc, TField& reference);

class TFieldForm : public TStdDlgForm {
  Q_OBJECT
public:
  TFieldForm(TDoc& doc, QWidget* parent = nullptr);
  // Selects the entry the kind and the arguments of the fields belong to and reads their
  // choices; a new field (kind 255) keeps the entry chosen last.
  void SetFieldKind(uint8_t kind, const std::vector<std::u16string>& arguments);
  TFieldChoice Choice() const;
  int32_t Entry() const { return FieldLstBx->currentRow(); }
  // The note of the shown list that is selected, or nullptr.
  const TFieldNoteItem* ChosenNote() const;
  void FieldLstBxClick();
  void DlgButtonClick(QObject* sender) override;

  QListWidget* FieldLstBx;
  QLabel* Desc2Lbl;
  QListWidget* CaseLstBx;
  QListWidget* NumFmtLstBx;
  QListWidget* DateFmtLstBx;
  QListWidget* TimeFmtLstBx;
  QListWidget* StyleLstBx;
  QRadioButton* SearchFromTopRadBtn;
  QRadioButton* SearchFromBottomRadBtn;
  QListWidget* BookmarkLstBx;
  QCheckBox* HyperlinkChkBx;
  QCheckBox* RelPosChkBx;
  QComboBox* NoteRefCmbBx;
  QCheckBox* NoteRefInsFormattedChkBx;
  QCheckBox* NoteRefInsHLinkChkBx;
  QLabel* WhichNoteLbl;
  QListWidget* FootnoteLstBx;
  QListWidget* EndnoteLstBx;

private:
  void SelectText(QListWidget* list, const QString& text);
  void UpdateSampleDates();
  TDoc& FDoc;
  size_t FFieldCount = 1;
  bool FNumberFormatTouched = false;
  std::vector<std::string> FDatePictures;
  std::vector<std::string> FTimePictures;
  std::vector<TFieldNoteItem> FFootnoteItems;
  std::vector<TFieldNoteItem> FEndnoteItems;
  std::vector<QWidget*> FCaseWidgets, FNumberWidgets, FDateWidgets, FTimeWidgets, FStyleWidgets, FSearchWidgets,
      FBookmarkWidgets, FPageRefWidgets, FNoteWidgets;
};

// Kind 255 and one empty argument text for a new field; on OK the kind is the chosen entry's and
// every argument text is rebuilt (a note without a bookmark gets one first).
bool ExecuteFieldDialog(TDoc& doc, uint8_t& kind, std::vector<std::u16string>& arguments, QWidget* parent = nullptr);

}  // namespace tessarin
