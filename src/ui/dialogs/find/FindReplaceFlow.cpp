/*
 * Runs the find and replace commands: which part of the text is searched, where the search starts
 * and what the user is told. Once its patterns compile, a command calls Begin to drop a scope the
 * user has moved away from, settles the range with PrepareSearchRange, lets TDocumentSearch do the
 * matching, and calls Leave to note the selection it left behind. A TFindState for each document,
 * found by serial number, carries scope, ranges and last match between commands. With it a series
 * of searches stays in one region, and a match just found is not taken for a region the user
 * selected. AskToContinue widens a finished search.
 */
#include "ui/dialogs/find/FindReplaceFlow.h"

#include <algorithm>
#include <climits>

#include "document/editing/DocStatistics.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "platform/ISoundEvents.h"

namespace tessarin {

namespace {

// The sound event "Found text".
constexpr int32_t FoundTextSound = 2500;

const std::u16string NoInstance = u"No (other) instance of the search item could be found.";
const std::u16string TooComplex =
    u"The search was stopped: the pattern takes too long to match in this text. Please simplify the pattern.";

// Puts the number in place of the first "%d"; a text without one comes back unchanged.
std::u16string WithNumber(std::u16string text, int32_t number) {
  const size_t at = text.find(u"%d");
  if (at != std::u16string::npos) {
    const std::string digits = std::to_string(number);
    text.replace(at, 2, std::u16string(digits.begin(), digits.end()));
  }
  return text;
}

// The selection's ranges in document order, each from its start to its finish; the caret as an
// empty range without a selection.
std::vector<TDocRange> SelectionRanges(const TDoc& doc) {
  std::vector<TDocRange> ranges;
  if (!HasSelection(doc)) return {TDocRange{doc.Caret(), doc.Caret()}};
  for (int32_t r = 0; r < doc.Selection().Count(); ++r) {
    TDocRange range = doc.Selection().GetRange(r);
    // A selection may have been made backwards. Each range is turned round before sorting, because
    // the sort looks at starts only.
    if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
    ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(a.Start, b.Start) < 0; });
  return ranges;
}

// Compares pair by pair, so both lists must be in the same order, as SelectionRanges returns them;
// lists of different length are never the same.
bool SameRanges(const std::vector<TDocRange>& a, const std::vector<TDocRange>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const TDocRange& x, const TDocRange& y) {
    return SamePos(x.Start, y.Start) && SamePos(x.Finish, y.Finish);
  });
}

// The parts of the range the ranges leave free.
std::vector<TDocRange> Complement(const TDocRange& whole, const std::vector<TDocRange>& ranges) {
  // The ranges must be sorted by start, but they may overlap. With a whole of 0 to 100 and the
  // ranges 10 to 20 and 15 to 30, from moves to 20 and then 30, and the result is 0 to 10 and 30
  // to 100.
  std::vector<TDocRange> free;
  TDocPos from = whole.Start;
  for (const TDocRange& range : ranges) {
    if (CompareDocPos(from, range.Start) < 0) free.push_back({from, range.Start});
    if (CompareDocPos(from, range.Finish) < 0) from = range.Finish;
  }
  if (CompareDocPos(from, whole.Finish) < 0) free.push_back({from, whole.Finish});
  return free;
}

// The text of a range inside one paragraph as the search reads it.
std::u16string TextOf(const TDoc& doc, const TDocRange& range) {
  // The cast is needed because the paragraph's Unicode text is brought up to date before it is
  // read.
  TPar& par = const_cast<TDoc&>(doc).Par(range.Start.Par);
  par.UpdateUnicodeText();
  const auto* text = reinterpret_cast<const char16_t*>(par.UnicodeText().Data());
  const int32_t from = std::clamp(range.Start.Offset, 0, par.Length());
  // Clamped so that a caller can pass INT32_MAX for the rest of the paragraph, and so that a
  // reversed range gives an empty text.
  const int32_t to = std::clamp(range.Finish.Offset, from, par.Length());
  return std::u16string(text + from, text + to);
}

bool SameText(const std::u16string& a, const std::u16string& b, bool exact) {
  if (exact) return a == b;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (SearchFold(a[i]) != SearchFold(b[i])) return false;
  return true;
}

}  // namespace

