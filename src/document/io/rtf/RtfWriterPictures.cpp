// The RTF writer's pictures and OLE objects.
#include <algorithm>
#include <vector>

#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"
#include "document/model/PictureBudget.h"
#include "document/model/TDocObject.h"
#include "foundation/Errors.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// A Windows metafile that draws the bitmap with one StretchDIB record in the anisotropic
// mapping mode, the window being the bitmap's pixels; translucent pixels are laid on white,
// as a metafile has no alpha.
std::vector<uint8_t> BitmapToWindowsMetafile(const TBitmap32& bitmap) {
  const uint32_t width = uint32_t(std::min(bitmap.Width, 0x7FFF));
  const uint32_t height = uint32_t(std::min(bitmap.Height, 0x7FFF));
  const uint32_t rowBytes = (width * 3 + 3) & ~3u;
  const uint32_t dibBytes = 40 + rowBytes * height;
  const uint32_t stretchWords = (4 + 2 + 4 + 2 + 2 * 8 + dibBytes + 1) / 2;
  std::vector<uint8_t> out;
  out.reserve(18 + 10 + 10 + 8 + size_t(stretchWords) * 2 + 6);
  const uint32_t totalWords = 9 + 4 + 5 + 5 + stretchWords + 3;
  for (const uint32_t word : {1u, 9u, 0x300u}) Put16(out, word);
  Put32(out, totalWords);
  Put16(out, 0);
  Put32(out, stretchWords);
  Put16(out, 0);
  // SetMapMode(MM_ANISOTROPIC), SetWindowOrg(0, 0), SetWindowExt(height, width).
  Put32(out, 4);
  Put16(out, 0x0103);
  Put16(out, 8);
  Put32(out, 5);
  Put16(out, 0x020B);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, 5);
  Put16(out, 0x020C);
  Put16(out, height);
  Put16(out, width);
  Put32(out, stretchWords);
  Put16(out, 0x0F43);
  Put32(out, 0x00CC0020);  // SRCCOPY
  Put16(out, 0);           // DIB_RGB_COLORS
  for (const uint32_t value : {height, width, 0u, 0u, height, width, 0u, 0u}) Put16(out, value);
  Put32(out, 40);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, rowBytes * height);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  for (uint32_t row = 0; row < height; ++row) {
    const int32_t y = int32_t(height - 1 - row);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t pixel = bitmap.Pixel(int32_t(x), y);
      const uint32_t alpha = bitmap.Opaque ? 255 : pixel >> 24;
      for (const int shift : {0, 8, 16}) {
        const uint32_t channel = (pixel >> shift) & 0xFF;
        out.push_back(uint8_t((channel * alpha + 255 * (255 - alpha) + 127) / 255));
      }
    }
    for (uint32_t pad = width * 3; pad < rowBytes; ++pad) out.push_back(0);
  }
  if (out.size() % 2) out.push_back(0);
  Put32(out, 3);
  Put16(out, 0);
  return out;
}

// A raster picture goes into the file as a metafile bitmap for readers that take nothing else,
// unless that bitmap would be more than this many times the picture's own data: a one-colour
// PNG of 4096 by 4096 pixels is a few kilobytes as itself and 48 MB as a bitmap. Ordinary
// photographs and screenshots grow 3 to 20 times and keep the metafile form.
constexpr uint64_t MaxMetafileGrowth = 32;

// The bytes of the metafile BitmapToWindowsMetafile makes for a picture of that size.
uint64_t MetafileBytes(int32_t width, int32_t height) {
  const uint64_t rowBytes = (uint64_t(width) * 3 + 3) & ~uint64_t(3);
  return 96 + rowBytes * uint64_t(height);
}

bool MetafileFormTooLarge(const std::vector<uint8_t>& own) {
  int32_t width = 0;
  int32_t height = 0;
  if (own.empty() || !PictureHeaderSize(own.data(), own.size(), width, height)) return false;
  return MetafileBytes(width, height) > MaxMetafileGrowth * own.size();
}

// Where the picture's bytes come from and the word that announces them.
struct TPictureData {
  TRtfKeyword Kind = TRtfKeyword::pngblip;
  int32_t Parameter = -1;  // \wmetafile8
  std::vector<uint8_t> Bytes;
  std::vector<uint8_t> JpegData;  // a JPEG turned into a metafile for memory keeps its original too
};

