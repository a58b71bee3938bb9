/*
 * Turns the last loadable page of a TIFF in memory into an opaque bitmap, and writes a bitmap as
 * an LZW-compressed RGB TIFF, both through libtiff. libtiff reaches the bytes through callbacks on
 * a TTiffStream, which must outlive the handle opened on it. Reading checks the header, picks a
 * page, sums up its tags in a TTiffLayout, then fetches tiles or strips and converts them row by
 * row. A page whose sample format has no conversion comes back white, while damage throws
 * TPictureError, with libtiff's first error message added if there is one.
 */
#include "document/pictures/TiffPictures.h"

#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "document/pictures/ColorReduction.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

// No strip, tile or buffer libtiff is asked for may be larger than this; pictures within the
// pixel limits never need more.
constexpr uint64_t MaxTiffBuffer = uint64_t(256) << 20;
// More pages than any scanner writes; a longer chain is damage.
constexpr tdir_t MaxTiffPages = 4096;

// The file in memory that libtiff reads, or the growing file it writes.
struct TTiffStream {
  const uint8_t* Data = nullptr;
  uint64_t Size = 0;
  // Set only for writing, and not owned; when set, the vector's length is the file size that
  // seeking and size queries go by.
  std::vector<uint8_t>* Output = nullptr;
  uint64_t Position = 0;
  std::string FirstError;
};

TTiffStream& TiffStreamOf(thandle_t handle) { return *static_cast<TTiffStream*>(handle); }

// A read that crosses the end is cut to the bytes left, and one at or past the end gives 0;
// libtiff sees the short count and reports the error itself.
tmsize_t TiffStreamRead(thandle_t handle, void* buffer, tmsize_t size) {
  TTiffStream& s = TiffStreamOf(handle);
  if (size <= 0 || s.Position >= s.Size) return 0;
  const uint64_t n = std::min<uint64_t>(uint64_t(size), s.Size - s.Position);
  std::memcpy(buffer, s.Data + s.Position, size_t(n));
  s.Position += n;
  return tmsize_t(n);
}

tmsize_t TiffStreamWrite(thandle_t handle, void* buffer, tmsize_t size) {
  TTiffStream& s = TiffStreamOf(handle);
  if (s.Output == nullptr || size < 0) return -1;
  const uint64_t end = s.Position + uint64_t(size);
  // Caps the written file at 512 MiB, twice the single-buffer limit.
  if (end > MaxTiffBuffer * 2) return -1;
  // Grows only when the write passes the end, so libtiff can go back and patch earlier bytes such
  // as the directory offset in the header. A gap left by seeking past the end is filled with
  // zeros.
  if (end > s.Output->size()) s.Output->resize(size_t(end));
  std::memcpy(s.Output->data() + s.Position, buffer, size_t(size));
  s.Position = end;
  s.Size = s.Output->size();
  return size;
}

// The position may be set beyond the end: a later read then returns 0 and a later write extends
// the output.
toff_t TiffStreamSeek(thandle_t handle, toff_t offset, int whence) {
  TTiffStream& s = TiffStreamOf(handle);
  const uint64_t size = s.Output ? s.Output->size() : s.Size;
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = s.Position;
  else if (whence == SEEK_END) base = size;
  const uint64_t target = base + offset;
  // The offset is unsigned, so a sum that wrapped around shows as a target below its base.
  if (target < base) return toff_t(-1);
  s.Position = target;
  return target;
}

// Nothing to release: the stream and its buffers belong to the caller of OpenTiffStream.
int TiffStreamClose(thandle_t) { return 0; }
toff_t TiffStreamSize(thandle_t handle) {
  TTiffStream& s = TiffStreamOf(handle);
  return s.Output ? s.Output->size() : s.Size;
}
// Returning 0 says the file cannot be mapped, so libtiff goes through the read callback instead.
int TiffStreamMap(thandle_t, void**, toff_t*) { return 0; }
void TiffStreamUnmap(thandle_t, void*, toff_t) {}

// Keeps the first message only, since later ones are often mere consequences of it. Text beyond
// 255 characters is cut off by vsnprintf. Returning 1 marks the error as handled, so libtiff does
// not pass it on to its global handler.
int KeepFirstTiffError(TIFF*, void* user, const char* module, const char* format, va_list args) {
  auto& s = *static_cast<TTiffStream*>(user);
  if (s.FirstError.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    s.FirstError = text;
    if (module && *module) s.FirstError = std::string(module) + ": " + s.FirstError;
  }
  return 1;
}

int IgnoreTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TTiffCloser {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};
using TTiffHandle = std::unique_ptr<TIFF, TTiffCloser>;

// Opens the stream with handlers tied to this one handle, so no global libtiff state is changed.
// The options can be freed right after opening because libtiff has taken over their values. A
// failed open gives an empty handle, which the caller must test.
TTiffHandle OpenTiffStream(TTiffStream& stream, const char* mode) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(MaxTiffBuffer));
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepFirstTiffError, &stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreTiffWarning, &stream);
  TIFF* tif = TIFFClientOpenExt("picture", mode, &stream, TiffStreamRead, TiffStreamWrite, TiffStreamSeek, TiffStreamClose, TiffStreamSize,
                                TiffStreamMap, TiffStreamUnmap, options);
  TIFFOpenOptionsFree(options);
  return TTiffHandle(tif);
}

[[noreturn]] void RefuseTiff(const std::string& reason, const TTiffStream& stream) {
  std::string message = "damaged TIFF picture: " + reason;
  if (!stream.FirstError.empty()) message += " (" + stream.FirstError + ")";
  throw TPictureError(message);
}

// Unconverted marks a page that can be opened but whose samples are not translated; ReadTiff
// returns it as a white picture.
enum class TSampleKind { Unconverted, Bilevel, Grey, Grey16, Palette, Rgb8, Rgb16, Rgb555, Cmyk, Lab };

// How the samples of one page become pixels.
struct TTiffLayout {
  TSampleKind Kind = TSampleKind::Unconverted;
  // Samples per pixel within one decoded buffer, not within the page: it is 1 when the colours lie
  // in separate planes.
  int32_t Samples = 1;
  int32_t Bits = 1;
  bool WhiteIsZero = false;
  // The right shift that brings a 16-bit sample to 8 bits: 8 keeps the high byte, 4 suits samples
  // with 12 significant bits (4095 >> 4 = 255).
  int32_t Grey16Shift = 8;
  // Points into the colour map held by the TIFF handle, so it is valid only while that handle is
  // open on the same directory.
  const uint16_t* Map[3] = {nullptr, nullptr, nullptr};
};

uint32_t TiffRgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

// Sample i of a row of samples of fewer than 8 bits, packed from the most significant bit.
uint32_t TiffPackedSample(const uint8_t* row, size_t index, int32_t bits) {
  // With 4 bits, index 3 starts at bit 12 and so reads the low half of row[1].
  size_t bit = index * size_t(bits);
  uint32_t value = 0;
  for (int32_t k = 0; k < bits; ++k, ++bit) value = value << 1 | (row[bit / 8] >> (7 - bit % 8) & 1);
  return value;
}

// Applies a gamma of 2 to a linear channel: 0.25 has the root 0.5 and becomes 128. The negated
// test also sends NaN to 0, and the min covers a root that rounds up to 1.
uint8_t TiffLabChannel(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return uint8_t(std::min(255.0, std::floor(std::sqrt(v) * 256)));
}

uint32_t LabToRgb(uint8_t l8, uint8_t a8, uint8_t b8) {
  const double L = l8 * 100.0 / 255.0;
  // Spreads the signed byte over -100 to 100: -127 gives -100, 0 gives about -0.39 and 127 about
  // 99.2. The byte -128 is taken as 128 and gives 100.
  const auto signedValue = [](uint8_t byte) {
    int32_t v = int8_t(byte);
    if (v == -128) v = 128;
    return (v + 127) * 200.0 / 255.0 - 100.0;
  };
  const double a = signedValue(a8);
  const double b = signedValue(b8);
  const double fy = (L + 16) / 116;
  const double fx = fy + a / 500;
  const double fz = fy - b / 200;
  double X, Y, Z;
  // The usual CIE split: cubes for lighter colours and a straight line near black, where the cube
  // no longer holds. The two meet at the limit; for L = 8 both give Y of about 0.00886.
  if (L >= 7.9996) {
    X = fx * fx * fx;
    Y = fy * fy * fy;
    Z = fz * fz * fz;
  } else {
    Y = 0.0011070519207350825 * L;
    X = Y + a * 0.0002568383202773854;
    Z = Y - b * 0.0006420958006934634;
  }
  // X, Y and Z are relative to white, and each row of factors sums to 1, so X = Y = Z = 1 gives
  // pure white and equal values stay grey.
  const double R = 2.69 * X - 1.276 * Y - 0.414 * Z;
  const double G = -1.022 * X + 1.978 * Y + 0.044 * Z;
  const double B = 0.061 * X - 0.224 * Y + 1.163 * Z;
  return TiffRgb(TiffLabChannel(R), TiffLabChannel(G), TiffLabChannel(B));
}

