// TZipWriter.h — writes a classic ZIP archive member by member, in the order the caller adds
// them, each stored or raw-deflated through zlib with its CRC-32. The archive goes to a sink as
// it is made, so a failing sink stops the write at once; what was written by then is no archive
// and the caller must not keep it. No ZIP64: members and the whole archive stay below 4 GB.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <stdexcept>

namespace tessarin {

// Where the archive's bytes go. A sink that cannot take them throws.
class IZipSink {
public:
  virtual ~IZipSink() = default;
  virtual void Write(const uint8_t* data, size_t count) = 0;
};

// Collects the archive in memory.
class TStringZipSink final : public IZipSink {
public:
  void Write(const uint8_t* data, size_t count) override { Bytes.append(reinterpret_cast<const char*>(data), count); }
  std::string Bytes;
};

// A member the format cannot hold (a name that is no safe path, too large, too many members)
// or a deflate failure.
class TZipWriteError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TZipMethod : uint8_t { Stored, Deflated };

// A member's modification time in MS-DOS form (two-second steps, 1980 to 2107). The default,
// 1 January 1980 at midnight, makes one document always give the same bytes.
struct TZipTime {
  uint16_t Time = 0;
  uint16_t Date = (1 << 5) | 1;
  bool operator==(const TZipTime&) const = default;
};
// The local time of a moment given as seconds since 1970; moments outside the form's years get
// its first or last day.
TZipTime ZipTimeOf(int64_t unixSeconds);

class TZipWriter {
public:
  explicit TZipWriter(IZipSink& sink) : FSink(sink) {}
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // Writes the member's header and data at once. Names use "/" between folders and must be
  // safe paths (IsSafeMemberName); a name given twice is refused, as readers would see one.
  void Add(std::string_view name, std::string_view data, TZipMethod method, TZipTime time = {});
  // Writes the central directory; nothing can be added afterwards.
  void Finish();
  bool Finished() const { return FFinished; }

private:
  struct TEntry {
    std::string Name;
    uint32_t Crc = 0;
    uint32_t CompressedSize = 0;
    uint32_t Size = 0;
    uint32_t Offset = 0;
    uint16_t Method = 0;
    TZipTime Time;
  };
  void Put(const std::string& bytes);

  IZipSink& FSink;
  std::vector<TEntry> FEntries;
  uint64_t FPosition = 0;
  bool FFinished = false;
};

}  // namespace tessarin
