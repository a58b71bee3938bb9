// Pictures of the DOC writer: every picture is stored inline, as a picture character whose run
// points into the data stream, where a PICF header and one OfficeArt shape with its blip follow.
#include <algorithm>
#include <climits>

#include "document/formats/doc/TWordWriter.h"
#include "document/model/TDocObject.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObjectImage.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

constexpr int32_t PicfSize = 68;
constexpr int32_t BlipEmf = 2;
constexpr int32_t BlipWmf = 3;
constexpr int32_t BlipJpeg = 5;
constexpr int32_t BlipPng = 6;
// A placeable Windows metafile's header, which a metafile blip does not carry.
constexpr size_t PlaceableHeaderSize = 22;

struct TOfficeArtProp {
  uint16_t Id = 0;
  uint32_t Value = 0;
};

void PutRecordHeader(std::string& out, uint16_t versionInstance, uint16_t type, uint32_t length) {
  PutDocLe(out, versionInstance, 2);
  PutDocLe(out, type, 2);
  PutDocLe(out, length, 4);
}

// A property table record, its entries in the order of their numbers.
std::string PropertyTable(std::vector<TOfficeArtProp> props, uint16_t type) {
  std::sort(props.begin(), props.end(), [](const TOfficeArtProp& a, const TOfficeArtProp& b) {
    return (a.Id & 0x3FFF) < (b.Id & 0x3FFF);
  });
  std::string out;
  PutRecordHeader(out, uint16_t(props.size() * 16 + 3), type, uint32_t(6 * props.size()));
  for (const TOfficeArtProp& prop : props) {
    PutDocLe(out, prop.Id, 2);
    PutDocLe(out, prop.Value, 4);
  }
  return out;
}

bool StartsWithBytes(const std::vector<uint8_t>& data, std::initializer_list<uint8_t> signature) {
  return data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin());
}

}  // namespace

