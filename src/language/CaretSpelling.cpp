// The word at the caret with its suggestions, the jumps to the next error, the check of the word
// being typed, and the background tick of the main window.
#include <algorithm>

#include "document/editing/SpellHooks.h"
#include "document/layout/CharClasses.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "language/SpellPasses.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"

namespace tessarin {

namespace {

// The unit at the position, or, when there is none, the unit before the separators in front of
// it: a caret after a word and its comma still finds the word.
TSpellUnit UnitAtOrBefore(TSpellcheckManager& manager, TDoc& doc, const TDocPos& at) {
  TSpellUnit unit = FindNextMisspelling(manager, doc, at);
  if (unit.Range.Length > 0) return unit;
  const TPar& par = doc.Par(at.Par);
  int32_t offset = std::min(at.Offset, par.Length() - 1);
  int32_t passed = 0;
  const TCharClass& separators = WordSeparators();
  while (offset > 0 && InClass(separators, par.Plain().Data()[offset - 1])) {
    --offset;
    ++passed;
  }
  if (passed == 0) return unit;
  return FindNextMisspelling(manager, doc, TDocPos{at.Par, offset, 0, 0});
}

}  // namespace

const TCaretWord& TSpellPasses::PrepareCaretSuggestions(TDoc& doc) {
  JudgeCaretWord(doc, FCaretWord, true);
  return FCaretWord;
}

void TSpellPasses::JudgeCaretWord(TDoc& doc, TCaretWord& word, bool withSuggestions) {
  word = TCaretWord{};
  const TSpellUnit unit = UnitAtOrBefore(FManager, doc, doc.Caret());
  word.Range = unit.Range;
  word.Language = unit.Language;
  if (word.Range.Length > 0) {
    if (unit.IsAddress) {
      word.Range.Length = 0;
      return;
    }
    const TSpellRange& r = word.Range;
    word.Word = GetSpellText(doc, r);
    word.Selection = TDocRange{r.Pos, TDocPos{r.Pos.Par, r.Pos.Offset + r.Length, 0, 0}};
    if (DocSpellcheck(doc).Pass == SpellPass::NotStarted) {
      ResetSpellcheckState(doc);
      RefreshSpellingMarks(doc);
    }
    word.NoSpellchecker = !FManager.IsLanguageSupported(word.Language);
    if (!word.NoSpellchecker && word.Language != NoProofingLanguage) {
      word.Spellchecker = FManager.GetSpellchecker(word.Language, true);
      word.NoSpellchecker = word.Spellchecker == nullptr;
    }
    if (TSpellchecker* sc = word.Spellchecker) {
      const int32_t language = int32_t(word.Language);
      const TSpellWordPlace place{r.Pos.Par, r.Pos.Offset, r.Length};
      const TPar& p = doc.Par(r.Pos.Par);
      const std::string_view plain(reinterpret_cast<const char*>(p.Plain().Data()), size_t(p.Length()));
      std::vector<std::string>* suggestions = withSuggestions ? &word.Suggestions : nullptr;
      word.Misspelled = sc->CheckWord(word.Word, &place, true, suggestions, language) == SpellResult::Misspelled &&
                        sc->CheckDocWord(plain, place, language, suggestions, word.Word) == SpellResult::Misspelled;
      if (!word.Misspelled && (TSpellcheckManager::SpellingOptions() & SpellSwitch::ReportDoubled)) {
        int32_t offset = r.Pos.Offset - 1;
        int32_t spaces = 0;
        while (offset > 0 && p.Plain().Data()[offset] == ' ') {
          --offset;
          ++spaces;
        }
        if (spaces > 0) {
          const TSpellUnit previous = FindNextMisspelling(FManager, doc, TDocPos{r.Pos.Par, offset, 0, 0});
          const std::string previousText = previous.Range.Length > 0 ? GetSpellText(doc, previous.Range) : std::string();
          const TSpellCase& letters = TSpellCase::ForLanguage(language);
          const int32_t gap = r.Pos.Offset - (previous.Range.Pos.Offset + previous.Range.Length);
          bool blanks = previous.Range.Length > 0 && !previous.IsAddress && gap > 0;
          for (int32_t i = 0; blanks && i < gap; ++i)
            blanks = p.Plain().Data()[previous.Range.Pos.Offset + previous.Range.Length + i] == ' ';
          if (blanks && previousText.size() == word.Word.size() && !IsIntegerText(previousText) &&
              letters.SameText(previousText, word.Word)) {
            word.Pair = previousText + std::string(size_t(gap), ' ') + word.Word;
            int32_t code = SpellResult::Misspelled;
            sc->LookupWord(word.Pair, nullptr, code, nullptr, language);
            const TSpellWordPlace pairPlace{r.Pos.Par, previous.Range.Pos.Offset,
                                            r.Pos.Offset + r.Length - previous.Range.Pos.Offset};
            if (code == SpellResult::Misspelled &&
                sc->CheckDocWord(plain, pairPlace, language, suggestions, word.Pair) == SpellResult::Misspelled) {
              word.Misspelled = true;
              word.Doubled = true;
            }
          }
        }
      }
    }
  }
}

bool TSpellPasses::JumpToNextError(TDoc& doc, const std::function<void()>& showMenu) {
  CheckPendingMisspelling(doc, true);
  TDocSpellcheck& state = DocSpellcheck(doc);
  uint8_t mode = 0;
  bool wantMisspelled = true;
  if (state.Pass == SpellPass::Misspellings || (state.Pass == SpellPass::Running && state.FoundMisspellings)) {
    mode = SpellMode::NextError;
  } else if (state.Pass == SpellPass::NoLanguage) {
    mode = SpellMode::NextNoSpellchecker;
    wantMisspelled = false;
  } else {
    if (state.Pass == SpellPass::NotStarted) ResetSpellcheckState(doc);
    return false;
  }
  RunSpellcheck(doc, mode);
  const TCaretWord& word = PrepareCaretSuggestions(doc);
  if (word.Range.Length <= 0 || !(wantMisspelled ? word.Misspelled : word.NoSpellchecker)) return false;
  if (showMenu) showMenu();
  return true;
}

bool TSpellPasses::FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& found, bool& doubled) {
  doubled = false;
  const TDocPos caret = doc.Caret();
  doc.Caret() = from;
  TCaretWord word;
  try {
    JudgeCaretWord(doc, word, false);
  } catch (...) {
    doc.Caret() = caret;
    throw;
  }
  doc.Caret() = caret;
  if (word.Range.Length <= 0 || !word.Misspelled || IsLetterOrNumberWord(doc, word.Range, word.Word)) return false;
  found = word.Range;
  doubled = word.Doubled;
  return true;
}

