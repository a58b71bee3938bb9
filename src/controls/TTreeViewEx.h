// TTreeViewEx.h — a tree drawn as hyperlink text: fold marks and captions are links of a
// THyperBox, the selected node highlighted and its ancestors in bold, with the program's own
// scroll bars. The tree's text and its fold and selection rules are plain code.
#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarin {

class THyperBox;
class TScrollBarEx;

class TTreeNodeEx {
public:
  TTreeNodeEx() = default;
  TTreeNodeEx(const TTreeNodeEx&) = delete;
  TTreeNodeEx& operator=(const TTreeNodeEx&) = delete;

  TTreeNodeEx& Add(int32_t id, std::string caption);
  void Clear() { FChildren.clear(); }
  TTreeNodeEx* Parent() const { return FParent; }
  const std::vector<std::unique_ptr<TTreeNodeEx>>& Children() const { return FChildren; }
  // Searches the children from the last to the first, each before its own subtree.
  TTreeNodeEx* FindNode(int32_t id) const;
  // Unfolds every ancestor, so that the node becomes visible.
  void ExpandParents();
  bool IsAncestorOf(const TTreeNodeEx* node) const;

  std::string Caption;
  bool Folded = false;
  int32_t Id = 0;

private:
  TTreeNodeEx* FParent = nullptr;
  std::vector<std::unique_ptr<TTreeNodeEx>> FChildren;
};

struct TTreeColors {
  int32_t Hot = 0xFF902A;        // the selected node's background
  int32_t PressedGlyph = 0xFFFFFF;  // the selected node's text
  int32_t ButtonFace = 0xF0F0F0;
  int32_t Glyph = 0;
  int32_t Ancestor = 224;        // a dark red
};

// The box text of the tree: fold links with the negative ids -Id - 1, caption links with the ids.
std::string BuildTreeText(const TTreeNodeEx& root, int32_t selectedId, const TTreeColors& colors);
// The node's row among the visible nodes in display order; -1 when a folded ancestor hides it.
int32_t FindVisibleRow(const TTreeNodeEx& root, int32_t id);

enum class TTreeClick { None, FoldChanged, Selected, DoubleClicked };
// A click on a link of the tree: a fold link toggles its node (and selects it when the selected
// node disappears in the fold); a caption selects its node, a double click reports it.
TTreeClick ApplyTreeClick(TTreeNodeEx& root, int32_t& selectedId, int32_t linkId, bool doubleClick);

class TTreeViewEx : public QWidget {
  Q_OBJECT
public:
  explicit TTreeViewEx(QWidget* parent = nullptr);
  ~TTreeViewEx() override;

  TTreeNodeEx& Root() { return *FRoot; }
  int32_t SelectedId() const { return FSelectedId; }
  void SetSelectedId(int32_t id) { FSelectedId = id; }
  THyperBox* Box() const { return FBox; }
  TScrollBarEx* HorzScrollBar() const { return FHorz; }
  TScrollBarEx* VertScrollBar() const { return FVert; }
  TTreeColors& Colors() { return FColors; }

  int32_t* HorzPosVar = nullptr;
  int32_t* TopLineVar = nullptr;
  int32_t MaxHeight = 200;

  // Builds the box text and sizes the control within MaxHeight.
  void Rebuild();
  // Scrolls a visible node into view.
  void ScrollToNode(int32_t id);

  std::function<void(QObject* sender, QPoint point)> OnSelect;
  std::function<void(QObject* sender, QPoint point)> OnNodeDblClick;
  std::function<void(QObject* sender)> OnFoldChange;

protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  std::unique_ptr<TTreeNodeEx> FRoot;
  TTreeColors FColors;
  THyperBox* FBox;
  TScrollBarEx* FHorz;
  TScrollBarEx* FVert;
  int32_t FSelectedId = -1;
  int32_t FOwnTopLine = 0;
};

}  // namespace tessarin
