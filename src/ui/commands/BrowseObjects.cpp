/*
 * Works out where Previous and Next lead from the caret for each kind of object, and moves the
 * caret or the selection there. BrowseDocument drives it: it leaves header/footer editing,
 * refreshes the field index, asks FindBrowseTarget and then acts on the outcome. FindBrowseTarget
 * picks one search by kind; the searches report a TBrowseTarget and leave caret and selection
 * alone. The refresh has to come first, because the field and note searches take their ranges from
 * the index.
 */
#include "ui/commands/BrowseObjects.h"

#include <algorithm>
#include <vector>

#include "document/editing/TFieldIndex.h"
#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

using TOutcome = TBrowseTarget::TOutcome;

// Takes over only paragraph and offset; the other members start at 0, so a page held by the given
// position is dropped. NextPage sets it again afterwards.
TBrowseTarget At(const TDocPos& pos) {
  TBrowseTarget target;
  target.Outcome = TOutcome::Found;
  target.Range = {TDocPos{pos.Par, pos.Offset, 0, 0}, TDocPos{pos.Par, pos.Offset, 0, 0}};
  return target;
}

// Starts from At for the clean start position, then replaces the finish and asks for a selection
// instead of a caret.
TBrowseTarget Selecting(const TDocRange& range) {
  TBrowseTarget target = At(range.Start);
  target.Range.Finish = TDocPos{range.Finish.Par, range.Finish.Offset, 0, 0};
  target.Select = true;
  return target;
}

TBrowseTarget Outcome(TOutcome outcome) {
  TBrowseTarget target;
  target.Outcome = outcome;
  return target;
}

// The one range of the selection; an empty range at the caret without one.
TDocRange CurrentRange(const TDoc& doc) {
  // Only the first range counts. NextField and NextGraphic compare it with each match, to step
  // past what is already selected.
  if (HasSelection(doc) && doc.Selection().Count() > 0) return doc.Selection().GetRange(0);
  return {doc.Caret(), doc.Caret()};
}

// The style value is checked against the list before it is used as an index, so a paragraph with
// an undefined or unknown style is simply no heading.
bool IsHeadingPar(TDoc& doc, int32_t par) {
  const int32_t style = doc.Par(par).Format()[ParValue::Style];
  return style >= 0 && style < doc.Styles().Count() && doc.Styles().Style(style).IsHeading();
}

bool InTable(TDoc& doc, int32_t par) { return doc.Par(par).Format()[ParValue::Table] > 0; }

// The scan starts beside the caret's paragraph, so the heading that holds the caret is never its
// own target. With headings in paragraphs 3 and 8 and the caret in 5, forwards gives 8 and
// backwards 3.
TBrowseTarget NextHeading(TDoc& doc, bool forwards) {
  const TDocRange walk = GetTextAndNotesRange(doc);
  const int32_t caretPar = doc.Caret().Par;
  // Keeps the scan inside the paragraph list when the range's finish lies past the last paragraph.
  const int32_t last = std::min(walk.Finish.Par, doc.ParCount() - 1);
  if (forwards) {
    for (int32_t p = caretPar + 1; p <= last; ++p)
      if (IsHeadingPar(doc, p)) return At({p, 0, 0, 0});
  } else {
    for (int32_t p = caretPar - 1; p >= walk.Start.Par; --p)
      if (IsHeadingPar(doc, p)) return At({p, 0, 0, 0});
  }
  // A miss is loud only when the caret stands in a heading; from other text nothing moves.
  return Outcome(caretPar < doc.ParCount() && IsHeadingPar(doc, caretPar) ? TOutcome::NotFound : TOutcome::Nothing);
}

// Never reports a miss. Backwards goes to the previous section's first paragraph, even from the
// middle of a section; where there is no further section, the target is the start of the caret's
// own paragraph.
TBrowseTarget NextSection(TDoc& doc, bool forwards) {
  // The section lookups below read what this brings up to date.
  doc.UpdateSections();
  const int32_t caretPar = doc.Caret().Par;
  const TDocPos own{caretPar, 0, 0, 0};
  const int32_t mainLast = doc.StoryLastPar(Story::Main);
  // A caret beyond the main text, as in a note, is taken as standing in the main text's last
  // paragraph, and so in that paragraph's section.
  const TSection& section = doc.SectionOfPar(std::min(caretPar, mainLast));
  const int32_t index = section.Index();
  if (!forwards) return At(index > 0 ? TDocPos{doc.Section(index - 1).FirstPar(), 0, 0, 0} : own);
  // The second test keeps index + 1 a valid section number for the lookup below.
  if (section.LastPar() >= mainLast || index + 1 >= doc.SectionCount()) return At(own);
  return At({doc.Section(index + 1).FirstPar(), 0, 0, 0});
}