bool TSpellPasses::BackgroundTick(TDoc& doc) {
  TDocSpellcheck& state = DocSpellcheck(doc);
  if (state.Pass == SpellPass::Running && !FRunning) {
    if (PendingMisspellingExpired(doc)) CheckPendingMisspelling(doc, true);
    const TDocRange text = GetTextAndNotesRange(doc);
    const auto atEnd = [&] {
      const TDocPos& p = state.PassPos;
      return p.Par > text.Finish.Par || (p.Par == text.Finish.Par && p.Offset >= doc.Par(text.Finish.Par).Length() - 1);
    };
    if (!atEnd()) {
      int32_t skipped = 0;
      if (state.PassPos.Offset == 0 && !doc.EditedHeaderFooter()) {
        const TPendingMisspelling& pending = state.Misspelling;
        while (skipped < SkipLimit && state.PassPos.Par <= text.Finish.Par) {
          const TPar& par = doc.Par(state.PassPos.Par);
          if ((pending.Pending && pending.Word.Pos.Par == state.PassPos.Par) || !par.IsSpellChecked(0, par.Length())) break;
          state.FoundMisspellings = state.FoundMisspellings || par.HasRedMarks();
          state.FoundNoLanguage = state.FoundNoLanguage || par.HasBlueMarks();
          ++state.PassPos.Par;
          ++skipped;
        }
      }
      if (skipped == 0) RunSpellcheck(doc, SpellMode::Background);
    }
    if (atEnd() && !state.Misspelling.Pending) {
      state.Pass = state.FoundMisspellings ? SpellPass::Misspellings
                   : state.FoundNoLanguage ? SpellPass::NoLanguage
                                           : SpellPass::Clean;
      MarkChanged(doc);
    }
  }
  if (doc.HasState(SpellState::MarksNeedRepaint)) {
    RefreshSpellingMarks(doc);
    return true;
  }
  return false;
}

}  // namespace tessarin