// Keeps the newest text first and each text once. With a length of 3, adding d to a, b, c gives d,
// a, b. Unless exact is set, "Cat" takes the place of "cat".
void TFindReplaceFlow::AddToHistory(std::vector<std::u16string>& history, const std::u16string& text, bool exact,
                                    int32_t length) {
  if (text.empty()) return;
  const auto present = std::find_if(history.begin(), history.end(),
                                    [&](const std::u16string& entry) { return SameText(entry, text, exact); });
  if (present != history.end()) history.erase(present);
  // Entries are dropped until there is room for the new one. A length of zero or less still keeps
  // one entry.
  const size_t keep = size_t(std::max(1, length));
  while (history.size() >= keep) history.pop_back();
  history.insert(history.begin(), text);
}

// Returns false after telling the user why, so callers just stop. They call it before they touch
// the document, its state or the histories.
bool TFindReplaceFlow::CompileFind(TDocumentSearch& search) {
  // An empty text with a format searches by the format alone.
  if (FindText.empty() && FindFormat.IsEmpty()) {
    // The message depends on what the window shows: the format buttons are mentioned only while
    // the options are visible.
    if (!FHooks.OptionsShown || !FHooks.OptionsShown()) {
      Tell(u"Please specify text to find.");
    } else if (FindFormatChecked) {
      Tell(u"Please either specify text to find, or use the buttons below the \"Find\" box to specify a format "
           u"pattern to search for.");
    } else {
      Tell(u"Please either specify text to find, or check \"Format\" below the \"Find\" box and specify a format "
           u"pattern to search for.");
    }
    return false;
  }
  if (search.SetFind(FindText, Options, FindFormat)) return true;
  std::u16string text = u"The \"Find what\" pattern is invalid.";
  if (!search.Error().empty()) text += u"\r\r" + search.Error();
  Tell(text);
  return false;
}

bool TFindReplaceFlow::CompileReplace(TDocumentSearch& search) {
  if (search.SetReplace(ReplaceText, ReplaceFormat)) return true;
  std::u16string text = u"The \"Replace with\" pattern is invalid.";
  if (!search.Error().empty()) text += u"\r\r" + search.Error();
  Tell(text);
  return false;
}

// The first access for a document creates its state with default values.
TFindState& TFindReplaceFlow::StateOf(const TDoc& doc) const { return FStates[doc.SerialNumber()]; }

void TFindReplaceFlow::InitFindPosition(TDoc& doc) {
  TFindState& state = StateOf(doc);
  // The first search of a series sets the position and later ones leave it, until
  // ClearFindPositions or ClearFindPosition ends the series. ClampCaretToRange goes back to it.
  if (state.StartSet) return;
  state.Start = doc.Caret();
  state.StartSet = true;
}

void TFindReplaceFlow::ClearFindPositions() {
  for (auto& [serial, state] : FStates) state.StartSet = false;
}

// Tells a match the last command selected from a selection made by the user. The first is a place
// to go on from, the second may be a region to search.
bool TFindReplaceFlow::IsFoundSelection(const TDoc& doc) const {
  const TFindState& state = StateOf(doc);
  if (!state.FoundSelection || !HasSelection(doc)) return false;
  // Only Find & Select All leaves several found ranges; the user has not changed them since.
  if (doc.Selection().Count() > 1) return SameRanges(SelectionRanges(doc), state.Left);
  if (doc.Selection().Count() != 1) return false;
  const TDocRange& range = doc.Selection().GetRange(0);
  return SamePos(range.Start, state.Found.Start) && SamePos(range.Finish, state.Found.Finish);
}

// Must run before PrepareSearchRange, which takes over a scope that is still set. A selection
// equal to the one Leave noted means that the user has not moved.
void TFindReplaceFlow::Begin(TDoc& doc) {
  TFindState& state = StateOf(doc);
  if (!SameRanges(SelectionRanges(doc), state.Left)) {
    // The user moved on: the scope the last search kept is no longer the one the user means.
    state.Scope = FindScope::Whole;
    state.FoundSelection = false;
  }
}

void TFindReplaceFlow::Leave(TDoc& doc) { StateOf(doc).Left = SelectionRanges(doc); }

