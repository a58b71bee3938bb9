#include "document/model/PictureBudget.h"

#include <algorithm>

#include "document/model/TDocObject.h"
#include "document/model/TObjectRegistry.h"
#include "platform/SystemMemory.h"

namespace tessarin {

namespace {
IPictureDecoder* Decoder = nullptr;
}  // namespace

IPictureDecoder* InstalledPictureDecoder() { return Decoder; }
void SetPictureDecoder(IPictureDecoder* decoder) { Decoder = decoder; }

TPictureBudget& PictureBudget() {
  // Never destroyed: documents held by other program-wide objects (the list gallery's sample
  // document) leave the budget while the program's statics are destroyed, in an order no file
  // decides.
  static TPictureBudget* const budget = new TPictureBudget;
  return *budget;
}

int64_t TPictureBudget::Limit() {
  if (FLimit > 0) return FLimit;
  constexpr int64_t Cap = 0x7FFFFFFF;
  const int64_t memory = TotalPhysicalMemory();
  // A machine that does not tell its memory is taken as one at the cap.
  FLimit = (memory > 0 ? std::min(memory, Cap) : Cap) / 16;
  return FLimit;
}

bool TPictureBudget::MakeRoom(TDocObject& object) {
  if (object.Image().Unloaded() || !OverLimit()) return true;
  // The documents are asked from the last opened to the first; an equal use count does not
  // displace an earlier answer.
  TDocObject* candidate = nullptr;
  for (auto it = FRegistries.rbegin(); it != FRegistries.rend(); ++it) {
    TDocObject* offered = (*it)->FindOldestLoadedImage(&object);
    if (offered != nullptr && (candidate == nullptr || offered->Image().UseCount() < candidate->Image().UseCount()))
      candidate = offered;
  }
  if (candidate == nullptr) return false;
  // The picture drawn last may always displace another; any other only a less used one, so
  // that two pictures in view do not unload each other at every paint.
  if (&object != FLastDrawn && candidate->Image().UseCount() >= object.Image().UseCount()) return false;
  candidate->Image().SetUnloaded(true);
  return true;
}

void TPictureBudget::Forget(const TDocObject& object) {
  if (FLastDrawn == &object) FLastDrawn = nullptr;
}

void TPictureBudget::RemoveRegistry(TObjectRegistry& registry) {
  FRegistries.erase(std::remove(FRegistries.begin(), FRegistries.end(), &registry), FRegistries.end());
}

}  // namespace tessarin
