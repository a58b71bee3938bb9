/*
 * Reads and builds structured storage files. Open loads the sector allocation table first, since
 * the directory, the mini allocation table and the stream data are found by following chains
 * through it; until it has succeeded, ReadStream finds nothing. ReadStream chooses between
 * ordinary sectors and the mini stream by the stream's size, and loads the mini stream once, on
 * first need. The writer keeps its streams in a map that ignores ASCII case, and Build lays out
 * their data, the mini stream, the directory and last the allocation table that describes them.
 * Damage met while reading is thrown as a TReaderError.
 */
#include "document/formats/doc/cfb/CompoundFile.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "foundation/Errors.h"
#include "platform/IFileAccess.h"

namespace tessarin {

namespace {

constexpr uint8_t CfbSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t CfbEndOfChain = 0xFFFFFFFE;
constexpr uint32_t FatSector = 0xFFFFFFFD;
constexpr uint32_t DifatSector = 0xFFFFFFFC;
// The greatest number ReadSector takes as a sector; the markers above lie beyond it, so a marker
// that strays into a list of sectors is refused.
constexpr uint32_t MaxRegular = 0xFFFFFFFA;
// Same bits as FreeSector, but used in directory links. Zero could not mean "no link", as it is
// the index of the root entry.
constexpr uint32_t NoStream = 0xFFFFFFFF;
constexpr int32_t EntrySize = 128;

// position is a byte offset in the file, such as 0x1E for the sector size field; callers pass 0
// when the damage lies in a chain or a link and has no single offset.
[[noreturn]] void CfbDamaged(const std::string& what, int64_t position) {
  throw TReaderError("the compound file is damaged: " + what, position);
}

// Lookup, the writer's map and the sibling order all fold through this one function, so they agree
// on which names are equal. Letters outside a to z keep their case.
char16_t FoldAscii(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; }

bool SameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// Overwrites four bytes in place, low byte first; the string must already reach at + 4, as nothing
// here extends it.
void PutDWord(std::string& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char(v >> (8 * i) & 0xFF);
}
void PutWord(std::string& out, size_t at, uint16_t v) {
  out[at] = char(v & 0xFF);
  out[at + 1] = char(v >> 8);
}

}  // namespace

// --- reader ---

void TCompoundFileReader::ReadSector(uint32_t sector, uint8_t* out, int32_t count) const {
  if (sector > MaxRegular) CfbDamaged("a chain names a special sector", 0);
  // The header fills the place of one whole sector, so sector 0 starts at 512 with shift 9 and at
  // 4096 with shift 12. The widening to 64 bits comes before the shift so that a high sector
  // number does not overflow.
  const int64_t at = (int64_t(sector) + 1) << FSectorShift;
  if (at + count > FFileSize) CfbDamaged("sector " + std::to_string(sector) + " lies beyond the end of the file", at);
  if (FFile.ReadAt(at, out, count) != count) throw TReaderError("the file could not be read", at);
}

// Follows the links from start and returns the sector numbers in order. Both allocation tables are
// walked this way. A start of CfbEndOfChain gives an empty chain; a free or special marker is
// larger than the table and so counts as leaving it.
std::vector<uint32_t> TCompoundFileReader::Chain(const std::vector<uint32_t>& table, uint32_t start,
                                                 const char* what) const {
  std::vector<uint32_t> chain;
  for (uint32_t s = start; s != CfbEndOfChain;) {
    if (s >= table.size()) CfbDamaged(std::string("the chain of the ") + what + " leaves its allocation table", 0);
    // Every sector appears once in a chain; a longer chain has closed a loop.
    if (chain.size() >= table.size()) CfbDamaged(std::string("the chain of the ") + what + " loops", 0);
    chain.push_back(s);
    s = table[s];
  }
  return chain;
}

std::string TCompoundFileReader::ReadChain(const std::vector<uint32_t>& chain, uint64_t size) const {
  // Checked before the string is allocated, so that a damaged size field cannot ask for more
  // memory than the chain's sectors account for.
  if (uint64_t(chain.size()) * uint64_t(FSectorSize) < size) CfbDamaged("a stream is longer than its sectors", 0);
  std::string data(size_t(size), '\0');
  uint64_t done = 0;
  for (uint32_t s : chain) {
    if (done >= size) break;
    // The last sector is read only as far as the stream needs: 700 bytes in 512-byte sectors are
    // read as 512 and 188. A file that stops right after its last stream's data can therefore
    // still be read.
    const int32_t count = int32_t(std::min<uint64_t>(uint64_t(FSectorSize), size - done));
    ReadSector(s, reinterpret_cast<uint8_t*>(data.data() + done), count);
    done += uint64_t(count);
  }
  return data;
}

bool TCompoundFileReader::Open() {
  FFileSize = FFile.Size();
  uint8_t header[512];
  if (FFileSize < 512 || FFile.ReadAt(0, header, 512) != 512 || std::memcmp(header, CfbSignature, 8) != 0) return false;
  const uint16_t shift = CfbWord(header + 0x1E);
  // Only shifts 9 and 12 pass, giving sectors of 512 or 4096 bytes; this also keeps the shifts
  // below within range.
  if (shift != 9 && shift != 12) CfbDamaged("its sector size is " + std::to_string(shift), 0x1E);
  FSectorShift = shift;
  FSectorSize = 1 << shift;
  const uint16_t miniShift = CfbWord(header + 0x20);
  if (miniShift < 2 || miniShift > shift) CfbDamaged("its mini sector size is " + std::to_string(miniShift), 0x20);
  FMiniSectorSize = 1 << miniShift;
  FMiniCutoff = CfbDWord(header + 0x38);
  const uint32_t fatSectors = CfbDWord(header + 0x2C);
  const uint32_t firstDir = CfbDWord(header + 0x30);
  const uint32_t firstMiniFat = CfbDWord(header + 0x3C);
  uint32_t difat = CfbDWord(header + 0x44);
  // The header is counted as a sector here, which leaves room for a last sector that is cut short:
  // 5220 bytes give 10, and sectors 0 to 8 are whole while 9 holds the remaining 100 bytes.
  const int64_t sectors = FFileSize >> shift;
  const int32_t perSector = FSectorSize / 4;
  // A file cannot need more table sectors than it has sectors.
  if (int64_t(fatSectors) > sectors) CfbDamaged("it names more allocation sectors than it holds", 0x2C);

  std::vector<uint32_t> fatList;
  // The header has room for 109 numbers of allocation sectors, from 0x4C to its end at 512;
  // further ones come from the index sectors read next.
  for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i) fatList.push_back(CfbDWord(header + 0x4C + 4 * i));
  std::vector<uint8_t> sector(size_t(FSectorSize), 0);
  for (int64_t steps = 0; fatList.size() < fatSectors; ++steps) {
    if (difat > MaxRegular || steps > sectors) CfbDamaged("its list of allocation sectors ends early or loops", 0x44);
    ReadSector(difat, sector.data(), FSectorSize);
    // The last four bytes of an index sector name the next one, so a 512-byte sector lists 127
    // allocation sectors and not 128.
    for (int32_t i = 0; i < perSector - 1 && fatList.size() < fatSectors; ++i) fatList.push_back(CfbDWord(sector.data() + 4 * i));
    difat = CfbDWord(sector.data() + FSectorSize - 4);
  }
  FFat.clear();
  FFat.reserve(fatList.size() * size_t(perSector));
  for (uint32_t s : fatList) {
    ReadSector(s, sector.data(), FSectorSize);
    // The sectors must be joined in list order, because an entry's place in FFat is the number of
    // the sector it describes.
    for (int32_t i = 0; i < perSector; ++i) FFat.push_back(CfbDWord(sector.data() + 4 * i));
  }
  // Entries past the file's sectors can only lead out of it.
  if (FFat.size() > size_t(sectors)) FFat.resize(size_t(sectors));

