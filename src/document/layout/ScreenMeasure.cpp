/*
 * Converts a line's layout positions into whole-pixel character widths and answers position
 * questions from them. MeasureLineForScreen caches the widths in the line under a key made of both
 * zooms; CharIndexToX and XToCharIndex call it first, and block selection reaches it through them.
 * ComputeScreenWidths does the rounding: it carries fractions of a pixel along the line and hands
 * out whole pixels where a character falls short of its directly measured width. The work buffers
 * are shared by all measurements, so two must not run at the same time.
 */
#include "document/layout/ScreenMeasure.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/TLine.h"
#include "document/layout/TLineFiller.h"
#include "document/model/ContentTags.h"
#include "document/model/TCompoundFragment.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// Work buffers that persist between measurements and only grow.
struct TScreenBuffers {
  std::vector<int32_t> Direct;
  std::vector<int32_t> Remainders;
  std::vector<uint8_t> Served;
};

// Allocated once and never freed, so the buffers outlive other static objects at exit.
TScreenBuffers& Buffers() {
  static TScreenBuffers& buffers = *new TScreenBuffers();
  return buffers;
}

// The horizontal zoom fills the upper 16 bits and the zoom the lower, so the zoom must stay below
// 65536 for keys to be distinct.
int32_t MeasureKeyOf(const TDocView& view) { return (view.HorzZoom() << 16) | view.Zoom(); }

}  // namespace

// positions needs count + 1 entries and is read even for a count of 0; codes, direct and widths
// need count. A position is an eighth of a pixel at 100 %, so position times zoom over 800 gives
// pixels. Three characters 11 wide at zoom 100 yield 1 pixel each with remainder 300; the third
// brings the sum to 900, one extra pixel is given if a direct width allows it, and 100 is carried
// on.
void ComputeScreenWidths(const int32_t* positions, const uint8_t* codes, const int32_t* direct, int32_t count,
                         int32_t horzZoom, int32_t zoom, int32_t* widths) {
  TScreenBuffers& buffers = Buffers();
  if (buffers.Remainders.size() < size_t(count)) {
    buffers.Remainders.resize(size_t(count));
    buffers.Served.resize(size_t(count));
  }
  int32_t* remainders = buffers.Remainders.data();
  uint8_t* served = buffers.Served.data();
  std::fill(served, served + count, uint8_t(0));
  const int64_t hz = horzZoom;
  // What a character that gives back a pixel owes the line; the same for every character.
  const int64_t shrinkDebt = MulDiv(100, 800, horzZoom);
  const bool sameZoom = horzZoom == zoom;
  int64_t x = int64_t(positions[0]) * hz / 800;
  int64_t accumulator = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (codes[i] == PlainCode::Tab) {
      // A tab ends exactly at its stop; what the text before it lost is forgotten.
      const int64_t w = std::max<int64_t>(0, int64_t(positions[i + 1]) * hz / 800 - x);
      widths[i] = int32_t(w);
      x += w;
      accumulator = 0;
      remainders[i] = 0;
    } else {
      const int64_t c = int64_t(positions[i + 1] - positions[i]) * hz;
      int64_t w = c / 800;
      const int64_t remainder = c % 800;
      x += w;
      accumulator += remainder;
      remainders[i] = int32_t(remainder);
      // Taken without a branch: about one character in five is near a whole pixel, in no
      // pattern a prediction could follow.
      const bool shrink =
          (remainder < 160) & sameZoom & (w - direct[i] > std::max<int64_t>(1, direct[i] / 10));
      w -= shrink;
      x -= shrink;
      accumulator += shrink ? shrinkDebt : 0;
      widths[i] = int32_t(w);
    }
    // A full pixel is due at 800; at the line's end more than half a pixel is enough, so that the
    // total is rounded.
    if (accumulator >= 800 || (i == count - 1 && accumulator > 400)) {
      int32_t choice = i;
      int32_t deficit = direct[i] - widths[i];
      // Taken without branches: which neighbour wins depends on the text, and guessing it
      // wrong at every other character cost more than the comparisons.
      for (int32_t j = i - 1; j >= std::max(0, i - 5); --j) {
        if (codes[j] == PlainCode::Tab) break;
        const int32_t d = direct[j] - widths[j];
        const bool larger = d > deficit;
        const bool tied = ((d == deficit) & (d > 0)) | ((d == 0) & (deficit < 0));
        const bool take = larger | (tied & (served[j] == 0) & (remainders[j] > remainders[choice]));
        choice = take ? j : choice;
        deficit = take ? d : deficit;
      }
      // If all candidates are already wider than measured, the pixel is held back until the debt
      // reaches 1040, then given anyway. x must follow, or the next tab would be computed from a
      // stale position.
      if (deficit >= 0 || accumulator >= 1040) {
        ++widths[choice];
        served[choice] = 1;
        ++x;
        accumulator -= 800;
      }
    }
  }
}

