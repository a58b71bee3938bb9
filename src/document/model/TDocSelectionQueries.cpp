// Changes of the selection as a whole, the queries commands ask of it, the story ranges and
// the repainting of what a selection change touches.
#include <algorithm>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocSelection.h"
#include "foundation/Errors.h"
#include "foundation/TStyle.h"

namespace tessarin {

namespace {

// Held as a bare pointer that nothing here deletes, so the installed object must outlive its
// installation.
ITypingModes* InstalledModes = nullptr;

int32_t SelectionParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// Gives 0 for an offset outside the plain text, so callers may probe an offset without testing it
// first; the paragraph number itself must be valid.
uint8_t SelectionPlainAt(const TDoc& doc, int32_t par, int32_t offset) {
  const TMemory& plain = doc.Par(par).Plain();
  return offset >= 0 && offset < plain.Count() ? plain.Data()[offset] : 0;
}

bool IsSelectionObjectCode(uint8_t code) { return code == PlainCode::Picture || code == PlainCode::Object; }

TDocRange StoryRange(const TDoc& doc, int32_t first, int32_t last) {
  TDocRange range;
  MakeDocRange(first, 0, last, SelectionParLength(doc, last), range);
  return range;
}

TDocPos BehindMark(const TDoc& doc, int32_t par) { return TDocPos{par, SelectionParLength(doc, par), 0, 0}; }

// Ranges as the selection holds them; nothing when only a caret stands.
std::vector<TDocRange> SelectedRanges(const TDoc& doc) {
  std::vector<TDocRange> ranges;
  if (!HasSelection(doc)) return ranges;
  for (int32_t r = 0; r < doc.Selection().Count(); ++r) ranges.push_back(doc.Selection().GetRange(r));
  return ranges;
}

// An empty list ends in Clear rather than in a count of 0, because a cleared fragment still has a
// range 0, which code such as GetStoryRanges accesses.
void StoreRanges(TCompoundFragment& fragment, const std::vector<TDocRange>& ranges) {
  fragment.SetCount(int32_t(ranges.size()));
  for (size_t r = 0; r < ranges.size(); ++r) fragment.GetRange(int32_t(r)) = ranges[r];
  if (ranges.empty()) fragment.Clear();
}

// A single empty range stands for an empty fragment; it is dropped first, or it would stay in
// front of the real ranges.
void AppendRange(TCompoundFragment& fragment, const TDocRange& range) {
  if (fragment.IsSingleEmpty()) fragment.SetCount(0);
  fragment.Insert(fragment.Count(), range);
}

}  // namespace

ITypingModes* TypingModes() { return InstalledModes; }
void SetTypingModes(ITypingModes* modes) { InstalledModes = modes; }

// Collects the parts of range outside the fragment, whose ranges must be in document order and lie
// inside range. With paragraphs 0 to 2 of length 10 and a fragment from (0,4) to (1,3), the gaps
// run from (0,0) to (0,4) and from (1,3) to (2,10).
void ComplementFragments(TDoc& doc, TCompoundFragment& fragment, const TDocRange& range) {
  std::vector<TDocRange> gaps;
  TDocPos from = range.Start;
  const bool none = fragment.IsSingleEmpty();
  for (int32_t r = 0; !none && r < fragment.Count(); ++r) {
    gaps.push_back(TDocRange{from, fragment.GetRange(r).Start});
    from = fragment.GetRange(r).Finish;
  }
  gaps.push_back(TDocRange{from, range.Finish});
  for (TDocRange& gap : gaps) {
    gap.Start.Line = gap.Finish.Line = 0;
    // A selected range that ended behind a paragraph's mark would leave the gap starting there;
    // with length 10, (1,10) becomes (2,0), where the unselected text begins.
    if (gap.Start.Par < range.Finish.Par && gap.Start.Par < doc.ParCount() &&
        gap.Start.Offset >= SelectionParLength(doc, gap.Start.Par))
      MakeDocPos(gap.Start.Par + 1, 0, gap.Start);
    if (gap.Finish.Offset == 0 && gap.Finish.Par > range.Start.Par) gap.Finish = BehindMark(doc, gap.Finish.Par - 1);
    // Moving both ends can make them cross: between ranges ending at (1,10) and starting at (2,0)
    // the gap becomes (2,0) to (1,10). It is collapsed to an empty one and dropped below.
    if (CompareDocPos(gap.Finish, gap.Start) < 0) gap.Finish = gap.Start;
  }
  // Runs backwards so that an erase does not shift the entries still to be looked at. One gap
  // stays even when empty, and InvertSelection tests for it to notice that nothing is left.
  for (size_t g = gaps.size(); g-- > 0 && gaps.size() > 1;)
    if (IsEmptyRange(gaps[g])) gaps.erase(gaps.begin() + std::ptrdiff_t(g));
  StoreRanges(fragment, gaps);
}

void InvertSelection(TDoc& doc) {
  TCompoundFragment& selection = doc.Selection();
  ComplementFragments(doc, selection, GetCurrentStoryRange(doc));
  // The complement of a fully selected story is one empty range, which is turned into no selection
  // at all.
  if (selection.Count() == 1 && IsEmptyRange(selection.GetRange(0))) selection.Clear();
  doc.FieldIndex().InvalidateSelectionFields();
  UpdateCurrentFormat(doc);
  if (IEditingServices* services = EditingServices()) services->RefreshUI();
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->RepaintAll(doc);
}

// Walks each range from its last paragraph to its first and cuts at table cells: what lies behind
// a cell and what lies in it become ranges of their own, and the range shrinks to what stands
// before. A range from (2,3) to (6,4) around a cell that is paragraph 4 with length 8 gives (5,0)
// to (6,4), (4,0) to (4,8) and (2,3) to the end of paragraph 3.
void SplitRangesAtCells(TDoc& doc, TCompoundFragment& fragment) {
  if (fragment.IsSingleEmpty()) return;
  std::vector<TDocRange> ranges;
  for (int32_t r = 0; r < fragment.Count(); ++r) ranges.push_back(fragment.GetRange(r));
  std::vector<TDocRange> added;
  for (TDocRange& range : ranges) {
    int32_t par = std::min(range.Finish.Par, doc.ParCount() - 1);
    while (par >= range.Start.Par && !IsEmptyRange(range)) {
      if (!IsTablePar(doc, par)) {
        --par;
        continue;
      }
      TDocRange cell;
      GetCellRange(doc, par, cell);
      const int startOrder = CompareDocPos(cell.Start, range.Start);
      // A cell that begins together with the range needs a cut only if the range runs on past it;
      // a range that lies within such a cell stays whole.
      if (startOrder > 0 || (startOrder == 0 && CompareDocPos(cell.Finish, range.Finish) < 0)) {
        if (cell.Finish.Par + 1 < doc.ParCount()) {
          // With neighbouring cells in paragraphs 4 and 5, cutting 5 leaves the range ending in
          // paragraph 4. Cutting 4 then finds (5,0) behind that end and adds nothing twice.
          const TDocRange behind{TDocPos{cell.Finish.Par + 1, 0, 0, 0}, range.Finish};
          if (CompareDocPos(behind.Start, behind.Finish) < 0) added.push_back(behind);
        }
        TDocRange part{cell.Start, CompareDocPos(range.Finish, cell.Finish) < 0 ? range.Finish : cell.Finish};
        if (!IsEmptyRange(part)) added.push_back(part);
        if (cell.Start.Par > range.Start.Par) {
          range.Finish = BehindMark(doc, cell.Start.Par - 1);
        } else {
          range.Finish = range.Start;
        }
      }
      par = cell.Start.Par - 1;
    }
  }
  std::vector<TDocRange> all;
  for (const TDocRange& range : ranges)
    if (!IsEmptyRange(range)) all.push_back(range);
  all.insert(all.end(), added.begin(), added.end());
  StoreRanges(fragment, all);
  fragment.Normalize();
}

void KeepSelectionForMultiSelect(TDoc& doc) {
  TCompoundFragment& base = doc.Fragment(0);
  base.Assign(doc.Selection());
  SplitRangesAtCells(doc, base);
}

void PlaceCaretAtSelectionStart(TDoc& doc) {
  TDocPos start = doc.Selection().GetRange(0).Start;
  start.Line = 0x7FFFFFFF;
  doc.Anchor() = start;
  doc.Caret() = start;
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->SetCaretAt(doc, start);
}

// An anchor strictly inside a range moves to the nearer end, one on an edge stays, and one outside
// all ranges goes to the start of the first. For offsets 2 to 10, an anchor at 7 is 5 from the
// start and 3 from the end and moves to 10; at 6 the distances tie and it moves to 2.
void SnapAnchorToSelection(TDoc& doc) {
  if (!HasSelection(doc)) return;
  TDocPos& anchor = doc.Anchor();
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange& range = selection.GetRange(r);
    if (CompareDocPos(range.Start, anchor) >= 0 || CompareDocPos(anchor, range.Finish) >= 0) continue;
    int64_t toStart = 0, toEnd = 0;
    if (range.Start.Par == range.Finish.Par) {
      toStart = anchor.Offset - range.Start.Offset;
      toEnd = range.Finish.Offset - anchor.Offset;
    } else {
      // Across paragraphs the distance is counted in whole paragraphs and offsets are ignored: in
      // a range over paragraphs 1 to 4, an anchor in 3 goes to the end.
      toStart = anchor.Par - range.Start.Par;
      toEnd = range.Finish.Par - anchor.Par;
    }
    anchor = toEnd < toStart ? range.Finish : range.Start;
    return;
  }
  for (int32_t r = 0; r < selection.Count(); ++r)
    if (PosInRangeIncl(anchor, selection.GetRange(r))) return;
  anchor = selection.GetRange(0).Start;
}

