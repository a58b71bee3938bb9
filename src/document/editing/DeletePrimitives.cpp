// Deletion of ranges, with the refusals that keep tables and stories whole, and the nested
// deletions of note texts and of the header and footer areas of removed sections.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TSection.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Length counts the paragraph's end mark, so Length - 1 is the offset just in front of the mark
// and Length the one behind it.
int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

bool IsLastOfCell(const TDoc& doc, int32_t par) { return ParEndCode(doc, par) == PlainCode::CellEnd; }

// Both being table paragraphs is not enough, as they may lie in different tables; b has to fall
// within the paragraphs of a's table.
bool SameTable(TDoc& doc, int32_t a, int32_t b) {
  if (!IsTablePar(doc, a) || !IsTablePar(doc, b)) return false;
  TDocRange table;
  GetTableRange(doc, a, table);
  return b >= table.Start.Par && b <= table.Finish.Par;
}

// Empties each whole cell of the range, last first, keeping its cell-end mark.
bool EmptyWholeCells(TDoc& doc, const TDocPos& start, const TDocPos& end, int32_t flags, TCompoundFragment* repairs) {
  bool deleted = false;
  int32_t par = std::min(end.Par, doc.ParCount() - 1);
  while (par >= start.Par) {
    // The step to the next cell uses bounds read before the deletion. They stay right because a
    // deletion inside a cell leaves its start and the paragraphs above in place: with a cell in
    // paragraphs 4 to 6, the loop goes on at 3.
    TDocRange cell;
    GetCellRange(doc, par, cell);
    const int32_t lastPar = cell.Finish.Par;
    const TDocPos contentEnd{lastPar, std::max(ParLength(doc, lastPar) - 1, 0), 0, 0};
    // Row-end paragraphs and cells holding only their mark are passed over. DeleteRange stands
    // first in the "or", so it runs even when an earlier cell has already set the result.
    if (!IsRowEndPar(doc, par) && CompareDocPos(cell.Start, contentEnd) < 0)
      deleted = DeleteRange(doc, cell.Start, contentEnd, flags, repairs) || deleted;
    par = cell.Start.Par - 1;
  }
  return deleted;
}

bool IsFirstParOfSection(TDoc& doc, int32_t par) {
  doc.UpdateSections();
  return doc.SectionOfPar(par).FirstPar() == par;
}

}  // namespace

