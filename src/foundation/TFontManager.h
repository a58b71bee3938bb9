// TFontManager.h — the font table that gives every font name a number, the installed
// families it is linked to, and the cache of shared fonts that measure text.
#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/OptionsServices.h"
#include "foundation/TSharedFont.h"
#include "platform/IFontSystem.h"

namespace tessarin {

class ITextMeasurer;
class TFontManager;

// One installed family.
struct TFontFamily {
  std::string Name;
  int32_t Charset = CharsetAnsi;  // of the family's first enumeration entry
  int32_t PitchAndFamily = 0;
  bool Referenced = false;  // some font-table entry points to this family
};

// One entry of the font table; its index is the font number kept in character formats.
// Entries of one face that differ only by character set share a FaceId.
struct TRegFont {
  bool Available = false;  // the name matches an installed family
  int32_t FamilyIndex = -1;
  int32_t FaceId = 0;
  std::string Name;  // as the document or caller gave it
  int32_t Charset = CharsetAnsi;
  int32_t LogCharset = CharsetAnsi;  // the set the font is asked for with
  // The codes the face covers; made by the font fallback of typing when it first needs them.
  std::unique_ptr<std::vector<int32_t>> CoveredCodes;

  // Everything but the covered codes, which belong to the entry's own character set.
  void Assign(const TRegFont& source);
  // The name of its family when it is installed, else its own name.
  std::string GetFaceName(const TFontManager& fonts) const;
};

// What checking a typed font name may ask the user.
class IFontNameMessages {
public:
  virtual ~IFontNameMessages() = default;
  // An information box with an OK button.
  virtual void ShowInformation(const std::string& text) = 0;
  // Optional message `index` (a Yes/No question the user may switch off); true for Yes.
  virtual bool ConfirmOptional(int32_t index, const std::string& text) = 0;
};

// What a change of the installed fonts asks of the windows.
class IFontChangeClients {
public:
  virtual ~IFontChangeClients() = default;
  // Lays every open document out again with the new fonts.
  virtual void ReformatAllDocs() = 0;
  // Refreshes the font list of the Insert Symbol window when that window exists.
  virtual void UpdateSymbolFontList() = 0;
};

struct TFontNameItem {
  std::string Name;
  int32_t FamilyIndex = -1;
};

// The built-in substitution pairs for names that are not installed; they chain and cycle
// ("Arial" -> "Helvetica" -> "Arial").
struct TFontSubstitution {
  std::string_view Name;
  std::string_view Substitute;
};
std::span<const TFontSubstitution> BuiltInFontSubstitutions();

// The one font manager. The table only grows, so an index stays valid for the life of the
// process; families, and the links of entries to them, are rebuilt when the fonts change.
class TFontManager final : public IFontHistory {
public:
  // In portable mode the fonts found in portableFontFolder and its sub-folders are made usable
  // for the process first (an empty path: not portable).
  explicit TFontManager(IFontSystem& system, const std::filesystem::path& portableFontFolder = {});
  TFontManager(const TFontManager&) = delete;
  TFontManager& operator=(const TFontManager&) = delete;
  ~TFontManager() override;

  int32_t FontCount() const { return int32_t(FFonts.size()); }
  // Throws std::out_of_range for an index the table does not have.
  const TRegFont& Font(int32_t index) const { return *FFonts.at(size_t(index)); }
  TRegFont& Font(int32_t index) { return *FFonts.at(size_t(index)); }
  int32_t FamilyCount() const { return int32_t(FFamilies.size()); }
  const TFontFamily& Family(int32_t index) const { return *FFamilies.at(size_t(index)); }

  int32_t ArialIndex() const { return FArialIndex; }
  int32_t TimesIndex() const { return FTimesIndex; }
  int32_t SymbolIndex() const { return FSymbolIndex; }
  const std::vector<std::filesystem::path>& PrivateFontFiles() const { return FPrivateFontFiles; }

  // The user's favourite fonts, kept sorted; the settings cycle loads and saves them.
  std::vector<std::string> FontHistory() const override { return FFavoriteFonts; }
  void SetFontHistory(std::vector<std::string> fonts) override;

  void LoadFamilies();
  void MapRegFonts();
  void RegisterInstalledFonts();

