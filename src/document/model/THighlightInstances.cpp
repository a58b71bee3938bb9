// The instances of the selected text: starting the search, its idle slices with the plain
// whole-word matcher they run per paragraph, and turning the instances into the selection or
// painting them in its place.
#include <algorithm>
#include <utility>
#include <vector>

#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/ContentTags.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/THighlighting.h"
#include "foundation/Errors.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptions.h"

namespace tessarin {

namespace {

constexpr uint32_t NoInstanceHighlightFlag = 0x10000;  // Edit "Flags": the option is off
constexpr uint32_t ExactInstanceMatchFlag = 0x20000;

// Clearing the sign bit keeps the result from being negative: from 10 to 9 gives 0x7FFFFFFF, so an
// earlier tick counts as a very long wait.
int32_t Elapsed(int32_t from, int32_t to) { return (to - from) & 0x7FFFFFFF; }

IHighlightServices& InstanceServices() {
  if (IHighlightServices* services = HighlightServices()) return *services;
  throw TNotAvailable("highlight services of the main window");
}

void RequestInstanceRefresh() {
  if (IDocManagement* management = DocServices().Management) management->RequestRefresh();
}

void RepaintAll(TDoc& doc) {
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
}

// One element of plain find text: a character, or a mark given by its plain code.
struct TFindToken {
  // When set, Char holds a plain code to compare with the paragraph's plain byte, not with its
  // Unicode character.
  bool Mark = false;
  char16_t Char = 0;
};

uint8_t MarkOfFindCode(char16_t letter) {
  switch (letter) {
    case u'p': return PlainCode::ParEnd;
    case u'b': return PlainCode::SectionBreak;
    case u'n': return PlainCode::ColumnBreak;
    case u'l': return PlainCode::LineBreak;
    case u'm': return PlainCode::PageBreak;
    case u't': return PlainCode::Tab;
    case u'+': return PlainCode::EmDash;
    case u'=': return PlainCode::EnDash;
    default: return 0;
  }
}

// "a^pb" gives three tokens: a, the paragraph end mark and b. "^^" gives one literal caret, while
// a caret before an unknown letter or at the end of the text stays literal.
std::vector<TFindToken> CompileFindText(std::u16string_view text) {
  std::vector<TFindToken> tokens;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^' && i + 1 < text.size()) {
      if (const uint8_t mark = MarkOfFindCode(text[i + 1])) {
        tokens.push_back({true, mark});
        ++i;
        continue;
      }
      if (text[i + 1] == u'^') ++i;
    }
    tokens.push_back({false, text[i]});
  }
  return tokens;
}

// The kinds of characters that match one another when the match is not exact.
int32_t EquivalenceGroup(char16_t c) {
  // Group 0 means the character has no equivalents and is compared by its key. Wanted 34 accepts
  // 8220, both of group 3.
  switch (c) {
    case 32: case 12: case 19: case 20: case 21: case 160: case 8194: case 8195: case 8197: return 1;
    case 45: case 13: case 14: case 15: case 173: case 8208: case 8209: case 8211: case 8212: case 8213: return 2;
    case 34: case 171: case 187: case 8220: case 8221: case 8222: return 3;
    case 39: case 96: case 8216: case 8217: return 4;
    default: return 0;
  }
}

// Upper case without the accents the program folds, so that comparing two such texts ignores
// both.
std::u16string CaseAndAccentKey(std::u16string_view text) {
  // The matcher indexes keys by position in the source text, so a key has to stay exactly as long
  // as its text.
  std::u16string key = WideCharTypes().UpperCase(text);
  FoldAccentsW(key.data(), key.data(), int32_t(key.size()));
  return key;
}

bool IsWordChar(char16_t c) { return c > 32 && WideCharTypes().IsAlphaNumeric(c); }

bool HasAlphaNumeric(std::u16string_view text) {
  // The letter after a caret is skipped because it belongs to a code: "^p^t" has no alphanumeric
  // character, "^p1" has one.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'^') {
      ++i;
      continue;
    }
    if (WideCharTypes().IsAlphaNumeric(text[i])) return true;
  }
  return false;
}

}  // namespace

