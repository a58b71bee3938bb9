// Typed input at the caret: replacing the selection, overtype, and Enter with the next
// style and the end of a list.
#include <algorithm>
#include <stdexcept>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

int32_t TypingParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// By value: the position usually comes from the selection that is cleared here.
void CollapseTo(TDoc& doc, TDocPos pos) {
  doc.Selection().Clear();
  doc.Caret() = pos;
  doc.Caret().Line = 0;
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->SetCaretAt(doc, pos);
}

// A row-end paragraph holds no text: input goes to the paragraph behind the row.
void MoveCaretOffRowEnd(TDoc& doc) {
  TDocPos& caret = doc.Caret();
  if (caret.Par >= doc.ParCount() || !IsRowEndPar(doc, caret.Par)) return;
  if (caret.Par + 1 < doc.ParCount() && doc.StoryOfPar(caret.Par + 1) == doc.StoryOfPar(caret.Par)) {
    MakeDocPos(caret.Par + 1, 0, caret);
  } else if (caret.Par > 0) {
    MakeDocPos(caret.Par - 1, std::max(TypingParLength(doc, caret.Par - 1) - 1, 0), caret);
  }
}

bool OvertypeApplies(TDoc& doc) {
  const TDocPos& caret = doc.Caret();
  return !doc.HasState(PrimitiveState::OvertypeKeepsNext) && OvertypeMode() &&
         caret.Par < doc.ParCount() && caret.Offset < TypingParLength(doc, caret.Par) - 1;
}

void DeleteNextChar(TDoc& doc, int32_t flags) {
  const TDocPos caret = doc.Caret();
  DeleteFragments(doc, nullptr, caret, flags, TDocPos{caret.Par, caret.Offset + 1, 0, 0});
  doc.Caret() = caret;
  doc.CurrentPostActions().Caret = caret;
}

void AfterEnter(TDoc& doc) {
  const TDocPos caret = doc.Caret();
  if (caret.Offset != TypingParLength(doc, caret.Par) - 1) return;
  const int32_t style = doc.Par(caret.Par).Format()[ParValue::Style];
  if (style >= 0 && style < doc.Styles().Count()) {
    const int32_t next = doc.Styles().Style(style).NextIndex;
    if (next >= 0 && next != style) {
      // The new paragraph holds only its mark: applying the style is taking its formats.
      ResetParToStyle(doc, caret.Par, next);
      doc.SetState(PrimitiveState::KeepCurrentFormat, false);
    }
  }
  const int32_t previous = caret.Par - 1;
  if (previous < 0 || TypingParLength(doc, previous) != 1 || doc.Par(previous).Format()[ParValue::AutoList] == 0) return;
  // Ending a list is the list services' change; without them the list goes on.
  IEditEnvironment* environment = EditEnvironment();
  if (!environment) return;
  TDocRange range;
  MakeDocRange(previous, 0, caret.Par, 0, range);
  doc.Selection().SetRange(previous, 0, caret.Par, 0);
  environment->RemoveListFormatting(doc, range);
  doc.Selection().Clear();
  doc.CurrentPostActions().Selection->Clear();
  doc.SetState(PrimitiveState::KeepCurrentFormat, true);
}

}  // namespace

void AdjustSelectionForInput(TDoc& doc) {
  if (!HasSelection(doc)) return;
  TCompoundFragment& selection = doc.Selection();
  if (selection.Count() > 1 || SelectionHasNoteEnd(doc)) {
    CollapseTo(doc, selection.GetRange(0).Finish);
    return;
  }
  TDocRange range = selection.GetRange(0);
  if (doc.HasState(PrimitiveState::NoInputNormalization) || !RangeCutsTableRow(doc, range)) return;
  TDocRange cell;
  GetCellRange(doc, range.Start.Par, cell);
  if (!IsTablePar(doc, range.Start.Par) || !SameRange(cell, range)) {
    CollapseTo(doc, range.Finish);
    return;
  }
  // One whole cell: its text is replaced, its cell-end mark stays.
  MakeDocPos(cell.Finish.Par, std::max(TypingParLength(doc, cell.Finish.Par) - 1, 0), range.Finish);
  if (range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par)
    MakeDocPos(range.Finish.Par - 1, TypingParLength(doc, range.Finish.Par - 1), range.Finish);
  if (CompareDocPos(range.Finish, range.Start) <= 0) {
    CollapseTo(doc, range.Start);
    return;
  }
  selection.GetRange(0) = range;
}

