// The value rules shared by the section readers and writers, and the sections of "Internal",
// the windows, print preview and the lists of the font and hot-key managers.
#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <ctime>

#include "foundation/CommandLine.h"
#include "foundation/IsoDateTime.h"
#include "foundation/OptionsSections.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "foundation/StringUtils.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

// Moves the "Internal" settings, window placement, find history, preview and the font and symbol
// lists between the settings store and the live objects, on top of small converters for paths,
// line lists, hex text and codes. A loader reads values with a range and a default and puts them
// in the options record, the holder or an attached object; its saver has to use the same names, or
// the next load gets the default. The open section and the root path are state of the shared
// store, so a section is opened before its first value is touched. An object that is not attached
// is skipped.
constexpr std::array<std::string_view, DocFormatCount> DocFormatNames = {"RTF", "DOC", "DOCX", "ODT",
                                                                        "COD", "WRI", "TXT"};
// Indexed by page, holding the stored code. The ten codes are a permutation of 0 to 9, so the
// lookup works both ways without ambiguity: page 2 is stored as 7, and 7 leads back to page 2.
// Changing an entry would make codes already stored select another page.
constexpr std::array<uint8_t, 10> ControlBoardCodes = {0, 1, 7, 2, 3, 4, 9, 8, 5, 6};

// A character that is no hex digit gives -1 rather than 0, so that HexTextToBytes can tell bad
// input from the digit 0. Both cases are accepted, "f" and "F" being 15, although BytesToHexText
// writes lower case only.
int InternalHexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}


std::filesystem::path InternalDocumentsFolder() { return GetSpecialFolder(DocumentsFolderKind); }

// The letter names of history entries: "A" + index, so entries 27 and 28 are "[" and "\"; they
// follow a prefix ("Find_"), so no name begins with "[".
std::string LetterName(const char* prefix, size_t index) { return prefix + std::string(1, char('A' + index)); }

}  // namespace

// Uses local time, so the number changes at the user's midnight and not at that of UTC.
// localtime_r fills the caller's own buffer instead of a shared static one, which keeps the call
// usable from several threads.
int32_t TodayDayNumber() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, while the chrono types want the calendar
  // numbers: tm_year 124 with tm_mon 1 becomes February 2024.
  return DateToDayNumber(std::chrono::year_month_day{std::chrono::year(local.tm_year + 1900),
                                                     std::chrono::month(unsigned(local.tm_mon + 1)),
                                                     std::chrono::day(unsigned(local.tm_mday))});
}

uint32_t ReadFlagSet(TSettingsStorage& store, const std::string& name, uint32_t defaultSet) {
  // INT32_MIN is both the lower limit and the default, so a missing value is recognised without a
  // second query. Other sets survive the signed storage because only the type changes, not the
  // bits: 0xFFFFFFFF is stored as -1 and comes back as 0xFFFFFFFF.
  const int32_t value = store.ReadInteger(name, INT32_MIN, INT32_MAX, INT32_MIN);
  return value == INT32_MIN ? defaultSet : uint32_t(value);
}

std::filesystem::path ReadStoredPath(TSettingsStorage& store, const std::string& name,
                                     const std::filesystem::path& defaultPath) {
  const std::string text = store.ReadString(name, "");
  // The default is already a path and is returned as it stands; only text from the store goes
  // through DecodeStoredPath.
  return text.empty() ? defaultPath : DecodeStoredPath(text);
}

void WriteStoredPath(TSettingsStorage& store, const std::string& name, const std::filesystem::path& path) {
  store.WriteString(name, path.empty() ? std::string() : EncodeStoredPath(path));
}

std::vector<std::string> ReadLines(TSettingsStorage& store, const std::string& name,
                                   const std::vector<std::string>& defaultLines) {
  // The default lines are joined and escaped first, so that stored and default text take the same
  // way back through unescaping and splitting. The lines "a" and "b" travel as "a||b" and come out
  // as two lines again.
  return SplitTextLines(UnescapeLineBreaks(store.ReadString(name, EscapeLineBreaks(JoinTextLines(defaultLines)))));
}

void WriteLines(TSettingsStorage& store, const std::string& name, const std::vector<std::string>& lines) {
  store.WriteString(name, EscapeLineBreaks(JoinTextLines(lines)));
}

