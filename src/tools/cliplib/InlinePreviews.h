// InlinePreviews.h — the small square previews of clips that the clip panel and the in-text clip
// chooser draw: a picture clip shrunk to fit, a document clip shown by its first character.
// Made once, they are kept until the clip changes on disk or the colours change.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

class TClipLibFolder;

inline constexpr int32_t InlinePreviewSize = 40;
// Pictures of the Symbols folder are shrunk to this size at most, the others to the preview size.
inline constexpr int32_t SymbolPreviewLimit = 30;
// The size of a document clip's first character, in points.
inline constexpr int32_t PreviewCharPoints = 18;

class TInlinePreviewCache {
public:
  TInlinePreviewCache() = default;
  TInlinePreviewCache(const TInlinePreviewCache&) = delete;
  TInlinePreviewCache& operator=(const TInlinePreviewCache&) = delete;

  // After the colours changed: every preview is drawn anew.
  void Clear() { FEntries.clear(); }
  // The preview of the clip (folder: the folder that holds it, nullptr when unknown), as a
  // bitmap of InlinePreviewSize squared. Never fails: what cannot be drawn gives a white square,
  // which is not kept, so that the next request tries again.
  void GetPreview(const std::filesystem::path& file, const TClipLibFolder* folder, TBitmap32& bitmap);
  // For a cached picture clip its name and pixel size; empty otherwise.
  std::u16string GetHint(const std::filesystem::path& file) const;
  // Forgets the previews of clips whose change stamp differs from the one they were drawn with;
  // the clip panel forgets its own preview of every clip it walks past.
  void DropChanged();

  int32_t Count() const { return int32_t(FEntries.size()); }
  bool IsCached(const std::filesystem::path& file) const { return Find(file) != nullptr; }

private:
  struct TEntry {
    std::filesystem::path File;
    // A picture's natural size, width in the low and height in the high 16 bits; 0 a document.
    uint32_t PackedSize = 0;
    uint32_t Stamp = 0;
    TBitmap32 Image;
  };
  const TEntry* Find(const std::filesystem::path& file) const;
  void DropChangedIn(const TClipLibFolder& folder, const std::filesystem::path& panelPreview);

  std::vector<TEntry> FEntries;
};

// The one cache, made at start-up and freed at shutdown; nullptr outside that time.
TInlinePreviewCache* InlinePreviewCache();
void CreateInlinePreviewCache();
void FreeInlinePreviewCache();

}  // namespace tessarin
