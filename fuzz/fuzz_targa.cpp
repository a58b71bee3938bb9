// Targa files: the header, the colour map and run-length packets that may cross rows.
#include <cstddef>
#include <cstdint>

#include "PictureFuzzCheck.h"
#include "document/pictures/PictureReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  if (size > (1u << 20)) return 0;
  CheckPictureRead([&] { return ReadTarga(data, size); });
  return 0;
}
