/*
 * Answers questions about fonts from their binary tables and from the font manager's entries. The
 * installed files pass through AddFileFamilies, which accepts a single font or a collection, to
 * ReadFontFamilyNames, which appends to two lists: names, and files that the names point into by
 * index. GetInstalledFontFiles then sorts the names and fills in missing styles, so indexes into
 * the file list must stay valid throughout and files are only appended. Character coverage comes
 * separately from the 'cmap' table. Damaged data leads to a skipped font or a fallback, not to an
 * exception thrown here.
 */
#include "foundation/FontData.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "foundation/FormatRecords.h"
#include "foundation/ConstantTables.h"
#include "foundation/Paths.h"
#include "foundation/TFontManager.h"
#include "platform/IFontSystem.h"
#include "platform/OpenTypeTables.h"

namespace tessarin {

namespace {

constexpr uint32_t TrueTypeVersion = 0x00010000;
// A 'name' table holds a few kilobytes; more than this is damage, not names.
constexpr uint32_t MaxNameTableSize = 4u << 20;
// Bounds the offset list of a collection to 16384 bytes; a larger count is cut to this, not
// rejected.
constexpr uint32_t MaxCollectionFonts = 4096;

// Puts the read position back afterwards. On a failed stream the size is -1, which the callers'
// comparisons reject as too small.
int64_t StreamSize(std::istream& file) {
  const auto here = file.tellg();
  file.seekg(0, std::ios::end);
  const int64_t size = file.tellg();
  file.seekg(here);
  return size;
}

// True only when all the bytes arrived. On success the stream stands right behind them, which
// AddFileFamilies relies on.
bool ReadAt(std::istream& file, int64_t offset, size_t length, std::string& out) {
  out.assign(length, '\0');
  // A failed read leaves its error state set, and seekg would then do nothing; clearing it lets
  // the next font of a collection be read after a bad one.
  file.clear();
  file.seekg(offset);
  return file && file.read(out.data(), std::streamsize(length)) && size_t(file.gcount()) == length;
}

// The record of a table, searched from the last record as the system's loader does.
bool FindTable(const TFontTableReader& records, uint16_t count, uint32_t tag, uint32_t& offset, uint32_t& length) {
  // The index is signed so that a count of 0 starts at -1 and skips the loop.
  for (int32_t i = int32_t(count) - 1; i >= 0; --i) {
    // A record is 16 bytes: tag, checksum, offset at 8 and length at 12.
    const size_t record = size_t(i) * 16;
    if (records.U32(record) != tag) continue;
    offset = records.U32(record + 8);
    length = records.U32(record + 12);
    return true;
  }
  return false;
}

// Unicode names (platforms 0 and 3) are UTF-16; they become 8-bit text the way the font system
// gives family names, Latin-1 with '?' for what it cannot hold.
std::string NameText(TFontTableReader name, size_t offset, uint16_t length, uint16_t platform) {
  // The caller must have checked that offset and length lie inside the table.
  std::string text;
  if (platform == 0 || platform == 3) {
    // An odd last byte is dropped: length 5 reads the units at 0 and 2. Unit 0x00E9 becomes the
    // byte E9, while 0x4E2D becomes '?'.
    for (size_t i = 0; i + 1 < length; i += 2) {
      const uint16_t unit = name.U16(offset + i);
      text += unit < 256 ? char(unit) : '?';
    }
  } else {
    text.assign(name.Bytes().substr(offset, length));
  }
  // The name ends at its first zero, so one that starts with a zero comes out empty and the caller
  // drops it.
  const size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

void AddFileFamilies(const std::filesystem::path& path, std::vector<TFontFamilyName>& names,
                     std::vector<TFontFileEntry>& files) {
  std::ifstream file(path, std::ios::binary);
  std::string head;
  if (!file || !ReadAt(file, 0, 12, head)) return;
  const TFontTableReader offsetTable(head);
  const uint32_t version = offsetTable.U32(0);
  if (version == TrueTypeVersion || version == FontTag("OTTO")) {
    // The 12 bytes just read are the offset table, so the stream now stands at the first table
    // record, where ReadFontFamilyNames expects it.
    ReadFontFamilyNames(file, offsetTable.U16(4), path, names, files);
    return;
  }
  if (version != FontTag("ttcf")) return;
  const int64_t size = StreamSize(file);
  const uint32_t count = std::min<uint32_t>(offsetTable.U32(8), MaxCollectionFonts);
  if (size < 12 + int64_t(count) * 4) return;
  std::string offsets;
  if (!ReadAt(file, 12, size_t(count) * 4, offsets)) return;
  for (uint32_t i = 0; i < count; ++i) {
    std::string table;
    // The offsets count from the start of the file. Reading the 12 bytes also places the stream at
    // this font's records; an unreadable font does not stop the others.
    if (!ReadAt(file, TFontTableReader(offsets).U32(size_t(i) * 4), 12, table)) continue;
    const uint32_t fontVersion = TFontTableReader(table).U32(0);
    if (fontVersion == TrueTypeVersion || fontVersion == FontTag("OTTO"))
      ReadFontFamilyNames(file, TFontTableReader(table).U16(4), path, names, files);
  }
}

// The sort is stable, so names that differ only in case keep the order in which they were added.
void SortFamilyNames(std::vector<TFontFamilyName>& names) {
  std::stable_sort(names.begin(), names.end(), [](const TFontFamilyName& a, const TFontFamilyName& b) {
    return CompareTextIgnoringCase(a.Name, b.Name) < 0;
  });
}

}  // namespace

// Binary search; it needs the rows in ascending order without overlaps. A code in a gap between
// two rows ends with lo above hi.
int32_t FindUnicodeRange(int32_t code) {
  int32_t lo = 0, hi = int32_t(UnicodeRanges.size()) - 1;
  while (lo <= hi) {
    const int32_t mid = (lo + hi) / 2;
    const TUnicodeRange& range = UnicodeRanges[size_t(mid)];
    if (code < range.First) hi = mid - 1;
    else if (code > range.Last) lo = mid + 1;
    else return mid;
  }
  return UndefValue;
}

TFontRequest CharFormatToLogFont(const TCharFormat& format, const TFontManager& fonts) {
  const TRegFont& entry = fonts.Font(format[CharValue::Font]);
  TFontRequest font;
  font.Height = format[CharValue::Size];
  // Bold 0 gives weight 400 and 1 gives 700; the threshold of 600 separates them.
  const int32_t weight = 400 + 300 * format[CharValue::Bold];
  font.Bold = weight >= 600;
  font.Italic = format[CharValue::Italic] != 0;
  font.CharSet = entry.LogCharset;
  font.FaceName = fonts.RequestFaceName(entry);
  return font;
}

// The range is checked before the copy, so the buffer is untouched on failure; it must have room
// for length bytes.
bool ReadCmapData(std::string_view cmap, uint32_t offset, void* buffer, uint32_t length) {
  if (!TFontTableReader(cmap).Has(offset, length)) return false;
  std::memcpy(buffer, cmap.data() + offset, length);
  return true;
}

// Collects the segments as start and end pairs, drops the unusable ones, then lists their codes in
// ascending order.
bool GetFontCharCodes(std::string_view cmap, std::vector<int32_t>& codes) {
  codes.clear();
  bool found = false;
  std::vector<std::pair<uint16_t, uint16_t>> segments;  // start, end
  std::array<uint8_t, 4> header{};
  if (ReadCmapData(cmap, 0, header.data(), 4)) {
    const TFontTableReader table(cmap);
    const uint16_t count = table.U16(2);
    for (uint16_t i = 0; i < count && table.Has(4 + size_t(i) * 8, 8); ++i) {
      const size_t record = 4 + size_t(i) * 8;
      const uint16_t platform = table.U16(record), encoding = table.U16(record + 2);
      // Platform 3 is Microsoft, with encoding 0 for symbol and 1 for Unicode. The first such
      // record decides: the loop ends after it even when its format is not 4.
      if (platform != 3 || encoding > 1) continue;
      const TFontTableReader subtable = table.From(table.U32(record + 4));
      const uint16_t segCountX2 = subtable.U16(6);
      // The end codes start at byte 14 and are followed by two padding bytes, then the start
      // codes. With segCountX2 = 8 the ends fill 14 to 21 and the starts begin at 24. Checking the
      // starts therefore covers the ends as well.
      const size_t ends = 14, starts = ends + segCountX2 + 2;
      if (subtable.U16(0) == 4 && subtable.Has(starts, segCountX2)) {
        for (size_t s = 0; s + 1 < segCountX2; s += 2)
          segments.emplace_back(subtable.U16(starts + s), subtable.U16(ends + s));
        found = true;
      }
      break;
    }
  }
  // Also taken when a format 4 subtable held no segments. The second pair stands in for the
  // terminator, so pop_back has something to remove and 0 to 255 survives.
  if (segments.empty()) segments = {{0, 255}, {0xFFFF, 0xFFFF}};
  segments.pop_back();  // the terminating segment
  // A segment that merely begins among the control codes stays, since the listing below starts at
  // 32. One that ends at 0xFFFF goes as a whole.
  std::erase_if(segments, [](const auto& seg) { return (seg.first <= 31 && seg.second <= 31) || seg.second == 0xFFFF; });
  // Damaged tables may overlap their segments: in order of their starts, each code is visited
  // once whatever they say.
  std::sort(segments.begin(), segments.end());
  // The lowest code not yet visited. After 32 to 90, a segment 80 to 100 continues at 91.
  int32_t next = 32;
  for (const auto& [start, end] : segments) {
    for (int32_t code = std::max<int32_t>(next, start); code <= end; ++code)
      if ((code < 128 || code > 160) && code != 173) codes.push_back(code);
    // The maximum keeps a segment nested in an earlier one from moving next back: after 32 to 200,
    // a segment 40 to 50 leaves it at 201.
    next = std::max<int32_t>(next, end + 1);
  }
  return found;
}

bool GetFontCharCodes(IFontSystem& fonts, const TFontRequest& font, std::vector<int32_t>& codes) {
  return GetFontCharCodes(fonts.FontTable(font, FontTag("cmap")), codes);
}

void ReadFontFamilyNames(std::istream& file, uint16_t tableCount, const std::filesystem::path& fileName,
                         std::vector<TFontFamilyName>& names, std::vector<TFontFileEntry>& files) {
  const int64_t here = file.tellg();
  const int64_t size = StreamSize(file);
  if (here < 0 || size < here + int64_t(tableCount) * 16) return;
  std::string recordBytes;
  if (!ReadAt(file, here, size_t(tableCount) * 16, recordBytes)) return;
  const TFontTableReader records(recordBytes);
  uint32_t offset = 0, length = 0;
  if (!FindTable(records, tableCount, FontTag("name"), offset, length)) return;
  // The sum is formed in 64 bits, so a huge offset cannot wrap around and pass the test.
  if (length > MaxNameTableSize || int64_t(offset) + length > size) return;
  std::string nameBytes;
  if (!ReadAt(file, offset, length, nameBytes)) return;
  const TFontTableReader name(nameBytes);
  const uint16_t count = name.U16(2), storage = name.U16(4);
  std::vector<std::string> kept;
  for (uint16_t i = 0; i < count && name.Has(6 + size_t(i) * 12, 12); ++i) {
    const size_t record = 6 + size_t(i) * 12;
    // Name ID 1 is the font family name.
    if (name.U16(record + 6) != 1) continue;
    const uint16_t textLength = name.U16(record + 8);
    // Text positions count from the table's string storage, not from the record.
    const size_t textOffset = size_t(storage) + name.U16(record + 10);
    if (!name.Has(textOffset, textLength)) continue;
    std::string text = NameText(name, textOffset, textLength, name.U16(record));
    // The same family name is often repeated for several platforms and languages; each spelling is
    // kept once.
    if (!text.empty() && std::find(kept.begin(), kept.end(), text) == kept.end()) kept.push_back(std::move(text));
  }
  // From here offset and length describe 'head'. Without that table the style is unknown and the
  // font adds nothing.
  if (kept.empty() || !FindTable(records, tableCount, FontTag("head"), offset, length)) return;
  std::string head;
  if (int64_t(offset) + 46 > size || !ReadAt(file, offset, 46, head)) return;
  // Bytes 44 and 45 are macStyle, whose two lowest bits are bold and italic. The mask keeps the
  // style within 0 to 3, which GetInstalledFontFiles needs to index its array.
  const int32_t style = TFontTableReader(head).U16(44) & FontStyleBoldItalic;
  for (const std::string& family : kept) {
    // The index is taken before the entry is appended, so it points at the entry added on the next
    // line.
    names.push_back({family, int32_t(files.size())});
    files.push_back({fileName, style});
  }
}

void GetInstalledFontFiles(IFontSystem& fonts, std::vector<TFontFamilyName>& names,
                           std::vector<TFontFileEntry>& files) {
  names.clear();
  files.clear();
  for (const auto& path : fonts.InstalledFontFiles()) AddFileFamilies(path, names, files);
  SortFamilyNames(names);
  // Entries added below go behind this mark, so the loop sees only names that came from files.
  const size_t listed = names.size();
  for (size_t first = 0; first < listed;) {
    size_t last = first + 1;
    while (last < listed && IsSameText(names[last].Name, names[first].Name)) ++last;
    bool has[4] = {false, false, false, false};
    size_t lowest = first;
    for (size_t i = first; i < last; ++i) {
      const int32_t style = files[size_t(names[i].FileIndex)].Style;
      has[style] = true;
      // The strict comparison keeps the first of several files with the same style.
      if (style < files[size_t(names[lowest].FileIndex)].Style) lowest = i;
    }
    // A copy, because push_back below may move the list's elements.
    const std::filesystem::path lowestFile = files[size_t(names[lowest].FileIndex)].File;
    // A family with only bold and bold italic files gets new regular and italic entries, both
    // pointing at the bold file.
    for (int32_t style = FontStyleRegular; style <= FontStyleBoldItalic; ++style) {
      if (has[style]) continue;
      names.push_back({names[first].Name, int32_t(files.size())});
      files.push_back({lowestFile, style});
    }
    first = last;
  }
  // Brings the added entries from the end of the list to their families.
  SortFamilyNames(names);
}

}  // namespace tessarin
