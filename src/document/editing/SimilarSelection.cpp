/*
 * Selects the places in the text that are formatted like the current selection or caret.
 * FindSimilarFormatting asks FindSimilarFormattingRanges for them; that one indexes the searchable
 * text by value with TIndexBuilder, lets TMatcher intersect the range lists of the current values,
 * then trims and normalises what is left. The index is built anew for each search. An empty answer
 * means either no match or nothing beyond what is selected already, and leaves the selection
 * alone.
 */
#include "document/editing/SimilarSelection.h"

#include <algorithm>
#include <string>

#include "document/editing/SimilarFormatting.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

constexpr const char* NothingSimilarText = "The document contains no fragments formatted similarly to the current selection.";

// The special characters the index keeps: section, column, line and page breaks, tabs,
// pictures, the special spaces and dashes.
bool IsIndexedSpecial(uint8_t code) {
  return code == PlainCode::SectionBreak || (code >= PlainCode::ColumnBreak && code <= PlainCode::Picture) ||
         (code >= PlainCode::NoBreakSpace && code <= PlainCode::OptionalHyphen) ||
         (code >= PlainCode::EnSpace && code <= PlainCode::QuarterEmSpace);
}

// The paragraph attributes that get entries: the indents (as a pair), the spacing (with its
// multiple flag) and 4 to 16.
constexpr int32_t IndexedParAttributes[] = {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Between the two paragraphs stand only row-end paragraphs, which do not interrupt a range.
bool OnlyRowEndsBetween(const TDoc& doc, int32_t from, int32_t to) {
  for (int32_t p = from + 1; p < to; ++p)
    if (!IsRowEndPar(doc, p)) return false;
  return true;
}

// Add looks just at the newest range of a list, so pieces have to come in document order. The
// lists are then sorted and without overlaps, as IntersectRangeLists needs them.
class TIndexBuilder {
public:
  explicit TIndexBuilder(TDoc& doc) : FDoc(doc) {}

  void Add(TIndexRanges& ranges, const TDocRange& range) {
    if (!ranges.empty()) {
      TDocRange& last = ranges.back();
      const bool sameStory = FDoc.StoryOfPar(last.Finish.Par) == FDoc.StoryOfPar(range.Start.Par);
      const bool overlaps = last.Finish.Par == range.Start.Par && range.Start.Offset <= last.Finish.Offset;
      // The pieces here include the paragraph mark, so a range carries on into the next paragraph
      // when it reached the full length. In a paragraph 3 of length 20, (3, 0) to (3, 20) followed
      // by (4, 0) to (4, 9) becomes one range from (3, 0) to (4, 9).
      const bool followsMark = range.Start.Offset == 0 && range.Start.Par > last.Finish.Par &&
                               last.Finish.Offset >= FDoc.Par(last.Finish.Par).Length() &&
                               OnlyRowEndsBetween(FDoc, last.Finish.Par, range.Start.Par);
      if (sameStory && (overlaps || followsMark)) {
        if (CompareDocPos(range.Finish, last.Finish) > 0) last.Finish = range.Finish;
        return;
      }
    }
    ranges.push_back(range);
  }

  void IndexPiece(int32_t par, int32_t from, int32_t to) {
    const TPar& paragraph = FDoc.Par(par);
    const TDocRange piece{{par, from}, {par, to}};
    for (int32_t attribute : IndexedParAttributes) {
      const int32_t value = paragraph.Format()[attribute];
      if (value == UndefValue) continue;
      Add(FIndex.Pars[{attribute, ParAttributeKey(attribute, paragraph.Format().Values.data())}], piece);
    }
    IndexCharacters(paragraph, par, from, to);
    const uint8_t* plain = paragraph.Plain().Data();
    for (int32_t offset = from; offset < to && offset < paragraph.Length(); ++offset)
      if (IsIndexedSpecial(plain[offset])) Add(FIndex.Specials[plain[offset]], {{par, offset}, {par, offset + 1}});
  }

  TFormattingIndex Take() { return std::move(FIndex); }

private:
  // Walks the content stream once, keeping the format in force, and adds each run of equally
  // formatted characters inside [from, to) under every value it has.
  void IndexCharacters(const TPar& paragraph, int32_t par, int32_t from, int32_t to) {
    const TMemory& content = paragraph.Content();
    const uint8_t* d = content.Data();
    const int32_t n = content.Count();
    TCharFormat format = DefCharFormat();
    TCharFormat runFormat{};
    int32_t runStart = -1;
    int32_t offset = 0;
    const auto character = [&] {
      if (offset >= from && offset < to) {
        // A run closes at the first character whose format differs, not at the tag, and that same
        // character opens the next run. Characters outside [from, to) are merely counted.
        if (runStart >= 0 && !(runFormat == format)) {
          AddRun(runFormat, par, runStart, offset);
          runStart = -1;
        }
        if (runStart < 0) {
          runStart = offset;
          runFormat = format;
        }
      }
      ++offset;
    };
    for (int32_t i = 0; i < n && offset < to;) {
      if (d[i] == 0) {
        // A zero byte starts a tag; one cut short by the end of the content ends the walk.
        if (i + TagSize > n) break;
        const uint8_t kind = TagKind(d + i);
        if (IsFormatKind(kind)) format[kind] = TagValue(d + i);
        else if (IsCharKind(kind)) character();
        i += TagSize;
        continue;
      }
      const int32_t end = TextRunEnd(d, i, n);
      for (; i < end && offset < to; ++i) character();
      i = end;
    }
    if (runStart >= 0) AddRun(runFormat, par, runStart, std::min(offset, to));
  }

  void AddRun(const TCharFormat& format, int32_t par, int32_t start, int32_t finish) {
    if (finish <= start) return;
    for (int32_t attribute = 0; attribute < CharValue::Count; ++attribute) {
      if (attribute == CharValue::CharStyle || format[attribute] == UndefValue) continue;
      // Fonts are filed under the first entry of their face. The lookup in
      // FindSimilarFormattingRanges reduces the current font in the same way; without that the
      // keys would not meet.
      const int32_t value = attribute == CharValue::Font ? FirstFontOfFace(format[attribute]) : format[attribute];
      Add(FIndex.Chars[{attribute, value}], {{par, start}, {par, finish}});
    }
  }

  TDoc& FDoc;
  TFormattingIndex FIndex;
};

// One range per story the user can search: the header or footer being edited, or the main
// text and the notes that have any.
void WholeText(TDoc& doc, TCompoundFragment& fragment) {
  // Starts from no ranges at all, so that the inserts below make up the whole list.
  fragment.SetCount(0);
  if (TField* area = doc.EditedHeaderFooter()) {
    fragment.Insert(0, area->Range);
    return;
  }
  for (int32_t story : {int32_t(Story::Main), int32_t(Story::Footnotes), int32_t(Story::Endnotes)}) {
    if (doc.StoryCount(story) <= 0) continue;
    const int32_t first = doc.StoryFirstPar(story), last = doc.StoryLastPar(story);
    // Notes whose story is a single empty paragraph are left out; the main text stays in even when
    // it is empty.
    if (story != Story::Main && first == last && doc.Par(first).Length() <= 1) continue;
    fragment.Insert(fragment.Count(), TDocRange{{first, 0}, {last, doc.Par(last).Length()}});
  }
}

std::vector<TDocRange> RangesOf(const TCompoundFragment& fragment) {
  std::vector<TDocRange> ranges;
  for (int32_t r = 0; r < fragment.Count(); ++r) ranges.push_back(fragment.GetRange(r));
  return ranges;
}

bool SameRangeList(const TIndexRanges& a, const TIndexRanges& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!SamePos(a[i].Start, b[i].Start) || !SamePos(a[i].Finish, b[i].Finish)) return false;
  return true;
}

