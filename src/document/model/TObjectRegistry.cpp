/*
 * Keeps a document's embedded objects in registration order and links them to their owner and to
 * the shared picture budget. The budget is told of the registry for as long as it lives, and its
 * limit is checked when an object is registered. Objects are found by address with a linear
 * search.
 */
#include "document/model/TObjectRegistry.h"

#include <stdexcept>

#include "document/model/PictureBudget.h"

namespace tessarin {

TObjectRegistry::TObjectRegistry(TDoc& doc) : FDoc(doc) { PictureBudget().AddRegistry(*this); }

TObjectRegistry::~TObjectRegistry() {
  // Newest first, the reverse of registration.
  while (!FObjects.empty()) FObjects.pop_back();
  // Comes after the loop, so the budget still lists this registry while its objects are being
  // freed.
  PictureBudget().RemoveRegistry(*this);
}

int32_t TObjectRegistry::IndexOf(const TDocObject& object) const {
  for (size_t i = 0; i < FObjects.size(); ++i)
    if (FObjects[i].get() == &object) return int32_t(i);
  return -1;
}

TDocObject& TObjectRegistry::RegisterObject(std::unique_ptr<TDocObject> object) {
  if (object == nullptr) throw std::invalid_argument("no object to register");
  object->SetOwner(&FDoc);
  object->Image().SetOwner(object.get());
  FObjects.push_back(std::move(object));
  // Refers to the object itself, not to the vector's slot, so it stays valid when the vector
  // grows.
  TDocObject& added = *FObjects.back();
  // A decoded picture counts from its decoding on; registering only enforces the limit.
  if (!added.Image().Unloaded() && PictureBudget().OverLimit()) added.Image().SetUnloaded(true);
  return added;
}

std::unique_ptr<TDocObject> TObjectRegistry::TakeObject(TDocObject& object) {
  const int32_t index = IndexOf(object);
  if (index < 0) return nullptr;
  // Moved out before the erase, which then removes an empty pointer instead of deleting the
  // object. Later objects move down one index.
  std::unique_ptr<TDocObject> taken = std::move(FObjects[size_t(index)]);
  FObjects.erase(FObjects.begin() + index);
  return taken;
}

// An unregistered object yields an empty pointer, and resetting that does nothing.
void TObjectRegistry::UnregisterObject(TDocObject& object) { TakeObject(object).reset(); }

TDocObject& TObjectRegistry::CloneObject(TDocObject& source) {
  auto clone = std::make_unique<TDocObject>(&FDoc);
  clone->FormatParams().Assign(source.FormatParams());
  TDocObjectImage& from = source.Image();
  from.SetUnloaded(true);
  TDocObjectImage& to = clone->Image();
  if (!from.FileName().empty()) {
    // The clone needs a file of its own even while files are being adopted: two images on
    // one file would each delete it.
    const bool adopting = PictureBudget().AdoptFiles();
    PictureBudget().SetAdoptFiles(false);
    try {
      to.AssignFile(from.FileName());
    } catch (...) {
      PictureBudget().SetAdoptFiles(adopting);
      throw;
    }
    PictureBudget().SetAdoptFiles(adopting);
  }
  to.SetDecodedSize(from.DecodedSize());
  to.MetafileHeader() = from.MetafileHeader();
  to.SetWindowsMetafile(from.IsWindowsMetafile());
  to.SetKind(from.Kind());
  // Added only once everything is copied, so a failed file copy frees the clone and leaves the
  // registry as it was.
  FObjects.push_back(std::move(clone));
  return *FObjects.back();
}

TDocObject* TObjectRegistry::FindOldestLoadedImage(const TDocObject* exclude) const {
  TDocObject* oldest = nullptr;
  for (const auto& object : FObjects) {
    if (object.get() == exclude || object->Image().Unloaded()) continue;
    // The strict comparison keeps the earlier of equals: use counts 4, 2, 2 give the second
    // object.
    if (oldest == nullptr || object->Image().UseCount() < oldest->Image().UseCount()) oldest = object.get();
  }
  return oldest;
}

}  // namespace tessarin
