/*
 * Runs two searches over the main text and the notes and keeps the ignored pairs. FindRepetition
 * takes one word after another as the first of a pair, compares it with the words that follow
 * within the distance and has ExtendPair grow a hit into a shared phrase. SelectRepetition can
 * then select the pair, and IgnoreSelectedPair stores the selected texts so that later searches
 * skip them. FindOverlongSentence goes from sentence to sentence and counts words. Both searches
 * limit their loops by the length of the text.
 */
#include "language/analysis/Repetitions.h"

#include <algorithm>
#include <optional>

#include "document/editing/DocStatistics.h"
#include "document/layout/TextOfRanges.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "foundation/OverusedWords.h"
#include "foundation/TOptionsHolder.h"
#include "language/SpellText.h"
#include "language/WordForms.h"

namespace tessarin {

namespace {

// Takes the code unsigned, since a plain char holding 147 may be negative and would match no case.
bool IsGapChar(uint8_t c) {
  switch (c) {
    case ' ': case '-': case 34: case 39: case 96: case 132: case 145: case 146: case 147: case 148: case 171: case 187:
    case 160:
      return true;
    default:
      return false;
  }
}

int32_t LanguageOf(TDoc& doc, const TSpellRange& word) { return GetLanguageAt(doc, word.Pos.Par, word.Pos.Offset); }

// Strict: equal positions are not before each other, which the walks use to notice a step that
// made no progress.
bool RepetitionBefore(const TDocPos& a, const TDocPos& b) { return CompareDocPos(a, b) < 0; }

TOverusedWords_LangData& DataOf(const TRepetitionSearch& search, int32_t primary) {
  return search.LangData ? search.LangData(primary) : OptionsHolder().GetOverusedWordsData(primary);
}

// The words are walked over the main text and the notes, whatever story the caret is in.
struct TTextWalk {
  // Holding the pushed state as a member ties it to the life of the walk object, so the object has
  // to stay alive for the whole search.
  explicit TTextWalk(TDoc& doc) : State(doc.State(), WordState::TextAndNotesWalk) {}
  TPushedState State;
};

// Range and Text are those left after RepetitionWordText has stripped the apostrophes; Gap is the
// text between this word and the range it was reached from.
struct TWordStep {
  TSpellRange Range;
  std::string Text;
  std::string Gap;
};

// The word next to the range (before it, or after it) in the same paragraph, separated from it
// only by blanks, hyphens and quotes.
std::optional<TWordStep> Neighbour(TDoc& doc, const TSpellRange& range, bool after) {
  const int32_t par = range.Pos.Par;
  TSpellRange word;
  if (after) {
    const TDocPos next = GetNextWordStart(doc, TDocPos{par, range.Pos.Offset + range.Length, 0, 0});
    if (next.Par != par || next.Offset < range.Pos.Offset + range.Length) return std::nullopt;
    word = GetWordAt(doc, next);
  } else {
    // A word before the range needs at least one character of its own and one of gap, hence the 2
    // here and below.
    if (range.Pos.Offset < 2) return std::nullopt;
    const TDocPos prev = GetPrevWordStart(doc, range.Pos);
    if (prev.Par != par || prev.Offset > range.Pos.Offset - 2) return std::nullopt;
    word = GetWordAt(doc, prev);
  }
  if (word.Length <= 0 || word.Pos.Par != par) return std::nullopt;
  const int32_t language = LanguageOf(doc, word);
  if (language == NoLanguageId) return std::nullopt;
  TWordStep step;
  step.Range = word;
  step.Text = RepetitionWordText(doc, step.Range, language);
  if (step.Text.empty()) return std::nullopt;
  // Measured from the stripped range, so an apostrophe taken off the word falls into the gap,
  // where IsGapChar accepts it, and the phrase text stays complete.
  const int32_t gapStart = after ? range.Pos.Offset + range.Length : step.Range.Pos.Offset + step.Range.Length;
  const int32_t gapEnd = after ? step.Range.Pos.Offset : range.Pos.Offset;
  if (gapEnd < gapStart) return std::nullopt;
  step.Gap = GetParText(doc, par, gapStart, gapEnd - gapStart);
  // Any other character, such as a comma or a full stop, ends the phrase here.
  if (!std::all_of(step.Gap.begin(), step.Gap.end(), [](char c) { return IsGapChar(uint8_t(c)); })) return std::nullopt;
  return step;
}

// Both words of a pair take in the words they share, backwards and then forwards; a phrase
// never begins or ends with a number or an ignored pair.
void ExtendPair(TDoc& doc, TRepetition& pair, TOverusedWords_LangData& data, const TRepetitionSearch& search) {
  for (const bool after : {false, true}) {
    // The pair as it was before a run of numbers or ignored pairs at its edge. If "see page 12"
    // comes twice, growing forwards from "see" takes "page" and then "12", and the pair falls back
    // to "see page". If "again" follows in both places, it clears the fallback and "12" stays
    // inside the phrase.
    std::optional<TRepetition> fallBack;
    while (true) {
      const std::optional<TWordStep> a = Neighbour(doc, pair.First, after);
      const std::optional<TWordStep> b = Neighbour(doc, pair.Second, after);
      if (!a || !b) break;
      // The two ranges must not overlap: growing backwards, the second may not reach into the
      // first.
      if (!after && a->Range.Pos.Par == b->Range.Pos.Par && b->Range.Pos.Offset < pair.First.Pos.Offset + pair.First.Length) break;
      // Growing forwards, the first may not reach into the second. In "very very very" with the
      // pair at 0 and 5, the next word for the first ends at 9, past 5, so growth stops.
      if (after && a->Range.Pos.Par == pair.Second.Pos.Par && a->Range.Pos.Offset + a->Range.Length > pair.Second.Pos.Offset) break;
      if (!RepetitionWordsMatch(a->Text, b->Text, data, search)) break;
      if (IsNumberText(a->Text) || IsIgnoredPair(a->Text, b->Text, data)) {
        if (!fallBack) fallBack = pair;
      } else {
        fallBack.reset();
      }
      const auto take = [after](TSpellRange& range, std::string& text, const TWordStep& step) {
        if (after) {
          range.Length = step.Range.Pos.Offset + step.Range.Length - range.Pos.Offset;
          text += step.Gap + step.Text;
        } else {
          // The length has to grow before the offset moves, as it uses the old offset: a range at
          // 10 of length 3 taking a word at 6 becomes length 7 at 6.
          range.Length += range.Pos.Offset - step.Range.Pos.Offset;
          range.Pos.Offset = step.Range.Pos.Offset;
          text = step.Text + step.Gap + text;
        }
      };
      take(pair.First, pair.FirstText, *a);
      take(pair.Second, pair.SecondText, *b);
    }
    if (fallBack) pair = *fallBack;
  }
}

// Any selection of exactly two ranges counts as a pair, whoever made it.
bool SelectedPair(TDoc& doc) { return doc.Selection().Count() == 2; }

}  // namespace

// The test for empty is needed because all_of is true for an empty text.
bool IsNumberText(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Changes the caller's range along with the text, one place for each apostrophe, which relies on
// the normalised text having one character for each in the document.
std::string RepetitionWordText(TDoc& doc, TSpellRange& word, int32_t language) {
  if (word.Length <= 0) return {};
  std::string text = NormalizeQuoteChars(GetParText(doc, word.Pos.Par, word.Pos.Offset, word.Length), language);
  while (!text.empty() && text.front() == '\'') {
    text.erase(0, 1);
    ++word.Pos.Offset;
    --word.Length;
  }
  while (!text.empty() && text.back() == '\'') {
    text.pop_back();
    --word.Length;
  }
  return text;
}

// Both words are judged by the one data passed in, including its language's case rules, even when
// the second word is in another language.
bool RepetitionWordsMatch(const std::string& a, const std::string& b, TOverusedWords_LangData& data,
                          const TRepetitionSearch& search) {
  if (TSpellCase::ForLanguage(data.Lang).SameText(a, b)) return true;
  if (search.Inflected && AreRelatedWords(a, b, data, search.Manager)) return true;
  return search.Homophones && (TOverusedWords_LangData::WordsRelated(a, b, data.HomophoneIndex) ||
                               TOverusedWords_LangData::WordsRelated(a, b, data.CustomHomophoneIndex));
}

// Each entry is compared whole with the joined pair, not split at its comma; both orders are tried
// because either word may come first in the text.
bool IsIgnoredPair(const std::string& a, const std::string& b, const TOverusedWords_LangData& data) {
  const auto has = [&](const std::string& entry) {
    return std::any_of(data.IgnoredWords.begin(), data.IgnoredWords.end(),
                       [&](const std::string& e) { return CompareWordsIgnoringCase(e, entry) == 0; });
  };
  return has(a + "," + b) || has(b + "," + a);
}

// Walks the candidates for the first word in the given direction but looks for the second word
// forwards from it in either case. The parameter found is written only on success.
bool FindRepetition(TDoc& doc, bool forward, const TRepetitionSearch& search, TRepetition& found) {
  if (doc.ParCount() == 0) return false;
  TTextWalk walk(doc);
  const TDocRange text = GetTextAndNotesRange(doc);
  TDocPos pos = doc.Caret();
  if (!forward && SelectedPair(doc)) {
    pos = doc.Selection().GetRange(0).Start;
  } else if (const TSpellRange word = GetWordAt(doc, pos); word.Length > 0) {
    if (!forward) {
      // From inside a word at 10 of length 4, a backward search starts at 10 and so moves to the
      // word before, while a forward one starts at 15, behind the word. With the caret exactly at
      // 10 a forward search tests that word itself.
      pos.Offset = word.Pos.Offset;
    } else if (pos.Offset != word.Pos.Offset) {
      pos.Offset = word.Pos.Offset + word.Length + 1;
    }
  }
  if (RepetitionBefore(pos, text.Start)) pos = text.Start;
  const int32_t lastPar = text.Finish.Par;
  const auto atEnd = [&](const TDocPos& p) {
    return p.Par > lastPar || (p.Par == lastPar && p.Offset >= doc.Par(lastPar).Length() - 1);
  };
  const auto nextWord = [&](const TDocPos& p) -> std::optional<TDocPos> {
    if (atEnd(p)) return std::nullopt;
    const TDocPos next = GetNextWordStart(doc, p);
    // A next word that does not lie further on ends the walk instead of repeating the same place.
    if (!RepetitionBefore(p, next) || next.Par > lastPar) return std::nullopt;
    return next;
  };
  // The walk never takes more steps than the text has characters.
  int64_t budget = 0;
  for (int32_t p = text.Start.Par; p <= lastPar; ++p) budget += doc.Par(p).Length() + 1;
  while (budget-- > 0) {
    TSpellRange w1;
    if (forward) {
      if (pos.Par > lastPar) return false;
      w1 = GetWordAt(doc, pos);
      // A word that began before the position is not a candidate; the walk goes on to the next
      // word start.
      if (w1.Length > 0 && RepetitionBefore(w1.Pos, pos)) w1.Length = 0;
    } else {
      // Going backwards the step comes before the look, so the word at the starting position is
      // not tested.
      if (!RepetitionBefore(text.Start, pos)) return false;
      const TDocPos prev = GetPrevWordStart(doc, pos);
      if (!RepetitionBefore(prev, pos) || RepetitionBefore(prev, text.Start)) return false;
      pos = prev;
      w1 = GetWordAt(doc, pos);
    }
    const int32_t language = w1.Length > 0 ? LanguageOf(doc, w1) : NoLanguageId;
    std::string w1Text = language != NoLanguageId ? RepetitionWordText(doc, w1, language) : std::string();
    if (!w1Text.empty() && !IsNumberText(w1Text)) {
      // Chosen by the first word's language and used for the second word as well.
      TOverusedWords_LangData& data = DataOf(search, PrimaryLanguage(language));
      std::optional<TDocPos> q = nextWord(w1.Pos);
      // Counts words, not characters: a distance of 1 reaches only the next word. Words that
      // cannot match, such as those without a language, count too.
      for (int32_t seen = 0; q && seen < search.MinDistance;) {
        TSpellRange w2 = GetWordAt(doc, *q);
        if (w2.Length > 0 && RepetitionBefore(w1.Pos, w2.Pos)) {
          ++seen;
          const int32_t language2 = LanguageOf(doc, w2);
          const std::string w2Text = language2 != NoLanguageId ? RepetitionWordText(doc, w2, language2) : std::string();
          if (!w2Text.empty() && RepetitionWordsMatch(w1Text, w2Text, data, search) && !IsIgnoredPair(w1Text, w2Text, data)) {
            TRepetition pair{w1, w2, w1Text, w2Text};
            ExtendPair(doc, pair, data, search);
            const bool extended = pair.FirstText != w1Text;
            // IgnoreSelectedPair may have stored whole phrases, so a grown pair is tested again;
            // if it is ignored, the search goes on with later words.
            if (!extended || !IsIgnoredPair(pair.FirstText, pair.SecondText, data)) {
              found = pair;
              return true;
            }
          }
        }
        q = nextWord(*q);
      }
    }
    if (forward) {
      const std::optional<TDocPos> next = nextWord(pos);
      if (!next) return false;
      pos = *next;
    }
  }
  return false;
}

void SelectRepetition(TDoc& doc, const TRepetition& found) {
  const TSpellRange& a = found.First;
  const TSpellRange& b = found.Second;
  SetSelection(doc, b.Pos.Par, b.Pos.Offset, SelectFlag::NoFormatUpdate, b.Pos.Offset + b.Length, b.Pos.Par);
  KeepSelectionForMultiSelect(doc);
  SetSelection(doc, a.Pos.Par, a.Pos.Offset, SelectFlag::AddToMulti, a.Pos.Offset + a.Length, a.Pos.Par);
}

// A pair already in the list, ignoring case, is not added again, but the selection is still
// cleared and the result is true. The list is sorted again after each addition.
bool IgnoreSelectedPair(TDoc& doc, TOverusedWords_LangData& data) {
  if (!SelectedPair(doc)) return false;
  const TDocRange first = doc.Selection().GetRange(0);
  const TDocRange second = doc.Selection().GetRange(1);
  const std::string entry = GetRangeText(doc, first) + "," + GetRangeText(doc, second);
  if (std::none_of(data.IgnoredWords.begin(), data.IgnoredWords.end(),
                   [&](const std::string& e) { return CompareWordsIgnoringCase(e, entry) == 0; })) {
    data.IgnoredWords.push_back(entry);
    SortWordLines(data.IgnoredWords);
  }
  ClearSelection(doc, 0);
  return true;
}

// The count in words is overwritten for each sentence tested and means something only when the
// result is true; found is set only then.
bool FindOverlongSentence(TDoc& doc, bool forward, int32_t size, TDocRange& found, int32_t& words) {
  if (doc.ParCount() == 0) return false;
  const TDocRange text = GetTextAndNotesRange(doc);
  const bool selection = !doc.Selection().IsSingleEmpty() && doc.Selection().Count() > 0;
  const TDocPos from = selection ? doc.Selection().GetRange(0).Start : doc.Caret();
  TDocRange s = GetSentenceAt(doc, from);
  const bool empty = !RepetitionBefore(s.Start, s.Finish);
  TDocPos pos = from;
  // Only a forward search from a bare caret at the start of a sentence, or before it, tests that
  // sentence. Otherwise it is stepped over, so repeating the search from a selected find moves on:
  // for a sentence from 10 to 40, forwards to 41 and backwards to 9.
  if (!empty && !(forward && !selection && !RepetitionBefore(s.Start, doc.Caret()))) {
    pos = forward ? s.Finish : s.Start;
    if (forward) {
      ++pos.Offset;
    } else {
      --pos.Offset;
    }
  }
  int64_t budget = 0;
  for (int32_t p = text.Start.Par; p <= text.Finish.Par; ++p) budget += doc.Par(p).Length() + 1;
  while (budget-- > 0) {
    if (forward) {
      if (pos.Offset >= doc.Par(pos.Par).Length() - 1) {
        if (pos.Par >= text.Finish.Par) return false;
        pos = TDocPos{pos.Par + 1, 0, 0, 0};
      }
      s = GetSentenceAt(doc, pos);
      // No sentence here, or one that ends before the position: move a single character and try
      // again.
      const bool none = !RepetitionBefore(s.Start, s.Finish) || RepetitionBefore(s.Finish, pos);
      if (none) {
        ++pos.Offset;
        continue;
      }
      pos = TDocPos{s.Finish.Par, s.Finish.Offset + 1, 0, 0};
    } else {
      if (pos.Offset < 0) {
        if (pos.Par <= text.Start.Par) return false;
        // A step back past the start of a paragraph goes on at the last position of the one
        // before, with 0 as the floor.
        pos = TDocPos{pos.Par - 1, std::max(0, doc.Par(pos.Par - 1).Length() - 1), 0, 0};
      }
      s = GetSentenceAt(doc, pos);
      const bool none = !RepetitionBefore(s.Start, s.Finish) || RepetitionBefore(pos, s.Start);
      if (none) {
        --pos.Offset;
        continue;
      }
      pos = TDocPos{s.Start.Par, s.Start.Offset - 1, 0, 0};
    }
    TCompoundFragment fragment;
    fragment.SetCount(1);
    fragment.GetRange(0) = s;
    words = GetStatistics(doc, &fragment, TStatisticsMode::WordsAndChars).Words;
    if (words >= size) {
      found = s;
      return true;
    }
  }
  return false;
}

}  // namespace tessarin