// The position in DocFormatNames is the format number used in the record, so the order of that
// array must not change: "DOCX" gives 2. Indexes 3 and 5 are recognised but turned into 0, as is
// an unknown name, so a caller cannot tell these cases from "RTF".
int32_t DocFormatFromName(std::string_view name) {
  for (size_t i = 0; i < DocFormatNames.size(); ++i)
    if (DocFormatNames[i] == name) return (i == 3 || i == 5) ? 0 : int32_t(i);
  return 0;
}

std::string DocFormatSettingName(int32_t format) {
  // A number outside the table becomes 0 before it is used as an index, so 7 or -1 yields "RTF"
  // instead of reading past the array. Formats 3 and 5 still get their names here, though
  // DocFormatFromName turns those names into 0.
  if (format < 0 || format >= DocFormatCount) format = 0;
  return std::string(DocFormatNames[size_t(format)]);
}

std::vector<uint8_t> HexTextToBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // Testing i + 1 keeps the second digit inside the text and leaves out an unpaired last digit:
  // "41424" gives the bytes 0x41 and 0x42. For an empty text the loop does not run and the result
  // is empty.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    const int high = InternalHexDigit(text[i]);
    const int low = InternalHexDigit(text[i + 1]);
    // The bytes decoded so far are kept, so "41zz42" gives the single byte 0x41. Callers that need
    // a fixed length must check the size of the result.
    if (high < 0 || low < 0) break;
    bytes.push_back(uint8_t(high << 4 | low));
  }
  return bytes;
}

// With size 0 the pointer is not read, so an empty vector's data() may be passed, as IntsToHexText
// does for an empty list. The byte 0x4F becomes "4f".
std::string BytesToHexText(const uint8_t* data, size_t size) {
  static constexpr char Digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    text.push_back(Digits[data[i] >> 4]);
    text.push_back(Digits[data[i] & 15]);
  }
  return text;
}

std::vector<uint32_t> HexTextToInts(std::string_view text) {
  const auto bytes = HexTextToBytes(text);
  std::vector<uint32_t> values;
  // Bytes left over after the last group of four are dropped: "0100000002" is five bytes and gives
  // the one value 1. The casts come before the shifts because a uint8_t would otherwise be
  // promoted to a signed int, and a byte of 0x80 or more shifted by 24 would reach its sign bit.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
    values.push_back(uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
                     uint32_t(bytes[i + 3]) << 24);
  return values;
}

std::string IntsToHexText(const std::vector<uint32_t>& values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  // Shifting from 0 upwards puts the low byte first whatever the byte order of the machine, which
  // is the order HexTextToInts expects: 0x12345678 becomes "78563412".
  for (uint32_t v : values)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(v >> shift));
  return BytesToHexText(bytes.data(), bytes.size());
}

// The code is compared as a full int32_t and narrowed only as a page index, so a stored 256
// matches nothing instead of wrapping to code 0.
uint8_t ControlBoardPageOfCode(int32_t code) {
  for (size_t page = 0; page < ControlBoardCodes.size(); ++page)
    if (ControlBoardCodes[page] == code) return uint8_t(page);
  return 255;
}

// The "no page" value 255 lies outside the table and is stored as -1, which ControlBoardPageOfCode
// turns back into 255, so that state survives a save and a load.
int32_t ControlBoardCodeOfPage(uint8_t page) { return page < ControlBoardCodes.size() ? ControlBoardCodes[page] : -1; }

