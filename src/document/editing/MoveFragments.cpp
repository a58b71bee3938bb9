/*
 * Moves or copies part of a document by writing it as RTF and pasting that text at the target. The
 * RTF is complete before the document changes, so a failed write leaves everything as it was. A
 * move then marks the target with a temporary bookmark, deletes the source, and takes the caret
 * from the bookmark; a copy just sets the caret. Several ranges are first collected in a hidden
 * document, so that one write yields one RTF text.
 */
#include "document/editing/MoveFragments.h"

#include <memory>
#include <string>

#include "document/editing/EditPrimitives.h"
#include "document/editing/NavigationMarks.h"
#include "document/editing/Paste.h"
#include "document/editing/TFieldIndex.h"
#include "document/editing/TableEditing.h"
#include "document/editing/TableQueries.h"
#include "document/editing/InsertDocument.h"
#include "document/io/DocWriters.h"
#include "document/io/TDocLoader.h"
#include "document/model/ContentTags.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Keeps the target of a move valid while the source is deleted.
constexpr char16_t MarkerName = 1;
// The selection state the deletion of a move runs in: whole cells are emptied, not removed.
constexpr uint8_t MoveDeleteState = PrimitiveState::EmptyWholeCells;

// Writes the range as RTF and appends what it reads back as at the end of the container (the
// first range fills it).
bool AppendRangeTo(TDoc& container, TDoc& doc, const TDocRange& range, uint8_t saveFlags, bool first) {
  TDocSavingOptions saving;
  saving.ToMemory = 1;
  saving.Range = range;
  saving.Format = int32_t(TDocFormat::Rtf);
  saving.Flags = saveFlags;
  if (doc.Write(saving) != 0) return false;
  TDocOpeningOptions opening;
  opening.Source = DocSource::Memory;
  opening.Format = int32_t(TDocFormat::Rtf);
  // The loader reads the bytes held by saving.Output, so saving must stay alive and unchanged
  // until the load has finished.
  opening.Data = saving.Output.Data();
  opening.DataSize = saving.Output.Count();
  if (first) return LoadDocument(container, opening);
  TDoc piece(true);
  if (!LoadDocument(piece, opening)) return false;
  TDocumentContent content;
  std::vector<TAutoList*> lists;
  InsertDocumentContent(container, piece, opening.ParCount, content, lists);
  if (content.Stream.Count() == 0) return true;
  const int32_t last = container.StoryLastPar(Story::Main);
  const TPar& end = container.Par(last);
  // The piece goes in front of the closing paragraph end, not behind it: a last paragraph of
  // length 6 that ends in ParEnd gives offset 5, one without it gives 6.
  const int32_t offset = end.Length() > 0 && ParEndCode(container, last) == PlainCode::ParEnd ? end.Length() - 1 : end.Length();
  InsertFragment(container, content.Stream, TDocPos{last, offset, 0, 0}, 0, Story::Main, content.ParBreaks,
                 std::move(content.Adopted));
  return true;
}

// Compares addresses and never reads through the pointer, so it can be asked about a field that a
// deletion may already have freed.
bool HoldsField(TDoc& doc, const TField* field) {
  for (int32_t f = 0; f < doc.FieldCount(); ++f)
    if (&doc.Field(f) == field) return true;
  return false;
}

}  // namespace

void RecordTableSelection(TMemory& rtf, int32_t kind) {
  if (kind < 0 || kind > 3) return;
  static constexpr char Header[] = "{\\rtf1";
  const int32_t header = int32_t(sizeof(Header) - 1);
  // The length is checked first, so that a shorter text is not read past its end. A text with
  // another beginning is left alone. With kind 2, the word \tblseltype2 goes in at offset 6,
  // directly behind {\rtf1.
  if (rtf.Count() < header || std::string(reinterpret_cast<const char*>(rtf.Data()), size_t(header)) != Header) return;
  const std::string word = "\\tblseltype" + std::to_string(kind);
  rtf.Insert(word.data(), header, int32_t(word.size()));
}

bool WriteFragmentRtf(TDoc& doc, const TCompoundFragment& ranges, uint8_t saveFlags, int32_t tableKind,
                      TMemory& rtf) {
  TDocSavingOptions saving;
  saving.CopyFlags = CopyFlag::SelectionCopy;
  if (ranges.Count() > 1) {
    // The ranges are gathered one after the other in a hidden container, which is written.
    TDoc container(true);
    bool first = true;
    for (int32_t r = 0; r < ranges.Count(); ++r) {
      TDocRange range = ranges.GetRange(r);
      // An empty range does not use up the first flag, so the container is still filled by the
      // first range that has content. If every range is empty, the flag stays set and the function
      // reports failure below.
      if (IsEmptyRange(range)) continue;
      if (CompareDocPos(range.Start, range.Finish) > 0) std::swap(range.Start, range.Finish);
      if (!AppendRangeTo(container, doc, range, saveFlags, first)) return false;
      first = false;
    }
    if (first) return false;
    int32_t last = container.StoryLastPar(Story::Main);
    // An empty last paragraph is left out of the written range, unless it is the only paragraph of
    // the container.
    if (last > container.StoryFirstPar(Story::Main) && container.Par(last).Length() == 0) --last;
    saving.Range = TDocRange{TDocPos{container.StoryFirstPar(Story::Main), 0, 0, 0},
                             TDocPos{last, container.Par(last).Length(), 0, 0}};
    saving.ToMemory = 1;
    saving.Format = int32_t(TDocFormat::Rtf);
    saving.Flags = saveFlags;
    if (container.Write(saving) != 0) return false;
  } else {
    TDocRange source = ranges.GetRange(0);
    if (CompareDocPos(source.Start, source.Finish) > 0) std::swap(source.Start, source.Finish);
    saving.ToMemory = 1;
    saving.Range = source;
    saving.Format = int32_t(TDocFormat::Rtf);
    saving.Flags = saveFlags;
    // Other values, such as the 255 that MoveOrCopyFragment passes for no cell selection, leave
    // the writer's option at its default.
    if (tableKind >= 0 && tableKind <= 3) saving.TableSelectionType = tableKind;
    if (doc.Write(saving) != 0) return false;
  }
  // Reached only after a successful write, so the caller's rtf keeps its old content on every
  // failure.
  rtf.Assign(saving.Output);
  return true;
}

