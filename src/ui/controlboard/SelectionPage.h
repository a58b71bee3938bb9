// SelectionPage.h — the Selection page of the Control Board: one row per fragment of the
// selection, or of the locked selection when there is one, each showing the start of the
// fragment's text; a double click puts the caret at the fragment, resting on a row shows it.
#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "ui/controlboard/TControlBoard.h"

class QLabel;
class QListWidget;

namespace tessarin {

class TDoc;
class TField;

struct TSelectionPageHooks {
  std::function<void()> RequestRefresh;
  std::function<void()> FocusDocument;
  std::function<void(int32_t command)> ExecuteCommand;
  std::function<bool()> ApplicationActive;
};

// The part of a fragment a row shows: its first paragraph, at most 100 characters.
TDocRange SelectionRowRange(const TDoc& doc, const TDocRange& range);

// A row's text cut from its end, with "...", until it fits the width the measure gives.
std::u16string FitSelectionRowText(std::u16string text, const std::function<int32_t(const std::u16string&)>& width,
                                   int32_t available);

class TSelPanel final : public QWidget {
  Q_OBJECT
public:
  TSelPanel(QWidget* parent, TSelectionPageHooks hooks);
  ~TSelPanel() override;

  void Refresh(TDoc* doc);
  TDoc* Doc() const { return FDoc; }
  QLabel& Caption() const { return *FCaption; }
  QListWidget& List() const { return *FList; }
  const std::vector<std::u16string>& Texts() const { return FTexts; }
  bool Locked() const { return FLocked; }
  void ListDblClick(int32_t row);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Layout();
  void HoverAt(const QPoint& pos);
  void EndHover();

  TSelectionPageHooks FHooks;
  QLabel* FCaption;
  QListWidget* FList;
  TDoc* FDoc = nullptr;
  std::vector<std::u16string> FTexts;
  std::vector<TDocRange> FRanges;
  bool FLocked = false;
  bool FHighlighting = false;
  int32_t FHoverRow = -1;
};

TBoardPageClass SelectionPageClass(TSelectionPageHooks hooks);
// The Selection page once it exists, else nullptr.
TSelPanel* BoardSelectionPage();
// The locked fragments whose rows the shown Selection page highlights for the document; none
// without the page or without a locked selection.
std::vector<TField*> HighlightedLockedFragments(TDoc& doc);

namespace LockCmd {
enum : int32_t { Exclude = 5352, Delete = 5353, Copy = 5354, Reselect = 5355 };
}  // namespace LockCmd
// The page's commands on the highlighted locked fragments: exclude them from the locked
// selection, delete or copy their text, or select them again.
void RunLockedFragmentCommand(TDoc& doc, int32_t command, const TSelectionPageHooks& hooks);
// The same on the fragments given, which must be lock fields of the document.
void RunLockedFragmentCommandOn(TDoc& doc, int32_t command, std::vector<TField*> fragments,
                                const TSelectionPageHooks& hooks);

}  // namespace tessarin