bool FragmentsEqual(TDoc& doc, const TCompoundFragment& a, const TCompoundFragment& b) {
  TFragmentPtr first = NewCompoundFragment();
  TFragmentPtr second = NewCompoundFragment();
  first->Assign(a);
  second->Assign(b);
  NormalizeFragment(doc, *first);
  NormalizeFragment(doc, *second);
  return first->SameRanges(*second);
}

TFragmentPtr GetSelectionFragment(const TDoc& doc) {
  TFragmentPtr fragment = NewCompoundFragment();
  if (HasSelection(doc)) {
    fragment->Assign(doc.Selection());
  } else {
    // Without a selection the result is an empty range at the start of the caret's paragraph, not
    // at the caret, which is enough for paragraph questions such as FragmentHasHeading.
    const int32_t par = doc.Caret().Par;
    fragment->SetRange(par, 0, par, 0);
  }
  return fragment;
}

int32_t GetSelectionStartPar(const TDoc& doc) {
  return HasSelection(doc) ? doc.Selection().GetRange(0).Start.Par : doc.Caret().Par;
}

// The plain text only tells that a picture or object stands at the offset. The object itself comes
// from the tag in the content, which has its own stream positions, so the offset is translated
// first. Null comes back when a check on the way fails.
IObjectCharacter* GetObjectAt(const TDoc& doc, const TDocPos& pos) {
  if (pos.Par < 0 || pos.Par >= doc.ParCount() || !IsSelectionObjectCode(SelectionPlainAt(doc, pos.Par, pos.Offset))) return nullptr;
  const TMemory& content = doc.Par(pos.Par).Content();
  const int32_t at = CharStreamPos(content, pos.Offset);
  if (at + TagSize > content.Count() || content.Data()[at] != 0) return nullptr;
  const uint8_t kind = TagKind(content.Data() + at);
  if (kind != TagKinds::Picture && kind != TagKinds::Object) return nullptr;
  return TagObject<IObjectCharacter>(TagValue(content.Data() + at));
}

