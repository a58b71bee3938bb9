#include "ui/mainwindow/ClipboardWatch.h"

#include <QClipboard>
#include <QGuiApplication>

#include "tools/clipboard/ClipboardManager.h"

namespace tessarin {

TClipboardWatch::TClipboardWatch(TClipboardWatchHooks hooks, QObject* parent)
    : QObject(parent), FHooks(std::move(hooks)) {
  FTimer.setSingleShot(true);
  FTimer.setInterval(PauseMs + 10);
  connect(&FTimer, &QTimer::timeout, this, &TClipboardWatch::RunPending);
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    connect(clipboard, &QClipboard::dataChanged, this, &TClipboardWatch::Notice);
}

void TClipboardWatch::Notice() {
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
  FPending = false;
  if (FHooks.Check && !FHooks.Check()) Notice();
}

bool CheckClipboardContent() {
  TClipboardManager* manager = ClipboardManager();
  if (!manager || !manager->ContentChanged()) return true;
  manager->AddHistoryItem();
  return true;
}

}  // namespace tessarin
