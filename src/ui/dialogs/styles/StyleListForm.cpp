/*
 * Shows the sheet held by a TStyleListEdit as a tree of base styles or a flat list, and lets the
 * user add, edit, delete, import and rebase styles. FCurrent is the index of the selected style. A
 * change goes through FEdit and is followed by RebuildTree, which builds the nodes anew and
 * refreshes the buttons and description. OK and Apply close only after Validate and leave the
 * style to apply in Info().StyleIndex. RunStyleDialog commits the edit to the document; on Cancel
 * nothing is committed and the document's lists are restored.
 */
#include "ui/dialogs/styles/StyleListForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

#include "foundation/GuiMetrics.h"
#include "controls/THyperBox.h"
#include "controls/TTreeViewEx.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "foundation/TOptions.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "foundation/CodePages.h"
#include "foundation/Utf8.h"
#include "ui/dialogs/styles/EditStyleForm.h"
#include "ui/dialogs/styles/ImportStylesForm.h"
#include "ui/dialogs/styles/StyleSheetEditing.h"

namespace tessarin {

namespace {

constexpr int32_t StyleListHelp = 12000;


bool NameBefore(const std::pair<std::string, int32_t>& a, const std::pair<std::string, int32_t>& b) {
  return QString::compare(StyleNameText(a.first), StyleNameText(b.first), Qt::CaseInsensitive) < 0;
}

// Adds the styles based directly on one style, then calls itself for each of them. The names
// arrive sorted, so the children at every level are in name order too.
void AddDerived(TTreeNodeEx& node, int32_t base, const std::vector<std::pair<std::string, int32_t>>& names,
                const TStyleList& sheet, const std::vector<std::string>& folded, int32_t depth) {
  // A sheet read from a damaged file may hold a base cycle; the depth bounds the walk.
  if (depth > sheet.Count()) return;
  for (const auto& [name, index] : names) {
    if (sheet.Style(index).BaseIndex != base) continue;
    TTreeNodeEx& child = node.Add(index, name);
    // Folding is matched by style name, so it still holds after a change to the sheet has given
    // styles other indexes.
    child.Folded = std::find(folded.begin(), folded.end(), sheet.Style(index).Name) != folded.end();
    AddDerived(child, index, names, sheet, folded, depth + 1);
  }
}

}  // namespace

void BuildStyleTreeNodes(TTreeNodeEx& root, const TStyleList& sheet, bool listMode,
                         const std::vector<std::string>& folded) {
  std::vector<std::pair<std::string, int32_t>> names = sheet.GetDisplayNames();
  std::stable_sort(names.begin(), names.end(), NameBefore);
  if (listMode) {
    for (const auto& [name, index] : names) root.Add(index, name);
    return;
  }
  for (const auto& [name, index] : names) {
    const int32_t base = sheet.Style(index).BaseIndex;
    // A base that is a valid index puts the style below that base, where AddDerived adds it. With
    // 4 styles, base 2 goes under style 2, while -1 or 7 makes a top-level node.
    if (base >= 0 && base < sheet.Count() && base != index) continue;
    TTreeNodeEx& node = root.Add(index, name);
    node.Folded = std::find(folded.begin(), folded.end(), sheet.Style(index).Name) != folded.end();
    AddDerived(node, index, names, sheet, folded, 0);
  }
}

TEditStyleListForm::TEditStyleListForm(TStyleListEdit& edit, QWidget* parent)
    : TFormEx(parent), FEdit(edit), FCurrent(edit.Info().StyleIndex) {
  setObjectName(QStringLiteral("EditStyleListForm"));
  setWindowTitle(QStringLiteral("Style"));
  SetHelpId(StyleListHelp);
  // An unknown starting style falls back to style 0, or to -1 when the sheet is empty.
  if (FCurrent < 0 || FCurrent >= edit.List().Count()) FCurrent = edit.List().Count() > 0 ? 0 : -1;

  Tree = new TTreeViewEx(this);
  Tree->setMinimumSize(ScaleUI(250), ScaleUI(257));
  Tree->MaxHeight = ScaleUI(257);
  Tree->Box()->DragLinks = true;
  auto* stylesLabel = new QLabel(QStringLiteral("Styles:"), this);
  auto* descBox = new QGroupBox(QStringLiteral("Description"), this);
  DescStrLbl = new QLabel(descBox);
  DescStrLbl->setWordWrap(true);
  DescStrLbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  DescStrLbl->setMinimumHeight(ScaleUI(48));
  auto* descLayout = new QVBoxLayout(descBox);
  descLayout->addWidget(DescStrLbl);
  auto* viewBox = new QGroupBox(QStringLiteral("View as ..."), this);
  TreeBtn = new QRadioButton(QStringLiteral("&tree"), viewBox);
  ListBtn = new QRadioButton(QStringLiteral("&list"), viewBox);
  auto* viewLayout = new QHBoxLayout(viewBox);
  viewLayout->addWidget(TreeBtn);
  viewLayout->addWidget(ListBtn);
  NewBtn = new QPushButton(QStringLiteral("&New..."), this);
  EditBtn = new QPushButton(QStringLiteral("&Modify..."), this);
  DelBtn = new QPushButton(QStringLiteral("&Delete"), this);
  ImportBtn = new QPushButton(QStringLiteral("&Import..."), this);
  ApplyBtn = new QPushButton(QStringLiteral("Apply"), this);
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  // With autoDefault off, Enter presses OK even when one of these buttons has the focus.
  for (QPushButton* button : {NewBtn, EditBtn, DelBtn, ImportBtn, ApplyBtn, CancelBtn}) button->setAutoDefault(false);
  OkBtn->setDefault(true);

  auto* left = new QVBoxLayout;
  left->addWidget(stylesLabel);
  left->addWidget(Tree, 1);
  left->addWidget(descBox);
  auto* right = new QVBoxLayout;
  right->addWidget(viewBox);
  right->addSpacing(ScaleUI(8));
  for (QPushButton* button : {NewBtn, EditBtn, DelBtn, ImportBtn}) right->addWidget(button);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (QPushButton* button : {ApplyBtn, OkBtn, CancelBtn}) row->addWidget(button);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addLayout(row);
  resize(ScaleUI(492), ScaleUI(369));

  (ListMode() ? ListBtn : TreeBtn)->setChecked(true);
  // clicked comes only from the user, so the setChecked calls in UpdateControls do not lead back
  // into ViewBtnClick.
  connect(TreeBtn, &QRadioButton::clicked, this, [this] { ViewBtnClick(); });
  connect(ListBtn, &QRadioButton::clicked, this, [this] { ViewBtnClick(); });
  connect(NewBtn, &QPushButton::clicked, this, [this] { NewBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelStyleBtnClick(); });
  connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
  // The numbers are the kinds DlgButtonsClick tells apart: 0 OK, 1 Cancel, 2 Apply. A double click
  // on a node counts as Apply.
  connect(ApplyBtn, &QPushButton::clicked, this, [this] { DlgButtonsClick(2); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { DlgButtonsClick(0); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { DlgButtonsClick(1); });
  Tree->OnSelect = [this](QObject*, QPoint) { SelectionChange(); };
  Tree->OnFoldChange = [this](QObject*) { FoldChange(); };
  Tree->OnNodeDblClick = [this](QObject*, QPoint) { DlgButtonsClick(2); };
  // The pressed link is the style being dragged and the hot link the one under the pointer. This
  // only picks the cursor; the drop tests the pair again.
  Tree->Box()->OnLinkDrag = [this](QObject*, Qt::CursorShape& cursor) {
    const THyperBoxHLink* dragged = Tree->Box()->PressedLink();
    const THyperBoxHLink* target = Tree->Box()->HotLink();
    cursor = dragged && target && CanDrop(dragged->Id, target->Id) ? Qt::DragMoveCursor : Qt::ForbiddenCursor;
  };
  Tree->Box()->OnDragEnd = [this](QObject*) {
    const THyperBoxHLink* dragged = Tree->Box()->PressedLink();
    const THyperBoxHLink* target = Tree->Box()->HotLink();
    if (dragged && target && CanDrop(dragged->Id, target->Id)) Drop(dragged->Id, target->Id);
  };
  RebuildTree();
  Tree->setFocus();
}

// Without options the tree view is used.
bool TEditStyleListForm::ListMode() const {
  return OptionsExist() && (Options().Internal.Flags & StyleDialogListView) != 0;
}

void TEditStyleListForm::RebuildTree() {
  Tree->Root().Clear();
  BuildStyleTreeNodes(Tree->Root(), FEdit.List(), ListMode(), FFolded);
  // The selection may point past the end once styles are gone: index 4 in a sheet now of 4 styles
  // becomes 3, and an empty sheet gives -1.
  if (FCurrent >= FEdit.List().Count()) FCurrent = FEdit.List().Count() - 1;
  // The parents are opened so that the selected style is not hidden inside a folded branch.
  if (TTreeNodeEx* node = FCurrent >= 0 ? Tree->Root().FindNode(FCurrent) : nullptr) node->ExpandParents();
  Tree->SetSelectedId(FCurrent);
  Tree->Rebuild();
  if (FCurrent >= 0) Tree->ScrollToNode(FCurrent);
  Tree->update();
  UpdateControls();
}

void TEditStyleListForm::UpdateControls() {
  const bool any = FCurrent >= 0 && FCurrent < FEdit.List().Count();
  QString description;
  if (any) {
    try {
      description = StyleDescriptionText(FEdit.List().Style(FCurrent).GetDescription(true));
    } catch (const std::exception&) {
      // A description that cannot be built is shown as empty instead of ending the dialog.
      description.clear();
    }
  }
  DescStrLbl->setText(description);
  TreeBtn->setChecked(!ListMode());
  ListBtn->setChecked(ListMode());
  EditBtn->setEnabled(any);
  DelBtn->setEnabled(any);
  ApplyBtn->setEnabled(any);
}

void TEditStyleListForm::SelectStyle(int32_t index) {
  FCurrent = index;
  RebuildTree();
}

// Only the selection moved, so the nodes stay as they are and just the buttons and description
// follow.
void TEditStyleListForm::SelectionChange() {
  FCurrent = Tree->SelectedId();
  UpdateControls();
}

// Collects the folded names from the whole tree anew, so opened branches drop out. RebuildTree
// hands the list to the next set of nodes.
void TEditStyleListForm::FoldChange() {
  FFolded.clear();
  // A std::function, because the lambda has to call itself.
  std::function<void(const TTreeNodeEx&)> walk = [&](const TTreeNodeEx& node) {
    for (const auto& child : node.Children()) {
      if (child->Folded) FFolded.push_back(FEdit.List().Style(child->Id).Name);
      walk(*child);
    }
  };
  walk(Tree->Root());
  std::sort(FFolded.begin(), FFolded.end());
  SelectionChange();
}

void TEditStyleListForm::ViewBtnClick() {
  if (OptionsExist()) {
    uint32_t& flags = Options().Internal.Flags;
    // Only the list view bit changes; the other internal flags keep their values. Without options
    // nothing is stored, and the rebuild sets the buttons back to tree.
    flags = ListBtn->isChecked() ? flags | StyleDialogListView : flags & ~StyleDialogListView;
  }
  RebuildTree();
}

bool TEditStyleListForm::EditStyle(int32_t index, uint8_t flags) {
  TStyleList& sheet = FEdit.List();
  // The dialog writes into this copy, so the sheet sees the changes only through StoreStyle after
  // OK. The copy names the sheet as its owner, which the dialog needs for names, bases and the
  // document.
  TStyle copy(&sheet, sheet.Style(index));
  if (!ExecuteEditStyleDialog(copy, index, flags, this)) return false;
  FEdit.StoreStyle(index, copy);
  RebuildTree();
  return true;
}

void TEditStyleListForm::NewBtnClick() {
  // The style has to be in the sheet before it is edited, since EditStyle copies it from there.
  // Cancel takes it out again, and FCurrent moves to it only on OK.
  const int32_t index = FEdit.AddNewStyle();
  if (EditStyle(index, EditStyleFlag::New)) {
    FCurrent = index;
    RebuildTree();
  } else {
    FEdit.DropNewStyle(index);
    RebuildTree();
  }
}

void TEditStyleListForm::EditBtnClick() {
  if (FCurrent >= 0 && FCurrent < FEdit.List().Count()) EditStyle(FCurrent, 0);
}

void TEditStyleListForm::DelStyleBtnClick() {
  if (FEdit.DeleteStyle(FCurrent, false)) RebuildTree();
}

void TEditStyleListForm::ImportBtnClick() {
  // FCurrent is passed by reference, so the import can move the selection before the tree is
  // rebuilt.
  if (ImportStylesIntoList(FEdit, FCurrent, this)) RebuildTree();
}

bool TEditStyleListForm::CanDrop(int32_t dragged, int32_t target) const {
  // The flat list shows no bases, so nothing can be dropped in it.
  if (ListMode() || dragged < 0 || target < 0 || dragged >= FEdit.List().Count()) return false;
  // Dropping a style on itself or on the base it already has would change nothing and is refused,
  // as is a base that CanBeBaseOf rules out.
  return target != dragged && FEdit.List().Style(dragged).BaseIndex != target &&
         CanBeBaseOf(FEdit.List(), dragged, target);
}

void TEditStyleListForm::Drop(int32_t dragged, int32_t target) {
  if (!CanDrop(dragged, target) || !FEdit.Rebase(dragged, target)) return;
  FCurrent = dragged;
  RebuildTree();
}

// FEdit.Validate gives -1 when the sheet is in order, or the index of the style at fault. That
// style is selected and opened with its name editable, even a built-in one. The result is false
// even after a successful edit, so the user presses OK or Apply again and the whole sheet is
// checked anew.
bool TEditStyleListForm::Validate() {
  const int32_t found = FEdit.Validate();
  if (found == -1) return true;
  if (found >= 0) {
    FCurrent = found;
    RebuildTree();
    EditStyle(found, EditStyleFlag::NameEditable);
  }
  return false;
}

void TEditStyleListForm::DlgButtonsClick(uint8_t kind) {
  switch (kind) {
    case 0:
      if (!Validate()) return;
      // OK keeps the edited sheet but names no style to apply; Apply below passes the selected
      // one. Both end with result 1.
      FEdit.Info().StyleIndex = -1;
      done(1);
      return;
    case 2:
      if (FCurrent < 0 || !Validate()) return;
      FEdit.Info().StyleIndex = FCurrent;
      done(1);
      return;
    // Cancel ends with 2, which ExecuteEditStyleListDialog treats as not accepted.
    default: done(2); return;
  }
}

bool ExecuteEditStyleListDialog(TStyleListEdit& edit, QWidget* parent) {
  // The lists are saved before the form opens because editing a style can change them in the
  // document directly. On OK the saved lists move into the edit's info as EditedLists; otherwise
  // they are put back.
  std::vector<std::unique_ptr<TAutoList>> backups = BackUpDocLists(edit.Doc());
  TEditStyleListForm form(edit, parent);
  const bool ok = form.exec() == 1;
  if (ok) edit.Info().EditedLists = std::move(backups);
  else RestoreDocLists(edit.Doc(), backups);
  return ok;
}

void RunStyleDialog(TDoc& doc, QWidget* parent) {
  const int32_t current = doc.CurParFormat()[ParValue::Style];
  // An undefined paragraph style is passed as -1, and the form then starts at its first style.
  TStyleListEdit edit(doc, current == UndefValue ? -1 : current);
  if (!ExecuteEditStyleListDialog(edit, parent)) return;
  // Modified is read before Release hands the edit's content over; as arguments of one call, the
  // two would have no fixed order. The commit runs even without a change, because Apply may still
  // have named a style.
  const bool changed = edit.Modified();
  CommitStyleListEdit(doc, edit.Release(), changed);
}

}  // namespace tessarin
