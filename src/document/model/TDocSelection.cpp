/*
 * Changes the selection of a document and works out the paragraph, character and typing formats
 * that belong to it or to the caret. SetSelection orders the two ends, stores the range in the
 * document's selection fragment, widens it to cells or rows where tables are involved, then
 * refreshes the current format, the repaint and the user interface. The functions share their
 * state through TDoc: selection, anchor, caret, current formats, typing formats and state flags.
 * UpdateTypingFormat reads the current character format, so UpdateCurrentFormat has to run before
 * it when the selection or caret has changed. The remaining functions answer questions about a
 * range: table rows it cuts, note ends it takes in, word boundaries, and the story around it.
 */
#include "document/model/TDocSelection.h"

#include <algorithm>
#include <vector>

#include "document/editing/EditPrimitives.h"
#include "document/editing/SimilarFormatting.h"
#include "document/editing/TableQueries.h"
#include "document/layout/CharClasses.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/IEditingServices.h"
#include "document/model/ILayoutUpdate.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TTextSubOperations.h"

namespace tessarin {

namespace {

constexpr uint8_t HyperlinkType = 88;
// The automatic colour stands for "no highlight" wherever a highlight value is reset below.
constexpr int32_t NoHighlight = AutoColor;

int32_t ParLength(const TDoc& doc, int32_t par) { return doc.Par(par).Length(); }

// An offset outside the plain text gives 0 instead of reading past the buffer, so callers can
// probe the neighbours of a position without checking first.
uint8_t PlainAt(const TDoc& doc, int32_t par, int32_t offset) {
  const TMemory& plain = doc.Par(par).Plain();
  return offset >= 0 && offset < plain.Count() ? plain.Data()[offset] : 0;
}

bool IsLastOfCell(const TDoc& doc, int32_t par) { return ParEndCode(doc, par) == PlainCode::CellEnd; }

// The plain format at a position: of the character before it, of the first at offset 0.
TCharFormat PlainFormatAt(const TDoc& doc, int32_t par, int32_t offset) {
  const int32_t length = ParLength(doc, par);
  // Offset 5 reads character 4 and offset 0 reads character 0. In an empty paragraph the upper
  // bound becomes 0 rather than -1, which keeps the clamp valid.
  const int32_t at = std::clamp(offset - 1, 0, std::max(length - 1, 0));
  return CharFormatAtOffset(doc.Par(par), at);
}

// Copies just the values that the given kind of field decorates and leaves the rest of the format
// as it is. Other fields change nothing, so bold text in a link, for instance, stays bold.
void TakeNeighbourValues(const TField& field, const TCharFormat& neighbour, TCharFormat& format) {
  if (field.Class == FieldClass::NoteReference || field.Class == FieldClass::NoteMark) {
    format[CharValue::Script] = neighbour[CharValue::Script];
  } else if (field.Class == FieldClass::Field && field.Type == FieldType::Symbol) {
    format[CharValue::Font] = neighbour[CharValue::Font];
  } else if (field.Class == FieldClass::Field && field.Type == HyperlinkType) {
    format[CharValue::Underline] = neighbour[CharValue::Underline];
    format[CharValue::FontColor] = neighbour[CharValue::FontColor];
  }
}

TField* FieldAtChar(TDoc& doc, int32_t par, int32_t offset) {
  if (offset < 0) return nullptr;
  return doc.FieldIndex().FindFieldAt(TDocPos{par, offset, 0, 0}, nullptr, {});
}

// Text typed at a field's end should look like the text around the field, not like the
// field's own decoration (link colour, symbol font, superscript reference).
void CorrectAtFieldEdge(TDoc& doc, int32_t par, int32_t offset, TCharFormat& format) {
  // The lookup takes the character before the offset, because a field that ends at offset 9 has
  // its last character at 8. Offset 0 has no character before it, so the first character is used.
  TField* field = FieldAtChar(doc, par, offset > 0 ? offset - 1 : 0);
  if (!field) return;
  const TDocRange& range = field->Range;
  // Behind offset 0 the field must end exactly here; a caret inside the field keeps the field's
  // look. At offset 0 the field must start the paragraph and also end in it, or there is no text
  // after it here to copy from.
  if (offset > 0) {
    if (range.Finish.Par != par || range.Finish.Offset != offset) return;
  } else if (range.Start.Par != par || range.Start.Offset != 0 || range.Finish.Par != par) {
    return;
  }
  bool found = false;
  TCharFormat neighbour;
  // Looks to the left first. With a link over 4 to 9 and the caret at 9, character 3 is tested: if
  // no field holds it, its format is the neighbour. If another field holds it, the walk goes on
  // from that field's start, and it gives up at the paragraph start. The guard ends the loop
  // should the fields lead round in a circle.
  if (offset > 0 && range.Start.Par == par) {
    TField* current = field;
    for (int32_t guard = 0; current && guard < 1000; ++guard) {
      const TDocPos start = current->Range.Start;
      if (start.Par != par) break;
      if (start.Offset == 0) break;
      TField* outer = FieldAtChar(doc, par, start.Offset - 1);
      if (!outer || outer == current) {
        neighbour = PlainFormatAt(doc, par, start.Offset);
        found = true;
        break;
      }
      current = outer;
    }
  }
  // Nothing usable stood on the left, so the same walk goes right from the field's end. Finish is
  // exclusive, so the character at end.Offset is the first one behind the field.
  if (!found) {
    TField* current = field;
    for (int32_t guard = 0; current && guard < 1000; ++guard) {
      const TDocPos end = current->Range.Finish;
      if (end.Par != par || end.Offset >= ParLength(doc, par)) break;
      TField* outer = FieldAtChar(doc, par, end.Offset);
      if (!outer || outer == current) {
        neighbour = CharFormatAtOffset(doc.Par(par), end.Offset);
        found = true;
        break;
      }
      current = outer;
    }
  }
  // The values to copy are chosen by the field at the caret, not by the last one the walk reached.
  // Without a neighbour the format stays unchanged.
  if (found) TakeNeighbourValues(*field, neighbour, format);
}

// Sets to UndefValue each value that a format tag in front of the characters from + 1 to last
// changes, in one walk over the content stream.
void MarkChangedValues(const TMemory& content, int32_t from, int32_t last, TCharFormat& format) {
  const uint8_t* d = content.Data();
  int32_t chars = 0;
  for (int32_t i = 0; i < content.Count() && chars <= last;) {
    // A nonzero byte is one character. A zero byte opens a tag of TagSize bytes, unless too few
    // bytes are left for a whole tag; then it counts as a character, which keeps the reads below
    // inside the buffer.
    if (d[i] != 0 || i + TagSize > content.Count()) {
      ++chars;
      ++i;
      continue;
    }
    const uint8_t kind = d[i + 1];
    // Here chars is the index of the character that follows the tag. With from = 2 and last = 4,
    // tags in front of characters 3 and 4 count, while one in front of character 2 is already part
    // of the format passed in.
    if (IsFormatKind(kind) && chars > from) {
      const int32_t value = int32_t(uint32_t(d[i + 3]) | uint32_t(d[i + 4]) << 8 | uint32_t(d[i + 5]) << 16 |
                                    uint32_t(d[i + 6]) << 24);
      // Two entries of one face (another character set) are one font to the user.
      const bool same = format[kind] == value ||
                        (kind == CharValue::Font && format[kind] != UndefValue && FontFamilies().SameFamily(format[kind], value));
      // The comparison is with the value at the start of the span. Once undefined, a value stays
      // so even when a later tag returns to the first one, since the span is mixed by then.
      if (!same) format[kind] = UndefValue;
    } else if (IsCharKind(kind)) {
      // Some tags are characters themselves and must be counted, or the index would drift from the
      // paragraph's offsets.
      ++chars;
    }
    i += TagSize;
  }
}

bool TableOf(TDoc& doc, int32_t par, TDocRange& table) {
  if (!IsTablePar(doc, par)) return false;
  GetTableRange(doc, par, table);
  return !IsEmptyRange(table);
}

// The zero-based place of the paragraph's row among the rows of its table, or UndefValue when the
// row is not in the list.
int32_t RowIndexInTable(TDoc& doc, int32_t par) {
  std::vector<TTableRow*> rows;
  TDocRange range;
  GetTableRows(doc, par, rows, range);
  TTableRow* row = GetTableRow(doc, par);
  const auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? UndefValue : int32_t(it - rows.begin());
}

// Replaces range r of the selection by the block of cells between its two corner cells.
void MakeCellBlock(TDoc& doc, TCompoundFragment& selection, int32_t r, const TDocRange& table) {
  const TDocRange range = selection.GetRange(r);
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->PaginateToParagraph(doc, table.Finish.Par);
  int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  GetCellEdges(doc, range.Start.Par, l0, r0);
  GetCellEdges(doc, range.Finish.Par, l1, r1);
  const int32_t row0 = RowIndexInTable(doc, range.Start.Par);
  const int32_t row1 = RowIndexInTable(doc, range.Finish.Par);
  // The corners may lie in any direction, so rows and edges are each sorted. Corners in row 3 with
  // edges 200 to 300 and in row 1 with edges 0 to 100 give rows 1 to 3 and edges 0 to 300.
  TFragmentPtr cells = GetColumnCells(doc, table, std::min(row0, row1), std::max(row0, row1), std::min(l0, l1),
                                      std::max(r0, r1));
  // The new cells go to the end of the list, so the ranges before r keep their indexes. The
  // caller's downward loop depends on that.
  selection.Delete(r);
  for (int32_t c = 0; c < cells->Count(); ++c)
    if (!IsEmptyRange(cells->GetRange(c))) selection.Insert(selection.Count(), cells->GetRange(c));
}

}  // namespace

// The document must have at least one paragraph, as the clamps need a last index of 0 or more. The
// ends are changed in place, and offsets may run up to the paragraph length, which is the position
// behind the mark.
void OrderRangeEnds(const TDoc& doc, int32_t& startPar, int32_t& startOffset, int32_t& endPar, int32_t& endOffset) {
  const int32_t last = doc.ParCount() - 1;
  startPar = std::clamp(startPar, 0, last);
  endPar = std::clamp(endPar, 0, last);
  startOffset = std::clamp(startOffset, 0, ParLength(doc, startPar));
  endOffset = std::clamp(endOffset, 0, ParLength(doc, endPar));
  if (endPar < startPar || (endPar == startPar && endOffset < startOffset)) {
    std::swap(startPar, endPar);
    std::swap(startOffset, endOffset);
  }
  // A start behind a paragraph's mark is the same place as the start of the next paragraph and is
  // written that way. Behind a cell's end mark it stays, because moving on would put it into
  // another cell.
  if (startOffset >= ParLength(doc, startPar) && startPar < last &&
      !(IsTablePar(doc, startPar) && IsLastOfCell(doc, startPar))) {
    ++startPar;
    startOffset = 0;
  }
  // An end at offset 0 takes nothing from its paragraph, so it goes back behind the previous mark.
  // In a table it stays, so that it does not slip into the cell before.
  if (endOffset == 0 && endPar > 0 && !IsTablePar(doc, endPar)) {
    --endPar;
    endOffset = ParLength(doc, endPar);
  }
  // The two moves can cross. From (1, length) to (2, 0) in plain text, the start becomes (2, 0)
  // and the end (1, length); the range then collapses to the empty one at (2, 0).
  if (endPar < startPar || (endPar == startPar && endOffset < startOffset)) {
    endPar = startPar;
    endOffset = startOffset;
  }
}

namespace {

// The marks a caret move clears, unless the running change keeps them.
void ClearCaretMarks(TDoc& doc) {
  // Either flag is enough to keep the marks.
  if (doc.HasState(SelectionState::KeepCaretMarks) || doc.HasState(SelectionState::KeepSelectionMark)) return;
  if (ILayoutUpdate* layout = LayoutUpdate()) layout->ClearCaretTransient(doc);
}

}  // namespace

// Note the order of the last parameters: the end's offset comes before its paragraph. The ends may
// be passed in reverse and out of bounds, since they are clamped and ordered here.
void SetSelection(TDoc& doc, int32_t startPar, int32_t startOffset, int32_t flags, int32_t endOffset,
                  int32_t endPar) {
  doc.Highlighting().ClearInstanceHighlight();
  if (!doc.HasState(SelectionState::KeepSelectionMark)) doc.SetState(SelectionState::SelectionMark, false);
  // The old extent and kind are read before the fragment is overwritten, as the repaint below
  // compares old with new.
  TDocRange oldOuter;
  doc.Selection().GetOuterRange(oldOuter);
  const bool hadSelection = HasSelection(doc);
  const bool oldSingle = doc.Selection().Count() == 1;
  const bool oldObject = oldSingle && IsObjectRange(doc, doc.Selection().GetRange(0));

  const int32_t last = doc.ParCount() - 1;
  startPar = std::clamp(startPar, 0, last);
  endPar = std::clamp(endPar, 0, last);
  startOffset = std::clamp(startOffset, 0, ParLength(doc, startPar));
  endOffset = std::clamp(endOffset, 0, ParLength(doc, endPar));
  const TDocPos start{startPar, startOffset, 0, 0};
  const TDocPos end{endPar, endOffset, 0, 0};
  const TDocPos& anchor = doc.Anchor();
  const bool reversed = CompareDocPos(end, start) < 0;
  const TDocPos& low = reversed ? end : start;
  const TDocPos& high = reversed ? start : end;
  // The anchor stays while it lies within the new ends, both included, so extending a selection
  // keeps its fixed point. Otherwise it goes to the start as the caller gave it, which is the
  // later end for a reversed range. This is settled with the ends as passed, before OrderRangeEnds
  // moves them.
  if (!hadSelection || CompareDocPos(anchor, low) < 0 || CompareDocPos(anchor, high) > 0) doc.Anchor() = start;

  OrderRangeEnds(doc, startPar, startOffset, endPar, endOffset);
  TDocRange range;
  MakeDocRange(startPar, startOffset, endPar, endOffset, range);
  range.Start.Line = 0x7FFFFFFF;
  range.Finish.Line = 0;
  TCompoundFragment& selection = doc.Selection();
  TCompoundFragment& multiBase = doc.Fragment(0);
  // Adding starts again from the kept base in fragment 0, not from the present selection, so
  // repeated calls during one drag replace the range being drawn instead of piling up.
  if ((flags & SelectFlag::AddToMulti) && !(flags & SelectFlag::ForgetOld)) {
    selection.Assign(multiBase);
    // An empty base is a single empty range. It is dropped, or it would remain beside the new
    // range.
    if (selection.IsSingleEmpty()) selection.SetCount(0);
    selection.Insert(0, range);
  } else {
    // The base is emptied too, so a later call with AddToMulti does not bring back ranges from
    // before this selection.
    selection.Clear();
    selection.GetRange(0) = range;
    multiBase.Clear();
  }
  selection.SetColumnFlag(false);
  NormalizeSelectionAtCells(doc);
  // If no range holds anything, the list is reduced to the plain empty selection, the form that
  // the IsSingleEmpty tests below expect.
  bool empty = true;
  for (int32_t r = 0; r < selection.Count(); ++r)
    if (!IsEmptyRange(selection.GetRange(r))) empty = false;
  if (empty) selection.Clear();

  // Runs after the cell normalisation, so the formats are merged over the cells that are really
  // selected.
  if (!(flags & SelectFlag::NoFormatUpdate)) UpdateCurrentFormat(doc);
  if (!doc.HasState(SelectionState::NoRepaint)) {
    if (ILayoutUpdate* layout = LayoutUpdate()) {
      TDocRange outer;
      selection.GetOuterRange(outer);
      // Repaints as little as the change allows: the new extent if nothing was selected, the old
      // one if nothing is now, the edges between two single ranges, and otherwise the span that
      // covers both extents.
      if (!hadSelection) {
        if (!selection.IsSingleEmpty()) layout->RepaintRange(doc, outer);
      } else if (selection.IsSingleEmpty()) {
        layout->RepaintRange(doc, oldOuter);
      } else if (oldSingle && selection.Count() == 1) {
        // Extending or shrinking a selection changes only its edges; a selected object that
        // the new range takes in loses its handles, which are drawn around it.
        const bool objectTakenIn = oldObject && CompareDocPos(outer.Start, oldOuter.Start) <= 0 &&
                                   CompareDocPos(outer.Finish, oldOuter.Finish) >= 0;
        if (objectTakenIn) layout->RepaintRange(doc, outer);
        else RepaintSelectionChange(doc, oldOuter);
      } else {
        TDocRange both = outer;
        if (CompareDocPos(oldOuter.Start, both.Start) < 0) both.Start = oldOuter.Start;
        if (CompareDocPos(oldOuter.Finish, both.Finish) > 0) both.Finish = oldOuter.Finish;
        layout->RepaintRange(doc, both);
      }
    }
  }
  doc.FieldIndex().InvalidateSelectionFields();
  // What the caret's last move left behind belongs to the old selection too.
  ClearCaretMarks(doc);
  if (IEditingServices* services = EditingServices()) {
    // NoRefresh holds back RefreshUI alone; AfterSelectionChange is called in either case.
    if (!(flags & SelectFlag::NoRefresh)) services->RefreshUI();
    services->AfterSelectionChange(doc, doc.HasState(SelectionState::KeepWordCompletion));
  }
}

// Goes through SetSelection with an empty range at the document start, so repaint and formats
// follow as for other changes. The anchor moves there as well. Without a selection nothing
// happens.
void ClearSelection(TDoc& doc, int32_t flags) {
  if (HasSelection(doc)) SetSelection(doc, 0, 0, flags, 0, 0);
}

void SelectAll(TDoc& doc) {
  const TDocRange story = GetCurrentStoryRange(doc);
  SetSelection(doc, story.Start.Par, story.Start.Offset, 0, story.Finish.Offset, story.Finish.Par);
}

void NormalizeSelectionAtCells(TDoc& doc) {
  TCompoundFragment& selection = doc.Selection();
  if (selection.IsSingleEmpty()) return;
  // A single range that is exactly one table is kept whole; the steps below would break it up into
  // a block of cells.
  if (selection.Count() == 1) {
    TDocRange table;
    const TDocRange& only = selection.GetRange(0);
    if (TableOf(doc, only.Start.Par, table) && SameRange(table, only)) return;
  }
  // Runs downwards because MakeCellBlock deletes range r and appends its cells: the lower indexes
  // stay valid and the new cells are not visited again.
  for (int32_t r = selection.Count() - 1; r >= 0; --r) {
    TDocRange& range = selection.GetRange(r);
    OrderRangeEnds(doc, range.Start.Par, range.Start.Offset, range.Finish.Par, range.Finish.Offset);
    // A range that reaches the end of a cell and starts inside that cell takes the whole cell.
    // Selecting from offset 3 to behind the cell's end mark moves the start to the cell's first
    // position.
    if (IsTablePar(doc, range.Finish.Par)) {
      TDocRange cell;
      GetCellRange(doc, range.Finish.Par, cell);
      if (SamePos(range.Finish, cell.Finish) && CompareDocPos(range.Start, cell.Start) >= 0) range.Start = cell.Start;
    }
    if (range.Start.Par == range.Finish.Par) continue;
    const bool startInTable = IsTablePar(doc, range.Start.Par);
    const bool endInTable = IsTablePar(doc, range.Finish.Par);
    if (!startInTable && !endInTable) continue;
    TDocRange table;
    // Both ends in one table give a block of cells, but only if the end lies beyond the start's
    // cell; several paragraphs within one cell stay an ordinary text range.
    if (startInTable && endInTable && TableOf(doc, range.Start.Par, table) && range.Finish.Par <= table.Finish.Par &&
        !doc.HasState(SelectionState::NoCellBlocks)) {
      TDocRange cell;
      GetCellRange(doc, range.Start.Par, cell);
      // The call changes the list, so the reference to the range must not be used after it; the
      // loop goes straight on.
      if (cell.Finish.Par < range.Finish.Par) MakeCellBlock(doc, selection, r, table);
      continue;
    }
    TDocRange row;
    // Left here are ranges with one end outside the table, ranges over two tables, and ranges
    // under NoCellBlocks. Each end in a table moves out to the edge of its row, so no row is taken
    // in part.
    if (startInTable) {
      GetRowRange(doc, range.Start.Par, row);
      range.Start = row.Start;
    }
    if (endInTable) {
      GetRowRange(doc, range.Finish.Par, row);
      range.Finish = row.Finish;
    }
  }
  NormalizeFragment(doc, selection);
}

TCharFormat GetCharFormatInPar(TDoc& doc, int32_t par, int32_t offset) {
  TCharFormat format = PlainFormatAt(doc, par, offset);
  if (!doc.HasState(SelectionState::NoFieldEdgeCorrection) && doc.FieldCount() > 0)
    CorrectAtFieldEdge(doc, par, offset, format);
  return format;
}

TCharFormat GetCharFormatAt(TDoc& doc, const TDocPos& pos) {
  // A position behind the last paragraph reads as the end of that paragraph.
  if (pos.Par >= doc.ParCount()) {
    const int32_t last = doc.ParCount() - 1;
    return GetCharFormatInPar(doc, last, ParLength(doc, last));
  }
  return GetCharFormatInPar(doc, pos.Par, pos.Offset);
}

int32_t GetLanguageAt(TDoc& doc, int32_t par, int32_t offset) {
  return GetCharFormatInPar(doc, par, offset)[CharValue::Language];
}

TParFormat GetParFormatOfRange(const TDoc& doc, const TCompoundFragment* fragment, const TDocRange& range) {
  TParFormat result = DefParFormat();
  bool first = true;
  const auto visit = [&](const TDocRange& r) {
    // A finish may stand in the paragraph index just past the last one, so the loop is cut to
    // existing paragraphs.
    const int32_t lastPar = std::min(r.Finish.Par, doc.ParCount() - 1);
    for (int32_t p = r.Start.Par; p <= lastPar; ++p) {
      if (IsRowEndPar(doc, p)) continue;
      const TParFormat& format = doc.Par(p).Format();
      // The first paragraph supplies the starting values, and each later one turns those that
      // differ into UndefValue. If only row ends were visited, the default format is returned.
      if (first) {
        result = format;
        first = false;
        continue;
      }
      for (int32_t v = 0; v < ParValue::Count; ++v)
        if (result[v] != format[v]) result[v] = UndefValue;
    }
  };
  if (fragment) {
    for (int32_t i = 0; i < fragment->Count(); ++i) visit(fragment->GetRange(i));
  } else {
    visit(range);
  }
  return result;
}

TCharFormat GetCharFormatOfRange(const TDoc& doc, const TCompoundFragment* fragment, const TDocRange& range) {
  TCharFormat total = DefCharFormat();
  bool first = true;
  const auto visit = [&](const TDocRange& r) {
    const int32_t lastPar = std::min(r.Finish.Par, doc.ParCount() - 1);
    for (int32_t p = r.Start.Par; p <= lastPar; ++p) {
      if (IsRowEndPar(doc, p) || doc.Par(p).Length() == 0) continue;
      const int32_t from = p == r.Start.Par ? r.Start.Offset : 0;
      int32_t to = p == r.Finish.Par ? r.Finish.Offset : doc.Par(p).Length();
      // A range from (2, 5) to (4, 0) takes nothing from paragraph 4, so that paragraph must not
      // affect the result. The first paragraph is exempt, so an empty range still reads a
      // character.
      if (p == r.Finish.Par && to <= from && p != r.Start.Par) continue;
      // At least one character is read: 3 to 3 becomes 3 to 4. At the paragraph end, from = 5 with
      // length 5, the clamps below give the format of character 4 and no tag is marked.
      to = std::max(to, from + 1);
      TCharFormat format = CharFormatAtOffset(doc.Par(p), std::min(from, doc.Par(p).Length() - 1));
      MarkChangedValues(doc.Par(p).Content(), from, std::min(to, doc.Par(p).Length()) - 1, format);
      if (first) {
        total = format;
        first = false;
      } else {
        MergeCharFormat(total, format);
      }
    }
  };
  if (fragment) {
    for (int32_t i = 0; i < fragment->Count(); ++i) visit(fragment->GetRange(i));
  } else {
    visit(range);
  }
  return total;
}

void UpdateCurrentFormat(TDoc& doc) {
  doc.Highlighting().ClearInstanceHighlight();
  if (HasSelection(doc)) {
    // Only fills the parameter; with a fragment given, the range is not read.
    TDocRange unused;
    doc.CurParFormat() = GetParFormatOfRange(doc, &doc.Selection(), unused);
    doc.CurCharFormat() = GetCharFormatOfRange(doc, &doc.Selection(), unused);
  } else {
    const int32_t par = std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1);
    doc.CurParFormat() = doc.Par(par).Format();
    // KeepCurrentFormat protects the character format alone; the paragraph format always follows
    // the caret.
    if (!doc.HasState(SelectionState::KeepCurrentFormat)) doc.CurCharFormat() = GetCharFormatAt(doc, doc.Caret());
  }
  ClearCaretMarks(doc);
  // The formatting pages describe the new format from a fresh analysis, not from the ranges
  // they last showed.
  ForgetSimilarFormatting(doc);
}

