/*
 * Holds the strip, its image size, its version and the number list as file-wide state, and does
 * all the pixel work on them. A command goes through the alias table and a binary search to an
 * index, and index times image size is the image's left edge in the strip. Loading runs each
 * stored image through a two-pass resize and a sharpening step. The number list must be in place
 * before the strip is loaded, because it decides which images keep a fixed size. FilterImage
 * stands apart from this state and works only on what it is given.
 */
#include "ui/toolbars/ToolbarImages.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "foundation/Resources.h"

namespace tessarin {

namespace {

std::vector<uint32_t> imageNumbers;
TBitmap32 strip;
uint32_t stripVersion = 0;
int32_t stripImageSize = StoredImageSize;

// Commands that show another command's image.
constexpr std::pair<int32_t, int32_t> Aliases[] = {
    {291, 7410},     {4548, 7410},    {8122, 7410},    {4230, 3640},    {4231, 150200},  {4232, 150230},
    {4233, 150233},  {4234, 100},     {4235, 3630},    {4236, 4540},    {4237, 4531},    {4238, 5051},
    {4239, 5052},    {4242, 15900},   {5315, 4534},    {9001, 9000},    {9002, 9000},    {9301, 9300},
    {9302, 9300},    {150234, 9300},  {9502, 9332},    {9503, 9334},    {9560, 9334},    {9504, 9335},
    {9535, 9335},    {9505, 6582},    {9506, 6583},    {9562, 9330},    {9609, 9310},    {12001, 12000},
    {12002, 12000},  {12441, 12440},  {12442, 12440},  {15641, 15662},  {15642, 15663},  {15825, 9508},
    {90402, 90020},  {90403, 90040},  {150232, 5295},  {150235, 9315},
};

constexpr uint32_t White = 0xFFFFFFFF;

int32_t Red(uint32_t p) { return int32_t((p >> 16) & 0xFF); }
int32_t Green(uint32_t p) { return int32_t((p >> 8) & 0xFF); }
int32_t Blue(uint32_t p) { return int32_t(p & 0xFF); }
uint32_t Pixel(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The weight is 8/9 at distance 0, 1/18 at 1 and 0 from 2 on. Between 1 and 2 it dips below zero
// (about -0.035 at 1.5), so weighted sums can leave 0-255 and must be clamped.
double Mitchell(double x) {
  constexpr double B = 1.0 / 3, C = 1.0 / 3;
  x = std::fabs(x);
  if (x < 1) return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6;
  if (x < 2) return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x + (8 * B + 24 * C)) / 6;
  return 0;
}

struct TContribution {
  int32_t First = 0;
  std::vector<double> Weights;
};

// For each target position the source pixels that make it, with weights that sum to one.
std::vector<TContribution> Contributions(int32_t sourceSize, int32_t targetSize) {
  std::vector<TContribution> result(static_cast<size_t>(targetSize));
  const double scale = double(sourceSize) / targetSize;
  // When shrinking, the kernel widens with the scale so that each source pixel still counts; when
  // enlarging it stays at its own width.
  const double spread = std::max(1.0, scale);
  const double radius = 2 * spread;
  for (int32_t t = 0; t < targetSize; ++t) {
    // Maps pixel centres, not corners. From 24 to 16 pixels the scale is 1.5, so target 0 centres
    // on 0.25 and draws on source pixels -2 to 3; the caller clamps those outside the image.
    const double centre = (t + 0.5) * scale - 0.5;
    const int32_t first = int32_t(std::floor(centre - radius)) + 1;
    const int32_t last = int32_t(std::ceil(centre + radius)) - 1;
    TContribution& c = result[size_t(t)];
    c.First = first;
    double sum = 0;
    for (int32_t s = first; s <= last; ++s) {
      const double w = Mitchell((s - centre) / spread);
      c.Weights.push_back(w);
      sum += w;
    }
    if (sum != 0)
      for (double& w : c.Weights) w /= sum;
  }
  return result;
}

// Needs a size of at least 1, which ResampleBitmap ensures by turning empty bitmaps away first.
int32_t ClampIndex(int32_t i, int32_t size) { return std::clamp(i, 0, size - 1); }
int32_t ToByte(double v) { return std::clamp(int32_t(std::lround(v)), 0, 255); }

TBitmap32 Opaque(int32_t width, int32_t height, uint32_t fill) {
  TBitmap32 b = TBitmap32::Make(width, height);
  b.Opaque = true;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) b.SetPixel(x, y, fill);
  return b;
}

// Pixels outside either bitmap are skipped, so a rectangle that overhangs is cut; copied pixels
// are made fully opaque.
void CopyRect(const TBitmap32& source, int32_t sx, int32_t sy, int32_t width, int32_t height, TBitmap32& target,
              int32_t tx, int32_t ty) {
  for (int32_t y = 0; y < height; ++y) {
    if (sy + y < 0 || sy + y >= source.Height || ty + y < 0 || ty + y >= target.Height) continue;
    for (int32_t x = 0; x < width; ++x) {
      if (sx + x < 0 || sx + x >= source.Width || tx + x < 0 || tx + x >= target.Width) continue;
      target.SetPixel(tx + x, ty + y, source.Pixel(sx + x, sy + y) | 0xFF000000u);
    }
  }
}

}  // namespace

