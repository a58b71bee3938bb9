// DocKeyboard.h — the document window's keys: the places where Enter, Tab and Backspace mean
// something of their own (before the hot keys), the keys the hot-key manager leaves, the
// movement keys with Shift extending the selection, and the pages up and down.
#pragma once
#include <cstdint>
#include <functional>

#include "document/layout/HitTest.h"
#include "document/layout/KeyNavigation.h"
#include "platform/Geometry.h"
#include "ui/commands/HotKeyRouting.h"

class QKeyEvent;

namespace tessarin {

class TDoc;
class TDocForm;

// What the keys ask of the program around the window; each hook may be left empty, and the
// window then answers as a program without that part would.
struct TDocKeyEnvironment {
  // A pass over the whole document runs (find and replace, overused words): keys are dropped.
  std::function<bool()> Busy;
  // Runs a command when it is enabled; false when it is not (or there is no command layer).
  std::function<bool(int32_t command)> RunIfEnabled;
  // The edit option "Tab and &Backspace change list levels".
  std::function<bool()> TabChangesListLevels;
  // Opens the Lists dialog for the list of the style with the index; without it the user is
  // only told where a style-controlled list is changed.
  std::function<void(TDoc& doc, int32_t style)> EditStyleListFormat;
  // The edit option "Fast na&vigation", and the window it opens at the third Ctrl tap.
  std::function<bool()> FastNavigation;
  std::function<void()> OpenFastNavigation;
  // Print preview is shown: Esc ends it.
  std::function<bool()> PrintPreview;
  // Keystroke sounds are on, and whether a sound event has a sound to play: the lock keys'
  // sounds and their warning on the next typed character ask them.
  std::function<bool()> KeystrokeSounds;
  std::function<bool(int32_t event)> HasSound;
  // Plays a sound of typing; with noOverlap (a held key's repeats, AutoCorrect) the sound is not
  // started again while it still plays. Empty: the program's sound events play it.
  std::function<void(int32_t event, bool noOverlap)> PlayKeystroke;
  // The sound just played kept typing waiting (an output that does not play in the background).
  std::function<bool()> LastSoundSlow;
  // The user's answer to such an output: the plain keystroke and Delete sounds go, or with all
  // every sound of the program.
  std::function<void(bool all)> DisableSounds;
  // Every key makes the next search begin at the caret again.
  std::function<void(TDoc& doc)> ForgetFindPosition;
  // The main window hears that Ctrl went down over a single selection, or up again (what the
  // mouse shows there may depend on it).
  std::function<void(TDocForm& form, bool down)> CtrlChanged;
};
TDocKeyEnvironment& DocKeyEnvironment();

// False when the current paragraph style carries a list, whose format only the style changes:
// the user is told so (and offered the style's list format when it can be edited).
bool CanFormatListDirectly(TDoc& doc);

class TDocKeyboard final : public IHotKeyPreview {
public:
  explicit TDocKeyboard(TDocForm& form);
  ~TDocKeyboard() override;
  TDocKeyboard(const TDocKeyboard&) = delete;
  TDocKeyboard& operator=(const TDocKeyboard&) = delete;

  // The window's key press after the hot-key manager; true when the key was used.
  bool KeyPress(QKeyEvent& event);
  void KeyRelease(QKeyEvent& event);
  // Enter, Tab and Backspace at their special places, before the hot keys.
  bool PreviewKey(QKeyEvent& event) override;
  bool AtLineEnd() const { return FNavigation.AtLineEnd(); }
  // A character is about to be typed: after Caps Lock, or after Num Lock before a digit, the
  // warning sound plays (true when it did). Either way the lock keys are forgotten.
  bool LockKeyWarning(char16_t typed);
  bool CapsLockWentDown() const { return FCapsLockDown; }
  bool NumLockWentDown() const { return FNumLockDown; }
  // A keystroke sound was slow: the fifth in this window offers to switch sounds off, once.
  void CountSlowSound();
  int32_t SlowSounds() const { return FSlowSounds; }
  const TKeyNavigation& Navigation() const { return FNavigation; }
  // The mouse put the caret: moves up and down start again from its own column.
  void ForgetGoalColumn() { FNavigation.ForgetGoalColumn(); }

private:
  bool Dropped() const;
  bool SpecialPlaceKey(uint8_t key, uint32_t modifiers);
  void Page(bool down, bool extend);
  bool PageByPages(bool down);
  TRect PagingRect();
  bool HitPagingTarget(TPoint point, int32_t step, uint8_t storySet, THitTestInfo& info);
  bool Escape(bool repeated);
  void CountCtrlTap(const QKeyEvent& event);
  bool PageHeaderFooter(TPoint aim);
  void LockKeyDown(uint8_t key);

  TDocForm& FForm;
  TKeyNavigation FNavigation;
  int32_t FKeyCount = 0;
  // Ctrl taps without the hot-key manager, which keeps them while it exists.
  uint32_t FLastCtrlRelease = 0;
  int32_t FCtrlTaps = 0;
  bool FPreviewed = false;  // the filter offered the key being pressed to the preview
  bool FCapsLockDown = false;
  bool FNumLockDown = false;
  int32_t FSlowSounds = 0;
  // Where pages up and down aim, in window pixels: kept over a run of them so that the caret
  // keeps its place on the screen; forgotten by any other key or when the caret moved since.
  TRect FPagingRect;
  bool FPaging = false;
  TDocPos FPagedCaret;
};

}  // namespace tessarin
