// ScrollBarParts.h — where the parts of the program's own scroll bar lie along its length, which
// part a point hits, and how a press or a drag moves the position. The widget only paints and
// feeds mouse events in.
#pragma once
#include <array>
#include <cstdint>

namespace tessarin {

// Parts by index; a part set has bit n for part n.
namespace SbPart {
enum : uint8_t {
  FirstArrow = 0, Track = 1, Thumb = 2, SecondArrow = 3, Button4 = 4, Button5 = 5, Button6 = 6, EndPiece = 7,
  None = 255
};
}  // namespace SbPart

struct TSbRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool Contains(int32_t x, int32_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
  bool operator==(const TSbRect&) const = default;
};

class TScrollBarParts {
public:
  int32_t Min = 0, Max = 0, Position = 0, SmallChange = 1, LargeChange = 0, PageSize = 0;
  bool Vertical = false;
  uint8_t WantedParts = 15;  // arrows, track and thumb
  int32_t PartSize = 17;     // the system scroll-bar width: every part but track and thumb is this long

  uint8_t Parts() const { return FParts; }
  bool Shows(uint8_t part) const { return part < 8 && (FParts & (1u << part)) != 0; }
  const TSbRect& PartRect(uint8_t part) const { return FRects[part]; }
  int32_t TrackRange() const { return FTrackRange; }
  // Keeps the range sane, then lays the parts out for a bar `length` pixels long.
  void CalcParts(int32_t length);
  int32_t Length() const { return FLength; }
  // The shown part under the point, tried from the end piece down to the first arrow.
  uint8_t HitTest(int32_t x, int32_t y) const;
  // The value clamped to Min .. Max - PageSize + 1; true when Position changed (the parts are
  // laid out again then).
  bool SetPosition(int32_t value);
  // The position one step of `part` leads to, the cursor at `along` (for the track: before the
  // thumb pages back, else forward); Position itself for parts that do not step.
  int32_t StepTarget(uint8_t part, int32_t along) const;
  // The position a thumb dragged to `along` stands for; dragOffset is where in the thumb it was taken.
  int32_t DragTarget(int32_t along, int32_t dragOffset) const;
  int32_t Start(uint8_t part) const { return Vertical ? FRects[part].Top : FRects[part].Left; }

private:
  std::array<TSbRect, 8> FRects{};
  uint8_t FParts = 0;
  int32_t FTrackRange = 0;
  int32_t FLength = 0;
};

// Steps of a wheel turn: every 120 units (a remainder counting as a whole step) moves by
// SmallChange as often as the desktop's wheel lines; a negative delta moves forward.
int32_t WheelTarget(const TScrollBarParts& bar, int32_t delta, int32_t wheelLines);

// A list of `itemCount` rows of `itemHeight` in a box `height` high needs a scroll bar.
bool IsScrollBarNeeded(int32_t itemCount, int32_t height, int32_t itemHeight);

}  // namespace tessarin
