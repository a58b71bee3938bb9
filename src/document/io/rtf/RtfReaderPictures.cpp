// The RTF reader's pictures and OLE objects: PNG and JPEG pictures and metafiles become picture
// objects whose data is kept in a file of its own; an OLE object keeps its data and shows the
// picture of its result.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "foundation/CodePages.h"
#include "foundation/Errors.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

enum class TPictureKind : uint8_t { None, Emf, Wmf, Png, Jpeg };

constexpr int32_t OneInch = 1440;  // twips

// A white PNG of 1 x 1 pixels: what a linked picture shows until the load fetches it.
constexpr uint8_t PlaceholderPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE, 0x00,
    0x00, 0x00, 0x0C, 0x49, 0x44, 0x41, 0x54, 0x78, 0xDA, 0x63, 0xF8, 0xFF, 0xFF, 0x3F, 0x00, 0x05, 0xFE,
    0x02, 0xFE, 0x33, 0x12, 0x95, 0x14, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60,
    0x82};

bool IsPictureLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsPictureHexDigit(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool PictureSameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// The whole text as a number; 1 for anything else, as a property that is named but not given
// a number is switched on.
int32_t PropertyValue(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const bool negative = !text.empty() && text.front() == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return 1;
  int64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return 1;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  return value < INT32_MIN || value > INT32_MAX ? 1 : int32_t(value);
}

// The defaults of a horizontal line: a filled rule without shade of standard form, 30 twips
// high unless it has a height.
void SetDefaultHorzLineParams(TDocObjFormatParams& params) {
  for (const int32_t number : {ShapeProp::ShapeType, ShapeProp::Filled, ShapeProp::StandardHR, ShapeProp::NoShadeHR,
                               ShapeProp::HorizRule})
    params.SetProp(number, 1);
  params.SetProp(ShapeProp::Line, 0);
  if (params.GetProp(ShapeProp::HeightHR) <= 0)
    params.SetProp(ShapeProp::HeightHR, 30);
}

int32_t Int16At(const std::vector<uint8_t>& data, size_t at) { return int16_t(uint16_t(data[at] | data[at + 1] << 8)); }

int32_t Int32At(const std::vector<uint8_t>& data, size_t at) {
  return int32_t(uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                 uint32_t(data[at + 3]) << 24);
}

// Hundredths of a millimetre as pixels of 96 per inch.
int32_t HimetricToPixels(int64_t value) { return int32_t(std::clamp<int64_t>((value * 96 + 1270) / 2540, 0, MaxPictureSide)); }

// The size at 96 dpi of the picture a metafile draws: an enhanced metafile's frame, a placeable
// Windows metafile's box, otherwise the extents the file gave (\picw, \pich). 0 when unknown.
void MetafilePixelSize(const std::vector<uint8_t>& data, const TMetafileHeader& header, int32_t& width, int32_t& height) {
  width = height = 0;
  switch (SniffPictureFormat(data.data(), data.size())) {
    case TPictureFormat::Emf:
      if (data.size() >= 40) {
        // rclFrame, in hundredths of a millimetre.
        width = HimetricToPixels(int64_t(Int32At(data, 32)) - Int32At(data, 24));
        height = HimetricToPixels(int64_t(Int32At(data, 36)) - Int32At(data, 28));
      }
      break;
    case TPictureFormat::Wmf:
      if (data.size() >= 22 && Int32At(data, 0) == int32_t(0x9AC6CDD7)) {
        const int32_t unitsPerInch = uint16_t(data[14] | data[15] << 8);
        if (unitsPerInch > 0) {
          width = std::clamp((Int16At(data, 10) - Int16At(data, 6)) * 96 / unitsPerInch, 0, MaxPictureSide);
          height = std::clamp((Int16At(data, 12) - Int16At(data, 8)) * 96 / unitsPerInch, 0, MaxPictureSide);
        }
      }
      break;
    default: break;
  }
  if (width <= 0 || height <= 0) {
    width = HimetricToPixels(header.ExtentX);
    height = HimetricToPixels(header.ExtentY);
  }
}

// The index of the word that opens the group at p ("{\word" or "{\*\word"), -1 for none;
// consumed gets the bytes up to the end of the word.
int32_t GroupWord(uint8_t* p, int32_t unread, int32_t& consumed) {
  int32_t offset = 1;
  while (offset < unread && (p[offset] == '\r' || p[offset] == '\n')) ++offset;
  if (offset + 1 < unread && p[offset] == '\\' && p[offset + 1] == '*') {
    offset += 2;
    while (offset < unread && (p[offset] == ' ' || p[offset] == '\r' || p[offset] == '\n')) ++offset;
  }
  if (offset + 1 >= unread || p[offset] != '\\' || !IsPictureLetter(p[offset + 1])) return -1;
  TRtfToken token;
  ScanRtfControlWord(reinterpret_cast<char*>(p) + offset + 1, reinterpret_cast<const char*>(p) + unread, token);
  consumed = offset + 1 + int32_t(token.End);
  return LookupRtfKeyword(token);
}

}  // namespace