namespace {

void UpdateTypingFormatCases(TDoc& doc, const TDocPos& at, bool forced);

}  // namespace

// The cases return early at several points. Wrapping them here lets the mouse mode be applied last
// on each of those paths.
void UpdateTypingFormat(TDoc& doc, const TDocPos& at, bool forced) {
  UpdateTypingFormatCases(doc, at, forced);
  ApplyMouseModeToTypingFormat(doc);
}

namespace {

// Sets the format for typed text and the formats before and after it in three cases: over a
// selection, at a place other than the caret (or forced), and at the caret itself.
void UpdateTypingFormatCases(TDoc& doc, const TDocPos& at, bool forced) {
  TDocPos pos = at;
  if (pos.Par >= doc.ParCount()) {
    pos.Par = doc.ParCount() - 1;
    pos.Offset = ParLength(doc, pos.Par);
  }
  TTypingFormats& formats = doc.TypingFormats();
  const int32_t length = ParLength(doc, pos.Par);
  const auto charFormat = [&](int32_t par, int32_t offset) {
    return CharFormatAtOffset(doc.Par(par), std::clamp(offset, 0, std::max(ParLength(doc, par) - 1, 0)));
  };
  // Text typed over a selection replaces it, so the formats come from the edges of the first
  // range; further ranges are not consulted.
  if (!forced && HasSelection(doc)) {
    const TDocRange& range = doc.Selection().GetRange(0);
    formats.Typing = doc.HasState(SelectionState::KeepTypingFormat)
                         ? GetCharFormatInPar(doc, range.Finish.Par, ParLength(doc, range.Finish.Par))
                         : GetCharFormatAt(doc, range.Start);
    formats.BeforeCaret = range.Start.Offset == 0 ? DefCharFormat() : formats.Typing;
    TDocPos end = range.Finish;
    if (end.Par >= doc.ParCount()) {
      end.Par = doc.ParCount() - 1;
      end.Offset = ParLength(doc, end.Par);
    }
    const int32_t story = doc.StoryOfPar(end.Par);
    // Behind a paragraph's mark the following character is the first of the next paragraph. This
    // holds within the main story only; elsewhere, and at its last paragraph, the clamp falls back
    // to the last character here.
    if (end.Offset >= ParLength(doc, end.Par) && story == Story::Main && end.Par < doc.StoryLastPar(Story::Main)) {
      formats.AfterCaret = charFormat(end.Par + 1, 0);
    } else {
      formats.AfterCaret = charFormat(end.Par, end.Offset);
    }
    const int32_t highlight = doc.CurCharFormat()[CharValue::Highlight];
    // A selection with mixed highlighting has UndefValue, which cannot be written as a colour, so
    // typing gets none.
    formats.Typing[CharValue::Highlight] = highlight == UndefValue ? NoHighlight : highlight;
    return;
  }
  const TDocPos& caret = doc.Caret();
  if (forced || !SamePos(caret, pos)) {
    formats.BeforeCaret = PlainFormatAt(doc, pos.Par, pos.Offset);
    formats.AfterCaret = formats.BeforeCaret;
    formats.Typing = GetCharFormatInPar(doc, pos.Par, pos.Offset);
    // The highlight comes from the character at the position, unlike the other values, which come
    // from the one before it.
    if (pos.Offset < length)
      formats.Typing[CharValue::Highlight] = charFormat(pos.Par, pos.Offset)[CharValue::Highlight];
    return;
  }
  // At the caret the current character format is used, so a format held there by KeepCurrentFormat
  // reaches the typed text.
  formats.Typing = doc.HasState(SelectionState::KeepTypingFormat) ? GetCharFormatInPar(doc, pos.Par, length)
                                                                   : doc.CurCharFormat();
  // A document without the main window's language sources (a hidden one) keeps the language.
  if (!doc.HasState(SelectionState::KeepTypingFormat) && InputLanguages()) ApplyInputLanguage(doc, formats.Typing);
  bool endMark = false;
  bool startMark = false;
  if (doc.FieldCount() > 0) {
    std::vector<TField*> around;
    doc.FieldIndex().GetFieldsInRange(TDocRange{pos, pos}, around);
    for (TField* field : around) {
      const bool markClass = field->Class == FieldClass::Field || field->Class == FieldClass::NoteReference ||
                             field->Class == FieldClass::NoteMark;
      // Notes whether a field ends or starts exactly at the caret, as the characters on its two
      // sides may then differ. Bookmarks count for neither mark.
      if (pos.Offset > 0 && markClass && SamePos(field->Range.Finish, pos)) endMark = true;
      if (field->Class != FieldClass::Bookmark && SamePos(field->Range.Start, pos)) startMark = true;
    }
  }
  // An end takes precedence when one field ends where the next starts. The format before is read
  // without the field-edge correction, so it is the field's own.
  if (endMark) {
    formats.BeforeCaret = PlainFormatAt(doc, pos.Par, pos.Offset);
    formats.AfterCaret = charFormat(pos.Par, pos.Offset);
  } else if (startMark) {
    formats.AfterCaret = charFormat(pos.Par, pos.Offset);
    formats.BeforeCaret =
        pos.Offset == 0 ? formats.AfterCaret : GetCharFormatInPar(doc, pos.Par, pos.Offset - 1);
  } else if (doc.HasState(SelectionState::FormatBeforeFromText)) {
    formats.BeforeCaret = GetCharFormatAt(doc, pos);
    formats.AfterCaret = formats.BeforeCaret;
  } else {
    formats.BeforeCaret = doc.CurCharFormat();
    formats.AfterCaret = pos.Offset < length ? charFormat(pos.Par, pos.Offset) : GetCharFormatAt(doc, pos);
  }
  int32_t& highlight = formats.Typing[CharValue::Highlight];
  // Highlighting continues only in front of a character other than the paragraph's last. With
  // length 6, offsets 0 to 4 take the highlight of the character at the caret, while 5 and 6 get
  // none.
  if (highlight != UndefValue && highlight != NoHighlight)
    highlight = pos.Offset < length - 1 ? charFormat(pos.Par, pos.Offset)[CharValue::Highlight] : NoHighlight;
}

}  // namespace

