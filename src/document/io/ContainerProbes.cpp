/*
 * Reads members of ZIP archives and the starts of streams in OLE compound files through IFile,
 * checking positions and sizes against the file before using them. For a ZIP, Open finds the end
 * record, loads the central directory into FEntries, and Extract later goes back to the same file
 * for one member, so that file must still exist then. For a compound file, ReadCompoundStreamStart
 * builds a TCompoundFile for the one call: Open loads the sector table, then ReadStreamStart finds
 * the directory entry and follows its chain. Damaged input ends in false or an empty optional, not
 * in an exception raised here.
 */
#include "document/io/ContainerProbes.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace tessarin {

namespace {

// Both formats store numbers with the low byte first; putting them together byte by byte works at
// unaligned offsets and on any host byte order.
uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t DWord(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

bool ReadExactly(IFile& file, int64_t position, void* buffer, int64_t count) {
  // A short read counts as a failure, just like an error.
  return file.ReadAt(position, buffer, count) == count;
}

constexpr uint32_t ZipLocalSignature = 0x04034B50;
constexpr uint32_t ZipCentralSignature = 0x02014B50;
constexpr uint32_t ZipEndSignature = 0x06054B50;
// The end record has 22 fixed bytes and then a comment whose length is a 16-bit number, hence the
// largest comment of 65535.
constexpr int64_t ZipEndSize = 22;
constexpr int64_t ZipMaxComment = 65535;
// A central directory larger than this belongs to no document the program reads.
constexpr int64_t ZipMaxDirectory = 16 << 20;

bool Inflate(const std::string& packed, std::string& out, int64_t size) {
  z_stream stream{};
  // Negative window bits select raw deflate data: ZIP members carry no zlib header or checksum
  // trailer.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  out.assign(size_t(size), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = uInt(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  // The output buffer has exactly the declared size, so a member that unpacks to more never
  // reaches the stream end, and one that unpacks to less fails the total.
  const bool ok = result == Z_STREAM_END && stream.total_out == uLong(size);
  inflateEnd(&stream);
  return ok;
}

}  // namespace

int64_t TMemoryFile::ReadAt(int64_t position, void* buffer, int64_t count) {
  if (position < 0 || count < 0) return -1;
  if (position >= FSize) return 0;
  // Comparing with what is left, instead of adding position and count, cannot overflow.
  const int64_t n = std::min(count, FSize - position);
  std::memcpy(buffer, FData + position, size_t(n));
  return n;
}

bool TZipDirectory::Open(IFile& file) {
  // Just the pointer is kept, and Extract reads through it. When Open returns false, entries read
  // before the failure may remain, so the result must be checked before the directory is used.
  FFile = &file;
  FEntries.clear();
  FFileSize = file.Size();
  if (FFileSize < ZipEndSize) return false;
  // At most 22 + 65535 = 65557 bytes from the end of the file can hold the end record.
  const int64_t tail = std::min(FFileSize, ZipEndSize + ZipMaxComment);
  std::string block(size_t(tail), '\0');
  if (!ReadExactly(file, FFileSize - tail, block.data(), tail)) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  int64_t end = -1;
  // Searched from the back so that the last matching record wins; its comment must also fit into
  // the file, which rejects most chance occurrences of the signature.
  for (int64_t i = tail - ZipEndSize; i >= 0; --i) {
    if (DWord(bytes + i) == ZipEndSignature && i + ZipEndSize + Word(bytes + i + 20) <= tail) {
      end = i;
      break;
    }
  }
  if (end < 0) return false;
  const uint8_t* eocd = bytes + end;
  const int64_t endPosition = FFileSize - tail + end;
  const uint16_t count = Word(eocd + 10);
  const int64_t dirSize = DWord(eocd + 12);
  const int64_t dirOffset = DWord(eocd + 16);
  // Both disk numbers must be 0 and the entry count of this disk must equal the total, as in an
  // archive on one disk.
  if (Word(eocd + 4) != 0 || Word(eocd + 6) != 0 || Word(eocd + 8) != count) return false;
  // The directory must end before the end record. The marker 0xFFFFFFFF that ZIP64 archives put in
  // the size field fails the size limit here.
  if (dirSize > ZipMaxDirectory || dirOffset + dirSize > endPosition) return false;

  std::string dir(size_t(dirSize), '\0');
  if (!ReadExactly(file, dirOffset, dir.data(), dirSize)) return false;
  const auto* d = reinterpret_cast<const uint8_t*>(dir.data());
  int64_t at = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (at + 46 > dirSize || DWord(d + at) != ZipCentralSignature) return false;
    const int64_t nameLength = Word(d + at + 28);
    // An entry is 46 fixed bytes followed by name, extra field and comment: a name of 8 bytes with
    // neither of the others puts the next entry 54 bytes on.
    const int64_t next = at + 46 + nameLength + Word(d + at + 30) + Word(d + at + 32);
    if (next > dirSize) return false;
    TEntry entry;
    entry.Method = Word(d + at + 10);
    entry.CompressedSize = DWord(d + at + 20);
    entry.Size = DWord(d + at + 24);
    entry.LocalHeader = DWord(d + at + 42);
    entry.Name.assign(reinterpret_cast<const char*>(d + at + 46), size_t(nameLength));
    FEntries.push_back(std::move(entry));
    at = next;
  }
  return true;
}