// Guesses what a selection means. A scope still in force wins; no selection or a found match means
// the whole text; several ranges or more than one paragraph mean the selection. Within one
// paragraph the size and the text decide.
uint8_t TFindReplaceFlow::DetermineScope(const TDoc& doc) const {
  const TFindState& state = StateOf(doc);
  if (state.Scope != FindScope::Whole && SameRanges(SelectionRanges(doc), state.Left)) return state.Scope;
  if (!HasSelection(doc) || IsFoundSelection(doc)) return FindScope::Whole;
  const std::vector<TDocRange> ranges = SelectionRanges(doc);
  if (ranges.size() > 1) return FindScope::Selection;
  const TDocRange& range = ranges.front();
  const TDocRange whole = GetTextAndNotesRange(doc);
  if (SamePos(range.Start, whole.Start) && SamePos(range.Finish, whole.Finish)) return FindScope::Whole;
  if (range.Start.Par != range.Finish.Par) return FindScope::Selection;
  // Under 128 characters the words are counted: five or fewer are taken for a phrase, not a
  // region. Longer selections skip the count.
  if (range.Finish.Offset - range.Start.Offset < 128) {
    TFragmentPtr fragment = NewCompoundFragment();
    fragment->SetRange(range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
    if (GetStatistics(const_cast<TDoc&>(doc), fragment.get(), TStatisticsMode::Fast).Words < 6)
      return FindScope::Whole;
  }
  // A selection that equals the search text is an occurrence of it, so the search goes on through
  // the whole text.
  return SameText(TextOf(doc, range), FindText, Options & FindOption::ExactMatch) ? FindScope::Whole
                                                                                : FindScope::Selection;
}

// Whether the window should let the user choose between searching the selection and the whole
// text. One range that looks like a piece of text to find is enough to say no.
bool TFindReplaceFlow::OffersScopeChoice(const TDoc& doc) const {
  if (!HasSelection(doc) || IsFoundSelection(doc)) return false;
  if (DetermineScope(doc) == FindScope::Remainder) return false;
  // A selection that cuts a word, or a single character, is a text to find, not a region.
  for (const TDocRange& range : SelectionRanges(doc)) {
    if (range.Start.Par != range.Finish.Par) continue;
    const int32_t length = range.Finish.Offset - range.Start.Offset;
    if (length <= 1) return false;
    if (length >= 128) continue;
    // The whole paragraph is read, because the test needs the characters just outside the
    // selection too.
    const std::u16string text = TextOf(doc, {TDocPos{range.Start.Par, 0, 0, 0}, TDocPos{range.Start.Par, INT32_MAX, 0, 0}});
    // Offsets outside the text are no word characters, so the ends of a paragraph count as word
    // boundaries.
    const auto wordAt = [&](int32_t offset) {
      return offset >= 0 && offset < int32_t(text.size()) && text[size_t(offset)] > 32 &&
             SearchIsAlphaNumeric(text[size_t(offset)]);
    };
    const int32_t start = range.Start.Offset;
    const int32_t end = range.Finish.Offset;
    // A word is cut when both sides of an edge are word characters. In "the cat sat", 4 to 7
    // selects "cat" with blanks on both sides and passes; 5 to 7 selects "at" and fails, as "c"
    // stands before "a".
    if ((wordAt(start - 1) && wordAt(start)) || (wordAt(end - 1) && wordAt(end))) return false;
  }
  return true;
}

// The user's choice counts only while it is on offer; a negative ScopeChoice means none was made.
uint8_t TFindReplaceFlow::Scope(const TDoc& doc) const {
  if (ScopeChoice >= 0 && OffersScopeChoice(doc)) return uint8_t(ScopeChoice);
  return DetermineScope(doc);
}

std::u16string TFindReplaceFlow::ScopeText(const TDoc& doc) const {
  // Where the window offers the choice, its buttons say it instead.
  if (OffersScopeChoice(doc)) return u"";
  switch (Scope(doc)) {
    case FindScope::Selection: return u"Searching selection";
    case FindScope::Remainder: return u"Searching document remainder";
    default: return u"";
  }
}

// Settles the scope and hands its ranges to the search. Returns true when the selection has just
// become the scope, so that the caller starts at the edge of that region and not behind the
// selection.
bool TFindReplaceFlow::PrepareSearchRange(TDoc& doc, TDocumentSearch& search) {
  TFindState& state = StateOf(doc);
  const uint8_t before = state.Scope;
  state.Scope = Scope(doc);
  // The choice holds for one search. After that state.Scope carries it.
  ScopeChoice = -1;
  const TDocRange whole = GetTextAndNotesRange(doc);
  bool justSet = false;
  // The selection is captured only when the scope changes to it. On later searches the document's
  // selection is the last match, and the region captured at first must stay.
  if (state.Scope == FindScope::Selection && before != FindScope::Selection) {
    state.ScopeSelection = SelectionRanges(doc);
    state.Range = state.ScopeSelection;
    justSet = true;
  } else if (state.Scope == FindScope::Whole) {
    state.Range = {whole};
    // A selection of the whole text is no place to go on from: the search starts at its start.
    const std::vector<TDocRange> selection = SelectionRanges(doc);
    if (HasSelection(doc) && SameRanges(selection, {whole})) PlaceCaret(doc, whole.Start);
  }
  if (state.Scope == FindScope::Whole) {
    search.SetRange(whole);
  } else {
    // For a remainder, state.Range is the list AskToContinue stored.
    search.SetScope(state.Range);
  }
  return justSet;
}

// Asks whether to go on and, after Yes, prepares the next stage: from the selection to the
// remainder, from there to the whole text, and from there to the whole text again. The caller
// picks the new start from search.Range(). False means that the search is over.
bool TFindReplaceFlow::AskToContinue(TDoc& doc, TDocumentSearch& search) {
  // Only repeated passes over the whole text are counted, so a series cannot go round without end.
  if (FRestarts > MaxRestarts) return false;
  const TDocRange whole = GetTextAndNotesRange(doc);
  // An empty text, one paragraph with nothing in it, has no other end. A text whose first
  // paragraph is empty has: the paragraphs after it.
  if (whole.Finish.Par == whole.Start.Par && doc.Par(whole.Start.Par).Length() <= 1) return false;
  TFindState& state = StateOf(doc);
  const bool area = doc.EditedHeaderFooter() != nullptr;
  const bool selection = state.Scope == FindScope::Selection;
  const std::u16string question =
      selection ? (area ? u"Tessarin has finished searching the selection.\rWould you like to search the remainder of "
                          u"the Header/Footer?"
                        : u"Tessarin has finished searching the selection.\rWould you like to search the remainder of "
                          u"this document?")
                : (area ? u"Tessarin has reached one end of the Header/Footer.\rWould you like to relaunch searching "
                          u"from the other end of the Header/Footer?"
                        : u"Tessarin has reached one end of the document.\rWould you like to relaunch searching from "
                          u"the other end of this document?");
  // The caret shows where the search stopped while the user decides; No puts everything back.
  const bool backward = (search.Options() & FindOption::Backward) != 0;
  TFragmentPtr savedSelection = NewCompoundFragment();
  savedSelection->Assign(doc.Selection());
  const TDocPos savedCaret = doc.Caret();
  const TDocPos savedAnchor = doc.Anchor();
  const TPoint savedOrigin = doc.View().ScrollOrigin();
  TDocPos end = backward ? search.Range().Start : search.Range().Finish;
  // Keeps the caret in front of the paragraph's last character, as a range may finish behind it.
  if (end.Par < doc.ParCount()) end.Offset = std::clamp(end.Offset, 0, std::max(0, doc.Par(end.Par).Length() - 1));
  PlaceCaret(doc, end);
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
  // Without an Ask hook the answer is No.
  if (!FHooks.Ask || !FHooks.Ask(question, selection ? FindQuestion::Remainder : FindQuestion::OtherEnd)) {
    doc.Selection().Assign(*savedSelection);
    doc.Caret() = savedCaret;
    doc.Anchor() = savedAnchor;
    // Scrolling back and repainting need a window; a document without one gets only its selection,
    // caret and anchor back.
    if (doc.Window()) {
      doc.View().ScrollTo(doc.ViewHost(), savedOrigin);
      doc.Repaint();
    }
    return false;
  }
  if (selection) {
    // The rest of the document: the selection was searched already.
    state.Scope = FindScope::Remainder;
    state.Range = Complement(whole, state.ScopeSelection);
    // A selection that covered everything leaves nothing to search.
    if (state.Range.empty()) return false;
    search.SetScope(state.Range);
  } else if (state.Scope == FindScope::Remainder) {
    state.Scope = FindScope::Whole;
    state.Range = {whole};
    search.SetRange(whole);
  } else {
    // The scope is the whole text already, so the range stays and only the count goes up.
    ++FRestarts;
  }
  return true;
}

void TFindReplaceFlow::PlaceCaret(TDoc& doc, const TDocPos& pos) {
  SetSelection(doc, pos.Par, pos.Offset, 0, pos.Offset, pos.Par);
  // SetSelection takes just paragraph and offset; the assignment carries over the other fields of
  // pos as well.
  doc.Caret() = pos;
}

// Returns the caret to where the series of searches began, moved into the range if the text has
// changed since. Without a stored start the caret stays where it is.
void TFindReplaceFlow::ClampCaretToRange(TDoc& doc, const TDocRange& range) {
  TFindState& state = StateOf(doc);
  if (!state.StartSet) return;
  TDocPos pos = state.Start;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  pos.Par = std::clamp(pos.Par, range.Start.Par, std::max(range.Start.Par, range.Finish.Par));
  pos.Offset = std::clamp(pos.Offset, 0, std::max(0, doc.Par(pos.Par).Length() - 1));
  state.Start = pos;
  PlaceCaret(doc, pos);
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
}

// Selects the part of the match meant for the user and remembers the whole match, which
// ReplaceNext needs to match again from its beginning.
void TFindReplaceFlow::Select(TDoc& doc, const TSearchOutcome& found) {
  const TDocRange& range = found.Selected;
  SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
  TFindState& state = StateOf(doc);
  state.FoundSelection = true;
  // Stored as the document reports it, because IsFoundSelection later compares it with GetRange.
  state.Found = doc.Selection().Count() == 1 ? doc.Selection().GetRange(0) : range;
  state.LastMatch = found.Whole;
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
}

// Searches from the caret or selection and widens the search, with the user's consent, until there
// is a match or nothing is left. SearchDone and LastCommand are set whether or not a match turns
// up.
void TFindReplaceFlow::FindNext(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search)) return;
  Begin(doc);
  InitFindPosition(doc);
  FRestarts = 0;
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  SearchDone = true;
  LastCommand = FindCommand::Find;
  const bool backward = (Options & FindOption::Backward) != 0;
  const bool justSet = PrepareSearchRange(doc, search);
  TDocPos start = doc.Caret();
  if (justSet) {
    start = backward ? search.Range().Finish : search.Range().Start;
  } else if (HasSelection(doc)) {
    TDocRange outer;
    doc.Selection().GetOuterRange(outer);
    // Starts behind the selection, or in front of it backwards, so that the current match is not
    // found again.
    start = backward ? outer.Start : outer.Finish;
  }
  TSearchOutcome found;
  while (true) {
    found = search.SearchFrom(start);
    if (found.Status != TMatchStatus::NoMatch) break;
    const TDocPos rangeStart = backward ? search.Range().Finish : search.Range().Start;
    // A pass over the whole text that began at its edge has seen everything, so no question
    // follows. From a caret in the middle, the first pass fails and the user is asked; the second
    // runs from the edge, and if it fails too the loop ends.
    if ((SamePos(start, rangeStart) && StateOf(doc).Scope == FindScope::Whole) || !AskToContinue(doc, search))
      break;
    // Read again from the search, because AskToContinue may have given it another range.
    start = backward ? search.Range().Finish : search.Range().Start;
  }
  if (found.Status == TMatchStatus::TooComplex) {
    Tell(TooComplex);
  } else if (found.Status == TMatchStatus::Match) {
    Select(doc, found);
    SoundEvents().PlayEvent(FoundTextSound);
  } else {
    // The series of searches has run its course: the next one starts afresh.
    StateOf(doc).Scope = FindScope::Whole;
    // With nothing found, the caret goes back to where the series began, not to the end where the
    // last pass stopped.
    ClampCaretToRange(doc, GetTextAndNotesRange(doc));
    Tell(NoInstance);
  }
  Leave(doc);
}