// Bytes that one row of `pixels` pixels takes.
uint64_t TiffRowBytes(const TTiffLayout& layout, int32_t pixels) {
  // Rounds up to whole bytes: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes. The
  // 64-bit product keeps wide rows of many samples from overflowing.
  return (uint64_t(pixels) * uint64_t(layout.Samples) * uint64_t(layout.Bits) + 7) / 8;
}

// Converts one decoded row of the page (or of a tile) into pixels; the caller has checked that
// the row holds TiffRowBytes(pixels) bytes.
void ConvertTiffRow(const TTiffLayout& layout, const uint8_t* row, int32_t pixels, uint32_t* out) {
  // Stepping by all samples of a pixel skips extra ones, such as alpha, that the conversions below
  // do not read.
  const size_t step = size_t(layout.Samples);
  const auto sample16 = [row](size_t index) {
    uint16_t v;
    std::memcpy(&v, row + index * 2, 2);  // libtiff hands out 16-bit samples in our byte order
    return uint32_t(v);
  };
  for (int32_t x = 0; x < pixels; ++x) {
    const size_t i = size_t(x) * step;
    switch (layout.Kind) {
      case TSampleKind::Bilevel: {
        const bool bit = TiffPackedSample(row, size_t(x), 1) != 0;
        // Set bits are white when zero means black and black when zero means white, which is what
        // the inequality yields.
        out[x] = bit != layout.WhiteIsZero ? 0xFFFFFFFFu : 0xFF000000u;
        break;
      }
      case TSampleKind::Grey: {
        // Short samples are moved to the top of the byte, not stretched: the 4-bit value 15
        // becomes 240, and 15 after inversion.
        uint32_t v = layout.Bits == 8 ? row[i] : TiffPackedSample(row, i, layout.Bits) << (8 - layout.Bits);
        if (layout.WhiteIsZero) v = 255 - v;
        out[x] = TiffRgb(v, v, v);
        break;
      }
      case TSampleKind::Grey16: {
        uint32_t v = sample16(i);
        if (layout.WhiteIsZero) v = 65535 - v;
        // With a shift of 4, samples above 4095 would exceed a byte, hence the limit of 255.
        v = std::min<uint32_t>(v >> layout.Grey16Shift, 255);
        out[x] = TiffRgb(v, v, v);
        break;
      }
      case TSampleKind::Palette: {
        // An index has no more than Bits bits, so it stays within the 2^Bits entries of each
        // colour map.
        const uint32_t index = layout.Bits == 8 ? row[i] : TiffPackedSample(row, i, layout.Bits);
        out[x] = TiffRgb(layout.Map[0][index] >> 8, layout.Map[1][index] >> 8, layout.Map[2][index] >> 8);
        break;
      }
      case TSampleKind::Rgb8: out[x] = TiffRgb(row[i], row[i + 1], row[i + 2]); break;
      case TSampleKind::Rgb16: out[x] = TiffRgb(sample16(i) >> 8, sample16(i + 1) >> 8, sample16(i + 2) >> 8); break;
      case TSampleKind::Rgb555: {
        const uint32_t v = sample16(i);
        // The top value 31 becomes 248, so white in such a page is slightly grey.
        out[x] = TiffRgb((v >> 10 & 31) * 8, (v >> 5 & 31) * 8, (v & 31) * 8);
        break;
      }
      case TSampleKind::Cmyk: {
        // Here 255 means full ink. Each ink's remainder is scaled by what black leaves: cyan 55
        // and black 55 give 200 * 200 / 255 = 156 for red.
        const uint32_t k = 255u - row[i + 3];
        out[x] = TiffRgb((255u - row[i]) * k / 255, (255u - row[i + 1]) * k / 255, (255u - row[i + 2]) * k / 255);
        break;
      }
      case TSampleKind::Lab: out[x] = LabToRgb(row[i], row[i + 1], row[i + 2]); break;
      case TSampleKind::Unconverted: return;
    }
  }
}

