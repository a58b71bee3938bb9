// The sections of the colours, the language tools, the web and clip-library options, the date
// formats, and the packed blocks kept for other subsystems.
#include <algorithm>
#include <climits>

#include "foundation/CodePages.h"
#include "foundation/CommandLine.h"
#include "foundation/LangTags.h"
#include "foundation/OptionsSections.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"
#include "platform/ISystemFolders.h"

namespace tessarin {

namespace {

constexpr uint32_t SpellAsYouTypeFlag = 128;      // Spellcheck bit 7
constexpr uint32_t ZavuzAvevFlag = 4096;          // Edit bit 12
constexpr uint32_t ZavuzAvevRememberedFlag = 8192;  // Edit bit 13
constexpr uint16_t CompactRtfFlag = 1;            // LoadSave bit 0
constexpr int32_t MaxUserSchemes = 65535;         // bounds a damaged "Count"
// The limit is inclusive. With today as day 20000 the cut-off is 19820, so an entry last used on
// day 19820 is kept and one from 19819 is dropped.
constexpr int32_t WritingDataMaxAgeDays = 180;
// It is appended to the root path as it stands, so it has to end with a backslash.
constexpr const char* OverusedWordsRoot = "OverusedWords\\";

std::filesystem::path ToolsDocumentsFolder() { return GetSpecialFolder(DocumentsFolderKind); }

// Entries of files that are gone are dropped, but outside portable mode only on the program's
// own drive: another drive may just not be mounted now.
bool KeepFileEntry(const std::filesystem::path& file) {
  // With an error code, a path that cannot be examined counts as not found instead of throwing in
  // the middle of a save.
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return true;
  // In portable mode a missing file is dropped whatever drive it was on.
  if (PortableMode()) return false;
  const auto& folders = SystemFolders();
  // Different mount points mean another drive, so the entry stays although the file cannot be seen
  // now.
  return folders.VolumeOf(file).MountPoint != folders.VolumeOf(ProgramFile()).MountPoint;
}

// The sort is stable, so entries whose names differ only in case keep the order in which they were
// collected.
template <typename Entry>
void SortByName(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return CompareTextIgnoringCase(a.Name, b.Name) < 0; });
}

// Control words end at a CR or LF after a backslash, which stands for \par; any other line
// break in RTF means nothing. A stored line cannot hold one, so they all go.
std::string RtfWithoutLineBreaks(const std::string& rtf) {
  // A backslash followed by CR LF, as in "one\" CR LF "two", gives "one\par two". A bare CR LF
  // between the words would just vanish and give "onetwo".
  std::string out;
  out.reserve(rtf.size());
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char ch = rtf[i];
    if (ch == '\\' && i + 1 < rtf.size() && (rtf[i + 1] == '\r' || rtf[i + 1] == '\n')) {
      // The space ends the control word. Without it, letters that follow would be read as part of
      // its name.
      out += "\\par ";
      ++i;
      if (rtf[i] == '\r' && i + 1 < rtf.size() && rtf[i + 1] == '\n') ++i;
    } else if (ch != '\r' && ch != '\n') {
      out.push_back(ch);
    }
  }
  return out;
}

}  // namespace

void LoadColors(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Colors;
  s.OpenSection("ColorScheme");
  o.ColorScheme = TColorScheme();
  o.ColorScheme.LoadFromString(s.ReadString("Colors2", ""));
  o.SmrtClrs = s.ReadBool("SmrtClrs", true);
  const std::string palette = s.ReadString("ColPal", "");
  // "?" is the user's empty palette; a text that cannot be whole colours gives the defaults.
  o.ColPal.clear();
  // A colour takes eight hex digits, so 16 characters are read as two colours, while 12 characters
  // or an empty text give the default palette.
  if (palette != "?")
    o.ColPal = palette.empty() || palette.size() % 8 != 0 ? DefaultPaletteColors() : HexTextToInts(palette);
  // The automatic entry goes in front in all three cases, so a loaded palette has at least one
  // element. SaveColors relies on this when it leaves out element 0.
  o.ColPal.insert(o.ColPal.begin(), ColPalAutoEntry);
  o.MoreCols = s.ReadInteger("MoreCols", 0, 16777215, 0);
  const std::string custom = s.ReadString("ColDlg_CustCols", "");
  // The fill comes first, so a text of any length other than 128 leaves every slot at 0xFFFFFFFF,
  // and so does any slot that the text does not reach.
  o.ColDlg_CustCols.fill(0xFFFFFFFFu);
  if (custom.size() == 128) {
    const auto values = HexTextToInts(custom);
    std::copy_n(values.begin(), std::min(values.size(), o.ColDlg_CustCols.size()), o.ColDlg_CustCols.begin());
  }
  s.OpenSection("ColorScheme\\UsrSchemes2");
  o.UsrSchemes.clear();
  const int32_t count = std::min(s.ReadInteger("Count", 0, INT32_MAX, 0), MaxUserSchemes);
  for (int32_t n = 0; n < count; ++n) {
    const std::string index = std::to_string(n);
    TColorScheme scheme;
    scheme.Name = s.ReadString("Name" + index, "");
    // A nameless entry is skipped but its number is used up. If Name1 is empty, schemes 0 and 2
    // are loaded, and the next save numbers them 0 and 1.
    if (scheme.Name.empty()) continue;
    scheme.LoadFromString(s.ReadString("Data" + index, ""));
    o.UsrSchemes.push_back(std::move(scheme));
  }
}

