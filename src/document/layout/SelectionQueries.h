// SelectionQueries.h — the small, very frequent tests on a document's selection that
// commands, mouse, keyboard and painting code ask, and the canonical form of a range list.
#pragma once
#include <cstdint>

#include "document/model/DocPos.h"
#include "document/model/TCompoundFragment.h"

namespace tessarin {

class TDoc;

bool IsInSelection(const TDoc& doc, const TDocPos& pos);
// The selection is empty when it holds a single empty range.
bool HasSelection(const TDoc& doc);
bool HasSingleSelection(const TDoc& doc);
// Whether the current paragraph format is in a table: every paragraph the selection (or
// the caret) touches has the same positive table value, so a mixed value counts as not.
bool IsCurrentParInTable(const TDoc& doc);
bool IsSelectionInOneTable(TDoc& doc);
// Not empty, first start and last end in one table, and no range inside one cell that
// stops short of that cell's end.
bool IsCellSelection(TDoc& doc, const TCompoundFragment& fragment);
bool SelectionHasOnlyRowEnds(TDoc& doc);
// Commands that format text are disabled when this holds.
bool IsOnlyRowEndSelected(TDoc& doc);
bool IsSelectionContinuous(TDoc& doc);
// In place: whole cells widened, sorted, merged, and neighbours across paragraph
// boundaries joined where tables allow it (whole rows with whole rows and the text around
// the table, whole cells of one row with each other; partial cell contents stay apart).
void NormalizeFragment(TDoc& doc, TCompoundFragment& fragment);

}  // namespace tessarin
