#include "tools/clipboard/ClipboardManager.h"

#include <sodium.h>

#include "tools/clipboard/ClipHistory.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin {

namespace {
TClipboardManager* GManager = nullptr;
}  // namespace

TClipboardManager::TClipboardManager(IClipboard* clipboard) : FClipboard(clipboard) {}

// The last content seen may be text copied from an encrypted document: it is not left behind in
// freed memory.
TClipboardManager::~TClipboardManager() {
  if (!FSnapshot.empty()) sodium_memzero(FSnapshot.data(), FSnapshot.size());
}

TClipboardManager* ClipboardManager() { return GManager; }
void SetClipboardManager(TClipboardManager* manager) { GManager = manager; }

}  // namespace tessarin