bool TRtfReader::ApplyObjectWord(const TRtfToken& token, int32_t index) {
  int32_t kind = 0;
  switch (TRtfKeyword(index)) {
    case K::objemb: kind = OleObjectKind::Embedded; break;
    case K::objlink: kind = OleObjectKind::Link; break;
    case K::objautlink: kind = OleObjectKind::AutoLink; break;
    case K::objhtml: kind = OleObjectKind::Html; break;
    case K::objocx: kind = OleObjectKind::Control; break;
    case K::objw:
      if (FCurrentObject) FCurrentObject->FormatParams().Width = RtfParamValue(token);
      return true;
    case K::objh:
      if (FCurrentObject) FCurrentObject->FormatParams().Height = RtfParamValue(token);
      return true;
    // The picture words mean something only inside a picture group, which reads them itself.
    case K::emfblip:
    case K::wmetafile:
    case K::pngblip:
    case K::jpegblip:
    case K::picw:
    case K::pich:
    case K::picwgoal:
    case K::pichgoal:
    case K::picscalex:
    case K::picscaley:
    case K::zoomtofitpage: return true;
    default: return false;
  }
  if (FCurrentObject) FCurrentObject->SetObjectKind(kind);
  return true;
}

// --- pictures ---

void TRtfReader::ReadPicture() {
  if (FCurrentObject) {
    if (ReadPictureInto(*FCurrentObject)) FObjectHasPicture = true;
    return;
  }
  auto picture = std::make_unique<TDocPicture>(&FContext.Doc);
  if (!ReadPictureInto(*picture) || SkippingText()) return;
  TDocObject& registered = FContext.Doc.ObjectRegistry().RegisterObject(std::move(picture));
  if (HasFlag(RtfReaderFlag::InListPicture)) {
    FListPictures.push_back(&registered);
    return;
  }
  AppendTag(Par().Content(), TagKinds::Picture, registered.TagRef());
  Par().Plain().AppendByte(PlainCode::Picture);
}

