/*
 * Turns the bytes of an archive into a sorted list of members and unpacks them on demand. The
 * constructor runs List, which finds the end record from the back, walks the central directory and
 * keeps the entries whose headers and data fit in the archive. Find then searches that list by
 * binary search, so it depends on the order List leaves behind. Extract takes the packed bytes
 * through PackedBytes, which checks the stated sizes first, and inflates or copies them before
 * comparing the checksum. InflateMember and ZipCrc32 stand apart from the class, so a caller can
 * unpack piece by piece.
 */
#include "document/formats/zip/TUnpackedZip.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

constexpr uint32_t LocalSignature = 0x04034B50;
constexpr uint32_t CentralSignature = 0x02014B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr int64_t EndRecordSize = 22;
constexpr int64_t CentralRecordSize = 46;
constexpr int64_t LocalHeaderSize = 30;
constexpr int64_t MaxCommentSize = 0xFFFF;

uint32_t ZipWord(const std::string& data, int64_t at) {
  // The cast through uint8_t keeps bytes above 0x7F from being sign-extended into the upper bits.
  // Neither reader checks bounds, so the caller must know that the bytes at this offset exist.
  return uint32_t(uint8_t(data[size_t(at)])) | uint32_t(uint8_t(data[size_t(at + 1)])) << 8;
}
uint32_t ZipDWord(const std::string& data, int64_t at) { return ZipWord(data, at) | ZipWord(data, at + 2) << 16; }

// Folds ASCII letters alone, whatever the locale; the bytes of a UTF-8 name beyond ASCII compare
// as they are.
char ZipFolded(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool LessFolded(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return ZipFolded(x) < ZipFolded(y); });
}

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ZipFolded(x) == ZipFolded(y); });
}

}  // namespace

bool IsSafeMemberName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (const char c : name)
    if (uint8_t(c) < 0x20 || c == 0x7F || c == ':' || c == '\\') return false;
  size_t start = 0;
  // The bound includes name.size() so that a trailing slash is seen: for "a/" the second round
  // starts at 2, finds an empty segment and refuses the name.
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const size_t end = slash == std::string_view::npos ? name.size() : slash;
    const std::string_view segment = name.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

TUnpackedZip::TUnpackedZip(std::string archive) : FArchive(std::move(archive)) { List(); }

TUnpackedZip TUnpackedZip::FromFile(IFile& file) {
  const int64_t size = file.Size();
  if (size <= 0 || size > MaxArchiveSize) return {};
  std::string bytes(size_t(size), '\0');
  int64_t done = 0;
  while (done < size) {
    // Reads at most 1 MiB a call and accepts short reads; an error or an early end gives an empty
    // archive, not a partial one.
    const int64_t got = file.ReadAt(done, bytes.data() + done, std::min<int64_t>(size - done, 1 << 20));
    if (got <= 0) return {};
    done += got;
  }
  return TUnpackedZip(std::move(bytes));
}

