// TIFF files come from users' folders and from other programs: any bytes must give a picture
// within the limits or a refusal, never a crash, a hang or a read outside the data. A picture
// read is written again, which must read back at its size.
#include <cstddef>
#include <cstdint>

#include "PictureFuzzCheck.h"
#include "document/pictures/TiffPictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  if (size > (1u << 20)) return 0;
  CheckPictureRead([&] {
    TBitmap32 bitmap = ReadTiff(data, size);
    if (bitmap.Width <= 64 && bitmap.Height <= 64) {
      const std::vector<uint8_t> again = WriteTiff(bitmap);
      const TBitmap32 back = ReadTiff(again.data(), again.size());
      if (back.Width != bitmap.Width || back.Height != bitmap.Height) std::abort();
    }
    return bitmap;
  });
  return 0;
}
