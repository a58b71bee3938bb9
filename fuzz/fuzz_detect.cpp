// Format detection reads the head of any file a user opens and probes ZIP archives and
// compound files inside it: all outside input, so it is fuzzed like a reader.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "document/io/ContainerProbes.h"
#include "document/io/FormatDetection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  // The read buffer hands detection a zero-padded copy of the file's first fill.
  std::vector<uint8_t> head(data, data + size);
  head.resize(size + 64, 0);
  TMemoryFile file(data, int64_t(size));
  TFormatProbe probe(file, head.data(), int32_t(size), int64_t(size));
  probe.Detect();
  for (int32_t format = 0; format < DetectDocFormat; ++format) {
    TFormatProbe single(file, head.data(), int32_t(size), int64_t(size));
    single.Fits(format);
  }
  TZipDirectory zip;
  if (zip.Open(file)) {
    zip.Extract("[Content_Types].xml", 1 << 20);
    zip.Extract("mimetype", 1 << 10);
  }
  return 0;
}
