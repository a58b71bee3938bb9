/*
 * Checks the geometry and the position arithmetic of a scroll bar without any widget. Bar fills in
 * a vertical bar, CalcParts then decides which parts fit and where they lie, and the hit, step and
 * drag calls work from that layout. CalcParts therefore has to run before parts are read, and
 * again after a position is assigned directly.
 */
#include "controls/ScrollBarParts.h"

#include <gtest/gtest.h>

namespace tessarin {

namespace {

// The default mask 15 asks for the two arrows, the track and the thumb. Min is left at its
// default, and the caller still has to run CalcParts.
TScrollBarParts Bar(int32_t max, int32_t pageSize, int32_t position, uint8_t wanted = 15) {
  TScrollBarParts bar;
  bar.Vertical = true;
  bar.PartSize = 17;
  bar.Max = max;
  bar.PageSize = pageSize;
  bar.Position = position;
  bar.WantedParts = wanted;
  return bar;
}

struct TSpan {
  int32_t start, end;
  bool operator==(const TSpan&) const = default;
};
TSpan SpanOf(const TScrollBarParts& bar, uint8_t part) { return {bar.PartRect(part).Top, bar.PartRect(part).Bottom}; }

}  // namespace

TEST(ScrollBarPartsTest, PartsLieAlongTheBarWithAProportionalThumb) {
  TScrollBarParts bar = Bar(100, 10, 45);
  bar.CalcParts(100);
  EXPECT_EQ(bar.Parts(), 15);
  EXPECT_EQ(SpanOf(bar, SbPart::FirstArrow), (TSpan{0, 17}));
  EXPECT_EQ(SpanOf(bar, SbPart::SecondArrow), (TSpan{83, 100}));
  EXPECT_EQ(SpanOf(bar, SbPart::Track), (TSpan{17, 83}));
  // The track is 66 long and a tenth of it would be under 7, so the thumb is held at 17, which
  // leaves 49 to travel. 49 * 45 / 90 is 24.5, which MulDiv rounds to 25.
  EXPECT_EQ(SpanOf(bar, SbPart::Thumb), (TSpan{42, 59}));  // 17 + MulDiv(49, 45, 90)
  EXPECT_EQ(bar.TrackRange(), 49);
  EXPECT_EQ(bar.PartRect(SbPart::Thumb).Left, 0);
  EXPECT_EQ(bar.PartRect(SbPart::Thumb).Right, 17);

  TScrollBarParts big = Bar(100, 50, 50);  // half the range in view: half the track
  big.CalcParts(217);
  // Half of the 183 pixels of track rounds to 92, leaving 91 to travel. Position 50 is the end of
  // that travel, so the thumb touches the second arrow at 200.
  EXPECT_EQ(SpanOf(big, SbPart::Thumb), (TSpan{108, 200}));
  EXPECT_EQ(big.TrackRange(), 91);
}

TEST(ScrollBarPartsTest, ShortBarsDropTheThumbAndThenExtraButtons) {
  // In the masks 0x09 is the arrows, 0x06 track and thumb, 0x10 to 0x40 the buttons 4 to 6, and
  // 0x80 the end piece. At length 80 the arrows leave 46 pixels, too few for three buttons of 17.
  const struct {
    int32_t length;
    uint8_t wanted, parts;
  } cases[] = {
      {34, 15, 0x09},          // no room for a track: the arrows only
      {35, 15, 0x0F},
      {200, 0x7F, 0x7F},       // all three extra buttons
      {80, 0x7F, 0x5F},        // room for two: 4 and 6, not 5
      {60, 0x7F, 0x0F},        // room for none: track and thumb stay
      {200, 0xFF, 0xFF},
      {100, 0xFF, 0x7F},       // the end piece comes last
      {120, 0x9F, 0x9F},       // only 4 and 7 wanted: both placed
      {60, 0x9F, 0x8F},
  };
  for (const auto& c : cases) {
    TScrollBarParts bar = Bar(100, 10, 0, c.wanted);
    bar.CalcParts(c.length);
    EXPECT_EQ(bar.Parts(), c.parts) << "length " << c.length << " wanted " << int(c.wanted);
  }
  // The extra parts lie beyond the second arrow, so that arrow moves inward and the track ends at
  // 115.
  TScrollBarParts bar = Bar(100, 10, 0, 0xFF);
  bar.CalcParts(200);
  EXPECT_EQ(SpanOf(bar, SbPart::EndPiece), (TSpan{183, 200}));
  EXPECT_EQ(SpanOf(bar, SbPart::Button4), (TSpan{132, 149}));
  EXPECT_EQ(SpanOf(bar, SbPart::SecondArrow), (TSpan{115, 132}));
  EXPECT_EQ(SpanOf(bar, SbPart::Track), (TSpan{17, 115}));
}

TEST(ScrollBarPartsTest, HitTestFindsTheThumbOverTheTrack) {
  TScrollBarParts bar = Bar(100, 10, 45, 0x7F);
  bar.CalcParts(200);
  const struct {
    int32_t y;
    uint8_t part;
  } cases[] = {{0, SbPart::FirstArrow}, {16, SbPart::FirstArrow}, {17, SbPart::Track},   {70, SbPart::Thumb},
               {90, SbPart::Track},     {140, SbPart::SecondArrow},     {149, SbPart::Button4},   {150, SbPart::Button4}, {170, SbPart::Button5},
               {199, SbPart::Button6},  {200, SbPart::None}};
  for (const auto& c : cases) EXPECT_EQ(bar.HitTest(5, c.y), c.part) << "y " << c.y;
  EXPECT_EQ(bar.HitTest(17, 60), SbPart::None) << "beyond the bar's thickness";
}

TEST(ScrollBarPartsTest, PositionsStayWithinTheLastPage) {
  TScrollBarParts bar = Bar(100, 10, 0);
  bar.CalcParts(100);
  EXPECT_TRUE(bar.SetPosition(500));
  // The last position is Max - PageSize + 1. The next call, with 95, is cut to the same 91 and so
  // reports no change.
  EXPECT_EQ(bar.Position, 91);
  EXPECT_FALSE(bar.SetPosition(95));
  EXPECT_TRUE(bar.SetPosition(-4));
  EXPECT_EQ(bar.Position, 0);
  bar.SmallChange = 3;
  bar.LargeChange = 9;
  bar.Position = 45;
  // A click on the track steps towards the pointer as seen from the thumb, so the thumb must first
  // move to 42..59: 20 lies before it, 70 after it.
  bar.CalcParts(100);
  EXPECT_EQ(bar.StepTarget(SbPart::FirstArrow, 5), 42);
  EXPECT_EQ(bar.StepTarget(SbPart::SecondArrow, 90), 48);
  EXPECT_EQ(bar.StepTarget(SbPart::Track, 20), 36);
  EXPECT_EQ(bar.StepTarget(SbPart::Track, 70), 54);
  EXPECT_EQ(bar.StepTarget(SbPart::Thumb, 50), 45);
  // One notch of 120 moves three small changes of 3, from 45 to 54. Ten notches would reach 135
  // and stop at 91.
  EXPECT_EQ(WheelTarget(bar, -120, 3), 54);
  EXPECT_EQ(WheelTarget(bar, 40, 3), 36) << "a part of a turn is a whole step";
  EXPECT_EQ(WheelTarget(bar, -1200, 3), 91);
}

TEST(ScrollBarPartsTest, DraggingTheThumbMapsTheTrackOntoTheRange) {
  TScrollBarParts bar = Bar(100, 10, 0);
  bar.CalcParts(100);
  // The second argument is where in the thumb it was grabbed; taking it off puts the thumb's start
  // at 17, the start of the track.
  EXPECT_EQ(bar.DragTarget(17 + 5, 5), 0);
  EXPECT_EQ(bar.DragTarget(17 + 49 + 5, 5), 90);
  TScrollBarParts shifted = Bar(1100, 10, 1000);
  shifted.Min = 1000;
  shifted.CalcParts(100);
  EXPECT_EQ(shifted.DragTarget(17 + 49, 0), 1090) << "measured from Min";
}

TEST(ScrollBarPartsTest, ListsNeedABarOnlyBeyondTheirRows) {
  EXPECT_FALSE(IsScrollBarNeeded(10, 160, 16));
  EXPECT_TRUE(IsScrollBarNeeded(11, 160, 16));
  // Ten rows of 16 need exactly 160 pixels, so one pixel less already calls for a bar.
  EXPECT_TRUE(IsScrollBarNeeded(10, 159, 16));
}

}  // namespace tessarin
