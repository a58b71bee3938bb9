// TDocPreviewer.h — shows what a document file looks like without opening it for editing: the
// file is loaded into a document of its own, whose window is never shown, and its first page
// is painted into a bitmap.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/TBitmap32.h"

namespace tessarin {

class TDoc;

class TDocPreviewer {
public:
  TDocPreviewer() = default;
  TDocPreviewer(const TDocPreviewer&) = delete;
  TDocPreviewer& operator=(const TDocPreviewer&) = delete;
  ~TDocPreviewer();

  // format is a document format number, or 7 to let the load detect it. A document loaded
  // before is closed first; on failure no document is left. With propertiesOnly the readers
  // fill in the document's properties and skip its text.
  bool OpenFile(const std::filesystem::path& file, int32_t format, bool propertiesOnly = false);
  // Paints the first page. Without fit the bitmap is first sized to the first section's page
  // at 100 % plus 20 pixels each way, at most the screen; with fit the page is zoomed to the
  // text width of the bitmap as it is.
  void PaintToBitmap(TBitmap32& bitmap, bool fit);
  void CloseDocument();
  bool Loaded() const { return FDoc != nullptr; }
  TDoc* Document() const { return FDoc.get(); }

private:
  std::unique_ptr<TDoc> FDoc;
};

}  // namespace tessarin