// Tries the tokens at each position of one paragraph and appends every whole-word match to found,
// which is not cleared, so the caller can collect over many paragraphs. Matches come in rising
// order and do not overlap.
void FindWholeWordInstances(TDoc& doc, int32_t par, std::u16string_view text, bool exact, TCompoundFragment& found) {
  const std::vector<TFindToken> tokens = CompileFindText(text);
  if (tokens.empty()) return;
  TPar& p = doc.Par(par);
  p.UpdateUnicodeText();
  const int32_t length = p.Length();
  const uint8_t* plain = p.Plain().Data();
  std::u16string chars(size_t(length), u'\0');
  for (int32_t i = 0; i < length; ++i) chars[size_t(i)] = p.UnicodeAt(i);
  std::u16string wanted;
  // One unit per token, marks included, keeps wantedKeys[k] in step with tokens[k].
  for (const TFindToken& token : tokens) wanted += token.Char;
  std::u16string charKeys;
  std::u16string wantedKeys;
  if (!exact) {
    charKeys = CaseAndAccentKey(chars);
    wantedKeys = CaseAndAccentKey(wanted);
  }
  const auto matches = [&](size_t k, int32_t pos) {
    const TFindToken& token = tokens[k];
    if (token.Mark) return plain[pos] == token.Char;
    const char16_t c = chars[size_t(pos)];
    if (exact) return c == token.Char;
    const int32_t group = EquivalenceGroup(token.Char);
    if (group != 0) return group == EquivalenceGroup(c);
    return charKeys[size_t(pos)] == wantedKeys[k];
  };
  // A boundary is required only at an end of the text that is itself a word character; text that
  // begins with a bracket may match directly behind a letter.
  const bool wordStart = !tokens.front().Mark && IsWordChar(tokens.front().Char);
  const bool wordEnd = !tokens.back().Mark && IsWordChar(tokens.back().Char);
  const auto separates = [&](int32_t pos) { return InClass(WordSeparators(), plain[pos]); };

  for (int32_t from = 0; from < length;) {
    int32_t pos = from;
    int32_t start = from;
    bool matched = true;
    // Optional hyphens in the paragraph are passed over before each token, so "coop" matches "co",
    // optional hyphen, "op" at 0 and ends at 5. The start is taken after the skip, which leaves
    // leading hyphens out of the range.
    for (size_t k = 0; k < tokens.size(); ++k, ++pos) {
      while (pos < length && plain[pos] == PlainCode::OptionalHyphen) ++pos;
      if (k == 0) start = pos;
      if (pos >= length || !matches(k, pos)) {
        matched = false;
        break;
      }
    }
    // Offset 0 and the paragraph's last character count as boundaries without a test. In a
    // paragraph of length 6, a match ending at 5 is accepted whatever stands there.
    const bool whole = matched && (!wordStart || start == 0 || separates(start - 1)) &&
                       (!wordEnd || pos >= length - 1 || separates(pos));
    if (!whole) {
      ++from;
      continue;
    }
    TDocRange range;
    MakeDocRange(par, start, par, pos, range);
    found.Insert(found.Count(), range);
    // At least one token was matched, so pos lies beyond from and the loop advances.
    from = pos;
  }
}

TDocRange THighlighting::TextAndNotesRange() const {
  // While a header or footer is edited the search stays inside it. The field's Range holds only
  // while the field index is up to date.
  if (const TField* area = FDoc.EditedHeaderFooter()) return area->Range;
  TDocRange range;
  const int32_t last = FDoc.StoryLastPar(Story::Endnotes);
  MakeDocRange(0, 0, last, FDoc.Par(last).Length(), range);
  return range;
}

void THighlighting::StartInstanceHighlight() {
  // Everything is reset first, so a selection that fails the tests below leaves no search behind.
  // FSearchState serves as both state and position: from 0 up it is the next paragraph to search.
  FSearchState = InstanceSearch::None;
  FRefreshCounter = 0;
  FStepTick = 0;
  FPassStartTick = UndefValue;
  FInstances->SetCount(0);
  FSearchText.clear();
  {
    // A word after an elided article ("l'homme") is a word of its own here.
    TWordSeparatorsGuard separators;
    ExcludeApostrophesFromWords();
    const TCompoundFragment& selection = FDoc.Selection();
    const bool on = (Options().Edit.Flags & NoInstanceHighlightFlag) == 0;
    if (on && !FDoc.View().IsSpotlightShown() && selection.Count() == 1 && HasSelection(FDoc)) {
      TDocRange range = selection.GetRange(0);
      if (range.Start.Par == range.Finish.Par && range.Finish.Offset - range.Start.Offset <= MaxInstanceTextLength &&
          IsWholeWordRange(FDoc, range)) {
        const TPar& par = FDoc.Par(range.Start.Par);
        // The bounds test makes the index Finish.Offset - 1 valid. A selection from 3 to 8 whose
        // last character is a cell end shrinks to 3 to 7, so the mark does not become part of the
        // search text.
        if (range.Finish.Offset > range.Start.Offset && range.Finish.Offset <= par.Length()) {
          const uint8_t before = par.Plain().Data()[range.Finish.Offset - 1];
          if (before == PlainCode::CellEnd || before == PlainCode::RowEnd) --range.Finish.Offset;
        }
        FSearchText = GetRangeTextW(FDoc, range, TextFlags::Plain | TextFlags::FindCodes);
        if (HasAlphaNumeric(FSearchText)) FSearchState = TextAndNotesRange().Start.Par;
      }
    }
  }
  RequestInstanceRefresh();
}