// Fills record.Internal apart from the parts with sections of their own, such as TOC and
// Envelopes. A few values belong to the main window or the toolbars and are handed over at once,
// so those objects must be attached before the load to receive them.
void LoadInternal(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Internal;
  const auto documents = InternalDocumentsFolder();
  s.OpenSection("Internal");
  o.RunCount = s.ReadInteger("RunCount", 0, INT32_MAX, 0);
  o.Flags = ReadFlagSet(s, "Flags", 80368);
  o.SectMan_PropCategories = uint8_t(s.ReadInteger("SectMan_PropCategories", 0, 255, 255));
  o.RevealCategories = uint8_t(s.ReadInteger("RevealCategories", 0, 255, 255));
  const int32_t openDoc = s.ReadInteger("OpenDocDlgFilter", 1, 9, 8);
  const int32_t openPicture = s.ReadInteger("OpenPictDlgFilter", 1, 12, 11);
  const int32_t savePicture = s.ReadInteger("SavePictDlgFilter", 1, 7, 1);
  // The filter choices have no field in the record. Without a main window the three values just
  // read are discarded.
  if (auto* window = io.Parts.MainWindow) {
    window->SetDialogFilter(TDialogFilter::OpenDoc, openDoc);
    window->SetDialogFilter(TDialogFilter::OpenPicture, openPicture);
    window->SetDialogFilter(TDialogFilter::SavePicture, savePicture);
  }
  o.InitDir = ReadStoredPath(s, "InitDir", documents / "Documents/");
  o.SavePict_Index = s.ReadInteger("SavePict_Index", 1, INT32_MAX, 1);
  o.SavePict_Digits = s.ReadInteger("SavePict_Digits", 1, 10, 3);
  o.SavePict_Template = s.ReadString("SavePict_Template", "Picture%s.%s");
  o.InsertSymbol.Font = s.ReadString("InsSymbol_Font", "Symbol");
  o.InsertSymbol.Symbol = s.ReadInteger("InsSymbol_Symbol", 32, 65535, 32);
  o.LastFntScaleFactor = s.ReadInteger("LastFntScaleFactor", 1, 1000, 200);
  o.PasteSpec_Fmt = s.ReadInteger("PasteSpec_Fmt", INT32_MIN, INT32_MAX, io.Environment.RtfClipboardFormat());
  o.LastUsedDocTemplate = s.ReadString("LastUsedDocTemplate", "");
  o.ImportStyles_LastUsedFile = s.ReadString("ImportStyles_LastUsedFile", "");
  o.HiliteCol = s.ReadInteger("HiliteCol", INT32_MIN, INT32_MAX, 65535);
  o.FontCol = s.ReadInteger("FontCol", INT32_MIN, INT32_MAX, 255);
  // With no stored date, today counts as the last check, so a first start does not look as if the
  // check were long overdue.
  o.LastChkForUpd = s.ReadInteger("LastChkForUpd", 0, INT32_MAX, TodayDayNumber());
  o.INDEX_Instr = s.ReadWideString("INDEX_Instr", u"INDEX");
  o.OpenDlgPreview = uint8_t(s.ReadInteger("OpenDlgPreview", 0, 3, 1));
  o.TemplateDlgPreview = uint8_t(s.ReadInteger("TemplateDlgPreview", 0, 3, 2));
  o.OpenDlgSize = s.ReadInteger("OpenDlgSize", 0, 6226015, 4915275);
  // Derived from the documents folder at each load and not written by SaveInternal, so it follows
  // the folder if that moves. Only the subfolder name below is stored.
  o.FavoritesFolder = documents / "Favorites";
  o.LastFavSubfolder = s.ReadString("LastFavSubfolder", "");
  o.SaveSelAs_DefDocFmt = DocFormatFromName(s.ReadString("SaveSelAs_DefDocFmt", ""));
  o.DefBulList = s.ReadInteger("DefBulList", 0, INT32_MAX, 0);
  o.DefNumList = s.ReadInteger("DefNumList", 0, INT32_MAX, 0);
  o.DefOutlList = s.ReadInteger("DefOutlList", 0, INT32_MAX, 0);
  o.LastBulPic = ReadStoredPath(s, "LastBulPic", {});
  // Stored as a yes/no value but kept in the record as 1 or 2; SaveInternal writes true for 2
  // alone, so another number would come back as 1.
  o.NoteKind = s.ReadBool("NoteKind", false) ? 2 : 1;
  o.Ftn_CustomMarkFont = s.ReadString("Ftn_CustomMarkFont", "Wingdings");
  o.Ftn_CustMarkSymb = s.ReadInteger("Ftn_CustMarkSymb", 32, 65535, 61569);
  o.Ftn_CustomMarkLang = s.ReadInteger("Ftn_CustomMarkLang", INT32_MIN, INT32_MAX, 0);
  auto optMsgs = HexTextToBytes(s.ReadString("OptMsgs", ""));
  // A missing, short or damaged text leaves fewer bytes than there are optional messages. The rest
  // is filled with 0, so SetData gets at least OptionalMessageCount bytes; a longer block is
  // passed on at its full length.
  if (optMsgs.size() < size_t(OptionalMessageCount)) optMsgs.resize(size_t(OptionalMessageCount), 0);
  o.OptMsgs.SetData(optMsgs.data(), int32_t(optMsgs.size()));
  o.SideBySide_Zoom = s.ReadInteger("SideBySide_Zoom", 10, 500, 100);
  o.SideBySide_ZoomKind = uint8_t(s.ReadInteger("SideBySide_ZoomKind", 0, 4, 2));
  o.NavObjType = uint8_t(s.ReadInteger("NavObjType", 0, 12, 4));
  o.InsTableCols = s.ReadInteger("InsTableCols", 1, 63, 5);
  o.InsTableRows = s.ReadInteger("InsTableRows", 1, 16384, 5);
  o.SplitCellsCols = s.ReadInteger("SplitCellsCols", 1, 63, 2);
  o.SplitCellsRows = s.ReadInteger("SplitCellsRows", 1, 63, 1);
  o.TableToText_CellSep = s.ReadInteger("TableToText_CellSep", 0, 255, 2);
  o.WritingTarget = s.ReadInteger("WritingTarget", 10, 1000000, 500);
  o.WritingTargetType = uint8_t(s.ReadInteger("WritingTargetType", 0, 2, 2));
  // The default is taken from a freshly built TInternalOptions, so that it is defined in one place
  // only.
  o.HRProps = s.ReadString("HRProps", TInternalOptions().HRProps);
  const int32_t viewMode = s.ReadInteger("OpenDlg_ViewMode", 28713, 28718, 28715);
  if (auto* window = io.Parts.MainWindow) window->SetOpenDialogViewMode(viewMode);
  if (auto* toolbars = io.Parts.Toolbars) {
    toolbars->LoadFromStorage(s, "Toolbars");
    toolbars->LoadFromStorage(s, "ToolbarsClassic");
  }
}

