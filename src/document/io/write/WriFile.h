// WriFile.h — a Write file as pages of 128 bytes: its header, the runs of its character and
// paragraph property pages, its font-name table and the pictures that stand in its text.
// Every count, offset and length the file gives is checked against the page and the file that
// hold it, so a damaged file reads as far as it can and never outside its bytes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

constexpr int32_t WriPageSize = 128;
// Page numbers are 16-bit, so nothing a file can point at lies beyond this many pages; longer
// files are read only that far.
constexpr int32_t WriMaxPages = 65536;
// Font numbers have nine bits.
constexpr int32_t WriMaxFonts = 512;
constexpr int32_t WriCharPropSize = 6;
constexpr int32_t WriParPropSize = 78;

using TWriCharProps = std::array<uint8_t, WriCharPropSize>;
using TWriParProps = std::array<uint8_t, WriParPropSize>;

const TWriCharProps& WriDefaultCharProps();
const TWriParProps& WriDefaultParProps();

// The header, as the file gives it.
struct TWriHeader {
  uint16_t Ident = 0;
  uint32_t TextEnd = 0;   // file offset just behind the last text byte
  uint16_t ParPage = 0;   // first paragraph-property page
  uint16_t FontPage = 0;  // font-name table
  uint16_t PageCount = 0; // 0 in files of older writers
};

// The picture header at the first text byte of a picture paragraph.
struct TWriPicture {
  int32_t MappingMode = 0;
  int32_t ExtentX = 0;
  int32_t ExtentY = 0;
  int32_t Width = 0;   // twips
  int32_t Height = 0;
  int32_t ScaleX = 0;  // thousandths
  int32_t ScaleY = 0;
  int32_t DataStart = 0;  // file offset of the metafile bits
  int32_t DataSize = 0;
};

class TWriFile {
public:
  // Keeps at most WriMaxPages pages of the data. Throws TReaderError for data shorter than
  // the header page.
  explicit TWriFile(std::vector<uint8_t> data);

  const TWriHeader& Header() const { return FHeader; }
  const uint8_t* Data() const { return FData.data(); }
  int32_t Size() const { return int32_t(FData.size()); }
  // Whole pages the data holds.
  int32_t FilePages() const { return Size() / WriPageSize; }
  // The header's page count, or the pages the file holds when it gives none or more than that.
  int32_t PageCount() const;
  // The end of the text, kept between the header page and the end of the data.
  int32_t TextEnd() const { return FTextEnd; }
  // The first character-property page follows the text.
  int32_t CharPage() const { return (FTextEnd + WriPageSize - 1) / WriPageSize; }

  // 0 for any byte outside the data.
  uint8_t Byte(int64_t offset) const;
  uint16_t Word(int64_t offset) const;
  uint32_t DWord(int64_t offset) const;

  // Font names by font number; an entry that holds no usable name is empty. Empty when the
  // font page lies at or beyond the page count.
  std::vector<std::string> FontNames() const;
  // The picture whose header starts at offset, within a paragraph that ends at parEnd; false
  // when the header or the bits it announces do not fit in the paragraph.
  bool ReadPicture(int32_t offset, int32_t parEnd, TWriPicture& picture) const;

private:
  std::vector<uint8_t> FData;
  TWriHeader FHeader;
  int32_t FTextEnd = WriPageSize;
};

// The entries of the character or of the paragraph property pages in file order. When the
// pages hold no further entry, the current run reaches to the end of the text with the default
// properties, so a reader walking the text always finds a run that ends beyond its position.
class TWriPropertyRuns {
public:
  // Pages from firstPage up to, not including, endPage, within the file.
  TWriPropertyRuns(const TWriFile& file, int32_t firstPage, int32_t endPage, const uint8_t* defaults,
                   int32_t recordSize);
  TWriPropertyRuns(const TWriPropertyRuns&) = delete;
  TWriPropertyRuns& operator=(const TWriPropertyRuns&) = delete;

  // Reads entries until the current run ends beyond position or no entry is left.
  void CatchUp(int32_t position);
  // Reads the next entry; false when none is left.
  bool Next();
  // Exclusive, never beyond the end of the text.
  int32_t End() const { return FEnd; }
  bool Exhausted() const { return FExhausted; }
  // The record of the current entry: the defaults with the entry's bytes over them.
  const uint8_t* Props() const { return FProps.data(); }

private:
  const TWriFile& FFile;
  int32_t FPage;
  int32_t FEndPage;
  int32_t FEntry = 0;  // the next entry's index within FPage
  const uint8_t* FDefaults;
  int32_t FRecordSize;
  std::vector<uint8_t> FProps;
  int32_t FEnd = 0;
  bool FExhausted = false;
};

}  // namespace tessarin
