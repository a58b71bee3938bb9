/*
 * Turns a tree of nodes into marked-up text for a hyperlink box, and clicks on that text back into
 * fold and selection changes. BuildTreeText walks the unfolded nodes, Rebuild hands the result to
 * the box and sizes box, bars and control, and a click goes through ApplyTreeClick and then
 * Rebuild again. The caller can keep the scroll state in the integers behind TopLineVar and
 * HorzPosVar, which the bars' handler writes and Rebuild reads. After a change to nodes, colours
 * or selection from outside, Rebuild has to be called for it to show.
 */
#include "controls/TTreeViewEx.h"

#include <QApplication>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "controls/HyperBoxLayout.h"
#include "controls/THyperBox.h"
#include "controls/TScrollBarEx.h"
#include "foundation/GuiMetrics.h"

namespace tessarin {

// The child sits in a unique_ptr, so the returned reference stays valid while more siblings are
// added and the vector grows. It ends with Clear on the parent.
TTreeNodeEx& TTreeNodeEx::Add(int32_t id, std::string caption) {
  auto child = std::make_unique<TTreeNodeEx>();
  child->Id = id;
  child->Caption = std::move(caption);
  child->FParent = this;
  FChildren.push_back(std::move(child));
  return *FChildren.back();
}

// The node itself is not tested; null means that no descendant has the id.
TTreeNodeEx* TTreeNodeEx::FindNode(int32_t id) const {
  for (auto it = FChildren.rbegin(); it != FChildren.rend(); ++it) {
    if ((*it)->Id == id) return it->get();
    if (TTreeNodeEx* found = (*it)->FindNode(id)) return found;
  }
  return nullptr;
}

void TTreeNodeEx::ExpandParents() {
  for (TTreeNodeEx* p = FParent; p; p = p->FParent) p->Folded = false;
}

// A node is not its own ancestor, and null gives false, which covers a tree without a selection.
bool TTreeNodeEx::IsAncestorOf(const TTreeNodeEx* node) const {
  for (const TTreeNodeEx* p = node ? node->FParent : nullptr; p; p = p->FParent)
    if (p == this) return true;
  return false;
}

namespace {

// The code character closes the number as well as opening it: 224 becomes the code, the digits 224
// and the code again.
std::string Coded(uint8_t code, int32_t value) { return char(code) + std::to_string(value) + char(code); }

void NodeText(const TTreeNodeEx& node, int32_t depth, const TTreeNodeEx* selected, const TTreeColors& colors,
              std::string& text, bool& first) {
  // The break goes before each row except the first, so the text does not end in an empty row.
  if (!first) text += char(HyperCode::LineEnd);
  first = false;
  const bool isSelected = &node == selected;
  const bool isAncestor = node.IsAncestorOf(selected);
  if (isSelected) text += Coded(HyperCode::BackColor, colors.Hot) + Coded(HyperCode::TextColor, colors.PressedGlyph);
  for (int32_t i = 0; i < depth; ++i) text += std::string(" ") + char(HyperCode::Step) + " ";
  text += ' ';
  // The fold mark needs an id that cannot be taken for a caption's: id 0 gives -1 and id 4 gives
  // -5. This works for ids from 0 upwards.
  if (!node.Children().empty())
    text += MakeHyperBoxLink(-node.Id - 1, std::string(1, char(node.Folded ? HyperCode::Collapsed : HyperCode::Expanded)));
  else
    text += char(HyperCode::Step);
  text += ' ';
  // The selected node is not its own ancestor, so these codes and the highlight do not meet in one
  // row.
  if (isAncestor) text += char(HyperCode::Bold) + Coded(HyperCode::TextColor, colors.Ancestor);
  text += MakeHyperBoxLink(node.Id, node.Caption);
  if (isAncestor) text += char(HyperCode::Bold) + Coded(HyperCode::TextColor, colors.Glyph);
  if (isSelected) text += Coded(HyperCode::BackColor, colors.ButtonFace) + Coded(HyperCode::TextColor, colors.Glyph);
  if (node.Folded) return;
  for (const auto& child : node.Children()) NodeText(*child, depth + 1, selected, colors, text, first);
}

// The root's own Folded flag is ignored, because the root has no row and BuildTreeText starts at
// its children whatever the flag says.
bool IsVisible(const TTreeNodeEx& node) {
  for (const TTreeNodeEx* p = node.Parent(); p; p = p->Parent())
    if (p->Folded && p->Parent()) return false;
  return true;
}

// Counts in the order in which NodeText writes the rows. With an open A holding A1 and A2,
// followed by B, a search for B counts A, A1 and A2 and ends with row 3. Ids are expected to be
// unique.
void CountRows(const TTreeNodeEx& node, int32_t id, int32_t& row, bool& found) {
  for (const auto& child : node.Children()) {
    if (found) return;
    if (child->Id == id) {
      found = true;
      return;
    }
    ++row;
    if (!child->Folded) CountRows(*child, id, row, found);
  }
}

}  // namespace

std::string BuildTreeText(const TTreeNodeEx& root, int32_t selectedId, const TTreeColors& colors) {
  const TTreeNodeEx* selected = selectedId >= 0 ? root.FindNode(selectedId) : nullptr;
  std::string text;
  bool first = true;
  for (const auto& node : root.Children()) NodeText(*node, 0, selected, colors, text, first);
  return text;
}

int32_t FindVisibleRow(const TTreeNodeEx& root, int32_t id) {
  const TTreeNodeEx* node = root.FindNode(id);
  if (!node || !IsVisible(*node)) return -1;
  int32_t row = 0;
  bool found = false;
  CountRows(root, id, row, found);
  return found ? row : -1;
}

TTreeClick ApplyTreeClick(TTreeNodeEx& root, int32_t& selectedId, int32_t linkId, bool doubleClick) {
  // Reverses the id made in NodeText: -5 gives 5 - 1 = 4. Since this comes before the double-click
  // test, a double click on a fold mark toggles too.
  if (linkId < 0) {
    TTreeNodeEx* node = root.FindNode(-linkId - 1);
    if (!node) return TTreeClick::None;
    node->Folded = !node->Folded;
    const TTreeNodeEx* selected = selectedId >= 0 ? root.FindNode(selectedId) : nullptr;
    // A selection without a visible row could not be highlighted, so it moves to the node just
    // clicked.
    if (selected && !IsVisible(*selected)) selectedId = node->Id;
    return TTreeClick::FoldChanged;
  }
  if (doubleClick) return TTreeClick::DoubleClicked;
  if (linkId == selectedId) return TTreeClick::None;
  selectedId = linkId;
  return TTreeClick::Selected;
}

TTreeViewEx::TTreeViewEx(QWidget* parent)
    : QWidget(parent), FRoot(std::make_unique<TTreeNodeEx>()), FBox(new THyperBox(this)),
      FHorz(new TScrollBarEx(this)), FVert(new TScrollBarEx(this)) {
  FHorz->Bar().SmallChange = ScaleUI(10);
  FVert->SetVertical(true);
  FHorz->hide();
  FVert->hide();
  // The bar's position counts up from 0 while ScrollX runs from 0 downwards, hence the minus sign:
  // position 40 is ScrollX -40.
  const auto scrolled = [this](QObject* sender) {
    if (sender == FHorz) {
      FBox->Layout().ScrollX = -FHorz->Position();
      if (HorzPosVar) *HorzPosVar = -FHorz->Position();
    } else if (TopLineVar) {
      *TopLineVar = FVert->Position();
    }
    Rebuild();
    update();
  };
  FHorz->OnChange = scrolled;
  FVert->OnChange = scrolled;
  // The wheel over the box moves the tree's vertical bar, not a bar of the box's own.
  FBox->installEventFilter(this);
  FBox->LinkStyle = false;
  FBox->Border = false;
  // The handlers run before Rebuild, so what they change in the tree is already in the new text.
  // They must not delete the view, which is still used afterwards.
  FBox->OnLinkClick = [this](const THyperBoxHLink& link, QPoint point, bool doubleClick) {
    switch (ApplyTreeClick(*FRoot, FSelectedId, link.Id, doubleClick)) {
      case TTreeClick::FoldChanged: if (OnFoldChange) OnFoldChange(this); break;
      case TTreeClick::Selected: if (OnSelect) OnSelect(this, point); break;
      case TTreeClick::DoubleClicked: if (OnNodeDblClick) OnNodeDblClick(this, point); break;
      case TTreeClick::None: break;
    }
    Rebuild();
    update();
  };
}

TTreeViewEx::~TTreeViewEx() = default;

void TTreeViewEx::Rebuild() {
  THyperBoxLayout& layout = FBox->Layout();
  int32_t* top = TopLineVar ? TopLineVar : &FOwnTopLine;
  FBox->SetData(BuildTreeText(*FRoot, FSelectedId, FColors));
  layout.VisibleRows = THyperBoxLayout::Unlimited;
  // A first layout without limits measures the number of rows and the widest one, which the
  // decisions about the bars need.
  layout.FormatText(THyperBoxLayout::Unlimited, *top);
  const int32_t rows = int32_t(layout.Rows().size());
  const int32_t lh = std::max(1, layout.LineHeight);
  const int32_t s = FVert->Bar().PartSize;
  const int32_t margin = layout.TopMargin;
  const int32_t widest = layout.WidestRow();
  const bool needV = (MaxHeight - 2 * margin - 2) / lh < rows;
  const bool needH = width() - (needV ? s : 0) - 2 < 16 + widest;
  // The horizontal bar takes height and can force the vertical one. With MaxHeight 200, margin 2,
  // line height 16 and bar size 17, 12 rows fit without it (194 / 16) but 11 with it (177 / 16).
  // Therefore showsV is worked out from this count and not from needV.
  const int32_t visible = std::max(1, (MaxHeight - 2 * margin - (needH ? s : 0) - 2) / lh);
  layout.VisibleRows = visible;
  *top = std::max(0, std::min(*top, rows - visible));
  const bool showsV = visible < rows;
  const int32_t boxWidth = width() - (showsV ? s : 0) - 2;
  // An empty tree still gets the height of one row.
  const int32_t boxHeight = lh * std::min(visible, std::max(rows, 1)) + margin;
  FBox->setGeometry(1, 1, boxWidth, boxHeight);
  if (HorzPosVar) layout.ScrollX = *HorzPosVar;
  // With a widest row of 300 and a box width of 200, ScrollX may run from -116 to 0.
  layout.ScrollX = std::clamp(layout.ScrollX, -std::max(0, 16 + widest - boxWidth), 0);
  // The box itself never wraps and shows no scroll bar of its own: the tree's bars stand in.
  const int32_t keepVisible = layout.VisibleRows;
  layout.VisibleRows = THyperBoxLayout::Unlimited;
  FBox->FormatText(THyperBoxLayout::Unlimited, top);
  layout.VisibleRows = keepVisible;
  const int32_t height = (needH ? s : 0) + boxHeight + margin + 2;
  resize(width(), height);
  if (needH) {
    TScrollBarParts& bar = FHorz->Bar();
    // The fields are set directly because SetPosition would fire OnChange, whose handler calls
    // Rebuild.
    bar.Max = widest + 16;
    bar.PageSize = boxWidth;
    bar.LargeChange = boxWidth * 9 / 10;
    bar.Position = -layout.ScrollX;
    FHorz->setGeometry(1, height - s - 1, boxWidth, s);
    FHorz->CalcParts();
    FHorz->show();
  } else {
    FHorz->hide();
  }
  if (showsV) {
    TScrollBarParts& bar = FVert->Bar();
    bar.Max = rows;
    bar.PageSize = visible;
    // A page step leaves one row of the previous page in view.
    bar.LargeChange = visible - 1;
    bar.Position = *top;
    FVert->setGeometry(width() - s - 1, 1, s, height - (needH ? s : 0) - 2);
    FVert->CalcParts();
    FVert->show();
  } else {
    FVert->hide();
  }
  FBox->update();
}

void TTreeViewEx::ScrollToNode(int32_t id) {
  if (!TopLineVar || FBox->Layout().VisibleRows < 1) return;
  const int32_t row = FindVisibleRow(*FRoot, id);
  if (row < 0) return;
  const int32_t visible = FBox->Layout().VisibleRows;
  if (row < *TopLineVar) *TopLineVar = row;
  // Moves no further than needed: row 20 with top 5 and 11 visible rows gives top 10, so the node
  // becomes the last row shown.
  if (row >= *TopLineVar + visible) *TopLineVar = row - visible + 1;
  Rebuild();
}

bool TTreeViewEx::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FBox && event->type() == QEvent::Wheel) {
    const int32_t delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (FVert->isVisible() && delta != 0)
      FVert->SetPosition(WheelTarget(FVert->Bar(), delta, QApplication::wheelScrollLines()));
    // The wheel is consumed even when the vertical bar is hidden, so the box does not scroll by
    // itself.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TTreeViewEx::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Mid));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace tessarin
