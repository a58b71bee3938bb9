// TObjImageSubOperations.h — the sub-operation that gives an embedded object another picture,
// for the picture tools that convert or compress the pictures of a document.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/TDocObject.h"
#include "document/model/TSubOperation.h"

namespace tessarin {

// Holds the picture the object does not show: the new one before Execute, the old one after.
// Each Swap unloads the outgoing picture, so that only the shown one can hold decoded memory,
// and registers the object again so that the picture budget counts the new picture.
class TChangeObjImageOperation final : public TSubOperation {
public:
  TChangeObjImageOperation(TDoc& doc, TDocObject& object, std::unique_ptr<TDocObjectImage> image, int32_t par);
  void Swap() override;

  TDocObject& Object() const { return *FObject; }
  const TDocObjectImage& StoredImage() const { return *FImage; }

private:
  TDocObject* FObject;
  std::unique_ptr<TDocObjectImage> FImage;
  int32_t FPar;
};

}  // namespace tessarin