void TWordWriter::WritePicture(TDocObject& object, bool hidden) {
  const bool line = object.IsHorizontalLine();
  // Writing may decode a picture (a metafile is stored as its rendering): a save of many
  // pictures must not hold them all decoded when picture memory runs short.
  struct TUnloadWhenFull {
    TDocObject& Object;
    bool Line;
    ~TUnloadWhenFull() {
      if (!Line && PictureBudget().OverLimit()) Object.Image().SetUnloaded(true);
    }
  } unload{object, line};
  const TDocObjFormatParams& params = object.FormatParams();
  std::vector<uint8_t> image;
  int32_t blip = BlipPng;
  if (!line) {
    try {
      image = object.Image().ReadFileData();
    } catch (const std::exception&) {
      image.clear();
    }
    if (StartsWithBytes(image, {0xFF, 0xD8, 0xFF})) {
      blip = BlipJpeg;
    } else if (!StartsWithBytes(image, {0x89, 'P', 'N', 'G'})) {
      // A metafile or another kind is stored as its PNG rendering; a metafile that cannot be
      // rendered (no renderer, or data it does not take) is stored as it is rather than lost.
      std::vector<uint8_t> png;
      try {
        object.Image().MakePngData();
        png = object.Image().PngData();
      } catch (const std::exception&) {
        png.clear();
      }
      if (!png.empty()) {
        image = std::move(png);
      } else if (object.Image().Kind() == ImageKind::Metafile && !image.empty()) {
        blip = object.Image().IsWindowsMetafile() ? BlipWmf : BlipEmf;
        if (blip == BlipWmf && image.size() > PlaceableHeaderSize && StartsWithBytes(image, {0xD7, 0xCD, 0xC6, 0x9A}))
          image.erase(image.begin(), image.begin() + PlaceableHeaderSize);
      } else {
        image.clear();
      }
    }
    // A picture without data that can be stored is left out; the text around it is kept.
    if (image.empty()) return;
  }

  std::string record(PicfSize, '\0');
  const auto put16 = [&record](size_t at, int32_t value) {
    record[at] = char(value & 0xFF);
    record[at + 1] = char(value >> 8 & 0xFF);
  };
  put16(4, PicfSize);
  put16(6, 100);
  int32_t width = params.Width;
  int32_t height = params.Height;
  if (line) {
    const int32_t lineHeight = params.GetProp(ShapeProp::HeightHR);
    height = lineHeight == UndefValue || lineHeight < 2 || lineHeight > 31680 ? 30 : lineHeight;
  }
  put16(28, std::clamp(width, 0, 0x7FFF));
  put16(30, std::clamp(height, 0, 0x7FFF));
  put16(32, std::clamp(params.HorzScale * 10, 0, 0xFFFF));
  put16(34, std::clamp(params.VertScale * 10, 0, 0xFFFF));
  if (params.ZoomToFitPage && params.FitScale != 0) record[44] = 1;

  std::vector<TOfficeArtProp> primary;
  std::vector<TOfficeArtProp> tertiary;
  if (line) {
    primary.push_back({0x01BF, 0x00100010});
    primary.push_back({0x01FF, 0x00080000});
    tertiary.push_back({0x03BF, 0x38003800});
  } else {
    if (params.GetProp(ShapeProp::LockAspectRatio) == 0) primary.push_back({0x007F, 0x00800000});
    primary.push_back({0x4104, 1});
    primary.push_back({0x01FF, 0x00080000});
  }
  if (params.HasProp(ShapeProp::FillColor))
    primary.push_back({uint16_t(ShapeProp::FillColor), uint32_t(params.GetProp(ShapeProp::FillColor))});
  for (int32_t number = ShapeProp::PctHR; number <= ShapeProp::WidthHR; ++number)
    if (params.HasProp(number)) tertiary.push_back({uint16_t(number), uint32_t(params.GetProp(number))});

  const std::string primaryTable = PropertyTable(primary, 0xF00B);
  const std::string tertiaryTable = tertiary.empty() ? std::string() : PropertyTable(tertiary, 0xF122);
  std::string shape;
  PutRecordHeader(shape, 0x000F, 0xF004, uint32_t(primaryTable.size() - 8 + 36 + tertiaryTable.size()));
  PutRecordHeader(shape, line ? 0x0012 : 0x04B2, 0xF00A, 8);
  // Other readers take a shape without an id for none, and show the picture at its pixel size
  // instead of the size and scale given here.
  PutDocLe(shape, uint32_t(0x400 + ++FInlineShapes), 4);
  PutDocLe(shape, 0x00000A00, 4);
  shape += primaryTable;
  shape += tertiaryTable;
  PutRecordHeader(shape, 0, 0xF010, 4);
  PutDocLe(shape, line ? 0x80000000u : 0, 4);
  record += shape;
  if (!line) {
    const bool metafile = blip == BlipEmf || blip == BlipWmf;
    const uint32_t size = uint32_t(image.size());
    // After the record header: one UID, then the tag byte of a bitmap or a metafile's header.
    const uint32_t blipLength = size + 16 + (metafile ? 34 : 1);
    PutRecordHeader(record, uint16_t(blip * 16 + 2), 0xF007, blipLength + 8 + 36);
    std::string fbse(36, '\0');
    fbse[0] = char(blip);
    fbse[1] = char(blip);
    for (int32_t b = 0; b < 4; ++b) fbse[size_t(20 + b)] = char((blipLength + 8) >> (8 * b) & 0xFF);
    fbse[24] = 1;  // the one reference, this picture's
    record += fbse;
    // The length counts the UID and what follows it in front of the data, as readers expect.
    uint16_t instance = 0x6E00;
    if (blip == BlipJpeg) instance = 0x46A0;
    if (blip == BlipEmf) instance = 0x3D40;
    if (blip == BlipWmf) instance = 0x2160;
    PutRecordHeader(record, instance, uint16_t(0xF018 + blip), blipLength);
    record.append(16, '\0');
    if (metafile) {
      // The metafile header: its size, its bounds in hundredths of a millimetre, its size in
      // EMUs, the size stored and no compression.
      const auto himetric = [](int32_t twips) { return uint32_t(std::max<int64_t>(int64_t(twips) * 127 / 72, 0)); };
      const auto emu = [](int32_t twips) { return uint32_t(std::clamp<int64_t>(int64_t(twips) * 635, 0, INT32_MAX)); };
      PutDocLe(record, size, 4);
      PutDocLe(record, 0, 4);
      PutDocLe(record, 0, 4);
      PutDocLe(record, himetric(params.Width), 4);
      PutDocLe(record, himetric(params.Height), 4);
      PutDocLe(record, emu(params.Width), 4);
      PutDocLe(record, emu(params.Height), 4);
      PutDocLe(record, size, 4);
      record += char(0xFE);
      record += char(0xFE);
    } else {
      record += '\0';
    }
    record.append(reinterpret_cast<const char*>(image.data()), image.size());
  }
  const uint32_t total = uint32_t(record.size());
  for (int32_t b = 0; b < 4; ++b) record[size_t(b)] = char(total >> (8 * b) & 0xFF);

  const uint32_t location = uint32_t(FData.size());
  FData += record;
  std::string extra;
  PutDocSprm(extra, 0x6A03);
  PutDocLe(extra, location, 4);
  PutDocSprm(extra, 0x0855);
  extra += char(1);
  if (hidden) {
    PutDocSprm(extra, 0x083C);
    extra += char(1);
  }
  WriteMarkedChar(1, FFormat, extra);
  FHasPictures = true;
}

}  // namespace tessarin
