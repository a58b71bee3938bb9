// The compound-file reader reads the container of DOC files from files and drops: every chain,
// directory link and size comes from outside. Each input is opened and every stream it names
// read; a stream that reads is written again with the writer and read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/ContainerProbes.h"
#include "foundation/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tessarin;
  if (size > (8u << 20)) return 0;
  TMemoryFile file(data, int64_t(size));
  TCompoundFileReader reader(file);
  TCompoundFileWriter writer;
  try {
    if (!reader.Open()) return 0;
    for (const TCompoundEntry& entry : reader.Entries()) {
      if (entry.Type != 2 || entry.Path.empty()) continue;
      try {
        if (std::optional<std::string> stream = reader.ReadStream(entry.Path)) writer.SetStream(entry.Path, *stream);
      } catch (const TReaderError&) {
      }
    }
  } catch (const TReaderError&) {
    return 0;
  }
  const std::string rebuilt = writer.Build();
  TMemoryFile copy(reinterpret_cast<const uint8_t*>(rebuilt.data()), int64_t(rebuilt.size()));
  TCompoundFileReader again(copy);
  // What the writer made must read back without complaint.
  if (!again.Open()) std::abort();
  for (const TCompoundEntry& entry : reader.Entries()) {
    if (entry.Type != 2 || entry.Path.empty()) continue;
    std::string* written = writer.Stream(entry.Path);
    if (!written) continue;
    const std::optional<std::string> read = again.ReadStream(entry.Path);
    if (!read || *read != *written) std::abort();
  }
  return 0;
}
