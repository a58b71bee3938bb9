// FontData.h — what the fonts offer, read below the font manager: the font request of a
// character format, the characters a face covers (its 'cmap'), the family names and styles of
// the installed font files (their 'name' and 'head'), and the Unicode range of a character.
#pragma once
#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ITextMeasurer.h"

namespace tessarin {

class IFontSystem;
class TFontManager;
struct TCharFormat;

// TrueType data is big-endian.
constexpr uint16_t SwapWord(uint16_t value) { return uint16_t(value << 8 | value >> 8); }
constexpr uint32_t SwapDWord(uint32_t value) {
  return value << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
}

constexpr bool IsPrivateUseChar(int32_t code) { return code >= 0xE000 && code <= 0xF8FF; }

// Index of the row of UnicodeRanges that holds the code; UndefValue when none does.
int32_t FindUnicodeRange(int32_t code);

// Face names are cut to this length, as the system's font description holds them.
constexpr size_t MaxFaceNameLength = 31;

// The font a format is drawn with; value 1 of the format must already be a device height.
// The face is the entry's family when it is installed, otherwise its substitute.
TFontRequest CharFormatToLogFont(const TCharFormat& format, const TFontManager& fonts);

// Copies length bytes of the 'cmap' table from offset; false when they lie outside it.
bool ReadCmapData(std::string_view cmap, uint32_t offset, void* buffer, uint32_t length);
// The printable character codes a 'cmap' covers, ascending, from its first Microsoft subtable
// (symbol or Unicode) when that has format 4. Answers whether such a subtable was read; without
// one the codes are 32 to 255. Control codes, 128 to 160 and the soft hyphen are never listed.
bool GetFontCharCodes(std::string_view cmap, std::vector<int32_t>& codes);
bool GetFontCharCodes(IFontSystem& fonts, const TFontRequest& font, std::vector<int32_t>& codes);

// Font styles of files: bit 0 bold, bit 1 italic.
constexpr int32_t FontStyleRegular = 0;
constexpr int32_t FontStyleBold = 1;
constexpr int32_t FontStyleItalic = 2;
constexpr int32_t FontStyleBoldItalic = 3;

struct TFontFileEntry {
  std::filesystem::path File;
  int32_t Style = FontStyleRegular;
  friend bool operator==(const TFontFileEntry&, const TFontFileEntry&) = default;
};

struct TFontFamilyName {
  std::string Name;
  int32_t FileIndex = 0;  // into the file list
};

// The families of the installed font files, sorted by name without regard to case. Every
// family offers all four styles: a style no file has points at a new entry that repeats the
// file of the family's lowest style with the missing style. Files that cannot be read are
// skipped.
void GetInstalledFontFiles(IFontSystem& fonts, std::vector<TFontFamilyName>& names,
                           std::vector<TFontFileEntry>& files);
// Reads the table records that follow an offset table of tableCount records at the stream's
// position and adds the font's family names, each with a new file entry of its style.
void ReadFontFamilyNames(std::istream& file, uint16_t tableCount, const std::filesystem::path& fileName,
                         std::vector<TFontFamilyName>& names, std::vector<TFontFileEntry>& files);

}  // namespace tessarin