// Not a plain copy of the record: dialog filters, the symbol choice, the start folder and the
// toolbars come from live objects or the system at the time of saving.
void SaveInternal(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Internal;
  s.OpenSection("Internal");
  // The count goes up in the store while the const record keeps the loaded number, so saving twice
  // in one run still adds only one. It stays at INT32_MAX, since adding 1 there would overflow a
  // signed integer.
  s.WriteInteger("RunCount", o.RunCount == INT32_MAX ? INT32_MAX : o.RunCount + 1);
  s.WriteInteger("LastRunVer", ProgramVersionNumber);
  s.WriteInteger("Flags", int32_t(o.Flags));
  s.WriteInteger("SectMan_PropCategories", o.SectMan_PropCategories);
  s.WriteInteger("RevealCategories", o.RevealCategories);
  if (auto* window = io.Parts.MainWindow) {
    s.WriteInteger("OpenDocDlgFilter", window->DialogFilter(TDialogFilter::OpenDoc));
    s.WriteInteger("OpenPictDlgFilter", window->DialogFilter(TDialogFilter::OpenPicture));
    s.WriteInteger("SavePictDlgFilter", window->DialogFilter(TDialogFilter::SavePicture));
  }
  // The folder the file dialogs start in next time is where the user worked last; a folder on a
  // removable drive may be gone then, except for a portable installation that travels with it.
  const auto current = GetCurrentFolder();
  // The InitDir loaded into the record is not what gets written. The negation binds to
  // PortableMode() alone, so the documents folder is chosen only when the installation is not
  // portable and the current folder is on a removable drive.
  WriteStoredPath(s, "InitDir", !PortableMode() && IsRemovableDrive(current) ? InternalDocumentsFolder() : current);
  s.WriteInteger("SavePict_Index", o.SavePict_Index);
  s.WriteInteger("SavePict_Digits", o.SavePict_Digits);
  s.WriteString("SavePict_Template", o.SavePict_Template);
  // The font and symbol are taken from the window and not from o.InsertSymbol; while the window
  // does not exist, neither name is written.
  if (auto* symbols = io.Parts.InsertSymbolWindow) {
    s.WriteString("InsSymbol_Font", symbols->FontName());
    s.WriteInteger("InsSymbol_Symbol", symbols->Symbol());
  }
  s.WriteInteger("LastFntScaleFactor", o.LastFntScaleFactor);
  s.WriteInteger("PasteSpec_Fmt", o.PasteSpec_Fmt);
  s.WriteString("LastUsedDocTemplate", o.LastUsedDocTemplate);
  s.WriteString("ImportStyles_LastUsedFile", o.ImportStyles_LastUsedFile);
  s.WriteInteger("HiliteCol", o.HiliteCol);
  s.WriteInteger("FontCol", o.FontCol);
  s.WriteInteger("LastChkForUpd", o.LastChkForUpd);
  s.WriteWideString("INDEX_Instr", o.INDEX_Instr);
  s.WriteInteger("OpenDlgPreview", o.OpenDlgPreview);
  s.WriteInteger("TemplateDlgPreview", o.TemplateDlgPreview);
  s.WriteInteger("OpenDlgSize", o.OpenDlgSize);
  s.WriteString("LastFavSubfolder", o.LastFavSubfolder);
  // Format 0 is stored without a name. Loading still gives 0, because DocFormatFromName returns
  // that for whatever it does not recognise.
  s.WriteString("SaveSelAs_DefDocFmt", o.SaveSelAs_DefDocFmt == 0 ? std::string() : DocFormatSettingName(o.SaveSelAs_DefDocFmt));
  s.WriteInteger("DefBulList", o.DefBulList);
  s.WriteInteger("DefNumList", o.DefNumList);
  s.WriteInteger("DefOutlList", o.DefOutlList);
  WriteStoredPath(s, "LastBulPic", o.LastBulPic);
  s.WriteBool("NoteKind", o.NoteKind == 2);
  s.WriteString("Ftn_CustomMarkFont", o.Ftn_CustomMarkFont);
  s.WriteInteger("Ftn_CustMarkSymb", o.Ftn_CustMarkSymb);
  s.WriteInteger("Ftn_CustomMarkLang", o.Ftn_CustomMarkLang);
  s.WriteString("OptMsgs", BytesToHexText(o.OptMsgs.Data(), size_t(o.OptMsgs.Count())));
  s.WriteInteger("SideBySide_Zoom", o.SideBySide_Zoom);
  s.WriteInteger("SideBySide_ZoomKind", o.SideBySide_ZoomKind);
  s.WriteInteger("NavObjType", o.NavObjType);
  s.WriteInteger("InsTableCols", o.InsTableCols);
  s.WriteInteger("InsTableRows", o.InsTableRows);
  s.WriteInteger("SplitCellsCols", o.SplitCellsCols);
  s.WriteInteger("SplitCellsRows", o.SplitCellsRows);
  s.WriteInteger("TableToText_CellSep", o.TableToText_CellSep);
  s.WriteInteger("WritingTarget", o.WritingTarget);
  s.WriteInteger("WritingTargetType", o.WritingTargetType);
  s.WriteString("HRProps", o.HRProps);
  if (auto* window = io.Parts.MainWindow) s.WriteInteger("OpenDlg_ViewMode", window->OpenDialogViewMode());
  if (auto* toolbars = io.Parts.Toolbars) {
    toolbars->SaveToStorage(s, "Toolbars");
    toolbars->SaveToStorage(s, "ToolbarsClassic");
  }
}