// Keeps the formats of the character at the start and of the one at the finish. The finish is
// exclusive, so a range 2 to 5 stores characters 2 and 5, the second being the first behind the
// range; at a paragraph end the last character is used.
void StoreRangeEdgeFormats(TDoc& doc, const TDocRange& range) {
  const auto at = [&](const TDocPos& pos) {
    const int32_t par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
    return CharFormatAtOffset(doc.Par(par), std::clamp(pos.Offset, 0, std::max(ParLength(doc, par) - 1, 0)));
  };
  doc.TypingFormats().ReplaceStart = at(range.Start);
  doc.TypingFormats().ReplaceEnd = at(range.Finish);
}

bool RangeCutsTableRow(TDoc& doc, const TDocRange& range) {
  const bool startInTable = IsTablePar(doc, range.Start.Par);
  const int32_t endPar = std::min(range.Finish.Par, doc.ParCount() - 1);
  const bool endInTable = IsTablePar(doc, endPar);
  if (startInTable && endInTable) {
    TDocRange cell;
    GetCellRange(doc, range.Start.Par, cell);
    // A range that stays in one cell and stops before its end touches only text, so no row is cut.
    if (PosInRangeIncl(range.Finish, cell) && CompareDocPos(range.Finish, cell.Finish) < 0) return false;
  }
  TDocRange row;
  if (startInTable) {
    GetRowRange(doc, range.Start.Par, row);
    // Otherwise a row is cut if the range starts after the row's start or, below, stops before the
    // row's finish. Ranges of whole rows pass both tests.
    if (CompareDocPos(range.Start, row.Start) > 0) return true;
  }
  if (endInTable) {
    GetRowRange(doc, endPar, row);
    if (CompareDocPos(range.Finish, row.Finish) < 0) return true;
  }
  return false;
}

