// The Spotlight band: the window rectangle of the lines the Spotlight range covers, which the
// window painter leaves clear while it greys the rest.
#include <algorithm>

#include "document/editing/TableQueries.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/WindowPaint.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/UndefValue.h"
#include "foundation/TOptions.h"

namespace tessarin {

bool& NoSpotlightEffects() {
  static bool off = false;
  return off;
}

namespace {

// The laid-out line that holds the position; nullptr when its paragraph is not placed or the
// offset lies beyond its last line. A range's start at a soft line start lies on the line it
// starts, its end there on the line above.
TLine* LineAt(TDoc& doc, const TDocPos& pos, bool rangeStart) {
  if (pos.Par < 0 || pos.Par >= doc.ParCount()) return nullptr;
  const TPar& par = doc.Par(pos.Par);
  if (!par.IsPlaced()) return nullptr;
  int32_t index = par.FindLine(pos.Offset, 0, false);
  if (index == UndefValue || index < 0 || index >= par.LineCount()) return nullptr;
  const TLine* found = par.Lines()[size_t(index)];
  if (rangeStart && found && index + 1 < par.LineCount() && pos.Offset >= found->PlainOffset + found->CharCount)
    ++index;
  TLine* line = par.Lines()[size_t(index)];
  if (!line || !line->Box || pos.Offset > line->PlainOffset + line->CharCount) return nullptr;
  return line;
}

// The box whose width the band takes: the table cell of a line in a table, else its column,
// or the header/footer area being edited.
TBox* BandBox(TLine& line) {
  if (TBox* cell = line.Box->FindCellBox()) return cell;
  return line.Box->FindColumnOrHeaderArea();
}

// From view pixels to window pixels.
struct TWindowPlace {
  int32_t Dx = 0;
  int32_t Dy = 0;
};

int32_t LineTop(TDoc& doc, const TLine& line, const TWindowPlace& place) {
  const TBox& box = *line.Box;
  return box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop}).Y + doc.View().TwipsToPixelsY(line.Y) + place.Dy;
}

TRect BoxRect(const TBox& box, const TWindowPlace& place) {
  const TPoint at = box.GetScreenOrigin({0, 0});
  return {at.X + place.Dx, at.Y + place.Dy, at.X + place.Dx + box.PixelRight - box.PixelLeft,
          at.Y + place.Dy + box.PixelBottom - box.PixelTop};
}

bool InTable(TDoc& doc, int32_t par) { return IsTablePar(doc, par); }

bool SameTable(TDoc& doc, int32_t a, int32_t b) {
  TDocRange ra;
  TDocRange rb;
  GetTableRange(doc, a, ra);
  GetTableRange(doc, b, rb);
  return SamePos(ra.Start, rb.Start);
}

// Where the selection ends, or the caret without a selection.
TDocPos SelectionEnd(TDoc& doc) {
  if (doc.Selection().IsSingleEmpty()) return doc.Caret();
  TDocRange outer;
  doc.Selection().GetOuterRange(outer);
  return outer.Finish;
}

}  // namespace

bool ComputeSpotlightBand(TDoc& doc, const TDocRange& range, const TRect& textArea, TRect& band) {
  TLine* first = LineAt(doc, range.Start, true);
  TLine* last = LineAt(doc, range.Finish, false);
  if (!first || !last) return false;
  const bool printLayout = doc.View().ViewMode() == ViewModes::PrintLayout;

  if (first != last && printLayout && doc.StoryOfPar(range.Start.Par) == doc.StoryOfPar(range.Finish.Par) &&
      first->Box->FindColumnBox() != last->Box->FindColumnBox()) {
    // A paragraph that runs on into the next column is lit only in the caret's column; any
    // other range across columns cannot be shown as one band.
    if (!(Options().View.Spotlight & SpotlightSetting::CurrentParagraph) || range.Start.Par != range.Finish.Par)
      return false;
    if (!doc.Selection().IsSingleEmpty()) {
      TDocRange outer;
      doc.Selection().GetOuterRange(outer);
      TLine* a = LineAt(doc, outer.Start, true);
      TLine* b = LineAt(doc, outer.Finish, false);
      if (!a || !b || a->Box->FindColumnBox() != b->Box->FindColumnBox()) return false;
    }
    TLine* anchor = LineAt(doc, SelectionEnd(doc), false);
    if (!anchor || anchor->Par != first->Par) return false;
    const TBox* column = anchor->Box->FindColumnBox();
    first = last = nullptr;
    for (TLine* line : doc.Par(range.Start.Par).Lines()) {
      if (!line || !line->Box || line->Box->FindColumnBox() != column) continue;
      if (!first) first = line;
      last = line;
    }
    if (!first) return false;
    doc.SetState(WindowPaintState::SpotlightInCaretColumn, true);
  }

  const TPoint scroll = doc.View().ScrollOrigin();
  const TWindowPlace place{textArea.Left - scroll.X, textArea.Top - scroll.Y};
  band.Top = LineTop(doc, *first, place) - 1;
  band.Bottom = LineTop(doc, *last, place) + last->GetPixelHeight() + 1;

  const int32_t firstPar = first->Par->Index();
  const int32_t lastPar = last->Par->Index();
  const bool firstInTable = InTable(doc, firstPar);
  const bool lastInTable = InTable(doc, lastPar);
  if (firstInTable != lastInTable || (firstInTable && !SameTable(doc, firstPar, lastPar))) {
    band.Left = textArea.Left;
    band.Right = textArea.Right;
  } else if (!printLayout && !firstInTable) {
    band.Left = 0;
    band.Right = textArea.Right;
  } else {
    const TBox* left = BandBox(*first);
    const TBox* right = BandBox(*last);
    if (!left || !right) return false;
    band.Left = BoxRect(*left, place).Left - 1;
    band.Right = BoxRect(*right, place).Right;
  }

  // A range that ends in a row's end mark reaches down to the bottom of the row's last cell.
  if (!doc.EditedHeaderFooter() && lastInTable && IsRowEndPar(doc, range.Finish.Par) && range.Finish.Par > 0) {
    int32_t par = range.Finish.Par - 1;
    if (IsVMergedCell(doc, par)) par = GetVMergeStartPar(doc, par);
    const TPar& cellPar = doc.Par(par);
    if (cellPar.IsPlaced() && cellPar.Lines().back() && cellPar.Lines().back()->Box) {
      if (const TBox* cell = cellPar.Lines().back()->Box->FindCellBox()) band.Bottom = BoxRect(*cell, place).Bottom;
    }
  }
  return true;
}

}  // namespace tessarin
