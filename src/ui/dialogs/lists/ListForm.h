// ListForm.h — the bullets and numbering dialog: edits one list definition (its type, and per
// level the bullet or the number, its text with the numbers of higher levels, start, alignment
// and indents) on working copies, and hands one definition back; below it the List Gallery pane
// and, for a style, the list formats that other styles use.
#pragma once
#include <QPointer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/FormBases.h"
#include "ui/dialogs/lists/ListDialogRules.h"
#include "ui/dialogs/lists/ListPreview.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QToolButton;
class QWidget;

namespace tessarin {

class TAutoList;
class TStyleList;
class TDoc;
class TLevelTextEdit;
class TUpDownEdit;
class TListGallery;

constexpr int32_t ListDialogHelpContext = 15010;

namespace ListDialogFlag {
enum : uint8_t { ShowGallery = 1, NoListItem = 2, FixedType = 4, ApplyTo = 8 };
}  // namespace ListDialogFlag

// The gallery pane's commands.
namespace GalleryCommand {
enum : int32_t {
  Add = 9500, Load = 9501, New = 9502, Edit = 9503, Delete = 9504, MoveLeft = 9505, MoveRight = 9506,
  SetDefault = 9507, Restore = 9508, Associate = 9520, Dissociate = 9521
};
}  // namespace GalleryCommand

// What the dialog asks of the rest of the program; each may be left empty.
struct TListDialogServices {
  // The bullet's symbol and picture choosers and the picture size dialog (true when changed).
  std::function<bool(TListLevel& level)> ChooseSymbol;
  std::function<bool(TListLevel& level, TDoc& doc)> ChoosePicture;
  std::function<bool(TAutoList& list, int32_t level, TDoc& doc, QWidget* parent)> PictureSize;
  // The Font dialog on a level's number format with a sample text.
  std::function<bool(TCharFormat& format, const std::u16string& sample, QWidget* parent)> FontDialog;
  // Questions and information boxes of the gallery pane; true for Yes.
  std::function<bool(const std::u16string& text)> Confirm;
  std::function<void(const std::u16string& text)> Inform;
  // The language of the ordinal and word number styles; English without it.
  std::function<int32_t()> Language;
  // Whether the active document has a selection (the wording of "Apply changes to:").
  std::function<bool()> HasSelection;
};
TListDialogServices& ListDialogServices();

struct TListDialogCall {
  // In: the list to edit (never changed), nullptr for none or MixedListMarker().
  const TAutoList* List = nullptr;
  int32_t Level = 0;
  TDoc* Doc = nullptr;
  uint8_t Flags = 0;
  TGenerateListPreviewOptions Options;
  std::u16string Caption;
  // Out on OK: the definition chosen (NewList, owned by the caller now, or an associated
  // style list that received it), nullptr for no list, or MixedListMarker() when the user chose
  // nothing for a mixed selection.
  std::unique_ptr<TAutoList> NewList;
  TAutoList* Result = nullptr;
  int32_t ApplyTo = 0;
};

class TListForm : public TStdDlgForm {
  Q_OBJECT
public:
  TListForm(TListDialogCall& call, QWidget* parent = nullptr);
  ~TListForm() override;

  void SetDataToControls();
  void ControlChange(QObject* sender);
  bool ValidateLevel();
  void DlgButtonClick(QObject* sender) override;
  // The edited list, nullptr or the mixed marker.
  TAutoList* EditedList() const { return FEdited; }
  int32_t CurrentLevel() const { return FLevel; }
  // Moves the result into the call (OK).
  void TakeResult();
  TListLevel* LevelRecord();

  // Gallery pane.
  bool IsGalleryCommandEnabled(int32_t command) const;
  void RunGalleryCommand(int32_t command);
  bool GalleryChanged() const { return FGalleryChanged; }
  // The entries shown (nullptr: the "(No list)" cell).
  const std::vector<TAutoList*>& GalleryCells() const { return FCells; }
  TAutoList* AssociatedList() const { return FAssociated; }