TBrowseTarget NextTable(TDoc& doc, bool forwards) {
  const TDocRange walk = GetTextAndNotesRange(doc);
  const int32_t first = walk.Start.Par;
  const int32_t last = std::min(walk.Finish.Par, doc.ParCount() - 1);
  const int32_t caretPar = doc.Caret().Par;
  const bool caretInTable = InTable(doc, caretPar);
  // Widened to the whole run of table paragraphs around the caret, so that the search starts
  // outside the table. With a table in paragraphs 10 to 14 and the caret in 12, forwards scans
  // from 15 and backwards from 9.
  int32_t start = caretPar;
  int32_t end = caretPar;
  if (caretInTable) {
    while (start > first && InTable(doc, start - 1)) --start;
    while (end < last && InTable(doc, end + 1)) ++end;
  }
  int32_t found = -1;
  if (forwards) {
    for (int32_t p = end + 1; p <= last && found < 0; ++p)
      if (InTable(doc, p)) found = p;
  } else {
    // Going backwards meets the last paragraph of a table first, so the loop after it walks up to
    // the first: for a table in 3 to 6, found goes from 6 to 3.
    for (int32_t p = start - 1; p >= first && found < 0; --p)
      if (InTable(doc, p)) found = p;
    while (found > first && InTable(doc, found - 1)) --found;
  }
  if (found >= 0) return At({found, 0, 0, 0});
  return Outcome(caretInTable ? TOutcome::NotFound : TOutcome::Nothing);
}

// With the caret in a notes story: the note before or after the one that holds it.
TBrowseTarget NextNoteInStory(TDoc& doc, int32_t story, bool forwards) {
  // The notes are taken in the order ListStoryNotes gives them, and the target is the neighbour of
  // the one holding the caret.
  std::vector<TField*> notes;
  ListStoryNotes(doc, notes, story);
  const TDocPos caret = doc.Caret();
  int32_t current = -1;
  for (size_t i = 0; i < notes.size(); ++i) {
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(*notes[i], range)) continue;
    // Both ends count as inside. On a border shared by two notes the later one in the list wins.
    if (CompareDocPos(range.Start, caret) <= 0 && CompareDocPos(caret, range.Finish) <= 0) current = int32_t(i);
  }
  // With the caret in no listed note, forwards starts at the first and backwards at the last. With
  // three notes and current 1, the targets are 2 and 0. An empty list gives 0 or -1, and both fail
  // the range test below.
  const int32_t target = current < 0 ? (forwards ? 0 : int32_t(notes.size()) - 1) : current + (forwards ? 1 : -1);
  if (target < 0 || target >= int32_t(notes.size())) return Outcome(TOutcome::NotFound);
  TDocRange range;
  if (!doc.FieldIndex().GetFieldRange(*notes[size_t(target)], range)) return Outcome(TOutcome::NotFound);
  // The caret goes to the start of the note's first paragraph, not to the offset where the range
  // begins.
  return At({range.Start.Par, 0, 0, 0});
}

// Decides by class and type alone; whether the field has a usable range is left to NextField.
bool MatchesFieldKind(const TField& field, uint8_t kind) {
  switch (kind) {
    case BrowseKind::Bookmark: return field.Class == FieldClass::Bookmark && !(field.Flags & FieldFlags::Internal);
    case BrowseKind::Footnote:
    case BrowseKind::Endnote:
      // NoteText is tested before its NoteType is read; type 0 is a footnote and 1 an endnote.
      return field.Class == FieldClass::NoteReference && field.NoteText &&
             field.NoteText->NoteType == (kind == BrowseKind::Footnote ? 0 : 1);
    case BrowseKind::Field:
    case BrowseKind::Hyperlink:
      if (field.Class != FieldClass::Field || field.Type == FieldType::IndexEntry || field.Type == FieldType::Symbol)
        return false;
      // Splits the remaining fields in two: a hyperlink matches only the Hyperlink kind, and every
      // other type only the Field kind.
      return (field.Type == FieldTypeCode::Hyperlink) == (kind == BrowseKind::Hyperlink);
    default: return false;
  }
}

