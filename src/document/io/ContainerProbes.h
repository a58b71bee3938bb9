// ContainerProbes.h — just enough of the two container formats that documents come in to tell
// one document format from another: the members of a ZIP archive, and the start of a stream
// of an OLE compound file. Both read through IFile and trust no count, size or offset they find.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/IFileAccess.h"

namespace tessarin {

// A block of memory read as a file, for memory sources and tests.
class TMemoryFile final : public IFile {
public:
  TMemoryFile(const uint8_t* data, int64_t size) : FData(data), FSize(size) {}
  int64_t Size() override { return FSize; }
  int64_t ReadAt(int64_t position, void* buffer, int64_t count) override;

private:
  const uint8_t* FData;
  int64_t FSize;
};

// The central directory of a ZIP archive. Open fails on anything that is not a readable
// single-disk archive without 64-bit extensions.
class TZipDirectory {
public:
  bool Open(IFile& file);
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The member's bytes, stored or deflated; nothing when it is missing, damaged, in another
  // method, or larger than maxSize.
  std::optional<std::string> Extract(std::string_view name, int64_t maxSize) const;

private:
  struct TEntry {
    std::string Name;
    uint16_t Method = 0;
    int64_t CompressedSize = 0;
    int64_t Size = 0;
    int64_t LocalHeader = 0;
  };
  const TEntry* Find(std::string_view name) const;

  IFile* FFile = nullptr;
  int64_t FFileSize = 0;
  std::vector<TEntry> FEntries;
};

// The eight bytes every compound file starts with.
bool HasCompoundFileSignature(const uint8_t* data, int64_t count);
// The first count bytes (fewer when the stream is shorter) of a stream that lies directly in
// the root storage, its name compared without regard to ASCII case; nothing when the file is
// not a readable compound file or has no such stream.
std::optional<std::string> ReadCompoundStreamStart(IFile& file, std::u16string_view streamName, int32_t count);

}  // namespace tessarin
