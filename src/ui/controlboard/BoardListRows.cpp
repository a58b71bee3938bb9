#include "ui/controlboard/BoardListRows.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>

#include "document/layout/Caret.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"

namespace tessarin {

int32_t TopRowShowing(int32_t top, int32_t row, int32_t visible) {
  if (row < 0) return top;
  if (row < top) return row;
  if (row - visible >= top) return row - visible + 1;
  return top;
}

int32_t ListTopRow(const QListWidget& list) {
  const int32_t row = list.indexAt(QPoint(1, 1)).row();
  return std::max(row, 0);
}

int32_t ListVisibleRows(const QListWidget& list) {
  const int32_t rowHeight = list.count() > 0 ? list.sizeHintForRow(0) : 0;
  return rowHeight > 0 ? std::max(1, list.viewport()->height() / rowHeight) : 1;
}

void RestoreListTopRow(QListWidget& list, int32_t& top, int32_t highlighted) {
  if (list.count() == 0) {
    top = 0;
    return;
  }
  top = std::clamp(TopRowShowing(top, highlighted, ListVisibleRows(list)), 0, list.count() - 1);
  list.scrollToItem(list.item(top), QAbstractItemView::PositionAtTop);
}

void SelectAndShowRanges(TDoc& doc, const TCompoundFragment& ranges) {
  doc.Selection().Assign(ranges);
  doc.Selection().Normalize();
  PlaceCaretAtSelectionStart(doc);
  UpdateCurrentFormat(doc);
  // A document without a window has nothing to show.
  if (!doc.Window()) return;
  doc.ScrollToCaret(ScrollMode::HalfWindow);
  doc.Repaint();
}

bool SelectionHoldsStart(TDoc& doc, const TDocPos& start) {
  if (doc.Highlighting().Step() != 0 || !HasSelection(doc)) return false;
  const TCompoundFragment& selection = doc.Selection();
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const TDocRange& r = selection.GetRange(i);
    if (CompareDocPos(r.Start, start) <= 0 && CompareDocPos(start, r.Finish) < 0) return true;
  }
  return false;
}

}  // namespace tessarin