bool IsObjectRange(const TDoc& doc, const TDocRange& range) {
  return range.Start.Par == range.Finish.Par && range.Finish.Offset == range.Start.Offset + 1 &&
         range.Start.Par < doc.ParCount() && IsSelectionObjectCode(SelectionPlainAt(doc, range.Start.Par, range.Start.Offset));
}

bool IsObjectSelected(const TDoc& doc) {
  return HasSingleSelection(doc) && IsObjectRange(doc, doc.Selection().GetRange(0));
}

int32_t GetSelectedObjects(TDoc& doc, std::vector<IObjectCharacter*>* list, TCompoundFragment* ranges,
                           int32_t flags) {
  if (!HasSelection(doc)) return 0;
  if (list) list->clear();
  // The paragraph flags let paragraphs without the wanted kinds be skipped without reading their
  // characters; with neither kind asked for, wanted stays 0 and nothing is counted.
  uint16_t wanted = 0;
  if (flags & SelectedObjects::Objects) wanted |= ParFlag::HasObjects;
  if (flags & SelectedObjects::HorizontalLines) wanted |= ParFlag::HasHorizontalLine;
  int32_t count = 0;
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t r = 0; r < selection.Count(); ++r) {
    const TDocRange range = selection.GetRange(r);
    const int32_t lastPar = std::min(range.Finish.Par, doc.ParCount() - 1);
    for (int32_t p = range.Start.Par; p <= lastPar; ++p) {
      if (!(doc.Par(p).Flags() & wanted)) continue;
      const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
      const int32_t to = p == range.Finish.Par ? range.Finish.Offset : SelectionParLength(doc, p);
      for (int32_t o = from; o < to; ++o) {
        IObjectCharacter* object = GetObjectAt(doc, TDocPos{p, o, 0, 0});
        if (!object) continue;
        const bool line = object->IsHorizontalLine();
        if (line ? !(flags & SelectedObjects::HorizontalLines) : !(flags & SelectedObjects::Objects)) continue;
        ++count;
        if (auto* docObject = dynamic_cast<TDocObject*>(object)) docObject->SetParIndex(p);
        if (list) list->push_back(object);
        if (ranges) AppendRange(*ranges, TDocRange{TDocPos{p, o, 0, 0}, TDocPos{p, o + 1, 0, 0}});
      }
    }
  }
  return count;
}