void TypeText(TDoc& doc, const TMemory& text, int32_t flags) {
  AdjustSelectionForInput(doc);
  if (HasSelection(doc)) {
    const TDocRange range = doc.Selection().GetRange(0);
    ReplaceRangeText(doc, range.Start, range.Finish, flags, text);
    return;
  }
  MoveCaretOffRowEnd(doc);
  UpdateTypingFormat(doc, doc.Caret(), false);
  InsertText(doc, text, doc.Caret(), flags);
  // A character given by its code comes as UTF-16 text, but it was typed all the same.
  const bool printable = (text.Count() == 1 && (text.Data()[0] == 9 || text.Data()[0] >= 32)) ||
                         doc.HasState(PrimitiveState::SymbolEntry);
  if (printable && OvertypeApplies(doc)) DeleteNextChar(doc, flags);
  if (text.Count() == 1 && text.Data()[0] == 13) AfterEnter(doc);
}

void TypeFragment(TDoc& doc, const TMemory& content, int32_t parBreaks, int32_t flags) {
  AdjustSelectionForInput(doc);
  if (HasSelection(doc)) {
    const TDocRange range = doc.Selection().GetRange(0);
    ReplaceRangeWithFragment(doc, range.Start, range.Finish, flags, parBreaks, content);
    return;
  }
  MoveCaretOffRowEnd(doc);
  InsertFragment(doc, content, doc.Caret(), flags, doc.StoryOfPar(doc.Caret().Par), parBreaks);
  if (doc.HasState(PrimitiveState::SymbolEntry) && OvertypeApplies(doc)) DeleteNextChar(doc, flags);
}

void RegisterTypingBodies() {
  RegisterSymbolBody();
  // Slot 0 the range list or nullptr, slots 1 and 2 the start and end positions, slot 3 the
  // 16-bit deletion flags. The dispatcher runs it with whole cells emptied, not removed.
  RegisterOperationBody(otDeleteFragments, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const auto* flags = params.Get<uint16_t>(3);
    const TDocPos* start = params.Get<TDocPos>(1);
    const TDocPos* end = params.Get<TDocPos>(2);
    const TCompoundFragment* ranges = params.Get<TCompoundFragment>(0);
    if (!ranges && (!start || !end)) throw std::invalid_argument("delete text: no range");
    DeleteFragments(doc, ranges, start ? *start : TDocPos{}, flags ? *flags : 0, end ? *end : TDocPos{});
  });
  // Slots 0 and 1 the start and end positions, slot 2 the UTF-16 text, slot 3 the 16-bit flags.
  RegisterOperationBody(otReplaceRange, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const auto* flags = params.Get<uint16_t>(3);
    ReplaceRange(doc, params.Ref<TDocPos>(0), params.Ref<TDocPos>(1), flags ? *flags : 0,
                 params.Ref<std::u16string>(2));
  });
  // Text: slot 0 the bytes, slot 1 (optional) the insertion flags.
  RegisterOperationBody(otTypeText, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const int32_t* flags = params.Get<int32_t>(1);
    TypeText(doc, params.Ref<TMemory>(0), flags ? *flags : 0);
  });
  // Content: slot 0 the stream, slot 1 its paragraph ends, slot 2 (optional) the flags.
  RegisterOperationBody(otTypeFragment, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    const int32_t* flags = params.Get<int32_t>(2);
    TypeFragment(doc, params.Ref<TMemory>(0), params.Ref<int32_t>(1), flags ? *flags : 0);
  });
}

}  // namespace tessarin
