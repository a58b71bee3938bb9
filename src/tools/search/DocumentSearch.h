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

struct TReplaceAllOutcome {
  int32_t Count = 0;
  bool TooComplex = false;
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
  const TDocRange& Range() const { return FRange; }
  uint8_t Options() const { return FOptions; }

  // From the position in the options' direction to the range's end (or start); the first
  // match whose selected part is not empty.
  TSearchOutcome SearchFrom(TDocPos start);
  // Every match from the range's start, at most limit of them.
  std::vector<TDocRange> FindAll(int32_t limit, bool& tooComplex);
  // Replaces the selected part of a match inside the open operation; answers the range the
  // new text occupies.
  TDocRange ReplaceMatch(const TSearchOutcome& match);
  // "Replace" on a selection: only when the search from the selection's start finds exactly
  // the selection is it replaced, as one undoable step; result is the new text's range.
  bool ReplaceSelection(const TDocRange& selection, TDocRange& result);
  // Replaces every match in the range as one undoable step of kind "Find/Replace"; nothing is
  // recorded when nothing matched.
  TReplaceAllOutcome ReplaceAll();
  // The text the Replace pattern gives for a match, specials as the characters the text
  // insertion reads back (paragraph mark 13, tab 9, ...).
  std::u16string ReplacementText(const TSearchOutcome& match) const;

  // The text of the clipboard for "^c"; without it "^c" gives nothing.
  std::function<std::u16string()> ClipboardText;

private:
  class TText;
  bool MayReplace(const TSearchOutcome& match) const;
  // Runs the body as one operation of kind "Find/Replace", committed when it changed anything.
  template <class Body>
  void AsOneStep(Body body);

  TDoc& FDoc;
  TSearchPattern FFind;
  TSearchPattern FReplace;
  TFindFormat FFindFormat;
  TFindFormat FReplaceFormat;
  uint8_t FOptions = 0;
  std::u16string FError;
  TDocRange FRange{};
  std::unique_ptr<TText> FText;
};

}  // namespace tessarin
