// The sections of the general, view, editing, loading and saving, and printing options, the
// default templates and the recent lists.
#include <algorithm>
#include <climits>

#include "foundation/CodePages.h"
#include "foundation/CommandLine.h"
#include "foundation/GuiMetrics.h"
#include "foundation/OptionsSections.h"
#include "foundation/Paths.h"
#include "foundation/StoredPath.h"
#include "foundation/TOptionsHolder.h"
#include "foundation/TSettingsStorage.h"

namespace tessarin {

namespace {

// Each section has a load and a save function that open it in io.Store and then go through its
// keys by name, so the key texts and value ranges of a pair have to stay in step. Most values land
// in TOptions, but the backup folder and document view flags live in io.Holder, and the recent
// lists and documents to reopen go through the dispatcher. LoadView reads
// record.Internal.LastRunVer, which therefore has to be filled before it runs. The dispatcher, the
// command set and the main window may be null, and the steps that need them are then skipped or
// given a fallback.
constexpr uint32_t ContinuousNumberingFlag = 4;      // General bit 2
constexpr uint32_t ReopenDocumentsFlag = 64;         // LoadSave bit 6
constexpr uint32_t UseDocFolderFlag = 128;           // LoadSave bit 7
constexpr uint16_t VizariVevaShownFlag = 16;         // View bit 4
constexpr int32_t VizariVevaCommand = 6400;
constexpr int32_t ControlBoardPageCount = 10;
// The position is the index into Templates.Files and the text becomes part of the key, as in
// "Template_RTF". Reordering the names would give stored templates to the wrong format, and
// renaming one would lose its stored value.
constexpr const char* TemplateFormatNames[TemplateFormatCount] = {"RTF", "DOC", "DOCX", "COD", "TXT"};

std::filesystem::path DocumentsFolder() { return GetSpecialFolder(DocumentsFolderKind); }
std::filesystem::path DefaultBackupFolder() { return DocumentsFolder() / "Backup"; }
// The closing slash belongs to the text that SamePathText compares when DocFolder is saved.
std::filesystem::path DefaultDocFolder() { return DocumentsFolder() / "Documents/"; }

// Only the spelling is compared, without asking the file system. Another spelling of the same
// folder counts as different and is then stored in full.
bool SamePathText(const std::filesystem::path& a, const std::filesystem::path& b) {
  return IsSameText(a.native(), b.native());
}

// Values outside 2..2000 are dropped, and those above INT32_MAX turn negative in the cast and fail
// the same test. The values 24, 12, 12, 1 give 12, 24. If nothing is left, the default sizes are
// used.
std::vector<int32_t> ReadFontSizes(const std::string& text) {
  std::vector<int32_t> sizes;
  for (uint32_t v : HexTextToInts(text))
    if (int32_t(v) >= 2 && int32_t(v) <= 2000) sizes.push_back(int32_t(v));
  // std::unique only removes neighbouring duplicates, so the sort has to come first.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  return sizes.empty() ? DefaultFontSizes() : sizes;
}

// The default list is written as the empty text, which ReadFontSizes turns back into the defaults.
// A user who never changed the list thus follows any later change of DefaultFontSizes.
std::string FontSizesText(const std::vector<int32_t>& sizes) {
  if (sizes == DefaultFontSizes()) return {};
  return IntsToHexText(std::vector<uint32_t>(sizes.begin(), sizes.end()));
}

}  // namespace

void LoadGeneral(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.General;
  s.OpenSection("General");
  // The default 37 is 32 + 4 + 1 and so includes ContinuousNumberingFlag. The flags are read first
  // because the next step depends on them.
  o.Flags = uint8_t(ReadFlagSet(s, "Flags", 37));
  // Without continuous numbering the stored index is ignored and both counters restart at 1.
  // SavePict_Index belongs to record.Internal, so loading that part after this call would undo the
  // reset.
  if (o.Flags & ContinuousNumberingFlag) {
    record.NewDoc.NewDoc_Index = s.ReadInteger("NewDoc_Index", 1, 99, 1);
  } else {
    record.NewDoc.NewDoc_Index = 1;
    record.Internal.SavePict_Index = 1;
  }
  o.DocsToKeep = s.ReadInteger("DocsToKeep", 0, 30, 10);
  // The default comes from a fresh TGeneralOptions, which keeps the address in one place.
  o.HelpSite = s.ReadString("HelpSite", TGeneralOptions().HelpSite);
  o.Measurements = uint8_t(s.ReadInteger("Measurements", 0, 4, io.Environment.UsesUSMeasurement() ? 1 : 0));
  o.UsrName = s.ReadString("UsrName", GetWindowsUserName());
  o.FontSizes = ReadFontSizes(s.ReadString("FontSizes", ""));
}

void SaveGeneral(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.General;
  s.OpenSection("General");
  s.WriteInteger("Flags", o.Flags);
  // Written whether or not numbering is continuous; LoadGeneral decides if the value counts.
  s.WriteInteger("NewDoc_Index", record.NewDoc.NewDoc_Index);
  s.WriteInteger("DocsToKeep", o.DocsToKeep);
  s.WriteString("HelpSite", o.HelpSite);
  s.WriteInteger("Measurements", o.Measurements);
  s.WriteString("UsrName", o.UsrName);
  s.WriteString("FontSizes", FontSizesText(o.FontSizes));
}

void LoadDefDocTemplates(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& t = record.General.Templates;
  const TDefDocTemplates defaults;
  s.OpenSection("DefDocTemplates");
  t.DefDocFmt = DocFormatFromName(s.ReadString("DefDocFmt", ""));
  // The folder is only needed for the file test in the loop. Without a dispatcher it is taken to
  // be "Templates/" below the documents folder.
  const auto templates = io.Parts.Dispatcher ? io.Parts.Dispatcher->TemplatesFolder() : DocumentsFolder() / "Templates/";
  // The test for the old name runs for each format, not just for TXT.
  for (int32_t i = 0; i < TemplateFormatCount; ++i) {
    std::string name = s.ReadString(std::string("Template_") + TemplateFormatNames[i], defaults.Files[size_t(i)]);
    // The plain-text template had another name once; it is only kept where that file exists.
    if (IsSameText(name, "Brouillon.rtf") && !std::filesystem::exists(templates / name)) name = "Plain.rtf";
    t.Files[size_t(i)] = std::move(name);
  }
}

void SaveDefDocTemplates(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& t = record.General.Templates;
  s.OpenSection("DefDocTemplates");
  s.WriteString("DefDocFmt", DocFormatSettingName(t.DefDocFmt));
  for (int32_t i = 0; i < TemplateFormatCount; ++i)
    s.WriteString(std::string("Template_") + TemplateFormatNames[i], t.Files[size_t(i)]);
}

void LoadRecentLists(TSettingsIO& io) {
  auto* dispatcher = io.Parts.Dispatcher;
  // Without a dispatcher there is nowhere to put the lists, and the store is left as it is.
  if (!dispatcher) return;
  for (int32_t i = 0; i < RecentListCount; ++i) {
    const auto list = TRecentList(i);
    io.Store.OpenSection(RecentListSection(list));
    dispatcher->RecentList(list).LoadFromStorage(io.Store);
  }
}

void SaveRecentLists(TSettingsIO& io) {
  auto* dispatcher = io.Parts.Dispatcher;
  // Returning here keeps the lists already stored instead of replacing them with empty ones.
  if (!dispatcher) return;
  for (int32_t i = 0; i < RecentListCount; ++i) {
    const auto list = TRecentList(i);
    io.Store.OpenSection(RecentListSection(list));
    dispatcher->RecentList(list).SaveToStorage(io.Store);
  }
}

void LoadView(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.View;
  const int32_t w = io.Environment.ScreenWidth();
  const int32_t h = io.Environment.ScreenHeight();
  // At least 1, because the width is divided by it below.
  const int32_t ppi = std::max(io.Environment.ScreenPixelsPerInch(), 1);
  const int32_t lastRun = record.Internal.LastRunVer;
  s.OpenSection("View");
  // The default 806 is 512 + 256 + 32 + 4 + 2, so VizariVevaShownFlag (16) is off in it.
  o.Flags = uint16_t(ReadFlagSet(s, "Flags", 806));
  o.SpecSymbTypesEx = uint8_t(s.ReadInteger("SpecSymbTypesEx", 0, 255, 255));
  o.FldShading = uint8_t(s.ReadInteger("FldShading", 0, 2, 2));
  // Settings of versions before 3.0 on a small screen get the compact toolbars.
  if (lastRun <= 29999999 && h < 768) o.Toolbars = 2;
  else o.Toolbars = uint8_t(s.ReadInteger("Toolbars", 0, 2, 1));
  o.ToolbarStyle = uint8_t(s.ReadInteger("ToolbarStyle", 0, 1, 0));
  o.ToolbarAlign = uint8_t(s.ReadInteger("ToolbarAlign", 0, 2, 0));
  o.DocBar = s.ReadBool("DocBar", true);
  // The width is converted to 96 pixels per inch, in 64 bits so that the product cannot overflow.
  // A screen 1920 wide at 144 gives 1280 and reads the stored value; at 96 it stays 1920, and with
  // an old LastRunVer the stored value is ignored.
  if (lastRun <= 30001999 && int64_t(w) * 96 / ppi > 1300) o.DocBarAlign = 0;
  else o.DocBarAlign = uint8_t(s.ReadInteger("DocBarAlign", 0, 4, 2));
  // The inner max keeps the upper bound from falling below 60 on a narrow screen. For a width of
  // 1920 the range is 60..640 and the default 170.
  o.DocBarWidth = s.ReadInteger("DocBarWidth", 60, std::max(w / 3, 60), std::min(170, w / 4));
  o.DocBarRows = s.ReadInteger("DocBarRows", 1, 5, 1);
  o.SBarPanels3 = s.ReadInteger("SBarPanels3", INT32_MIN, INT32_MAX, StatusBarPanelsDefault());
  o.ControlBoard = s.ReadBool("ControlBoard", true);
  o.ControlBoardAlign = uint8_t(s.ReadInteger("ControlBoardAlign", 0, 5, 3));
  o.ControlBoardWidthEx = s.ReadInteger("ControlBoardWidthEx", 0, INT32_MAX, 0);
  // The store holds page codes, while the record holds page numbers; SaveView converts back.
  o.ControlBoardTab = ControlBoardPageOfCode(s.ReadInteger("ControlBoardTab", 0, 9, 0));
  const int32_t disabledCodes = s.ReadInteger("DisabledControlBoardTabs", 0, INT32_MAX, 0);
  // The mask is rebuilt bit by bit from codes to pages. If code 3 stood for page 5, a stored 8
  // would become 32.
  o.DisabledControlBoardTabs = 0;
  for (int32_t code = 0; code < ControlBoardPageCount; ++code)
    if (disabledCodes & (1 << code)) o.DisabledControlBoardTabs |= uint16_t(1u << ControlBoardPageOfCode(code));
  // KeepOneControlBoardTabEnabled: a Control Board without a page could not be shown.
  constexpr uint16_t AllPages = (1u << ControlBoardPageCount) - 1;
  // With all ten bits set (1023) the mask becomes 1022, which enables page 0 again.
  if ((o.DisabledControlBoardTabs & AllPages) == AllPages) o.DisabledControlBoardTabs &= uint16_t(~1u);
  o.DocMap_Lvls = s.ReadInteger("DocMap_Lvls", 0, 8, 8);
  o.DocMap_FntSize = uint8_t(s.ReadInteger("DocMap_FntSize", 0, 4, 2));
  o.LstMan_ShowLists = uint8_t(s.ReadInteger("LstMan_ShowLists", 0, 3, 3));
  o.FS_GUI = uint8_t(s.ReadInteger("FS_GUI", 0, INT32_MAX, 128));
  o.DefZoom = s.ReadInteger("DefZoom", -4, 500, 0);
  // Values from 1 to 9 become 0, while 0 and the negative values down to -4 pass unchanged.
  if (o.DefZoom >= 1 && o.DefZoom <= 9) o.DefZoom = 0;
  o.Spotlight = uint16_t(s.ReadInteger("Spotlight", 0, INT32_MAX, 201));
  // The height is first capped at the screen height, then anything from 1 to 15 becomes 0. On a
  // screen 768 high, 900 gives 768 and 10 gives 0.
  o.SpotlightH = std::min(s.ReadInteger("SpotlightH", 0, INT32_MAX, ScaleUI(72)), h);
  if (o.SpotlightH >= 1 && o.SpotlightH <= 15) o.SpotlightH = 0;
  // These flags go to the holder, not the record, and are read from the View section, which must
  // still be the open one.
  io.Holder.DocViewFlags = ReadViewFlags(s, TViewFlags{true, true, 3, true, 0}, false);
}

void SaveView(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.View;
  // The record is const, so the bit is adjusted in a copy.
  uint16_t flags = o.Flags;
  // The bit is set when the command's check state is 0 and cleared otherwise. Without a command
  // set, the loaded bit is written back unchanged.
  if (auto* commands = io.Parts.Commands) {
    if (commands->GetCheckState(VizariVevaCommand) == 0) flags |= VizariVevaShownFlag;
    else flags &= uint16_t(~VizariVevaShownFlag);
  }
  s.OpenSection("View");
  s.WriteInteger("Flags", flags);
  s.WriteInteger("SpecSymbTypesEx", o.SpecSymbTypesEx);
  s.WriteInteger("FldShading", o.FldShading);
  s.WriteInteger("Toolbars", o.Toolbars);
  s.WriteInteger("ToolbarStyle", o.ToolbarStyle);
  s.WriteInteger("ToolbarAlign", o.ToolbarAlign);
  s.WriteBool("DocBar", o.DocBar);
  s.WriteInteger("DocBarAlign", o.DocBarAlign);
  s.WriteInteger("DocBarWidth", o.DocBarWidth);
  s.WriteInteger("DocBarRows", o.DocBarRows);
  s.WriteInteger("SBarPanels3", o.SBarPanels3);
  s.WriteBool("ControlBoard", o.ControlBoard);
  s.WriteInteger("ControlBoardAlign", o.ControlBoardAlign);
  s.WriteInteger("ControlBoardWidthEx", o.ControlBoardWidthEx);
  // A negative code is written as 0, the lowest value of the range LoadView reads.
  s.WriteInteger("ControlBoardTab", std::max(ControlBoardCodeOfPage(o.ControlBoardTab), 0));
  // The reverse of the loop in LoadView: page bits become code bits before they are stored.
  int32_t disabledCodes = 0;
  for (uint8_t page = 0; page < ControlBoardPageCount; ++page)
    if (o.DisabledControlBoardTabs & (1u << page)) disabledCodes |= 1 << ControlBoardCodeOfPage(page);
  s.WriteInteger("DisabledControlBoardTabs", disabledCodes);
  s.WriteInteger("DocMap_Lvls", o.DocMap_Lvls);
  s.WriteInteger("DocMap_FntSize", o.DocMap_FntSize);
  s.WriteInteger("LstMan_ShowLists", o.LstMan_ShowLists);
  s.WriteInteger("FS_GUI", o.FS_GUI);
  s.WriteInteger("DefZoom", o.DefZoom);
  s.WriteInteger("Spotlight", o.Spotlight);
  s.WriteInteger("SpotlightH", o.SpotlightH);
  // MouseMode is cleared in a copy, so it is stored as 0 while the running program keeps its
  // current mode.
  TViewFlags docFlags = io.Holder.DocViewFlags;
  docFlags.MouseMode = 0;
  WriteViewFlags(s, docFlags);
}

void LoadEdit(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Edit;
  s.OpenSection("Edit");
  o.Flags = ReadFlagSet(s, "Flags", 38335);
  // The default 38335 is odd, so bit 0 is set and dropped files are accepted. The setting takes
  // effect at once if the main window exists; otherwise it only stays in o.Flags.
  if (auto* window = io.Parts.MainWindow) window->SetAcceptDroppedFiles((o.Flags & 1) != 0);
  // Starts from the default format and replaces two values. SaveEdit stores just these two, so any
  // other change to the format is gone after the next load.
  o.HyperlinkFormat = DefCharFormat();
  o.HyperlinkFormat[CharValue::Underline] = s.ReadInteger("HLinkULine", INT32_MIN, INT32_MAX, 1);
  o.HyperlinkFormat[CharValue::FontColor] = s.ReadInteger("HLinkColor", INT32_MIN, INT32_MAX, 16711680);
  o.ZavuzAvev_SuggAddedLength = s.ReadInteger("ZavuzAvev_SuggAddedLength", 1, 20, 2);
}

void SaveEdit(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Edit;
  s.OpenSection("Edit");
  s.WriteInteger("Flags", int32_t(o.Flags));
  s.WriteInteger("HLinkULine", o.HyperlinkFormat[CharValue::Underline]);
  s.WriteInteger("HLinkColor", o.HyperlinkFormat[CharValue::FontColor]);
  s.WriteInteger("ZavuzAvev_SuggAddedLength", o.ZavuzAvev_SuggAddedLength);
}

void LoadLoadSave(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.LoadSave;
  s.OpenSection("LoadSave");
  // The default 6835 contains 128 but not 64: the document folder is created when missing, but
  // documents are not reopened.
  o.Flags = uint16_t(ReadFlagSet(s, "Flags", 6835));
  std::string backup = s.ReadString("BackupFolder", "");
  // An empty entry stands for the default folder, matching what SaveLoadSave writes for it.
  io.Holder.BackupFolder = backup.empty() ? DefaultBackupFolder() : std::filesystem::path(backup);
  std::error_code ec;
  // The error code form does not throw when the folder cannot be made, so loading goes on. Only
  // the last level is created; an existing folder is no error.
  std::filesystem::create_directory(io.Holder.BackupFolder, ec);
  o.Backup_MaxFiles = s.ReadInteger("Backup_MaxFiles", 0, 9, 5);
  o.Backup_MinDiff = s.ReadInteger("Backup_MinDiff", 0, 16, 2);
  o.Backup_MaxAmount = s.ReadInteger("Backup_MaxAmount", 1, INT32_MAX, 100);
  // With the flag off, the stored documents are not read and the dispatcher is not told of them.
  if (o.Flags & ReopenDocumentsFlag) {
    const std::string docs = s.ReadString("DocsToReload", "");
    const auto activate = ReadStoredPath(s, "ReloadDoc_ToActivate", {});
    if (auto* dispatcher = io.Parts.Dispatcher) dispatcher->SetDocsToReload(docs, activate);
  }
  o.AutoSave = s.ReadInteger("AutoSave", 0, 120, 3);
  const auto defaultDocFolder = DefaultDocFolder();
  o.DocFolder = WithTrailingSeparator(ReadStoredPath(s, "DocFolder", defaultDocFolder));
  // A missing folder is replaced by the default before ForceDirectories runs. The other order
  // would create a deleted custom folder anew instead of falling back.
  if (!DirectoryExists(o.DocFolder)) o.DocFolder = defaultDocFolder;
  if (o.Flags & UseDocFolderFlag) ForceDirectories(o.DocFolder);
  o.ReuseEncPass = uint8_t(s.ReadInteger("ReuseEncPass", 0, 3, 0));
  o.EbookMargUnit = uint8_t(s.ReadInteger("EbookMargUnit", 0, 5, 2));
  o.EbookMargL = s.ReadString("EbookMargL", "0.5");
  o.EbookMargR = s.ReadString("EbookMargR", "0.5");
  o.EbookMargT = s.ReadString("EbookMargT", "0.5");
  o.EbookMargB = s.ReadString("EbookMargB", "0.5");
  o.EbookFntSave = uint8_t(s.ReadInteger("EbookFntSave", 0, 2, 1));
  o.EbookFntEmbedEx = s.ReadString("EbookFntEmbedEx", "");
  o.EbookForceManualLists = s.ReadBool("EbookForceManualLists", false);
  o.Ebook300KB = s.ReadBool("Ebook300KB", true);
  o.kindlegen_cmdline = s.ReadString("kindlegen_cmdline", "");
  // An empty command line cannot be kept: it turns into the quoted placeholder on each load.
  if (o.kindlegen_cmdline.empty()) o.kindlegen_cmdline = "\"%1\"";
  o.Ebook_LastSavedDoc = s.ReadString("Ebook_LastSavedDoc", "");
  o.BatConv_DestFmt = s.ReadString("BatConv_DestFmt", "");
}

void SaveLoadSave(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.LoadSave;
  s.OpenSection("LoadSave");
  s.WriteInteger("Flags", o.Flags);
  // The default folder is stored as the empty text, so it follows the documents folder if that
  // moves.
  s.WriteString("BackupFolder",
                SamePathText(io.Holder.BackupFolder, DefaultBackupFolder()) ? std::string() : io.Holder.BackupFolder.string());
  s.WriteInteger("Backup_MaxFiles", o.Backup_MaxFiles);
  s.WriteInteger("Backup_MinDiff", o.Backup_MinDiff);
  s.WriteInteger("Backup_MaxAmount", o.Backup_MaxAmount);
  if (auto* dispatcher = io.Parts.Dispatcher) {
    const TOpenDocuments open = dispatcher->OpenDocuments();
    // A run that prints from the command line leaves the list of the previous session untouched.
    if (!open.PrintingFromCommandLine) {
      // Both texts are written even when they stay empty, so switching the flag off clears the old
      // list.
      std::string docs;
      std::string activate;
      if (o.Flags & ReopenDocumentsFlag) {
        // A project with open files is stored as its path alone. Otherwise each file is put behind
        // a semicolon, so two files A and B give ";A;B", with the semicolon also in front.
        if (!open.Project.empty() && !open.Files.empty()) {
          docs = open.Project.string();
        } else {
          for (const auto& file : open.Files) docs += ";" + EncodeStoredPath(file);
        }
        if (!open.Active.empty()) activate = EncodeStoredPath(open.Active);
      }
      s.WriteString("DocsToReload", docs);
      s.WriteString("ReloadDoc_ToActivate", activate);
    }
  }
  s.WriteInteger("AutoSave", o.AutoSave);
  WriteStoredPath(s, "DocFolder", SamePathText(o.DocFolder, DefaultDocFolder()) ? std::filesystem::path() : o.DocFolder);
  s.WriteInteger("ReuseEncPass", o.ReuseEncPass);
  s.WriteInteger("EbookMargUnit", o.EbookMargUnit);
  s.WriteString("EbookMargL", o.EbookMargL);
  s.WriteString("EbookMargR", o.EbookMargR);
  s.WriteString("EbookMargT", o.EbookMargT);
  s.WriteString("EbookMargB", o.EbookMargB);
  s.WriteInteger("EbookFntSave", o.EbookFntSave);
  s.WriteString("EbookFntEmbedEx", o.EbookFntEmbedEx);
  s.WriteBool("EbookForceManualLists", o.EbookForceManualLists);
  s.WriteBool("Ebook300KB", o.Ebook300KB);
  s.WriteString("kindlegen_cmdline", o.kindlegen_cmdline);
  s.WriteString("Ebook_LastSavedDoc", o.Ebook_LastSavedDoc);
  s.WriteString("BatConv_DestFmt", o.BatConv_DestFmt);
}

void LoadPrint(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.Print;
  s.OpenSection("Print");
  o.Flags = uint8_t(ReadFlagSet(s, "Flags", 5));
  o.PrnDuplexInfoEx = s.ReadString("PrnDuplexInfoEx", "");
  // INT32_MAX is the default and skips the rounding. Other sizes go down to a multiple of four
  // with 64 as the limit: 30 gives 28 and 100 gives 64. The lower bound of 4 keeps the result from
  // becoming 0.
  o.BookletSize = s.ReadInteger("BookletSize", 4, INT32_MAX, INT32_MAX);
  // A booklet is folded from whole sheets of four pages, and more than 64 will not fold.
  if (o.BookletSize != INT32_MAX) o.BookletSize = o.BookletSize > 64 ? 64 : o.BookletSize - o.BookletSize % 4;
}

void SavePrint(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.Print;
  s.OpenSection("Print");
  s.WriteInteger("Flags", o.Flags);
  s.WriteString("PrnDuplexInfoEx", o.PrnDuplexInfoEx);
  // INT32_MAX is written as it is, and LoadPrint takes it back unrounded.
  s.WriteInteger("BookletSize", o.BookletSize);
}

void LoadPageNum(TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  auto& o = record.PageNum;
  s.OpenSection("PageNum");
  o.PageNumPos = uint8_t(s.ReadInteger("PageNumPos", 0, 1, 1));
  o.PageNumAlign = uint8_t(s.ReadInteger("PageNumAlign", 0, 4, 2));
  // The key is "1stPage", not the field's name; SavePageNum has to use the same spelling.
  o.FirstPage = s.ReadBool("1stPage", true);
}

void SavePageNum(const TOptions& record, TSettingsIO& io) {
  auto& s = io.Store;
  const auto& o = record.PageNum;
  s.OpenSection("PageNum");
  s.WriteInteger("PageNumPos", o.PageNumPos);
  s.WriteInteger("PageNumAlign", o.PageNumAlign);
  s.WriteBool("1stPage", o.FirstPage);
}

}  // namespace tessarin
