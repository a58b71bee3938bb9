// TDocState.h — a document's 256 numbered state flags and the stack that pushes and pops
// them, so that a caller can change how a routine behaves for the length of one call.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace tessarin {

// The flag numbers are shared by the whole program; these are the ones the document object
// itself sets or answers for. Every other flag is named where its users are.
namespace DocState {
enum : uint8_t {
  UnderConstruction = 0,
  Printing = 3,               // drawn for output: no caret, no screen-only marks
  NoHeaderFooterLayout = 4,
  GrowBoxes = 5,
  ResetScrollBars = 6,        // one-shot, handled at idle time
  KeepArrangement = 7,        // pages not rearranged, scroll position and bars left alone
  ScrollCaretAtIdle = 8,      // one-shot, handled at idle time
  LeadsSyncScroll = 10,
  FollowChanges = 11,         // scroll bars and rulers follow changes
  HoldRepaints = 13,
  KeepWindowMeasures = 14,
  NoZoomRepaint = 16,
  SelectionNoRepaint = 17,
  KeepScrollOrigin = 18,
  NoWindowWork = 20,
  PageFitZoom = 21,
  ZoomKeepsNoPlace = 22,
  PaginationComplete = 23,
  SectionsDirty = 28,         // the section index must be recounted
  ColumnsToFit = 29,          // column widths must be fitted to the page again
  UnchangedSinceLoad = 36,    // cleared by the first change
  NoCaretScroll = 38,
  NoInputLanguage = 48,
  NewDocument = 51,           // completed as new; no file of its own yet
  OfferProperties = 52,       // properties still to be offered at the first save
  Hidden = 65,                // no window; operations are not recorded
  CreatedWithWindow = 67,
  CreatingHeaderFooter = 87,
  FieldIndexDirty = 92,
  NoSpellRestart = 101,
  FieldUpdateDue = 117,
  HeadingsChanged = 127,
  FreeWindowAtOnce = 129,
  TempViewMode = 157,
  CenterSpotlight = 162,
};
}  // namespace DocState

// Each flag is 0 or 1. A stack entry is the flag's old value shifted left by 16, or-ed with
// the flag's number.
class TDocStateFlags {
public:
  TDocStateFlags() { FStack.reserve(32); }
  TDocStateFlags(const TDocStateFlags&) = delete;
  TDocStateFlags& operator=(const TDocStateFlags&) = delete;

  bool Has(uint8_t flag) const { return FFlags[flag] != 0; }
  void Set(uint8_t flag, bool on) { FFlags[flag] = on ? 1 : 0; }

  // Remembers the old value, then sets (Push) or clears (PushOff) the flag.
  void Push(uint8_t flag) { PushValue(flag, true); }
  void PushOff(uint8_t flag) { PushValue(flag, false); }
  // Restores the flag pushed last; popping more than was pushed throws std::logic_error and
  // changes nothing.
  void Pop();
  void PopStates(int32_t count);
  int32_t Depth() const { return int32_t(FStack.size()); }

private:
  void PushValue(uint8_t flag, bool on);

  std::array<uint8_t, 256> FFlags{};
  std::vector<int32_t> FStack;
};

// Pushes a flag for the length of a scope and pops it at the end, also when an exception
// leaves the scope. Entries that inner code pushed and left on the stack are popped with it,
// so the flags are as they were before the scope.
class TPushedState {
public:
  TPushedState(TDocStateFlags& flags, uint8_t flag, bool on = true);
  TPushedState(const TPushedState&) = delete;
  TPushedState& operator=(const TPushedState&) = delete;
  ~TPushedState();

private:
  TDocStateFlags& FFlags;
  int32_t FDepth;  // the stack depth with this guard's entry on top
};

}  // namespace tessarin