  QTabBar* TabCtrl1;
  QListWidget* LvlLstBx;
  QRadioButton* BulLvlRadBtn;
  QRadioButton* NumLvlRadBtn;
  QLabel* PreviewPntBx;
  QLabel* BulPntBx;
  QPushButton* SymbolBtn;
  QPushButton* BulFntBtn;
  QPushButton* PictureBtn;
  QPushButton* BulPicSizeBtn;
  QComboBox* FollowBulCmbBx;
  TUpDownEdit* IndentBulUpDnEdt;
  TUpDownEdit* IndentTextUpDnEdt;
  QComboBox* NumStyleCmbBx;
  QPushButton* FontBtn;
  TUpDownEdit* StartAtUpDnEdt;
  TLevelTextEdit* LevelTextEdt;
  QComboBox* PrevLvlNumCmbBx;
  QComboBox* FollowNumCmbBx;
  QCheckBox* RestartChkBx;
  QCheckBox* LegalNumChkBx;
  QComboBox* NumAlignCmbBx;
  TUpDownEdit* NumAlignUpDnEdt;
  TUpDownEdit* IndentParTextUpDnEdt;
  QWidget* LevelPanel;
  QWidget* BulPanel;
  QWidget* NumPanel;
  QWidget* NoListPanel;
  QLabel* NoListLbl;
  QWidget* GalleryPane;
  QTabBar* TabCtrl2;
  QListWidget* LstBx;
  QComboBox* ApplyCmbBx;
  QLabel* ApplyLbl;
  QLabel* StyleHintLbl;
  QToolButton* AddToGalleryBtn;
  std::vector<QToolButton*> GalleryButtons;

private:
  void BuildControls();
  void SetUpWorkingLists();
  void SetUpApplyTo();
  void FillGallery();
  void UpdateGalleryToolbar();
  void RepaintPreviews();
  void RepaintGalleryCells();
  QPixmap Preview(const TAutoList* list, int32_t level, QSize size, int32_t lineCount, int32_t mode,
                  bool hideLabels, TListPreviewInfo* info) const;
  void TabCtrl1Change();
  void NumberStyleChange();
  void LevelTextChange();
  void InsertLevelNumberChange();
  void ShowStartAt(const TListLevel& record, bool emptyFirst);
  void GetPlaceholderDisplay(int32_t code, uint32_t& color, std::u16string& text) const;
  void BulSymbolBtnClick();
  void BulPicBtnClick();
  void BulPicSizeBtnClick();
  void FntBtnClick();
  int32_t ListTypeOf(const TAutoList* list) const;
  bool ListEdited() const { return IsRealList(FEdited); }
  bool OutlineEdited() const;
  std::vector<std::pair<std::u16string, int32_t>> BuildLevelLabels(const TAutoList* list) const;
  const TStyleList* StyleSheet() const;
  int32_t FirstRealCell() const;
  int32_t HighlightedCell() const;
  TAutoList* HighlightedEntry() const;
  void MarkGalleryChanged();
  void LoadHighlighted();
  void NestedEdit(TAutoList& source, const std::u16string& caption, TAutoList& target, bool add);
  // The preview box and the gallery cells show their lists whole in a full view when cut.
  void RegisterFullPreviews();
  void DrawFullPreview(QWidget& view) const;
  void DrawFullGalleryItem(QWidget& view, int32_t cell) const;

  TListDialogCall& FCall;
  TDoc* FDoc;
  std::array<std::unique_ptr<TAutoList>, 3> FWorking;
  TAutoList* FEdited = nullptr;
  int32_t FLevel = 0;
  int32_t FInitialLevel = 0;
  TAutoList* FAssociated = nullptr;
  std::vector<TAutoList*> FStyleLists;
  uint8_t FFlags = 0;
  TLevelMemory FMemory;
  bool FHandlersActive = false;
  bool FKeepGalleryItems = false;
  bool FGalleryChanged = false;
  std::vector<TNumberStyleItem> FNumberStyles;
  std::vector<TAutoList*> FCells;
  std::vector<TListPreviewInfo> FCellInfos;
  TListPreviewInfo FPreviewInfo;
};

// Runs the dialog; true on OK with the call's results filled.
bool ExecuteListDialog(TListDialogCall& call, QWidget* parent = nullptr);

}  // namespace tessarin
