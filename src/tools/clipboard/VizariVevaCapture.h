// VizariVevaCapture.h — "Vizari Veva collects clipboard data": each new clipboard content is
// appended to the bank, after a paragraph end and in the default style's formatting, as one
// undoable step. The main window's clipboard watch calls it once it has seen new content.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/FormatRecords.h"

namespace tessarin {

class TClipboardManager;

extern const char* const AppendToVizariVevaQuestion;

// The Edit option "Collect Plain Text": the bank collects the clipboard as plain text.
constexpr uint32_t CollectPlainTextOption = 0x200;

// What a capture asks of the main window and the command layer; each may be left empty.
struct TBankCaptureHooks {
  // Runs the command with the bank as the command document (the paragraph end 3000, Paste 3360,
  // Paste as environment 3380). Without it nothing can be collected.
  std::function<void(int32_t command)> ExecuteInBank;
  // The confirmation tied to its optional message: Yes appends at the bank's end, No inserts at
  // its caret, Cancel collects nothing (a ModalResult). Empty: Yes.
  std::function<int32_t(const std::u16string& text)> AskAppend;
  // A nesting suppression of sounds, raised for the capture and lowered after it.
  std::function<void(bool suppress)> SuppressSounds;
  std::function<void(int32_t event)> PlaySound;
  // The character and paragraph formats of the first style of the template for new documents
  // (its plain-text template when textOnly); false when there is none.
  std::function<bool(bool textOnly, TCharFormat& charFormat, TParFormat& parFormat)> DefaultFormats;
};

struct TBankCaptureSituation {
  // The active document is the bank and the clipboard holds the program's own copy: the bank's
  // own copy is not collected again.
  bool ActiveDocIsBank = false;
  bool OwnClipboard = false;
  // The clipboard holds text only.
  bool TextOnly = false;
};

// Collects the clipboard into the manager's bank while its option is on; true when a paste
// ran. The caller has opened the clipboard and found new pasteable content.
bool CaptureClipboardIntoBank(TClipboardManager& manager, const TBankCaptureSituation& situation,
                              const TBankCaptureHooks& hooks);

}  // namespace tessarin