void SaveColors(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Colors;
  s.OpenSection("ColorScheme");
  s.WriteString("Colors2", o.ColorScheme.SaveToString());
  s.WriteBool("SmrtClrs", o.SmrtClrs);
  // Only the automatic entry is left, so the user's palette is empty. It needs a mark of its own
  // because an empty text already stands for the defaults.
  if (o.ColPal.size() <= 1) {
    s.WriteString("ColPal", "?");
  } else {
    const std::vector<uint32_t> rest(o.ColPal.begin() + 1, o.ColPal.end());
    // A palette equal to the defaults is stored as an empty text, which LoadColors turns back into
    // DefaultPaletteColors().
    s.WriteString("ColPal", rest == DefaultPaletteColors() ? std::string() : IntsToHexText(rest));
  }
  s.WriteInteger("MoreCols", o.MoreCols);
  s.WriteString("ColDlg_CustCols",
                IntsToHexText(std::vector<uint32_t>(o.ColDlg_CustCols.begin(), o.ColDlg_CustCols.end())));
  s.OpenSection("ColorScheme\\UsrSchemes2");
  // LoadColors reads no index at or above this count, so entries left over from a longer list do
  // not come back.
  s.WriteInteger("Count", int32_t(o.UsrSchemes.size()));
  for (size_t n = 0; n < o.UsrSchemes.size(); ++n) {
    const std::string index = std::to_string(n);
    s.WriteString("Name" + index, o.UsrSchemes[n].Name);
    s.WriteString("Data" + index, o.UsrSchemes[n].SaveToString());
  }
}

// This also changes record.Edit.Flags, so the edit options must be in the record before it runs.
// If they were loaded afterwards, they would overwrite the adjustment made at the end.
void LoadSpellcheck(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Spellcheck");
  // Bit 5 is switched on whatever was stored. The default of 496 is bits 4 to 8, so it includes
  // the as-you-type bit tested below.
  record.Spellcheck.Flags2 = uint16_t(s.ReadInteger("Flags2", 0, 65535, 496) | 32);
  // Word completion works from the spellchecker's findings, so it rests while spelling is not
  // checked as the user types; bit 13 remembers that it was on.
  if (!(record.Spellcheck.Flags2 & SpellAsYouTypeFlag) && (record.Edit.Flags & ZavuzAvevFlag)) {
    // Edit flags of 4096 come out as 8192. The other bits keep their values.
    record.Edit.Flags |= ZavuzAvevRememberedFlag;
    record.Edit.Flags &= ~ZavuzAvevFlag;
  }
}

void SaveSpellcheck(const TOptions& record, TSettingsIO& io) {
  io.Store.OpenSection("Spellcheck");
  io.Store.WriteInteger("Flags2", record.Spellcheck.Flags2);
}

void LoadAutocorrect(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Autocorrect");
  record.Autocorrect.Flags = uint16_t(ReadFlagSet(s, "Flags", 7167));
  record.Autocorrect.FileExts = ReadLines(s, "FileExts", DefaultFileExts());
  // The stored order is not relied on; the list is put into the case-blind order of
  // CompareWordsIgnoringCase after each load.
  SortWordLines(record.Autocorrect.FileExts);
}

void SaveAutocorrect(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Autocorrect");
  s.WriteInteger("Flags", record.Autocorrect.Flags);
  WriteLines(s, "FileExts", record.Autocorrect.FileExts);
  // The manager writes its own settings to the same store. When there is none, just the two values
  // above are written.
  if (auto* manager = io.Parts.AutocorrectManager) manager->SaveSettings(s);
}