// Searches in the given direction without changing the user's own setting. False means that no
// search was run; true says only that one was, not that it found something.
bool TFindReplaceFlow::BrowseFind(TDoc& doc, bool forwards) {
  // Quietly: a pattern that does not compile sends the user to the window instead.
  TDocumentSearch probe(doc);
  if ((FindText.empty() && FindFormat.IsEmpty()) || !probe.SetFind(FindText, Options, FindFormat)) return false;
  const uint8_t options = Options;
  // The destructor puts the options back and clears the stored start however the function ends,
  // even through an exception.
  struct TRestore {
    TFindReplaceFlow& Flow;
    TDoc& Doc;
    uint8_t Options;
    ~TRestore() {
      Flow.Options = Options;
      Flow.ClearFindPosition(Doc);
    }
  } restore{*this, doc, options};
  Options = uint8_t(forwards ? options & ~FindOption::Backward : options | FindOption::Backward);
  FindNext(doc);
  return true;
}

// Selects the matches in the scope, up to MaxSelectedRanges, as one multiple selection. It asks
// nothing and does not go on past the scope.
void TFindReplaceFlow::FindAll(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search)) return;
  Begin(doc);
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  PrepareSearchRange(doc, search);
  // The search has its range already, so resetting the scope here affects later commands only.
  StateOf(doc).Scope = FindScope::Whole;
  bool tooComplex = false;
  search.SetLongPass(FHooks.LongPass);
  const std::vector<TDocRange> found = search.FindAll(MaxSelectedRanges, tooComplex);
  // Esc: what was found so far is selected, without a message.
  const bool cancelled = search.Cancelled();
  if (found.empty()) {
    if (!cancelled) Tell(tooComplex ? TooComplex : NoInstance);
    Leave(doc);
    return;
  }
  SetSelection(doc, found[0].Start.Par, found[0].Start.Offset, 0, found[0].Finish.Offset, found[0].Finish.Par);
  for (size_t i = 1; i < found.size(); ++i) {
    // Must come before each further SetSelection, so that the ranges selected so far are kept when
    // the next is added.
    KeepSelectionForMultiSelect(doc);
    SetSelection(doc, found[i].Start.Par, found[i].Start.Offset, SelectFlag::AddToMulti | SelectFlag::NoRefresh,
                 found[i].Finish.Offset, found[i].Finish.Par);
  }
  // The matches are what was found, not a region to search: the next search looks at the whole text.
  StateOf(doc).FoundSelection = true;
  // Notes the full list of matches; IsFoundSelection compares a multiple selection with exactly
  // this list.
  Leave(doc);
  if (FHooks.ShowSelection) FHooks.ShowSelection(doc);
  if (cancelled) return;
  if (int32_t(found.size()) >= MaxSelectedRanges) {
    Tell(WithNumber(u"Tessarin found too many items. They cannot all be selected together.\rOnly the first %d items "
                    u"were actually selected.",
                    MaxSelectedRanges));
  } else {
    Tell(WithNumber(u"Search complete. Tessarin found and selected %d occurrence(s).", int32_t(found.size())));
  }
}

