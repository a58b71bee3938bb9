// Photo CD files: the input as it stands (mostly refused for its signature or length), and the
// input placed into an image pack of full length, so that the orientation byte and the samples
// are the fuzzer's.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "PictureFuzzCheck.h"
#include "document/pictures/PictureReaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  if (size > (1u << 20)) return 0;
  CheckPictureRead([&] { return ReadPhotoCd(data, size); });
  if (size == 0) return 0;
  static std::vector<uint8_t> pack;
  pack.assign(0x30000 + 256 * 768 * 3, 0);
  std::memcpy(pack.data() + 0x800, "PCD_IPI", 7);
  pack[72] = data[0];
  for (size_t at = 0x30000, i = 1; at < pack.size() && size > 1; ++at, i = i + 1 < size ? i + 1 : 1) pack[at] = data[i];
  // A length from the input: the full pack or one cut short.
  const size_t length = (data[0] & 0x80) && size < pack.size() ? pack.size() - size : pack.size();
  CheckPictureRead([&] { return ReadPhotoCd(pack.data(), length); });
  return 0;
}
