#include "document/model/TObjImageSubOperations.h"

#include <stdexcept>
#include <utility>

#include "document/model/TDoc.h"

namespace tessarin {

TChangeObjImageOperation::TChangeObjImageOperation(TDoc& doc, TDocObject& object,
                                                   std::unique_ptr<TDocObjectImage> image, int32_t par)
    : TSubOperation(doc), FObject(&object), FImage(std::move(image)), FPar(par) {
  if (FImage == nullptr) throw std::invalid_argument("no picture to give the object");
  FImage->SetOwner(nullptr);
}

void TChangeObjImageOperation::Swap() {
  FObject->Image().SetUnloaded(true);
  FImage = FObject->ExchangeImage(std::move(FImage));
  // An object that some other document or no registry holds is not this document's to count.
  TObjectRegistry& registry = Doc().ObjectRegistry();
  if (std::unique_ptr<TDocObject> taken = registry.TakeObject(*FObject)) registry.RegisterObject(std::move(taken));
  RelayoutChangedParagraph(Doc(), FPar);
}

}  // namespace tessarin