bool RangeHasNoteEnd(TDoc& doc, const TDocRange& range) {
  const auto inNotes = [&](int32_t par) {
    const int32_t story = doc.StoryOfPar(std::min(par, doc.ParCount() - 1));
    return story == Story::Footnotes || story == Story::Endnotes;
  };
  // Skips the field search when neither end lies in a notes story.
  if (!inNotes(range.Start.Par) && !inNotes(range.Finish.Par)) return false;
  std::vector<TField*> around;
  doc.FieldIndex().GetFieldsInRange(range, around);
  for (const TField* field : around) {
    if (field->Class != FieldClass::NoteText) continue;
    // Finish is exclusive, so this steps back to the note's last character. A note finishing at
    // (7, 0) after a paragraph of length 12 has it at (6, 11).
    TDocPos last = field->Range.Finish;
    if (last.Offset > 0) {
      --last.Offset;
    } else if (last.Par > 0) {
      --last.Par;
      last.Offset = ParLength(doc, last.Par) - 1;
    }
    // The last character must lie inside the range: with (6, 11), a range up to (6, 11) leaves the
    // note's end alone and one up to (7, 0) takes it in.
    if (CompareDocPos(range.Start, last) <= 0 && CompareDocPos(last, range.Finish) < 0) return true;
  }
  return false;
}

