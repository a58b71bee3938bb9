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

namespace tessarin {

class TDoc;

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

private:
  TDoc* FOwner;
  TDocObjFormatParams FFormatParams;
  std::unique_ptr<TDocObjectImage> FImage;
  int32_t FParIndex = 0;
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
