// IFontSystem.h — the installed fonts as the font manager and the font data helpers see them:
// the families with the character sets they serve, the tables inside a face, the font files.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ITextMeasurer.h"

namespace tessarin {

// Character sets, numbered as documents and settings store them.
constexpr int32_t CharsetAnsi = 0;
constexpr int32_t CharsetDefault = 1;  // "whatever the face offers"
constexpr int32_t CharsetSymbol = 2;
constexpr int32_t CharsetShiftJis = 128;
constexpr int32_t CharsetHangeul = 129;
constexpr int32_t CharsetGb2312 = 134;
constexpr int32_t CharsetBig5 = 136;
constexpr int32_t CharsetGreek = 161;
constexpr int32_t CharsetTurkish = 162;
constexpr int32_t CharsetVietnamese = 163;
constexpr int32_t CharsetHebrew = 177;
constexpr int32_t CharsetArabic = 178;
constexpr int32_t CharsetBaltic = 186;
constexpr int32_t CharsetRussian = 204;
constexpr int32_t CharsetThai = 222;
constexpr int32_t CharsetEastEurope = 238;
constexpr int32_t CharsetOem = 255;

// The code page whose bytes stand for 0xF000 + byte in a symbol face's character map.
constexpr int32_t SymbolCodePage = 42;

// The pitch-and-family byte of a face's text metrics.
constexpr int32_t PitchVariable = 1;  // set for proportional faces, clear for fixed pitch
constexpr int32_t PitchVector = 2;    // an outline face that scales to any size
constexpr int32_t PitchTrueType = 4;
constexpr int32_t FamilyModern = 0x30;  // fixed-pitch faces

// One enumeration entry: a family in one of the character sets it serves. Names are 8-bit text
// in Latin-1; a character outside it becomes '?'.
struct TFontFaceInfo {
  std::string Name;
  int32_t Charset = CharsetAnsi;
  int32_t PitchAndFamily = 0;
  friend bool operator==(const TFontFaceInfo&, const TFontFaceInfo&) = default;
};

class IFontSystem {
public:
  virtual ~IFontSystem() = default;
  // Every installed family once per character set it serves; the entries of a family follow
  // each other, its main set first. Families come in the order of their names.
  virtual std::vector<TFontFaceInfo> EnumerateFaces() = 0;
  // The table with the tag (see FontTag) of the face a request is drawn with, as the font
  // stores it; empty when the face has no such table.
  virtual std::string FontTable(const TFontRequest& font, uint32_t tag) = 0;
  // The TrueType, OpenType and collection files of the installed fonts.
  virtual std::vector<std::filesystem::path> InstalledFontFiles() = 0;
  // Makes the fonts of a file usable by this process until it is removed; false when the file
  // holds no usable font.
  virtual bool AddFontFile(const std::filesystem::path& file) = 0;
  virtual void RemoveFontFile(const std::filesystem::path& file) = 0;
  // Forgets what it knew of the installed fonts, after the system's fonts changed.
  virtual void Refresh() = 0;
};

// The system's installed fonts, made on first use by the platform library. Fonts need a GUI
// session: when the program has none yet (a benchmark, a tool) an off-screen one is started.
IFontSystem& SystemFonts();

// Installed fonts for tests: the faces, tables and files set here, nothing else. Table keys
// are the face names as requests give them, compared without regard to case.
class TFakeFontSystem final : public IFontSystem {
public:
  std::vector<TFontFaceInfo> Faces;
  std::vector<std::filesystem::path> Files;
  std::vector<std::filesystem::path> AddedFiles;
  int32_t RefreshCount = 0;

  void SetTable(const std::string& face, uint32_t tag, std::string data);

  std::vector<TFontFaceInfo> EnumerateFaces() override { return Faces; }
  std::string FontTable(const TFontRequest& font, uint32_t tag) override;
  std::vector<std::filesystem::path> InstalledFontFiles() override { return Files; }
  bool AddFontFile(const std::filesystem::path& file) override;
  void RemoveFontFile(const std::filesystem::path& file) override;
  void Refresh() override { ++RefreshCount; }

private:
  std::map<std::pair<std::string, uint32_t>, std::string> FTables;
};

}  // namespace tessarin