void LoadSaveAsWeb(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.SaveAsWeb;
  s.OpenSection("SaveAsWeb");
  o.KWrds = s.ReadString("KWrds", "");
  o.Author = s.ReadString("Author", GetWindowsUserName());
  o.SepFldr = s.ReadBool("SepFldr", true);
  // The whole 32-bit range is allowed, so no stored number is out of bounds, and INT32_MIN stands
  // in when there is no value.
  o.BkClr = s.ReadInteger("BkClr", INT32_MIN, INT32_MAX, INT32_MIN);
  o.BkImg = ReadStoredPath(s, "BkImg", {});
}

void SaveSaveAsWeb(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.SaveAsWeb;
  s.OpenSection("SaveAsWeb");
  s.WriteString("KWrds", o.KWrds);
  s.WriteString("Author", o.Author);
  s.WriteBool("SepFldr", o.SepFldr);
  s.WriteInteger("BkClr", o.BkClr);
  WriteStoredPath(s, "BkImg", o.BkImg);
}

void LoadClipLib(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.ClipLib;
  // The folder is worked out afresh on each load. It is neither read from the store nor written by
  // SaveClipLib.
  o.ClipLibraryFolder = ToolsDocumentsFolder() / "Clip Library";
  s.OpenSection("ClipLib");
  o.Flags = uint8_t(ReadFlagSet(s, "Flags", 3));
  o.RecentClip = ReadStoredPath(s, "RecentClip", {});
  o.AddTextClip_RecentFolder = s.ReadString("AddTextClip_RecentFolder", "");
  o.AddGraphicClip_RecentFolder = s.ReadString("AddGraphicClip_RecentFolder", "Images");
}

void SaveClipLib(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.ClipLib;
  s.OpenSection("ClipLib");
  s.WriteInteger("Flags", o.Flags);
  WriteStoredPath(s, "RecentClip", o.RecentClip);
  s.WriteString("AddTextClip_RecentFolder", o.AddTextClip_RecentFolder);
  s.WriteString("AddGraphicClip_RecentFolder", o.AddGraphicClip_RecentFolder);
}

void LoadDateTime(TOptions& record, TSettingsIO& io) {
  record.DateTimeFormats.SetUserLanguage(GetUserDefaultLangId());
  record.DateTimeFormats.LoadFromStorage(io.Store);
}

void SaveDateTime(const TOptions& record, TSettingsIO& io) { record.DateTimeFormats.SaveToStorage(io.Store); }

// A loaded gallery is written out as RTF. Otherwise the text in the holder's own store is carried
// over if copyFromOwnStore asks for it, and failing that the target is left alone.
void SaveListGallery(TSettingsIO& io, bool copyFromOwnStore) {
  if (auto* gallery = io.Parts.ListGallery; gallery && gallery->IsLoaded()) {
    std::string rtf;
    if (OptionsExist()) {
      // The gallery's writer reads the option; it is set only for the length of the writing.
      auto& flags = Options().LoadSave.Flags;
      const uint16_t saved = flags;
      flags |= CompactRtfFlag;
      try {
        rtf = gallery->WriteRtf();
      } catch (...) {
        // Without this an exception from the writer would leave the compact flag on in the live
        // options.
        flags = saved;
        throw;
      }
      flags = saved;
    } else {
      rtf = gallery->WriteRtf();
    }
    io.Store.WriteLongString("ListGallery", RtfWithoutLineBreaks(rtf));
    return;
  }
  if (!copyFromOwnStore) return;
  TSettingsStorage& own = io.Holder.GetStorage();
  // When saving to the holder's own store, the text is already in place.
  if (&own == &io.Store) return;
  // A text of one NUL character serves as the default, which tells a missing value from a stored
  // empty one: the empty one is copied, the missing one is not.
  const std::string missing(1, '\0');
  const std::string text = own.ReadLongString("ListGallery", missing);
  if (text != missing) io.Store.WriteLongString("ListGallery", text);
}