const std::vector<uint32_t>& ToolbarImageNumbers() { return imageNumbers; }

void SetToolbarImageNumbers(std::vector<uint32_t> numbers) { imageNumbers = std::move(numbers); }

void LoadToolbarImageNumbers() {
  const std::string_view data = GetResourceData("TOOLBARIMAGECOMMANDS", "RCDATA");
  std::vector<uint32_t> numbers;
  numbers.reserve(data.size() / 4);
  // Each byte is made unsigned before widening; a signed char of 0x80 or more would otherwise fill
  // the upper bits with ones.
  for (size_t at = 0; at + 4 <= data.size(); at += 4)
    numbers.push_back(uint32_t(uint8_t(data[at])) | uint32_t(uint8_t(data[at + 1])) << 8 |
                      uint32_t(uint8_t(data[at + 2])) << 16 | uint32_t(uint8_t(data[at + 3])) << 24);
  imageNumbers = std::move(numbers);
}

const TBitmap32& ToolbarImageStrip() { return strip; }
int32_t ToolbarImageSize() { return stripImageSize; }

uint32_t ToolbarImageStripVersion() { return stripVersion; }

void SetToolbarImageStrip(TBitmap32 value, int32_t imageSize) {
  strip = std::move(value);
  stripImageSize = imageSize;
  ++stripVersion;
}

void FreeToolbarImages() {
  strip = TBitmap32();
  stripImageSize = StoredImageSize;
  ++stripVersion;
}

// An alias is followed once and its target is not looked up in the table again. The search relies
// on ascending numbers and compares them unsigned; with an empty list high starts at -1 and the
// answer is -1.
int32_t ToolbarImageIndex(int32_t command) {
  for (const auto& [from, to] : Aliases)
    if (from == command) {
      command = to;
      break;
    }
  // Entry 0 holds the number 0 for the fallback image and is never a match.
  int32_t low = 1, high = int32_t(imageNumbers.size()) - 1;
  const uint32_t wanted = uint32_t(command);
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const uint32_t number = imageNumbers[size_t(middle)];
    if (number < wanted) low = middle + 1;
    else if (number == wanted) return middle;
    else high = middle - 1;
  }
  return -1;
}

void GetCommandImage(int32_t command, TBitmap32& bitmap) {
  const int32_t size = stripImageSize;
  // A bitmap that already fits keeps its old pixels, so a caller reusing one for a command without
  // an image still sees the previous picture.
  if (bitmap.Width != size || bitmap.Height != size || !bitmap.Opaque) bitmap = Opaque(size, size, White);
  const int32_t index = ToolbarImageIndex(command);
  if (index > 0) CopyRect(strip, index * size, 0, size, size, bitmap, 0, 0);
}