// The option is read for each paragraph, so changing it during a search affects the paragraphs
// still to come.
void THighlighting::SearchParagraph(int32_t par) {
  const bool exact = (Options().Edit.Flags & ExactInstanceMatchFlag) != 0;
  FindWholeWordInstances(FDoc, par, FSearchText, exact, *FInstances);
}

// Returns true only when the slice did some searching; without a pending search it returns before
// the services are needed, so none have to be installed then.
bool THighlighting::RunInstanceSearchSlice() {
  if (FSearchState < 0) return false;
  IHighlightServices& services = InstanceServices();
  const int32_t begun = services.TickCount();
  if (Elapsed(FStepTick, begun) <= HighlightTiming::SearchPause) return false;
  if (FPassStartTick == UndefValue) FPassStartTick = begun;
  // Worked out anew for each slice, because the document can change between slices.
  const int32_t last = std::min(TextAndNotesRange().Finish.Par, FDoc.ParCount() - 1);
  {
    TWordSeparatorsGuard separators;
    ExcludeApostrophesFromWords();
    while (FSearchState <= last) {
      SearchParagraph(FSearchState);
      ++FSearchState;
      FStepTick = services.TickCount();
      // The time is tested after a paragraph is done, so each slice that enters the loop advances
      // by at least one, and a long paragraph can overrun the limit.
      if (Elapsed(begun, FStepTick) >= HighlightTiming::SearchSlice) break;
    }
  }
  if (FSearchState > last) {
    FSearchState = InstanceSearch::Finished;
    // A single instance is not shown, so a repaint is needed only from two upwards.
    if (InstanceCount() >= 2) RepaintAll(FDoc);
    RequestInstanceRefresh();
  } else if (Elapsed(FPassStartTick, FStepTick) > HighlightTiming::SearchRefresh) {
    FPassStartTick = FStepTick;
    ++FRefreshCounter;
    RequestInstanceRefresh();
  }
  return true;
}

bool THighlighting::IsShowingInstances() const {
  return FSearchState == InstanceSearch::Finished && !FDoc.View().PrintPreview() && InstanceCount() >= 2 &&
         FDoc.Selection().Count() == 1;
}

void THighlighting::SelectHighlightedInstances() {
  AcceptTemporaryHighlight(false);
  TCompoundFragment& selection = FDoc.Selection();
  // There is no test for a finished search: called early, this selects the instances found so far.
  if (InstanceCount() > 0) {
    selection.Assign(*FInstances);
  } else {
    selection.Clear();
  }
  UpdateCurrentFormat(FDoc);
  FSearchState = InstanceSearch::None;
  RepaintAll(FDoc);
  RequestInstanceRefresh();
}

void THighlighting::ClearInstanceHighlight() {
  if (FDoc.HasState(HighlightState::Changing)) return;
  // Instances were painted only after a finished search with at least two of them; otherwise
  // nothing on screen has to go. The list itself stays filled, and the state alone turns the
  // display off.
  if (FSearchState == InstanceSearch::Finished && InstanceCount() > 1) RepaintAll(FDoc);
  FSearchState = InstanceSearch::None;
}

// The swap is tracked by a flag of its own: a saved range that happens to be empty must not
// make the second call of a pair swap the instances in again.
void THighlighting::ToggleInstancesAsSelection() {
  TCompoundFragment& selection = FDoc.Selection();
  if (!FInstancesSwapped) {
    // The first call of a pair saves the user's range and selects the other instances, leaving out
    // the one that contains it; the second call puts the range back. The calls must be paired, or
    // the selection and colors stay exchanged.
    FSavedRange = selection.LastRange();
    selection.Assign(*FInstances);
    const int32_t own = selection.IndexOfContaining(FSavedRange);
    if (own >= 0) selection.Delete(own);
    // Reached with no ranges left when the only instance was the user's own.
    if (selection.Count() == 0) selection.Clear();
  } else {
    selection.Clear();
    selection.GetRange(0) = FSavedRange;
    FSavedRange = NullRange;
  }
  FInstancesSwapped = !FInstancesSwapped;
  // Exchanged on both calls, so the instances are drawn as a selection in their own color and the
  // second call restores the two.
  std::swap(FColors.Selection, FColors.Instance);
}

}  // namespace tessarin
