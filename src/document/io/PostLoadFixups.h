// PostLoadFixups.h — the steps after a reader that turn what a file said into the model's
// invariants: styles as differences with their lists and outline levels, old-style numbering
// joined into shared lists, list levels with symbol bullets, linked pictures, the note
// reference styles, and consistent table rows.
#pragma once
#include <cstdint>
#include <string>

#include "document/io/TDocLoader.h"

namespace tessarin {

class TDoc;
class TDocObject;
struct TBitmap32;

// What the pictures of INCLUDEPICTURE fields need beyond the model: reading the picture an
// address names under the program's picture policy (downloads only when the user allows them
// and over a checked connection; local files only inside the document's own folder, or after
// the user confirmed), and telling a placeholder drawn blank.
class ILinkedPictures {
public:
  virtual ~ILinkedPictures() = default;
  // The picture registered with the document, or nullptr when the policy refuses the address or
  // nothing readable is there.
  virtual TDocObject* LoadLinkedPicture(TDoc& doc, const std::u16string& address) = 0;
  // Drawn on white at its pixel size, the top and bottom thirds of its rows are all white.
  virtual bool IsBlankPicture(const TDocObject& picture) = 0;
  // After the last field of a load: what was kept for the load's fields goes.
  virtual void EndLoad() {}
};

// The blank test of ILinkedPictures on a decoded raster: drawn on white, every pixel of the
// rows in the top and bottom thirds (integer division; the middle third is not looked at) is
// white. A picture one pixel high is always blank.
bool IsBlankRaster(const TBitmap32& bitmap);

class TPostLoadFixups final : public IPostLoadSteps {
public:
  // pictures nullptr: INCLUDEPICTURE fields keep what the file gave them.
  explicit TPostLoadFixups(ILinkedPictures* pictures = nullptr) : FPictures(pictures) {}

  void RunFixUps(TLoadContext& context) override;
  void RunTableFixUps(TLoadContext& context) override;
  ILinkedPictures* Pictures() const { return FPictures; }

private:
  ILinkedPictures* FPictures;
};

// Installs the fix-ups into the load routine for the whole program; pictures is borrowed and
// may be nullptr (nothing is then read for INCLUDEPICTURE fields).
void InstallPostLoadFixups(ILinkedPictures* pictures = nullptr);
void UninstallPostLoadFixups();

}  // namespace tessarin
