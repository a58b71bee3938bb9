// OptionsSections.h — the readers and writers of the settings sections, one pair per section,
// which the options holder calls in its load and save order; and the value rules they share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/OptionsServices.h"
#include "foundation/TOptions.h"

namespace tessarin {

class TOptionsHolder;
class TSettingsStorage;

// What a section reader or writer works with besides the record.
struct TSettingsIO {
  TOptionsHolder& Holder;
  TSettingsStorage& Store;
  const ISettingsEnvironment& Environment;
  const TSettingsParticipants& Parts;
};

// DateToDayNumber of the local date today.
int32_t TodayDayNumber();

// Flag sets are read with the full range; INT32_MIN, stored or missing, stands for the
// section's default set.
uint32_t ReadFlagSet(TSettingsStorage& store, const std::string& name, uint32_t defaultSet);
// A path kept in stored-path form; an empty or missing value gives the default.
std::filesystem::path ReadStoredPath(TSettingsStorage& store, const std::string& name,
                                     const std::filesystem::path& defaultPath);
// The empty path is written as the empty text.
void WriteStoredPath(TSettingsStorage& store, const std::string& name, const std::filesystem::path& path);
// Multi-line texts with "||" in place of each CR LF.
std::vector<std::string> ReadLines(TSettingsStorage& store, const std::string& name,
                                   const std::vector<std::string>& defaultLines);
void WriteLines(TSettingsStorage& store, const std::string& name, const std::vector<std::string>& lines);

// Document formats by name ("RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"), compared with
// their case; a name that matches none, and the formats that cannot be saved (ODT, WRI), give 0.
int32_t DocFormatFromName(std::string_view name);
std::string DocFormatSettingName(int32_t format);

// Hexadecimal texts of the settings: two digits per byte, high digit first; decoding stops at
// the first pair that is not two digits.
std::vector<uint8_t> HexTextToBytes(std::string_view text);
std::string BytesToHexText(const uint8_t* data, size_t size);
// 32-bit values as 8 digits each, the low byte first; only whole groups of 8 digits count.
std::vector<uint32_t> HexTextToInts(std::string_view text);
std::string IntsToHexText(const std::vector<uint32_t>& values);

// Control Board pages are kept by a code: page indexes 0..9 have the codes 0, 1, 7, 2, 3, 4,
// 9, 8, 5, 6. 255 for an unknown code.
uint8_t ControlBoardPageOfCode(int32_t code);
int32_t ControlBoardCodeOfPage(uint8_t page);

// Sections of "Internal" and the window sections.
void LoadInternal(TOptions& record, TSettingsIO& io);
void SaveInternal(const TOptions& record, TSettingsIO& io);
void LoadTOC(TOptions& record, TSettingsIO& io);
void SaveTOC(const TOptions& record, TSettingsIO& io);
void LoadEnvelopes(TOptions& record, TSettingsIO& io);
void SaveEnvelopes(const TOptions& record, TSettingsIO& io);
void LoadMainWindow(TSettingsIO& io);
void SaveMainWindow(TSettingsIO& io);
void LoadFindReplace(TSettingsIO& io);
void SaveFindReplace(TSettingsIO& io);
void LoadNewDocParams(TOptions& record, TSettingsIO& io);
void SaveNewDocParams(const TOptions& record, TSettingsIO& io);
void LoadPreview(TSettingsIO& io);
void SavePreview(TSettingsIO& io);
void LoadFontHistoryAndFavorites(TSettingsIO& io);
void SaveFontHistoryAndFavorites(TSettingsIO& io);
void SaveHotKeys(TSettingsIO& io);

// The sections of the document options.
void LoadGeneral(TOptions& record, TSettingsIO& io);
void SaveGeneral(const TOptions& record, TSettingsIO& io);
void LoadDefDocTemplates(TOptions& record, TSettingsIO& io);
void SaveDefDocTemplates(const TOptions& record, TSettingsIO& io);
void LoadRecentLists(TSettingsIO& io);
void SaveRecentLists(TSettingsIO& io);
void LoadView(TOptions& record, TSettingsIO& io);
void SaveView(const TOptions& record, TSettingsIO& io);
void LoadEdit(TOptions& record, TSettingsIO& io);
void SaveEdit(const TOptions& record, TSettingsIO& io);
void LoadLoadSave(TOptions& record, TSettingsIO& io);
void SaveLoadSave(const TOptions& record, TSettingsIO& io);
void LoadPrint(TOptions& record, TSettingsIO& io);
void SavePrint(const TOptions& record, TSettingsIO& io);
void LoadPageNum(TOptions& record, TSettingsIO& io);
void SavePageNum(const TOptions& record, TSettingsIO& io);

// Colours, language tools, web and clip library, date formats and the packed blocks.
void LoadColors(TOptions& record, TSettingsIO& io);
void SaveColors(const TOptions& record, TSettingsIO& io);
void LoadSpellcheck(TOptions& record, TSettingsIO& io);
void SaveSpellcheck(const TOptions& record, TSettingsIO& io);
void LoadAutocorrect(TOptions& record, TSettingsIO& io);
void SaveAutocorrect(const TOptions& record, TSettingsIO& io);
void LoadSaveAsWeb(TOptions& record, TSettingsIO& io);
void SaveSaveAsWeb(const TOptions& record, TSettingsIO& io);
void LoadClipLib(TOptions& record, TSettingsIO& io);
void SaveClipLib(const TOptions& record, TSettingsIO& io);
void LoadDateTime(TOptions& record, TSettingsIO& io);
void SaveDateTime(const TOptions& record, TSettingsIO& io);
void SaveListGallery(TSettingsIO& io, bool copyFromOwnStore);
void LoadOverusedWords(TOptions& record, TSettingsIO& io);
void SaveOverusedWords(const TOptions& record, TSettingsIO& io);
void LoadWritingData(TSettingsIO& io);
void SaveWritingData(TSettingsIO& io);
void LoadEbookMeta(TSettingsIO& io);
void SaveEbookMeta(TSettingsIO& io);

}  // namespace tessarin