// Replaces the selection if it is a match, then finds the next one. With no match selected it only
// searches, so the first press shows what the second will replace.
void TFindReplaceFlow::ReplaceNext(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search) || !CompileReplace(search)) return;
  Begin(doc);
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  AddToHistory(ReplaceHistory, ReplaceText, Options & FindOption::ExactMatch, HistoryLength);
  ReplaceDone = true;
  if (HasSelection(doc) && doc.Selection().Count() == 1) {
    const TDocRange selection = doc.Selection().GetRange(0);
    // A found match is searched for from where its context parts begin.
    const TDocPos from = IsFoundSelection(doc) ? StateOf(doc).LastMatch.Start : selection.Start;
    TDocRange result{};
    switch (search.ReplaceSelection(selection, from, result)) {
      case TReplaceOutcome::Replaced:
        // The caret goes behind the new text, so a forward search does not match inside it.
        PlaceCaret(doc, result.Finish);
        StateOf(doc).FoundSelection = false;
        // Without this, Begin inside FindNext would see a moved caret and reset a selection or
        // remainder scope to the whole text.
        Leave(doc);
        break;
      case TReplaceOutcome::FinalMark: Tell(u"Sorry but the selected paragraph end marks cannot be replaced."); break;
      case TReplaceOutcome::NoteEnd:
        Tell(u"This operation is not possible when the selection includes the last paragraph mark of a "
             u"footnote/endnote.");
        break;
      case TReplaceOutcome::NotAMatch: break;
    }
  }
  FindNext(doc);
  // Set after FindNext, which stores FindCommand::Find.
  LastCommand = FindCommand::Replace;
}

