// DocumentSearch.h — Find and Replace over a document: the compiled patterns of one search,
// the range it covers, stepping the start position forward or backward through the
// paragraphs, the format conditions, and the replacement of matches as one undoable step.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/editing/WordFrequencies.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "tools/search/SearchPattern.h"

namespace tessarin {

class TDoc;

// What a search for formatting asks for, and what a replacement applies; UndefValue in a
// value leaves it out.
struct TFindFormat {
  TCharFormat Char;
  TParFormat Par;
  std::string Style;  // display name; empty: none

  TFindFormat() { Clear(); }
  void Clear();
  bool IsEmpty() const;
  bool HasParValues() const;
  bool HasCharValues() const;
};

namespace FindOption {
enum : uint8_t { ExactMatch = 1, WholeWords = 2, Backward = 4, Wildcards = 8 };
}  // namespace FindOption

struct TSearchOutcome {
  TMatchStatus Status = TMatchStatus::NoMatch;
  TDocRange Selected{};  // the part of the match that is selected
  TDocRange Whole{};     // with the context parts of a pattern with bars
  TMatchResult Match;
};

// What "Replace" did with a selection.
enum class TReplaceOutcome : uint8_t {
  Replaced,
  NotAMatch,  // the search did not find exactly the selection
  FinalMark,  // the match reaches the last paragraph mark of its story
  NoteEnd,    // the selection holds the last paragraph mark of a footnote or endnote
};

struct TReplaceAllOutcome {
  int32_t Count = 0;
  bool TooComplex = false;
  bool Cancelled = false;  // the user stopped it; the replacements made so far stay
  // Where the pass met its first match: that match's start, or its end backwards, where it
  // stands after the pass; nothing the pass changed lies in front of it (behind it, backwards).
  bool Found = false;
  TDocPos FirstFound{};
};

class TDocumentSearch {
public:
  explicit TDocumentSearch(TDoc& doc);
  TDocumentSearch(const TDocumentSearch&) = delete;
  TDocumentSearch& operator=(const TDocumentSearch&) = delete;
  ~TDocumentSearch();

  // False with the compiler's error text (possibly empty).
  bool SetFind(std::u16string_view text, uint8_t options, const TFindFormat& format);
  bool SetReplace(std::u16string_view text, const TFindFormat& format = {});
  const std::u16string& Error() const { return FError; }
  // The paragraphs searched; the whole text and notes until set.
  void SetRange(const TDocRange& range);
  // Restricts the search to the ranges (a selection, or the parts of the text outside it): a
  // character matches only inside one of them. The range becomes their outer range; no ranges
  // leave nothing to search.
  void SetScope(const std::vector<TDocRange>& ranges);
  const TDocRange& Range() const { return FRange; }
  // The ranges of SetScope, moved with the replacements made in and in front of them.
  const std::vector<TDocRange>& ScopeRanges() const { return FScope; }
  uint8_t Options() const { return FOptions; }
  // A Find All or Replace All over a range of more than LongPassPars paragraphs shows its
  // progress through these, a step per paragraph, and stops when the user cancels.
  static constexpr int32_t LongPassPars = 100;
  void SetLongPass(TLongPassHooks hooks) { FLongPass = std::move(hooks); }
  // The last Find All or Replace All was cancelled.
  bool Cancelled() const { return FCancelled; }

  // From the position in the options' direction to the range's end (or start); the first
  // match whose selected part is not empty.
  TSearchOutcome SearchFrom(TDocPos start);
  // Every match from the range's start, at most limit of them.
  std::vector<TDocRange> FindAll(int32_t limit, bool& tooComplex);
  // Replaces the selected part of a match inside the open operation; answers the range the
  // new text occupies.
  TDocRange ReplaceMatch(const TSearchOutcome& match);
  // "Replace" on a selection: only when the search from `from` (the start of the last match,
  // context parts included, when the selection is that match; else the selection's start) finds
  // exactly the selection is it replaced, as one undoable step; result is the new text's range.
  TReplaceOutcome ReplaceSelection(const TDocRange& selection, const TDocPos& from, TDocRange& result);
  // Replaces every match in the range, in the options' direction, as one undoable step of kind
  // "Find/Replace"; nothing is recorded when nothing matched.
  TReplaceAllOutcome ReplaceAll();
  // The same from a position of the range on to its end (its start, backwards); a grouped step
  // is taken back by undo together with the step before it (the pass before a wrap-around).
  TReplaceAllOutcome ReplaceAllFrom(const TDocPos& from, bool grouped);

private:
  class TText;
  // Replaced when the match may be replaced, else why not.
  TReplaceOutcome MayReplace(const TSearchOutcome& match) const;
  // Runs the body as one operation of kind "Find/Replace", committed when it changed anything.
  template <class Body>
  void AsOneStep(Body body, bool grouped);
  // Around a Find All or Replace All: the progress display when the range is long.
  class TLongPassScope;
  void BeginLongPass();
  void EndLongPass();
  // The search reached the paragraph: moves the progress, and asks now and then whether the
  // user cancelled; true to stop.
  bool StepLongPass(int32_t par);
  // A backward pass reaching the paragraph has passed as many paragraphs as a forward one
  // reaching the paragraph this answers.
  int32_t PassedPar(int32_t par) const { return FRange.Start.Par + FRange.Finish.Par - par; }

  TDoc& FDoc;
  TSearchPattern FFind;
  TSearchPattern FReplace;
  TFindFormat FFindFormat;
  TFindFormat FReplaceFormat;
  uint8_t FOptions = 0;
  std::u16string FError;
  TDocRange FRange{};
  std::vector<TDocRange> FScope;
  std::unique_ptr<TText> FText;
  TLongPassHooks FLongPass;
  bool FLongPassShown = false;
  bool FCancelled = false;
  int32_t FStepPar = 0;   // the paragraph the progress shows
  int32_t FCheckPar = 0;  // where the user was last asked

};

}  // namespace tessarin
