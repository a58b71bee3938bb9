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

private:
  bool ListView() const;
  void Layout();
  void FoldChange();

  TDoc* FDoc = nullptr;
  std::vector<std::string> FFolded;
  bool FReady = false;
};

}  // namespace tessarin