  const std::vector<uint32_t> dirChain = Chain(FFat, firstDir, "directory");
  // The directory's length is taken from its chain, so the whole chain is read, unused entries
  // included.
  const std::string dir = ReadChain(dirChain, uint64_t(dirChain.size()) * uint64_t(FSectorSize));
  const size_t count = std::min(dir.size() / EntrySize, MaxEntries);
  if (count == 0) CfbDamaged("it has no directory", 0x30);
  const auto* d = reinterpret_cast<const uint8_t*>(dir.data());
  if (d[66] != 5) CfbDamaged("its first directory entry is not the root", 0);
  // The root entry's start and size describe the mini stream, which ReadStream loads later.
  FRootStart = CfbDWord(d + 0x74);
  FRootSize = CfbDWord(d + 0x78);

  // Either marker means that there is no mini allocation table. A small stream that is not empty
  // then fails in ReadStream.
  if (firstMiniFat != CfbEndOfChain && firstMiniFat != FreeSector) {
    const std::vector<uint32_t> miniFatChain = Chain(FFat, firstMiniFat, "mini allocation table");
    const std::string miniFat = ReadChain(miniFatChain, uint64_t(miniFatChain.size()) * uint64_t(FSectorSize));
    FMiniFat.resize(miniFat.size() / 4);
    for (size_t i = 0; i < FMiniFat.size(); ++i) FMiniFat[i] = CfbDWord(reinterpret_cast<const uint8_t*>(miniFat.data()) + 4 * i);
  }

