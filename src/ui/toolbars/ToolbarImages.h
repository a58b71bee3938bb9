// ToolbarImages.h — the one strip of command images that bars, menus and panels draw from, the
// command number of each image, and the per-pixel filter that turns one image into every button
// state.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "platform/Geometry.h"
#include "platform/TBitmap32.h"

namespace tessarin {

class IPictureDecoder;
class TToolbarSettings;

// The stored strip: images of StoredImageSize square side by side, drawn on white.
constexpr int32_t StoredImageSize = 24;
// Image numbers from here on are taken by other windows by number and keep their stored size.
constexpr uint32_t FirstWindowImageNumber = 1000000000;
// Pseudo-numbers of the glyphs the bars draw for themselves.
constexpr int32_t SeparatorImageNumber = 150100;
constexpr int32_t RowBreakImageNumber = 150101;
constexpr int32_t ScrollLeftImageNumber = 151120;
constexpr int32_t ScrollRightImageNumber = 151121;
constexpr int32_t ScrollUpImageNumber = 151122;
constexpr int32_t ScrollDownImageNumber = 151123;
constexpr int32_t DropDownImageNumber = 151130;

// The command number of each image, ascending; entry 0 is 0 (the image for commands without one).
const std::vector<uint32_t>& ToolbarImageNumbers();
// Reads them from the resource TOOLBARIMAGECOMMANDS (little-endian 32-bit numbers); a tail of
// fewer than four bytes is ignored.
void LoadToolbarImageNumbers();
void SetToolbarImageNumbers(std::vector<uint32_t> numbers);

// The strip as loaded and resampled to the current image size.
const TBitmap32& ToolbarImageStrip();
int32_t ToolbarImageSize();
void SetToolbarImageStrip(TBitmap32 strip, int32_t imageSize);
void FreeToolbarImages();
// Changes whenever the strip is set or freed, so copies of it know when they are stale.
uint32_t ToolbarImageStripVersion();

// The image of a command, through its alias when it shares another command's image; −1 when it
// has none (entry 0 never matches).
int32_t ToolbarImageIndex(int32_t command);
// Copies the command's image into bitmap (made imageSize square); leaves its pixels as they are
// when the command has no image.
void GetCommandImage(int32_t command, TBitmap32& bitmap);

// Reloads the strip from the resource TOOLBARIMAGES and resamples it to imageSize; images taken
// by number keep 24 pixels at 96 dpi, scaled to pixelsPerInch. The caller sets the command-bar
// metrics first and recomputes the bar colours afterwards. Throws as LoadPNGResource does.
void LoadToolbarImages(int32_t imageSize, int32_t pixelsPerInch, IPictureDecoder& decoder);
// The same on a given strip, for tests and for callers that hold the strip already.
TBitmap32 ResampleToolbarStrip(const TBitmap32& stored, std::span<const uint32_t> numbers, int32_t imageSize,
                               int32_t pixelsPerInch);

// Resizes with the Mitchell-Netravali cubic (B = C = 1/3), turns near-white pixels white and
// sharpens, so small icons stay crisp on a white button. The result is opaque.
TBitmap32 ResampleBitmap(const TBitmap32& source, int32_t width, int32_t height);

// What decides how a button's image is drawn.
struct TImageFilterState {
  bool Enabled = true;     // drawn enabled
  bool HotLook = false;    // the mouse is over the button in an active application
  bool Pressed = false;    // the button holds the mouse
  uint8_t State = 0;       // 0 normal, 1 checked, 2 mixed
  bool DrawFrame = true;   // hover and press shown by frames rather than by the image
  bool ModifiedTab = false;  // a document tab whose document is modified
  uint8_t IconBrightness = 1;
  uint32_t BackgroundColor = 0xFFFFFF;  // the layout's, a COLORREF
  float BarDarkness = 0;
};
// Filters the pixels of rect in place (the image already drawn on the bar colour).
void FilterImage(TBitmap32& bitmap, const TRect& rect, const TImageFilterState& state);

}  // namespace tessarin
