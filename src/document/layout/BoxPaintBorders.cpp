// The borders of a table part: every cell gives four segments, segments on one line give way to
// stronger ones so that a shared edge is drawn once, in the stronger border, and the strongest
// are drawn last to lie on top where lines cross.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "document/layout/BoxPaint.h"
#include "document/layout/BoxPaintState.h"
#include "document/layout/TBox.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

constexpr uint32_t BorderSilverColor = 0xC0C0C0;
constexpr uint32_t GridColor = 0x808080;

bool IsBorderDraft(const TDocView& view) {
  return view.ViewMode() == ViewModes::Draft || view.ViewMode() == ViewModes::DraftWrapped;
}

bool GridlinesShown(const TDoc& doc) {
  const bool option = (Options().View.Flags & ViewFlag::Gridlines) != 0;
  return (option && !doc.HasState(DocState::Printing) && !doc.View().PrintPreview()) ||
         doc.HasState(BoxPaintState::ShowGridlines);
}

int32_t PixelWidth(const TDocView& view, const TBorderRecord& border) {
  if (border.Kind == NoBorder || border.Kind == UndefValue) return 0;
  return std::max(1, view.TwipsToPixelsY(border.Width));
}

// Kind 0 is a border no one set: a row read from a file without border words has only such
// borders. It draws as no border does, a gridline at most, and never as a line of its own.
TBorderRecord AsPainted(const TBorderRecord& border) {
  if (border.Kind != 0) return border;
  return {0, NoBorder, AutoColor, {}};
}

bool DrawsLine(const TBorderRecord& border) { return border.Kind != NoBorder && border.Kind != UndefValue; }

// Which of two borders holds a stretch they share, and lies on top where they cross: a line
// always beats a border that draws none, whatever its kind (the border order would let a
// gridline hide a double line); otherwise the border order decides.
int32_t Stronger(const TBorderRecord& a, const TBorderRecord& b) {
  if (DrawsLine(a) != DrawsLine(b)) return DrawsLine(a) ? 1 : -1;
  return CompareBorders(a, b);
}

// The segments of one line, ordered by start and not overlapping.
using TChain = std::vector<TBorderSegment>;

class TSegmentCollector {
public:
  TSegmentCollector(const TDoc& doc) : FView(doc.View()), FGridlines(GridlinesShown(doc)) {}

  // A border from start to finish at position, between the two borders that cross its ends.
  void Add(uint8_t orientation, const TBorderRecord& border, int32_t position, int32_t start, int32_t finish,
           const TBorderRecord& crossStart, const TBorderRecord& crossFinish) {
    if (border.Kind == NoBorder && !FGridlines) return;
    const int32_t w = PixelWidth(FView, border);
    const int32_t a = std::min(w, PixelWidth(FView, crossStart));
    const int32_t c = std::min(w, PixelWidth(FView, crossFinish));
    Insert(FChains[{orientation, position}], {orientation, border, position, start - a / 2, finish + c - c / 2});
  }

  std::vector<TBorderSegment> Take() {
    std::vector<TBorderSegment> all;
    for (auto& [key, chain] : FChains) {
      TChain merged;
      for (const TBorderSegment& s : chain) {
        if (!merged.empty() && merged.back().Finish == s.Start && CompareBorders(merged.back().Border, s.Border) == 0)
          merged.back().Finish = s.Finish;
        else
          merged.push_back(s);
      }
      all.insert(all.end(), merged.begin(), merged.end());
    }
    // Weaker first, and at equal strength vertical before horizontal. The order of borders is
    // not a strict ordering for every pair of kinds, so a plain insertion keeps this well defined.
    std::vector<TBorderSegment> ordered;
    ordered.reserve(all.size());
    for (const TBorderSegment& s : all) {
      auto at = ordered.end();
      while (at != ordered.begin()) {
        const TBorderSegment& before = *(at - 1);
        const int32_t order = Stronger(before.Border, s.Border);
        if (order < 0 || (order == 0 && !(before.Orientation == 0 && s.Orientation == 1))) break;
        --at;
      }
      ordered.insert(at, s);
    }
    return ordered;
  }

private:
  static void Insert(TChain& chain, const TBorderSegment& added) {
    if (added.Finish <= added.Start) return;
    TChain result;
    int32_t cursor = added.Start;
    const auto piece = [&](const TBorderSegment& from, int32_t start, int32_t finish) {
      if (finish <= start) return;
      TBorderSegment s = from;
      s.Start = start;
      s.Finish = finish;
      result.push_back(s);
    };
    for (const TBorderSegment& old : chain) {
      if (old.Finish <= added.Start || old.Start >= added.Finish) {
        result.push_back(old);
        continue;
      }
      piece(old, old.Start, added.Start);
      piece(added, cursor, old.Start);
      const int32_t from = std::max(old.Start, added.Start);
      const int32_t to = std::min(old.Finish, added.Finish);
      piece(Stronger(added.Border, old.Border) > 0 ? added : old, from, to);
      piece(old, added.Finish, old.Finish);
      cursor = std::max(cursor, to);
    }
    piece(added, cursor, added.Finish);
    std::sort(result.begin(), result.end(),
              [](const TBorderSegment& a, const TBorderSegment& b) { return a.Start < b.Start; });
    chain = std::move(result);
  }

