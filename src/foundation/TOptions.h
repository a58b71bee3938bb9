// TOptions.h — the program's configuration record, read directly by every subsystem. Each field
// is named after the settings value that fills it; the defaults here are what an empty settings
// store gives, except the few that depend on the system, which loading fills in.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/FormatRecords.h"
#include "foundation/DateFormats.h"
#include "foundation/OverusedWords.h"
#include "foundation/TColorManager.h"
#include "foundation/TMemory.h"

namespace tessarin {

// Document formats by number, as the settings name them.
constexpr int32_t DocFormatCount = 7;  // "RTF", "DOC", "DOCX", "ODT", "COD", "WRI", "TXT"

struct TInsertSymbolFormState {
  std::string Font = "Symbol";
  int32_t Symbol = 32;
  bool operator==(const TInsertSymbolFormState&) const = default;
};

// The stored part of the table-of-contents options; the generator keeps the rest.
struct TGenerateTOC_Options {
  bool PageNum = true;
  bool RightAlign = true;
  int8_t TabLeader = 1;
  int32_t Levels = 3;
  bool ShowTitle = true;
  std::u16string TitleW = u"Table Of Contents";
  std::string Template;
  bool operator==(const TGenerateTOC_Options&) const = default;
};

// Lengths in twips.
struct TEnvelopeOptions {
  std::filesystem::path AddrBookFolder;  // set at load: documents folder + "Address Books"
  std::filesystem::path LastAddrBook;
  std::string LastAddr;
  std::string CSVNames;  // several lines
  std::string CSVTemplate;
  bool OmitRetAddr = false;
  std::string RetAddr;
  int32_t Width = 9360;
  int32_t Height = 5220;
  int32_t DA_Left = 4000;
  int32_t DA_Top = 5000;
  int32_t RA_Left = 1000;
  int32_t RA_Top = 1000;
  uint8_t FeedMethod = 5;
  bool FeedFace = false;
  std::string AddrFont;
  bool operator==(const TEnvelopeOptions&) const = default;
};

constexpr int32_t OptionalMessageCount = 54;

struct TInternalOptions {
  TInternalOptions();