TBitmap32 ResampleBitmap(const TBitmap32& source, int32_t width, int32_t height) {
  if (source.Empty() || width <= 0 || height <= 0) return Opaque(std::max(width, 0), std::max(height, 0), White);
  // The weights depend only on the column or the row, so they are worked out once and shared by
  // the whole pass.
  const auto columns = Contributions(source.Width, width);
  const auto rows = Contributions(source.Height, height);
  // Horizontal pass into doubles, then vertical.
  std::vector<double> across(size_t(width) * size_t(source.Height) * 3);
  for (int32_t y = 0; y < source.Height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const TContribution& c = columns[size_t(x)];
      double r = 0, g = 0, b = 0;
      for (size_t k = 0; k < c.Weights.size(); ++k) {
        const uint32_t p = source.Pixel(ClampIndex(c.First + int32_t(k), source.Width), y);
        r += c.Weights[k] * Red(p);
        g += c.Weights[k] * Green(p);
        b += c.Weights[k] * Blue(p);
      }
      // Kept unrounded and unclamped, so that rounding happens once, after the vertical pass.
      double* out = &across[(size_t(y) * size_t(width) + size_t(x)) * 3];
      out[0] = r, out[1] = g, out[2] = b;
    }
  TBitmap32 sized = Opaque(width, height, White);
  for (int32_t y = 0; y < height; ++y) {
    const TContribution& c = rows[size_t(y)];
    for (int32_t x = 0; x < width; ++x) {
      double r = 0, g = 0, b = 0;
      for (size_t k = 0; k < c.Weights.size(); ++k) {
        const double* in = &across[(size_t(ClampIndex(c.First + int32_t(k), source.Height)) * size_t(width) + size_t(x)) * 3];
        r += c.Weights[k] * in[0];
        g += c.Weights[k] * in[1];
        b += c.Weights[k] * in[2];
      }
      int32_t R = ToByte(r), G = ToByte(g), B = ToByte(b);
      // All three channels must exceed 250: (251, 252, 253) becomes white, (250, 255, 255) stays.
      // Doing this before sharpening keeps the kernel from amplifying faint ringing on the white
      // ground.
      if (R > 250 && G > 250 && B > 250) R = G = B = 255;
      sized.SetPixel(x, y, Pixel(R, G, B));
    }
  }
  // The entries sum to 16, so dividing by 16 leaves flat areas unchanged. A pixel of 100 among
  // neighbours of 116 becomes (2800 - 1392) / 16 = 88, which deepens the contrast.
  constexpr int32_t Kernel[3][3] = {{-1, -2, -1}, {-2, 28, -2}, {-1, -2, -1}};
  // A second bitmap is needed, since each pixel must read neighbours that are not yet sharpened.
  TBitmap32 result = Opaque(width, height, White);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t centre = sized.Pixel(x, y);
      int32_t r = 0, g = 0, b = 0;
      for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
          const int32_t nx = x + dx, ny = y + dy;
          const bool inside = nx >= 0 && nx < width && ny >= 0 && ny < height;
          // A neighbour beyond the edge counts as the centre pixel, which keeps the weight sum at
          // 16 along the border.
          const uint32_t p = inside ? sized.Pixel(nx, ny) : centre;
          const int32_t k = Kernel[dy + 1][dx + 1];
          r += k * Red(p);
          g += k * Green(p);
          b += k * Blue(p);
        }
      result.SetPixel(x, y, Pixel(std::clamp(r / 16, 0, 255), std::clamp(g / 16, 0, 255), std::clamp(b / 16, 0, 255)));
    }
  return result;
}

TBitmap32 ResampleToolbarStrip(const TBitmap32& stored, std::span<const uint32_t> numbers, int32_t imageSize,
                               int32_t pixelsPerInch) {
  if (imageSize == StoredImageSize) return stored;
  const int32_t count = stored.Width / StoredImageSize;
  const int32_t fixedSize = StoredImageSize * pixelsPerInch / 96;
  // Wide enough for a last image that keeps a size above imageSize, which would otherwise be cut.
  int32_t width = count * imageSize;
  // With 10 images at size 16 and a fixed size of 24, the width is 9 * 16 + 24 = 168 rather than
  // 160.
  if (count > 0 && size_t(count - 1) < numbers.size() && numbers[size_t(count - 1)] >= FirstWindowImageNumber)
    width = std::max(width, (count - 1) * imageSize + fixedSize);
  TBitmap32 result = Opaque(width, std::max({StoredImageSize, imageSize, fixedSize}), White);
  TBitmap32 cell = Opaque(StoredImageSize, StoredImageSize, White);
  for (int32_t i = 0; i < count; ++i) {
    // Each image is resized from its own cell, so that the kernel cannot pull in pixels of its
    // neighbours in the strip.
    CopyRect(stored, i * StoredImageSize, 0, StoredImageSize, StoredImageSize, cell, 0, 0);
    const bool byNumber = size_t(i) < numbers.size() && numbers[size_t(i)] >= FirstWindowImageNumber;
    const int32_t side = byNumber ? fixedSize : imageSize;
    const TBitmap32 sized = ResampleBitmap(cell, side, side);
    // Each image starts at i * imageSize whatever its side, which keeps index times image size
    // valid as its offset.
    CopyRect(sized, 0, 0, side, side, result, i * imageSize, 0);
  }
  return result;
}

