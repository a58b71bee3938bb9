// IndexEntriesPage.h — the Index page of the Control Board: the document's index entries (XE
// fields) as rows, found by typing, and the commands that mark, edit, delete, sort and go to
// entries.
#pragma once
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/controlboard/TControlBoard.h"

namespace tessarin {

class TDoc;
class TField;
class TBookmarkPanelHintWindow;

namespace IndexCmd {
enum : int32_t {
  NewEntry = 5300, NewEntryFromPanel = 5301, EditEntry = 5305, DeleteEntries = 5310, SortAlphabetically = 5315,
  SortByLocation = 5316, GoToEntry = 5320
};
}  // namespace IndexCmd

constexpr uint32_t IndexAlphabeticalFlag = 0x40000;

// The text a row shows for an entry: its text, and under it a note of its cross-reference or
// bookmark and of its bold or italic page number in parentheses.
std::u16string IndexRowText(std::u16string_view instruction);

// The row whose text begins with the search text, without regard to case; -1.
int32_t FindIndexRow(const std::vector<std::u16string>& rows, std::u16string_view search);
// Typing a character: the search text grows by it, or starts again from it when no row begins
// with the longer text. Answers the row found (-1 none).
int32_t ExtendIndexSearch(const std::vector<std::u16string>& rows, std::u16string& search, char16_t ch);
// The row to highlight after the selected rows go: the first unselected at or after the
// highlighted one, else the last unselected before it; -1 when every row goes. The answer is
// an index into the rows that remain.
int32_t RowAfterDeletion(const std::vector<bool>& selected, int32_t highlighted);

struct TIndexHooks {
  std::function<void()> RequestRefresh;
  std::function<void()> FocusDocument;
  std::function<void(int32_t command)> ExecuteCommand;
  // Compares entries for the alphabetical order; without it the rows keep document order.
  const class ITextCollator* Collator = nullptr;
  std::function<void(const std::u16string& text)> Inform;
  QWidget* DialogParent = nullptr;
  // Whether the program is the active application (none: it is).
  std::function<bool()> ApplicationActive;
};

// What a document keeps of the page.
struct TIndexDocState {
  TField* Highlighted = nullptr;  // the entry the user picked; forgotten when the document changes
  int32_t TopRow = 0;
  int32_t KnownSerial = -1;
  int32_t KnownUndoIndex = -1;
};
TIndexDocState& IndexStateOf(const TDoc& doc);

class TIndexPanel final : public QListWidget {
  Q_OBJECT
public:
  TIndexPanel(QWidget* parent, TIndexHooks hooks);

  void Refresh(TDoc* doc);
  const std::vector<TField*>& Entries() const { return FEntries; }
  const std::vector<std::u16string>& RowTexts() const { return FRowTexts; }
  const std::u16string& SearchText() const { return FSearch; }
  int32_t SelectedCount() const;
  TField* HighlightedEntry() const;
  void ClearSearch();

  void GoToEntry(TDoc& doc);
  void EditEntry(TDoc& doc);
  void DeleteEntries(TDoc& doc);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

private:
  void Remember(TDoc& doc, TField* entry);
  // The entry under the mouse shows in the document for a moment (with hover previews on).
  void HoverAt(QPoint pos);
  void EndHover();

  TIndexHooks FHooks;
  TDoc* FDoc = nullptr;
  std::vector<TField*> FEntries;
  std::vector<std::u16string> FRowTexts;
  std::u16string FSearch;
  bool FFilling = false;
  bool FDeleteKey = false;
  bool FHovering = false;  // the page started the document's temporary highlight
  // Shows a row the list cuts off at the right whole, over the row.
  QPointer<TBookmarkPanelHintWindow> FHint;
};

// The commands of the page, through the program's command layer.
bool IndexCommandHandles(int32_t command);
void RunIndexCommand(TDoc& doc, int32_t command, const TIndexHooks& hooks);

TBoardPageClass IndexPageClass(TIndexHooks hooks);
TIndexPanel* BoardIndexPage();

}  // namespace tessarin