  int32_t RunCount = 0;
  int32_t LastRunVer = 0;  // major × 10,000,000 + minor × 100,000 + release × 1,000 + build
  uint32_t Flags = 80368;
  uint8_t SectMan_PropCategories = 255;
  uint8_t RevealCategories = 255;
  std::filesystem::path InitDir;  // set at load: documents folder + "Documents"
  int32_t SavePict_Index = 1;
  int32_t SavePict_Digits = 3;
  std::string SavePict_Template = "Picture%s.%s";
  TInsertSymbolFormState InsertSymbol;
  int32_t LastFntScaleFactor = 200;
  int32_t PasteSpec_Fmt = 0;  // set at load: the clipboard format of RTF
  std::string LastUsedDocTemplate;
  std::string ImportStyles_LastUsedFile;
  int32_t HiliteCol = 65535;
  int32_t FontCol = 255;
  int32_t LastChkForUpd = 0;  // set at load: today's day number
  std::u16string INDEX_Instr = u"INDEX";
  TGenerateTOC_Options TOC;
  uint8_t OpenDlgPreview = 1;
  uint8_t TemplateDlgPreview = 2;
  int32_t OpenDlgSize = 4915275;  // two 16-bit halves, 75 and 75
  std::filesystem::path FavoritesFolder;  // set at load: documents folder + "Favorites"
  std::string LastFavSubfolder;
  int32_t SaveSelAs_DefDocFmt = 0;
  int32_t DefBulList = 0;
  int32_t DefNumList = 0;
  int32_t DefOutlList = 0;
  std::filesystem::path LastBulPic;
  uint8_t NoteKind = 1;  // 1 footnote, 2 endnote
  std::string Ftn_CustomMarkFont = "Wingdings";
  int32_t Ftn_CustMarkSymb = 61569;
  int32_t Ftn_CustomMarkLang = 0;
  TMemory OptMsgs;  // one byte per optional message, at least OptionalMessageCount
  TEnvelopeOptions Envelopes;
  int32_t SideBySide_Zoom = 100;
  uint8_t SideBySide_ZoomKind = 2;
  uint8_t NavObjType = 4;
  int32_t InsTableCols = 5;
  int32_t InsTableRows = 5;
  int32_t SplitCellsCols = 2;
  int32_t SplitCellsRows = 1;
  int32_t TableToText_CellSep = 2;
  int32_t WritingTarget = 500;
  uint8_t WritingTargetType = 2;
  std::string HRProps = "{\\sp{\\sn fillColor}{\\sv 8421504}}{\\sp{\\sn alignHR}{\\sv 1}}";
  bool operator==(const TInternalOptions&) const = default;
};

struct TNewDocParams {
  bool Maximize = true;
  int32_t NewDoc_Index = 1;  // counter of new documents, stored in "General"
  int8_t ViewMode = 0;
  bool operator==(const TNewDocParams&) const = default;
};

// Template file names by format: RTF, DOC, DOCX, encrypted (COD) and plain text.
constexpr int32_t TemplateFormatCount = 5;

struct TDefDocTemplates {
  int32_t DefDocFmt = 0;
  std::array<std::string, TemplateFormatCount> Files = {"Normal.rtf", "Normal.rtf", "Normal.rtf", "Normal.rtf",
                                                        "Plain.rtf"};
  bool operator==(const TDefDocTemplates&) const = default;
};

// The font sizes offered when the user has chosen none, in half-points.
std::vector<int32_t> DefaultFontSizes();

struct TGeneralOptions {
  uint8_t Flags = 37;
  int32_t DocsToKeep = 10;  // length of the recent lists and histories, 0..30
  std::string HelpSite = "https://www.tessarin.org";  // the help pages are under its "/en/help/"
  uint8_t Measurements = 0;  // 0 cm, 1 inch, 2 points, 3 picas, 4 mm; set at load from the locale
  TDefDocTemplates Templates;
  std::vector<int32_t> FontSizes = DefaultFontSizes();
  std::string UsrName;  // set at load: the user's login name
  bool operator==(const TGeneralOptions&) const = default;
};

struct TViewOptions {
  uint16_t Flags = 806;
  uint8_t SpecSymbTypesEx = 255;
  uint8_t FldShading = 2;
  bool Ruler = true;  // the current view flags of normal editing
  bool VerRuler = true;
  uint8_t ScrollBars = 3;
  uint8_t Toolbars = 1;
  uint8_t ToolbarStyle = 0;
  uint8_t ToolbarAlign = 0;
  bool DocBar = true;
  uint8_t DocBarAlign = 2;
  int32_t DocBarWidth = 170;  // set at load from the screen width
  int32_t DocBarRows = 1;
  bool StatusBar = true;
  int32_t SBarPanels3 = 508021;
  bool ControlBoard = true;
  uint8_t ControlBoardAlign = 3;
  int32_t ControlBoardWidthEx = 0;
  uint8_t ControlBoardTab = 0;            // page index; 255 none
  uint16_t DisabledControlBoardTabs = 0;  // bit i: page index i disabled
  int32_t DocMap_Lvls = 8;
  uint8_t DocMap_FntSize = 2;
  uint8_t LstMan_ShowLists = 3;
  uint8_t FS_GUI = 128;
  int32_t DefZoom = 0;
  uint16_t Spotlight = 201;
  int32_t SpotlightH = 72;  // set at load: scaled to the GUI, limited to the screen height
  bool operator==(const TViewOptions&) const = default;
};

struct TEditOptions {
  TEditOptions();
  uint32_t Flags = 38335;
  TCharFormat HyperlinkFormat;  // the default character format with the underline and colour below
  int32_t ZavuzAvev_SuggAddedLength = 2;
  bool operator==(const TEditOptions&) const = default;
};

struct TLoadSaveOptions {
  uint16_t Flags = 6835;
  int32_t Backup_MaxFiles = 5;
  int32_t Backup_MinDiff = 2;
  int32_t Backup_MaxAmount = 100;
  int32_t AutoSave = 3;              // minutes
  std::filesystem::path DocFolder;   // set at load: documents folder + "Documents", with a trailing separator
  uint8_t ReuseEncPass = 0;
  uint8_t EbookMargUnit = 2;
  std::string EbookMargL = "0.5";
  std::string EbookMargR = "0.5";
  std::string EbookMargT = "0.5";
  std::string EbookMargB = "0.5";
  uint8_t EbookFntSave = 1;
  std::string EbookFntEmbedEx;
  bool EbookForceManualLists = false;
  bool Ebook300KB = true;
  std::string kindlegen_cmdline = "\"%1\"";
  std::string Ebook_LastSavedDoc;
  std::string BatConv_DestFmt;
  bool operator==(const TLoadSaveOptions&) const = default;
};

struct TPrintOptions {
  uint8_t Flags = 5;
  std::string PrnDuplexInfoEx;
  int32_t BookletSize = 2147483647;  // pages per booklet; the largest value puts all in one
  bool operator==(const TPrintOptions&) const = default;
};

struct TSpellcheckOptions {
  uint16_t Flags2 = 496;
  bool operator==(const TSpellcheckOptions&) const = default;
};

struct TPageNumOptions {
  uint8_t PageNumPos = 1;
  uint8_t PageNumAlign = 2;
  bool FirstPage = true;  // the value "1stPage"
  bool operator==(const TPageNumOptions&) const = default;
};

constexpr uint32_t ColPalAutoEntry = 0xFF000000u;
// The 72 colours of the custom palette the user starts with.
std::vector<uint32_t> DefaultPaletteColors();
// The file extensions that AutoCorrect does not take for the end of a sentence.
std::vector<std::string> DefaultFileExts();

struct TColorOptions {
  TColorScheme ColorScheme;
  std::vector<TColorScheme> UsrSchemes;
  bool SmrtClrs = true;
  std::vector<uint32_t> ColPal;  // the first entry always ColPalAutoEntry
  int32_t MoreCols = 0;
  std::array<uint32_t, 16> ColDlg_CustCols;
  TColorOptions();
  bool operator==(const TColorOptions& other) const;
};

struct TAutocorrectOptions {
  uint16_t Flags = 7167;
  std::vector<std::string> FileExts = DefaultFileExts();  // sorted ignoring case
  bool operator==(const TAutocorrectOptions&) const = default;
};

struct TSaveAsWebOptions {
  std::string KWrds;
  std::string Author;  // set at load: the user's login name
  bool SepFldr = true;
  int32_t BkClr = INT32_MIN;  // no colour
  std::filesystem::path BkImg;
  bool operator==(const TSaveAsWebOptions&) const = default;
};

struct TClipLibraryOptions {
  uint8_t Flags = 3;
  std::filesystem::path ClipLibraryFolder;  // set at load: documents folder + "Clip Library"
  std::filesystem::path RecentClip;
  std::string AddTextClip_RecentFolder;
  std::string AddGraphicClip_RecentFolder = "Images";
  bool operator==(const TClipLibraryOptions&) const = default;
};

struct TOverusedWordsOptions {
  uint8_t Flags = 91;
  int32_t x = INT32_MIN;  // window position; INT32_MIN not set
  int32_t y = INT32_MIN;
  int32_t MinDistance = 15;
  int32_t SentSize = 25;
  // The stored block as read, until the language objects are made from it.
  std::vector<uint8_t> LangCustomData;
  TOverusedWordsLangList OverusedWordsLangs;
  bool operator==(const TOverusedWordsOptions&) const = default;
};

// Web addresses end in one of these; not stored.
std::vector<std::string> DefaultTopLevelDomains();

struct TOptions {
  TOptions();
  TOptions(const TOptions&) = delete;
  TOptions& operator=(const TOptions&) = delete;

  TInternalOptions Internal;
  TNewDocParams NewDoc;
  TGeneralOptions General;
  TViewOptions View;
  TEditOptions Edit;
  TLoadSaveOptions LoadSave;
  TPrintOptions Print;
  TSpellcheckOptions Spellcheck;
  TPageNumOptions PageNum;
  TColorOptions Colors;
  TAutocorrectOptions Autocorrect;
  std::vector<std::string> TopLevelDomains = DefaultTopLevelDomains();
  TSaveAsWebOptions SaveAsWeb;
  TClipLibraryOptions ClipLib;
  TDateTimeFormatInfo DateTimeFormats;
  TOverusedWordsOptions OverusedWords;

  bool operator==(const TOptions& other) const;
};

// The one options record. It exists from CreateOptionsHolder to FreeOptionsHolder
// (TOptionsHolder.h); asking for it outside that time throws std::logic_error.
TOptions& Options();
bool OptionsExist();

}  // namespace tessarin