void TUnpackedZip::List() {
  const auto size = int64_t(FArchive.size());
  // The four extra bytes leave room for the signature read at offset 0.
  if (size < EndRecordSize + 4 || ZipDWord(FArchive, 0) != LocalSignature) return;
  // The end record is the last one whose comment reaches exactly to the end of the file.
  int64_t end = -1;
  for (int64_t at = size - EndRecordSize; at >= 0 && at >= size - EndRecordSize - MaxCommentSize; --at) {
    // For example, in a file of 1000 bytes with a comment of 5, the record at 973 matches, as 973
    // + 22 + 5 = 1000. A signature that merely occurs inside the comment is passed over unless its
    // own length field fits as well.
    if (ZipDWord(FArchive, at) == EndSignature && at + EndRecordSize + ZipWord(FArchive, at + 20) == size) {
      end = at;
      break;
    }
  }
  if (end < 0) return;
  const int64_t count = ZipWord(FArchive, end + 10);
  const int64_t directorySize = ZipDWord(FArchive, end + 12);
  int64_t at = ZipDWord(FArchive, end + 16);
  // The fields are 32 bits wide but summed in 64, so a huge offset cannot wrap round and pass this
  // test.
  if (at + directorySize > end) return;
  for (int64_t i = 0; i < count; ++i) {
    if (at + CentralRecordSize > end || ZipDWord(FArchive, at) != CentralSignature) break;
    const uint32_t flags = ZipWord(FArchive, at + 8);
    const uint32_t method = ZipWord(FArchive, at + 10);
    // Bit 0 marks encryption; method 0 is stored and 8 is deflate. Members listed before this
    // point are kept.
    if ((flags & 1) != 0 || (method != 0 && method != 8)) break;
    const int64_t nameLength = ZipWord(FArchive, at + 28);
    const int64_t extraLength = ZipWord(FArchive, at + 30);
    const int64_t commentLength = ZipWord(FArchive, at + 32);
    const int64_t next = at + CentralRecordSize + nameLength + extraLength + commentLength;
    if (next > end) break;
    TPackedFile entry;
    entry.Crc = ZipDWord(FArchive, at + 16);
    entry.CompressedSize = ZipDWord(FArchive, at + 20);
    entry.UncompressedSize = ZipDWord(FArchive, at + 24);
    entry.Deflated = method == 8;
    entry.Name = FArchive.substr(size_t(at + CentralRecordSize), size_t(nameLength));
    const int64_t local = ZipDWord(FArchive, at + 42);
    // Moved on before the checks below, so that their continue skips one member and not the rest
    // of the directory.
    at = next;
    // Sizes of 0xFFFFFFFF belong to 64-bit extensions, which are not read.
    if (entry.CompressedSize == 0xFFFFFFFF || entry.UncompressedSize == 0xFFFFFFFF) continue;
    if (entry.UncompressedSize == 0 || entry.Name.empty() || entry.Name.back() == '/' || !IsSafeMemberName(entry.Name))
      continue;
    if (local + LocalHeaderSize > size || ZipDWord(FArchive, local) != LocalSignature) continue;
    // The name and extra lengths come from the local header, since its extra field may differ in
    // length from the one in the directory.
    entry.DataOffset = local + LocalHeaderSize + ZipWord(FArchive, local + 26) + ZipWord(FArchive, local + 28);
    if (entry.DataOffset + entry.CompressedSize > size) continue;
    FEntries.push_back(std::move(entry));
  }
  // The first of several members of one name is the one found.
  std::stable_sort(FEntries.begin(), FEntries.end(),
                   [](const TPackedFile& a, const TPackedFile& b) { return LessFolded(a.Name, b.Name); });
  FEntries.erase(std::unique(FEntries.begin(), FEntries.end(),
                             [](const TPackedFile& a, const TPackedFile& b) { return SameFolded(a.Name, b.Name); }),
                 FEntries.end());
}

const TPackedFile* TUnpackedZip::Find(std::string_view name) const {
  // Must use the same folded order as the sort in List, or the binary search would miss members.
  const auto found = std::lower_bound(FEntries.begin(), FEntries.end(), name,
                                      [](const TPackedFile& entry, std::string_view key) { return LessFolded(entry.Name, key); });
  // The lower bound may be a later, different name, hence the second comparison. The pointer
  // refers into FEntries and lasts no longer than that list.
  return found != FEntries.end() && SameFolded(found->Name, name) ? &*found : nullptr;
}

std::string MemberCalled(const TPackedFile& entry) { return "Archive member \"" + entry.Name + "\""; }

TZipError MemberUnpacksWrong(const TPackedFile& entry) {
  return TZipError(MemberCalled(entry) + " is damaged: its compressed data does not unpack to its size", entry.DataOffset);
}

TZipError MemberChecksumWrong(const TPackedFile& entry) {
  return TZipError(MemberCalled(entry) + " is damaged: its checksum is wrong", entry.DataOffset);
}