// Looks up the values in order: the first found becomes the result, each further one narrows
// it. A missing first value, or a result narrowed to nothing, finds nothing at all.
class TMatcher {
public:
  template <typename TMap, typename TKey>
  void Match(const TMap& entries, const TKey& key) {
    if (FFailed) return;
    const auto it = entries.find(key);
    const bool first = !FConsidered;
    FConsidered = true;
    // A value without an entry ends the search if it is the first one looked up; a later one is
    // passed over without narrowing the result.
    if (it == entries.end()) {
      FFailed = first;
      return;
    }
    FResult = FHasResult ? IntersectRangeLists(FResult, it->second) : it->second;
    FHasResult = true;
    FFailed = FResult.empty();
  }
  // Also true when nothing was looked up, for example because the current values are all
  // undefined.
  bool Failed() const { return FFailed || !FHasResult; }
  TIndexRanges& Result() { return FResult; }

private:
  TIndexRanges FResult;
  bool FHasResult = false;
  bool FConsidered = false;
  bool FFailed = false;
};

}  // namespace

int64_t ParAttributeKey(int32_t attribute, const int32_t* values) {
  // The first value fills the upper 32 bits and the second, taken as unsigned, the lower ones, so
  // no two pairs share a key: (1, 2) gives 4294967298 and (1, -1) gives 8589934591. Multiplying
  // instead of shifting also suits a negative first value.
  const auto pair = [](int32_t a, int32_t b) { return int64_t(a) * (int64_t(1) << 32) + int64_t(uint32_t(b)); };
  if (attribute == ParValue::LeftIndent) return pair(values[ParValue::LeftIndent], values[ParValue::FirstIndent]);
  if (attribute == ParValue::LineSpacing) return pair(values[ParValue::LineSpacing], values[ParValue::LineSpacingMultiple]);
  return values[attribute];
}