// Deletes every range of the fragment or, when that is null, the one range from start to end; with
// a fragment, start and end are not read. The tables the deletions touched are collected on the
// way and normalized once at the end.
bool DeleteFragments(TDoc& doc, const TCompoundFragment* fragment, const TDocPos& start, int32_t flags,
                     const TDocPos& end) {
  // DeleteRange appends the tables it touched here, so the list starts with no range at all.
  TFragmentPtr repairs = NewCompoundFragment();
  repairs->SetCount(0);
  bool deleted = false;
  {
    TPushedState running(doc.State(), PrimitiveState::DeleteRuns);
    if (fragment) {
      // Normalizing changes the ranges, and the caller's fragment has to stay as it is.
      TFragmentPtr copy = NewCompoundFragment();
      copy->Assign(*fragment);
      copy->Normalize();
      // Last range first, so that a deletion does not shift the positions of the ranges still to
      // come.
      for (int32_t r = copy->Count() - 1; r >= 0; --r) {
        TDocRange range = copy->GetRange(r);
        // After a deletion the caret marks where text was taken out. A range reaching past it is
        // cut back to it: with the caret at (3,5), a range from (3,2) to (3,9) ends at (3,5).
        if (deleted) {
          if (CompareDocPos(doc.Caret(), range.Start) < 0) range.Start = doc.Caret();
          if (CompareDocPos(doc.Caret(), range.Finish) < 0) range.Finish = doc.Caret();
        }
        if (IsEmptyRange(range)) continue;
        // A fresh copy for each range, so that the choice made for one does not carry over to the
        // next.
        int32_t rangeFlags = flags;
        // With this flag the range itself decides: SmartSpacing is set for whole words and taken
        // out otherwise, even when the caller had passed it.
        if (flags & DeleteFlag::WholeWordSpacing) {
          if (IsWholeWordRange(doc, range)) {
            rangeFlags |= DeleteFlag::SmartSpacing;
          } else {
            rangeFlags &= ~DeleteFlag::SmartSpacing;
          }
        }
        deleted = DeleteRange(doc, range.Start, range.Finish, rangeFlags, repairs.get()) || deleted;
      }
    } else {
      int32_t rangeFlags = flags;
      if (flags & DeleteFlag::WholeWordSpacing) {
        if (IsWholeWordRange(doc, TDocRange{start, end})) {
          rangeFlags |= DeleteFlag::SmartSpacing;
        } else {
          rangeFlags &= ~DeleteFlag::SmartSpacing;
        }
      }
      deleted = DeleteRange(doc, start, end, rangeFlags, repairs.get());
    }
  }
  // The list may be out of date by now, since a later deletion can have removed a table noted
  // earlier; so the paragraph is checked for existing and for still being in a table.
  for (int32_t r = repairs->Count() - 1; r >= 0; --r) {
    const int32_t par = repairs->GetRange(r).Start.Par;
    if (par < doc.ParCount() && IsTablePar(doc, par)) NormalizeTable(doc, par);
  }
  // Deleting a story gets this finish even when nothing was removed, as the story may have been
  // empty already. While SmartSpacingRuns is set, neither the style nor the selection is touched.
  if ((deleted || doc.HasState(PrimitiveState::DeletingStory)) && !doc.HasState(PrimitiveState::SmartSpacingRuns)) {
    if (doc.HasState(PrimitiveState::DeletingStory)) {
      // The story's one empty paragraph is left. Outside the main text, or with style 0, its
      // direct formatting goes back to its style; elsewhere its style is applied again, which
      // for a paragraph holding only its mark comes to the same.
      const int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
      ResetParToStyle(doc, par, doc.Par(par).Format()[ParValue::Style]);
    }
    doc.CurrentPostActions().Selection->Clear();
  }
  return deleted;
}

