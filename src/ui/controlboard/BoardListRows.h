// BoardListRows.h — the top row of a Control Board list, which each document keeps so that a
// switch back to it shows the rows it showed, moved only as far as the highlighted row needs.
#pragma once
#include <cstdint>

class QListWidget;

namespace tessarin {

class TCompoundFragment;
class TDoc;
struct TDocPos;
struct TDocRange;

// With `visible` whole rows shown from `top`: a row above makes it the top row, a row below the
// last shown one makes it the last shown one; otherwise the top row stays.
int32_t TopRowShowing(int32_t top, int32_t row, int32_t visible);

// The list's first shown row (0 for an empty list), and the whole rows its viewport shows.
int32_t ListTopRow(const QListWidget& list);
int32_t ListVisibleRows(const QListWidget& list);

// Shows the document's kept top row, moved by TopRowShowing for the highlighted row (none: -1),
// and keeps the result.
void RestoreListTopRow(QListWidget& list, int32_t& top, int32_t highlighted);

// The ranges (at least one) become the document's selection, as a page command that selects
// paragraphs leaves it: caret and anchor at its start, the current format taken from it, and the
// window scrolled to the caret and repainted.
void SelectAndShowRanges(TDoc& doc, const TCompoundFragment& ranges);

// Starts or moves a page's hover preview of the range, keeping the user's selection as it was
// when the preview began.
void BeginBoardPreview(TDoc& doc, const TDocRange& range);
// Whether a range of the document's selection holds the position: a hover preview of what starts
// there would show nothing new. While a page's preview shows, the selection from before it is
// asked instead; during another preview the answer is false.
bool SelectionHoldsStart(TDoc& doc, const TDocPos& start);
// Whether the selection is exactly the one range, judged the same way.
bool SelectionIsRange(TDoc& doc, const TDocRange& range);

}  // namespace tessarin
