// PCX files: the header's window, planes and line length steer every write into the bitmap.
#include <cstddef>
#include <cstdint>

#include "PictureFuzzCheck.h"
#include "document/pictures/PictureReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  if (size > (1u << 20)) return 0;
  CheckPictureRead([&] { return ReadPcx(data, size); });
  return 0;
}
