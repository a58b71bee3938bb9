/*
 * Turns members into a ZIP byte stream in a single forward pass. Add checks and packs one member,
 * sends its local header and body to the sink, and then remembers the entry; Finish goes over the
 * remembered entries to write the central directory and the end record that readers start from.
 * FPosition counts the bytes the sink has taken and is the source of the offsets in the directory,
 * so whatever goes to the sink must also be counted there. Finish comes after the last Add, and an
 * archive without it has no directory.
 */
#include "document/formats/zip/TZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>

#include "document/formats/zip/TUnpackedZip.h"

namespace tessarin {

namespace {

// Written low byte first, this comes out as 50 4B 03 04, the "PK" that a ZIP file begins with.
constexpr uint32_t LocalFileSignature = 0x04034B50;
constexpr uint32_t CentralFileSignature = 0x02014B50;
constexpr uint32_t EndOfDirectorySignature = 0x06054B50;
constexpr uint16_t VersionNeeded = 20;  // deflate
constexpr uint16_t FlagUtf8Names = 0x0800;
// One below 0xFFFFFFFF, because that value in a 32-bit size or offset field tells readers to look
// for a ZIP64 record.
constexpr uint64_t MaxZip32 = 0xFFFFFFFEu;
constexpr size_t MaxMembers = 0xFFFF;

// Keeps the low 16 bits and drops the rest silently, so callers must check the range of lengths
// and counts first.
void PutZipWord(std::string& out, uint32_t value) {
  out += char(value & 0xFF);
  out += char((value >> 8) & 0xFF);
}
void PutZipDWord(std::string& out, uint32_t value) {
  PutZipWord(out, value & 0xFFFF);
  PutZipWord(out, value >> 16);
}

// The negative window bits leave out the zlib header and checksum: ZIP wants the bare deflate
// stream and carries its own CRC-32.
std::string RawDeflate(std::string_view data) {
  z_stream stream{};
  // A package is written once and read many times: the smallest members are worth the time.
  if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw TZipWriteError("The compressor could not be started");
  std::string out(deflateBound(&stream, uLong(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int result = deflate(&stream, Z_FINISH);
  const uLong written = stream.total_out;
  // Released before the result is checked, so that the throw below does not leak the compressor's
  // state.
  deflateEnd(&stream);
  // With Z_FINISH, Z_OK would mean that the output ran out of room, so nothing but Z_STREAM_END
  // counts as success.
  if (result != Z_STREAM_END) throw TZipWriteError("A member could not be compressed");
  out.resize(size_t(written));
  return out;
}

}  // namespace

void TZipWriter::Put(const std::string& bytes) {
  FSink.Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  // Reached only when the sink did not throw.
  FPosition += bytes.size();
}

// Packs local time into bit fields: 15 March 2024, 13:45:31 gives Time 13<<11 | 45<<5 | 15 = 28079
// and Date 44<<9 | 3<<5 | 15 = 22639.
TZipTime ZipTimeOf(int64_t unixSeconds) {
  const std::time_t moment = std::time_t(unixSeconds);
  std::tm local{};
  if (!localtime_r(&moment, &local)) return {};
  const int year = local.tm_year + 1900;
  if (year < 1980) return {};
  if (year > 2107) return {uint16_t((23 << 11) | (59 << 5) | 29), uint16_t((127 << 9) | (12 << 5) | 31)};
  TZipTime time;
  // A leap second can make tm_sec 60, which would be stored as 30 two-second steps; the cap keeps
  // the field at 29 or below.
  time.Time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (std::min(local.tm_sec, 59) / 2));
  time.Date = uint16_t(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  return time;
}

// All the checks and the compression come before the first write, so a refused member leaves the
// archive as it was and further members can still be added.
void TZipWriter::Add(std::string_view name, std::string_view data, TZipMethod method, TZipTime time) {
  if (FFinished) throw TZipWriteError("The archive is finished already");
  if (!IsSafeMemberName(name) || name.size() > 0xFFFF)
    throw TZipWriteError("\"" + std::string(name) + "\" cannot name an archive member");
  if (std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Name == name; }))
    throw TZipWriteError("The archive holds \"" + std::string(name) + "\" already");
  if (FEntries.size() >= MaxMembers) throw TZipWriteError("The archive cannot hold more members");
  if (data.size() > MaxZip32 || FPosition > MaxZip32)
    throw TZipWriteError("\"" + std::string(name) + "\" is too large for the archive");

  TEntry entry;
  entry.Name = std::string(name);
  entry.Size = uint32_t(data.size());
  // Taken before the header is written, as the directory must point at the header. After a first
  // member "a.txt" stored with 10 bytes, the next offset is 30 + 5 + 10 = 45.
  entry.Offset = uint32_t(FPosition);
  entry.Time = time;
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes at most 4 GB less one at a time; members are smaller than that.
  crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()));
  entry.Crc = uint32_t(crc);
  std::string packed;
  if (method == TZipMethod::Deflated) {
    packed = RawDeflate(data);
    entry.Method = 8;
  } else {
    entry.Method = 0;
  }
  // A view of either packed or the caller's data, without a copy; packed must therefore live until
  // the body is written.
  const std::string_view body = entry.Method == 8 ? std::string_view(packed) : data;
  entry.CompressedSize = uint32_t(body.size());