const TZipDirectory::TEntry* TZipDirectory::Find(std::string_view name) const {
  // Names are compared exactly, including case, and the first of several equal names is taken. The
  // pointer is valid until the next Open.
  for (const TEntry& entry : FEntries)
    if (entry.Name == name) return &entry;
  return nullptr;
}

std::optional<std::string> TZipDirectory::Extract(std::string_view name, int64_t maxSize) const {
  const TEntry* entry = Find(name);
  // The declared size is checked before any reading or allocation; Inflate then holds the data to
  // that size.
  if (!entry || !FFile || entry->Size > maxSize) return std::nullopt;
  uint8_t header[30];
  if (entry->LocalHeader + 30 > FFileSize || !ReadExactly(*FFile, entry->LocalHeader, header, 30) ||
      DWord(header) != ZipLocalSignature)
    return std::nullopt;
  // Name and extra lengths are taken from the local header, since its extra field may differ from
  // the central one; the sizes come from the central entry, because a local header may leave them
  // zero.
  const int64_t data = entry->LocalHeader + 30 + Word(header + 26) + Word(header + 28);
  if (entry->CompressedSize > FFileSize || data + entry->CompressedSize > FFileSize) return std::nullopt;
  std::string packed(size_t(entry->CompressedSize), '\0');
  if (!ReadExactly(*FFile, data, packed.data(), entry->CompressedSize)) return std::nullopt;
  if (entry->Method == 0) {
    // Stored bytes are returned as they are, so the two sizes must agree.
    if (entry->CompressedSize != entry->Size) return std::nullopt;
    return packed;
  }
  std::string out;
  if (entry->Method != 8 || !Inflate(packed, out, entry->Size)) return std::nullopt;
  return out;
}

bool HasCompoundFileSignature(const uint8_t* data, int64_t count) {
  static constexpr uint8_t Signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  return count >= 8 && std::memcmp(data, Signature, 8) == 0;
}

namespace {

// Sector numbers above MaxRegularSector are markers in the tables, not places in the file.
constexpr uint32_t EndOfChain = 0xFFFFFFFE;
constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;

// The allocation tables of a compound file, read once, and chains followed with a step limit
// so that a looping chain ends.
class TCompoundFile {
public:
  explicit TCompoundFile(IFile& file) : FFile(file) {}