void LoadTOC(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Internal.TOC;
  const TGenerateTOC_Options defaults;
  s.OpenSection("Internal\\TOC");
  o.PageNum = s.ReadBool("PageNum", true);
  o.RightAlign = s.ReadBool("RightAlign", true);
  o.TabLeader = int8_t(s.ReadInteger("TabLeader", -1, 3, 1));
  o.Levels = s.ReadInteger("Levels", 1, 9, 3);
  o.ShowTitle = s.ReadBool("ShowTitle", true);
  o.TitleW = s.ReadWideString("TitleW", defaults.TitleW);
  o.Template = s.ReadString("Template", "");
}

void SaveTOC(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Internal.TOC;
  s.OpenSection("Internal\\TOC");
  s.WriteBool("PageNum", o.PageNum);
  s.WriteBool("RightAlign", o.RightAlign);
  s.WriteInteger("TabLeader", o.TabLeader);
  s.WriteInteger("Levels", o.Levels);
  s.WriteBool("ShowTitle", o.ShowTitle);
  s.WriteWideString("TitleW", o.TitleW);
  s.WriteString("Template", o.Template);
}

namespace {
// The long string "AddrFont" lives below the envelope section: the root is extended for it.
constexpr const char* EnvelopeRoot = "Internal\\Envelopes\\";
}  // namespace

