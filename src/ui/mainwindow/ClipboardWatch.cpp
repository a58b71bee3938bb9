/*
 * Turns bursts of clipboard change signals into one later look at the clipboard. Each change
 * restarts a one-shot timer; when it fires, RunPending calls the Check hook, or starts the timer
 * again while the user is busy or the program is blocked. CheckClipboardContent does the actual
 * work: it adds new content to the history and, while the bank collects, passes it on through
 * hooks that reach the command, message, sound and template services.
 */
#include "ui/mainwindow/ClipboardWatch.h"

#include <QClipboard>
#include <QGuiApplication>

#include "controls/MessageBoxes.h"
#include "document/model/TDoc.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "platform/ISoundEvents.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"
#include "tools/clipboard/VizariVevaCapture.h"
#include "ui/commands/CommandLayer.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"
#include "ui/mainwindow/UiRefresh.h"

namespace tessarin {

TClipboardWatch::TClipboardWatch(TClipboardWatchHooks hooks, QObject* parent)
    : QObject(parent), FHooks(std::move(hooks)) {
  FTimer.setSingleShot(true);
  // Ten milliseconds more than the pause itself: when the timer fires 60 ms after the last change,
  // a user who did nothing since then has already been idle for the 50 ms asked about.
  FTimer.setInterval(PauseMs + 10);
  connect(&FTimer, &QTimer::timeout, this, &TClipboardWatch::RunPending);
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, this, &TClipboardWatch::Notice);
}

void TClipboardWatch::Notice() {
  if (FHooks.Changed) FHooks.Changed();
  FPending = true;
  FTimer.start();
}

void TClipboardWatch::RunPending() {
  if (!FPending) return;
  const bool paused = !FHooks.UserIdleFor || FHooks.UserIdleFor(PauseMs);
  if (!paused || (FHooks.Blocked && FHooks.Blocked())) {
    FTimer.start();
    return;
  }
  // Cleared before the check runs, so a change noticed during the check sets a new pending one
  // instead of being wiped out.
  FPending = false;
  // A failed check goes through Notice, so Changed is called again too and the retry waits a full
  // interval.
  if (FHooks.Check && !FHooks.Check()) Notice();
}

namespace {

// The bank's confirmation before it inserts collected data anywhere but at its end.
constexpr uint8_t AppendToBankMessage = 33;

TBankCaptureHooks BankCaptureHooks() {
  TBankCaptureHooks hooks;
  hooks.ExecuteInBank = [](int32_t command) {
    TClipboardManager* manager = ClipboardManager();
    if (!manager || !CommandManagerExists()) return;
    TCommandManager& commands = CommandManager();
    commands.PushCommandDoc(&manager->GetVizariVeva().Doc());
    // The destructor takes the bank's document off the command stack even when Execute throws.
    struct TPop {
      TCommandManager& Commands;
      ~TPop() { Commands.PopCommandDoc(); }
    } pop{commands};
    commands.Execute(command);
  };
  hooks.AskAppend = [](const std::u16string& text) {
    return int32_t(ShowOptionalMessage(text, MsgKind::Confirmation, AppendToBankMessage));
  };
  hooks.PlaySound = [](int32_t event) { SoundEvents().PlayEvent(event); };
  // Collected data starts with the formatting of new documents: the first style of their
  // template.
  hooks.DefaultFormats = [](bool textOnly, TCharFormat& charFormat, TParFormat& parFormat) {
    if (!HasDocDispatcher()) return false;
    const TTemplateDoc source =
        DocDispatcher().GetFormatTemplateDoc(int32_t(textOnly ? TDocFormat::Text : TDocFormat::Rtf));
    if (!source.Doc || source.Doc->Styles().Count() == 0) return false;
    source.Doc->Styles().Style(0).GetEffectiveFormat(&charFormat, &parFormat, 0);
    return true;
  };
  return hooks;
}

}  // namespace

bool CheckClipboardContent() {
  TClipboardManager* manager = ClipboardManager();
  // True also without a manager or new content: false would make the watch try again and again.
  if (!manager || !manager->ContentChanged()) return true;
  manager->AddHistoryItem();
  if (manager->VizariVevaCollects()) {
    TBankCaptureSituation situation;
    TDoc* active = HasDocDispatcher() ? DocDispatcher().ActiveDoc() : nullptr;
    situation.ActiveDocIsBank = active && manager->HasVizariVeva() && active == &manager->GetVizariVeva().Doc();
    situation.OwnClipboard = manager->ClipboardHoldsOwnCopy();
    IClipboard* clipboard = manager->Clipboard();
    situation.TextOnly = clipboard && !clipboard->HasFormat(ClipboardMime::Rtf) &&
                         !clipboard->HasFormat(ClipboardMime::Png) && !clipboard->HasFormat(ClipboardMime::Jpeg);
    if (CaptureClipboardIntoBank(*manager, situation, BankCaptureHooks())) RequestUiRefresh();
  }
  return true;
}

}  // namespace tessarin