  std::string header;
  PutZipDWord(header, LocalFileSignature);
  PutZipWord(header, VersionNeeded);
  PutZipWord(header, FlagUtf8Names);
  PutZipWord(header, entry.Method);
  PutZipWord(header, entry.Time.Time);
  PutZipWord(header, entry.Time.Date);
  PutZipDWord(header, entry.Crc);
  PutZipDWord(header, entry.CompressedSize);
  PutZipDWord(header, entry.Size);
  PutZipWord(header, uint32_t(entry.Name.size()));
  PutZipWord(header, 0);
  header += entry.Name;
  Put(header);
  FSink.Write(reinterpret_cast<const uint8_t*>(body.data()), body.size());
  FPosition += body.size();
  FEntries.push_back(std::move(entry));
}

// A second call does nothing. FFinished is set last, so a throw leaves the archive unfinished.
void TZipWriter::Finish() {
  if (FFinished) return;
  if (FPosition > MaxZip32) throw TZipWriteError("The archive is too large");
  const uint64_t directoryStart = FPosition;
  std::string directory;
  for (const TEntry& entry : FEntries) {
    PutZipDWord(directory, CentralFileSignature);
    PutZipWord(directory, VersionNeeded);  // made by: MS-DOS attributes
    PutZipWord(directory, VersionNeeded);
    PutZipWord(directory, FlagUtf8Names);
    PutZipWord(directory, entry.Method);
    PutZipWord(directory, entry.Time.Time);
    PutZipWord(directory, entry.Time.Date);
    PutZipDWord(directory, entry.Crc);
    PutZipDWord(directory, entry.CompressedSize);
    PutZipDWord(directory, entry.Size);
    PutZipWord(directory, uint32_t(entry.Name.size()));
    PutZipWord(directory, 0);  // extra field
    PutZipWord(directory, 0);  // comment
    PutZipWord(directory, 0);  // disk
    PutZipWord(directory, 0);  // internal attributes
    PutZipDWord(directory, 0);  // external attributes
    PutZipDWord(directory, entry.Offset);
    directory += entry.Name;
  }
  if (directoryStart + directory.size() > MaxZip32) throw TZipWriteError("The archive is too large");
  // Measured before the end record is appended to the same string, since that record is not part
  // of the directory. Members "a" and "bc" give 47 + 48 = 95.
  const uint32_t directorySize = uint32_t(directory.size());
  PutZipDWord(directory, EndOfDirectorySignature);
  PutZipWord(directory, 0);  // this disk
  PutZipWord(directory, 0);  // the directory's disk
  // The count goes in twice, for this disk and for the whole archive, which are the same here.
  PutZipWord(directory, uint32_t(FEntries.size()));
  PutZipWord(directory, uint32_t(FEntries.size()));
  PutZipDWord(directory, directorySize);
  PutZipDWord(directory, uint32_t(directoryStart));
  PutZipWord(directory, 0);  // comment
  Put(directory);
  FFinished = true;
}

}  // namespace tessarin
