// PdfImages.h — the pictures of a PDF file as image objects, each distinct content stored once
// however often it is drawn: a logo in every page's header costs one object.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/TBitmap32.h"

namespace tessarin {

class TPdfFile;

class TPdfImages {
public:
  // The index of the image object holding the picture's pixels in the rectangle (which lies
  // inside the picture; its alpha only when withAlpha), written the first time the content is drawn. Its resource name is
  // "Im" with the index.
  size_t Image(TPdfFile& file, const TBitmap32& picture, int32_t x, int32_t y, int32_t width, int32_t height,
               bool interpolate, bool withAlpha);
  const std::vector<int32_t>& Objects() const { return FObjects; }

private:
  // Hashes of the colours and the alpha, the size and the resampling.
  using TKey = std::tuple<size_t, size_t, int32_t, int32_t, bool>;
  std::map<TKey, size_t> FIndex;
  std::vector<int32_t> FObjects;
  std::string FRgb, FAlpha;  // reused between pictures
};

}  // namespace tessarin