void LoadEnvelopes(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Internal.Envelopes;
  // Not a stored setting: it is worked out again at each load, and SaveEnvelopes does not write
  // it.
  o.AddrBookFolder = InternalDocumentsFolder() / "Address Books";
  s.OpenSection("Internal\\Envelopes");
  o.LastAddrBook = ReadStoredPath(s, "LastAddrBook", {});
  // Addresses are several lines; a line break would end the stored line, so they are kept with
  // "||" in place of each break, as the other multi-line values are.
  o.LastAddr = UnescapeLineBreaks(s.ReadString("LastAddr", ""));
  o.CSVNames = UnescapeLineBreaks(s.ReadString("CSVNames", ""));
  o.CSVTemplate = s.ReadString("CSVTemplate", "");
  o.OmitRetAddr = s.ReadBool("OmitRetAddr", false);
  o.RetAddr = UnescapeLineBreaks(s.ReadString("RetAddr", ""));
  o.Width = s.ReadInteger("Width", 1440, 31680, 9360);
  o.Height = s.ReadInteger("Height", 1440, 31680, 5220);
  o.DA_Left = s.ReadInteger("DA_Left", 0, 8000, 4000);
  o.DA_Top = s.ReadInteger("DA_Top", 4000, 8000, 5000);
  o.RA_Left = s.ReadInteger("RA_Left", 0, 8000, 1000);
  o.RA_Top = s.ReadInteger("RA_Top", 0, 2000, 1000);
  o.FeedMethod = uint8_t(s.ReadInteger("FeedMethod", 0, 5, 5));
  o.FeedFace = s.ReadBool("FeedFace", false);
  // The root is copied before it is extended and put back right after the read. Left extended, it
  // would place later accesses through the same store below the envelope path.
  const std::string root = s.RootPath();
  s.SetRootPath(root + EnvelopeRoot);
  o.AddrFont = s.ReadLongString("AddrFont", "");
  s.SetRootPath(root);
}

void SaveEnvelopes(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Internal.Envelopes;
  s.OpenSection("Internal\\Envelopes");
  WriteStoredPath(s, "LastAddrBook", o.LastAddrBook);
  s.WriteString("LastAddr", EscapeLineBreaks(o.LastAddr));
  s.WriteString("CSVNames", EscapeLineBreaks(o.CSVNames));
  s.WriteString("CSVTemplate", o.CSVTemplate);
  s.WriteBool("OmitRetAddr", o.OmitRetAddr);
  s.WriteString("RetAddr", EscapeLineBreaks(o.RetAddr));
  s.WriteInteger("Width", o.Width);
  s.WriteInteger("Height", o.Height);
  s.WriteInteger("DA_Left", o.DA_Left);
  s.WriteInteger("DA_Top", o.DA_Top);
  s.WriteInteger("RA_Left", o.RA_Left);
  s.WriteInteger("RA_Top", o.RA_Top);
  s.WriteInteger("FeedMethod", o.FeedMethod);
  s.WriteBool("FeedFace", o.FeedFace);
  // Must extend the root exactly as LoadEnvelopes does, or the font is written where the loader
  // does not look, and must restore it for the savers that run next.
  const std::string root = s.RootPath();
  s.SetRootPath(root + EnvelopeRoot);
  s.WriteLongString("AddrFont", o.AddrFont);
  s.SetRootPath(root);
}

void LoadMainWindow(TSettingsIO& io) {
  auto& s = io.Store;
  const int32_t w = io.Environment.ScreenWidth();
  const int32_t h = io.Environment.ScreenHeight();
  // The four bounds are stored under names that end in this suffix, so different suffixes keep
  // separate positions; State has no suffix and is shared by all of them. SaveMainWindow builds
  // its names the same way.
  const std::string suffix = GetScreenSizeSuffix(io.Environment);
  s.OpenSection("Internal\\MainWnd");
  TMainWindowPlacement placement;
  placement.State = s.ReadInteger("State", 0, 2, 2);
  // The defaults centre the window at two thirds of the screen. On 1920 by 1080 that is x 320, y
  // 180, cx 1280 and cy 720, which leaves 320 and 180 free on either side.
  placement.x = s.ReadInteger("x" + suffix, INT32_MIN, INT32_MAX, w / 6);
  placement.y = s.ReadInteger("y" + suffix, INT32_MIN, INT32_MAX, h / 6);
  // std::max keeps the upper limit from falling below the lower one on a small screen: a width of
  // 320 gives the range 370 to 370. The multiplication has to come before the division, since 4 /
  // 6 alone is 0 in integers.
  placement.cx = s.ReadInteger("cx" + suffix, 370, std::max(w, 370), w * 4 / 6);
  placement.cy = s.ReadInteger("cy" + suffix, 370, std::max(h, 370), h * 4 / 6);
  // A window that was minimized comes back in the normal state; the switches override.
  if (placement.State == 1 || HasSwitch(swRestored)) placement.State = 0;
  // Tested last, so swMaximized wins when both switches are given, and also over a stored
  // minimized state: 1 first becomes 0, then 2.
  if (HasSwitch(swMaximized)) placement.State = 2;
  if (auto* window = io.Parts.MainWindow) window->SetPlacement(placement);
}