bool TRtfReader::ReadPictureInto(TDocObject& object) {
  TDocObjFormatParams& params = object.FormatParams();
  TDocObjectImage& image = object.Image();
  TPictureKind kind = TPictureKind::None;
  int32_t mappingMode = image.MetafileHeader().MappingMode;
  int32_t dataSize = 0;
  FHasPendingJpeg = false;
  FPendingJpeg.Clear();
  while (!GroupEnded()) {
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '{') {
      int32_t consumed = 0;
      const int32_t word = GroupWord(p, Unread(), consumed);
      if (word == int32_t(K::jpegdata)) {
        Advance(consumed);
        ReadRtfHexData(FContext, FPendingJpeg);
        FHasPendingJpeg = true;
        kind = TPictureKind::Jpeg;
      } else if (word == int32_t(K::picprop)) {
        Advance(consumed);
        ReadPictureProperties(object);
      } else {
        SkipGroup();
      }
      continue;
    }
    if (c == '\\') {
      if (Unread() >= 2 && IsPictureLetter(p[1])) {
        TRtfToken token;
        ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
        const bool binary = token.LetterCount == 3 && std::string_view(token.Start, 3) == "bin";
        Advance(1 + int32_t(token.End));
        const int32_t value = RtfParamValue(token);
        if (binary) {
          // inN: the picture's bytes follow as they are. Read as hexadecimal text they would
          // end the group at any brace among them and pour the rest into the text.
          FHexData.SetCount(0);
          for (int32_t left = std::max(value, 0); left > 0;) {
            EnsureLookahead();
            const int32_t take = std::min(left, Unread());
            if (take == 0) break;
            FHexData.AppendBuffer(Cursor(), take);
            Advance(take);
            left -= take;
          }
          dataSize = FHexData.Count();
          continue;
        }
        switch (TRtfKeyword(LookupRtfKeyword(token))) {
          case K::emfblip: kind = TPictureKind::Emf; break;
          case K::wmetafile:
            kind = TPictureKind::Wmf;
            mappingMode = value;
            break;
          case K::pngblip: kind = TPictureKind::Png; break;
          case K::jpegblip: kind = TPictureKind::Jpeg; break;
          case K::picw: image.MetafileHeader().ExtentX = value; break;
          case K::pich: image.MetafileHeader().ExtentY = value; break;
          case K::picwgoal: params.Width = value; break;
          case K::pichgoal: params.Height = value; break;
          case K::picscalex: params.HorzScale = std::clamp(value, 1, 1000); break;
          case K::picscaley: params.VertScale = std::clamp(value, 1, 1000); break;
          case K::zoomtofitpage: params.ZoomToFitPage = 1; break;
          default: break;
        }
      } else {
        // An escape is no picture data, and neither are the digits of "\'hh".
        Advance(Unread() >= 4 && p[1] == '\'' ? 4 : 2);
      }
      continue;
    }
    if (IsPictureHexDigit(c)) {
      // The data runs to the group's closing brace, which it consumes.
      dataSize = ReadRtfHexData(FContext, FHexData);
      break;
    }
    Advance(1);
  }

  // The data is checked only now that the whole group is read, so that a damaged picture
  // leaves the reader behind the group.
  try {
    if (object.IsHorizontalLine()) {
      SetDefaultHorzLineParams(params);
      object.MakeFillColorImage();
      return true;
    }
    const bool jpegPending = FHasPendingJpeg && FPendingJpeg.Count() > 0;
    if (kind == TPictureKind::None || (dataSize <= 0 && !jpegPending)) return false;
    switch (kind) {
      case TPictureKind::Emf:
      case TPictureKind::Wmf:
        image.SetKind(ImageKind::Metafile);
        image.SetWindowsMetafile(kind == TPictureKind::Wmf);
        if (kind == TPictureKind::Wmf) image.MetafileHeader().MappingMode = mappingMode;
        break;
      case TPictureKind::Png: image.SetKind(ImageKind::Png); break;
      default: image.SetKind(ImageKind::Jpeg); break;
    }
    int32_t width = 0;
    int32_t height = 0;
    bool sizeFromHeader = false;
    if (kind == TPictureKind::Jpeg && jpegPending) {
      sizeFromHeader = PictureHeaderSize(FPendingJpeg.Data(), size_t(FPendingJpeg.Count()), width, height);
      image.AssignFile(FPendingJpeg.Data(), size_t(FPendingJpeg.Count()));
    } else {
      if (dataSize <= 0) return false;
      sizeFromHeader = PictureHeaderSize(FHexData.Data(), size_t(dataSize), width, height);
      image.AssignFile(FHexData.Data(), size_t(dataSize));
    }
    FPendingJpeg.Clear();
    FHasPendingJpeg = false;

    if ((params.Width <= 0 || params.Height <= 0) && sizeFromHeader && image.Kind() != ImageKind::Metafile) {
      // The picture stays unloaded: drawing decodes it, under the memory budget.
      params.HorzScale = params.VertScale = 100;
      params.Width = FContext.Doc.View().Pixels96ToTwips(width);
      params.Height = FContext.Doc.View().Pixels96ToTwips(height);
    } else if (params.Width <= 0 || params.Height <= 0) {
      image.SetUnloaded(false);
      if (image.Unloaded()) return false;
      if (image.Kind() == ImageKind::Metafile) {
        MetafilePixelSize(image.MetafileData(), image.MetafileHeader(), width, height);
      } else {
        width = image.Bitmap().Width;
        height = image.Bitmap().Height;
      }
      if (width <= 0 || height <= 0) return false;
      params.HorzScale = params.VertScale = 100;
      params.Width = FContext.Doc.View().Pixels96ToTwips(width);
      params.Height = FContext.Doc.View().Pixels96ToTwips(height);
      if (PictureBudget().OverLimit()) image.SetUnloaded(true);
    }
    return true;
  } catch (const TPictureError&) {
  } catch (const TFileError&) {
  } catch (const TNotAvailable&) {
  }
  FPendingJpeg.Clear();
  FHasPendingJpeg = false;
  return false;
}