// Replaces in one pass and, if the user agrees, in a second over what the first left out. The
// counts are added, so there is one message at the end.
void TFindReplaceFlow::ReplaceAll(TDoc& doc) {
  TDocumentSearch search(doc);
  if (!CompileFind(search) || !CompileReplace(search)) return;
  Begin(doc);
  InitFindPosition(doc);
  AddToHistory(FindHistory, FindText, Options & FindOption::ExactMatch, HistoryLength);
  AddToHistory(ReplaceHistory, ReplaceText, Options & FindOption::ExactMatch, HistoryLength);
  ReplaceDone = true;
  LastCommand = FindCommand::ReplaceAll;
  FRestarts = 0;
  const bool justSet = PrepareSearchRange(doc, search);
  TFindState& state = StateOf(doc);
  const TDocRange range = search.Range();
  const bool backward = (Options & FindOption::Backward) != 0;
  // The first pass runs from the caret (the selection's start, or its end backwards) to the
  // range's end (its start).
  TDocPos start = backward ? range.Finish : range.Start;
  // Only a search of the whole text starts at the caret; a selection or remainder is worked
  // through from its edge. A caret at or outside the range's ends also leaves the start at the
  // edge.
  if (!justSet && state.Scope == FindScope::Whole) {
    TDocRange outer{doc.Caret(), doc.Caret()};
    if (HasSelection(doc)) doc.Selection().GetOuterRange(outer);
    const TDocPos& from = backward ? outer.Finish : outer.Start;
    if (CompareDocPos(from, range.Start) > 0 && CompareDocPos(from, range.Finish) < 0) start = from;
  }
  search.SetLongPass(FHooks.LongPass);
  TReplaceAllOutcome outcome = search.ReplaceAllFrom(start, false);
  // Then, when the user agrees, what the first pass did not reach: the rest of the document
  // after a selection, or the part in front of where the pass began (behind it, backwards), up
  // to the first match it met, so that a match around the caret is not lost. A part replaced
  // once is never searched again, as its new text could match anew.
  const bool remainder = state.Scope == FindScope::Selection;
  const bool front = state.Scope == FindScope::Whole &&
                     (backward ? CompareDocPos(start, range.Finish) < 0 : CompareDocPos(start, range.Start) > 0);
  if (!outcome.TooComplex && !outcome.Cancelled && (remainder || front)) {
    // Read back from the search, as replacements can change the length of the text; AskToContinue
    // takes the rest of the document from these ranges.
    if (remainder) state.ScopeSelection = search.ScopeRanges();
    const TDocRange reached = search.Range();
    if (AskToContinue(doc, search)) {
      if (front && backward) {
        search.SetRange({outcome.Found ? outcome.FirstFound : range.Start, reached.Finish});
      } else if (front) {
        // If the pass began at offset 50 and its first match was at 55, the second covers the
        // start to 55, so a match across 50 is still found. If the first pass found none, the
        // second covers the whole range.
        search.SetRange({range.Start, outcome.Found ? outcome.FirstFound : reached.Finish});
      }
      const TReplaceAllOutcome second =
          search.ReplaceAllFrom(backward ? search.Range().Finish : search.Range().Start, outcome.Count > 0);
      outcome.Count += second.Count;
      // The first pass had neither flag set, or there would be no second, so the second's flags
      // are the result.
      outcome.TooComplex = second.TooComplex;
      outcome.Cancelled = second.Cancelled;
    }
  }
  state.Scope = FindScope::Whole;
  state.FoundSelection = false;
  // Esc keeps what was replaced and says nothing.
  if (outcome.Count == 0) {
    if (!outcome.Cancelled) Tell(outcome.TooComplex ? TooComplex : NoInstance);
    Leave(doc);
    return;
  }
  // The caret returns to where the command found it, moved if the replacements left that place
  // outside the text.
  ClampCaretToRange(doc, GetTextAndNotesRange(doc));
  Leave(doc);
  if (outcome.Cancelled) return;
  Tell(outcome.TooComplex ? TooComplex : WithNumber(u"Search complete. Replaced %d occurrence(s).", outcome.Count));
}

}  // namespace tessarin
