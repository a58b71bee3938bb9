/*
 * Walks a list of picture objects and swaps the image of each one that has too many colours for a
 * palette PNG. A picture is first turned into a 32-bit bitmap, then quantized with progress shown,
 * fitted to a small palette, encoded and handed to a sub-operation of the document. The registered
 * body feeds in the selected pictures and the depth, and expects an operation to be open already.
 */
#include "document/editing/PictureColorReduction.h"

#include <algorithm>
#include <memory>
#include <string>

#include "document/editing/ObjectFormatting.h"
#include "document/layout/LineBreakingServices.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TDocObjectImage.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TObjImageSubOperations.h"
#include "document/model/TOperationType.h"
#include "document/pictures/ColorReduction.h"
#include "foundation/Errors.h"
#include "platform/IPictureDecoder.h"
#include "platform/MetafilePlayer.h"

namespace tessarin {

namespace {

// A metafile is reduced as it shows at the current zoom, within a bound that keeps the bitmap
// of a huge picture from exhausting memory.
constexpr int32_t MaxPlayedSide = 4000;

// The picture's pixels as they show, or an empty bitmap when it cannot be decoded.
TBitmap32 PictureBitmap(TDoc& doc, TDocObject& object) {
  TDocObjectImage& image = object.Image();
  // Clearing the flag asks for the pixels; if the image still reports itself unloaded, the empty
  // bitmap tells the caller to skip it.
  image.SetUnloaded(false);
  if (image.Unloaded()) return {};
  if (image.Kind() != ImageKind::Metafile) return image.Bitmap();
  const TPixelSize size = object.GetPixelSize();
  const int32_t zoom = std::max(1, doc.View().Zoom());
  // The product is taken in 64 bits so that a large size times the zoom cannot overflow. A width
  // of 600 at zoom 150 gives 900, 5000 at 200 is held at 4000, and a result of 0 becomes 1.
  const int32_t width = std::clamp(int32_t(int64_t(size.Width) * zoom / 100), 1, MaxPlayedSide);
  const int32_t height = std::clamp(int32_t(int64_t(size.Height) * zoom / 100), 1, MaxPlayedSide);
  const std::vector<uint8_t>& data = image.MetafileData();
  try {
    return MetafileToBitmap(data.data(), data.size(), width, height, LineBreakingServices().Measurer);
  } catch (const TPictureError&) {
    return {};
  }
}

// Steps the status-bar progress along with the rows the quantizer has done.
class TRowProgress {
public:
  TRowProgress(int32_t rows, const std::string& text) {
    FServices = EditingServices();
    // Stays false without editing services or when BeginProgress declines; the other methods then
    // do nothing, so EndProgress is only called for a progress that began.
    FShown = FServices && FServices->BeginProgress(rows, text);
  }
  TRowProgress(const TRowProgress&) = delete;
  TRowProgress& operator=(const TRowProgress&) = delete;
  ~TRowProgress() {
    if (FShown) FServices->EndProgress();
  }
  void RowsDone(int32_t rows) {
    if (!FShown) return;
    // The count passed in is a running total, while the services take single steps: totals of 10
    // and then 25 give 10 steps and then 15. A repeated total adds none.
    for (; FDone < rows; ++FDone) FServices->StepProgress();
  }

private:
  IEditingServices* FServices = nullptr;
  bool FShown = false;
  int32_t FDone = 0;
};

std::string ProgressText(size_t index, size_t count) {
  if (count == 1) return "Processing image ...";
  return "Processing image " + std::to_string(index + 1) + " of " + std::to_string(count) + " ...";
}

std::vector<TDocObject*> SelectedPictures(TDoc& doc) {
  std::vector<IObjectCharacter*> list;
  GetSelectedObjects(doc, &list, nullptr, SelectedObjects::Objects);
  std::vector<TDocObject*> objects;
  for (IObjectCharacter* character : list)
    if (auto* object = dynamic_cast<TDocObject*>(character)) objects.push_back(object);
  return objects;
}

}  // namespace

void ProcessPictures(TDoc& doc, const std::vector<TDocObject*>& objects, int32_t depth) {
  depth = std::clamp(depth, 0, 7);
  const int32_t colors = ColorsOfDepth(depth);
  for (size_t i = 0; i < objects.size(); ++i) {
    TDocObject& object = *objects[i];
    // A picture already within the limit keeps its image and gets no sub-operation. Depth 3 allows
    // 16 colours, so one with 16 is skipped and one with 17 is reduced.
    if (object.Image().GetColorCount() <= colors) continue;
    TBitmap32 bitmap = PictureBitmap(doc, object);
    if (bitmap.Empty()) continue;
    TDibBitmap reduced;
    {
      // Lives only in this block, so the progress ends before the next picture begins its own, and
      // also when the quantizer throws.
      TRowProgress progress(bitmap.Height, ProgressText(i, objects.size()));
      TDibBitmap dib = DibFromBitmap32(bitmap);
      reduced = QuantizeBitmap(dib, depth, [&progress](int32_t done, int32_t) { progress.RowsDone(done); });
    }
    // The quantizer answers an 8-bit bitmap; the smallest palette that holds its colours keeps
    // the file small.
    reduced.SetTo24Bits();
    ReduceBitmapToPalette(reduced);
    const std::vector<uint8_t> png = EncodePalettePng(reduced);
    auto image = std::make_unique<TDocObjectImage>(&object);
    image->SetKind(ImageKind::Png);
    image->AssignFile(png.data(), png.size());
    auto op = std::make_unique<TChangeObjImageOperation>(doc, object, std::move(image), object.ParIndex());
    // Executed before ownership passes to the document, since the pointer is empty after the move.
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
  PostActionsKeepPlace(doc);
}

void RegisterPictureColorReductionBody() {
  RegisterOperationBody(otProcessPictures, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    ProcessPictures(doc, SelectedPictures(doc), params.Ref<uint8_t>(0));
  });
}

}  // namespace tessarin