void LoadOverusedWords(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.OverusedWords;
  s.OpenSection("OverusedWords");
  o.Flags = uint8_t(ReadFlagSet(s, "Flags", 91));
  // INT32_MIN lies outside the allowed range and so marks that no position is known.
  // SaveOverusedWords then writes no coordinates.
  o.x = s.ReadInteger("x", 0, INT32_MAX, INT32_MIN);
  o.y = s.ReadInteger("y", 0, INT32_MAX, INT32_MIN);
  o.MinDistance = s.ReadInteger("MinDistance", 1, 500, 15);
  o.SentSize = s.ReadInteger("SentSize", 2, 500, 25);
  const std::string root = s.RootPath();
  s.SetRootPath(root + OverusedWordsRoot);
  // The block stays packed here; TOverusedWordsLangList::Get unpacks it when a language is first
  // asked for.
  o.LangCustomData = s.ReadBinary("LangCustomData");
  // The root is shared by everything that uses this store, so it must be put back before the next
  // section is opened.
  s.SetRootPath(root);
  // Objects left from an earlier load would take precedence over the block just read when
  // SaveOverusedWords chooses what to write.
  o.OverusedWordsLangs.Clear();
}

void SaveOverusedWords(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.OverusedWords;
  s.OpenSection("OverusedWords");
  s.WriteInteger("Flags", o.Flags);
  // A window on screen knows its position better than the record, which holds the one read at
  // loading.
  if (auto* window = io.Parts.OverusedWordsWindow; window && window->Shown()) {
    s.WriteInteger("x", window->Left());
    s.WriteInteger("y", window->Top());
  } else if (o.x != INT32_MIN) {
    s.WriteInteger("x", o.x);
    s.WriteInteger("y", o.y);
  }
  s.WriteInteger("MinDistance", o.MinDistance);
  s.WriteInteger("SentSize", o.SentSize);
  // Until a language object was asked for, the block is written back as it was read; once it
  // was unpacked, the objects are the truth.
  const auto block = o.OverusedWordsLangs.Items().empty() ? o.LangCustomData : o.OverusedWordsLangs.Pack();
  const std::string root = s.RootPath();
  s.SetRootPath(root + OverusedWordsRoot);
  s.WriteBinary("LangCustomData", block);
  s.SetRootPath(root);
}

void LoadWritingData(TSettingsIO& io) {
  auto entries = DecodeWritingData(io.Store.ReadBinary("WritingData"));
  // Names are stored in encoded form and turned into real paths before the dispatcher gets them.
  // SaveWritingData does the reverse.
  for (auto& entry : entries) entry.Name = DecodeStoredPath(entry.Name).string();
  if (auto* dispatcher = io.Parts.Dispatcher) dispatcher->SetWritingData(std::move(entries));
}

void SaveWritingData(TSettingsIO& io) {
  auto* dispatcher = io.Parts.Dispatcher;
  // Without a dispatcher nothing is written, so a block already in the store is not replaced by an
  // empty one.
  if (!dispatcher) return;
  const int32_t today = TodayDayNumber();
  std::vector<TWritingDataEntry> kept;
  // The loop works on copies, so encoding a name does not touch the dispatcher's own entries.
  for (auto entry : dispatcher->WritingData()) {
    // The file check needs the real path and must come before the encoding. Testing the age first
    // spares a disk access for entries that are too old anyway.
    if (entry.LastDay < today - WritingDataMaxAgeDays || !KeepFileEntry(entry.Name)) continue;
    entry.Name = EncodeStoredPath(entry.Name);
    kept.push_back(std::move(entry));
  }
  // Sorting follows the encoding, so the order is that of the names as stored.
  SortByName(kept);
  io.Store.WriteBinary("WritingData", EncodeWritingData(kept));
}

void LoadEbookMeta(TSettingsIO& io) {
  auto entries = DecodeEbookMeta(io.Store.ReadBinary("EbookMeta"));
  for (auto& entry : entries) entry.Name = DecodeStoredPath(entry.Name).string();
  if (auto* store = io.Parts.EbookMeta) store->SetEbookMeta(std::move(entries));
}

void SaveEbookMeta(TSettingsIO& io) {
  auto* store = io.Parts.EbookMeta;
  // As with the writing data, a missing owner leaves the stored block as it is.
  if (!store) return;
  std::vector<TEbookMetaEntry> kept;
  for (auto entry : store->EbookMeta()) {
    // These entries have no age limit; only a file that is gone removes one.
    if (!KeepFileEntry(entry.Name)) continue;
    entry.Name = EncodeStoredPath(entry.Name);
    kept.push_back(std::move(entry));
  }
  SortByName(kept);
  io.Store.WriteBinary("EbookMeta", EncodeEbookMeta(kept));
}

}  // namespace tessarin
