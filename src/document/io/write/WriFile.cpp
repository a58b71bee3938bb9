/*
 * Decodes a Write file held in memory, with Word and DWord built on Byte, so reads outside the
 * data give 0. The TWriFile constructor reads the header fields once and clamps the text end,
 * which then bounds pictures and property runs. TWriPropertyRuns walks the property pages forward
 * only, one entry at a time, and keeps a reference to the file and the pointer to the defaults, so
 * both must outlive it.
 */
#include "document/io/write/WriFile.h"

#include <algorithm>

#include "foundation/Errors.h"

namespace tessarin {

namespace {

// Entries of a property page lie at 4 + 6i and its last byte holds their count, so no more
// than this many fit in front of it.
constexpr int32_t MaxPageEntries = (WriPageSize - 1 - 4) / 6;
// Property bytes stand behind their length byte, in front of the page's count byte.
constexpr int32_t PropAreaEnd = WriPageSize - 1;
constexpr int32_t MaxFontNameLength = 33;
constexpr int32_t PictureHeaderSize = 40;

TWriParProps MakeDefaultParProps() {
  TWriParProps props{};
  props[0] = 61;
  props[2] = 30;
  props[10] = 240 & 0xFF;
  props[11] = 240 >> 8;
  return props;
}

}  // namespace

const TWriCharProps& WriDefaultCharProps() {
  static const TWriCharProps props = {1, 0, 24, 0, 0, 0};
  return props;
}

const TWriParProps& WriDefaultParProps() {
  static const TWriParProps props = MakeDefaultParProps();
  return props;
}

TWriFile::TWriFile(std::vector<uint8_t> data) : FData(std::move(data)) {
  if (FData.size() < size_t(WriPageSize))
    throw TReaderError("A Write file is shorter than its header page.", int64_t(FData.size()));
  // Cut before the text end is clamped, so that end lies within the kept data; 65536 * 128 =
  // 8388608 bytes also fit the int32_t of Size.
  if (FData.size() > size_t(WriMaxPages) * WriPageSize) FData.resize(size_t(WriMaxPages) * WriPageSize);
  FHeader.Ident = Word(0);
  FHeader.TextEnd = DWord(14);
  FHeader.ParPage = Word(18);
  FHeader.FontPage = Word(28);
  FHeader.PageCount = Word(96);
  FTextEnd = int32_t(std::clamp<int64_t>(FHeader.TextEnd, WriPageSize, Size()));
}

int32_t TWriFile::PageCount() const {
  const int32_t pages = FilePages();
  return FHeader.PageCount == 0 ? pages : std::min<int32_t>(FHeader.PageCount, pages);
}

uint8_t TWriFile::Byte(int64_t offset) const {
  return offset >= 0 && offset < int64_t(FData.size()) ? FData[size_t(offset)] : 0;
}

uint16_t TWriFile::Word(int64_t offset) const { return uint16_t(Byte(offset) | Byte(offset + 1) << 8); }

uint32_t TWriFile::DWord(int64_t offset) const { return uint32_t(Word(offset)) | uint32_t(Word(offset + 2)) << 16; }

std::vector<std::string> TWriFile::FontNames() const {
  std::vector<std::string> names;
  if (FHeader.FontPage >= PageCount()) return names;
  int64_t at = int64_t(FHeader.FontPage) * WriPageSize + 2;  // behind the count, which says nothing we need
  while (int32_t(names.size()) < WriMaxFonts && at + 2 <= Size()) {
    const uint16_t length = Word(at);
    if (length == 0) break;
    if (length == 0xFFFF) {
      // The mark 0xFFFF sends the table on to the start of the next page, for example from 300 to
      // 384.
      at = (at / WriPageSize + 1) * WriPageSize;
      continue;
    }
    if (at + 2 + length > Size()) break;
    // Family byte, then the name; a name with control bytes is damage, not a face to ask for.
    std::string name;
    // The length counts the family byte too, so a length of 6 leaves at most 5 name characters.
    const int32_t limit = std::min<int32_t>(MaxFontNameLength, length - 1);
    bool usable = true;
    for (int32_t i = 0; i < limit; ++i) {
      const uint8_t c = Byte(at + 3 + i);
      if (c == 0) break;
      if (c < 32) usable = false;
      name += char(c);
    }
    // An unusable name still takes its place, or later names would slip to wrong font numbers.
    names.push_back(usable ? name : std::string());
    at += length + 2;
  }
  return names;
}

bool TWriFile::ReadPicture(int32_t offset, int32_t parEnd, TWriPicture& picture) const {
  const int64_t end = std::min(parEnd, FTextEnd);
  if (offset < WriPageSize || int64_t(offset) + PictureHeaderSize > end) return false;
  // Bits that run past their paragraph are not this paragraph's picture; files of other
  // writers with this header use the picture mark for text.
  const uint32_t size = DWord(offset + 32);
  // The check above keeps the right side at zero or more; 100 bytes up to the end leave room for
  // 60 bytes of bits.
  if (size > end - offset - PictureHeaderSize) return false;
  picture.MappingMode = Word(offset);
  picture.ExtentX = int16_t(Word(offset + 2));
  picture.ExtentY = int16_t(Word(offset + 4));
  picture.Width = Word(offset + 10);
  picture.Height = Word(offset + 12);
  picture.ScaleX = Word(offset + 36);
  picture.ScaleY = Word(offset + 38);
  picture.DataStart = offset + PictureHeaderSize;
  picture.DataSize = int32_t(size);
  return true;
}

TWriPropertyRuns::TWriPropertyRuns(const TWriFile& file, int32_t firstPage, int32_t endPage, const uint8_t* defaults,
                                   int32_t recordSize)
    : FFile(file),
      FPage(firstPage),
      FEndPage(std::min(endPage, file.FilePages())),
      FDefaults(defaults),
      FRecordSize(recordSize),
      FProps(defaults, defaults + recordSize) {
  // Loads the first entry, so End and Props describe a run right after construction.
  Next();
}

bool TWriPropertyRuns::Next() {
  if (FExhausted) return false;
  while (FPage < FEndPage) {
    const int64_t page = int64_t(FPage) * WriPageSize;
    const int32_t count = std::min<int32_t>(FFile.Byte(page + WriPageSize - 1), MaxPageEntries);
    // The entry index counts within one page and restarts with the next; a page whose count is 0
    // is passed over.
    if (FEntry >= count) {
      ++FPage;
      FEntry = 0;
      continue;
    }
    const int64_t entry = page + 4 + 6 * FEntry++;
    FEnd = int32_t(std::min<int64_t>(FFile.DWord(entry), FFile.TextEnd()));
    // Starts from the defaults again, since a short entry would otherwise keep bytes of the
    // previous one.
    std::copy(FDefaults, FDefaults + FRecordSize, FProps.begin());
    const uint16_t offset = FFile.Word(entry + 4);
    // Offsets count from byte 4 of the page; 0xFFFF stands for no property bytes and leaves the
    // defaults.
    const int32_t lengthAt = 4 + offset;
    if (offset != 0xFFFF && lengthAt < PropAreaEnd) {
      // With offset 116 the length byte lies at 120, which leaves 127 - 120 - 1 = 6 bytes in front
      // of the count byte.
      const int32_t length = std::min({int32_t(FFile.Byte(page + lengthAt)), FRecordSize, PropAreaEnd - lengthAt - 1});
      for (int32_t i = 0; i < length; ++i) FProps[size_t(i)] = FFile.Byte(page + lengthAt + 1 + i);
    }
    return true;
  }
  FExhausted = true;
  FEnd = FFile.TextEnd();
  std::copy(FDefaults, FDefaults + FRecordSize, FProps.begin());
  return false;
}

// Ends are exclusive, so a run that ends at position itself is passed too.
void TWriPropertyRuns::CatchUp(int32_t position) {
  while (!FExhausted && FEnd <= position) Next();
}

}  // namespace tessarin