// The fields of the kind in the text and the notes, by the place of their start tags; a
// match that is already the selection (for bookmarks: that starts at the caret) is passed over
// and makes the miss a loud one.
TBrowseTarget NextField(TDoc& doc, uint8_t kind, bool forwards) {
  const TDocRange walk = GetTextAndNotesRange(doc);
  const TDocRange current = CurrentRange(doc);
  const TDocPos caret = doc.Caret();
  std::vector<std::pair<TDocRange, TField*>> candidates;
  for (int32_t i = 0; i < doc.FieldCount(); ++i) {
    TField& field = doc.Field(i);
    if (!MatchesFieldKind(field, kind)) continue;
    TDocRange range;
    if (!doc.FieldIndex().GetFieldRange(field, range)) continue;
    // Only the start tag has to lie in the walked range; where the field ends does not matter.
    if (CompareDocPos(range.Start, walk.Start) < 0 || CompareDocPos(range.Start, walk.Finish) > 0) continue;
    const bool before = CompareDocPos(range.Start, caret) < 0;
    // Drops the fields on the wrong side of the caret. A start exactly at the caret is not before
    // it, so it is a candidate forwards but not backwards.
    if (before == forwards) continue;
    candidates.emplace_back(range, &field);
  }
  // The fields come in list order, not text order. Sorting by start, and reversing for backwards,
  // puts the nearest first, so the loop can return the first one that fits.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const auto& a, const auto& b) { return CompareDocPos(a.first.Start, b.first.Start) < 0; });
  if (!forwards) std::reverse(candidates.begin(), candidates.end());
  for (const auto& [range, field] : candidates) {
    if (kind == BrowseKind::Bookmark) {
      // Without this, Next from a bookmark would find the same bookmark again and stay there.
      if (CompareDocPos(range.Start, caret) == 0) continue;
      return At(range.Start);
    }
    const bool empty = CompareDocPos(range.Start, range.Finish) == 0;
    // An empty range leaves nothing to select, so it is skipped, except for note references.
    if (empty && kind != BrowseKind::Footnote && kind != BrowseKind::Endnote) continue;
    if (SameRange(range, current)) continue;
    return Selecting(range);
  }
  return Outcome(TOutcome::NotFound);
}

// Pictures and other embedded objects, character by character from the caret.
TBrowseTarget NextGraphic(TDoc& doc, bool forwards) {
  const TDocRange walk = GetTextAndNotesRange(doc);
  const TDocRange current = CurrentRange(doc);
  const TDocPos caret = doc.Caret();
  // The bounds test lets callers pass an offset at or past the paragraph's end; it just holds no
  // object.
  const auto isObject = [&](int32_t par, int32_t offset) {
    const TMemory& plain = doc.Par(par).Plain();
    if (offset < 0 || offset >= plain.Count()) return false;
    const uint8_t c = plain.Data()[offset];
    return c == PlainCode::Picture || c == PlainCode::Object;
  };
  const int32_t last = std::min(walk.Finish.Par, doc.ParCount() - 1);
  // Fills out only when it returns true. An object takes one character, so the one at offset 7 is
  // selected as 7 to 8; an object already selected that way is passed over.
  const auto consider = [&](int32_t par, int32_t offset, TBrowseTarget& out) {
    if (!isObject(par, offset)) return false;
    const TDocRange range{{par, offset, 0, 0}, {par, offset + 1, 0, 0}};
    if (SameRange(range, current)) return false;
    out = Selecting(range);
    return true;
  };
  TBrowseTarget found;
  if (forwards) {
    // The caret's own paragraph is read from the caret on and later ones from 0, so an object
    // directly after the caret is found.
    for (int32_t p = caret.Par; p <= last; ++p)
      for (int32_t o = p == caret.Par ? caret.Offset : 0; o < doc.Par(p).Length(); ++o)
        if (consider(p, o, found)) return found;
  } else {
    // Reading starts one character before the caret: at offset 5 the first one tested is 4, and at
    // offset 0 the scan goes straight to the paragraph above.
    for (int32_t p = std::min(caret.Par, last); p >= walk.Start.Par; --p)
      for (int32_t o = (p == caret.Par ? caret.Offset : doc.Par(p).Length()) - 1; o >= 0; --o)
        if (consider(p, o, found)) return found;
  }
  return Outcome(TOutcome::NotFound);
}

bool PageIsEmpty(const TDocPos& start) { return start.Par < 0 || start.Par == UndefValue; }