// Works in three stages: the range is clamped and its ends moved to where a deletion is allowed,
// or refused with false; what the removal would destroy is read; then one operation removes the
// text and the formats, sections, notes and tables are put in order. Start and end are copies, so
// the caller's positions do not change.
bool DeleteRange(TDoc& doc, TDocPos start, TDocPos end, int32_t flags, TCompoundFragment* tableRepairs) {
  if (doc.ParCount() == 0) return false;
  const int32_t lastDocPar = doc.ParCount() - 1;
  if (start.Par > lastDocPar) return false;
  if (end.Par > lastDocPar) MakeDocPos(lastDocPar, ParLength(doc, lastDocPar), end);
  // Clamped before they are compared, so the swap works on real positions: in a paragraph of
  // length 6, offset 9 becomes 6.
  start.Offset = std::clamp(start.Offset, 0, ParLength(doc, start.Par));
  end.Offset = std::clamp(end.Offset, 0, ParLength(doc, end.Par));
  if (CompareDocPos(end, start) < 0) std::swap(start, end);
  // A range never leaves the story it starts in: joining a story's last paragraph with the first
  // one of the story after it would hand that paragraph, and the marks in it, to the wrong story.
  const int32_t startStoryLast = doc.StoryLastPar(doc.StoryOfPar(start.Par));
  if (end.Par > startStoryLast) MakeDocPos(startStoryLast, ParLength(doc, startStoryLast), end);
  // A start behind its paragraph's mark is the next paragraph's start: left there, the removal
  // would keep that mark and join the rest of the end paragraph behind it.
  if (start.Offset >= ParLength(doc, start.Par) && start.Par < startStoryLast &&
      EndsWithParagraphMark(doc, start.Par)) {
    MakeDocPos(start.Par + 1, 0, start);
    // With start and end both at (4,8) in a paragraph of length 8, start moves to (5,0) and end
    // follows, which leaves an empty range.
    if (CompareDocPos(end, start) < 0) end = start;
  }
  // The rules below may move the end. The test for reaching the story's end and the adjustment of
  // the noted tables need it as it was here.
  const TDocPos endAsGiven = end;

  // Text would run into a table's structure.
  if (start.Par != end.Par && start.Offset != 0 && !IsTablePar(doc, start.Par) && IsTablePar(doc, end.Par))
    return false;

  if (doc.HasState(PrimitiveState::EmptyWholeCells) && SameTable(doc, start.Par, end.Par)) {
    TDocRange startCell, endCell;
    GetCellRange(doc, start.Par, startCell);
    GetCellRange(doc, end.Par, endCell);
    if (SamePos(start, startCell.Start) && SamePos(end, endCell.Finish)) {
      // Off while the cells are emptied, because each of them comes back through DeleteRange; it
      // is set again on both ways out, the exception included.
      doc.SetState(PrimitiveState::EmptyWholeCells, false);
      bool deleted = false;
      try {
        deleted = EmptyWholeCells(doc, start, end, flags, tableRepairs);
      } catch (...) {
        doc.SetState(PrimitiveState::EmptyWholeCells, true);
        throw;
      }
      doc.SetState(PrimitiveState::EmptyWholeCells, true);
      return deleted;
    }
  }

  const TDocRange story = GetCurrentStoryRange(doc);
  const int32_t storyIndex = doc.StoryOfPar(start.Par);
  const int32_t storyLast = doc.StoryLastPar(storyIndex);
  // An end behind a paragraph's mark must become either the place before the mark, which keeps it,
  // or the start of the next paragraph, which deletes it. In paragraph 3 of length 10, (3,10)
  // becomes (3,9) or (4,0).
  if (end.Offset >= ParLength(doc, end.Par) && !(flags & DeleteFlag::KeepEndAtParEnd)) {
    const auto moveBack = [&] { end.Offset = std::max(ParLength(doc, end.Par) - 1, 0); };
    const auto moveOn = [&] { MakeDocPos(end.Par + 1, 0, end); };
    // Taking this mark would join the text left before the start with the first paragraph of the
    // table that follows.
    if (start.Offset > 0 && !IsTablePar(doc, end.Par) && end.Par < lastDocPar && IsTablePar(doc, end.Par + 1)) {
      moveBack();
    } else if (end.Par == storyLast || end.Par == story.Finish.Par) {
      // The last mark goes by taking the paragraph out up to the end of the paragraph list;
      // with another story after the text, that would join the two.
      if (!(flags & DeleteFlag::MayRemoveLastMark) || storyIndex != Story::Main || storyLast < lastDocPar) {
        moveBack();
      } else {
        TDocRange table;
        const bool startTableBefore = IsTablePar(doc, start.Par) &&
                                      (GetTableRange(doc, start.Par, table), table.Start.Par < start.Par);
        // The mark stays when the paragraph is the story's first, when text remains before the
        // start, or when the text would otherwise end with a table.
        if (start.Par == doc.StoryFirstPar(storyIndex) || start.Offset > 0 ||
            (!IsTablePar(doc, end.Par) && startTableBefore) || (start.Par > 0 && IsTablePar(doc, start.Par - 1))) {
          moveBack();
        } else if (doc.SectionCount() <= 1) {
          // The end may now name paragraph ParCount(), one past the last, so code further down has
          // to limit end.Par before reading a paragraph with it.
          moveOn();
        } else if (IsFirstParOfSection(doc, start.Par)) {
          // From a section's first paragraph to the end of the text, the whole section would go;
          // keeping the mark leaves it one paragraph.
          moveBack();
        } else {
          moveOn();
        }
      }
    } else {
      moveOn();
    }
  }

  // Behind the story's last mark there is nothing to delete, and the end rule may have moved the
  // end in front of such a start.
  if (CompareDocPos(end, start) < 0) end = start;

  // A cell-end mark never goes by joining a cell's last paragraph with the next.
  if (!doc.HasState(PrimitiveState::NoInputNormalization) && end.Offset == 0 && end.Par == start.Par + 1 &&
      IsTablePar(doc, start.Par) && IsLastOfCell(doc, start.Par))
    return false;

  const int32_t lastPar = std::min(end.Par, lastDocPar);
  // True when the range runs from one row to another or over a table's edge. It has to be found
  // out before the removal, while both end paragraphs still exist.
  const bool touchesTables =
      start.Par != lastPar && (IsTablePar(doc, start.Par) || IsTablePar(doc, lastPar)) &&
      (GetTableRow(doc, start.Par) != GetTableRow(doc, lastPar) || !SameTable(doc, start.Par, lastPar));

  // Nothing is left to delete, but both replacement formats are still set, here to the format at
  // this one place.
  if (SamePos(start, end)) {
    const TCharFormat at = GetCharFormatAt(doc, start);
    doc.TypingFormats().ReplaceStart = at;
    doc.TypingFormats().ReplaceEnd = at;
    return false;
  }

  // Joining leaves the end paragraph's mark, so the start paragraph's format must be put back:
  // after deleting (2,4) to (5,0), paragraph 2 gets its old format again. From offset 0 nothing of
  // the start paragraph remains, so only a list item with ListCarry passes its format on.
  const bool carryFormat = !(flags & DeleteFlag::NoFormatCarry) && start.Par != end.Par && end.Par <= storyLast &&
                           (start.Offset > 0 || ((flags & DeleteFlag::ListCarry) &&
                                                 doc.Par(start.Par).Format()[ParValue::AutoList] != 0));
  const TParFormat startFormat = doc.Par(start.Par).Format();
  // A joined list item keeps the look of its first part's label, which its mark carries.
  const bool listItem = startFormat[ParValue::AutoList] != 0;
  const TCharFormat startMarkFormat = CharFormatAtOffset(doc.Par(start.Par), std::max(ParLength(doc, start.Par) - 1, 0));

  const std::vector<TAddressHyperlink> links = CollectAddressHyperlinks(doc, TDocRange{start, end});
  // The nested deletions pass NoNestedDeletes themselves, so this goes one level deep.
  const bool nested = !(flags & DeleteFlag::NoNestedDeletes) && storyIndex == Story::Main;
  std::vector<TField*> noteRefs;
  if (nested && doc.FieldCount() > 0) {
    std::vector<TField*> around;
    doc.FieldIndex().GetFieldsInRange(TDocRange{start, end}, around);
    // Only references lying wholly inside the range take their note text with them. The pointers
    // are used again after the removal.
    for (TField* field : around)
      if (field->Class == FieldClass::NoteReference && field->NoteText &&
          CompareDocPos(field->Range.Start, start) >= 0 && CompareDocPos(field->Range.Finish, end) <= 0)
        noteRefs.push_back(field);
  }

  doc.UpdateSections();
  // Kept to tell afterwards, by address, which sections the deletion removed.
  std::vector<TSection*> sectionsBefore;
  for (int32_t s = 0; s < doc.SectionCount(); ++s) sectionsBefore.push_back(&doc.Section(s));
  // A deletion from inside the first section to the end of the text leaves the last section
  // (whose break is at the end); the text keeps the first section's layout, where it started.
  const bool reachesStoryEnd =
      endAsGiven.Par > storyLast ||
      (endAsGiven.Par == storyLast && endAsGiven.Offset >= ParLength(doc, storyLast) - 1);
  const bool keepFirstSection = storyIndex == Story::Main && reachesStoryEnd && sectionsBefore.size() > 1 &&
                                sectionsBefore.front()->LastPar() >= start.Par &&
                                !(flags & DeleteFlag::NoHeaderTransfer);
  // Copies, because the first section itself may be gone by the time they are applied.
  const TColumnSettings firstSectionFormat = sectionsBefore.empty() ? TColumnSettings{} : sectionsBefore.front()->Format;
  const TPageParams firstPageParams = sectionsBefore.empty() ? TPageParams{} : sectionsBefore.front()->PageParams;
  if (storyIndex == Story::Main && !(flags & DeleteFlag::NoHeaderTransfer)) {
    const int32_t endSectionPar = std::min(end.Par, storyLast);
    TSection& earlier = doc.SectionOfPar(start.Par);
    TSection& later = doc.SectionOfPar(std::max(endSectionPar, start.Par));
    // The earlier section's break goes and the joined text belongs to the later one, which takes
    // over just the areas it lacks. If the earlier has slots 0 and 3 and the later only slot 0,
    // slot 3 moves.
    if (&earlier != &later) {
      std::array<TField*, 6> laterHeaders = later.HeaderFooter;
      std::array<TField*, 6> earlierHeaders = earlier.HeaderFooter;
      bool moved = false;
      for (size_t slot = 0; slot < laterHeaders.size(); ++slot) {
        if (laterHeaders[slot] || !earlierHeaders[slot]) continue;
        laterHeaders[slot] = earlierHeaders[slot];
        // The emptied slot also keeps the nested pass below from deleting the moved area's text
        // along with the removed section.
        earlierHeaders[slot] = nullptr;
        moved = true;
      }
      if (moved) {
        SetSectionHeaders(doc, earlier, earlierHeaders);
        SetSectionHeaders(doc, later, laterHeaders);
      }
    }
  }

  // A repair spans the removal: begun with the old range, ended at the single place that is left
  // of it. It is left out when the caller does this around its own steps.
  const bool ownRepair = !doc.HasState(PrimitiveState::CallerRepairsFields);
  if (ownRepair) doc.FieldIndex().BeginFieldRepair(start, end, FieldRepairMode::Range);
  auto op = std::make_unique<TInsDelOperation>(doc, 1);
  op->StartPar = start.Par;
  op->StartOffset = start.Offset;
  op->EndPar = end.Par;
  op->EndOffset = end.Offset;
  // One break for each paragraph boundary crossed: 3 from (2,4) to (5,0), none within one
  // paragraph.
  op->ParBreaks = end.Par - start.Par;
  op->RegistersObjects = !(flags & DeleteFlag::NoRegister);
  op->Story = uint8_t(storyIndex);
  op->Execute();
  TDocPos& caret = doc.Caret();
  const int32_t storyLastNow = doc.StoryLastPar(storyIndex);
  // The start paragraph itself may be gone. In a story of paragraphs 0 to 7, deleting (6,0) to
  // (8,0) leaves 5 as the last, and the caret goes in front of its mark.
  const bool tailRemoved = storyLastNow < start.Par;
  if (tailRemoved) {
    MakeDocPos(storyLastNow, std::max(ParLength(doc, storyLastNow) - 1, 0), caret);
  } else {
    MakeDocPos(start.Par, start.Offset, caret);
  }
  caret.Line = 0;
  // The operation belongs to the document from here on; op is empty afterwards.
  doc.AddSubOperation(std::move(op));
  // The nested deletions below set these formats too, so this deletion's own are kept and put back
  // after them.
  const TCharFormat keptStart = doc.TypingFormats().ReplaceStart;
  const TCharFormat keptEnd = doc.TypingFormats().ReplaceEnd;
  if (ownRepair) doc.FieldIndex().EndFieldRepair(caret, caret);
  // Tables noted by earlier calls lie at positions that this removal may have shifted.
  if (tableRepairs) tableRepairs->AdjustForEdit(TDocRange{start, endAsGiven}, TDocRange{start, start});

  if (carryFormat && !tailRemoved && start.Par < doc.ParCount()) {
    SetParFormat(doc, start.Par, startFormat);
    if (listItem) SetMarkFormat(doc, start.Par, startMarkFormat);
  }
  if (keepFirstSection) {
    // The bounds are read anew, since the removal changed the paragraph numbers.
    const int32_t first = doc.StoryFirstPar(Story::Main);
    const int32_t last = doc.StoryLastPar(Story::Main);
    TDocRange wholeText;
    MakeDocRange(first, 0, last, std::max(ParLength(doc, last) - 1, 0), wholeText);
    doc.FormatSections(firstSectionFormat, wholeText);
    doc.ChangePageSettings(firstPageParams, wholeText);
  }

  doc.CurrentPostActions().Caret = caret;
  const bool wholePars = start.Offset == 0 && (end.Offset == 0 || end.Offset >= ParLength(doc, std::min(end.Par, doc.ParCount() - 1)));
  // Where whole paragraphs went, no two words have come together, so there are no spaces to
  // adjust.
  if ((flags & DeleteFlag::SmartSpacing) && !tailRemoved && !wholePars) AdjustSpacesAt(doc, start);

  if (nested) {
    std::vector<TDocRange> nestedRanges;
    for (TField* ref : noteRefs) {
      TDocRange text;
      if (doc.FieldIndex().GetFieldRange(*ref->NoteText, text)) nestedRanges.push_back(text);
    }
    doc.UpdateSections();
    for (TSection* section : sectionsBefore) {
      bool present = false;
      for (int32_t s = 0; s < doc.SectionCount(); ++s) present = present || &doc.Section(s) == section;
      // Only the areas of sections no longer in the document are deleted.
      if (present) continue;
      for (TField* area : section->HeaderFooter) {
        TDocRange text;
        if (area && doc.FieldIndex().GetFieldRange(*area, text)) nestedRanges.push_back(text);
      }
    }
    if (!nestedRanges.empty()) {
      // Later ranges first, so that the earlier ones stay where they are.
      std::sort(nestedRanges.begin(), nestedRanges.end(),
                [](const TDocRange& a, const TDocRange& b) { return CompareDocPos(a.Start, b.Start) > 0; });
      // The nested deletions lie elsewhere in the document and do their own field repairs, even
      // when the caller does those of this one. Repairs already open are set aside meanwhile and
      // restored on an exception too.
      TPushedState callerRepairs(doc.State(), PrimitiveState::CallerRepairsFields, false);
      TFieldIndex& index = doc.FieldIndex();
      TFieldIndex::TOpenRepairs open = index.SetAsideRepairs();
      const TDocPos keptCaret = caret;
      try {
        for (const TDocRange& text : nestedRanges) {
          DeleteFragments(doc, nullptr, text.Start, DeleteFlag::NoNestedDeletes | DeleteFlag::MayRemoveLastMark,
                          text.Finish);
          // caret refers to the document's own caret, which each nested deletion moves into the
          // note or header text.
          caret = keptCaret;
        }
      } catch (...) {
        index.RestoreRepairs(std::move(open));
        throw;
      }
      index.RestoreRepairs(std::move(open));
      // Set again, because the nested deletions stored their own caret there.
      doc.CurrentPostActions().Caret = caret;
    }
  }
  doc.TypingFormats().ReplaceStart = keptStart;
  doc.TypingFormats().ReplaceEnd = keptEnd;
  UpdateHyperlinkAddresses(doc, links);

  if (touchesTables && tableRepairs) {
    TDocRange table = NullRange;
    // The start may now stand in the table or in the paragraph right behind it, so both places are
    // tried; if neither is in a table, nothing is noted.
    const int32_t par = std::min(start.Par, doc.ParCount() - 1);
    if (IsTablePar(doc, par)) {
      GetTableRange(doc, par, table);
    } else if (par > 0 && IsTablePar(doc, par - 1)) {
      GetTableRange(doc, par - 1, table);
    }
    if (!IsEmptyRange(table)) {
      // A single empty range stands for no range and must not stay in front of the real one.
      if (tableRepairs->Count() == 1 && IsEmptyRange(tableRepairs->GetRange(0))) tableRepairs->SetCount(0);
      tableRepairs->Insert(tableRepairs->Count(), table);
      tableRepairs->Normalize();
    }
  }
  return true;
}

}  // namespace tessarin