bool SelectionHasNoteEnd(TDoc& doc) {
  const TCompoundFragment& selection = doc.Selection();
  if (!HasSelection(doc)) return false;
  for (int32_t r = 0; r < selection.Count(); ++r)
    if (RangeHasNoteEnd(doc, selection.GetRange(r))) return true;
  return false;
}

bool IsWholeWordRange(const TDoc& doc, const TDocRange& range) {
  if (IsEmptyRange(range)) return false;
  const auto edgeOk = [&](const TDocPos& pos) {
    if (pos.Par >= doc.ParCount()) return true;
    const int32_t length = ParLength(doc, pos.Par);
    if (pos.Offset <= 0 || pos.Offset >= length) return true;
    // A separator on either side is enough, so a range may end before a space or include it, if
    // the space is a separator.
    return InClass(WordSeparators(), PlainAt(doc, pos.Par, pos.Offset - 1)) ||
           InClass(WordSeparators(), PlainAt(doc, pos.Par, pos.Offset));
  };
  if (!edgeOk(range.Start) || !edgeOk(range.Finish)) return false;
  // A single picture or object character can pass the edge tests, yet it is not a word.
  if (range.Start.Par == range.Finish.Par && range.Finish.Offset == range.Start.Offset + 1) {
    const uint8_t c = PlainAt(doc, range.Start.Par, range.Start.Offset);
    if (c == PlainCode::Picture || c == PlainCode::Object) return false;
  }
  return true;
}

