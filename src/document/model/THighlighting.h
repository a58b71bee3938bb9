// THighlighting.h — the ways a document shows ranges other than by its ordinary selection: the
// temporary highlight of a hovered panel item, the background-found instances of the selected
// word or phrase, the locked selection and the range lit by Spotlight. Each document owns one;
// the painters swap its ranges and colours in for their extra selection passes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"
#include "foundation/UndefValue.h"
#include "platform/Geometry.h"

namespace tessarin {

class TDoc;

namespace HighlightState {
enum : uint8_t {
  // The special-symbols command runs on the highlight's behalf: every highlight call returns.
  SymbolsCommand = 158,
  Shown = 159,
  LockedSelectionSwapped = 160,
  // A temporary highlight is shown or ended; the selection changes it makes keep the instances.
  Changing = 165,
};
}  // namespace HighlightState

namespace InstanceSearch {
enum : int32_t { None = -1, Finished = -2 };
}  // namespace InstanceSearch

// Timings in milliseconds of the tick count.
namespace HighlightTiming {
enum : int32_t {
  TemporaryStep = 500,  // between two steps of the temporary highlight
  SearchPause = 100,    // between two slices of the instance search
  SearchSlice = 100,    // the most one slice works
  SearchRefresh = 300,  // between two progress refreshes of the status bar
};
}  // namespace HighlightTiming

// The longest selection whose instances are searched.
constexpr int32_t MaxInstanceTextLength = 1024;

// What the highlights ask of the main window, the command layer and the document window.
// The application installs it; tests install a fake.
class IHighlightServices {
public:
  virtual ~IHighlightServices() = default;
  // Milliseconds since some start, top bit clear; it wraps.
  virtual int32_t TickCount() = 0;
  // Whether the nonprinting symbols are shown, and the command that switches them.
  virtual bool SpecialSymbolsShown() = 0;
  virtual void RunSpecialSymbolsCommand(TDoc& doc) = 0;
  // Scrolls the document's window so that the point is its scroll origin.
  virtual void ScrollTo(TDoc& doc, TPoint origin) = 0;
  // Scrolls further ranges of a multi-range selection into view.
  virtual void ShowMoreSelections(TDoc& doc) = 0;
};

// Borrowed; nullptr uninstalls. Whatever must be asked of services that are not installed
// raises TNotAvailable.
IHighlightServices* HighlightServices();
void SetHighlightServices(IHighlightServices* services);

// The painter's colours (0x00BBGGRR); the swaps exchange the selection colour with one of the
// others for a pass, so the selection painting draws the stand-in ranges in their colour.
struct THighlightColors {
  uint32_t Selection = 0;
  uint32_t LockedSelection = 0;
  uint32_t Instance = 0;
  friend bool operator==(const THighlightColors&, const THighlightColors&) = default;
};

// Adds to found the ranges of the paragraph where the text stands as a whole word or phrase:
// where it begins with a word character the character before it separates words (or it starts
// the paragraph), and likewise at its end. The text is plain find text: "^p", "^t", "^l",
// "^n", "^m", "^b", "^+", "^=" stand for marks and dashes, "^^" for a caret. Optional hyphens in
// the paragraph are passed over. Exact compares the characters as they are; otherwise letter
// case is ignored, so are the grave, acute and circumflex accents of A, E, I, O and U, and the
// kinds of spaces, of dashes and hyphens, of double and of single quotes each match one another.
void FindWholeWordInstances(TDoc& doc, int32_t par, std::u16string_view text, bool exact, TCompoundFragment& found);

class THighlighting {
public:
  explicit THighlighting(TDoc& doc);
  THighlighting(const THighlighting&) = delete;
  THighlighting& operator=(const THighlighting&) = delete;

  // Temporary highlight: 0 none, 1 requested (nothing shown yet), 2 to 6 shown.
  uint8_t Step() const { return FStep; }
  const TCompoundFragment& HighlightedRanges() const { return *FHighlighted; }
  // Starts or moves the highlight to the ranges (or to range when ranges is nullptr); asking
  // again for the ranges already highlighted changes nothing.
  void BeginTemporaryHighlight(const TCompoundFragment* ranges, const TDocRange& range, bool showSymbols);
  // The main window's idle work calls UpdateTemporaryHighlight whenever this holds.
  bool IsTemporaryHighlightDue();
  void UpdateTemporaryHighlight();
  // Puts view, caret, selection and special symbols back as they were before the highlight.
  void EndTemporaryHighlight();
  // Keeps the view; the highlighted ranges stay selected, or with caretToStart the caret goes
  // to the start of the selection and the selection goes.
  void AcceptTemporaryHighlight(bool caretToStart);

  // The range the Spotlight view lights.
  TDocRange GetSpotlightRange() const;

  // Instances of the selected text: the search state is InstanceSearch::None, the paragraph the
  // background search goes on with, or InstanceSearch::Finished.
  int32_t SearchState() const { return FSearchState; }
  const std::u16string& SearchText() const { return FSearchText; }
  // Grows while the search runs, so the status bar can show that it is busy.
  int32_t RefreshCounter() const { return FRefreshCounter; }
  // The instance list, empty before anything is found.
  int32_t InstanceCount() const { return FInstances->Count(); }
  const TCompoundFragment& Instances() const { return *FInstances; }
  void StartInstanceHighlight();
  // One idle slice of the background search; true when it searched.
  bool RunInstanceSearchSlice();
  void SelectHighlightedInstances();
  void ClearInstanceHighlight();
  bool IsShowingInstances() const;
  // The painters call it before and after painting the instances.
  void ToggleInstancesAsSelection();

  bool HasLockedSelectionToShow() const;
  // The painters call it before and after painting the locked selection.
  void SwapLockedSelection();

  THighlightColors& Colors() { return FColors; }

private:
  void RestoreSpecialSymbols(IHighlightServices& services);
  void SearchParagraph(int32_t par);
  TDocRange TextAndNotesRange() const;

  TDoc& FDoc;

  uint8_t FStep = 0;
  bool FShowSymbols = false;
  bool FSavedSymbols = false;
  int32_t FLastStepTick = 0;
  TFragmentPtr FHighlighted;
  TDocPos FSavedCaret;
  TFragmentPtr FSavedSelection;
  TPoint FSavedScroll;

  int32_t FSearchState = InstanceSearch::None;
  std::u16string FSearchText;
  int32_t FRefreshCounter = 0;
  int32_t FStepTick = 0;       // when the search last worked
  int32_t FPassStartTick = UndefValue;  // set by the first slice, then at each refresh
  TFragmentPtr FInstances;
  TDocRange FSavedRange;  // the selected occurrence while the instances stand in for the selection
  bool FInstancesSwapped = false;

  TFragmentPtr FLockSwap;  // the selection while the locked selection stands in for it
  THighlightColors FColors;
};

}  // namespace tessarin
