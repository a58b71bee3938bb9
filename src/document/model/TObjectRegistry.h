// TObjectRegistry.h — the embedded objects of one document: it owns them, makes the document
// their owner and keeps their decoded pictures within the picture budget.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "document/model/TDocObject.h"

namespace tessarin {

class TDoc;

class TObjectRegistry {
public:
  explicit TObjectRegistry(TDoc& doc);
  TObjectRegistry(const TObjectRegistry&) = delete;
  TObjectRegistry& operator=(const TObjectRegistry&) = delete;
  // Frees every object, which deletes their picture files.
  ~TObjectRegistry();

  int32_t Count() const { return int32_t(FObjects.size()); }
  TDocObject& Object(int32_t index) { return *FObjects.at(size_t(index)); }
  // -1 when the object is not registered here.
  int32_t IndexOf(const TDocObject& object) const;

  // Appends the object and makes the document its owner; a decoded picture is unloaded again
  // when picture memory is then over the limit.
  TDocObject& RegisterObject(std::unique_ptr<TDocObject> object);
  // Removes the object and frees it; nothing when it is not registered here.
  void UnregisterObject(TDocObject& object);
  // Removes the object without freeing it, for an operation that registers it again.
  std::unique_ptr<TDocObject> TakeObject(TDocObject& object);
  // A new registered plain TDocObject with a copy of the source's parameters and picture file
  // (an OLE object's data stays behind); the source's picture is unloaded first. Throws
  // TFileError when the picture file cannot be copied.
  TDocObject& CloneObject(TDocObject& source);
  // The registered object other than exclude whose picture is decoded and used least often
  // (the first of equals), or nullptr.
  TDocObject* FindOldestLoadedImage(const TDocObject* exclude) const;

private:
  TDoc& FDoc;
  std::vector<std::unique_ptr<TDocObject>> FObjects;
};

}  // namespace tessarin
