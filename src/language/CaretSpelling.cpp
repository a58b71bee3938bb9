// The word at the caret with its suggestions, the jumps to the next error, the check of the word
// being typed, and the background tick of the main window.
#include <algorithm>

#include "document/editing/DirectFormatting.h"
#include "document/editing/SpellHooks.h"
#include "document/layout/CharClasses.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "language/SpellPasses.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"

namespace tessarin {

namespace {

// The unit at the position, or, when there is none, the unit before the separators in front of
// it: a caret after a word and its comma still finds the word.
TSpellUnit UnitAtOrBefore(TSpellcheckManager& manager, TDoc& doc, const TDocPos& at) {
  // A range of length 0 is how the lookup says that there is no unit at the position.
  TSpellUnit unit = FindNextMisspelling(manager, doc, at);
  if (unit.Range.Length > 0) return unit;
  const TPar& par = doc.Par(at.Par);
  // The clamp keeps the read of offset - 1 inside the paragraph when the caret stands at or beyond
  // its last position.
  int32_t offset = std::min(at.Offset, par.Length() - 1);
  int32_t passed = 0;
  const TCharClass& separators = WordSeparators();
  while (offset > 0 && InClass(separators, par.Plain().Data()[offset - 1])) {
    --offset;
    ++passed;
  }
  // Nothing was stepped over, so there is no earlier word to try. Otherwise, with "word, " and the
  // caret at 6, the walk stops at 4 and the second lookup starts right behind the word.
  if (passed == 0) return unit;
  return FindNextMisspelling(manager, doc, TDocPos{at.Par, offset, 0, 0});
}

}  // namespace

// The result lives in FCaretWord, so the returned reference shows new contents after the next
// call.
const TCaretWord& TSpellPasses::PrepareCaretSuggestions(TDoc& doc) {
  JudgeCaretWord(doc, FCaretWord, true);
  // A right-click or a menu is the user at work: the background check waits.
  if (FHooks.NoteUserActivity) FHooks.NoteUserActivity();
  return FCaretWord;
}

// Fills word for the unit at the caret: first its range and text, then its spellchecker, then the
// verdict. A word found correct is still looked at together with the word before it, as a possible
// doubled word. The callers take Range.Length 0 to mean that there is no word to act on.
void TSpellPasses::JudgeCaretWord(TDoc& doc, TCaretWord& word, bool withSuggestions, bool countsWord) {
  word = TCaretWord{};
  const TSpellUnit unit = UnitAtOrBefore(FManager, doc, doc.Caret());
  word.Range = unit.Range;
  word.Language = unit.Language;
  if (word.Range.Length > 0) {
    if (unit.IsAddress) {
      // An address is never judged; length 0 makes the callers treat it as no word at all.
      word.Range.Length = 0;
      return;
    }
    const TSpellRange& r = word.Range;
    word.Word = GetRangeTextForLanguage(doc, r, unit.Language);
    word.Selection = TDocRange{r.Pos, TDocPos{r.Pos.Par, r.Pos.Offset + r.Length, 0, 0}};
    if (DocSpellcheck(doc).Pass == SpellPass::NotStarted) {
      ResetSpellcheckState(doc);
      RefreshSpellingMarks(doc);
    }
    // Set for a language that is not supported, and below also for a supported one whose
    // spellchecker cannot be had. With NoProofingLanguage none is fetched, so the word is not
    // judged.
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
      // Both checks must call the word misspelled. CheckDocWord, which sees the whole paragraph,
      // is asked only when CheckWord has found fault, and can still acquit the word. The place is
      // passed to CheckWord only when countsWord is set.
      word.Misspelled = sc->CheckWord(word.Word, countsWord ? &place : nullptr, true, suggestions, language) ==
                            SpellResult::Misspelled &&
                        sc->CheckDocWord(plain, place, language, suggestions, word.Word) == SpellResult::Misspelled;
      if (!word.Misspelled && (TSpellcheckManager::SpellingOptions() & SpellSwitch::ReportDoubled)) {
        // Walks back over the spaces before the word. In "the  the" the second word starts at 5,
        // so offset goes from 4 to 2 with two spaces counted, and the lookup below starts inside
        // the first word.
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
          // The lookup may return a unit that does not end right at the spaces, or even the word
          // itself, which makes gap negative. Only a unit separated from the word by nothing but
          // spaces counts as its neighbour.
          bool blanks = previous.Range.Length > 0 && !previous.IsAddress && gap > 0;
          for (int32_t i = 0; blanks && i < gap; ++i)
            blanks = p.Plain().Data()[previous.Range.Pos.Offset + previous.Range.Length + i] == ' ';
          // Repeated numbers such as "10 10" are not reported as doubled words.
          if (blanks && previousText.size() == word.Word.size() && !IsIntegerText(previousText) &&
              letters.SameText(previousText, word.Word)) {
            word.Pair = previousText + std::string(size_t(gap), ' ') + word.Word;
            // Starts as Misspelled, so the pair counts as an error unless the lookup gives another
            // result. The pair has to fail both checks, as a single word does.
            int32_t code = SpellResult::Misspelled;
            sc->LookupWord(word.Pair, nullptr, code, nullptr, language);
            // Covers both words and the gap: in "the  the" offset 0 and length 5 + 3 - 0 = 8.
            // word.Range stays on the second word.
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

// Moves to the next error of the kind the state of the check calls for, then judges the word at
// the caret again. The menu is shown, and true returned, only if that word really has the error
// looked for.
bool TSpellPasses::JumpToNextError(TDoc& doc, const std::function<void()>& showMenu) {
  CheckPendingMisspelling(doc, true);
  TDocSpellcheck& state = DocSpellcheck(doc);
  uint8_t mode = 0;
  bool wantMisspelled = true;
  // Misspellings already found can be visited while the background check is still running; words
  // without a spellchecker have to wait for its end.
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

// Judges the word at from without suggestions, but with its place passed on to CheckWord. True
// means a word was found, not that it is misspelled; on false, found is left as it was.
bool TSpellPasses::FindMisspelling(TDoc& doc, const TDocPos& from, TSpellRange& found, bool& doubled) {
  doubled = false;
  const TDocPos caret = doc.Caret();
  // JudgeCaretWord works at the caret, so the caret is moved for the call and put back on both
  // ways out, the exception included.
  doc.Caret() = from;
  TCaretWord word;
  try {
    JudgeCaretWord(doc, word, false, true);
  } catch (...) {
    doc.Caret() = caret;
    throw;
  }
  doc.Caret() = caret;
  // A correct word is pending too: checking it once the caret has left it teaches completion.
  if (word.Range.Length <= 0 || IsLetterOrNumberWord(doc, word.Range, word.Word)) return false;
  found = word.Range;
  doubled = word.Doubled;
  return true;
}

// Does one step of background work: either the running spellcheck or, when that is not running,
// the language scan. Neither moves on while FRunning is set. Returns true when marks were
// refreshed.
bool TSpellPasses::BackgroundTick(TDoc& doc) {
  TDocSpellcheck& state = DocSpellcheck(doc);
  TLanguageScan& scan = ScanOf(doc);
  if (state.Pass == SpellPass::Running && !FRunning) {
    // A new background check disarms the language question until it ends.
    scan.Pending = false;
    if (PendingMisspellingExpired(doc)) CheckPendingMisspelling(doc, true);
    const TDocRange text = GetTextAndNotesRange(doc);
    // The last position of the last paragraph counts as the end, and so does a PassPos.Par beyond
    // that paragraph, which the skipping below can produce.
    const auto atEnd = [&] {
      const TDocPos& p = state.PassPos;
      return p.Par > text.Finish.Par || (p.Par == text.Finish.Par && p.Offset >= doc.Par(text.Finish.Par).Length() - 1);
    };
    if (!atEnd()) {
      int32_t skipped = 0;
      // Paragraphs already checked are passed over whole, which is possible only from a
      // paragraph's start. Their red and blue marks still go into the result, or a pass that skips
      // them could end as clean.
      if (state.PassPos.Offset == 0 && !doc.EditedHeaderFooter()) {
        const TPendingMisspelling& pending = state.Misspelling;
        while (skipped < SkipLimit && state.PassPos.Par <= text.Finish.Par) {
          const TPar& par = doc.Par(state.PassPos.Par);
          // The paragraph of a pending word is not skipped even if it is marked as checked,
          // because that word is still to be judged.
          if ((pending.Pending && pending.Word.Pos.Par == state.PassPos.Par) || !par.IsSpellChecked(0, par.Length())) break;
          state.FoundMisspellings = state.FoundMisspellings || par.HasRedMarks();
          state.FoundNoLanguage = state.FoundNoLanguage || par.HasBlueMarks();
          ++state.PassPos.Par;
          ++skipped;
        }
      }
      // A tick that skipped paragraphs leaves the checking itself to a later tick.
      if (skipped == 0) RunSpellcheck(doc, SpellMode::Background);
    }
    // A pending word keeps the pass open, since it can still change the result. Misspellings
    // outrank words without a language when both were found.
    if (atEnd() && !state.Misspelling.Pending) {
      state.Pass = state.FoundMisspellings ? SpellPass::Misspellings
                   : state.FoundNoLanguage ? SpellPass::NoLanguage
                                           : SpellPass::Clean;
      // Must come after Pass is set, because arming depends on the result of the pass.
      ArmLanguageScan(doc, scan);
      MarkChanged(doc);
    }
  } else if (scan.Pending && !FRunning) {
    LanguageScanTick(doc, scan);
  }
  if (doc.HasState(SpellState::MarksNeedRepaint)) {
    RefreshSpellingMarks(doc);
    return true;
  }
  return false;
}

// Finds the scan record by the document's serial number and adds a fresh one on first use.
TSpellPasses::TLanguageScan& TSpellPasses::ScanOf(const TDoc& doc) {
  for (auto& [serial, scan] : FScans)
    if (serial == doc.SerialNumber()) return scan;
  FScans.emplace_back(doc.SerialNumber(), TLanguageScan{});
  return FScans.back().second;
}

// Searches without adding a record; a document that has none has nothing pending.
bool TSpellPasses::LanguageScanPending(const TDoc& doc) const {
  for (const auto& [serial, scan] : FScans)
    if (serial == doc.SerialNumber()) return scan.Pending;
  return false;
}

// Idle means that ScanIdleMs have gone by both since the last user activity, if the hook can tell
// it, and since the scan's own last piece of work.
bool TSpellPasses::UserIdle(const TLanguageScan& scan) const {
  const uint32_t now = Tick();
  if (FHooks.LastActivityTick && now - FHooks.LastActivityTick() < ScanIdleMs) return false;
  return !scan.Rested || now - scan.RestTick >= ScanIdleMs;
}

void TSpellPasses::ArmLanguageScan(TDoc& doc, TLanguageScan& scan) {
  if (scan.Asked || doc.EditedHeaderFooter() || doc.ParCount() >= ScanParLimit) return;
  const size_t checkers = FManager.Spellcheckers().size();
  const uint8_t pass = DocSpellcheck(doc).Pass;
  // Misspellings alone need at least two spellcheckers, so that there is another language to
  // compare with. A clean pass never arms the scan.
  if (!((pass == SpellPass::NoLanguage && checkers >= 1) || (pass == SpellPass::Misspellings && checkers >= 2))) return;
  if (FHooks.MessageTurnedOff && FHooks.MessageTurnedOff(WrongLanguageMessage)) return;
  const TDocRange text = GetTextAndNotesRange(doc);
  int32_t marked = 0;
  // Counts from the end and stops as soon as ten marks are reached: 4, 3 and 3 in the last three
  // paragraphs are enough, and the rest is not read.
  for (int32_t p = std::min(text.Finish.Par, doc.ParCount() - 1); p >= text.Start.Par && p >= 0; --p) {
    marked += doc.Par(p).SpellMarkCount();
    if (marked > 9) {
      // Replaces the whole record, so nothing of an earlier scan's progress is carried over.
      scan = TLanguageScan{false, true, ScanNotStarted};
      return;
    }
  }
}

// Runs in three phases told apart by scan.Pos. At ScanNotStarted the spellcheckers are loaded;
// from 0 up, paragraphs are checked from the last to the first with every loaded spellchecker; at
// -1 the counts are complete and the question can be put.
void TSpellPasses::LanguageScanTick(TDoc& doc, TLanguageScan& scan) {
  const auto& checkers = FManager.Spellcheckers();
  const int32_t count = int32_t(checkers.size());
  if (count == 0) {
    scan.Pending = false;
    return;
  }
  const TDocRange text = GetTextAndNotesRange(doc);
  const int32_t lastPar = std::min(text.Finish.Par, doc.ParCount() - 1);
  if (scan.Pos == ScanNotStarted) {
    // Loading a spellchecker takes long: one per idle pause, the last first.
    if (!UserIdle(scan)) return;
    if (scan.Loaded < count) {
      // Loaded counts attempts and goes up before the loading, so a spellchecker that fails is not
      // tried again. With three, the indexes are 2, 1, 0.
      TSpellchecker& checker = *checkers[size_t(count - 1 - scan.Loaded++)];
      if (!checker.Initialized() && !checker.Initialize()) FManager.GetSpellchecker(checker.Language(), true);
      scan.Rested = true;
      scan.RestTick = Tick();
      return;
    }
    // Each paragraph carries two arrays with one entry per spellchecker: array 0 holds the
    // misspellings found, array 1 how many characters have been checked.
    for (int32_t p = std::max(text.Start.Par, 0); p <= lastPar; ++p) {
      doc.Par(p).SpellArray(0).assign(size_t(count), 0);
      doc.Par(p).SpellArray(1).assign(size_t(count), 0);
    }
    scan.Pos = lastPar;
  }
  if (scan.Pos >= 0) {
    const uint32_t start = Tick();
    const auto inBudget = [&] { return Tick() - start < SliceBudgetMs; };
    while (scan.Pos >= std::max(text.Start.Par, 0) && inBudget()) {
      // The text may have become shorter between two ticks.
      if (scan.Pos > lastPar) scan.Pos = lastPar;
      TPar& par = doc.Par(scan.Pos);
      std::vector<int32_t>& found = par.SpellArray(0);
      std::vector<int32_t>& checked = par.SpellArray(1);
      // A paragraph whose arrays do not fit the number of spellcheckers, such as one added since
      // the scan began, starts from zero.
      if (found.size() != size_t(count)) found.assign(size_t(count), 0);
      if (checked.size() != size_t(count)) checked.assign(size_t(count), 0);
      const int32_t length = par.Length() - 1;
      for (int32_t i = count - 1; i >= 0; --i) {
        TSpellchecker* checker = checkers[size_t(i)].get();
        // A spellchecker that could not be loaded simply has no counts.
        if (!checker->Initialized()) checked[size_t(i)] = std::max(length, 0);
        while (checked[size_t(i)] < length && inBudget()) {
          const int32_t from = checked[size_t(i)];
          TDocRange range = NullRange;
          MakeDocRange(scan.Pos, from, scan.Pos, std::min(from + SliceChars, length), range);
          // Makes the run use this spellchecker whatever the language of the text. It has to be
          // cleared on both ways out, or later checks would go on using it.
          FManager.SetForcedSpellchecker(checker);
          int32_t misspelled = 0;
          try {
            misspelled = RunSpellcheck(doc, SpellMode::Range, &range);
          } catch (...) {
            FManager.SetForcedSpellchecker(nullptr);
            throw;
          }
          FManager.SetForcedSpellchecker(nullptr);
          found[size_t(i)] += misspelled;
          // Goes on from the later of the planned end and the end the run left in range. A slice
          // planned to 100 that comes back ending at 104 resumes at 104, and one that comes back
          // shorter still moves forward.
          checked[size_t(i)] = std::max(range.Finish.Offset, std::min(from + SliceChars, length));
        }
      }
      if (checked[0] < length) break;
      --scan.Pos;
    }
    // When the text starts at paragraph 3, the loop ends with Pos at 2, which would still count as
    // the checking phase; -1 closes it.
    if (scan.Pos < std::max(text.Start.Par, 0)) scan.Pos = -1;
    scan.Rested = true;
    scan.RestTick = Tick();
    return;
  }
  if (!UserIdle(scan)) return;
  // Cleared before asking, so a tick that arrives while the question is open does not put it
  // again.
  scan.Pending = false;
  AskAboutLanguage(doc, scan);
}

// Compares the marks the document has now with the misspellings each spellchecker found in the
// whole text, and offers the language with the fewest if it is clearly better.
void TSpellPasses::AskAboutLanguage(TDoc& doc, TLanguageScan& scan) {
  const auto& checkers = FManager.Spellcheckers();
  const TDocRange text = GetTextAndNotesRange(doc);
  std::vector<int64_t> sums(checkers.size(), 0);
  int64_t total = 0, chars = 0;
  for (int32_t p = std::max(text.Start.Par, 0); p <= std::min(text.Finish.Par, doc.ParCount() - 1); ++p) {
    TPar& par = doc.Par(p);
    total += par.SpellMarkCount();
    chars += std::max(par.Length() - 1, 0);
    const std::vector<int32_t>& found = par.SpellArray(0);
    for (size_t i = 0; i < std::min(found.size(), sums.size()); ++i) sums[i] += found[i];
  }
  const int32_t preferred = FHooks.DefaultLanguage ? FHooks.DefaultLanguage() : 0;
  int32_t best = -1;
  for (int32_t i = int32_t(checkers.size()) - 1; i >= 0; --i) {
    // A spellchecker that was not loaded has a sum of 0 and would otherwise win.
    if (!checkers[size_t(i)]->Initialized()) continue;
    // On equal sums the one with the higher index stays, unless the other is for the default
    // language and the present best is not.
    if (best < 0 || sums[size_t(i)] < sums[size_t(best)] ||
        (sums[size_t(i)] == sums[size_t(best)] && int32_t(checkers[size_t(i)]->Language()) == preferred &&
         int32_t(checkers[size_t(best)]->Language()) != preferred))
      best = i;
  }
  if (best < 0) return;
  const int64_t fewest = sums[size_t(best)];
  // All three limits must hold. With 200 marks in 14,000 characters the fewest must be below 190,
  // below 180 and below 200, so 179 passes. With 20 marks the first limit decides: below 10.
  if (!(fewest < total - 10 && fewest * 100 < total * 90 && fewest < chars / 70)) return;
  // Set before the question is shown, so the scan is not armed again for this document whatever
  // the answer. Where the limits above are not met, a later pass may still arm it.
  scan.Asked = true;
  if (!FHooks.Session) return;
  const int32_t language = int32_t(checkers[size_t(best)]->Language());
  std::u16string question =
      u"This document contains text that is potentially marked as belonging to a wrong language or dialect. As a "
      u"result, the Tessarin AutoCorrect, spellchecker, and various tools might work incorrectly regarding this "
      u"document.\r\rDoes this document contain text belonging exclusively to the following language/dialect:\r\r";
  question += FHooks.LanguageName ? FHooks.LanguageName(uint32_t(language)) : std::u16string();
  if (!FHooks.Session->Confirm(WrongLanguageMessage, question)) return;
  RemarkDocumentLanguage(doc, language);
}

}  // namespace tessarin
