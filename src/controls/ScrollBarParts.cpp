/*
 * Divides the bar's length among arrows, extra buttons, end piece, track and thumb, and turns
 * presses, drags and wheel turns into positions. CalcParts must run first: it fills the part set,
 * rectangles and track range that hit testing, stepping and dragging read. StepTarget, DragTarget
 * and WheelTarget just compute a position; SetPosition stores one and lays the parts out again for
 * the remembered length.
 */
#include "controls/ScrollBarParts.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/Units.h"

namespace tessarin {

void TScrollBarParts::CalcParts(int32_t length) {
  Max = std::max(Max, Min);
  PageSize = std::min(PageSize, Max - Min);
  Position = std::clamp(Position, Min, Max);
  FLength = length;
  FParts = 0;
  FRects = {};
  FTrackRange = 0;
  const int32_t s = PartSize;
  const auto wanted = [this](uint8_t part) { return (WantedParts & (1u << part)) != 0; };
  const auto show = [this](uint8_t part) { FParts |= uint8_t(1u << part); };

  int32_t h = length;
  if (wanted(SbPart::FirstArrow)) {
    show(SbPart::FirstArrow);
    show(SbPart::SecondArrow);
    h -= 2 * s;
  }
  // When all three buttons are wanted but two fit, Button5 gives way; the end piece gets what is
  // left after them.
  if (wanted(SbPart::Button4) && wanted(SbPart::Button5) && wanted(SbPart::Button6)) {
    if (h >= 3 * s) {
      show(SbPart::Button4);
      show(SbPart::Button5);
      show(SbPart::Button6);
      h -= 3 * s;
    } else if (h >= 2 * s) {
      show(SbPart::Button4);
      show(SbPart::Button6);
      h -= 2 * s;
    }
    if (wanted(SbPart::EndPiece) && h >= s) {
      show(SbPart::EndPiece);
      h -= s;
    }
  } else {
    // Otherwise the end piece has first claim, and the first part that does not fit ends the
    // search.
    for (uint8_t part = SbPart::EndPiece; part >= SbPart::Button4; --part) {
      if (!wanted(part)) continue;
      if (h < s) break;
      show(part);
      h -= s;
    }
  }

  const auto place = [this](uint8_t part, int32_t start, int32_t end) {
    FRects[part] = Vertical ? TSbRect{0, start, PartSize, end} : TSbRect{start, 0, end, PartSize};
  };
  int32_t end = length;
  for (const uint8_t part : {SbPart::EndPiece, SbPart::Button6, SbPart::Button5, SbPart::Button4, SbPart::SecondArrow}) {
    if (!Shows(part)) continue;
    place(part, end - s, end);
    end -= s;
  }
  // Without arrows there is no track or thumb, and the track range stays 0, which makes DragTarget
  // return Position.
  if (!Shows(SbPart::FirstArrow)) return;
  place(SbPart::FirstArrow, 0, s);
  if (s >= end) return;
  show(SbPart::Track);
  show(SbPart::Thumb);
  place(SbPart::Track, s, end);
  const int32_t t = end - s;
  // The thumb is as large a share of the track as the page is of the range, but at least one part
  // long. Length 234, part size 17, range 0 to 100, page 20: the track is 200, the thumb 40, the
  // track range 160; position 40 puts the thumb at 97 to 137.
  const int32_t m = std::min(t, std::max(s, MulDiv(t, PageSize, Max - Min)));
  FTrackRange = t - m;
  // A page as large as the range leaves the thumb at the start.
  const int32_t span = Max - Min - PageSize;
  const int32_t offset = span > 0 ? MulDiv(t - m, Position - Min, span) : 0;
  // SetPosition admits one position more than the span, so the thumb's end is held at the track's
  // end.
  const int32_t thumbEnd = std::min(end, s + offset + m);
  place(SbPart::Thumb, std::max(s, thumbEnd - m), thumbEnd);
}

uint8_t TScrollBarParts::HitTest(int32_t x, int32_t y) const {
  // Going down tests the thumb before the track it lies on; the int counter can pass below 0 and
  // end the loop.
  for (int part = SbPart::EndPiece; part >= 0; --part)
    if (Shows(uint8_t(part)) && FRects[size_t(part)].Contains(x, y)) return uint8_t(part);
  return SbPart::None;
}

bool TScrollBarParts::SetPosition(int32_t value) {
  value = std::max(Min, std::min(value, Max - PageSize + 1));
  if (value == Position) return false;
  Position = value;
  CalcParts(FLength);
  return true;
}

int32_t TScrollBarParts::StepTarget(uint8_t part, int32_t along) const {
  switch (part) {
    case SbPart::FirstArrow: return Position - SmallChange;
    case SbPart::SecondArrow: return Position + SmallChange;
    case SbPart::Track: return along < Start(SbPart::Thumb) ? Position - LargeChange : Position + LargeChange;
    default: return Position;
  }
}

int32_t TScrollBarParts::DragTarget(int32_t along, int32_t dragOffset) const {
  // Measured from Min, so that a range that does not start at 0 drags right too.
  if (FTrackRange <= 0) return Position;
  // The inverse of the thumb offset in CalcParts, not clamped: with the track at 17, a track range
  // of 160 and a span of 80, a drag to 107 taken 10 into the thumb gives 80 * 80 / 160 = 40.
  return Min + MulDiv(along - Start(SbPart::Track) - dragOffset, Max - Min - PageSize, FTrackRange);
}

int32_t WheelTarget(const TScrollBarParts& bar, int32_t delta, int32_t wheelLines) {
  const int32_t turns = (std::abs(delta) + 119) / 120;
  int32_t position = bar.Position;
  const int32_t last = bar.Max - bar.PageSize + 1;
  for (int32_t i = 0; i < turns * std::max(1, wheelLines); ++i)
    position = std::min(delta < 0 ? position + bar.SmallChange : position - bar.SmallChange, last);
  return position;
}

bool IsScrollBarNeeded(int32_t itemCount, int32_t height, int32_t itemHeight) {
  // Counts whole rows: a height of 100 holds three rows of 30, so a fourth item needs the bar.
  return itemHeight > 0 && itemCount > height / itemHeight;
}

}  // namespace tessarin
