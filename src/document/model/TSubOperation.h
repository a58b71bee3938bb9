// TSubOperation.h — one reversible change of a document, the unit that operations record and
// that undo and redo replay; the empty one that only asks for re-layout, and the ones that
// move and sort paragraphs. Content and field marks are in TTextSubOperations.h.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace tessarin {

class ITextCollator;
class TDoc;

// The document state flags of the undo machinery: the sub-operations, the operations, the
// undo list and the edit-action dispatcher with its update after a change.
namespace EditState {
enum : uint8_t {
  FollowChanges = 11,
  HoldRepaints = 13,
  KeepWindowMeasures = 14,
  NoZoomRepaint = 16,
  NoWindowWork = 20,
  HeaderFooterChanged = 27,
  SectionsDirty = 28,
  KeepPages = 30,  // pagination keeps the pages before the re-layout start
  LayoutMarkingSuspended = 32,
  UpdatedAfterChange = 33,  // pagination clears it when it completes
  FormatSetAtCaret = 34,    // the current format was set at the caret and no longer follows the text
  KeepCurrentFormat = 35,
  UnchangedSinceLoad = 36,
  CaretUpdating = 37,
  NoCaretScroll = 38,
  ScrollWide = 39,  // a fifth of the window width shows beside the caret
  UndoRunning = 41,
  UndoRedoRunning = 42,
  LinkedUndoRunning = 43,
  KeepContentObjects = 44,  // the document is going: content sub-operations free nothing
  ChangedSinceSafeCopy = 76,
  MovingPars = 89,
  RecordingEdgeFormats = 90,
  FieldIndexDirty = 92,
  UseSavedResults = 95,
  LastOperationCommitted = 111,
  PaintingSuspended = 112,
  DispatcherRunning = 113,
  UpdatingAfterChange = 114,
  KeepCaretAtInvisibleSelection = 115,
  ScrollWithMargin = 116,  // twice the caret height above and below
  FieldUpdateDue = 117,
  MessageShown = 119,
  RulerPaintRequested = 120,
  PaintingDeferred = 121,
  OvertypeKeepsNext = 123,
  KeepTransientCaretValue = 128,
  SelectionMark = 131,
  KeepSelectionMark = 132,
  KeepWordCompletion = 140,
  KeepStatusMessage = 143,
  EmptyWholeCells = 144,
  DraftAreaValid = 152,
  ListsDirty = 153,
  KeepRevealedStep = 161,
  CenterSpotlight = 162,
  HeadingsChanged = 127,
  Hidden = 65,
};
}  // namespace EditState

// Protocol: the creator builds the sub-operation with what the forward change needs, calls
// Execute once and hands it to TDoc::AddSubOperation. After that it holds what undoing needs;
// Swap restores the document and keeps what doing it again needs. Where Execute is not
// overridden Swap is its own inverse, so undo and redo both call Swap.
class TSubOperation {
public:
  explicit TSubOperation(TDoc& doc) : FDoc(doc) {}
  TSubOperation(const TSubOperation&) = delete;
  TSubOperation& operator=(const TSubOperation&) = delete;
  virtual ~TSubOperation() = default;

  virtual void Swap() = 0;
  virtual void Execute() { Swap(); }

  TDoc& Doc() const { return FDoc; }

private:
  TDoc& FDoc;
};

// Records nothing but the page from which undo and redo lay out again: a replacement step of
// Find and Replace that changed nothing still repaints from its page.
class TNullOperation final : public TSubOperation {
public:
  TNullOperation(TDoc& doc, int32_t pageIndex) : TSubOperation(doc), FPageIndex(pageIndex) {}
  void Swap() override;
  int32_t PageIndex() const { return FPageIndex; }

private:
  int32_t FPageIndex;
};

// Moves the block of Count paragraphs at First in front of Dest; each Swap moves it back.
// Across stories it also moves the block's paragraph count from FromStory to ToStory: the
// block must then stand at the border of the two stories after the move.
class TMoveParsOperation final : public TSubOperation {
public:
  explicit TMoveParsOperation(TDoc& doc) : TSubOperation(doc) {}
  void Swap() override;

  int32_t First = 0;
  int32_t Count = 0;
  int32_t Dest = 0;
  bool CrossStory = false;
  bool RepairFields = false;
  uint8_t FromStory = 0;
  uint8_t ToStory = 0;
};

// Sorts the paragraphs First to Last by their plain text once and records every exchange;
// later Swaps replay the exchanges, in the opposite order each time. The collator compares the
// texts in the user's locale; it is borrowed until the first Swap.
class TSortParsOperation final : public TSubOperation {
public:
  TSortParsOperation(TDoc& doc, int32_t first, int32_t last, uint8_t descending, const ITextCollator& collator)
      : TSubOperation(doc), FFirst(first), FLast(last), FDescending(descending), FCollator(&collator) {}
  void Swap() override;

  bool Sorted() const { return FSorted; }
  const std::vector<std::pair<int32_t, int32_t>>& Exchanges() const { return FExchanges; }

private:
  int Compare(int32_t a, int32_t b) const;
  void Exchange(int32_t a, int32_t b);
  void QuickSort(int32_t low, int32_t high);

  bool FSorted = false;
  std::vector<std::pair<int32_t, int32_t>> FExchanges;
  int32_t FFirst;
  int32_t FLast;
  uint8_t FDescending;
  const ITextCollator* FCollator;
};

// What every sub-operation tells its neighbours; each goes to the installed layout or editing
// services and is skipped or done in the model's own way without them.
// The paragraph is laid out again, or without layout its lines are dropped.
void RelayoutChangedParagraph(TDoc& doc, int32_t par);
void RenumberParagraphIndexes(TDoc& doc, int32_t first);
void RestartSpellcheck(TDoc& doc);
// Empties the document's cache of table ranges.
void ForgetTableRanges(TDoc& doc);

}  // namespace tessarin