  // Font boxes: the installed favourites in their order, then, unless the user chose to see
  // only those, every other family in sorted order.
  std::vector<TFontNameItem> GetFontNames() const;
  // The face to use for a name that is not installed: followed through the built-in pairs to
  // an installed family; else (unless noFallback) the face the system gave last time, or the
  // name itself. Empty when nothing is found.
  std::string GetSubstitute(std::string_view name, bool noFallback) const;
  // The face name the system is asked for to draw an entry: its family, or for a name that is
  // not installed its substitute, cut to the longest face name.
  std::string RequestFaceName(const TRegFont& entry) const;
  // The entry for a name and character set, made when there is none. Charset may be UndefValue
  // for "any". allowRetry links a name that is an installed family plus one more word to that
  // family.
  int32_t GetFontIndex(std::string_view name, int32_t charset, bool allowRetry);
  int32_t IndexOfFamily(std::string_view name) const;
  int32_t IndexOfFontName(std::string_view name) const;
  // Validates a name typed into a font box; fontIndex UndefValue stands for a selection of mixed
  // fonts. False when the user must correct the name.
  bool CheckFontName(int32_t& fontIndex, std::string_view name, IFontNameMessages& messages);
  // The entry of a face for another character set; -1 for a face id no entry has.
  int32_t GetFontIndexForCharset(int32_t faceId, int32_t charset);
  // Whether the face the entry is drawn with shows the character. The entry's covered codes are
  // read from that face's character map the first time they are needed and kept with the entry.
  bool CoversChar(int32_t index, int32_t code);
  // After the system's fonts changed. Every index stays; entries of removed fonts become
  // unavailable, and every shared font and kerning table is made again when next asked for.
  void FontsChanged(IFontChangeClients& clients);

  // Makes the shared font of a format at a device height current, and selects it for dc when
  // select is set. The font stays owned by the cache.
  TSharedFont& SelectFont(const TCharFormat& format, int32_t deviceHeight, bool isPreview, bool select,
                          ITextMeasurer& dc);
  void SortFontCache();
  TSharedFont* CurrentFont() const { return FCurrentFont; }
  ITextMeasurer* CurrentFontDC() const { return FCurrentFontDC; }
  int32_t FontCacheCount() const { return int32_t(FFontCache.size()); }
  const TSharedFont& CachedFont(int32_t index) const { return *FFontCache.at(size_t(index)); }

  // The manager's own pairs: a face that was asked for and the face the system gave.
  const std::vector<std::pair<std::string, std::string>>& OwnSubstitutes() const { return FOwnSubsts; }
  void AddOwnSubstitute(const std::string& name, const std::string& face);

private:
  int32_t FindFamilyIndex(std::string_view name, bool allowRetry) const;
  int32_t AppendEntry(std::string_view name, int32_t familyIndex, int32_t faceId, int32_t charset);
  void LinkEntry(TRegFont& entry, int32_t familyIndex);
  bool IsSymbolFamily(int32_t familyIndex) const;
  // The indexes below make every question about the table cost what its answer costs, not
  // the table's size: files may register thousands of names, and the table lasts as long as
  // the process.
  void IndexEntry(int32_t index);
  void RebuildFamilyIndex();
  const std::vector<int32_t>& EntriesNamed(std::string_view name) const;

  IFontSystem& FSystem;
  std::vector<std::filesystem::path> FPrivateFontFiles;
  std::vector<std::unique_ptr<TSharedFont>> FFontCache;  // newest first until sorted
  std::vector<std::pair<std::string, std::string>> FOwnSubsts;
  int32_t FNextFaceId = 0;
  int32_t FArialIndex = -1;
  int32_t FTimesIndex = -1;
  int32_t FSymbolIndex = -1;
  std::vector<std::string> FFavoriteFonts;
  std::vector<std::unique_ptr<TFontFamily>> FFamilies;  // sorted by name without regard to case
  std::vector<std::unique_ptr<TRegFont>> FFonts;
  std::unordered_map<std::string, std::vector<int32_t>> FNameIndex;  // folded name -> entries, ascending
  std::unordered_map<int32_t, std::vector<int32_t>> FFaceIndex;      // face id -> entries, ascending
  std::vector<std::vector<int32_t>> FFamilyEntries;                  // family -> linked entries, ascending
  TSharedFont* FCurrentFont = nullptr;
  ITextMeasurer* FCurrentFontDC = nullptr;
};

// Values 2 to 6 (bold, italic, strike, double strike, underline kind) are equal.
bool SameFontStyleValues(const TCharFormat& a, const TCharFormat& b);
// The key of shared fonts and kerning tables: font, device height, style values and scale.
bool SameFontDesc(const TCharFormat& fontFormat, const TCharFormat& format, int32_t fontHeight, int32_t height);

// The program's one font manager, made by the start-up after the default character set is
// known. Creating it sets the fonts of the default character formats and answers the document
// model's questions about the font table until it is freed.
TFontManager& FontManager();
bool FontManagerExists();
TFontManager& CreateFontManager(IFontSystem& system, const std::filesystem::path& portableFontFolder = {});
void FreeFontManager();

}  // namespace tessarin
