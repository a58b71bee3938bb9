#include "ui/controlboard/BoardListRows.h"

#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <vector>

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

namespace {

// The user's own selection as it was when a page's hover preview began, and what that preview
// shows: while it shows, the document's selection is the preview's.
struct TBoardPreview {
  int32_t DocSerial = -1;
  TDocRange Shown{};
  std::vector<TDocRange> Selection;
};

TBoardPreview& BoardPreview() {
  static TBoardPreview preview;
  return preview;
}

// The selection saved by the page's preview that the document shows now; nullptr when it shows
// none, or one that someone else began.
const std::vector<TDocRange>* SavedByPagePreview(TDoc& doc) {
  const TBoardPreview& preview = BoardPreview();
  const THighlighting& highlighting = doc.Highlighting();
  if (preview.DocSerial != doc.SerialNumber() || highlighting.Step() == 0) return nullptr;
  const TCompoundFragment& shown = highlighting.HighlightedRanges();
  if (shown.Count() != 1 || !SameRange(shown.GetRange(0), preview.Shown)) return nullptr;
  return &preview.Selection;
}

}  // namespace

void BeginBoardPreview(TDoc& doc, const TDocRange& range) {
  TBoardPreview& preview = BoardPreview();
  if (doc.Highlighting().Step() == 0) {
    preview.DocSerial = doc.SerialNumber();
    const TCompoundFragment& selection = doc.Selection();
    preview.Selection.clear();
    for (int32_t i = 0; i < selection.Count(); ++i) preview.Selection.push_back(selection.GetRange(i));
  } else if (!SavedByPagePreview(doc)) {
    preview.DocSerial = -1;  // a preview begun elsewhere: the selection it saved is unknown here
  }
  doc.Highlighting().BeginTemporaryHighlight(nullptr, range, false);
  preview.Shown = range;
}

namespace {

// The selection a hover test judges: the user's own, or while a page's preview shows, the one
// from before it; nullptr during a preview begun elsewhere. `own` holds the copy when needed.
const std::vector<TDocRange>* SelectionToJudge(TDoc& doc, std::vector<TDocRange>& own, bool onlyRealSelection) {
  if (doc.Highlighting().Step() != 0) return SavedByPagePreview(doc);
  if (!onlyRealSelection || HasSelection(doc)) {
    for (int32_t i = 0; i < doc.Selection().Count(); ++i) own.push_back(doc.Selection().GetRange(i));
  }
  return &own;
}

}  // namespace

bool SelectionHoldsStart(TDoc& doc, const TDocPos& start) {
  std::vector<TDocRange> own;
  const std::vector<TDocRange>* selection = SelectionToJudge(doc, own, true);
  if (!selection) return false;
  return std::any_of(selection->begin(), selection->end(), [&](const TDocRange& r) {
    return CompareDocPos(r.Start, start) <= 0 && CompareDocPos(start, r.Finish) < 0;
  });
}

bool SelectionIsRange(TDoc& doc, const TDocRange& range) {
  std::vector<TDocRange> own;
  const std::vector<TDocRange>* selection = SelectionToJudge(doc, own, false);
  return selection && selection->size() == 1 && CompareDocPos(selection->front().Start, range.Start) == 0 &&
         CompareDocPos(selection->front().Finish, range.Finish) == 0;
}

}  // namespace tessarin