// A range counts by its start paragraph alone, so one that begins elsewhere and runs into the
// notes does not. The document needs at least one paragraph, since std::clamp is undefined when
// the upper bound is below the lower.
bool IsInNotes(const TDoc& doc) {
  const auto inNotes = [&](int32_t par) {
    const int32_t story = doc.StoryOfPar(std::clamp(par, 0, doc.ParCount() - 1));
    return story == Story::Footnotes || story == Story::Endnotes;
  };
  if (!HasSelection(doc)) return inNotes(doc.Caret().Par);
  for (const TDocRange& range : SelectedRanges(doc))
    if (inNotes(range.Start.Par)) return true;
  return false;
}

bool IsNoteEndAt(TDoc& doc, const TDocPos& pos) {
  if (doc.StoryCount(Story::Footnotes) == 0 && doc.StoryCount(Story::Endnotes) == 0) return false;
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return false;
  TField* note = doc.FieldIndex().FindFieldAt(pos, nullptr, {}, AnyFieldType, FieldClass::NoteText);
  if (!note) return false;
  TDocPos end = note->Range.Finish;
  // A note that fills paragraph 7 of length 12 and ends at (8,0) gets the end (7,12), so the
  // position of its last character, (7,11), answers true.
  if (end.Offset == 0 && end.Par > 0) end = BehindMark(doc, end.Par - 1);
  return end.Par == pos.Par && end.Offset == pos.Offset + 1;
}

void ListStoryNotes(TDoc& doc, std::vector<TField*>& list, int32_t story) {
  list.clear();
  if (doc.StoryCount(story) == 0) return;
  const int32_t last = doc.StoryLastPar(story);
  for (int32_t par = doc.StoryFirstPar(story); par <= last;) {
    TField* note = doc.FieldIndex().FindFieldAt(TDocPos{par, 0, 0, 0}, nullptr, {}, AnyFieldType, FieldClass::NoteText);
    if (!note) {
      ++par;
      continue;
    }
    list.push_back(note);
    const TDocPos end = note->Range.Finish;
    // A note that ends at offset 0 holds nothing of that paragraph, so the search goes on there:
    // ends of (7,0) and (6,9) both lead to paragraph 7. Taking at least par + 1 keeps the loop
    // moving whatever range a note has.
    par = std::max(end.Offset == 0 ? end.Par : end.Par + 1, par + 1);
  }
}