// Fills widths, which must hold CharCount entries, without touching the line's cache. The widths
// are pixels at the zoom, but the returned left edge is in pixels at 100 %.
int32_t MeasureLineWidths(TLine& line, int32_t* widths) {
  const TDocView& view = line.Par->Doc()->View();
  std::vector<int32_t>& direct = Buffers().Direct;
  // The positions are read only after the line is filled again; fetched now, they arrive
  // meanwhile instead of stalling the first read of every printed line.
  const char* positions = reinterpret_cast<const char*>(line.Positions());
  const size_t bytes = sizeof(int32_t) * size_t(line.CharCount + 1);
  for (size_t offset = 0; offset < std::min<size_t>(bytes, 512); offset += 64) __builtin_prefetch(positions + offset);
  LineFiller().MeasureDirectWidths(line, direct);
  const uint8_t* plain = line.Par->Plain().Data() + line.PlainOffset;
  ComputeScreenWidths(line.Positions(), plain, direct.data(), line.CharCount, view.HorzZoom(), view.Zoom(), widths);
  return MulDiv(line.Position(0), view.HorzZoom(), view.Zoom()) / 8;
}

void MeasureLineForScreen(TLine& line) {
  const int32_t key = MeasureKeyOf(line.Par->Doc()->View());
  // The widths are reused until a zoom changes. The key is stored last, after the widths and left
  // edge it vouches for.
  if (line.MeasureKey == key) return;
  line.ReserveScreenWidths(line.CharCount);
  line.ScreenLeft = MeasureLineWidths(line, line.ScreenWidths());
  line.MeasureKey = key;
}

namespace {

// Pixels at the zoom back to pixels at 100 %.
int32_t Unzoom(int64_t pixels, int32_t zoom) {
  if (zoom == 100) return int32_t(pixels);
  const int64_t scaled = pixels * 100;
  int64_t q = scaled / zoom;
  if (scaled % zoom >= 50) ++q;
  return int32_t(q);
}

}  // namespace

// The widths are summed before conversion so that rounding does not pile up: three widths of 5 at
// zoom 200 give 8, while converting each first would give 9.
int32_t LineBoundaryX(int32_t left, const int32_t* widths, int32_t count, int32_t n, int32_t zoom) {
  n = std::clamp(n, 0, count);
  int64_t sum = 0;
  for (int32_t k = 0; k < n; ++k) sum += widths[k];
  return left + Unzoom(sum, zoom);
}

int32_t TLine::CharIndexToX(int32_t n) {
  MeasureLineForScreen(*this);
  return LineBoundaryX(ScreenLeft, ScreenWidths(), CharCount, n, Par->Doc()->View().Zoom());
}

