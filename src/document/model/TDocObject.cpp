/*
 * Ties an embedded object's format parameters to its picture: the parameters give its pixel size
 * and scale, and their fill colour can be made into a picture. LoadForDrawing decodes the picture
 * under a budget shared between objects, which the destructor tells to forget this one. FImage is
 * never left null, so the methods use it unchecked.
 */
#include "document/model/TDocObject.h"

#include <algorithm>

#include "document/model/PictureBudget.h"
#include "document/model/TDoc.h"
#include "foundation/Errors.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

namespace {

// Without a document an object measures at the screen's resolution at 100 %.
const TDocView& ViewOf(const TDoc* doc) {
  static const TDocView screen;
  return doc != nullptr ? doc->View() : screen;
}

// A negative side becomes 0, and 5000 pixels become 4000.
int32_t BoundedSide(int32_t pixels) { return std::clamp(pixels, 0, MaxObjectPixelSide); }

}  // namespace

TDocObject::TDocObject(TDoc* owner) : FOwner(owner), FImage(std::make_unique<TDocObjectImage>(this)) {}

TDocObject::~TDocObject() { PictureBudget().Forget(*this); }

// Null asks for a new empty image. The old image is handed back without an owner, so it keeps no
// pointer to this object.
std::unique_ptr<TDocObjectImage> TDocObject::ExchangeImage(std::unique_ptr<TDocObjectImage> image) {
  if (image == nullptr) image = std::make_unique<TDocObjectImage>(this);
  image->SetOwner(this);
  std::swap(image, FImage);
  image->SetOwner(nullptr);
  return image;
}

bool TDocObject::IsHorizontalLine() const {
  return FFormatParams.HasProp(ShapeProp::PctHR) || FFormatParams.HasProp(ShapeProp::HeightHR) ||
         FFormatParams.HasProp(ShapeProp::WidthHR) || FFormatParams.GetProp(ShapeProp::HorizRule) > 0;
}

void TDocObject::MakeFillColorImage() {
  IPictureDecoder* decoder = InstalledPictureDecoder();
  if (decoder == nullptr) throw TNotAvailable("Writing pictures");
  // Colours are stored as 0x00BBGGRR.
  const uint32_t color = uint32_t(FFormatParams.GetProp(ShapeProp::FillColor));
  TBitmap32 pixel = TBitmap32::Make(1, 1);
  // Red and blue trade places and alpha is made opaque: 0x00112233 becomes 0xFF332211.
  pixel.SetPixel(0, 0, 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF));
  const std::vector<uint8_t> png = decoder->EncodePng(pixel);
  FImage->AssignFile(png.data(), png.size());
  FImage->SetKind(ImageKind::Png);
}

TPixelSize TDocObject::GetPixelSize() const {
  const TDocView& view = ViewOf(FOwner);
  return {BoundedSide(view.TwipsToPixelsUnzoomed(FFormatParams.Width)),
          BoundedSide(view.TwipsToPixelsUnzoomed(FFormatParams.Height))};
}

TObjectScale TDocObject::GetScale() const {
  if (FFormatParams.ZoomToFitPage != 0) return {FFormatParams.FitScale, FFormatParams.FitScale};
  return {FFormatParams.HorzScale, FFormatParams.VertScale};
}

bool TDocObject::LoadForDrawing() {
  TDocObjectImage& image = *FImage;
  image.SetUnloaded(false);
  // Still unloaded here means decoding failed, so no use is counted and the object drawn last
  // stays as it was.
  if (image.Unloaded()) return false;
  image.SetUseCount(image.UseCount() + 1);
  if (!PictureBudget().MakeRoom(*this)) image.SetUnloaded(true);
  PictureBudget().SetLastDrawn(this);
  return !image.Unloaded();
}

}  // namespace tessarin
