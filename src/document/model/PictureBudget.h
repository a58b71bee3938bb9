// PictureBudget.h — the one memory budget that the decoded pictures of all open documents
// share, the picture decoder the images use, and the adopt flag for picture files.
#pragma once
#include <cstdint>
#include <vector>

namespace tessarin {

class IPictureDecoder;
class TDocObject;
class TObjectRegistry;

// The decoder installed by the program; nullptr when there is none, and then no picture
// decodes (it stays unloaded, as a damaged one would).
IPictureDecoder* InstalledPictureDecoder();
void SetPictureDecoder(IPictureDecoder* decoder);

// Program-wide, main thread only. The counter holds the decoded size of every decoded image,
// whichever document it belongs to; the limit is a sixteenth of physical memory (physical
// memory taken as at most 0x7FFFFFFF bytes).
class TPictureBudget {
public:
  TPictureBudget() = default;
  TPictureBudget(const TPictureBudget&) = delete;
  TPictureBudget& operator=(const TPictureBudget&) = delete;

  int64_t DecodedBytes() const { return FDecodedBytes; }
  void AddDecoded(int32_t bytes) { FDecodedBytes += bytes; }
  void SubtractDecoded(int32_t bytes) { FDecodedBytes -= bytes; }
  int64_t Limit();
  // Tests and start-up may fix the limit; 0 or less goes back to the one from physical memory.
  void SetLimit(int64_t bytes) { FLimit = bytes; }
  bool OverLimit() { return FDecodedBytes > Limit(); }

  // Makes room for the decoded picture of the object by unloading the least used decoded
  // picture of any document; false when it may not (see the .cpp).
  bool MakeRoom(TDocObject& object);
  TDocObject* LastDrawn() const { return FLastDrawn; }
  void SetLastDrawn(TDocObject* object) { FLastDrawn = object; }
  // An object is going: it is no longer the one drawn last.
  void Forget(const TDocObject& object);

  // Every document's registry joins while it exists, so that room can be made in all of them.
  void AddRegistry(TObjectRegistry& registry) { FRegistries.push_back(&registry); }
  void RemoveRegistry(TObjectRegistry& registry);

  // While set, an image takes over the file it is given instead of copying it.
  bool AdoptFiles() const { return FAdoptFiles; }
  void SetAdoptFiles(bool on) { FAdoptFiles = on; }

private:
  int64_t FDecodedBytes = 0;
  int64_t FLimit = 0;
  TDocObject* FLastDrawn = nullptr;
  std::vector<TObjectRegistry*> FRegistries;  // in the order the documents were opened
  bool FAdoptFiles = false;
};

TPictureBudget& PictureBudget();

// Sets the adopt flag for the length of a scope and puts back what was there before.
class TAdoptPictureFiles {
public:
  TAdoptPictureFiles() : FWas(PictureBudget().AdoptFiles()) { PictureBudget().SetAdoptFiles(true); }
  TAdoptPictureFiles(const TAdoptPictureFiles&) = delete;
  TAdoptPictureFiles& operator=(const TAdoptPictureFiles&) = delete;
  ~TAdoptPictureFiles() { PictureBudget().SetAdoptFiles(FWas); }

private:
  bool FWas;
};

}  // namespace tessarin