  // The directory is a tree of sibling trees; each entry may be reached once.
  FEntries.clear();
  std::vector<bool> seen(count, false);
  seen[0] = true;
  FEntries.push_back({u"", 5, FRootStart, FRootSize});
  struct TPending {
    uint32_t Index;
    std::u16string Folder;
  };
  // A work list instead of recursion, so that a long one-sided sibling tree cannot exhaust the
  // call stack.
  std::vector<TPending> pending;
  std::set<std::u16string> paths;
  const uint32_t rootChild = CfbDWord(d + 0x4C);
  if (rootChild != NoStream) pending.push_back({rootChild, u""});
  while (!pending.empty()) {
    // Copied, because pop_back destroys the element and the pushes below may move the rest.
    const TPending at = pending.back();
    pending.pop_back();
    if (at.Index >= count) CfbDamaged("a directory link leads outside the directory", 0);
    if (seen[at.Index]) CfbDamaged("the directory refers to itself", 0);
    seen[at.Index] = true;
    const uint8_t* e = d + size_t(at.Index) * EntrySize;
    // The length counts bytes and includes the terminator; it is capped at 64, the size of the
    // name field.
    const uint16_t nameBytes = std::min<uint16_t>(CfbWord(e + 64), 64);
    std::u16string name;
    // A name holds at most 31 characters before its terminator; a damaged entry without one
    // would otherwise give a 32nd that no file can be written with.
    for (int32_t i = 0; i + 1 < nameBytes && i < 62; i += 2) {
      const char16_t c = char16_t(CfbWord(e + i));
      if (c == 0) break;
      name += c;
    }
    const uint8_t type = e[66];
    const std::u16string path = at.Folder.empty() ? name : at.Folder + u"/" + name;
    // Siblings are queued before the entry itself is judged, so an entry that is left out does not
    // hide its neighbours. They share its folder.
    for (int link : {0x44, 0x48}) {
      const uint32_t sibling = CfbDWord(e + link);
      if (sibling != NoStream) pending.push_back({sibling, at.Folder});
    }
    // A path names one entry, so that what is listed can be read and written again: a name
    // that is empty or holds the separator, or repeats a name met before in its storage
    // (names compare without regard to case), cannot be named by a path; such an entry and
    // what lies below it are left out.
    if (type != 1 && type != 2) continue;
    // Only the folded copy goes into the set; the entry keeps the spelling of the file. Of "Data"
    // and "DATA" in one storage, the one reached first is kept.
    std::u16string folded(path);
    for (char16_t& c : folded) c = FoldAscii(c);
    if (name.empty() || name.find(u'/') != std::u16string::npos || !paths.insert(std::move(folded)).second) continue;
    FEntries.push_back({path, type, CfbDWord(e + 0x74), CfbDWord(e + 0x78)});
    const uint32_t child = CfbDWord(e + 0x4C);
    if (type == 1 && child != NoStream) pending.push_back({child, path});
  }
  return true;
}

const TCompoundEntry* TCompoundFileReader::Find(std::u16string_view path) const {
  for (const TCompoundEntry& entry : FEntries)
    if (entry.Type == 2 && SameName(entry.Path, path)) return &entry;
  return nullptr;
}