void LoadToolbarImages(int32_t imageSize, int32_t pixelsPerInch, IPictureDecoder& decoder) {
  // Decoded into a local first: if this throws, the strip in use and its version stay as they
  // were.
  TBitmap32 stored = LoadPNGResource("TOOLBARIMAGES", decoder);
  SetToolbarImageStrip(ResampleToolbarStrip(stored, imageNumbers, imageSize, pixelsPerInch), imageSize);
}

// The order of steps matters: lighten, tint when checked, grey when disabled, brighten or darken
// under the mouse, mix in the bar colour, and last lift the pixel on a dark bar. The rectangle is
// clipped to the bitmap, so one lying outside changes nothing.
void FilterImage(TBitmap32& bitmap, const TRect& rect, const TImageFilterState& s) {
  const bool E = s.Enabled;
  const int32_t bR = int32_t(s.BackgroundColor & 0xFF), bG = int32_t((s.BackgroundColor >> 8) & 0xFF),
                bB = int32_t((s.BackgroundColor >> 16) & 0xFF);
  const bool dark = bR <= 80 && bG <= 80 && bB <= 80;
  // Tenths of the way to white. Brightness 1 gives 3 when enabled and 6 when disabled; brightness
  // 4 leaves an enabled image unlightened.
  const int32_t k = 4 - s.IconBrightness + (E ? 0 : 3);
  const int32_t checkedTarget[3] = {E ? 200 : 180, E ? 223 : 200, E ? 247 : 222};
  const int32_t back[3] = {bR, bG, bB};
  const int32_t left = std::max(rect.Left, 0), top = std::max(rect.Top, 0);
  const int32_t right = std::min(rect.Right, bitmap.Width), bottom = std::min(rect.Bottom, bitmap.Height);
  for (int32_t y = top; y < bottom; ++y)
    for (int32_t x = left; x < right; ++x) {
      const uint32_t p = bitmap.Pixel(x, y);
      int32_t c[3] = {Red(p), Green(p), Blue(p)};
      // The mixed state tints diagonal stripes two pixels wide.
      const bool checked = s.State == 1 || (s.State == 2 && (x + y) % 4 < 2);
      int32_t add = 0;
      if (dark) {
        // Taken from the untouched pixel, so it must come before the lightening below. Enabled
        // with k = 3, black gives 765 / 4 = 191, then 1910 / 9 = 212, while white gives 0: dark
        // strokes turn light on a dark bar.
        add = ((765 - c[0] - c[1] - c[2]) / (E ? 4 : 12)) * 10 / (k + 6) + (checked ? 48 : 0);
        if (s.ModifiedTab) add /= 2;
      }
      for (int32_t& v : c) v = v + (255 - v) * k / 10;
      // White lands exactly on the target tint and darker values fall below it by two thirds of
      // their distance from white.
      if (checked)
        for (int32_t i = 0; i < 3; ++i) c[i] = std::max(0, checkedTarget[i] - 2 * (255 - c[i]) / 3);
      // The share of bar colour grows with the pixel's lightness: white takes BarDarkness in full,
      // black takes none, so strokes keep their colour while the ground blends into the bar.
      const double u = double(c[0] + c[1] + c[2]) / 765.0 * double(s.BarDarkness);
      if (!E) {
        const int32_t g = (c[0] + c[1] + c[2]) / 3;
        const int32_t v = g + int32_t(std::trunc(double(255 - g) / (3.0 - u)));
        c[0] = c[1] = c[2] = v;
      }
      // A channel of 180 becomes 200 under the mouse and 143 when pressed; white stays white in
      // both cases.
      if (!s.DrawFrame && E && s.HotLook)
        for (int32_t& v : c) v = s.Pressed ? std::max(0, v - (255 - v) / 2) : std::min(255, v * 10 / 9);
      for (int32_t i = 0; i < 3; ++i) c[i] = int32_t(std::trunc(u * back[i] + (1 - u) * c[i]));
      if (dark)
        for (int32_t& v : c) v = std::min(255, v + add);
      bitmap.SetPixel(x, y, (p & 0xFF000000u) | uint32_t(std::clamp(c[0], 0, 255)) << 16 |
                                uint32_t(std::clamp(c[1], 0, 255)) << 8 | uint32_t(std::clamp(c[2], 0, 255)));
    }
}

}  // namespace tessarin
