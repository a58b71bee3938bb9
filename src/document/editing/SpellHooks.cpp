/*
 * Keeps one spell-check state for each document serial number and drives it through the installed
 * hooks. A check at the caret stores a pending word; a caret move out of the word, or a selection,
 * has its line checked, repainted and the background pass restarted. Restarting only resets the
 * state and asks for a refresh, so the pass itself runs elsewhere. Without hooks no check runs,
 * and painting goes through the layout service when there is one.
 */
#include "document/editing/SpellHooks.h"

#include <algorithm>
#include <unordered_map>

#include "document/layout/TLine.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"

namespace tessarin {

namespace {

ISpellcheckHooks* InstalledHooks = nullptr;

// By serial number: a document freed and another made at its address must not share a state.
std::unordered_map<int32_t, TDocSpellcheck>& States() {
  // References into an unordered_map survive the insertion of other entries, so a held state stays
  // valid until ForgetDocSpellcheck erases it.
  static std::unordered_map<int32_t, TDocSpellcheck> states;
  return states;
}

void Repaint(TDoc& doc, const TDocRange& range) {
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintRange(doc, range);
}

// Gives -1 for a paragraph without lines; LineStart turns that into offset 0, and the repaint code
// tests for it.
int32_t SpellLineOf(const TDoc& doc, int32_t par, int32_t offset) {
  const TPar& p = doc.Par(par);
  return p.LineCount() == 0 ? -1 : std::clamp(p.FindLine(offset, 0, false), 0, p.LineCount() - 1);
}

int32_t LineStart(const TDoc& doc, int32_t par, int32_t line) {
  return line < 0 ? 0 : doc.Par(par).Lines()[size_t(line)]->PlainOffset;
}

}  // namespace

ISpellcheckHooks* SpellcheckHooks() { return InstalledHooks; }
void SetSpellcheckHooks(ISpellcheckHooks* hooks) { InstalledHooks = hooks; }

// Creates a default state on first use, so even a mere query adds an entry. HasDocSpellcheck looks
// without adding one.
TDocSpellcheck& DocSpellcheck(const TDoc& doc) { return States()[doc.SerialNumber()]; }
void ForgetDocSpellcheck(const TDoc& doc) { States().erase(doc.SerialNumber()); }
bool HasDocSpellcheck(int32_t serialNumber) { return States().contains(serialNumber); }

void ResetSpellcheckState(TDoc& doc) {
  ISpellcheckHooks* hooks = InstalledHooks;
  // On this early return the pending word is kept as well, not only the pass.
  if (doc.HasState(SpellState::HoldRestart) || !hooks || !hooks->IsCheckedDocument(doc)) return;
  TDocSpellcheck& state = DocSpellcheck(doc);
  state.FoundMisspellings = false;
  state.FoundNoLanguage = false;
  // Asked for only at the first start; a pass that is restarted leaves the flag as it is.
  if (state.Pass == SpellPass::NotStarted) doc.SetState(SpellState::MarksNeedRepaint, true);
  state.Pass = SpellPass::Running;
  state.PassPos = {};
  if (doc.EditedHeaderFooter()) state.PassPos = {GetHeaderFooterRange(doc).Start.Par, 0, 0, 0};
  state.Misspelling.Pending = false;
  hooks->RequestRefresh();
}

void RefreshSpellingMarks(TDoc& doc) {
  if (DocSpellcheck(doc).Pass == SpellPass::NotStarted) return;
  // Cleared first, because the full repaint below already does what the flag asks for.
  doc.SetState(SpellState::MarksNeedRepaint, false);
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
}

void SpellcheckAtCaret(TDoc& doc, bool repaint) {
  ISpellcheckHooks* hooks = InstalledHooks;
  if (!hooks || !hooks->CheckAsYouType()) return;
  TPendingMisspelling found;
  {
    // The flag is up only while the hook searches; the scope ends before the stored state is
    // touched.
    TPushedState checking(doc.State(), SpellState::CaretCheck);
    if (!hooks->FindMisspelling(doc, doc.Caret(), found.Word, found.Doubled)) found.Word.Length = 0;
  }
  TPendingMisspelling& pending = DocSpellcheck(doc).Misspelling;
  // Replaces any earlier pending word, also when nothing was found: the length is then 0 and
  // Pending stays false.
  pending = found;
  pending.Pending = found.Word.Length > 0;
  if (!pending.Pending) return;
  const TDocPos& word = pending.Word.Pos;
  const TDocPos& caret = doc.Caret();
  if (repaint && word.Par == caret.Par && word.Par < doc.ParCount()) {
    // The part of the word on an earlier line loses the underline it had while being typed.
    const int32_t wordLine = SpellLineOf(doc, word.Par, word.Offset);
    const int32_t caretLine = SpellLineOf(doc, caret.Par, caret.Offset);
    if (wordLine >= 0 && wordLine < caretLine)
      Repaint(doc, {word, {caret.Par, LineStart(doc, caret.Par, caretLine), 0, 0}});
  }
  // Each check at the caret that finds a word sets the tick anew, so the timeout counts from the
  // last one.
  pending.Tick = hooks->TickCount();
}

void CheckPendingMisspelling(TDoc& doc, bool repaint) {
  TPendingMisspelling& pending = DocSpellcheck(doc).Misspelling;
  if (!pending.Pending) return;
  // A copy, so that the range and the repaint do not depend on the stored state while the hook
  // runs.
  const TSpellRange word = pending.Word;
  if (word.Pos.Par >= 0 && word.Pos.Par < doc.ParCount() && !doc.IsParInactive(word.Pos.Par)) {
    const int32_t par = word.Pos.Par;
    const int32_t line = SpellLineOf(doc, par, std::max(0, word.Pos.Offset - 1));
    TDocRange range{{par, LineStart(doc, par, line), 0, 0}, {par, word.Pos.Offset + word.Length, 0, 0}};
    // Cleared before the hook runs, so a nested call finds nothing pending and returns.
    pending.Pending = false;
    if (ISpellcheckHooks* hooks = InstalledHooks) {
      TPushedState checking(doc.State(), SpellState::CheckingPending);
      hooks->CheckRange(doc, range);
    }
    if (repaint) {
      // To the next line's first character, so that a word wrapped there is repainted too.
      const TPar& p = doc.Par(par);
      const int32_t endLine = SpellLineOf(doc, par, range.Finish.Offset);
      if (endLine >= 0 && endLine + 1 < p.LineCount()) {
        range.Finish.Offset = p.Lines()[size_t(endLine + 1)]->PlainOffset + 1;
      } else if (par + 1 < doc.ParCount() && doc.StoryOfPar(par + 1) == doc.StoryOfPar(par) &&
                 doc.Par(par + 1).LineCount() > 0) {
        // Only when the word ends on the paragraph's last line, and only within the same story.
        range.Finish = {par + 1, 1, 0, 0};
      }
      Repaint(doc, range);
    }
  }
  // Also reached when the word's paragraph is gone or inactive: the word is then dropped unchecked
  // if the restart goes ahead.
  ResetSpellcheckState(doc);
}

void CheckPendingAfterCaretMove(TDoc& doc, bool hasSelection) {
  const TPendingMisspelling& pending = DocSpellcheck(doc).Misspelling;
  if (!pending.Pending) return;
  const TDocPos& caret = doc.Caret();
  const TSpellRange& word = pending.Word;
  // Both ends count as inside: a word at offset 10 of length 5 stays pending for a caret from 10
  // to 15.
  if (hasSelection || caret.Par != word.Pos.Par || caret.Offset < word.Pos.Offset ||
      caret.Offset > word.Pos.Offset + word.Length)
    CheckPendingMisspelling(doc, true);
}

bool PendingMisspellingExpired(TDoc& doc) {
  const TPendingMisspelling& pending = DocSpellcheck(doc).Misspelling;
  ISpellcheckHooks* hooks = InstalledHooks;
  // Unsigned subtraction gives the right elapsed time even when the tick counter has wrapped past
  // zero.
  return pending.Pending && hooks && hooks->TickCount() - pending.Tick > PendingMisspellingTimeout;
}

void GetWordInDictionaryCase(TDoc&, const std::string& word, int32_t language, std::string& result) {
  // The word as given is the fallback whenever the hook is absent or answers false.
  result = word;
  if (word.empty()) return;
  std::string cased;
  if (ISpellcheckHooks* hooks = InstalledHooks; hooks && hooks->DictionaryCase(language, word, cased)) result = cased;
}

}  // namespace tessarin
