// SelectionPage.h — the Selection page of the Control Board: the active document's locked
// fragments as rows, each showing the start of its text, and the highlighted rows that the
// fragment commands (exclude, delete, copy, reselect) act on.
#pragma once
#include <QListWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controlboard/TControlBoard.h"

namespace tessarin {

class TDoc;
class TField;

// What a row shows of a fragment's text: one line, cut with "..." after this many characters.
constexpr int32_t LockRowTextLength = 60;
std::u16string LockRowText(std::u16string_view text);

struct TLockPanelHooks {
  std::function<void()> RequestRefresh;
  std::function<void()> FocusDocument;
  std::function<void(int32_t command)> ExecuteCommand;
};

class TLockPanel final : public QListWidget {
  Q_OBJECT
public:
  TLockPanel(QWidget* parent, TLockPanelHooks hooks);

  void Refresh(TDoc* doc);
  TDoc* Doc() const { return FDoc; }
  const std::vector<TField*>& Fragments() const { return FFragments; }
  // The highlighted (selected) fragments, in document order.
  std::vector<TField*> Highlighted() const;

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void Remember();

  TLockPanelHooks FHooks;
  TDoc* FDoc = nullptr;
  std::vector<TField*> FFragments;
  std::vector<std::u16string> FRowTexts;
  bool FFilling = false;
};

TBoardPageClass SelectionPageClass(TLockPanelHooks hooks);
// The Selection page once it exists, else nullptr.
TLockPanel* BoardSelectionPage();
// The locked fragments the shown Selection page highlights for the document; none without it.
std::vector<TField*> HighlightedLockedFragments(TDoc& doc);

namespace LockCmd {
enum : int32_t { Exclude = 5352, Delete = 5353, Copy = 5354, Reselect = 5355 };
}  // namespace LockCmd
// The page's commands on the highlighted fragments: exclude them from the locked selection,
// delete or copy their text, or select them again.
void RunLockedFragmentCommand(TDoc& doc, int32_t command, const TLockPanelHooks& hooks);
// The same on the fragments given, which must be lock fields of the document.
void RunLockedFragmentCommandOn(TDoc& doc, int32_t command, std::vector<TField*> fragments, const TLockPanelHooks& hooks);

}  // namespace tessarin
