#include "tools/clipboard/ClipboardManager.h"

#include "tools/clipboard/ClipHistory.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin {

namespace {
TClipboardManager* GManager = nullptr;
}  // namespace

TClipboardManager::TClipboardManager(IClipboard* clipboard) : FClipboard(clipboard) {}

TClipboardManager::~TClipboardManager() = default;

TClipboardManager* ClipboardManager() { return GManager; }
void SetClipboardManager(TClipboardManager* manager) { GManager = manager; }

}  // namespace tessarin
