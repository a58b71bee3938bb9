// MessageBoxes.h — every message the program shows goes through ShowMessageBox: warnings,
// errors, information and questions, the optional messages that the user may switch off with
// "Do not ask again", and the queue of messages that wait for the main window's idle time.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace tessarin {

using TModalResult = int32_t;

namespace MsgKind {
enum : uint8_t { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };
}  // namespace MsgKind

// Button kinds; a button set has bit n for kind n.
namespace MsgButton {
enum : int32_t { Yes = 0, No, Ok, Cancel, Abort, Retry, Ignore, All, NoToAll, YesToAll, Help };
}  // namespace MsgButton
constexpr int32_t MessageButtonCount = 11;
using TMessageButtons = uint16_t;
constexpr TMessageButtons ButtonBit(int32_t kind) { return TMessageButtons(1u << kind); }
constexpr bool HasButton(TMessageButtons buttons, int32_t kind) { return (buttons & ButtonBit(kind)) != 0; }

namespace MsgSet {
enum : TMessageButtons {
  YesNo = 3, Ok = 4, YesCancel = 9, YesNoCancel = 11, OkCancel = 12, NoAbort = 18, RetryCancel = 40,
  NoIgnore = 66, CancelIgnore = 72, RetryCancelIgnore = 104, YesNoYesToAll = 515, ReplaceStyle = 779
};
}  // namespace MsgSet

namespace MsgResult {
enum : TModalResult { None = 0, Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7, All = 8,
                      NoToAll = 9, YesToAll = 10 };
}  // namespace MsgResult

// The modal result of each button kind.
extern const std::array<TModalResult, MessageButtonCount> MessageButtonResults;
// The captions of the button kinds; a caller may change one for one call and restore it after.
std::array<std::u16string, MessageButtonCount>& MessageButtonCaptions();
// 1 doubles the button width, for one call; normally 0.
int32_t& WideMessageButtons();

constexpr uint8_t NoOptionalMessage = 255;

// What ShowMessageBox hands the dialog. DefaultButton, LastButton and Caption count for the next
// ShowMessageBox call only, shown or not: after it they are -1, -1 and empty again.
struct TMessageDlgParams {
  std::u16string Text;  // escaped: "&" doubled, a lone "-" as "- "
  uint8_t Kind = MsgKind::Warning;
  TMessageButtons Buttons = MsgSet::Ok;
  int8_t DefaultButton = -1;  // a button kind; -1 lets the dialog choose
  int8_t LastButton = -1;     // a button kind placed after all the others; -1 none
  std::u16string Caption;     // replaces the kind's caption; needed with the custom kind
  uint8_t OptionalIndex = NoOptionalMessage;
};
TMessageDlgParams& MessageDlgParams();

// While set, ShowMessageBox answers Cancel at once and nothing is queued. For work that may raise
// messages as a side effect (painting a list item, saving settings); TSuppressMessages sets it.
bool MessagesSuppressed();
void SetMessagesSuppressed(bool suppressed);
class TSuppressMessages {
public:
  TSuppressMessages() : FWas(MessagesSuppressed()) { SetMessagesSuppressed(true); }
  ~TSuppressMessages() { SetMessagesSuppressed(FWas); }
  TSuppressMessages(const TSuppressMessages&) = delete;
  TSuppressMessages& operator=(const TSuppressMessages&) = delete;

private:
  bool FWas;
};

// The questions and notices the user may switch off. Patterns hold %s and %d as the callers
// format them; entries 11, 17 and 47 are empty and never shown.
struct TOptionalMessage {
  std::string_view Text;
  TMessageButtons Buttons;
};
constexpr int32_t OptionalMessageTableSize = 54;
extern const std::array<TOptionalMessage, OptionalMessageTableSize> OptionalMessages;
// The state byte of an optional message in the options: bit 7 "do not ask again", bits 0-6 the
// button kind of the recorded answer. 0 when the options do not exist.
uint8_t OptionalMessageState(int32_t index);
void SetOptionalMessageState(int32_t index, uint8_t state);

// The text as the dialog's label needs it.
std::u16string EscapeMessageText(std::u16string_view text);

// Shows the message and answers the button pressed. A box closed without a button answers No when
// there is a No button, else OK, unless it has a Cancel button.
TModalResult ShowMessageBox(const std::u16string& text, uint8_t kind, TMessageButtons buttons);
// Run after every box ShowMessageBox really showed: the program refreshes its menus and bars
// there, which a box's answer may have changed. Empty until the main window sets it.
std::function<void()>& MessageBoxClosedHook();
// The box of optional message `index` with its entry's buttons; the recorded answer, without a
// box, when the user asked not to be asked again.
TModalResult ShowOptionalMessage(const std::u16string& text, uint8_t kind, uint8_t index);
void ShowInformation(const std::u16string& text);
void ShowWarning(const std::u16string& text);
void ShowError(const std::u16string& text);
// Only ShowMessageBox calls it: the dialog for the current parameters.
TModalResult ShowMessageDialog();
// The desktop's sound of a message type (48 exclamation, 16 hand, 64 asterisk, 32 question).
void PlayMessageSound(uint32_t type);

// True while the application is ending: no dialog is built then, a plain box stands in.
bool ApplicationTerminating();
void SetApplicationTerminating(bool terminating);

struct TDeferredMessage {
  std::u16string Text;  // unescaped
  uint8_t Kind = MsgKind::Warning;
  TMessageButtons Buttons = MsgSet::Ok;
  uint8_t OptionalIndex = NoOptionalMessage;
};

// The main window's queue of messages raised where no box may open, shown one at a time at idle.
class TDeferredMessages {
public:
  void Post(TDeferredMessage message);
  // Shows the oldest message, then removes it; false when the queue is empty or a message of the
  // queue is open already.
  bool ShowNext();
  size_t Count() const { return FQueue.size(); }
  void Clear() { FQueue.clear(); }

private:
  std::deque<TDeferredMessage> FQueue;
  bool FShowing = false;
};
TDeferredMessages& DeferredMessages();
// Nothing while messages are suppressed.
void PostDeferredMessage(const std::u16string& text, uint8_t kind, TMessageButtons buttons, uint8_t optionalIndex);

}  // namespace tessarin