// T must be exactly the type libtiff stores for the tag, 16 or 32 bits wide, because TIFFGetField
// writes through an unchecked variadic pointer. The fallback stands in when the tag is absent.
template <class T>
T TiffField(TIFF* tif, ttag_t tag, T fallback) {
  T value{};
  return TIFFGetField(tif, tag, &value) ? value : fallback;
}

// Chooses the conversion from the page's tags. A combination not matched below keeps Unconverted;
// only impossible sample sizes and a missing colour map throw. The plane arrangement goes back
// through `planar`, as the layout itself does not hold it.
TTiffLayout TiffLayoutOf(TIFF* tif, const TTiffStream& stream, uint16_t& planar) {
  TTiffLayout layout;
  const uint16_t bits = TiffField<uint16_t>(tif, TIFFTAG_BITSPERSAMPLE, 1);
  const uint16_t samples = TiffField<uint16_t>(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  const uint16_t compression = TiffField<uint16_t>(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  // A missing tag counts as RGB, so a 1-bit page without it falls under the white-is-zero rule
  // below when it is uncompressed or fax-coded.
  uint16_t photometric = TiffField<uint16_t>(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  planar = TiffField<uint16_t>(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  // One sample in planes is stored as if contiguous.
  if (samples == 1) planar = PLANARCONFIG_CONTIG;
  if (bits == 0 || bits > 32 || samples == 0) RefuseTiff("impossible sample size", stream);
  layout.Bits = bits;
  // In separate planes a decoded row holds one sample per pixel, and the row sizes computed from
  // the layout depend on that.
  layout.Samples = planar == PLANARCONFIG_SEPARATE ? 1 : samples;
  // Bilevel pictures that call themselves RGB are taken as white-is-zero, as their writers meant.
  if (samples == 1 && bits == 1 && compression >= 1 && compression <= 4 && photometric == PHOTOMETRIC_RGB)
    photometric = PHOTOMETRIC_MINISWHITE;
  layout.WhiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      if (bits == 1 && samples == 1) layout.Kind = TSampleKind::Bilevel;
      else if (bits < 8 || bits == 8) layout.Kind = TSampleKind::Grey;
      else if (bits == 16) {
        layout.Kind = TSampleKind::Grey16;
        // This producer stored 12 significant bits in its 16-bit samples.
        const char* software = nullptr;
        // Compares the first 15 characters only, so text that follows them in the tag does not
        // matter.
        if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software && std::strncmp(software, "Look@Molli v1.1", 15) == 0)
          layout.Grey16Shift = 4;
      }
      break;
    case PHOTOMETRIC_PALETTE: {
      // Leaves the kind Unconverted; this also ensures that the palette conversion sees
      // single-sample pixels of at most 8 bits.
      if (bits > 8 || samples != 1) break;
      uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
      if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        RefuseTiff("the colour map is missing or short", stream);
      layout.Map[0] = red;
      layout.Map[1] = green;
      layout.Map[2] = blue;
      layout.Kind = TSampleKind::Palette;
      break;
    }
    case PHOTOMETRIC_RGB:
      if (samples >= 3 && bits == 8) layout.Kind = TSampleKind::Rgb8;
      else if (samples >= 3 && bits == 16) layout.Kind = TSampleKind::Rgb16;
      else if (samples == 1 && bits == 16) layout.Kind = TSampleKind::Rgb555;
      break;
    case PHOTOMETRIC_SEPARATED:
      if (samples >= 4 && bits == 8) layout.Kind = TSampleKind::Cmyk;
      break;
    case PHOTOMETRIC_CIELAB:
      if (samples >= 3 && bits == 8) layout.Kind = TSampleKind::Lab;
      break;
    default: break;
  }
  if (planar == PLANARCONFIG_SEPARATE && layout.Kind != TSampleKind::Unconverted) {
    // Separate planes are converted for 8-bit RGB only, a plane per colour.
    layout.Kind = photometric == PHOTOMETRIC_RGB && samples == 3 && bits == 8 ? TSampleKind::Rgb8 : TSampleKind::Unconverted;
  }
  // Without a codec for the compression no strip or tile could be decoded, so the page is treated
  // as unconverted and shows white instead of failing.
  if (!TIFFIsCODECConfigured(compression)) layout.Kind = TSampleKind::Unconverted;
  return layout;
}

// Decodes tile after tile into one reused buffer and copies the part of each that lies inside the
// picture.
void ReadTiffTiles(TIFF* tif, const TTiffLayout& layout, TTiffStream& stream, TBitmap32& bitmap) {
  const uint32_t tileWidth = TiffField<uint32_t>(tif, TIFFTAG_TILEWIDTH, 0);
  const uint32_t tileLength = TiffField<uint32_t>(tif, TIFFTAG_TILELENGTH, 0);
  // The side limit comes first, because the sizes are cast to int32_t and multiplied further down.
  if (tileWidth == 0 || tileLength == 0 || tileWidth > uint32_t(MaxPictureSide) || tileLength > uint32_t(MaxPictureSide))
    RefuseTiff("impossible tile size", stream);
  const uint64_t tileBytes = TIFFTileSize64(tif);
  const uint64_t tileRowBytes = TiffRowBytes(layout, int32_t(tileWidth));
  // ConvertTiffRow does not check its input, so the rows computed from the layout must fit into
  // the size libtiff gives for a tile.
  if (tileBytes == 0 || tileBytes > MaxTiffBuffer || tileRowBytes * tileLength > tileBytes)
    RefuseTiff("impossible tile size", stream);
  std::vector<uint8_t> buffer(static_cast<size_t>(tileBytes));
  std::vector<uint32_t> pixels(tileWidth);
  // Counts partly used tiles too: a width of 100 with tiles of 32 gives 131 / 32 = 4 across.
  const uint32_t across = (uint32_t(bitmap.Width) + tileWidth - 1) / tileWidth;
  const uint32_t down = (uint32_t(bitmap.Height) + tileLength - 1) / tileLength;
  for (uint32_t ty = 0; ty < down; ++ty)
    for (uint32_t tx = 0; tx < across; ++tx) {
      const uint32_t tile = ty * across + tx;
      // An offset of 0 marks a tile that was never stored; it counts as damage instead of being
      // shown as a blank area.
      if (TIFFGetStrileOffset(tif, tile) == 0) RefuseTiff("a tile has no offset", stream);
      if (TIFFReadEncodedTile(tif, tile, buffer.data(), tmsize_t(tileBytes)) < 0) RefuseTiff("a tile cannot be read", stream);
      const int32_t x0 = int32_t(tx * tileWidth);
      // Tiles are stored at full size even at the edge: at width 100 with tiles of 64, the second
      // starts at 64 and only 36 columns are copied. The whole tile row is still converted, so
      // `pixels` is a tile wide.
      const int32_t columns = std::min<int32_t>(int32_t(tileWidth), bitmap.Width - x0);
      for (uint32_t r = 0; r < tileLength; ++r) {
        const int32_t y = int32_t(ty * tileLength + r);
        // The rest of a bottom tile is padding below the picture.
        if (y >= bitmap.Height) break;
        ConvertTiffRow(layout, buffer.data() + r * tileRowBytes, int32_t(tileWidth), pixels.data());
        std::memcpy(bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Stride) + size_t(x0) * 4, pixels.data(),
                    size_t(columns) * 4);
      }
    }
}

// Decodes strip after strip, with one buffer per plane, so that for separate planes the three
// colours of a row are at hand together.
void ReadTiffStrips(TIFF* tif, const TTiffLayout& layout, bool planes, TTiffStream& stream, TBitmap32& bitmap) {
  uint32_t rowsPerStrip = TiffField<uint32_t>(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(bitmap.Height));
  // A page stored as one strip may give a huge row count; limiting it to the height keeps the sums
  // below small.
  if (rowsPerStrip == 0 || rowsPerStrip > uint32_t(bitmap.Height)) rowsPerStrip = uint32_t(bitmap.Height);
  const uint64_t stripBytes = TIFFStripSize64(tif);
  const uint64_t rowBytes = TiffRowBytes(layout, bitmap.Width);
  // For separate planes the layout counts one sample, so both sizes are those of a single plane.
  if (stripBytes == 0 || stripBytes > MaxTiffBuffer || rowBytes * rowsPerStrip > stripBytes)
    RefuseTiff("impossible strip size", stream);
  const uint32_t stripsPerPlane = (uint32_t(bitmap.Height) + rowsPerStrip - 1) / rowsPerStrip;
  const int32_t planeCount = planes ? 3 : 1;
  // Separate planes are stored one after another, so strip s of plane p has the number s + p *
  // stripsPerPlane. At 100 rows with 40 to a strip there are 3 per plane, and strip 1 of the
  // second plane is number 4.
  if (uint64_t(stripsPerPlane) * uint64_t(planeCount) > TIFFNumberOfStrips(tif)) RefuseTiff("strips are missing", stream);
  std::vector<std::vector<uint8_t>> buffers(static_cast<size_t>(planeCount), std::vector<uint8_t>(static_cast<size_t>(stripBytes)));
  std::vector<uint32_t> pixels(size_t(bitmap.Width));
  std::vector<uint8_t> joined(planes ? size_t(bitmap.Width) * 3 : 0);
  for (uint32_t s = 0; s < stripsPerPlane; ++s) {
    for (int32_t p = 0; p < planeCount; ++p)
      if (TIFFGetStrileOffset(tif, s + uint32_t(p) * stripsPerPlane) == 0) RefuseTiff("a strip has no offset", stream);
    for (int32_t p = 0; p < planeCount; ++p)
      if (TIFFReadEncodedStrip(tif, s + uint32_t(p) * stripsPerPlane, buffers[size_t(p)].data(), tmsize_t(stripBytes)) < 0)
        RefuseTiff("a strip cannot be read", stream);
    for (uint32_t r = 0; r < rowsPerStrip; ++r) {
      const int32_t y = int32_t(s * rowsPerStrip + r);
      // The last strip may hold fewer rows than rowsPerStrip.
      if (y >= bitmap.Height) break;
      const uint8_t* row = buffers[0].data() + r * rowBytes;
      if (planes) {
        // Weaves the planes into red, green, blue triples so that the ordinary 8-bit RGB
        // conversion can be used.
        for (int32_t x = 0; x < bitmap.Width; ++x)
          for (int32_t p = 0; p < 3; ++p) joined[size_t(x) * 3 + size_t(p)] = buffers[size_t(p)][r * rowBytes + size_t(x)];
        // The copy needs 3 samples per pixel, since the page's own layout says 1 and would step
        // through the joined row wrongly.
        TTiffLayout contiguous = layout;
        contiguous.Samples = 3;
        ConvertTiffRow(contiguous, joined.data(), bitmap.Width, pixels.data());
      } else {
        ConvertTiffRow(layout, row, bitmap.Width, pixels.data());
      }
      std::memcpy(bitmap.Pixels.data() + size_t(y) * size_t(bitmap.Stride), pixels.data(), size_t(bitmap.Width) * 4);
    }
  }
}

}  // namespace

