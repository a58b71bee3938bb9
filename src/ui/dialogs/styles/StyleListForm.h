// StyleListForm.h — the Style dialog: the style sheet of a document as a tree of base and derived
// styles (or a flat list), where styles are created, modified, deleted, imported and re-based by
// dragging one onto another. It edits a copy; the caller applies the whole change as one
// operation, and "Apply" also names the highlighted style to apply to the selection.
#pragma once
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>
#include <string>
#include <vector>

#include "controls/FormBases.h"

namespace tessarin {

class TDoc;
class TStyleList;
class TStyleListEdit;
class TTreeNodeEx;
class TTreeViewEx;

// Fills the root with the sheet's styles by display name: all as roots in list mode, else each
// under its base style. A node is folded when its style's name is among folded.
void BuildStyleTreeNodes(TTreeNodeEx& root, const TStyleList& sheet, bool listMode,
                         const std::vector<std::string>& folded);

// The view mode bit of the internal flags: set for the flat list.
constexpr uint32_t StyleDialogListView = 0x8000;

class TEditStyleListForm : public TFormEx {
  Q_OBJECT
public:
  TEditStyleListForm(TStyleListEdit& edit, QWidget* parent = nullptr);

  int32_t CurrentStyle() const { return FCurrent; }
  void SelectStyle(int32_t index);
  void ViewBtnClick();
  void NewBtnClick();
  void EditBtnClick();
  void DelStyleBtnClick();
  void ImportBtnClick();
  void DlgButtonsClick(uint8_t kind);
  // The drag test and the drop of a re-basing drag.
  bool CanDrop(int32_t dragged, int32_t target) const;
  void Drop(int32_t dragged, int32_t target);

  TTreeViewEx* Tree;
  QLabel* DescStrLbl;
  QRadioButton* TreeBtn;
  QRadioButton* ListBtn;
  QPushButton* NewBtn;
  QPushButton* EditBtn;
  QPushButton* DelBtn;
  QPushButton* ImportBtn;
  QPushButton* ApplyBtn;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

private:
  bool ListMode() const;
  void RebuildTree();
  void UpdateControls();
  void SelectionChange();
  void FoldChange();
  // Edits the current style: flags of the New/Edit Style dialog.
  bool EditStyle(int32_t index, uint8_t flags);
  bool Validate();

  TStyleListEdit& FEdit;
  int32_t FCurrent;
  std::vector<std::string> FFolded;
};

// Runs the dialog on the edit; true for OK or Apply. On Cancel the document's lists are restored.
bool ExecuteEditStyleListDialog(TStyleListEdit& edit, QWidget* parent = nullptr);
// The Style command on the document: the dialog, then the change as one operation.
void RunStyleDialog(TDoc& doc, QWidget* parent = nullptr);

}  // namespace tessarin
