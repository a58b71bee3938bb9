/*
 * Shows messages and turns each into a modal result, with one global parameter block carrying the
 * settings to the dialog. Callers may preset a default button or caption there; ShowMessageBox
 * then fills in text, kind and buttons, plays the sound, runs ShowMessageDialog and calls the
 * closed hook. ShowOptionalMessage wraps this with an index whose recorded answer can replace the
 * dialog. Messages that cannot be shown at once wait in a queue that ShowNext empties one at a
 * time.
 */
#include "controls/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <cstdio>
#include <exception>

#include "controls/TMessageDlgForm.h"
#include "foundation/TOptions.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

// Kinds 0 to 3 play events 1000 to 1003; the custom kind plays none.
constexpr int32_t SoundEventOfFirstKind = 1000;

TMessageDlgParams Params;
bool Suppressed = false;
bool Terminating = false;
int32_t WideButtons = 0;

// Resets the parameters that count for one call only, however the call ends.
class TOneCallParams {
public:
  TOneCallParams() = default;
  TOneCallParams(const TOneCallParams&) = delete;
  TOneCallParams& operator=(const TOneCallParams&) = delete;
  ~TOneCallParams() {
    // Text, Kind and Buttons need no reset because ShowMessageBox writes them before each dialog;
    // OptionalIndex is reset by ShowOptionalMessage.
    Params.DefaultButton = -1;
    Params.LastButton = -1;
    Params.Caption.clear();
  }
};

QString LineBreaks(const std::u16string& text) {
  QString s = QString::fromStdU16String(text);
  // Pairs go first: replacing single carriage returns before them would turn one line break into
  // two.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(u'\r', u'\n');
  return s;
}

// The stand-in for the dialog while the application ends or when the dialog fails: an OK box
// with the application's title and no icon, or the error stream when no window can open.
void ShowPlainBox(const std::u16string& text) {
  // QMessageBox needs a living QApplication; with none, or with one that is closing down, the text
  // goes to the error stream.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance()) || QCoreApplication::closingDown()) {
    std::fprintf(stderr, "%s\n", LineBreaks(text).toLocal8Bit().constData());
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), LineBreaks(text), QMessageBox::Ok);
  box.exec();
}

}  // namespace

// Indexed by button kind, so the order must follow MsgButton. Help has no result of its own and
// maps to None.
const std::array<TModalResult, MessageButtonCount> MessageButtonResults = {
    MsgResult::Yes,   MsgResult::No,  MsgResult::Ok,      MsgResult::Cancel,   MsgResult::Abort, MsgResult::Retry,
    MsgResult::Ignore, MsgResult::All, MsgResult::NoToAll, MsgResult::YesToAll, MsgResult::None};

std::array<std::u16string, MessageButtonCount>& MessageButtonCaptions() {
  static std::array<std::u16string, MessageButtonCount> captions = {
      u"&Yes", u"&No", u"OK", u"Cancel", u"&Abort", u"&Retry", u"&Ignore", u"&All", u"N&o to All", u"Yes to &All", u"&Help"};
  return captions;
}

int32_t& WideMessageButtons() { return WideButtons; }

TMessageDlgParams& MessageDlgParams() { return Params; }

bool MessagesSuppressed() { return Suppressed; }
void SetMessagesSuppressed(bool suppressed) { Suppressed = suppressed; }

bool ApplicationTerminating() { return Terminating; }
void SetApplicationTerminating(bool terminating) { Terminating = terminating; }

uint8_t OptionalMessageState(int32_t index) {
  // An index outside the stored states reads as 0, which means that the message is still asked.
  if (!OptionsExist() || index < 0 || index >= Options().Internal.OptMsgs.Count()) return 0;
  return Options().Internal.OptMsgs.Data()[index];
}

void SetOptionalMessageState(int32_t index, uint8_t state) {
  if (!OptionsExist() || index < 0 || index >= Options().Internal.OptMsgs.Count()) return;
  Options().Internal.OptMsgs.Data()[index] = state;
}

std::u16string EscapeMessageText(std::u16string_view text) {
  if (text == u"-") return u"- ";
  std::u16string escaped;
  for (char16_t ch : text) {
    escaped += ch;
    // A single "&" would mark an access key, so "R&D" becomes "R&&D".
    if (ch == u'&') escaped += u'&';
  }
  return escaped;
}

