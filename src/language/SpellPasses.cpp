/*
 * Walks ranges of a document unit by unit and marks, counts, jumps to or replaces what the
 * spellcheckers refuse. RunSpellcheck chooses the ranges for the mode, Walk drives Step along
 * them, Step finds a unit and has CheckUnit judge it, and Replace changes the text. One TPass
 * carries the position, the previous unit and the counts through these calls, while the place
 * where background checking resumes is kept with the document. Replace works on the current
 * selection, so the unit has to be selected before it is called. A session adds the dialog, the
 * questions about the remaining text and the headers, and a closing report.
 */
#include "language/SpellPasses.h"

#include <algorithm>
#include <chrono>
#include <climits>

#include "document/editing/SpellHooks.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TextConversions.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/CodePages.h"
#include "foundation/TFontManager.h"
#include "foundation/UndefValue.h"
#include "foundation/Utf8.h"
#include "language/SpellText.h"
#include "language/TSpellcheckManager.h"
#include "language/TSpellchecker.h"
#include "language/completion/ZavuzAvevCompletion.h"

namespace tessarin {

namespace {

// The blanks at which WidenToWords stops. Hyphens and punctuation are not among them, so a range
// grows across "well-known," as a whole.
bool IsPassBlank(uint8_t c) {
  return c == 32 || c == 9 || (c >= 2 && c <= 8) || c == 12 || c == 19 || c == 20 || c == 21;
}

// "21st", "2nd": a number with its English ordinal ending.
bool IsOrdinal(std::string_view text, uint32_t language) {
  if (PrimaryLanguage(int32_t(language)) != LangEnglish || text.size() < 3) return false;
  size_t digits = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
  // Exactly two characters must follow the digits, so "1st" is the shortest text that can pass.
  if (digits == 0 || text.size() - digits != 2) return false;
  std::string ending(text.substr(digits));
  // Setting this bit turns ASCII capitals into small letters, so "21ST" passes too.
  for (char& c : ending) c = char(c | 0x20);
  const int32_t last = text[digits - 1] - '0';
  // A 1 before the last digit calls for "th" whatever the last digit is: "112th" is right and
  // "112nd" is not, while "122nd" falls through to the switch.
  const bool teen = digits >= 2 && text[digits - 2] == '1';
  if (teen) return ending == "th";
  switch (last) {
    case 1: return ending == "st";
    case 2: return ending == "nd";
    case 3: return ending == "rd";
    default: return ending == "th";
  }
}

std::u16string Wide(std::string_view text) { return Utf8ToWide(text); }

// Only the first marker is replaced and the inserted value is not searched, so markers can be
// filled one after another. Without a marker the text comes back unchanged.
std::u16string Replaced(std::u16string text, std::u16string_view marker, const std::u16string& value) {
  const size_t at = text.find(marker);
  if (at != std::u16string::npos) text.replace(at, marker.size(), value);
  return text;
}

// The order is strict: a range whose start equals its finish fails this test and counts as empty.
bool PassBefore(const TDocPos& a, const TDocPos& b) { return CompareDocPos(a, b) < 0; }

// The caret goes to the position through the layout, which places it on its line.
void MoveCaret(TDoc& doc, int32_t par, int32_t offset) {
  const TDocPos pos{par, offset, 0, INT32_MAX};
  if (ILayoutUpdate* layout = LayoutUpdate()) {
    layout->SetCaretAt(doc, pos);
  } else {
    doc.Caret() = pos;
  }
}

}  // namespace

// The state of one run, handed by reference from method to method. Unit and SC still describe the
// last unit examined when Walk returns, and the Range mode reads them then.
struct TSpellPasses::TPass {
  TPass(TDoc& doc, uint8_t mode) : Doc(doc), Mode(mode) {}
  TDoc& Doc;
  uint8_t Mode;
  // Replace moves the ends of these ranges when the text changes length, so they stay usable
  // during a walk.
  std::vector<TDocRange> Ranges;
  TDocPos Pos;
  TSpellUnit Unit;
  TSpellchecker* SC = nullptr;
  std::string Replacement;
  // Previous and PreviousText count only while this is set. It is cleared at a new range or
  // paragraph, because a doubled word is not looked for across those.
  bool HasPrevious = false;
  TSpellUnit Previous;
  std::string PreviousText;
  // Misspellings counted in the marking modes, replacements made in a session. Replace also reads
  // it to tell the first replacement of a run from the later ones.
  int32_t Changes = 0;
  // Compared with NoLanguage at the end of a session: when both are equal and above zero, no
  // examined unit had a language.
  int32_t Examined = 0;
  int32_t NoLanguage = 0;
  bool Aborted = false;
  bool Found = false;
  bool UsedSpellchecker = false;
  // The start of a unit passed over because the caret touches it (-1: none): the checked span
  // stops there, so that the word is judged once the typing around it is over.
  int32_t SkippedAtCaret = -1;
  int32_t ParsEntered = 0;  // the session's progress
  // Lets the search for the next error pass over the word whose end the caret already touches.
  TDocPos StartCaret;
  uint32_t StartTick = 0;
  // Languages met without a spellchecker, one entry each, so that a session warns once per
  // language.
  std::vector<uint32_t> Reported;
};

TSpellPasses::TSpellPasses(TSpellcheckManager& manager, TSpellPassHooks hooks) : FManager(manager), FHooks(std::move(hooks)) {}

// The value wraps around at 32 bits. Unsigned subtraction of two ticks still gives the elapsed
// time across one wrap.
uint32_t TSpellPasses::Tick() const {
  if (FHooks.TickCount) return FHooks.TickCount();
  using namespace std::chrono;
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// A document is listed once however many marks it gets, so that a single TakeSpellingChanged
// clears it.
void TSpellPasses::MarkChanged(TDoc& doc) {
  if (std::find(FChanged.begin(), FChanged.end(), doc.SerialNumber()) == FChanged.end()) FChanged.push_back(doc.SerialNumber());
}

// Reading the flag also clears it: a second call gives false until new marks are reported.
bool TSpellPasses::TakeSpellingChanged(TDoc& doc) {
  const auto found = std::find(FChanged.begin(), FChanged.end(), doc.SerialNumber());
  if (found == FChanged.end()) return false;
  FChanged.erase(found);
  return true;
}

void TSpellPasses::ForgetDoc(const TDoc& doc) {
  std::erase_if(FScans, [&](const auto& entry) { return entry.first == doc.SerialNumber(); });
  std::erase(FChanged, doc.SerialNumber());
}

// Moves both ends outwards to blanks, so that no word is judged by a fragment. In "one two three",
// with the paragraph end at 13, a range 5..9 becomes 4..13. The finish stops at the last position
// of its paragraph.
void TSpellPasses::WidenToWords(TPass& pass) {
  TDoc& doc = pass.Doc;
  for (TDocRange& range : pass.Ranges) {
    const TPar& first = doc.Par(range.Start.Par);
    while (range.Start.Offset > 0 && !IsPassBlank(first.Plain().Data()[range.Start.Offset - 1])) --range.Start.Offset;
    const TPar& last = doc.Par(range.Finish.Par);
    while (range.Finish.Offset < last.Length() - 1 && !IsPassBlank(last.Plain().Data()[range.Finish.Offset])) ++range.Finish.Offset;
  }
  // Ranges that touch or overlap after widening are merged, or their common words would be checked
  // twice. Just neighbours are compared, so the ranges must come in document order. Going
  // backwards keeps the indexes still to visit valid after an erase.
  for (size_t i = pass.Ranges.size(); i-- > 1;) {
    if (!PassBefore(pass.Ranges[i - 1].Finish, pass.Ranges[i].Start)) {
      if (PassBefore(pass.Ranges[i - 1].Finish, pass.Ranges[i].Finish)) pass.Ranges[i - 1].Finish = pass.Ranges[i].Finish;
      pass.Ranges.erase(pass.Ranges.begin() + ptrdiff_t(i));
    }
  }
  // Empty ranges go, but one is always left, because callers read the first and last range without
  // a test.
  for (size_t i = pass.Ranges.size(); i-- > 0 && pass.Ranges.size() > 1;)
    if (!PassBefore(pass.Ranges[i].Start, pass.Ranges[i].Finish)) pass.Ranges.erase(pass.Ranges.begin() + ptrdiff_t(i));
}

// Takes up the text where the last slice ended and stores the new end at once, before anything is
// checked. RunSpellcheck may then push that position further when the slice is widened.
void TSpellPasses::FillBackgroundSlice(TPass& pass) {
  TDoc& doc = pass.Doc;
  TDocSpellcheck& state = DocSpellcheck(doc);
  const TDocRange text = GetTextAndNotesRange(doc);
  TDocPos start = state.PassPos;
  // The stored position may be older than the last edits, so it is brought back inside the text
  // and the present length of its paragraph.
  if (start.Par < text.Start.Par) start = text.Start;
  start.Par = std::min(start.Par, text.Finish.Par);
  start.Offset = std::clamp(start.Offset, 0, doc.Par(start.Par).Length());
  TDocPos end = start;
  int32_t passed = 0;
  // Counts characters up to the last position of a paragraph, then goes on at the start of the
  // next without counting the step. Empty paragraphs therefore use up nothing of the slice.
  while (passed < SliceChars) {
    const int32_t last = doc.Par(end.Par).Length() - 1;
    if (end.Offset >= last) {
      if (end.Par >= text.Finish.Par) {
        // At the end of the text the slice includes the last position, so the whole paragraph can
        // be recorded as checked and the caller sees that the end is reached.
        end.Offset = std::max(end.Offset, last + 1);
        break;
      }
      end = TDocPos{end.Par + 1, 0, 0, 0};
      continue;
    }
    const int32_t step = std::min(SliceChars - passed, last - end.Offset);
    end.Offset += step;
    passed += step;
  }
  state.PassPos = end;
  pass.Ranges = {TDocRange{start, end}};
}

// The document state that marks a spellcheck session with the dialog, for as long as it runs.
constexpr uint8_t SpellSessionState = 78;

// The result is the number of changes counted by the pass: misspellings for the marking modes,
// replacements for Replace and Session. The Replace mode works on the selection at hand and does
// not set the running flag; without a replacement it does nothing.
int32_t TSpellPasses::RunSpellcheck(TDoc& doc, uint8_t mode, TDocRange* range, const std::string* replacement) {
  TPass pass(doc, mode);
  if (mode == SpellMode::Replace) {
    if (replacement) Replace(pass, *replacement);
    return pass.Changes;
  }
  // Puts back the earlier value instead of false, since EndSession can start a second run inside
  // the first and the outer one is still running when that returns.
  struct TRunning {
    bool& Flag;
    bool Saved;
    explicit TRunning(bool& flag) : Flag(flag), Saved(flag) { Flag = true; }
    ~TRunning() { Flag = Saved; }
  } running(FRunning);
  pass.StartTick = Tick();
  pass.StartCaret = doc.Caret();
  TDocSpellcheck& state = DocSpellcheck(doc);
  const TDocRange text = GetTextAndNotesRange(doc);
  switch (mode) {
    case SpellMode::Session: {
      // Read before the walk, because the session selects the words it asks about and so loses the
      // user's selection.
      const bool hadSelection = HasSelection(doc);
      TPushedState session(doc.State(), SpellSessionState);
      SessionWalk(pass, hadSelection);
      return pass.Changes;
    }
    case SpellMode::Background: {
      // Slices follow one another until the time budget is spent or the text ends. The time is
      // tested after a slice, so even a late call makes progress.
      while (true) {
        FillBackgroundSlice(pass);
        const TDocPos sliceEnd = pass.Ranges.front().Finish;
        WidenToWords(pass);
        TDocPos& passPos = state.PassPos;
        // Widening may finish the word the slice ended in. The stored position follows, or the
        // next slice would begin inside a word already checked.
        if (passPos.Par == pass.Ranges.front().Finish.Par)
          passPos.Offset = std::max(passPos.Offset, pass.Ranges.front().Finish.Offset);
        (void)sliceEnd;
        pass.HasPrevious = false;
        const int32_t before = pass.Changes;
        Walk(pass);
        if (pass.Changes > before) MarkChanged(doc);
        const TDocRange walked = pass.Ranges.front();
        // What was walked is recorded as checked, so that Step can skip it next time. Of 5 to 30
        // in a first paragraph and 0 to 8 in the next, the first gets 5 to its length and the
        // second 0 to 8.
        for (int32_t p = walked.Start.Par; p <= walked.Finish.Par && p < doc.ParCount(); ++p) {
          TPar& par = doc.Par(p);
          par.AddCheckedSpan(p == walked.Start.Par ? walked.Start.Offset : 0,
                             p == walked.Finish.Par ? walked.Finish.Offset : par.Length());
        }
        const bool atEnd = passPos.Par > text.Finish.Par ||
                           (passPos.Par == text.Finish.Par && passPos.Offset >= doc.Par(text.Finish.Par).Length() - 1);
        if (atEnd || Tick() - pass.StartTick >= SliceBudgetMs) break;
      }
      if (pass.Changes > 0) state.FoundMisspellings = true;
      if (!pass.Reported.empty() || pass.NoLanguage > 0) state.FoundNoLanguage = true;
      return pass.Changes;
    }
    case SpellMode::Range: {
      if (!range) return 0;
      pass.Ranges = {*range};
      WidenToWords(pass);
      // With a forced spellchecker the caller learns how far the check reached beyond its range,
      // provided that the finish stayed in the same paragraph. Such a run returns before any span
      // is recorded.
      if (FManager.ForcedSpellchecker() && range->Finish.Par == pass.Ranges.back().Finish.Par)
        range->Finish.Offset = std::max(range->Finish.Offset, pass.Ranges.back().Finish.Offset);
      Walk(pass);
      if (FManager.ForcedSpellchecker()) return pass.Changes;
      if (pass.Changes > 0) MarkChanged(doc);
      // The word just typed was correct: Zavuz Avev learns it with the words before it.
      if (doc.HasState(SpellState::CheckingPending) && pass.Changes == 0 && pass.UsedSpellchecker && pass.SC &&
          pass.Unit.Range.Length > 0) {
        // Rebuilt from the last unit that Step examined, which the pass still holds after the
        // walk.
        const TSpellRange& unit = pass.Unit.Range;
        CollectZavuzAvevWord(doc, TDocRange{unit.Pos, TDocPos{unit.Pos.Par, unit.Pos.Offset + unit.Length, 0, 0}}, *pass.SC);
      }
      const TDocRange walked = pass.Ranges.front();
      for (int32_t p = walked.Start.Par; p <= walked.Finish.Par && p < doc.ParCount(); ++p) {
        TPar& par = doc.Par(p);
        const int32_t start = p == walked.Start.Par ? walked.Start.Offset : 0;
        int32_t end = p == walked.Finish.Par ? walked.Finish.Offset : par.Length();
        // With a skipped word at 12, a range of 0 to 20 is recorded as checked from 0 to 12 only.
        // The rest stays open for a later pass.
        if (p == doc.Caret().Par && pass.SkippedAtCaret >= 0) end = std::min(end, pass.SkippedAtCaret);
        if (end > start) par.AddCheckedSpan(start, end);
      }
      return pass.Changes;
    }
    case SpellMode::NextError:
    case SpellMode::NextNoSpellchecker: {
      TDocPos start = doc.Caret();
      const int32_t last = doc.Par(start.Par).Length() - 1;
      // Looks a little past the caret, but goes back to the start of a unit that covers that
      // place. With the caret at 5, position 7 is asked: a unit starting at 4 gives a start of 4,
      // one starting at 9 gives 6. Near the end of the paragraph the step is one, to stay inside
      // it.
      start.Offset += start.Offset >= last - 1 ? 1 : 2;
      const TSpellUnit u = FindNextMisspelling(FManager, doc, TDocPos{start.Par, std::min(start.Offset, last), 0, 0});
      start.Offset = u.Range.Length > 0 ? std::min(start.Offset - 1, u.Range.Pos.Offset) : start.Offset - 1;
      if (ILayoutUpdate* layout = LayoutUpdate()) layout->SetCaretPos(doc, doc.Caret(), 4);
      pass.Ranges = {TDocRange{start, text.Finish}};
      Walk(pass);
      // Nothing was found down to the end of the text, so the search goes on from its beginning up
      // to where it started.
      if (!pass.Found) {
        pass.Ranges = {TDocRange{text.Start, start}};
        pass.HasPrevious = false;
        Walk(pass);
      }
      return pass.Changes;
    }
    default:
      return 0;
  }
}

// Calls Step until the ranges are used up, an error is found or the user aborts. Step has to move
// the position on or set one of the two flags, or the loop would not end.
void TSpellPasses::Walk(TPass& pass) {
  // A single empty range leaves before the progress display is opened. Several ranges may include
  // empty ones, which the inner loop passes over.
  if (pass.Ranges.size() == 1 && !PassBefore(pass.Ranges[0].Start, pass.Ranges[0].Finish)) return;
  const bool progress = pass.Mode == SpellMode::Session && FHooks.BeginProgress;
  if (progress) {
    int32_t total = 0;
    for (const TDocRange& range : pass.Ranges) total += range.Finish.Par - range.Start.Par + 1;
    pass.ParsEntered = 0;
    FHooks.BeginProgress(total, u"Spellchecking ...");
  }
  // The range is held by reference because Replace moves its finish during the walk. Steps may
  // change the ends but must not add or remove ranges.
  for (const TDocRange& range : pass.Ranges) {
    if (pass.Aborted || pass.Found) break;
    pass.Pos = range.Start;
    pass.HasPrevious = false;
    while (!pass.Aborted && !pass.Found && PassBefore(pass.Pos, range.Finish) && pass.Pos.Par < pass.Doc.ParCount()) {
      const int32_t par = pass.Pos.Par;
      Step(pass);
      // Progress is counted in paragraphs, so it moves when a step has left the one it began in.
      if (progress && pass.Pos.Par != par && FHooks.SetProgress) FHooks.SetProgress(++pass.ParsEntered);
    }
  }
  if (progress && FHooks.EndProgress) FHooks.EndProgress(!pass.Aborted);
}

// Handles at most one unit and moves the position past it. The early returns sort out text already
// checked, addresses, languages without a spellchecker and words to be left alone; what remains is
// judged alone and then together with the word before it.
void TSpellPasses::Step(TPass& pass) {
  TDoc& doc = pass.Doc;
  TDocPos& pos = pass.Pos;
  const uint8_t mode = pass.Mode;
  TPar& par = doc.Par(pos.Par);
  const auto nextPar = [&] {
    ++pos.Par;
    pos.Offset = 0;
    pass.HasPrevious = false;
  };
  if (pos.Offset >= par.Length()) return nextPar();
  TDocSpellcheck& state = DocSpellcheck(doc);
  TSpellchecker* forced = FManager.ForcedSpellchecker();
  // A forced spellchecker only counts: the paragraph's own marks and checked span stay as they are.
  if ((mode == SpellMode::Background || mode == SpellMode::Range) && !forced &&
      !doc.HasState(SpellState::CheckingPending) && par.IsSpellChecked(pos.Offset, pos.Offset + 1)) {
    state.FoundMisspellings = state.FoundMisspellings || par.HasRedMarks();
    state.FoundNoLanguage = state.FoundNoLanguage || par.HasBlueMarks();
    if (par.CheckedEnd() >= par.Length()) return nextPar();
    // At least one character forward, so that the walk gets on even when the checked span ends at
    // or before the position.
    pos.Offset = std::max(pos.Offset + 1, par.CheckedEnd());
    pass.HasPrevious = false;
    return;
  }
  TSpellUnit unit = FindNextMisspelling(FManager, doc, pos);
  TSpellRange& r = unit.Range;
  // A unit that begins before the position is not taken up from its middle. With the position at
  // 10 and a unit from 7 to 12, the position goes to 12, and the branch below moves it on to 13.
  if (r.Length > 0 && r.Pos.Par == pos.Par && r.Pos.Offset < pos.Offset) {
    pos.Offset = std::max(r.Pos.Offset + r.Length, pos.Offset);
    r.Length = 0;
  }
  if (r.Length <= 0) {
    ++pos.Offset;
    if (pos.Offset > par.Length() - 1) nextPar();
    return;
  }
  // Goes to the character after the one that follows the unit: a unit at 10 of length 3 gives 14.
  const auto advance = [&] { pos.Offset = r.Pos.Offset + r.Length + 1; };
  if (unit.IsAddress) return advance();
  ++pass.Examined;
  pass.Unit = unit;
  TSpellchecker* sc = nullptr;
  if (unit.Language == NoProofingLanguage) {
    ++pass.NoLanguage;
  } else {
    // A forced spellchecker serves units of every language except those marked as having no
    // proofing language.
    sc = forced ? forced : FManager.GetSpellchecker(unit.Language, true);
  }
  pass.SC = sc;
  // Without a spellchecker the answer depends on the mode: the marking modes record it in the
  // paragraph, the search for such text stops here, and a session warns. The position is moved
  // first, because the unit is finished in all these cases.
  if (!sc) {
    advance();
    const bool reported = std::find(pass.Reported.begin(), pass.Reported.end(), unit.Language) != pass.Reported.end();
    if (mode == SpellMode::Background || mode == SpellMode::Range) {
      if (unit.Language != NoProofingLanguage) {
        par.AddSpellMark(r.Pos.Offset, r.Pos.Offset + r.Length, DarkBlueMark);
        MarkChanged(doc);
      } else {
        par.MarkTextWithoutSpellchecker();
      }
    } else if (mode == SpellMode::NextNoSpellchecker) {
      MoveCaret(doc, r.Pos.Par, r.Pos.Offset);
      pass.Found = true;
      if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
    } else if (mode == SpellMode::Session && unit.Language != NoProofingLanguage && !reported) {
      MoveCaret(doc, r.Pos.Par, r.Pos.Offset);
      SetSelection(doc, r.Pos.Par, r.Pos.Offset, 0, r.Pos.Offset + r.Length, r.Pos.Par);
      if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
      // The warning is shown when there is no hook to offer spellcheckers or when the hook returns
      // false.
      if (FHooks.Session && !(FHooks.OfferMissingSpellcheckers && FHooks.OfferMissingSpellcheckers())) {
        const std::u16string name = FHooks.LanguageName ? FHooks.LanguageName(unit.Language) : Wide(std::to_string(unit.Language));
        FHooks.Session->Warn(Replaced(u"No spellchecker is installed for language %s.", u"%s", name));
      }
    }
    if (!reported && unit.Language != NoProofingLanguage) pass.Reported.push_back(unit.Language);
    return;
  }
  pass.UsedSpellchecker = true;
  const std::string text = GetRangeTextForLanguage(doc, r, unit.Language);
  const TPendingMisspelling& pending = state.Misspelling;
  const TDocPos& caret = doc.Caret();
  // These units are passed over without a look-up: empty text, single letters or numbers as
  // IsLetterOrNumberWord sees them, ordinals, the pending misspelling and the word at the caret.
  // Both ends count as touching, so a word at 10 of length 4 is left alone with the caret anywhere
  // from 10 to 14.
  if (text.empty() || IsLetterOrNumberWord(doc, r, text) || IsOrdinal(text, unit.Language) ||
      (pending.Pending && pending.Word.Pos.Par == r.Pos.Par && pending.Word.Pos.Offset == r.Pos.Offset) ||
      (doc.HasState(SpellState::CaretCheck) && caret.Par == r.Pos.Par && r.Pos.Offset <= caret.Offset &&
       caret.Offset <= r.Pos.Offset + r.Length)) {
    if (doc.HasState(SpellState::CaretCheck) && caret.Par == r.Pos.Par && r.Pos.Offset <= caret.Offset &&
        caret.Offset <= r.Pos.Offset + r.Length && pass.SkippedAtCaret < 0)
      pass.SkippedAtCaret = r.Pos.Offset;
    return advance();
  }

  // These describe the unit as it stands after a replacement, so that the doubled-word test
  // compares the new text.
  TSpellUnit current = unit;
  std::string currentText = text;
  const int32_t result = CheckUnit(pass, text, r, false, pass.Replacement);
  switch (result) {
    case UnitResult::Correct:
      advance();
      break;
    case UnitResult::Replace:
      Replace(pass, pass.Replacement);
      // The length may have changed, so the position is counted from the new text: "recieve" at 5
      // replaced by seven letters gives 13.
      pos.Offset = r.Pos.Offset + int32_t(pass.Replacement.size()) + 1;
      current.Range.Length = int32_t(pass.Replacement.size());
      currentText = pass.Replacement;
      break;
    case UnitResult::Misspelled:
      if (mode == SpellMode::NextError) {
        // The caret is left at the end of a found word. Without this test the next search would
        // stop at the same word again.
        if (pass.StartCaret.Par == r.Pos.Par && r.Pos.Offset + r.Length == pass.StartCaret.Offset) return advance();
        MoveCaret(doc, r.Pos.Par, r.Pos.Offset + r.Length);
        if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
        pass.Found = true;
        return;
      }
      ++pass.Changes;
      advance();
      if (mode == SpellMode::Background || mode == SpellMode::Range) {
        // The return below leaves out the doubled-word test, as the word has its mark already. A
        // forced spellchecker gets the count without the mark.
        if (!forced) par.AddSpellMark(r.Pos.Offset, r.Pos.Offset + r.Length, RedMark);
        return;
      }
      break;
    default:
      pass.Aborted = true;
      return;
  }

  // The unit is still remembered when doubled words are not tested. The comparison relies on the
  // numeric order of the modes: those from NextNoSpellchecker upwards skip the test.
  if (pass.Aborted || mode >= SpellMode::NextNoSpellchecker ||
      !(TSpellcheckManager::SpellingOptions() & SpellSwitch::ReportDoubled)) {
    pass.HasPrevious = true;
    pass.Previous = current;
    pass.PreviousText = currentText;
    return;
  }
  std::string pair;
  TSpellUnit previous = pass.Previous;
  std::string previousText = pass.PreviousText;
  // A remembered unit from another paragraph, or one that reaches into the current unit, cannot
  // form a pair. Emptying it makes DoubledTest look for the word in front itself.
  if (!pass.HasPrevious || previous.Range.Pos.Par != current.Range.Pos.Par ||
      previous.Range.Pos.Offset + previous.Range.Length > current.Range.Pos.Offset) {
    previous = {};
    previousText.clear();
  }
  if (DoubledTest(pass, current, currentText, previous, previousText, pair)) {
    const TPar& p = doc.Par(current.Range.Pos.Par);
    const std::string_view plain(reinterpret_cast<const char*>(p.Plain().Data()), size_t(p.Length()));
    // The place covers both words and the gap: the first at 10 and the second at 14, both of
    // length 3, give offset 10 and length 7.
    const TSpellWordPlace place{current.Range.Pos.Par, previous.Range.Pos.Offset,
                                current.Range.Pos.Offset + current.Range.Length - previous.Range.Pos.Offset};
    int32_t code = SpellResult::Misspelled;
    // The pair is looked up as a phrase, so a doubling that a lexicon holds, alone or with its
    // neighbours, is accepted.
    sc->LookupWord(pair, nullptr, code, nullptr, int32_t(current.Language));
    if (code == SpellResult::Misspelled) code = sc->CheckDocWord(plain, place, int32_t(current.Language), nullptr, pair);
    // Only a session replaces text during a walk; the other modes treat a change-all entry as an
    // error.
    if (code == SpellResult::ChangeAll && mode != SpellMode::Session) code = SpellResult::Misspelled;
    const auto selectPair = [&] {
      SetSelection(doc, place.Par, place.Offset, 0, place.Offset + place.Length, place.Par);
    };
    if (code == SpellResult::Misspelled) {
      if (mode == SpellMode::NextError) {
        MoveCaret(doc, current.Range.Pos.Par, current.Range.Pos.Offset + current.Range.Length);
        if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
        pass.Found = true;
        return;
      }
      if (mode == SpellMode::Background || mode == SpellMode::Range) {
        // The mark goes on the second word alone, the one that is too many.
        if (!FManager.ForcedSpellchecker())
          doc.Par(current.Range.Pos.Par)
              .AddSpellMark(current.Range.Pos.Offset, current.Range.Pos.Offset + current.Range.Length, RedMark);
        ++pass.Changes;
      } else if (mode == SpellMode::Session) {
        // Proposes the first word by itself, which removes the repetition together with the gap.
        pass.Replacement = previousText;
        const TSpellRange pairRange{TDocPos{place.Par, place.Offset, 0, 0}, place.Length};
        MoveCaret(doc, place.Par, place.Offset);
        selectPair();
        const int32_t answer = CheckUnit(pass, pair, pairRange, true, pass.Replacement);
        if (answer == UnitResult::Abort) {
          pass.Aborted = true;
          return;
        }
        if (answer == UnitResult::Replace) {
          // Replace acts on the selection, so the whole pair is selected again after the dialog.
          selectPair();
          Replace(pass, pass.Replacement);
          // The single word left becomes the current unit. In "the the the" at 10, the pair
          // becomes "the" at 10 and the position 14 is the start of the third word, which is then
          // compared with the one left.
          pos.Offset = place.Offset + int32_t(pass.Replacement.size()) + 1;
          current.Range = TSpellRange{TDocPos{place.Par, place.Offset, 0, 0}, int32_t(pass.Replacement.size())};
          currentText = pass.Replacement;
        }
      }
    } else if (code == SpellResult::ChangeAll && mode == SpellMode::Session) {
      std::vector<std::string>& shared = FManager.SharedSuggestions();
      shared.clear();
      int32_t found = 0;
      // Asked a second time with a list, because the first look-up collected no proposals. The
      // first proposal is the replacement; if there is none, one of the two words stays.
      sc->LookupWord(pair, nullptr, found, &shared, int32_t(current.Language));
      pass.Replacement = shared.empty() ? previousText : shared.front();
      selectPair();
      Replace(pass, pass.Replacement);
      pos.Offset = place.Offset + int32_t(pass.Replacement.size()) + 1;
      current.Range = TSpellRange{TDocPos{place.Par, place.Offset, 0, 0}, int32_t(pass.Replacement.size())};
      currentText = pass.Replacement;
    }
  }
  pass.HasPrevious = true;
  pass.Previous = current;
  pass.PreviousText = currentText;
}

// True when two neighbouring words are the same but for letter case and only spaces part them. It
// may fill in previous and previousText even when it then returns false; pair is set only with
// true.
bool TSpellPasses::DoubledTest(TPass& pass, const TSpellUnit& current, const std::string& currentText, TSpellUnit& previous,
                               std::string& previousText, std::string& pair) {
  TDoc& doc = pass.Doc;
  const TPar& par = doc.Par(current.Range.Pos.Par);
  const uint8_t* plain = par.Plain().Data();
  if (previous.Range.Length <= 0) {
    // No word is remembered, so the one in front is searched for in the text. With the current
    // word at 4 in "the the", the space at 3 is passed and the search starts at 2, on the last
    // letter of the first word.
    int32_t offset = current.Range.Pos.Offset - 1;
    int32_t spaces = 0;
    while (offset > 0 && plain[offset] == ' ') {
      --offset;
      ++spaces;
    }
    if (spaces == 0 || offset < 0) return false;
    previous = FindNextMisspelling(FManager, doc, TDocPos{current.Range.Pos.Par, offset, 0, 0});
    if (previous.Range.Length <= 0 || previous.IsAddress) return false;
    previousText = GetSpellText(doc, previous.Range);
  }
  // Different lengths cannot match, and a repeated integer such as "7 7" is ordinary text.
  if (previous.Range.Pos.Par != current.Range.Pos.Par || previousText.size() != currentText.size() ||
      IsIntegerText(previousText))
    return false;
  const TSpellCase& letters = TSpellCase::ForLanguage(int32_t(current.Language));
  if (!letters.SameText(previousText, currentText)) return false;
  const int32_t gapStart = previous.Range.Pos.Offset + previous.Range.Length;
  const int32_t gapEnd = current.Range.Pos.Offset;
  if (gapEnd <= gapStart) return false;
  // Anything but a space in the gap, such as the comma in "that, that", means that the words are
  // not a doubling. A unit that Step passed over between them has the same effect.
  for (int32_t i = gapStart; i < gapEnd; ++i)
    if (plain[i] != ' ') return false;
  // The gap keeps its real number of spaces, so the pair is as long as the text it stands for.
  pair = previousText + std::string(size_t(gapEnd - gapStart), ' ') + currentText;
  return true;
}

// Judges the unit and, in a session, asks the user. Outside a session the answer is Correct or
// Misspelled and nothing is selected. The text is not changed here: for Replace the unit is left
// selected, and the caller makes the change.
int32_t TSpellPasses::CheckUnit(TPass& pass, const std::string& text, const TSpellRange& range, bool doubled,
                                std::string& replacement) {
  TDoc& doc = pass.Doc;
  TSpellchecker& sc = *pass.SC;
  const int32_t language = int32_t(pass.Unit.Language);
  const bool quiet = pass.Mode != SpellMode::Session;
  const TSpellWordPlace place{range.Pos.Par, range.Pos.Offset, range.Length};
  std::vector<std::string> suggestions;
  int32_t code = SpellResult::Misspelled;
  if (!doubled) {
    // While a check is pending the cache is bypassed, so a word found correct before is looked up
    // once more.
    code = quiet ? sc.CheckWord(text, &place, !doc.HasState(SpellState::CheckingPending), nullptr, language)
                 : sc.CheckWord(text, &place, true, &suggestions, language);
    if (code == SpellResult::Misspelled) {
      const TPar& p = doc.Par(range.Pos.Par);
      const std::string_view plain(reinterpret_cast<const char*>(p.Plain().Data()), size_t(p.Length()));
      // A word refused by itself may still be right as part of a phrase with its neighbours.
      code = sc.CheckDocWord(plain, place, language, quiet ? nullptr : &suggestions, text);
    }
    // The first proposal is the default replacement. For a doubled word the caller has set it
    // already and it must be kept.
    replacement = suggestions.empty() ? std::string() : suggestions.front();
  }
  if (code == SpellResult::Correct) return UnitResult::Correct;
  if (quiet) return UnitResult::Misspelled;
  // The user has already decided on this word, so it is replaced without a question.
  if (code == SpellResult::ChangeAll) {
    SetSelection(doc, range.Pos.Par, range.Pos.Offset, 0, range.Pos.Offset + range.Length, range.Pos.Par);
    return UnitResult::Replace;
  }
  MoveCaret(doc, range.Pos.Par, range.Pos.Offset);
  SetSelection(doc, range.Pos.Par, range.Pos.Offset, 0, range.Pos.Offset + range.Length, range.Pos.Par);
  if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
  // With no dialog to ask, the word counts as accepted and the walk goes on.
  if (!FHooks.Session) return UnitResult::Correct;
  TSpellDialogWord word;
  word.Word = text;
  word.Doubled = doubled;
  word.Suggestions = doubled ? std::vector<std::string>{replacement} : suggestions;
  word.SingleWord = SingleWord;
  const int32_t answer = FHooks.Session->AskUnit(sc, word, replacement);
  // An answer other than Replace or Abort lets the walk go on as if the word were correct.
  return answer == UnitResult::Replace || answer == UnitResult::Abort ? answer : UnitResult::Correct;
}

namespace {

void MatchFontToLanguage(TDoc& doc, const TDocRange& word, const std::string& text) {
  // A correction in a font without the character set of its language would show other
  // letters than the spellchecker chose: its fonts move to that set, in the same undo step.
  if (text.empty() || !FontManagerExists()) return;
  // This is the format at the caret, so the function has to run directly after the correction was
  // typed.
  const TCharFormat& format = doc.CurCharFormat();
  const int32_t font = format[CharValue::Font];
  int32_t language = format[CharValue::Language];
  TFontManager& fonts = FontManager();
  if (font < 0 || font >= fonts.FontCount() || language == UndefValue) return;
  if (fonts.Font(font).Charset == GetLocaleCharset(language & 0xFFFF, false)) return;
  TDocRange range = word;
  uint8_t mode = ConvertMode::FontCharset;
  uint16_t flags = 0;
  // The serial tells whether the conversion recorded an operation. If it did not, the last entry
  // of the undo list is the correction itself or something older and must not be regrouped here.
  const int32_t serial = doc.GetLastOperationSerial();
  doc.SetKindOverride(okSpellcheck);
  doc.PerformOperation(otConvertText, {&doc.Selection(), &range, &mode, &language, &flags});
  doc.SetKindOverride(NoKindOverride);
  if (doc.GetLastOperationSerial() != serial && doc.UndoIndex() >= 0)
    doc.UndoList().Operation(doc.UndoIndex()).GroupedWithPrevious = true;
}

}  // namespace

// Types the text over the selection as a spellcheck operation. Empty text with a selection deletes
// it; with neither there is nothing to do.
void TSpellPasses::Replace(TPass& pass, const std::string& text) {
  TDoc& doc = pass.Doc;
  if (!HasSelection(doc) && text.empty()) return;
  const TDocRange selected = doc.Selection().GetRange(0);
  const int32_t oldLength = selected.Start.Par == selected.Finish.Par ? selected.Finish.Offset - selected.Start.Offset : 0;
  const int32_t delta = int32_t(text.size()) - oldLength;
  // Positions behind the start of the selection move with the text. Replacing 10..13 by five
  // letters moves a finish of 40 to 42. The lower bound matters for positions inside removed text:
  // deleting 10..20 would take 12 to 2, so it becomes 10.
  for (TDocRange& range : pass.Ranges) {
    for (TDocPos* p : {&range.Start, &range.Finish})
      if (p->Par == selected.Start.Par && p->Offset > selected.Start.Offset) p->Offset = std::max(selected.Start.Offset, p->Offset + delta);
  }
  {
    // These states hold for the typing alone; the block ends them before the font is matched
    // below.
    TPushedState noInputLanguage(doc.State(), 48);
    TPushedState keepLink(doc.State(), 86);
    TPushedState wholeLink(doc.State(), 85);
    TMemory bytes;
    for (char c : text) bytes.AppendByte(uint8_t(c));
    const int32_t serial = doc.GetLastOperationSerial();
    doc.PerformOperation(otTypeText, {&bytes});
    // An unchanged serial means that nothing was typed. The return keeps the count right and an
    // earlier operation from being relabelled.
    if (doc.GetLastOperationSerial() == serial || doc.UndoIndex() < 0) return;
  }
  ++pass.Changes;
  TOperation& op = doc.UndoList().Operation(doc.UndoIndex());
  op.Kind = okSpellcheck;
  // The second and later replacements of a run join the one before, so a whole session is undone
  // in one step.
  op.GroupedWithPrevious = pass.Changes > 1;
  // After typing, the caret stands behind the new text, so this range covers just the correction.
  MatchFontToLanguage(doc, TDocRange{selected.Start, doc.Caret()}, text);
}

// Without a selection the walk runs from the caret to the end and then from the beginning to the
// caret. With one, the selection comes first and the rest only if the user agrees. Headers and
// footers follow, and EndSession closes the run even after an abort.
void TSpellPasses::SessionWalk(TPass& pass, bool hadSelection) {
  TDoc& doc = pass.Doc;
  // Started in a header or footer, the session checks that area first.
  TField* startArea = doc.EditedHeaderFooter();
  const TDocRange text = startArea ? startArea->Range : GetTextAndNotesRange(doc);
  const TDocPos startCaret = doc.Caret();
  if (hadSelection) {
    // Copied into the pass before the walk, which selects words of its own.
    for (int32_t i = 0; i < doc.Selection().Count(); ++i) pass.Ranges.push_back(doc.Selection().GetRange(i));
  } else {
    pass.Ranges = {TDocRange{startCaret, text.Finish}};
  }
  WidenToWords(pass);
  // Keeps the widened ranges, as the later walks put others in their place.
  const std::vector<TDocRange> walked = pass.Ranges;
  Walk(pass);
  if (!hadSelection && !pass.Aborted) {
    // Ends at the widened start, so the word around the caret is not asked about a second time.
    pass.Ranges = {TDocRange{text.Start, walked.front().Start}};
    Walk(pass);
  }
  if (hadSelection && !pass.Aborted && !SingleWord && FHooks.Session) {
    std::vector<TDocRange> rest;
    // Parts with no text in them are left out, and when both are empty the question is not asked.
    if (PassBefore(text.Start, walked.front().Start)) rest.push_back({text.Start, walked.front().Start});
    if (PassBefore(walked.back().Finish, text.Finish)) rest.push_back({walked.back().Finish, text.Finish});
    if (!rest.empty() &&
        (startArea ? FHooks.Session->Confirm(29, u"Tessarin has finished checking the current selection. Would you like "
                                                 u"to spellcheck the remainder of this header/footer?")
                   : FHooks.Session->Confirm(14, u"Tessarin has finished checking the current selection. Would you like "
                                                 u"to spellcheck the remainder of this document?"))) {
      pass.Ranges = rest;
      Walk(pass);
    }
  }
  if (!pass.Aborted && !SingleWord && FHooks.Session) WalkHeadersFooters(pass, startArea);
  EndSession(pass, hadSelection, startCaret);
}

// Collects the areas first, so that the user is asked just when there is something left to check.
// An abort in one area ends the walk through the others.
void TSpellPasses::WalkHeadersFooters(TPass& pass, TField* startArea) {
  TDoc& doc = pass.Doc;
  const int32_t first = doc.StoryFirstPar(Story::HeadersFooters);
  const int32_t last = std::min(doc.StoryLastPar(Story::HeadersFooters), doc.ParCount() - 1);
  std::vector<TField*> areas;
  for (int32_t p = std::max(first, 0); p <= last; ++p) {
    TField* area = doc.FieldIndex().FindFieldAt({p, 0, 0, 0}, nullptr, TFieldTypeSet(), AnyFieldType, FieldClass::HeaderFooter);
    // An area can hold several paragraphs and would be found once for each, hence the search for
    // repeats. The area the session started in has been checked already.
    if (area && area != startArea && std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
  }
  if (areas.empty()) return;
  const bool yes = startArea ? FHooks.Session->Confirm(31, u"Tessarin has finished checking the active header/footer. Would "
                                                           u"you like to spellcheck the other headers/footers of this "
                                                           u"document now?")
                             : FHooks.Session->Confirm(30, u"Tessarin has finished checking the body of this document. "
                                                           u"Would you like to spellcheck its headers and footers now?");
  if (!yes) return;
  for (TField* area : areas) {
    // The area is opened for editing so that the dialog's word is seen where it stands.
    if (FHooks.ShowHeaderFooter) FHooks.ShowHeaderFooter(doc, area);
    pass.Ranges = {area->Range};
    WidenToWords(pass);
    Walk(pass);
    if (pass.Aborted) break;
  }
  // Goes back to the body after the last area, also when the user aborted. A session that began in
  // a header or footer does not.
  if (!startArea && doc.EditedHeaderFooter() && FHooks.ShowHeaderFooter) FHooks.ShowHeaderFooter(doc, nullptr);
}

// Clears what belongs to the session, then reports. When no examined unit had a language, it
// offers to set one and runs the session again.
void TSpellPasses::EndSession(TPass& pass, bool hadSelection, const TDocPos& startCaret) {
  TDoc& doc = pass.Doc;
  // The words and their replacements are cleared together, and before the return for an aborted
  // session, so that a change-all choice does not outlive the session in any outcome.
  for (const auto& checker : FManager.Spellcheckers()) {
    if (!checker->IsOpen()) continue;
    checker->ChangeAllLexicon().Words().Clear();
    checker->ChangeAllLexicon().Replacements().clear();
  }
  if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
  if (pass.Aborted || SingleWord || !FHooks.Session) return;
  if (pass.Examined > 0 && pass.Examined == pass.NoLanguage) {
    FHooks.Session->Inform(0, u"No specific language coding could be found for any fragment of this document.\r"
                              u"Please specify which language you wish Tessarin to use.");
    int32_t language = FHooks.DefaultLanguage ? FHooks.DefaultLanguage() : 1033;
    if (!FHooks.Session->ChooseLanguage(language)) return;
    // A fresh pass, because the ranges of the finished one have been replaced by the later walks.
    // Step does not move the selection for units without a language.
    TPass coded(doc, SpellMode::Session);
    if (hadSelection) {
      for (int32_t i = 0; i < doc.Selection().Count(); ++i) coded.Ranges.push_back(doc.Selection().GetRange(i));
    } else {
      coded.Ranges = {GetTextAndNotesRange(doc)};
    }
    WidenToWords(coded);
    TCompoundFragment fragment;
    fragment.SetCount(int32_t(coded.Ranges.size()));
    for (size_t i = 0; i < coded.Ranges.size(); ++i) fragment.GetRange(int32_t(i)) = coded.Ranges[i];
    // Only the language is given a value; the rest stays undefined, so that the operation has
    // nothing else to apply.
    TCharFormat change = UndefCharFormat();
    change[CharValue::Language] = language;
    uint8_t applyOptions = 0;
    doc.PerformOperation(otFormatFont, {&fragment, nullptr, &change, &applyOptions});
    // The new session reads its starting point from the selection or the caret, so this is set
    // before it begins.
    if (hadSelection) {
      const TDocRange first = coded.Ranges.front();
      SetSelection(doc, first.Start.Par, first.Start.Offset, 0, first.Finish.Offset, first.Finish.Par);
    } else {
      MoveCaret(doc, startCaret.Par, startCaret.Offset);
    }
    // The inner run reports by itself in its own EndSession, so this one returns without a
    // message.
    RunSpellcheck(doc, SpellMode::Session);
    return;
  }
  const TDocRange text = GetTextAndNotesRange(doc);
  // The caret goes back only when it started inside the text and its notes. A session begun in a
  // header or footer started outside that range.
  if (!hadSelection && !PassBefore(startCaret, text.Start) && !PassBefore(text.Finish, startCaret)) {
    MoveCaret(doc, startCaret.Par, startCaret.Offset);
    if (FHooks.ScrollToCaret) FHooks.ScrollToCaret(doc);
  }
  std::u16string message = Replaced(u"Spellchecking complete.\r%d change(s) made.%s", u"%d", Wide(std::to_string(pass.Changes)));
  // The second marker is replaced even when there is nothing to warn of, since it would otherwise
  // appear in the message.
  message = Replaced(message, u"%s",
                     pass.NoLanguage > 0
                         ? u"\r\rCaution! All text fragments with no specific language coding have been skipped over by "
                           u"the spellchecker.\rIf you wish Tessarin to check over such uncoded fragments of text, please "
                           u"select them first, then apply the appropriate language coding to them.\rLaunch spellchecking "
                           u"again."
                         : u"");
  FHooks.Session->Inform(48, message);
}

}  // namespace tessarin