bool FragmentHasHeading(const TDoc& doc, const TCompoundFragment& fragment) {
  for (int32_t r = 0; r < fragment.Count(); ++r) {
    const TDocRange& range = fragment.GetRange(r);
    const int32_t lastPar = std::min(range.Finish.Par, doc.ParCount() - 1);
    for (int32_t p = range.Start.Par; p <= lastPar; ++p) {
      const int32_t style = doc.Par(p).Format()[ParValue::Style];
      if (style >= 0 && style < doc.Styles().Count() && doc.Styles().Style(style).IsHeading()) return true;
    }
  }
  return false;
}

bool SelectionHasHeading(const TDoc& doc) { return FragmentHasHeading(doc, *GetSelectionFragment(doc)); }

// Passes over fields and bookmarks that lie in one paragraph, and those that reach beyond the
// range's paragraphs on both sides. For a range in paragraphs 3 to 4, a field over 2 to 6 is
// ignored, while fields over 3 to 6 or 1 to 4 count if they overlap.
bool RangeTouchesField(TDoc& doc, const TDocRange& range) {
  for (TField* field : doc.FieldIndex().FieldList()) {
    if (field->Class != FieldClass::Field && field->Class != FieldClass::Bookmark) continue;
    const TDocRange& f = field->Range;
    if (f.Start.Par == f.Finish.Par) continue;
    const bool overlaps = IsEmptyRange(range)
                              ? PosInRange(range.Start, f)
                              : CompareDocPos(f.Start, range.Finish) < 0 && CompareDocPos(range.Start, f.Finish) < 0;
    if (overlaps && (f.Start.Par >= range.Start.Par || f.Finish.Par <= range.Finish.Par)) return true;
  }
  return false;
}

bool AreWholeWordRanges(const TDoc& doc, const TCompoundFragment& fragment) {
  for (int32_t r = 0; r < fragment.Count(); ++r)
    if (!IsWholeWordRange(doc, fragment.GetRange(r))) return false;
  return true;
}

bool RangeHasSpecialChars(const TDoc& doc, const TDocRange& range) {
  const int32_t lastPar = std::min(range.Finish.Par, doc.ParCount() - 1);
  for (int32_t p = range.Start.Par; p <= lastPar; ++p) {
    const int32_t from = p == range.Start.Par ? range.Start.Offset : 0;
    const int32_t to = p == range.Finish.Par ? range.Finish.Offset : SelectionParLength(doc, p);
    // Offsets past the text must be left out, because SelectionPlainAt answers 0 for them and 0
    // would count as a special character.
    for (int32_t o = std::max(from, 0); o < std::min(to, SelectionParLength(doc, p)); ++o)
      if (SelectionPlainAt(doc, p, o) < 32) return true;
  }
  return false;
}

// Throws without a layout, where the repaint calls just do nothing. Without a selection there are
// no ranges to test and the result is true.
bool IsSelectionOffScreen(TDoc& doc) {
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) throw TNotAvailable("layout");
  layout->PaginateAll(doc);
  for (const TDocRange& range : SelectedRanges(doc))
    if (layout->IsRangeVisible(doc, range)) return false;
  return true;
}

TDocRange GetMainStoryRange(const TDoc& doc) { return StoryRange(doc, 0, doc.StoryLastPar(Story::Main)); }

TDocRange GetAllStoriesRange(const TDoc& doc) { return StoryRange(doc, 0, doc.ParCount() - 1); }

TDocRange GetHeaderFooterRange(const TDoc& doc) {
  const TField* area = doc.EditedHeaderFooter();
  return area ? area->Range : NullRange;
}