  bool Open() {
    FFileSize = FFile.Size();
    uint8_t header[512];
    if (FFileSize < 512 || !ReadExactly(FFile, 0, header, 512) || !HasCompoundFileSignature(header, 512)) return false;
    const uint16_t shift = Word(header + 0x1E);
    // Sectors of 512 or 4096 bytes are accepted, nothing else.
    if (shift != 9 && shift != 12) return false;
    FSectorSize = 1 << shift;
    // The cap of 12 keeps the shift defined and mini sectors at 4096 bytes or less, whatever the
    // header says.
    FMiniSectorSize = 1 << std::min<uint16_t>(Word(header + 0x20), 12);
    FMiniCutoff = DWord(header + 0x38);
    FFirstDir = DWord(header + 0x30);
    FFirstMiniFat = DWord(header + 0x3C);
    const int64_t sectors = FFileSize / FSectorSize;
    // With 512-byte sectors one table sector describes 128 sectors, so a file of 2048 sectors may
    // claim at most 2048 / 128 + 1 = 17 table sectors.
    const uint32_t fatSectors = DWord(header + 0x2C);
    // No more table than the file's sectors need.
    if (fatSectors > sectors / (FSectorSize / 4) + 1) return false;

    std::vector<uint32_t> fatList;
    // The header itself lists the first 109 table sectors; further ones come from the chain of
    // list sectors below.
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(DWord(header + 0x4C + 4 * i));
    uint32_t difat = DWord(header + 0x44);
    std::vector<uint8_t> sector(static_cast<size_t>(FSectorSize));
    // The step limit ends a list chain that loops without filling the list.
    for (int64_t steps = 0; fatList.size() < fatSectors && difat <= MaxRegularSector && steps < sectors; ++steps) {
      if (!ReadSector(difat, sector.data())) return false;
      // The last number of a list sector is the link to the next one, so 512 bytes hold 127 table
      // sectors, not 128.
      for (int32_t i = 0; i < FSectorSize / 4 - 1 && fatList.size() < fatSectors; ++i)
        fatList.push_back(DWord(sector.data() + 4 * i));
      difat = DWord(sector.data() + FSectorSize - 4);
    }
    if (fatList.size() < fatSectors) return false;
    for (uint32_t s : fatList) {
      if (!ReadSector(s, sector.data())) return false;
      // Appended in list order, so that the index into FFat is the sector number.
      for (int32_t i = 0; i < FSectorSize / 4; ++i) FFat.push_back(DWord(sector.data() + 4 * i));
    }
    return true;
  }

  // The sectors of a chain in order; false on a chain that leaves the table or loops.
  bool Chain(const std::vector<uint32_t>& table, uint32_t start, std::vector<uint32_t>& out) const {
    out.clear();
    for (uint32_t s = start; s != EndOfChain; s = table[s]) {
      // A chain can visit each table entry once at most, so a longer one loops. Markers other than
      // EndOfChain are larger than the table and fail here too.
      if (s >= table.size() || out.size() >= table.size()) return false;
      out.push_back(s);
    }
    return true;
  }

  bool ReadSector(uint32_t sector, uint8_t* out) const {
    if (sector > MaxRegularSector) return false;
    // The header takes the place of one sector, so sector 0 starts at byte 512, or at 4096 with
    // large sectors.
    const int64_t at = (int64_t(sector) + 1) * FSectorSize;
    return at + FSectorSize <= FFileSize && ReadExactly(FFile, at, out, FSectorSize);
  }

  std::optional<std::string> ReadStreamStart(std::u16string_view name, int32_t count) {
    std::vector<uint32_t> chain;
    if (!Chain(FFat, FFirstDir, chain)) return std::nullopt;
    std::string dir;
    std::vector<uint8_t> sector(static_cast<size_t>(FSectorSize));
    for (uint32_t s : chain) {
      if (!ReadSector(s, sector.data())) return std::nullopt;
      dir.append(reinterpret_cast<const char*>(sector.data()), sector.size());
    }
    const auto* d = reinterpret_cast<const uint8_t*>(dir.data());
    const uint32_t entries = uint32_t(dir.size() / 128);
    // Directory entries are 128 bytes long, and the first must be the root storage, type 5.
    if (entries == 0 || d[66] != 5) return std::nullopt;

    // The root's children form a tree through the sibling links.
    std::vector<uint32_t> pending{DWord(d + 76)};
    // At most as many visits as there are entries, so sibling links that form a loop still end.
    int64_t visits = 0;
    const uint8_t* found = nullptr;
    while (!pending.empty() && !found && visits++ < entries) {
      const uint32_t id = pending.back();
      pending.pop_back();
      // Also passes over the "no sibling" marker, which is larger than any entry number.
      if (id >= entries) continue;
      const uint8_t* e = d + 128 * size_t(id);
      // Type 2 is a stream. Just the left and right links are followed, not the child link of a
      // storage, so streams inside substorages are not found.
      if (e[66] == 2 && SameName(e, name)) found = e;
      pending.push_back(DWord(e + 68));
      pending.push_back(DWord(e + 72));
    }
    if (!found) return std::nullopt;
    // The upper half of the size counts only with 4096-byte sectors; with small ones it is
    // ignored.
    const int64_t size = int64_t(DWord(found + 120)) | (FSectorSize == 4096 ? int64_t(DWord(found + 124)) << 32 : 0);
    const int64_t want = std::min<int64_t>(count, size);
    // The stream's full size decides where it lies, not the wanted count: with a cutoff of 4096,
    // 100 bytes of a 10000-byte stream still come from regular sectors.
    if (size < FMiniCutoff) return ReadMini(d, DWord(found + 116), want);
    return ReadRegular(FFat, DWord(found + 116), want, FSectorSize, nullptr);
  }

private:
  static bool SameName(const uint8_t* entry, std::u16string_view name) {
    const uint16_t bytes = Word(entry + 64);
    // The stored length is in bytes and includes the closing zero: a name of 12 characters has 26.
    if (bytes != 2 * (name.size() + 1)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char16_t a = char16_t(Word(entry + 2 * i));
      char16_t b = name[i];
      if (a >= u'a' && a <= u'z') a = char16_t(a - 32);
      if (b >= u'a' && b <= u'z') b = char16_t(b - 32);
      if (a != b) return false;
    }
    return true;
  }