TModalResult ShowMessageBox(const std::u16string& text, uint8_t kind, TMessageButtons buttons) {
  // Created before the suppression check, so that a suppressed call also uses up the one-call
  // settings and they cannot leak into the next message.
  TOneCallParams oneCall;
  if (Suppressed) return MsgResult::Cancel;
  // False when bit 7 of an optional message's state is set: the recorded answer will be used, so
  // raising the window, the sound and the hook are left out.
  const bool shown = Params.OptionalIndex == NoOptionalMessage || (OptionalMessageState(Params.OptionalIndex) & 0x80) == 0;
  if (shown && !Terminating) {
    if (QWidget* popup = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        popup && popup->isVisible() && popup->isEnabled()) {
      popup->raise();
    }
  }
  if (shown && kind < MsgKind::Custom) SoundEvents().PlayEvent(SoundEventOfFirstKind + kind);
  TModalResult result = MsgResult::Cancel;
  if (Terminating) {
    ShowPlainBox(text);
  } else {
    try {
      // Only the dialog gets escaped text; the plain box is given the original.
      Params.Text = EscapeMessageText(text);
      Params.Kind = kind;
      Params.Buttons = buttons;
      result = ShowMessageDialog();
    } catch (const std::exception&) {
      // If the dialog fails, the user still sees the text, but the caller gets Cancel whatever is
      // pressed in the plain box.
      result = MsgResult::Cancel;
      ShowPlainBox(text);
    }
  }
  if (shown && MessageBoxClosedHook()) MessageBoxClosedHook()();
  return result;
}

std::function<void()>& MessageBoxClosedHook() {
  static std::function<void()> hook;
  return hook;
}

TModalResult ShowOptionalMessage(const std::u16string& text, uint8_t kind, uint8_t index) {
  // An index beyond the table falls back to a lone OK button.
  const TMessageButtons buttons = index < OptionalMessageTableSize ? OptionalMessages[index].Buttons : TMessageButtons(MsgSet::Ok);
  struct TOptionalIndexGuard {
    // Runs on exceptions too; a leftover index would make the next ordinary message count as this
    // optional one.
    ~TOptionalIndexGuard() { Params.OptionalIndex = NoOptionalMessage; }
  } guard;
  Params.OptionalIndex = index;
  return ShowMessageBox(text, kind, buttons);
}

void ShowInformation(const std::u16string& text) { ShowMessageBox(text, MsgKind::Information, MsgSet::Ok); }
void ShowWarning(const std::u16string& text) { ShowMessageBox(text, MsgKind::Warning, MsgSet::Ok); }
void ShowError(const std::u16string& text) { ShowMessageBox(text, MsgKind::Error, MsgSet::Ok); }

TModalResult ShowMessageDialog() {
  if (Params.OptionalIndex != NoOptionalMessage) {
    const uint8_t state = OptionalMessageState(Params.OptionalIndex);
    if ((state & 0x80) != 0) {
      // State 0x81 has bit 7 set and button kind 1, so the answer is No without a dialog. A kind
      // of 11 or more has no button and gives Cancel.
      const int32_t kind = state & 0x7F;
      return kind < MessageButtonCount ? MessageButtonResults[size_t(kind)] : MsgResult::Cancel;
    }
  }
  // A message shown from inside the dialog (the notice after "Do not show again") reuses the
  // parameters, so the buttons are taken before it can.
  const TMessageButtons buttons = Params.Buttons;
  TModalResult result;
  {
    TMessageDlgForm form(Params);
    result = form.exec();
  }
  // Cancel also stands for a dialog closed without a button: the set YesNo then answers No, Ok
  // answers OK, and OkCancel keeps Cancel.
  if (result == MsgResult::Cancel && !HasButton(buttons, MsgButton::Cancel)) {
    result = HasButton(buttons, MsgButton::No) ? MsgResult::No : MsgResult::Ok;
  }
  return result;
}

void PlayMessageSound(uint32_t type) { SoundEvents().PlayMessageSound(type); }

void TDeferredMessages::Post(TDeferredMessage message) { FQueue.push_back(std::move(message)); }

bool TDeferredMessages::ShowNext() {
  // An open box runs its own event loop, from which idle work can call this again; the flag keeps
  // a second queued message from opening on top.
  if (FShowing || FQueue.empty()) return false;
  FShowing = true;
  try {
    // Messages may be posted while this one is open: adding to the end of a deque leaves
    // references to its elements valid.
    const TDeferredMessage& message = FQueue.front();
    if (message.OptionalIndex == NoOptionalMessage) {
      ShowMessageBox(message.Text, message.Kind, message.Buttons);
    } else {
      ShowOptionalMessage(message.Text, message.Kind, message.OptionalIndex);
    }
  } catch (...) {
    // A message that throws is removed as well, so it cannot block the queue by failing again on
    // each call.
    FQueue.pop_front();
    FShowing = false;
    throw;
  }
  FQueue.pop_front();
  FShowing = false;
  return true;
}

TDeferredMessages& DeferredMessages() {
  static TDeferredMessages queue;
  return queue;
}

void PostDeferredMessage(const std::u16string& text, uint8_t kind, TMessageButtons buttons, uint8_t optionalIndex) {
  // Decided when posting: a message raised under suppression is dropped, not kept for later.
  if (Suppressed) return;
  DeferredMessages().Post(TDeferredMessage{text, kind, buttons, optionalIndex});
}

}  // namespace tessarin
