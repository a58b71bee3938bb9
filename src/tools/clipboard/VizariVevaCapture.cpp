/*
 * Brings one clipboard content into the bank by driving the bank's document through a fixed
 * sequence: settle the caret, end the paragraph, apply default formats, run the paste command. The
 * document's own caret and selection carry the state from step to step, so the order matters.
 * Refusals return false before anything is pasted. The sound is played only after the quiet scope
 * has closed, or it would be suppressed too.
 */
#include "tools/clipboard/VizariVevaCapture.h"

#include <algorithm>

#include "document/io/IMessageBoxes.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/TOptions.h"
#include "tools/clipboard/ClipboardManager.h"
#include "tools/clipboard/VizariVeva.h"

namespace tessarin {

const char* const AppendToVizariVevaQuestion =
    "Tessarin is about to paste clipboard data into the Vizari Veva.\r\rPress \"Yes\" if you want the clipboard data "
    "to be appended to the current Vizari Veva contents.\r\rPress \"No\" if you want the clipboard data to be "
    "inserted into the Vizari Veva at its current insertion point.";

namespace {

constexpr int32_t ParagraphEndCommand = 3000;
constexpr int32_t BankPasteCommand = 3360;
constexpr int32_t PasteAsEnvironmentCommand = 3380;
constexpr int32_t AppendSound = 2380;
constexpr uint16_t AutocorrectAsYouType = 0x1;

// Tied to a scope so that the early return on a cancelled question and a throwing command also
// lower the suppression. Since it nests, each raise needs exactly one lowering, hence no copies.
class TQuietCapture {
public:
  explicit TQuietCapture(const TBankCaptureHooks& hooks) : FHooks(hooks) {
    if (FHooks.SuppressSounds) FHooks.SuppressSounds(true);
  }
  TQuietCapture(const TQuietCapture&) = delete;
  TQuietCapture& operator=(const TQuietCapture&) = delete;
  ~TQuietCapture() {
    if (FHooks.SuppressSounds) FHooks.SuppressSounds(false);
  }

private:
  const TBankCaptureHooks& FHooks;
};

// The offset is one short of the last paragraph's length: length 6 gives 5, and length 0 is held
// at 0.
TDocPos EndOfText(const TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  return TDocPos{last, std::max(doc.Par(last).Length() - 1, 0), 0, 0};
}

}  // namespace

bool CaptureClipboardIntoBank(TClipboardManager& manager, const TBankCaptureSituation& situation,
                              const TBankCaptureHooks& hooks) {
  if (!manager.VizariVevaCollects() || !hooks.ExecuteInBank) return false;
  if (situation.ActiveDocIsBank && situation.OwnClipboard) return false;
  TVizariVeva& bank = manager.GetVizariVeva();
  TDoc& doc = bank.Doc();
  // Marks where this capture's undo steps begin. With 5 before and 8 after, operations 7 and 8 are
  // grouped with their predecessors, so 6 to 8 undo together.
  const int32_t undoBefore = doc.UndoIndex();
  {
    TQuietCapture quiet(hooks);
    // Read before any step edits the bank: a paragraph end in an empty bank would leave a blank
    // paragraph ahead of the first clip.
    const bool wasEmpty = bank.IsEmpty();
    if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, 0, nullptr);
    const TDocPos end = EndOfText(doc);
    const bool atEnd = doc.Selection().IsSingleEmpty() && SamePos(doc.Caret(), end);
    if (!atEnd) {
      const int32_t answer =
          hooks.AskAppend ? hooks.AskAppend(Say(AppendToVizariVevaQuestion, {})) : int32_t(ModalResult::Yes);
      if (answer != ModalResult::Yes && answer != ModalResult::No) return false;
      if (answer == ModalResult::Yes) {
        doc.Selection().Clear();
        doc.Caret() = end;
      }
    }
    if (!wasEmpty && doc.Selection().IsSingleEmpty()) {
      uint16_t& flags = Options().Autocorrect.Flags;
      const uint16_t saved = flags;
      // The reference reaches into the program's options, so the saved value must come back on
      // both the normal and the throwing path.
      flags = uint16_t(flags & ~AutocorrectAsYouType);
      try {
        hooks.ExecuteInBank(ParagraphEndCommand);
      } catch (...) {
        flags = saved;
        throw;
      }
      flags = saved;
    }
    const bool plainText = OptionsExist() && (Options().Edit.Flags & CollectPlainTextOption) != 0;
    TCharFormat charFormat;
    TParFormat parFormat;
    if (!plainText && hooks.DefaultFormats && hooks.DefaultFormats(situation.TextOnly, charFormat, parFormat)) {
      TDocRange caret{doc.Caret(), doc.Caret()};
      doc.PerformOperation(otFormatParagraph, TOperationParams{nullptr, &caret, &parFormat});
      uint8_t noFlags = 0;
      caret = TDocRange{doc.Caret(), doc.Caret()};
      doc.PerformOperation(otFormatFont, TOperationParams{nullptr, &caret, &charFormat, &noFlags});
    }
    hooks.ExecuteInBank(plainText ? PasteAsEnvironmentCommand : BankPasteCommand);
  }
  // One capture is one undo step.
  for (int32_t i = undoBefore + 2; i <= doc.UndoIndex(); ++i) doc.UndoList().Operation(i).GroupedWithPrevious = true;
  if (hooks.PlaySound) hooks.PlaySound(AppendSound);
  return true;
}

}  // namespace tessarin
