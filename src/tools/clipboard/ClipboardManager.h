// ClipboardManager.h — what outlives a single copy or paste: the Vizari Veva bank that collects
// clips as a document, and the clipboard history of earlier clipboard contents. One instance for
// the program, reached through ClipboardManager(); everything runs on the main thread.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/IClipboard.h"

namespace tessarin {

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
  // The data of a drop while the drop pastes it (nullptr: none): the paste reads it in place of
  // the clipboard, and pasting counts as possible whatever the clipboard holds.
  IClipboard* DroppedData() const { return FDroppedData; }
  void SetDroppedData(IClipboard* data) { FDroppedData = data; }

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
  // Called by the copy just before it replaces the clipboard's content: the format of the
  // document copied from (TDocFormat) and the forms it puts there.
  void RecordCopy(const std::vector<TClipboardItem>& items, int32_t docFormat);
  int32_t CopiedDocFormat() const { return FCopiedDocFormat; }
  // The clipboard still holds exactly what the last copy of this program put there.
  bool ClipboardHoldsOwnCopy() const;
  // Whether the content differs from the one seen at the last call (a file list always counts
  // as new); keeps the new content for the next call.
  bool ContentChanged();
  // Puts the clipboard's content at the front of the history when the history is on (its size
  // is above 0) and the Vizari Veva is not collecting clipboard data. Content copied from an
  // encrypted document is kept in memory only.
  void AddHistoryItem();
  // Pastes an item through runPaste (the Paste command), the item standing in for the clipboard
  // meanwhile; the item then moves to the front, even when the paste failed.
  void PasteHistoryItem(int32_t index, const std::function<void()>& runPaste);
  // The captions of the history menu, newest first.
  std::vector<std::u16string> HistoryCaptions() const;
  void ClearHistory();
  // Drops the oldest items beyond count.
  void TrimHistory(int32_t count);
  // The history size: the number of items kept (0: off); default from the options.
  void SetHistorySizeQuery(std::function<int32_t()> query) { FHistorySize = std::move(query); }
  int32_t HistorySize() const;
  // Whether the Vizari Veva collects clipboard data (no history is taken meanwhile).
  void SetCollectingQuery(std::function<bool()> query) { FCollecting = std::move(query); }
  // At exit: when the clipboard still holds text copied from an encrypted document, asks
  // whether to leave it there; false when the user cancels the exit, and the clipboard is
  // emptied when the user answers No.
  bool ConfirmEncryptedCopyAtExit();

private:
  IClipboard* FClipboard;
  IClipboard* FDroppedData = nullptr;
  // The bank's fields.
  std::unique_ptr<TVizariVeva> FVizariVeva;
  bool FVizariVevaCollects = false;
  // The history's fields.
  std::vector<std::unique_ptr<TClipHistoryItem>> FHistory;
  TClipHistoryItem* FPastingItem = nullptr;
  int32_t FClipCounter = 0;
  std::function<int32_t()> FHistorySize;
  std::function<bool()> FCollecting;
  std::string FSnapshotFormat;
  std::vector<uint8_t> FSnapshot;
  int32_t FCopiedDocFormat = -1;
  std::vector<std::string> FCopyFormats;
  uint64_t FCopyFingerprint = 0;
};

// The program's manager (nullptr before start-up has made it and after shutdown).
TClipboardManager* ClipboardManager();
void SetClipboardManager(TClipboardManager* manager);

}  // namespace tessarin