void SaveMainWindow(TSettingsIO& io) {
  auto* window = io.Parts.MainWindow;
  // Leaves before a section is opened or a value written, so saving without a window does not
  // replace the placement with defaults.
  if (!window) return;
  auto& s = io.Store;
  const std::string suffix = GetScreenSizeSuffix(io.Environment);
  const TMainWindowPlacement placement = window->Placement();
  s.OpenSection("Internal\\MainWnd");
  s.WriteInteger("State", placement.State);
  s.WriteInteger("x" + suffix, placement.x);
  s.WriteInteger("y" + suffix, placement.y);
  s.WriteInteger("cx" + suffix, placement.cx);
  s.WriteInteger("cy" + suffix, placement.cy);
}

void LoadFindReplace(TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Internal\\FindReplace");
  TFindReplaceState state;
  state.x = s.ReadInteger("x", INT32_MIN, INT32_MAX, INT32_MIN);
  state.y = s.ReadInteger("y", INT32_MIN, INT32_MAX, INT32_MIN);
  state.Size = uint8_t(s.ReadInteger("Size", 0, 1, 0));
  state.FindTextFlags = uint8_t(s.ReadInteger("FindTextFlags", 0, 255, 0));
  // The counts decide how many entries are looked up. The loops below use a signed counter because
  // a count of 0 starts them at -1 and so skips them; an unsigned one would wrap to a huge index.
  const int32_t finds = s.ReadInteger("StringsToFindW", 0, TFileList::MaxEntries, 0);
  const int32_t replaces = s.ReadInteger("StringsToReplaceW", 0, TFileList::MaxEntries, 0);
  // Read from the last letter to the first, each put on top, so "A" ends first.
  for (int32_t i = finds - 1; i >= 0; --i)
    state.FindHistory.insert(state.FindHistory.begin(), HexToWide(s.ReadString(LetterName("Find_", size_t(i)), "")));
  for (int32_t i = replaces - 1; i >= 0; --i)
    state.ReplaceHistory.insert(state.ReplaceHistory.begin(),
                                HexToWide(s.ReadString(LetterName("Replace_", size_t(i)), "")));
  if (auto* window = io.Parts.FindReplace) window->SetState(state);
}

void SaveFindReplace(TSettingsIO& io) {
  auto* window = io.Parts.FindReplace;
  if (!window) return;
  auto& s = io.Store;
  const TFindReplaceState state = window->State();
  // The same limit as in LoadFindReplace, which keeps the counts within the range it reads with.
  // Entries past the limit are dropped from the end, so the first ones of the history survive.
  const size_t finds = std::min(state.FindHistory.size(), size_t(TFileList::MaxEntries));
  const size_t replaces = std::min(state.ReplaceHistory.size(), size_t(TFileList::MaxEntries));
  s.OpenSection("Internal\\FindReplace");
  s.WriteInteger("x", state.x);
  s.WriteInteger("y", state.y);
  s.WriteInteger("Size", state.Size);
  s.WriteInteger("FindTextFlags", state.FindTextFlags);
  s.WriteInteger("StringsToFindW", int32_t(finds));
  s.WriteInteger("StringsToReplaceW", int32_t(replaces));
  // Names start at "Find_A" for index 0. The loader goes by the count written above, so an entry
  // left over from a longer history is not read. The texts are stored as hex, and the loader
  // reverses that with HexToWide.
  for (size_t i = 0; i < finds; ++i) s.WriteString(LetterName("Find_", i), WideToHex(state.FindHistory[i]));
  for (size_t i = 0; i < replaces; ++i) s.WriteString(LetterName("Replace_", i), WideToHex(state.ReplaceHistory[i]));
}

