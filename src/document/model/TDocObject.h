// TDocObject.h — embedded objects: pictures and OLE objects standing in a paragraph as one
// object character, each with its format parameters and its picture.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "document/model/TDocObjFormatParams.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocView.h"
#include "document/model/TagObjects.h"
#include "platform/Geometry.h"
#include "platform/TBitmap32.h"

namespace tessarin {

class ICanvas;
class TDoc;

// What drawing an object is given by the line painter.
namespace ObjectPaintFlag {
enum : uint8_t { Selected = 1, Dimmed = 2 };
}  // namespace ObjectPaintFlag
struct TObjectPaintRequest {
  ICanvas* DC = nullptr;
  TRect Target;                 // pixels
  uint32_t Color = 0xFF000000;  // the background behind the object; 0xFF000000 automatic
  uint8_t Flags = 0;            // ObjectPaintFlag
};

// A raster picture drawn again and again at one scaled size is stretched once into a cached
// bitmap of that size. The cache holds what the last draw made and the draw statistics that
// decide whether the next draw may use it.
struct TScaledPictureCache {
  TBitmap32 Bitmap;
  bool Dimmed = false;
  int32_t LastWidth = 0;
  int32_t LastHeight = 0;
  int32_t SameSizeCount = 0;  // draws in a row at the last size, less one
  const void* Source = nullptr;  // the image the bitmap was drawn from
};
// The cache rule: a dimmed draw always goes through the cache; otherwise only a scaled PNG or
// JPEG picture drawn more than eight times in a row at a size of 16,384 to 3,145,728 pixels.
bool ScaledCacheApplies(uint8_t kind, int32_t sameSizeCount, int32_t width, int32_t height, bool scaled, bool dimmed);

struct TObjectScale {
  int32_t Horz = 100;  // percent
  int32_t Vert = 100;
  friend bool operator==(const TObjectScale&, const TObjectScale&) = default;
};

// The largest object side GetPixelSize answers, in pixels at 100 %.
constexpr int32_t MaxObjectPixelSide = 4000;

// An object belongs to one document's registry (TObjectRegistry), which makes the document its
// owner; before that it has none and measures at the screen's 96 pixels per inch.
class TDocObject : public IObjectCharacter {
public:
  explicit TDocObject(TDoc* owner);
  ~TDocObject() override;

  TDoc* Owner() const { return FOwner; }
  void SetOwner(TDoc* owner) { FOwner = owner; }
  TDocObjFormatParams& FormatParams() { return FFormatParams; }
  const TDocObjFormatParams& FormatParams() const { return FFormatParams; }
  TDocObjectImage& Image() { return *FImage; }
  const TDocObjectImage& Image() const { return *FImage; }
  // Exchanges the picture with another image (undo of a picture change keeps the old one).
  std::unique_ptr<TDocObjectImage> ExchangeImage(std::unique_ptr<TDocObjectImage> image);
  // The paragraph that holds the object, as the selected-objects query found it.
  int32_t ParIndex() const { return FParIndex; }
  void SetParIndex(int32_t par) { FParIndex = par; }

  // Property 915, 917 or 918 present, or 948 above 0.
  bool IsHorizontalLine() const override;
  // The picture becomes a 1 × 1 PNG in the fill colour (property 385). Throws TFileError,
  // or TNotAvailable without a picture decoder.
  void MakeFillColorImage();
  // Width and height in screen pixels at 100 % zoom, each at most MaxObjectPixelSide.
  TPixelSize GetPixelSize() const;
  // The fit scale both ways while zoom-to-fit-page is set, else the two scales.
  TObjectScale GetScale() const;

  // What drawing does before it draws: decodes the picture, counts the use, asks the picture
  // budget for room and unloads the picture again when there is none, and becomes the object
  // drawn last. True when the picture is decoded afterwards.
  bool LoadForDrawing();
  // Draws the object into the request's rectangle: a horizontal line as a bar, a picture
  // (or its placeholder), and the selection marks of a selected object (TDocObjectPaint.cpp).
  void Paint(const TObjectPaintRequest& request);
  const TScaledPictureCache& ScaledCache() const { return FCache; }

private:
  TDoc* FOwner;
  TDocObjFormatParams FFormatParams;
  std::unique_ptr<TDocObjectImage> FImage;
  int32_t FParIndex = 0;
  TScaledPictureCache FCache;
};

class TDocPicture final : public TDocObject {
public:
  explicit TDocPicture(TDoc* owner) : TDocObject(owner) {}
};

namespace OleObjectKind {
enum : int32_t { Embedded = 1, Link = 2, AutoLink = 3, Html = 4, Control = 5 };
}  // namespace OleObjectKind

// An OLE object is kept as its data with its presentation picture: shown, saved and copied,
// never activated.
class TDocOLEObject final : public TDocObject {
public:
  explicit TDocOLEObject(TDoc* owner) : TDocObject(owner) {}

  int32_t ObjectKind() const { return FObjectKind; }
  void SetObjectKind(int32_t kind) { FObjectKind = kind; }
  const std::string& ClassName() const { return FClassName; }
  void SetClassName(std::string name) { FClassName = std::move(name); }
  const std::string& ObjectName() const { return FObjectName; }
  void SetObjectName(std::string name) { FObjectName = std::move(name); }
  std::vector<uint8_t>& Data() { return FData; }
  const std::vector<uint8_t>& Data() const { return FData; }

private:
  int32_t FObjectKind = 0;
  std::string FClassName;
  std::string FObjectName;
  std::vector<uint8_t> FData;
};

}  // namespace tessarin