// The stories stand back to back in the paragraph array, so one range from paragraph 0 covers the
// main text and the notes behind it.
TDocRange GetTextAndNotesRange(const TDoc& doc) {
  if (const TField* area = doc.EditedHeaderFooter()) return area->Range;
  return StoryRange(doc, 0, doc.StoryLastPar(Story::Endnotes));
}

void GetStoryRanges(const TDoc& doc, TCompoundFragment& fragment) {
  fragment.Clear();
  if (const TField* area = doc.EditedHeaderFooter()) {
    fragment.GetRange(0) = area->Range;
    return;
  }
  for (const int32_t story : {Story::Main, Story::Footnotes, Story::Endnotes})
    if (doc.StoryCount(story) > 0)
      AppendRange(fragment, StoryRange(doc, doc.StoryFirstPar(story), doc.StoryLastPar(story)));
}

void RepaintFragment(TDoc& doc, const TDocRange* range, const TCompoundFragment* fragment) {
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) return;
  std::vector<TDocRange> ranges;
  if (range) {
    ranges.push_back(*range);
  } else if (fragment) {
    for (int32_t r = 0; r < fragment->Count(); ++r) ranges.push_back(fragment->GetRange(r));
  }
  if (ranges.empty()) return;
  // Cell and row marks are drawn with the table's grid, which spans more than their lines.
  bool whole = false;
  {
    for (const TDocRange& r : ranges) {
      const int32_t lastPar = std::min(r.Finish.Par, doc.ParCount() - 1);
      for (int32_t p = std::max(r.Start.Par, 0); p <= lastPar && !whole; ++p) {
        const int32_t mark = SelectionParLength(doc, p) - 1;
        // The mark is the paragraph's last character. With length 6 it is at 5, so a range that
        // finishes at 5 leaves it out and one that finishes at 6 holds it.
        const bool holdsMark =
            (p > r.Start.Par || r.Start.Offset <= mark) && (p < r.Finish.Par || r.Finish.Offset > mark);
        const uint8_t end = ParEndCode(doc, p);
        whole = holdsMark && (end == PlainCode::CellEnd || end == PlainCode::RowEnd);
      }
    }
  }
  if (!whole && doc.View().IsSpotlightShown())
    whole = layout->SpotlightRangeChanged(doc) || doc.HasState(SelectionState::SpotlightRepaint);
  if (whole) {
    layout->RepaintAll(doc);
    return;
  }
  for (const TDocRange& r : ranges) layout->RepaintRange(doc, r);
}

// Repaints only where the old and new outer ranges differ: when the end moves from offset 10 to
// 15, that is 10 to 15. Equal outer ranges paint nothing.
void RepaintSelectionChange(TDoc& doc, const TDocRange& oldOuter) {
  TDocRange outer;
  doc.Selection().GetOuterRange(outer);
  TDocRange first, second;
  const int count = XorRanges(outer, oldOuter, first, second);
  if (count == 1) {
    RepaintFragment(doc, &first, nullptr);
  } else if (count == 2) {
    TFragmentPtr both = NewCompoundFragment();
    StoreRanges(*both, {first, second});
    RepaintFragment(doc, nullptr, both.get());
  }
}

void ApplyMouseModeToTypingFormat(TDoc& doc) {
  ITypingModes* modes = TypingModes();
  if (!modes) return;
  TCharFormat& typing = doc.TypingFormats().Typing;
  switch (modes->MouseMode()) {
    case MouseMode::FormatBrush: {
      const TCharFormat brush = modes->FormatBrushFormat();
      // Values the brush leaves undefined keep what the typing format had; the input language is
      // applied after this copy and so works on the merged format.
      for (int32_t v = 0; v < CharValue::Count; ++v)
        if (brush[v] != UndefValue) typing[v] = brush[v];
      ApplyInputLanguage(doc, typing);
      break;
    }
    case MouseMode::Highlight: typing[CharValue::Highlight] = modes->ModeColor(); break;
    case MouseMode::FontColor: typing[CharValue::FontColor] = modes->ModeColor(); break;
    default: break;
  }
}

}  // namespace tessarin