void LoadNewDocParams(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("NewDocParams");
  record.NewDoc.Maximize = s.ReadBool("Maximize", true);
  record.NewDoc.ViewMode = int8_t(s.ReadInteger("ViewMode", 0, 2, 0));
}

void SaveNewDocParams(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("NewDocParams");
  // The dispatcher's state at the time of saving takes precedence over the loaded setting, which
  // serves only when no dispatcher is attached. The record itself is not updated.
  const bool maximize = io.Parts.Dispatcher ? io.Parts.Dispatcher->OpenDocuments().ActiveMaximized : record.NewDoc.Maximize;
  s.WriteBool("Maximize", maximize);
  s.WriteInteger("ViewMode", record.NewDoc.ViewMode);
}

void LoadPreview(TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Preview");
  // Preview settings live in the options holder and not in TOptions, which is why this pair of
  // functions takes no record.
  io.Holder.PreviewZoom = s.ReadInteger("ZoomFactor", 10, 500, 100);
  io.Holder.PreviewZoomKind = uint8_t(s.ReadInteger("ZoomKind", 0, 4, 4));
  io.Holder.PreviewViewFlags = ReadViewFlags(s, TViewFlags{false, false, 2, true, 3}, true);
}

void SavePreview(TSettingsIO& io) {
  auto& s = io.Store;
  s.OpenSection("Preview");
  s.WriteInteger("ZoomFactor", io.Holder.PreviewZoom);
  s.WriteInteger("ZoomKind", io.Holder.PreviewZoomKind);
  WriteViewFlags(s, io.Holder.PreviewViewFlags);
}

namespace {
// The counterpart of ReadLines for long strings. Here the default must already be in escaped form,
// as it is not escaped first: the text "Arial||Times New Roman||Verdana" gives three lines.
std::vector<std::string> ReadLongLines(TSettingsStorage& store, const std::string& name, const std::string& defaultText) {
  return SplitTextLines(UnescapeLineBreaks(store.ReadLongString(name, defaultText)));
}
void WriteLongLines(TSettingsStorage& store, const std::string& name, const std::vector<std::string>& lines) {
  store.WriteLongString(name, EscapeLineBreaks(JoinTextLines(lines)));
}
}  // namespace

void LoadFontHistoryAndFavorites(TSettingsIO& io) {
  // No section is opened in this pair or in SaveHotKeys; the lists are stored as long strings,
  // under names that must stay distinct from one another.
  auto fonts = ReadLongLines(io.Store, "FontHistory", "Arial||Times New Roman||Verdana");
  if (auto* manager = io.Parts.Fonts) manager->SetFontHistory(std::move(fonts));
  auto favorites = ReadLongLines(io.Store, "FavSymbols", "");
  if (auto* hotKeys = io.Parts.HotKeys) hotKeys->SetFavoriteSymbols(std::move(favorites));
}

void SaveFontHistoryAndFavorites(TSettingsIO& io) {
  if (auto* manager = io.Parts.Fonts) WriteLongLines(io.Store, "FontHistory", manager->FontHistory());
  if (auto* hotKeys = io.Parts.HotKeys) {
    // While the Insert Symbol window exists its favourites replace the manager's, and this has to
    // happen before the next line, which writes the manager's list. In the other order, changes
    // made in the window would be missing from the store.
    if (auto* symbols = io.Parts.InsertSymbolWindow) hotKeys->SetFavoriteSymbols(symbols->FavoriteSymbols());
    WriteLongLines(io.Store, "FavSymbols", hotKeys->FavoriteSymbols());
  }
}

void SaveHotKeys(TSettingsIO& io) {
  auto* hotKeys = io.Parts.HotKeys;
  if (!hotKeys) return;
  // Written as a binary block, whereas the chord and symbol lists below are long strings with
  // escaped line breaks.
  io.Store.WriteBinary("HotKeyOverridesEx", hotKeys->OverrideTable());
  // The list number becomes part of the name, from "ComplexCmdHotKeys0" to "ComplexCmdHotKeys3".
  // The limit has to match the lists that CommandChords accepts.
  for (int32_t list = 0; list < 4; ++list)
    WriteLongLines(io.Store, "ComplexCmdHotKeys" + std::to_string(list), hotKeys->CommandChords(list));
  WriteLongLines(io.Store, "SymbolHotKeys", hotKeys->SymbolHotKeys());
}

}  // namespace tessarin
