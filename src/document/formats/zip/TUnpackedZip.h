// TUnpackedZip.h — a ZIP archive read whole into memory, whose members are inflated on demand
// (raw deflate, or stored). Classic single-disk archives only: no ZIP64, no
// encryption. Nothing is ever written to disk, so a member's name never becomes a path; names
// that could not be safe paths are left out all the same, as other programs would refuse them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Errors.h"

namespace tessarin {

class IFile;

// One member: where its data lies in the archive and what the central directory says of it.
struct TPackedFile {
  std::string Name;  // as stored, with "/" between folders
  int64_t DataOffset = 0;
  int64_t CompressedSize = 0;
  int64_t UncompressedSize = 0;
  uint32_t Crc = 0;
  bool Deflated = false;
};

// A member that cannot be unpacked; the position is the member's data in the archive.
class TZipError : public TReaderError {
public:
  using TReaderError::TReaderError;
};

class TUnpackedZip {
public:
  // Deflate cannot pack more than about 1,032 bytes into one; a member claiming more is a bomb.
  static constexpr int64_t MaxCompressionRatio = 1100;
  // The whole archive is held in memory; larger files are not read.
  static constexpr int64_t MaxArchiveSize = int64_t(1) << 30;

  TUnpackedZip() = default;
  // Lists the members of the archive's bytes. Damaged or unsupported archives list fewer
  // members or none; the walk stops at an encrypted member or one of another method.
  explicit TUnpackedZip(std::string archive);
  // Reads the whole file first; an empty list when it is larger than MaxArchiveSize or unreadable.
  static TUnpackedZip FromFile(IFile& file);

  const std::vector<TPackedFile>& Entries() const { return FEntries; }
  int64_t ArchiveSize() const { return int64_t(FArchive.size()); }
  // Names compare without regard to ASCII case; nullptr when there is no such member.
  const TPackedFile* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  // The member's bytes. Throws TZipError when it is larger than maxSize, claims an impossible
  // ratio, or its data is damaged (inflate fails, wrong length, wrong CRC-32).
  std::string Extract(const TPackedFile& entry, int64_t maxSize) const;
  // The member's packed bytes, after the checks every unpacking makes before it starts: throws
  // TZipError when it is larger than maxSize, lies outside the archive or claims an impossible
  // ratio. The bytes live as long as the archive.
  std::string_view PackedBytes(const TPackedFile& entry, int64_t maxSize) const;

private:
  void List();

  std::string FArchive;
  std::vector<TPackedFile> FEntries;  // sorted by folded name
};

// What the messages about a member call it, and the errors its unpacking ends in: the data does
// not unpack to the size the directory states, or not to the checksum it states.
std::string MemberCalled(const TPackedFile& entry);
TZipError MemberUnpacksWrong(const TPackedFile& entry);
TZipError MemberChecksumWrong(const TPackedFile& entry);

// Unpacks a member's raw deflate data into exactly `size` bytes at `out`, at most `piece` bytes at a
// time. After each piece `unpacked` hears how many bytes are there so far, and stops the unpacking by
// answering false. `crc` gets the CRC-32 of what came out. False when the data does not unpack to
// exactly that size, or the unpacking was stopped.
bool InflateMember(std::string_view packed, char* out, size_t size, size_t piece, uint32_t& crc,
                   const std::function<bool(size_t unpacked)>& unpacked);
// The CRC-32 that zip members carry, continued from `crc` over the bytes.
uint32_t ZipCrc32(uint32_t crc, const char* data, size_t size);

// Whether a member name could only name a file inside the folder it is unpacked into: not
// empty, no "..", "." or empty segment, no absolute path or drive, no colon, backslash or control
// character.
bool IsSafeMemberName(std::string_view name);

}  // namespace tessarin