TFormattingIndex IndexFormatting(TDoc& doc, const TCompoundFragment& fragment) {
  TIndexBuilder builder(doc);
  const int32_t lastPar = doc.ParCount() - 1;
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TDocRange& range = fragment.GetRange(r);
    if (range.Start.Par < 0 || range.Start.Par > lastPar) continue;
    for (int32_t p = range.Start.Par; p <= std::min(range.Finish.Par, lastPar); ++p) {
      if (IsRowEndPar(doc, p)) continue;
      const int32_t length = doc.Par(p).Length();
      const int32_t from = p == range.Start.Par ? std::clamp(range.Start.Offset, 0, length) : 0;
      const int32_t to = p == range.Finish.Par ? std::clamp(range.Finish.Offset, 0, length) : length;
      // An empty range, such as a caret, yields no piece and so no entries.
      if (to > from) builder.IndexPiece(p, from, to);
    }
  }
  return builder.Take();
}

// Walks both lists once side by side, which needs each sorted and free of overlaps. In one
// paragraph, 0 to 10 and 20 to 30 against 5 to 25 give 5 to 10 and 20 to 25.
TIndexRanges IntersectRangeLists(const TIndexRanges& a, const TIndexRanges& b) {
  TIndexRanges result;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const TDocPos& start = CompareDocPos(a[i].Start, b[j].Start) >= 0 ? a[i].Start : b[j].Start;
    const TDocPos& finish = CompareDocPos(a[i].Finish, b[j].Finish) <= 0 ? a[i].Finish : b[j].Finish;
    if (CompareDocPos(start, finish) < 0) result.push_back({start, finish});
    // The range that ends first cannot meet anything further on in the other list, so it is the
    // one to leave. On equal ends b moves on; the range left over in a then shares no characters
    // with the next one and the test above skips the pair.
    if (CompareDocPos(a[i].Finish, b[j].Finish) < 0) ++i;
    else ++j;
  }
  return result;
}