void TRtfReader::ReadPictureProperties(TDocObject& object) {
  std::string name;
  // Inside the \picprop group (level 1) and its \sp groups (level 2).
  int32_t level = 1;
  while (level > 0) {
    EnsureLookahead();
    if (Unread() == 0) return;
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '}') {
      Advance(1);
      --level;
    } else if (c == '{') {
      int32_t consumed = 0;
      const int32_t word = GroupWord(p, Unread(), consumed);
      if (level == 1 && word == int32_t(K::sp)) {
        Advance(consumed);
        ++level;
      } else if (level == 2 && word == int32_t(K::sn)) {
        Advance(consumed);
        name = ReadPlainGroupText();
      } else if (level == 2 && word == int32_t(K::sv)) {
        Advance(consumed);
        const std::string value = ReadPlainGroupText();
        if (!name.empty()) {
          for (const TRtfPictureProperty& property : RtfPictureProperties) {
            if (PictureSameTextIgnoringCase(property.Name, name)) {
              object.FormatParams().SetProp(property.Number, PropertyValue(value));
              break;
            }
          }
        }
        name.clear();
      } else {
        SkipGroup();
      }
    } else if (c == '\\' && Unread() >= 2 && IsPictureLetter(p[1])) {
      TRtfToken token;
      ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
      Advance(1 + int32_t(token.End));
    } else {
      Advance(c == '\\' ? 2 : 1);
    }
  }
}

std::string TRtfReader::ReadPlainGroupText() {
  std::string text;
  while (!GroupEnded()) {
    uint8_t* p = Cursor();
    const uint8_t c = *p;
    if (c == '{') {
      SkipGroup();
    } else if (c == '\\' && Unread() >= 2 && IsPictureLetter(p[1])) {
      TRtfToken token;
      ScanRtfControlWord(reinterpret_cast<char*>(p) + 1, reinterpret_cast<const char*>(p) + Unread(), token);
      Advance(1 + int32_t(token.End));
    } else if (c == '\\') {
      if (Unread() >= 2 && (p[1] == '\\' || p[1] == '{' || p[1] == '}')) text += char(p[1]);
      Advance(2);
    } else {
      if (c >= 32) text += char(c);
      Advance(1);
    }
  }
  return text;
}

void TRtfReader::AppendPlaceholderPicture() {
  auto picture = std::make_unique<TDocPicture>(&FContext.Doc);
  TDocObjFormatParams& params = picture->FormatParams();
  params.Width = params.Height = OneInch;
  params.HorzScale = params.VertScale = 100;
  try {
    picture->Image().AssignFile(PlaceholderPng, sizeof PlaceholderPng);
  } catch (const TFileError&) {
    // Without a temporary file there is no placeholder; the field keeps an empty result.
    return;
  }
  picture->Image().SetKind(ImageKind::Png);
  TDocObject& registered = FContext.Doc.ObjectRegistry().RegisterObject(std::move(picture));
  AppendTag(Par().Content(), TagKinds::Picture, registered.TagRef());
  Par().Plain().AppendByte(PlainCode::Picture);
}

// --- OLE objects ---

void TRtfReader::ReadObject() {
  // An object inside an object's group has nowhere to go.
  if (FCurrentObject) {
    SkipRestOfGroup();
    return;
  }
  auto object = std::make_unique<TDocOLEObject>(&FContext.Doc);
  FCurrentObject = object.get();
  FObjectHasPicture = false;
  try {
    ReadGroupContent(true);
  } catch (...) {
    FCurrentObject = nullptr;
    throw;
  }
  FCurrentObject = nullptr;
  if (!FObjectHasPicture || SkippingText()) return;
  if (object->ObjectKind() == 0) object->SetObjectKind(OleObjectKind::Embedded);
  TDocObject& registered = FContext.Doc.ObjectRegistry().RegisterObject(std::move(object));
  AppendTag(Par().Content(), TagKinds::Object, registered.TagRef());
  Par().Plain().AppendByte(PlainCode::Object);
}

void TRtfReader::ReadObjectPart(TRtfKeyword word) {
  if (!FCurrentObject) {
    SkipRestOfGroup();
    return;
  }
  if (word == K::objdata) {
    const int32_t size = ReadRtfHexData(FContext, FHexData);
    FCurrentObject->Data().assign(FHexData.Data(), FHexData.Data() + size);
    return;
  }
  std::string name = WideToAnsi(ReadDestinationTextWide(), CodePageDefault);
  StepOverClosingBrace();
  if (word == K::objclass) {
    FCurrentObject->SetClassName(std::move(name));
  } else {
    FCurrentObject->SetObjectName(std::move(name));
  }
}

void TRtfReader::ReadObjectResult() {
  // Only the destinations count: the picture in it becomes the object's picture.
  ReadGroupWords([](const TRtfToken&, int32_t) {});
}

}  // namespace tessarin