// Accepts version 42 only. A BigTIFF, version 43, is not recognised here, though ReadTiff does
// open one.
bool LooksLikeTiff(const uint8_t* data, size_t size) {
  return data != nullptr && size >= 4 &&
         ((data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0) ||
          (data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42));
}

TBitmap32 ReadTiff(const uint8_t* data, size_t size) {
  TTiffStream stream;
  stream.Data = data;
  stream.Size = size;
  if (data == nullptr || size < 8 || !((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M')))
    RefuseTiff("the byte order is neither II nor MM", stream);
  const bool little = data[0] == 'I';
  // Assembled byte by byte in the file's own order, so the result does not depend on the
  // machine's.
  const uint32_t first = little ? uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24
                                : uint32_t(data[4]) << 24 | uint32_t(data[5]) << 16 | uint32_t(data[6]) << 8 | uint32_t(data[7]);
  // A BigTIFF keeps a 64-bit directory offset further on, so bytes 4 to 7 are no offset there and
  // the range check is left to libtiff.
  const bool bigTiff = (little ? data[2] : data[3]) == 43;
  if (!bigTiff && (first == 0 || first >= size)) RefuseTiff("the first directory lies outside the file", stream);
  // Declared after the stream, so it is closed before the stream goes away.
  TTiffHandle tif = OpenTiffStream(stream, "r");
  if (!tif) RefuseTiff("the header cannot be read", stream);
  // The last page is shown. Counting follows the chain once; libtiff stops at a directory it
  // has seen before, so a chain that loops ends.
  const tdir_t pages = std::min(TIFFNumberOfDirectories(tif.get()), MaxTiffPages);
  bool found = false;
  // Goes backwards until a directory loads: with 3 pages it tries 2, then 1, then 0. A damaged
  // last page thus falls back to the one before it.
  for (tdir_t page = pages; page-- > 0 && !found;) found = TIFFSetDirectory(tif.get(), page) != 0;
  if (!found) RefuseTiff("no page can be read", stream);

  const uint32_t width = TiffField<uint32_t>(tif.get(), TIFFTAG_IMAGEWIDTH, 0);
  const uint32_t length = TiffField<uint32_t>(tif.get(), TIFFTAG_IMAGELENGTH, 0);
  if (width == 0 || length == 0) RefuseTiff("the width or length is 0", stream);
  // Must come before the casts to int32_t and before the bitmap is allocated, as both sizes come
  // straight from the file.
  if (!PictureSizeAllowed(width, length)) throw TPictureError("the TIFF picture is too large");
  uint16_t planar = PLANARCONFIG_CONTIG;
  const TTiffLayout layout = TiffLayoutOf(tif.get(), stream, planar);
  const bool tiled = TIFFIsTiled(tif.get()) != 0;
  // A page with one sample per pixel never fails here, because TiffLayoutOf has already set it to
  // contiguous.
  if (tiled && planar == PLANARCONFIG_SEPARATE) RefuseTiff("tiles with separate planes", stream);
  if (tiled ? TIFFNumberOfTiles(tif.get()) == 0 : TIFFNumberOfStrips(tif.get()) == 0) RefuseTiff("there is no picture data", stream);

  TBitmap32 bitmap = TBitmap32::Make(int32_t(width), int32_t(length));
  bitmap.Opaque = true;
  // Fills colour and alpha bytes alike, giving the opaque white that an unconverted page returns
  // as it is.
  std::fill(bitmap.Pixels.begin(), bitmap.Pixels.end(), uint8_t(0xFF));
  if (layout.Kind == TSampleKind::Unconverted) return bitmap;
  if (tiled) ReadTiffTiles(tif.get(), layout, stream, bitmap);
  else ReadTiffStrips(tif.get(), layout, planar == PLANARCONFIG_SEPARATE, stream, bitmap);
  return bitmap;
}

std::vector<uint8_t> WriteTiff(const TBitmap32& bitmap, int32_t pixelsPerInch) {
  const TDibBitmap dib = DibFromBitmap32(bitmap);
  // Rows are packed without padding, as the TIFF strip needs them, whereas the rows of the bitmap
  // are padded to a multiple of 4 bytes.
  std::vector<uint8_t> strip(size_t(dib.Width) * size_t(dib.Height) * 3);
  for (int32_t y = 0; y < dib.Height; ++y) {
    const uint8_t* source = dib.Row(y);
    uint8_t* target = strip.data() + size_t(y) * size_t(dib.Width) * 3;
    for (int32_t x = 0; x < dib.Width; ++x) {
      // The bitmap holds blue, green, red; TIFF wants red first.
      target[x * 3] = source[x * 3 + 2];
      target[x * 3 + 1] = source[x * 3 + 1];
      target[x * 3 + 2] = source[x * 3];
    }
  }
  std::vector<uint8_t> out;
  TTiffStream stream;
  stream.Output = &out;
  {
    // The inner block closes the handle before `out` is returned, so whatever libtiff still writes
    // on closing gets into the result.
    TTiffHandle tif = OpenTiffStream(stream, "w");
    if (!tif) throw TPictureError("the TIFF picture could not be written");
    TIFF* t = tif.get();
    // Zero or a negative resolution is replaced by 96.
    const float resolution = float(pixelsPerInch > 0 ? pixelsPerInch : 96);
    // The chain stops at the first field that is refused. Compression has to be set before the
    // predictor, because libtiff knows that tag only once the LZW codec is chosen. Rows per strip
    // equal the height, so the picture is a single strip.
    bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(dib.Width)) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(dib.Height)) &&
              TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) && TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
              TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) &&
              TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(dib.Height)) &&
              TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) && TIFFSetField(t, TIFFTAG_XRESOLUTION, resolution) &&
              TIFFSetField(t, TIFFTAG_YRESOLUTION, resolution) && TIFFSetField(t, TIFFTAG_XPOSITION, 0.0f) &&
              TIFFSetField(t, TIFFTAG_YPOSITION, 0.0f) && TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
              TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    ok = ok && TIFFWriteEncodedStrip(t, 0, strip.data(), tmsize_t(strip.size())) >= 0;
    // The directory goes after the pixel data, once the strip's offset and compressed size are
    // known.
    ok = ok && TIFFWriteDirectory(t) != 0;
    if (!ok) throw TPictureError("the TIFF picture could not be written: " + stream.FirstError);
  }
  return out;
}

}  // namespace tessarin