std::optional<std::string> TCompoundFileReader::ReadStream(std::u16string_view path) {
  const TCompoundEntry* entry = Find(path);
  if (!entry) return std::nullopt;
  if (entry->Size == 0) return std::string();
  // The cutoff comes from the file's header. A stream of exactly that size already lies in
  // ordinary sectors.
  if (entry->Size >= FMiniCutoff) {
    if (entry->Size > uint64_t(FFileSize)) CfbDamaged("a stream is longer than the file", 0);
    return ReadChain(Chain(FFat, entry->Start, "stream"), entry->Size);
  }
  if (!FMiniStreamRead) {
    FMiniStreamRead = true;
    if (FRootSize > uint64_t(FFileSize)) CfbDamaged("the mini stream is longer than the file", 0);
    FMiniStream = FRootStart == CfbEndOfChain ? std::string() : ReadChain(Chain(FFat, FRootStart, "mini stream"), FRootSize);
  }
  const std::vector<uint32_t> chain = Chain(FMiniFat, entry->Start, "small stream");
  if (uint64_t(chain.size()) * uint64_t(FMiniSectorSize) < entry->Size) CfbDamaged("a small stream is longer than its sectors", 0);
  std::string data;
  data.reserve(size_t(entry->Size));
  for (uint32_t s : chain) {
    if (data.size() >= entry->Size) break;
    // Mini sectors are counted from the start of the mini stream, with no header before them:
    // number 3 of 64 bytes starts at 192.
    const size_t at = size_t(s) * size_t(FMiniSectorSize);
    const size_t count = std::min<size_t>(size_t(FMiniSectorSize), size_t(entry->Size) - data.size());
    if (at + count > FMiniStream.size()) CfbDamaged("a small stream lies beyond the mini stream", 0);
    data.append(FMiniStream, at, count);
  }
  return data;
}

// --- writer ---

bool TCompoundFileWriter::TNameLess::operator()(const std::u16string& a, const std::u16string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char16_t x, char16_t y) { return FoldAscii(x) < FoldAscii(y); });
}

void TCompoundFileWriter::SetStream(std::u16string_view path, std::string data) {
  // A path met again in another case keeps the spelling it was first written with.
  FStreams[std::u16string(path)] = std::move(data);
}

// The pointer stays valid while other streams are added, since a map does not move its elements.
// Changes made through it before Build go into the file.
std::string* TCompoundFileWriter::Stream(std::u16string_view path) {
  const auto found = FStreams.find(std::u16string(path));
  return found == FStreams.end() ? nullptr : &found->second;
}