void MoveOrCopyFragment(TDoc& doc, const TCompoundFragment* fragment, const TDocPos& sourceStart, int32_t flags,
                        const TDocPos& target, const TDocPos& sourceEnd) {
  // The ranges are copied because the fragment may be the document's own selection, which is
  // cleared further down while the ranges are still needed for the deletion.
  TFragmentPtr ranges = NewCompoundFragment();
  if (fragment) {
    ranges->Assign(*fragment);
  } else {
    ranges->SetRange(sourceStart.Par, sourceStart.Offset, sourceEnd.Par, sourceEnd.Offset);
  }
  const bool move = (flags & MoveFlag::Move) != 0;
  // Only a move is refused here, since its target would be deleted along with the source. A copy
  // may land inside its own source.
  if (move && PosInFragmentIncl(target, *ranges)) return;
  TDocRange source = ranges->GetRange(0);
  if (CompareDocPos(source.Start, source.Finish) > 0) std::swap(source.Start, source.Finish);
  // Compared by address: the table kind is looked up from the document's selection, so it applies
  // only when the caller passed that very selection and not an equal fragment.
  const bool isSelection = fragment == &doc.Selection();
  int32_t tableKind = 255;
  if (isSelection && IsCellSelection(doc, *ranges)) tableKind = GetTableSelectionKind(doc);
  int32_t pasteFlags = PasteFlag::AtCaret;
  if (!AreWholeWordRanges(doc, *ranges)) pasteFlags |= PasteFlag::NotWholeWords;

  const uint8_t saveFlags =
      uint8_t(((flags & MoveFlag::NoFieldsOrBookmarks) ? SaveFlag::NoFieldsOrBookmarks : 0) | SaveFlag::Copy);
  if (ranges->Count() > 1) pasteFlags |= PasteFlag::NotWholeWords;
  TMemory rtf;
  // This must come before any deletion: once the source is gone, the RTF is its only copy for the
  // paste, and returning here leaves the document untouched.
  if (!WriteFragmentRtf(doc, *ranges, saveFlags, tableKind, rtf)) return;

  if (move) {
    // The bookmark reaches from the target to just before the paragraph's last character. In a
    // paragraph of length 10, target offset 4 gives 4 to 9, while offset 9 or 10 leaves both marks
    // at the target.
    const TDocPos parEnd{target.Par, doc.Par(target.Par).Length() > 0 ? doc.Par(target.Par).Length() - 1 : 0, 0, 0};
    // The target position is counted before the deletion. If whole paragraphs 1 and 2 are removed,
    // a target in paragraph 5 ends up in paragraph 3; the bookmark's marks travel with the text
    // and give the new place.
    TField& placed = InsertMarkerBookmark(doc, std::u16string(1, MarkerName), 0, target,
                                          CompareDocPos(parEnd, target) > 0 ? parEnd : target);
    // Whole columns, rows or tables are removed as table structure. Any other source, including a
    // selection of single cells, goes through DeleteFragments with the pushed state.
    if (tableKind == TableSelectionKind::WholeColumns || tableKind == TableSelectionKind::WholeRows ||
        tableKind == TableSelectionKind::WholeTable) {
      DeleteTableCells(doc, tableKind == TableSelectionKind::WholeColumns ? DeleteCellsMode::ShiftLeft
                            : tableKind == TableSelectionKind::WholeRows  ? DeleteCellsMode::Rows
                                                                          : DeleteCellsMode::Table);
    } else {
      TPushedState wholeCells(doc.State(), MoveDeleteState);
      DeleteFragments(doc, ranges.get(), source.Start, flags & 0xFFFF, source.Finish);
    }
    doc.Selection().Clear();
    // The deletion can take the bookmark with it. Then placed must not be read, and the caret
    // stays where the deletion left it.
    if (HoldsField(doc, &placed)) {
      doc.FieldIndex().Refresh();
      TDocRange range;
      // The caret has to be read from the bookmark before RemoveFieldStep takes the bookmark out.
      if (doc.FieldIndex().GetFieldRange(placed, range)) doc.Caret() = range.Start;
      RemoveFieldStep(doc, placed);
    }
  } else {
    doc.Selection().Clear();
    doc.Caret() = target;
  }

  TPasteData data;
  data.Kind = PasteSource::RtfText;
  data.Command = PasteMode::Paste;
  data.Flags = pasteFlags | ((flags & MoveFlag::SelectPasted) ? PasteFlag::SelectPasted : 0);
  // The paste data only points to the local rtf, which lives until PasteFragment has returned.
  data.RtfData = &rtf;
  PasteFragment(doc, data);
}

void RegisterMoveBodies() {
  // Slot 0 the fragment or nullptr, slot 1 the source start, slot 2 the flags (int32), slot 3
  // the target, slot 4 the source end.
  RegisterOperationBody(otMoveOrCopyFragment, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    MoveOrCopyFragment(doc, params.Get<TCompoundFragment>(0), params.Ref<TDocPos>(1), params.Ref<int32_t>(2),
                       params.Ref<TDocPos>(3), params.Ref<TDocPos>(4));
  });
}

}  // namespace tessarin