std::string_view TUnpackedZip::PackedBytes(const TPackedFile& entry, int64_t maxSize) const {
  if (entry.UncompressedSize > maxSize)
    throw TZipError(MemberCalled(entry) + " is too large to be unpacked", entry.DataOffset);
  if (entry.DataOffset < 0 || entry.DataOffset + entry.CompressedSize > int64_t(FArchive.size()))
    throw TZipError(MemberCalled(entry) + " lies outside the archive", entry.DataOffset);
  if (!entry.Deflated && entry.CompressedSize != entry.UncompressedSize)
    throw TZipError(MemberCalled(entry) + " is damaged: its sizes disagree", entry.DataOffset);
  // A compressed size of 10 allows up to 11,000 bytes; a size of 0 counts as 1. Checking here
  // comes before a buffer of the claimed size is allocated.
  if (entry.Deflated && entry.UncompressedSize > std::max<int64_t>(entry.CompressedSize, 1) * MaxCompressionRatio)
    throw TZipError(MemberCalled(entry) + " claims an impossible compression ratio", entry.DataOffset);
  return std::string_view(FArchive).substr(size_t(entry.DataOffset), size_t(entry.CompressedSize));
}

std::string TUnpackedZip::Extract(const TPackedFile& entry, int64_t maxSize) const {
  const std::string_view packed = PackedBytes(entry, maxSize);
  std::string out;
  uint32_t crc = 0;
  if (!entry.Deflated) {
    // PackedBytes has made sure that both sizes of a stored member agree, so the copy has the
    // stated length.
    out.assign(packed);
    crc = ZipCrc32(0, out.data(), out.size());
  } else {
    // The directory states the size, so the member unpacks in one step into a buffer of exactly
    // that size; data that would run past it is damaged, as is data that stops short of it.
    out.resize(size_t(entry.UncompressedSize));
    if (!InflateMember(packed, out.data(), out.size(), out.size(), crc, nullptr)) throw MemberUnpacksWrong(entry);
  }
  if (crc != entry.Crc) throw MemberChecksumWrong(entry);
  return out;
}

bool InflateMember(std::string_view packed, char* out, size_t size, size_t piece, uint32_t& crc,
                   const std::function<bool(size_t unpacked)>& unpacked) {
  // The state holds a window and tables of tens of kilobytes: not for the stack of a reader.
  const auto state = std::make_unique_for_overwrite<inflate_state>();
  isal_inflate_init(state.get());
  // The checksum of gzip is that of zip; it is reckoned while the bytes come out.
  state->crc_flag = ISAL_GZIP_NO_HDR;
  state->next_in = reinterpret_cast<uint8_t*>(const_cast<char*>(packed.data()));
  // The narrowing loses nothing for members from List, whose sizes were read from 32-bit fields.
  state->avail_in = uint32_t(packed.size());
  // A piece of 0 would make room 0 at once and be taken for the end of the output; the upper limit
  // is what avail_out can hold.
  piece = std::clamp<size_t>(piece, 1, std::numeric_limits<uint32_t>::max());
  size_t produced = 0;
  bool sound = false;
  for (;;) {
    // Once the size is reached, one byte more may only show that the data ends there.
    uint8_t beyond = 0;
    // With a size of 70,000 and pieces of 32,768 the rooms are 32,768, 32,768 and 4,464; a further
    // round with room 0 comes only if the decoder has not yet reported the end.
    const size_t room = std::min(piece, size - produced);
    state->next_out = room > 0 ? reinterpret_cast<uint8_t*>(out + produced) : &beyond;
    state->avail_out = uint32_t(room > 0 ? room : 1);
    const uint32_t inBefore = state->avail_in;
    const int result = isal_inflate(state.get());
    const bool ended = state->block_state == ISAL_BLOCK_FINISH;
    if (room == 0) {
      // The spare byte must still be unused: a stream that writes into it is longer than the
      // stated size.
      sound = result == ISAL_DECOMP_OK && ended && state->avail_out == 1;
      break;
    }
    const size_t made = room - state->avail_out;
    produced += made;
    // A refusal leaves sound false, even when it comes after the last byte.
    if (made > 0 && unpacked && !unpacked(produced)) break;
    if (result != ISAL_DECOMP_OK) break;
    if (ended) {
      sound = produced == size;
      break;
    }
    // Nothing taken and nothing made: the data stops short of its end.
    if (made == 0 && state->avail_in == inBefore) break;
  }
  crc = state->crc;
  return sound;
}

uint32_t ZipCrc32(uint32_t crc, const char* data, size_t size) {
  // A crc of 0 begins a new checksum; passing the previous result continues it over the next
  // bytes.
  return crc32_gzip_refl(crc, reinterpret_cast<const unsigned char*>(data), size);
}

}  // namespace tessarin