// Goes to the first text line of the neighbouring page. Pagination runs first, because the page
// count and page starts are read from the layout.
TBrowseTarget NextPage(TDoc& doc, bool forwards) {
  ILayoutUpdate* layout = LayoutUpdate();
  if (!layout) return Outcome(TOutcome::Nothing);
  layout->PaginateAll(doc);
  const int32_t pages = doc.PageCount();
  if (pages == 0) return Outcome(TOutcome::Nothing);
  int32_t current = layout->PageOfParagraph(doc, doc.Caret().Par);
  if (current == UndefValue || current < 0) current = 0;
  // A paragraph can run over several pages, so the page found from the paragraph is only a first
  // value. Locating a copy of the caret refines it and leaves the document's caret untouched.
  TDocPos caret = doc.Caret();
  layout->LocatePosition(doc, caret);
  if (caret.Page >= 0 && caret.Page < pages) current = caret.Page;
  const int32_t step = forwards ? 1 : -1;
  // At either end the target stays the current page: with 5 pages and current 4, forwards gives 4
  // again, and the caret goes to that page's start.
  int32_t target = std::clamp(current + step, 0, pages - 1);
  TDocPos start = layout->FirstTextLineStart(doc, target);
  // A page without a text line is passed over once: from page 2 with page 3 empty, the target
  // becomes 4. If that is empty too, the miss is quiet.
  if (PageIsEmpty(start) && target + step >= 0 && target + step < pages) {
    target += step;
    start = layout->FirstTextLineStart(doc, target);
  }
  if (PageIsEmpty(start)) return Outcome(TOutcome::Nothing);
  TBrowseTarget found = At(start);
  // At has cleared the page, so the one reached is written back.
  found.Range.Start.Page = found.Range.Finish.Page = target;
  return found;
}

}  // namespace

TBrowseTarget FindBrowseTarget(TDoc& doc, uint8_t kind, bool forwards) {
  // The searches read the caret's paragraph, so a document without paragraphs is answered before
  // any of them runs.
  if (doc.ParCount() == 0) return Outcome(TOutcome::Nothing);
  const int32_t story = doc.StoryOfPar(doc.Caret().Par);
  switch (kind) {
    case BrowseKind::Heading: return NextHeading(doc, forwards);
    case BrowseKind::Section: return NextSection(doc, forwards);
    case BrowseKind::Page: return NextPage(doc, forwards);
    case BrowseKind::Table: return NextTable(doc, forwards);
    case BrowseKind::Graphic: return NextGraphic(doc, forwards);
    case BrowseKind::Footnote:
      // Inside the footnotes the steps go from note to note; elsewhere they go from reference to
      // reference.
      if (story == Story::Footnotes) return NextNoteInStory(doc, story, forwards);
      return NextField(doc, kind, forwards);
    case BrowseKind::Endnote:
      if (story == Story::Endnotes) return NextNoteInStory(doc, story, forwards);
      return NextField(doc, kind, forwards);
    case BrowseKind::Field:
    case BrowseKind::Hyperlink:
    case BrowseKind::Bookmark: return NextField(doc, kind, forwards);
    default: return Outcome(TOutcome::Nothing);
  }
}

bool BrowseDocument(TDoc& doc, uint8_t kind, bool forwards, bool extend) {
  if (doc.EditedHeaderFooter()) doc.ToggleHeaderFooterMode(nullptr, UndefValue, nullptr);
  doc.FieldIndex().Refresh();
  const TBrowseTarget target = FindBrowseTarget(doc, kind, forwards);
  const bool windowed = doc.Window() != nullptr;
  if (target.Outcome == TOutcome::Found) {
    const TDocRange& range = target.Range;
    if (target.Select) {
      // The finish offset is passed before the finish paragraph, the reverse of the start.
      SetSelection(doc, range.Start.Par, range.Start.Offset, 0, range.Finish.Offset, range.Finish.Par);
    } else if (extend && kind == BrowseKind::Page) {
      // Extending keeps the anchor and moves only the other end, so repeated page steps grow or
      // shrink one selection.
      SetSelection(doc, doc.Anchor().Par, doc.Anchor().Offset, 0, range.Start.Offset, range.Start.Par);
    } else if (windowed) {
      doc.SetCaretAt(range.Start.Par, range.Start.Offset, CaretFlag::CollapseSelection, 0x7FFFFFFF);
    } else {
      // Without a window the selection is cleared and the caret written directly, with no
      // scrolling or repainting.
      ClearSelection(doc, SelectFlag::NoRefresh);
      doc.Caret() = range.Start;
    }
    if (windowed) {
      doc.ScrollToCaret(forwards ? ScrollMode::RoomBelow : ScrollMode::RoomAbove);
      doc.Repaint();
    }
    return true;
  }
  // Only the loud miss brings the caret back into view, and only when it is off screen; Nothing
  // leaves the view alone.
  if (target.Outcome == TOutcome::NotFound && windowed && !doc.IsCaretVisible()) {
    if (kind == BrowseKind::Bookmark) ClearSelection(doc, 0);
    doc.ScrollToCaret(ScrollMode::NearTop);
    doc.Repaint();
  }
  return false;
}

}  // namespace tessarin