std::string TCompoundFileWriter::Build() const {
  constexpr uint32_t SectorSize = 512;
  constexpr uint32_t MiniSize = 64;
  constexpr uint32_t Cutoff = 4096;

  // The directory: the root, then storages and streams as their paths name them.
  struct TNode {
    std::u16string Name;
    uint8_t Type = 2;
    // Points into FStreams, which Build does not change; it stays null for the root and the
    // storages.
    const std::string* Data = nullptr;
    std::vector<uint32_t> Children;
    uint32_t Start = CfbEndOfChain;
    uint32_t Left = NoStream, Right = NoStream, Child = NoStream;
  };
  std::vector<TNode> nodes(1);
  nodes[0].Name = u"Root Entry";
  nodes[0].Type = 5;
  // Finds or adds a child and returns its index, not a reference, since push_back may move the
  // nodes. For "A/B" the loop below adds storage A under the root, then stream B under A.
  const auto childNamed = [&](uint32_t parent, const std::u16string& name, uint8_t type) {
    for (uint32_t c : nodes[parent].Children)
      if (SameName(nodes[c].Name, name)) return c;
    TNode node;
    node.Name = name.substr(0, 31);
    node.Type = type;
    nodes.push_back(node);
    const uint32_t index = uint32_t(nodes.size() - 1);
    nodes[parent].Children.push_back(index);
    return index;
  };
  for (const auto& [path, data] : FStreams) {
    uint32_t parent = 0;
    size_t from = 0;
    for (size_t slash = path.find(u'/'); slash != std::u16string::npos; slash = path.find(u'/', from)) {
      parent = childNamed(parent, path.substr(from, slash - from), 1);
      from = slash + 1;
    }
    nodes[childNamed(parent, path.substr(from), 2)].Data = &data;
  }

  // Sector data: big streams first, then the mini stream.
  std::string body;
  std::vector<uint32_t> fat;
  // Appends data as consecutive sectors and returns the first, or CfbEndOfChain for empty data.
  // With 3 sectors present, 1000 bytes take sectors 3 and 4: entry 3 holds 4, entry 4 ends the
  // chain, and body grows to 2560 bytes. The number of entries in fat must match the sectors in
  // body, as the next chain's first number is taken from it.
  const auto appendChain = [&](const std::string& data) {
    const uint32_t first = uint32_t(fat.size());
    const uint32_t count = uint32_t((data.size() + SectorSize - 1) / SectorSize);
    for (uint32_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? first + i + 1 : CfbEndOfChain);
    body += data;
    body.resize(size_t(fat.size()) * SectorSize, '\0');
    return count == 0 ? CfbEndOfChain : first;
  };
  std::string mini;
  std::vector<uint32_t> miniFat;
  for (TNode& node : nodes) {
    if (node.Type != 2 || !node.Data || node.Data->empty()) continue;
    if (node.Data->size() >= Cutoff) {
      node.Start = appendChain(*node.Data);
    } else {
      const uint32_t first = uint32_t(miniFat.size());
      const uint32_t count = uint32_t((node.Data->size() + MiniSize - 1) / MiniSize);
      for (uint32_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? first + i + 1 : CfbEndOfChain);
      mini += *node.Data;
      // Padding to whole mini sectors keeps the next stream's start in step with miniFat: 100
      // bytes take two entries and 128 bytes.
      mini.resize(size_t(miniFat.size()) * MiniSize, '\0');
      node.Start = first;
    }
  }
  // Only now is the mini stream complete. It is stored as an ordinary chain that the root entry
  // points to.
  nodes[0].Start = appendChain(mini);
  std::string miniFatBytes(miniFat.size() * 4, '\0');
  for (size_t i = 0; i < miniFat.size(); ++i) PutDWord(miniFatBytes, 4 * i, miniFat[i]);
  const uint32_t firstMiniFat = appendChain(miniFatBytes);

  // Siblings form a balanced tree in the order the format sorts names: shorter first, then
  // by upper-case code units. All nodes are black, which readers accept.
  for (TNode& node : nodes) {
    std::vector<uint32_t> sorted = node.Children;
    // This order differs from the map's: "Data" comes before "1Table" here because it is shorter.
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
      const std::u16string& x = nodes[a].Name;
      const std::u16string& y = nodes[b].Name;
      if (x.size() != y.size()) return x.size() < y.size();
      for (size_t i = 0; i < x.size(); ++i)
        if (FoldAscii(x[i]) != FoldAscii(y[i])) return FoldAscii(x[i]) < FoldAscii(y[i]);
      return false;
    });
    // Links the half-open range [from, to) and returns its middle node as the subtree's root. Four
    // siblings give node 2 on top, with 1 at its left, 0 below that, and 3 at its right. No nodes
    // are added any more, so the reference m holds through the recursion.
    std::function<uint32_t(size_t, size_t)> balance = [&](size_t from, size_t to) -> uint32_t {
      if (from >= to) return NoStream;
      const size_t middle = (from + to) / 2;
      TNode& m = nodes[sorted[middle]];
      m.Left = balance(from, middle);
      m.Right = balance(middle + 1, to);
      return sorted[middle];
    };
    node.Child = balance(0, sorted.size());
  }
  // Four entries of 128 bytes fill a sector, so the count is rounded up to a multiple of four: 5
  // nodes give 8 entries. The spare ones keep type 0.
  std::string dir(((nodes.size() + 3) / 4) * 4 * EntrySize, '\0');
  for (size_t i = 0; i < dir.size() / EntrySize; ++i) {
    const size_t at = i * EntrySize;
    PutDWord(dir, at + 0x44, NoStream);
    PutDWord(dir, at + 0x48, NoStream);
    PutDWord(dir, at + 0x4C, NoStream);
    if (i >= nodes.size()) continue;
    const TNode& node = nodes[i];
    for (size_t k = 0; k < node.Name.size(); ++k) PutWord(dir, at + 2 * k, uint16_t(node.Name[k]));
    // The length includes the terminator, which the zero fill supplies: "Root Entry" gives 22. The
    // cut to 31 characters keeps the largest at 64, the size of the field.
    PutWord(dir, at + 64, uint16_t((node.Name.size() + 1) * 2));
    dir[at + 66] = char(node.Type);
    dir[at + 67] = 1;  // black
    PutDWord(dir, at + 0x44, node.Left);
    PutDWord(dir, at + 0x48, node.Right);
    PutDWord(dir, at + 0x4C, node.Child);
    const uint64_t size = node.Type == 5 ? mini.size() : node.Data ? node.Data->size() : 0;
    PutDWord(dir, at + 0x74, node.Type == 1 ? 0 : node.Start);
    PutDWord(dir, at + 0x78, uint32_t(size));
  }
  const uint32_t firstDir = appendChain(dir);

  // The allocation table covers itself and the sectors of its own index (DIFAT).
  const uint32_t perSector = SectorSize / 4;
  uint32_t fatCount = 0, difatCount = 0;
  // Adding table sectors lengthens what the table must cover, so the counts are repeated until
  // they settle. With 128 sectors used, one table sector is tried first; the total becomes 129,
  // which needs two, and 130 still needs two.
  for (;;) {
    const uint32_t total = uint32_t(fat.size()) + fatCount + difatCount;
    const uint32_t needFat = (total + perSector - 1) / perSector;
    const uint32_t needDifat = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
    if (needFat == fatCount && needDifat == difatCount) break;
    fatCount = needFat;
    difatCount = needDifat;
  }
  const uint32_t firstFat = uint32_t(fat.size());
  for (uint32_t i = 0; i < fatCount; ++i) fat.push_back(FatSector);
  const uint32_t firstDifat = uint32_t(fat.size());
  for (uint32_t i = 0; i < difatCount; ++i) fat.push_back(DifatSector);
  // Fills the last table sector with free entries. fatCount was chosen to cover the total, so no
  // entry is cut off.
  fat.resize(size_t(fatCount) * perSector, FreeSector);

  std::string header(512, '\0');
  std::memcpy(header.data(), CfbSignature, 8);
  PutWord(header, 0x18, 0x003E);
  PutWord(header, 0x1A, 0x0003);
  PutWord(header, 0x1C, 0xFFFE);
  PutWord(header, 0x1E, 9);
  PutWord(header, 0x20, 6);
  PutDWord(header, 0x2C, fatCount);
  PutDWord(header, 0x30, firstDir);
  PutDWord(header, 0x38, Cutoff);
  PutDWord(header, 0x3C, miniFat.empty() ? CfbEndOfChain : firstMiniFat);
  PutDWord(header, 0x40, uint32_t((miniFatBytes.size() + SectorSize - 1) / SectorSize));
  PutDWord(header, 0x44, difatCount ? firstDifat : CfbEndOfChain);
  PutDWord(header, 0x48, difatCount);
  // The table sectors are consecutive, so the first 109 can be listed by counting up from
  // firstFat.
  for (uint32_t i = 0; i < 109; ++i) PutDWord(header, 0x4C + 4 * i, i < fatCount ? firstFat + i : FreeSector);

  std::string fatBytes(fat.size() * 4, '\0');
  for (size_t i = 0; i < fat.size(); ++i) PutDWord(fatBytes, 4 * i, fat[i]);
  std::string difatBytes(size_t(difatCount) * SectorSize, '\0');
  for (uint32_t k = 0; k < difatCount; ++k) {
    const size_t at = size_t(k) * SectorSize;
    for (uint32_t i = 0; i < perSector - 1; ++i) {
      // Each index sector goes on where the one before stopped: the first lists table sectors 109
      // to 235, the second starts at 236.
      const uint32_t index = 109 + k * (perSector - 1) + i;
      PutDWord(difatBytes, at + 4 * i, index < fatCount ? firstFat + index : FreeSector);
    }
    PutDWord(difatBytes, at + SectorSize - 4, k + 1 < difatCount ? firstDifat + k + 1 : CfbEndOfChain);
  }
  // The parts must stand in the order in which their sectors were numbered, as a sector's number
  // alone gives its place in the file.
  return header + body + fatBytes + difatBytes;
}

}  // namespace tessarin