int32_t TLine::XToCharIndex(int32_t x) {
  MeasureLineForScreen(*this);
  const int32_t zoom = Par->Doc()->View().Zoom();
  const int32_t* widths = ScreenWidths();
  int64_t sum = 0;
  int32_t previous = 0;
  for (int32_t b = 0; b < CharCount; ++b) {
    if (b > 0) sum += widths[b - 1];
    // Must convert exactly as LineBoundaryX does, so that both directions agree on the boundaries.
    const int32_t bx = ScreenLeft + Unzoom(sum, zoom);
    // The first boundary at or past x is compared with the one before it, and a tie goes right:
    // between 10 and 20, x = 15 picks 20. An x left of the line gives 0.
    if (bx >= x) return b == 0 || bx - x <= x - previous ? b : b - 1;
    previous = bx;
  }
  // Never behind the paragraph mark.
  return IsLastInPar() ? std::max(0, CharCount - 1) : CharCount;
}

void TLine::GetBlockSelectionRange(int32_t& first, int32_t& last) {
  TDoc& doc = *Par->Doc();
  int32_t x1 = 0;
  int32_t x2 = 0;
  LayoutWindow().BlockSelectionX(doc, x1, x2);
  first = last = 0;
  if (x1 == x2) return;
  const int32_t a = std::max(x1, x2);
  const int32_t b = std::min(x1, x2);
  // The paragraph mark is kept out of a block selection.
  const int32_t d = std::max(0, CharCount - (IsLastInPar() ? 1 : 0));
  const TDocView& view = doc.View();
  std::vector<int32_t> xs(size_t(d) + 1);
  for (int32_t k = 0; k <= d; ++k) xs[size_t(k)] = view.ScaleByZoom(CharIndexToX(k));
  int64_t best = -1;
  for (int32_t k = 0; k <= d; ++k) {
    const int64_t distance = std::llabs(int64_t(xs[size_t(k)]) - b);
    // A tie moves the left edge inward, to the later boundary; the search for the right edge keeps
    // the earlier one. With boundaries 0, 10, 20, 30 and edges 5 and 25, the range is 1 to 2.
    if (best < 0 || distance <= best) {
      best = distance;
      first = k;
    }
  }
  best = -1;
  last = first;
  // Starting at first keeps last from falling before it.
  for (int32_t k = first; k <= d; ++k) {
    const int64_t distance = std::llabs(int64_t(xs[size_t(k)]) - a);
    if (best < 0 || distance < best) {
      best = distance;
      last = k;
    }
  }
}

int32_t TLine::GetPixelHeight() const {
  const TDocView& view = Par->Doc()->View();
  int32_t height = view.ScaleByZoom(Height);
  if (Box) {
    // A line reaches down to the top of the next one when that is further than its own scaled
    // height.
    if (const TLine* next = LayoutBoxes().NextLineInBox(*Box, IndexInBox))
      height = std::max(height, view.TwipsToPixelsY(next->Y - Y));
  }
  return std::max(1, height);
}

// True only if the selection is one range covering exactly one picture or object character of this
// line. Offsets count from the paragraph's start, so the line's own span is tested last.
bool TLine::HoldsSelectedObject() const {
  const TDoc& doc = *Par->Doc();
  const TCompoundFragment& selection = doc.Selection();
  if (selection.Count() != 1) return false;
  const TDocRange& range = selection.GetRange(0);
  const int32_t index = Par->Index();
  if (range.Start.Par != index || range.Finish.Par != index || index < 0 || index >= doc.ParCount() ||
      &doc.Par(index) != Par)
    return false;
  const int32_t offset = range.Start.Offset;
  // The offset must be proven inside the paragraph before the character code is read.
  if (range.Finish.Offset != offset + 1 || offset < 0 || offset >= Par->Length()) return false;
  const uint8_t code = Par->Plain().Data()[offset];
  if (code != PlainCode::Picture && code != PlainCode::Object) return false;
  return offset >= PlainOffset && offset < PlainOffset + CharCount;
}

}  // namespace tessarin
