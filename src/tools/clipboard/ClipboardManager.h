// ClipboardManager.h — what outlives a single copy or paste: the Vizari Veva bank that collects
// clips as a document, and the clipboard history of earlier clipboard contents. One instance for
// the program, reached through ClipboardManager(); everything runs on the main thread.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace tessarin {

class IClipboard;
class TClipHistoryItem;
class TVizariVeva;

class TClipboardManager {
public:
  // clipboard: the system clipboard (nullptr: none; reads then find nothing).
  explicit TClipboardManager(IClipboard* clipboard);
  TClipboardManager(const TClipboardManager&) = delete;
  TClipboardManager& operator=(const TClipboardManager&) = delete;
  ~TClipboardManager();

  IClipboard* Clipboard() const { return FClipboard; }

  // ---- The Vizari Veva (VizariVeva.cpp) ----
  // The bank, made on first use.
  TVizariVeva& GetVizariVeva();
  bool HasVizariVeva() const { return FVizariVeva != nullptr; }
  // Frees the bank (its document was taken away after a failure); a new one is made on next use.
  void FreeVizariVeva();
  // "Vizari Veva collects clipboard data": what is copied anywhere is appended to the bank.
  bool VizariVevaCollects() const { return FVizariVevaCollects; }
  void SetVizariVevaCollects(bool on) { FVizariVevaCollects = on; }

  // ---- The clipboard history (ClipHistory.cpp) ----
  // Newest first.
  const std::vector<std::unique_ptr<TClipHistoryItem>>& History() const { return FHistory; }
  // The item a paste is reading from instead of the clipboard (nullptr: none).
  TClipHistoryItem* PastingItem() const { return FPastingItem; }

private:
  IClipboard* FClipboard;
  // The bank's fields.
  std::unique_ptr<TVizariVeva> FVizariVeva;
  bool FVizariVevaCollects = false;
  // The history's fields.
  std::vector<std::unique_ptr<TClipHistoryItem>> FHistory;
  TClipHistoryItem* FPastingItem = nullptr;
  int32_t FClipCounter = 0;
};

// The program's manager (nullptr before start-up has made it and after shutdown).
TClipboardManager* ClipboardManager();
void SetClipboardManager(TClipboardManager* manager);

}  // namespace tessarin
