// StatusPanelTexts.h — what the status bar's panels say and what their hints explain, from a
// snapshot of the active document that the refresh takes. Plain functions of plain data, so that
// every text can be checked without a window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace tessarin {

// The status icons of a document, in the order of their slots.
namespace StatusIcon {
enum : int32_t { SafeCopyCreated = 0, RestoredFromSafeCopy = 1, Encrypted = 2, Count = 3 };
}  // namespace StatusIcon

// The document's automatic-spellcheck state as the status bar shows it.
namespace SpellState {
enum : int32_t {
  Disabled = 0,
  NotStarted = 1,
  NoMisspellings = 2,
  NoLanguage = 3,
  Misspellings = 4,
  InProgress = 5,
};
}  // namespace SpellState

// Spellcheck flag of the options: checking as the user types.
constexpr uint8_t AutoSpellcheckFlag = 0x80;

// The writing target's progress once the target has been reached.
constexpr int32_t WritingTargetReached = INT32_MAX;

// What the panels of the active document show, taken by every refresh.
struct TStatusSnapshot {
  bool HasDocument = false;
  uint8_t ViewMode = 0;  // ViewModes
  bool PrintPreview = false;
  bool HeaderFooterEditing = false;
  bool HasBookmarks = false;
  // Panel 0: the caret's page, the page count as shown (see ShownPageCount), and the section
  // (in the draft views the section of the caret's page).
  int32_t CaretPage = 1;
  std::string PageCountText = "1";
  int32_t CaretSection = 1;
  int32_t SectionCount = 1;
  // Panel 1: in print layout the line's distance from its page's top, already formatted, and
  // its number within its box; in the draft views its number from the document's start.
  std::string LineTop;
  int32_t LineNumber = 1;
  int32_t Column = 1;
  bool Modified = false;
  bool Overwrite = false;
  std::string Language;  // empty when the selection's language is mixed
  // Of the selection when there is one, else of the document.
  int64_t CharsWithoutSpaces = 0;
  int64_t CharsWithSpaces = 0;
  int64_t Words = 0;
  bool HasSelection = false;
  // Panel 10: only while the document holds its file open and is not being written.
  bool FileOpen = false;
  bool BeingWritten = false;
  int64_t FileSize = 0;
  int64_t EditingTimeMs = 0;
  int64_t TypedChars = 0;
  int32_t Target = 0;  // 0: no writing target
  int32_t TargetUnit = 2;
  int32_t TargetProgress = 0;
  int32_t Zoom = 100;
  // Panel 6, kept for painting and the hint.
  uint8_t SpellcheckFlags = 0;
  int32_t SpellcheckState = SpellState::Disabled;
  int32_t AnimationStep = 0;
  std::array<bool, StatusIcon::Count> Icons{};
};

// The text of a panel; empty when its case does not apply or there is no document.
std::string StatusPanelText(int32_t panel, const TStatusSnapshot& s);

// "hh:mm:ss" of an editing time in milliseconds.
std::string EditingTimeText(int64_t ms);
// Characters a minute; empty before anything was typed or before 15 seconds of editing.
std::string WritingSpeedText(int64_t typedChars, int64_t ms);
bool WritingSpeedShown(int64_t typedChars, int64_t ms);

// The page count a document's page panel shows. While pagination runs, the count never goes
// back below the one shown before; past the limit of pagination ahead it reads "1000+ ".
constexpr int32_t PaginationAheadLimit = 1000;
struct TPageCountInput {
  int32_t LaidOutPages = 0;
  bool PaginationComplete = true;
  bool StoppedAtLimit = false;  // pagination ahead stopped at its page limit
  int32_t ShownBefore = 0;      // the count this document's panel showed last, 0 none
};
struct TPageCount {
  int32_t Count = 0;  // what to remember as ShownBefore
  std::string Text;
};
TPageCount ShownPageCount(const TPageCountInput& input);

// What a hint needs beyond the snapshot.
struct THintPlace {
  int32_t IconSlot = 0;                 // panel 4: the slot under the mouse
  int32_t ZoomPart = 255;               // panel 17: ZoomPart under the mouse
  int32_t ZoomAtMouse = 100;            // panel 17 over the track
  bool EnterSelectsInstances = false;   // the option of command 5802
  std::string ViewCommandName;          // panels 14-16: the command's name with its hot key
};
// The rich hint of a panel; empty for none.
std::string StatusPanelHint(int32_t panel, const TStatusSnapshot& s, const THintPlace& place);
const char* StatusIconName(int32_t icon);

// The message about the instances of the selected text, in the hyper box's markup; empty when
// there is none. searchState is the document's instance search state (InstanceSearch: running
// while 0 or more), step its refresh counter.
std::string SelectedInstancesMessage(int32_t searchState, int32_t instances, int32_t step, bool headerFooter);
// The links of that message.
namespace InstanceLink {
enum : int32_t { SelectAll = 1, Options = 2, Help = 3, Close = 4 };
}  // namespace InstanceLink
std::string InstanceLinkHint(int32_t link, bool enterSelectsInstances, const std::string& helpCommandName);

}  // namespace tessarin