TIndexRanges FindSimilarFormattingRanges(TDoc& doc, bool matchCharacter, bool matchParagraph) {
  TCompoundFragment text;
  WholeText(doc, text);
  const TFormattingIndex index = IndexFormatting(doc, text);
  TMatcher matcher;
  if (matchCharacter) {
    const TCharFormat& current = doc.CurCharFormat();
    // The order matters, for the first defined value looked up is the one that must be found.
    // Counting down from below Language leaves Language itself out of the comparison.
    for (int32_t attribute = CharValue::Language - 1; attribute >= 0; --attribute)
      if (current[attribute] != UndefValue)
        matcher.Match(index.Chars, TFormattingIndex::TKey{attribute, attribute == CharValue::Font
                                                                          ? FirstFontOfFace(current[attribute])
                                                                          : current[attribute]});
  }
  if (matchParagraph) {
    const TParFormat& current = doc.CurParFormat();
    for (int32_t attribute = ParValue::Table; attribute >= 0; --attribute) {
      // The skipped halves of the pairs are compared all the same, since ParAttributeKey puts them
      // into the keys of LeftIndent and LineSpacing.
      if (attribute == ParValue::FirstIndent || attribute == ParValue::LineSpacingMultiple || attribute == ParValue::Style ||
          attribute >= ParValue::AutoList || current[attribute] == UndefValue)
        continue;
      matcher.Match(index.Pars, TFormattingIndex::TKey{attribute, ParAttributeKey(attribute, current.Values.data())});
    }
  }
  if (matcher.Failed()) return {};

  // A range that ends at a paragraph's start ends behind the mark before it; one that starts
  // behind a mark starts at the next paragraph.
  TCompoundFragment result;
  result.SetCount(0);
  for (TDocRange range : matcher.Result()) {
    // For example, (3, 0) to (5, 0) becomes (3, 0) to the end of paragraph 4, mark included, so
    // paragraph 5 is no longer touched.
    if (range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par)
      range.Finish = {range.Finish.Par - 1, doc.Par(range.Finish.Par - 1).Length()};
    if (range.Start.Offset >= doc.Par(range.Start.Par).Length() && range.Start.Par < range.Finish.Par)
      range.Start = {range.Start.Par + 1, 0};
    if (CompareDocPos(range.Start, range.Finish) >= 0) continue;
    result.Insert(result.Count(), range);
  }
  if (result.Count() == 0) return {};
  NormalizeFragment(doc, result);
  const TIndexRanges found = RangesOf(result);

  // Holds what is selected now, or what the caret stands for: its whole paragraph in a search by
  // paragraph values alone, otherwise an empty range. Equal lists mean that the search found
  // nothing new.
  TIndexRanges target;
  if (HasSelection(doc)) {
    target = RangesOf(doc.Selection());
  } else if (matchParagraph && !matchCharacter) {
    const int32_t par = doc.Caret().Par;
    target.push_back({{par, 0}, {par, doc.Par(par).Length()}});
  } else {
    target.push_back({doc.Caret(), doc.Caret()});
  }
  if (SameRangeList(found, target)) return {};
  return found;
}

void FindSimilarFormatting(TDoc& doc, bool matchCharacter, bool matchParagraph) {
  const TIndexRanges found = FindSimilarFormattingRanges(doc, matchCharacter, matchParagraph);
  IEditingServices* services = EditingServices();
  if (found.empty()) {
    if (services) services->ShowInformation(NothingSimilarText);
    return;
  }
  TCompoundFragment& selection = doc.Selection();
  // The search has read the old selection and returned its ranges by value, so the selection can
  // now be emptied and refilled in place. The calls after the loop work from the new selection and
  // so have to follow it.
  selection.SetCount(0);
  for (const TDocRange& range : found) selection.Insert(selection.Count(), range);
  doc.FieldIndex().InvalidateSelectionFields();
  UpdateCurrentFormat(doc);
  PlaceCaretAtSelectionStart(doc);
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
  if (services) {
    services->ShowInformation(std::to_string(found.size()) + " similarly formatted fragment(s) found.");
    services->RefreshUI();
  }
}

}  // namespace tessarin