  // Reads want bytes along a chain of units of unitSize: regular sectors of the file, or,
  // with a container, mini sectors inside the mini stream.
  std::optional<std::string> ReadRegular(const std::vector<uint32_t>& table, uint32_t start, int64_t want,
                                         int32_t unitSize, const std::string* container) const {
    std::vector<uint32_t> chain;
    // The whole chain is checked first, so damage behind the wanted bytes also makes the read
    // fail.
    if (!Chain(table, start, chain)) return std::nullopt;
    std::string out;
    std::vector<uint8_t> unit(static_cast<size_t>(unitSize));
    for (uint32_t s : chain) {
      if (int64_t(out.size()) >= want) break;
      if (container) {
        // Mini sectors have no header before them: number 3 of 64 bytes starts at byte 192 of the
        // mini stream.
        const size_t at = size_t(s) * size_t(unitSize);
        if (at + size_t(unitSize) > container->size()) return std::nullopt;
        std::memcpy(unit.data(), container->data() + at, size_t(unitSize));
      } else if (!ReadSector(s, unit.data())) {
        return std::nullopt;
      }
      // The last unit is cut to what is still wanted: 100 bytes from 64-byte units are taken as 64
      // and 36.
      out.append(reinterpret_cast<const char*>(unit.data()), size_t(std::min<int64_t>(unitSize, want - int64_t(out.size()))));
    }
    // A chain that ends before the wanted bytes are reached is an error, not a short result.
    if (int64_t(out.size()) < want) return std::nullopt;
    return out;
  }

  std::optional<std::string> ReadMini(const uint8_t* root, uint32_t start, int64_t want) const {
    std::vector<uint32_t> chain;
    if (!Chain(FFat, FFirstMiniFat, chain)) return std::nullopt;
    std::vector<uint32_t> miniFat;
    std::vector<uint8_t> sector(static_cast<size_t>(FSectorSize));
    for (uint32_t s : chain) {
      if (!ReadSector(s, sector.data())) return std::nullopt;
      for (int32_t i = 0; i < FSectorSize / 4; ++i) miniFat.push_back(DWord(sector.data() + 4 * i));
    }
    // Only as much of the mini stream as the wanted bytes can reach.
    const int64_t reach = std::min<int64_t>(int64_t(DWord(root + 120)), int64_t(miniFat.size()) * FMiniSectorSize);
    // The root entry's start sector and size describe the mini stream, which itself lies in
    // regular sectors. A mini table of 128 entries limits the read to 128 * 64 = 8192 bytes.
    const std::optional<std::string> container = ReadRegular(FFat, DWord(root + 116), reach, FSectorSize, nullptr);
    if (!container) return std::nullopt;
    return ReadRegular(miniFat, start, want, FMiniSectorSize, &*container);
  }

  // Held by reference: the file must outlive this object. The values below are placeholders until
  // Open has read the header.
  IFile& FFile;
  int64_t FFileSize = 0;
  int32_t FSectorSize = 512;
  int32_t FMiniSectorSize = 64;
  uint32_t FMiniCutoff = 4096;
  uint32_t FFirstDir = EndOfChain;
  uint32_t FFirstMiniFat = EndOfChain;
  std::vector<uint32_t> FFat;
};

}  // namespace

std::optional<std::string> ReadCompoundStreamStart(IFile& file, std::u16string_view streamName, int32_t count) {
  TCompoundFile compound(file);
  if (!compound.Open()) return std::nullopt;
  return compound.ReadStreamStart(streamName, count);
}

}  // namespace tessarin