  const TDocView& FView;
  bool FGridlines;
  std::map<std::pair<uint8_t, int32_t>, TChain> FChains;
};

}  // namespace

std::vector<TBorderSegment> CollectBorderSegments(TTableBox& table) {
  TDoc& doc = *table.Doc;
  const bool draft = IsBorderDraft(doc.View());
  TSegmentCollector collector(doc);
  for (const TBox* child : table.Children) {
    if (child->Kind != BoxKind::Cell || child->HasFlag(BoxFlag::MergedContinuation | BoxFlag::RowEnd)) continue;
    const auto& cell = static_cast<const TCellBox&>(*child);
    if (!cell.CellRecord) continue;
    const auto& b = cell.CellRecord->Borders;
    const TBorderRecord left = AsPainted(b[BorderSide::Left]);
    const TBorderRecord top = AsPainted(b[BorderSide::Top]);
    const TBorderRecord right = AsPainted(b[BorderSide::Right]);
    const TBorderRecord bottom = AsPainted(b[BorderSide::Bottom]);
    collector.Add(1, left, cell.PixelLeft, cell.PixelTop, cell.PixelBottom, top, bottom);
    collector.Add(1, right, cell.PixelRight, cell.PixelTop, cell.PixelBottom, top, bottom);
    bool drawTop = true;
    bool drawBottom = true;
    if (draft) {
      drawTop = cell.HasFlag(BoxFlag::CellStarts) &&
                (!cell.HasFlag(BoxFlag::FirstRow) || table.HasFlag(BoxFlag::TableStarts));
      drawBottom = cell.HasFlag(BoxFlag::CellComplete);
    }
    if (drawTop) collector.Add(0, top, cell.PixelTop, cell.PixelLeft, cell.PixelRight, left, right);
    if (drawBottom) collector.Add(0, bottom, cell.PixelBottom, cell.PixelLeft, cell.PixelRight, left, right);
  }
  return collector.Take();
}

void TBoxPainter::PaintTableBorders() {
  auto& table = static_cast<TTableBox&>(FBox);
  const std::vector<TBorderSegment> segments = CollectBorderSegments(table);
  if (segments.empty()) return;
  const bool draft = IsBorderDraft(FView);
  int32_t lowest = FHeight;
  if (draft && table.Page) {
    // The visible part of the page: the table ends there in the Draft views.
    const TPoint origin = table.GetOriginWithin({0, 0}, table.Page);
    lowest = std::min(lowest, table.Page->PixelBottom - table.Page->PixelTop - origin.Y);
  }
  const bool inactive = table.TableStartPar >= 0 && table.TableStartPar < FDoc.ParCount() &&
                        FDoc.IsParInactive(table.TableStartPar);
  const uint32_t autoText = uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
  uint32_t automatic = autoText;
  if (inactive && !FView.PrintPreview() && !FPrinting) automatic = uint32_t(ResolveTextColor(BorderSilverColor, AutoColor));

  for (const TBorderSegment& s : segments) {
    const bool grid = s.Border.Kind == NoBorder;
    const bool undefined = s.Border.Kind == UndefValue;
    const int32_t t = grid ? std::max(1, FView.TwipsToPixelsY(10)) : PixelWidth(FView, s.Border);
    const bool horizontal = s.Orientation == 0;
    const int32_t along = horizontal ? FWidth : FHeight;
    const int32_t across = horizontal ? lowest : FWidth;
    const int32_t start = std::max(0, s.Start);
    const int32_t finish = std::min(along, s.Finish);
    if (finish <= start) continue;
    int32_t near = s.Position - t / 2;
    if (near + t > across) near = across - t;
    if (near < 0) near = 0;
    const auto band = [&](int32_t from, int32_t thickness) {
      return horizontal ? TRect{FX + start, FY + from, FX + finish, FY + from + thickness}
                        : TRect{FX + from, FY + start, FX + from + thickness, FY + finish};
    };
    if (grid) {
      const uint32_t color = uint32_t(ResolveTextColor(GridColor, AutoColor));
      const int32_t middle = near + t / 2;
      if (horizontal)
        DottedHorz(FX + start, FX + finish - 1, FY + middle, 2, color);
      else
        DottedVert(FX + middle, FY + start, FY + finish - 1, 2, color);
      continue;
    }
    if (undefined) {
      if (!FPrinting) continue;
      for (int32_t i = -4; i <= 4; ++i) {
        const int32_t gray = 228 + 6 * std::abs(i);
        const uint32_t color = uint32_t(ResolveTextColor(gray | gray << 8 | gray << 16, AutoColor));
        FDC.FillRect(band(s.Position + i, 1), color);
      }
      continue;
    }
    uint32_t color = uint32_t(s.Border.Color);
    if (s.Border.Color == AutoColor || (inactive && !FPrinting)) color = automatic;
    if (t > 0) Fill(band(near, t), color);
  }
}

}  // namespace tessarin
