// StylePanel.h — the Styles page: the styles of the active document as a list of samples (each
// name painted in its style's character format) or as a tree of base and derived styles, with
// the page's commands: new, modify, delete, import, update from the selection, apply, and select
// the paragraphs of the highlighted style. The Control Board hosts it; it works on its own too.
#pragma once
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TTreeViewEx;

namespace StyleCmd {
enum : int32_t { New = 9600, Modify = 9601, Update = 9609, Delete = 9610, Apply = 9615, SelectPars = 9620,
                 Import = 9625 };
}  // namespace StyleCmd

// The view bit (set: list of samples) and the popup-description bit of the internal flags.
constexpr uint32_t StylesPageListView = 0x10000;
constexpr uint32_t StylesPagePopupDescriptions = 0x800;

// What the program lends the page: the focus of a document's window after a command that acts on
// the document.
struct TStylesPageServices {
  std::function<void(TDoc& doc)> FocusDocument;
};
TStylesPageServices& StylesPageServices();

// What a document keeps of the page: the style the user picked (forgotten once the document
// changes) and the names of the styles whose tree nodes are folded.
struct TStylesDocState {
  std::string Picked;
  int32_t KnownSerial = -1;
  int32_t KnownUndoIndex = -1;
  std::vector<std::string> Folded;
};
TStylesDocState& StylesStateOf(const TDoc& doc);

// The style the page highlights for the document: the one picked while the document has not
// changed since, else the current paragraph's style; -1 while that is mixed or only end-of-row
// marks are selected.
int32_t DocStyleToHighlight(TDoc& doc);

class TStylePanel : public QWidget {
  Q_OBJECT
public:
  explicit TStylePanel(QWidget* parent = nullptr);

  // The document the page shows; nullptr for none. Refresh rebuilds the list and the tree.
  void SetDoc(TDoc* doc);
  TDoc* Doc() const { return FDoc; }
  void Refresh();
  // The style of the selected row, -1 for none.
  int32_t Highlighted() const;
  void Highlight(int32_t style);
  // Highlights the document's style (DocStyleToHighlight) and brings its row and node into view.
  void FollowDoc();
  // The popup description of the row at the point of the list's viewport; empty for none or
  // while descriptions are off.
  QString HintAt(QPoint viewportPos) const;

  // Whether the command runs now; when not, reason says why.
  bool CanRun(int32_t command, std::string* reason = nullptr);
  // Runs a page command; false when it did nothing.
  bool Execute(int32_t command);
  bool RunStyleCommand(int32_t command);
  bool DeleteSelectedStyle();
  int32_t SelectStyleOccurrences(bool countOnly);
  // The re-basing drag of the tree.
  bool CanDrop(int32_t dragged, int32_t target) const;
  bool Drop(int32_t dragged, int32_t target);
  void ViewButtonClick(bool list);

  QLabel* Title;
  QRadioButton* TreeBtn;
  QRadioButton* ListBtn;
  QListWidget* List;
  TTreeViewEx* Tree;
  QCheckBox* Descriptions;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  bool ListView() const;
  void Layout();
  void FoldChange();
  // The user highlighted the row: the document keeps the style's name.
  void Pick(int32_t style);
  // After a page command: its style is highlighted and counts as picked after the change it made.
  void HighlightPicked(int32_t style);

  TDoc* FDoc = nullptr;
  std::vector<std::string> FFolded;
  bool FReady = false;
  bool FFollowing = false;  // the highlight follows the document, not the user
};

}  // namespace tessarin
