// ContainerBuilders.h — small ZIP archives and OLE compound files made in memory, so that the
// format tests see real container structure without fixture files.
#pragma once
#include <zlib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tessarin::test {

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped without
// notice.
inline void PutWord(std::string& out, uint32_t v) {
  out += char(v & 0xFF);
  out += char(v >> 8 & 0xFF);
}
// Low half first, so 0x04034B50 comes out as 50 4B 03 04, the "PK" signature of a ZIP member.
inline void PutDWord(std::string& out, uint32_t v) {
  PutWord(out, v & 0xFFFF);
  PutWord(out, v >> 16);
}

struct TZipMember {
  std::string Name;
  std::string Data;
  bool Deflate = false;
};

inline std::string Deflated(const std::string& data) {
  z_stream stream{};
  // Negative window bits give a bare deflate stream without the zlib header and checksum, which is
  // the form ZIP members hold.
  deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The bound covers the worst case for this stream, so a single deflate call with Z_FINISH can
  // complete without a loop. The string is cut to the true length afterwards.
  std::string out(deflateBound(&stream, uLong(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = uInt(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Writes the members one after another while building the central directory beside them, then
// appends the directory and the end record. A reader starts from the end record, so the offsets
// gathered on the way must be exact.
inline std::string ZipArchive(const std::vector<TZipMember>& members) {
  std::string out;
  std::string directory;
  for (const TZipMember& m : members) {
    const std::string packed = m.Deflate ? Deflated(m.Data) : m.Data;
    // Taken over the unpacked data, whichever way the member is stored.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.Data.data()), uInt(m.Data.size())));
    // Must be read before the local header is added, since the directory points at that header.
    // The first member gets 0.
    const auto offset = uint32_t(out.size());
    PutDWord(out, 0x04034B50);
    PutWord(out, 20);
    // With no flags set, the CRC and sizes below have to be right in this header, as no data
    // descriptor follows the data.
    PutWord(out, 0);
    PutWord(out, m.Deflate ? 8 : 0);
    PutDWord(out, 0);
    PutDWord(out, crc);
    PutDWord(out, uint32_t(packed.size()));
    PutDWord(out, uint32_t(m.Data.size()));
    PutWord(out, uint16_t(m.Name.size()));
    PutWord(out, 0);
    out += m.Name + packed;

    PutDWord(directory, 0x02014B50);
    PutWord(directory, 20);
    PutWord(directory, 20);
    PutWord(directory, 0);
    PutWord(directory, m.Deflate ? 8 : 0);
    PutDWord(directory, 0);
    PutDWord(directory, crc);
    PutDWord(directory, uint32_t(packed.size()));
    PutDWord(directory, uint32_t(m.Data.size()));
    PutWord(directory, uint16_t(m.Name.size()));
    PutWord(directory, 0);
    PutWord(directory, 0);
    PutWord(directory, 0);
    PutWord(directory, 0);
    PutDWord(directory, 0);
    PutDWord(directory, offset);
    directory += m.Name;
  }
  const auto directoryOffset = uint32_t(out.size());
  out += directory;
  PutDWord(out, 0x06054B50);
  PutWord(out, 0);
  PutWord(out, 0);
  PutWord(out, uint16_t(members.size()));
  PutWord(out, uint16_t(members.size()));
  PutDWord(out, uint32_t(directory.size()));
  PutDWord(out, directoryOffset);
  // No archive comment, so the last six bytes of the file are the directory offset and this zero
  // word.
  PutWord(out, 0);
  return out;
}

inline std::string DocxArchive(bool deflate = true) {
  return ZipArchive({{"[Content_Types].xml",
                      "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>",
                      deflate},
                     {"word/document.xml", "<w:document/>", deflate}});
}

inline std::string OdtArchive(const std::string& mimetype = "application/vnd.oasis.opendocument.text") {
  // The type comes first and uncompressed, as OpenDocument asks. Its text therefore starts at byte
  // 38, behind the 30-byte header and the 8-letter name.
  return ZipArchive({{"mimetype", mimetype, false}, {"content.xml", "<office:document-content/>", true}});
}

// The start of a Word file information block: identifier and version.
inline std::string WordFib(uint16_t ident, uint16_t version, size_t size) {
  std::string fib;
  PutWord(fib, ident);
  PutWord(fib, version);
  // Pads with filler up to the wanted size. A size below 4 would cut into the two words.
  fib.resize(size, 'w');
  return fib;
}

// A version 3 compound file (512-byte sectors) whose root holds one stream. A stream below
// 4,096 bytes goes into the mini stream, as real files keep small streams.
inline std::string CompoundFile(const std::u16string& streamName, const std::string& stream) {
  constexpr uint32_t Free = 0xFFFFFFFF, End = 0xFFFFFFFE, FatSector = 0xFFFFFFFD;
  // The limit must agree with the cutoff of 4096 written into the header below.
  const bool mini = stream.size() < 4096;
  // Rounds up: 5000 bytes take 10 sectors of 512, and 1536 bytes take 24 mini sectors of 64.
  auto sectorsOf = [](size_t bytes, size_t unit) { return uint32_t((bytes + unit - 1) / unit); };
  // Sector 0 the FAT, 1 the directory, then for a mini stream its mini FAT and the mini stream
  // (held by the root), else the stream itself.
  std::vector<uint32_t> fat(128, Free);
  // One FAT sector has 128 entries. Two go to the FAT and the directory, so a regular stream may
  // fill at most 126 sectors, or 64,512 bytes.
  fat[0] = FatSector;
  fat[1] = End;
  uint32_t next = 2;
  uint32_t miniFatStart = End;
  uint32_t rootStart = End;
  uint32_t rootSize = 0;
  uint32_t streamStart = 0;
  const uint32_t dataSectors = sectorsOf(stream.size(), 512);
  std::string miniFat;
  if (mini) {
    miniFatStart = next;
    fat[next++] = End;
    const uint32_t miniSectors = sectorsOf(stream.size(), 64);
    // Chains the mini sectors in order: with 24 of them, entries 0 to 22 point to the next one, 23
    // ends the chain and the rest stay free.
    for (uint32_t i = 0; i < 128; ++i) PutDWord(miniFat, i + 1 < miniSectors ? i + 1 : i + 1 == miniSectors ? End : Free);
    rootStart = next;
    rootSize = miniSectors * 64;
    for (uint32_t i = 0; i < dataSectors; ++i, ++next) fat[next] = i + 1 < dataSectors ? next + 1 : End;
  } else {
    streamStart = next;
    for (uint32_t i = 0; i < dataSectors; ++i, ++next) fat[next] = i + 1 < dataSectors ? next + 1 : End;
  }

  std::string out;
  out += std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  out.append(16, '\0');
  PutWord(out, 0x3E);
  PutWord(out, 3);
  PutWord(out, 0xFFFE);
  // Sector sizes as powers of two: 9 for 512 bytes, and 6 on the next line for mini sectors of 64.
  PutWord(out, 9);
  PutWord(out, 6);
  out.append(6, '\0');
  PutDWord(out, 0);
  PutDWord(out, 1);  // FAT sectors
  PutDWord(out, 1);  // first directory sector
  PutDWord(out, 0);
  PutDWord(out, 4096);
  PutDWord(out, miniFatStart);
  PutDWord(out, mini ? 1 : 0);
  PutDWord(out, End);
  PutDWord(out, 0);
  // The first of the header's 109 FAT locations names sector 0. The loop marks the other 108 free,
  // which brings the header to exactly 512 bytes.
  PutDWord(out, 0);
  for (int i = 1; i < 109; ++i) PutDWord(out, Free);

  std::string fatSector;
  for (uint32_t v : fat) PutDWord(fatSector, v);
  out += fatSector;

  // Builds a 128-byte directory entry. The name field is 64 bytes with its closing zero, so a name
  // may have at most 31 characters. The length is in bytes and counts that zero: 26 for
  // "WordDocument".
  auto entry = [](const std::u16string& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
    std::string e;
    for (char16_t c : name) PutWord(e, c);
    PutWord(e, 0);
    e.resize(64, '\0');
    PutWord(e, uint16_t(2 * (name.size() + 1)));
    e += char(type);
    e += char(1);
    PutDWord(e, 0xFFFFFFFF);
    PutDWord(e, 0xFFFFFFFF);
    PutDWord(e, child);
    e.resize(116, '\0');
    PutDWord(e, start);
    PutDWord(e, size);
    PutDWord(e, 0);
    return e;
  };
  // The root's child is entry 1, the stream. For a mini stream the root also holds the start and
  // size of the sectors the small stream lives in.
  std::string directory = entry(u"Root Entry", 5, 1, rootStart, rootSize) +
                          entry(streamName, 2, 0xFFFFFFFF, streamStart, uint32_t(stream.size()));
  directory.resize(512, '\0');
  out += directory;
  // From here the order must follow the sector numbers given out above: mini FAT first, then the
  // data.
  if (mini) out += miniFat;
  std::string data = stream;
  data.resize(size_t(dataSectors) * 512, '\0');
  out += data;
  return out;
}

}  // namespace tessarin::test