// A metafile without a PNG rendering (which needs the metafile player) keeps its own bytes, and
// a raster picture that cannot be decoded stays PNG or JPEG: the picture survives either way.
TPictureData PictureData(TDocObjectImage& image, bool native, bool toMemory) {
  TPictureData data;
  const bool metafile = image.Kind() == ImageKind::Metafile;
  const bool jpeg = image.Kind() == ImageKind::Jpeg;
  if (metafile && native) {
    try {
      image.MakePngData();
      if (!image.PngData().empty()) {
        data.Bytes = image.PngData();
        return data;
      }
    } catch (const TNotAvailable&) {
    }
  }
  if (metafile) {
    data.Kind = image.IsWindowsMetafile() ? TRtfKeyword::wmetafile : TRtfKeyword::emfblip;
    if (image.IsWindowsMetafile()) data.Parameter = 8;
    if (image.HasFile()) data.Bytes = image.ReadFileData();
    return data;
  }
  data.Kind = jpeg ? TRtfKeyword::jpegblip : TRtfKeyword::pngblip;
  if (image.HasFile()) data.Bytes = image.ReadFileData();
  if (native || MetafileFormTooLarge(data.Bytes)) return data;
  const bool wasUnloaded = image.Unloaded();
  image.SetUnloaded(false);
  if (!image.Unloaded() && !image.Bitmap().Empty()) {
    if (jpeg && toMemory) data.JpegData = std::move(data.Bytes);
    data.Bytes = BitmapToWindowsMetafile(image.Bitmap());
    data.Kind = TRtfKeyword::wmetafile;
    data.Parameter = 8;
  }
  if (wasUnloaded && PictureBudget().OverLimit()) image.SetUnloaded(true);
  return data;
}

}  // namespace

void TRtfWriter::WriteRtfPicture(TDocObject& picture) {
  using K = TRtfKeyword;
  const TDocObjFormatParams& params = picture.FormatParams();
  Put("{");
  WriteRtfKeyword(K::pict);
  if (!params.Props().empty()) {
    Put("{\\*");
    WriteRtfKeyword(K::picprop);
    Put(params.WritePropsRtf());
    Put("}");
  }
  const TPictureData data = PictureData(picture.Image(), FNativePictures, FSettings.ToMemory);
  if (data.Parameter >= 0) {
    WriteRtfKeywordNum(data.Kind, data.Parameter);
  } else {
    WriteRtfKeyword(data.Kind);
  }
  int32_t height = params.Height;
  if (picture.IsHorizontalLine()) {
    const int32_t lineHeight = params.GetProp(ShapeProp::HeightHR);
    height = lineHeight >= 2 && lineHeight <= 31680 ? lineHeight : 30;
  }
  WriteRtfKeywordNum(K::picw, int64_t(params.Width) * 2540 / 1440);
  WriteRtfKeywordNum(K::pich, int64_t(height) * 2540 / 1440);
  WriteRtfKeywordNum(K::picwgoal, params.Width);
  WriteRtfKeywordNum(K::pichgoal, height);
  if (params.ZoomToFitPage && params.FitScale) {
    WriteRtfKeywordNum(K::picscalex, params.FitScale);
    WriteRtfKeywordNum(K::picscaley, params.FitScale);
  } else {
    if (params.HorzScale != 100) WriteRtfKeywordNum(K::picscalex, params.HorzScale);
    if (params.VertScale != 100) WriteRtfKeywordNum(K::picscaley, params.VertScale);
  }
  if (params.ZoomToFitPage) WriteRtfKeyword(K::zoomtofitpage);
  Put(" ");
  if (!data.JpegData.empty()) {
    Put("{\\*");
    WriteRtfKeyword(K::jpegdata);
    Put(" ");
    WriteHexBytes(data.JpegData.data(), data.JpegData.size());
    Put("}");
  }
  WriteHexBytes(data.Bytes.data(), data.Bytes.size());
  Put("}");
}

void TRtfWriter::WriteRtfObject(TDocObject& object) {
  using K = TRtfKeyword;
  const auto* ole = dynamic_cast<const TDocOLEObject*>(&object);
  if (!ole) {
    WriteRtfPicture(object);
    return;
  }
  Put("{");
  WriteRtfKeyword(K::object);
  switch (ole->ObjectKind()) {
    case OleObjectKind::Link: WriteRtfKeyword(K::objlink); break;
    case OleObjectKind::AutoLink: WriteRtfKeyword(K::objautlink); break;
    case OleObjectKind::Html: WriteRtfKeyword(K::objhtml); break;
    case OleObjectKind::Control: WriteRtfKeyword(K::objocx); break;
    default: WriteRtfKeyword(K::objemb); break;
  }
  WriteRtfIgnorableGroup(K::objclass, std::string_view(ole->ClassName()));
  WriteRtfIgnorableGroup(K::objname, std::string_view(ole->ObjectName()));
  Put("{\\*");
  WriteRtfKeyword(K::objdata);
  Put(" ");
  WriteHexBytes(ole->Data().data(), ole->Data().size());
  Put("}{");
  WriteRtfKeyword(K::result);
  WriteRtfPicture(object);
  Put("}}");
}

}  // namespace tessarin