TDocRange GetCurrentStoryRange(TDoc& doc) {
  if (TField* area = doc.EditedHeaderFooter()) return area->Range;
  const int32_t story = doc.StoryOfPar(std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1));
  TDocRange range;
  const int32_t last = doc.StoryLastPar(story);
  MakeDocRange(doc.StoryFirstPar(story), 0, last, ParLength(doc, last), range);
  return range;
}

TDocRange GetStoryRangeAt(TDoc& doc, const TDocPos& pos) {
  const int32_t par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  const int32_t story = doc.StoryOfPar(par);
  if (story == Story::HeadersFooters) {
    TField* edited = doc.EditedHeaderFooter();
    // The area being edited is preferred; otherwise the header or footer field at the paragraph's
    // start is looked up. If none is found, the whole story is returned.
    if (edited && PosInRangeIncl(pos, edited->Range)) return edited->Range;
    TDocRange area;
    if (doc.FieldIndex().FindFieldAt({par, 0, 0, 0}, &area, TFieldTypeSet(), AnyFieldType, FieldClass::HeaderFooter))
      return area;
  }
  TDocRange range;
  const int32_t last = doc.StoryLastPar(story);
  MakeDocRange(doc.StoryFirstPar(story), 0, last, ParLength(doc, last), range);
  return range;
}

// Without a selection the caret's paragraph decides. Only the starts of the ranges are compared;
// where they finish is not checked.
int32_t GetSelectionStory(const TDoc& doc) {
  if (!HasSelection(doc)) return doc.StoryOfPar(std::clamp(doc.Caret().Par, 0, doc.ParCount() - 1));
  const TCompoundFragment& selection = doc.Selection();
  const int32_t story = doc.StoryOfPar(selection.GetRange(0).Start.Par);
  for (int32_t r = 1; r < selection.Count(); ++r)
    if (doc.StoryOfPar(selection.GetRange(r).Start.Par) != story) return 255;
  return story;
}

}  // namespace tessarin
