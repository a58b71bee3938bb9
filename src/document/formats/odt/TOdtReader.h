// TOdtReader.h — the working state of one ODT read, shared by the package level
// (OdtPackage.cpp), the properties, styles, lists and page layout (OdtStyles.cpp) and the body
// (OdtBody.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/formats/WesternText.h"
#include "document/formats/xml/TXML.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/ReaderServices.h"
#include "foundation/CodePages.h"
#include "foundation/FormatRecords.h"
#include "document/model/TPar.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TDocObject;
class TField;
class TLoadContext;
class TSection;
struct TListLevel;
class TStreamedMember;

// A style of the file with what the reader needs beyond the document's style record.
struct TOdtStyle {
  std::u16string FileName;  // style:name, "_tsn_" in front for automatic styles of styles.xml
  std::string DisplayName;
  std::u16string BaseName;
  std::u16string NextName;
  std::u16string MasterPage;
  TCharFormat OwnChar = UndefCharFormat();
  TParFormat OwnPar = UndefParFormat();
  TCharFormat Char = UndefCharFormat();  // resolved against the bases and the defaults
  TParFormat Par = UndefParFormat();
  int32_t DocIndex = -1;  // in the document's style list (paragraph styles of office:styles)
};

class TOdtReader {
public:
  // Members larger than this are not unpacked.
  static constexpr int64_t MaxPartSize = int64_t(128) << 20;
  // Elements nested deeper are left out of the trees, which bounds the walker's recursion.
  static constexpr int32_t MaxXmlDepth = 200;
  static constexpr size_t MaxNewFonts = 4096;
  static constexpr size_t MaxTabTables = 4096;
  static constexpr size_t MaxStyles = 16384;
  static constexpr int32_t MaxSections = 4096;
  // Elements visited, characters added and entries searched in all: headers read again per
  // section and blanks repeated by count must not turn a small package into hours of work or
  // gigabytes of text.
  static constexpr int64_t MaxWork = 60'000'000;
  // Picture data unpacked in all.
  static constexpr int64_t MaxPictureBytes = int64_t(512) << 20;

  TOdtReader(TLoadContext& context, TUnpackedZip& zip);
  TOdtReader(const TOdtReader&) = delete;
  TOdtReader& operator=(const TOdtReader&) = delete;
  ~TOdtReader();

  // Reads the package. An error after the body was begun stops the reading but keeps what
  // was read: the steps after the body run, and StoppedBy holds the error for the load to say.
  void Read();
  std::exception_ptr StoppedBy() const { return FStoppedBy; }
  // What the damaged members left out of the read say, in the order met.
  const std::vector<std::string>& Damage() const { return FDamage; }
  // What the read passed over because the program does not show it.
  const TSkippedContent& Skipped() const { return FSkipped; }

  // --- Package (OdtPackage.cpp) ---
  std::unique_ptr<TXML> LoadMember(std::string_view name, bool textNodes);
  // content.xml up to its text, which ReadText reads.
  void LoadContent();
  void ReadBodyText();
  void ReadSettings();
  void ReadMeta();
  void Spend(int64_t amount);
  // The first child of that element name whose style:name is the name, found through an index
  // made on first use: files name thousands of styles and refer to them again and again.
  const TXML& Named(const TXML& parent, std::string_view element, std::u16string_view name) const;
  void DropTrailingSectionBreak();
  void DropSectionsWithoutText();

  // --- Properties, styles, lists, pages (OdtStyles.cpp) ---
  void ReadProperties(const TXML& properties, TParFormat* par, TCharFormat* chars);
  int32_t FontIndexOfFace(std::u16string_view faceName);
  int32_t FontIndexOfName(const std::string& name);
  int32_t RegisterTabTable(std::vector<int32_t> stops);
  void ApplyTabsRelativeToIndent(TParFormat& format);
  void ReadStyle(const TXML& element, std::vector<TOdtStyle>& pars, std::vector<TOdtStyle>& chars, bool prefixed);
  int32_t FindStyle(const std::vector<TOdtStyle>& styles, bool prefixed, std::u16string_view name) const;
  void ReadStyles();
  std::u16string DatePicture(std::u16string_view dataStyleName) const;
  const TXML& ListStyleElement(std::u16string_view name) const;
  void FillList(TAutoList& list, const TXML& listStyle);
  void ReadListLevelPosition(TAutoList& list, int32_t level, const TXML& properties);
  void ReadList(const TXML& element);
  void ReadListItem(const TXML& element);
  void ApplyListMembership(TParFormat& format, const TOdtStyle* style);
  void ReadMasterPage(std::u16string_view name, TSection& section);
  void ReadColumns(const TXML& parent, TSection& section);
  void ReadHeaderFooter(const TXML& element, int32_t slot, TSection& section, const TSection* previous);
  void StartMasterPageSection(std::u16string_view name);
  void ReadSection(const TXML& element);

  // --- Body (OdtBody.cpp) ---
  void ReadElements(const TXML& element);
  void ReadElement(const TXML& element);
  void ReadParagraph(const TXML& element);
  void AppendText(std::u16string_view text);
  // Text that the Western page holds as its codes and in which nothing collapses.
  void AppendOdtWesternText(std::u16string_view text);
  // What append adds goes in under the font that shows the code page, and the font in force
  // comes back behind it.
  template <class TAppend>
  void InPageFont(int32_t codePage, const TAppend& append);
  void EmitCharFormat();
  void ReadSpan(const TXML& element);
  void ReadHyperlink(const TXML& element);
  void ReadBookmark(const TXML& element);
  void ReadNote(const TXML& element, bool endnote);
  void ReadFrame(const TXML& element);
  // The package member a link names as a picture of the document; nullptr when the member is
  // missing, leaves the package or holds no picture the program reads.
  TDocObject* LoadPicture(std::u16string_view href);
  void ReadField(const TXML& element, int32_t kind, std::string instruction);
  void ReadTableOfContents(const TXML& element);
  void LinkOutlineTargets();
  // Chapter fields name the style that most headings of their level use.
  void FixChapterFields();
  void AppendSpecial(uint8_t code);
  void AppendBytes(std::string_view bytes);
  void EndParagraph();
  void StartNextParagraph();
  int32_t ParListCount() const;
  TPar& ParListAt(int32_t index) const;
  TPar* PreviousPar() const;
  bool ParagraphAddedNothing(const TPar* startPar, int32_t startLength) const;

  TLoadContext& FContext;
  TDoc& FDoc;
  TUnpackedZip& FZip;
  // content.xml: its text is read element by element as it is parsed.
  std::unique_ptr<TXmlStreamedParse> FContent;
  TStreamedMember* FContentUnpacking = nullptr;  // a large content's unpacking, owned by FContent
  int64_t FContentOffset = 0;
  std::unique_ptr<TXML> FStyles;
  const TXML& Content() const { return FContent && FContent->Root() ? *FContent->Root() : TXML::Empty(); }
  const TXML& Styles() const { return FStyles ? *FStyles : TXML::Empty(); }

  std::vector<TOdtStyle> FDocPar;   // office:styles, paragraph family
  std::vector<TOdtStyle> FDocChar;  // office:styles, text family
  std::vector<TOdtStyle> FAutoPar;  // automatic styles of both files
  std::vector<TOdtStyle> FAutoChar;
  TCharFormat FDefaultChar;
  TParFormat FDefaultPar;
  bool FTabsRelativeToIndent = true;

  int32_t FMode = 0;  // 0 main text, 1 footnote, 2 endnote, 3 header or footer
  int32_t FDepth = 0;
  int32_t FListLevel = -1;
  TAutoList* FCurrentList = nullptr;
  bool FInParagraph = false;
  bool FInListItem = false;
  bool FInListHeader = false;
  bool FInSection = false;
  bool FInToc = false;
  bool FChapterFieldsRead = false;
  int32_t FTocLevelLimit = 9;
  std::u16string FPendingMasterPage;
  TCharFormat FBase;
  TCharFormat FCurrent;
  TCharFormat FEmitted;
  std::vector<const TXML*> FDeferred;
  bool FWorkingDeferred = false;
  // The start of a note's first paragraph: content tags and plain bytes.
  bool FNotePrefixPending = false;
  std::string FNotePrefixContent;
  std::string FNotePrefixPlain;
  // Collapsing blanks: the last character added to the paragraph was a blank.
  bool FLastWasBlank = true;
  // The buffers of AppendText, reused for every run of text.
  std::u16string FTextSegment;
  TCodePageRuns FTextRuns;
  // What the current paragraph's text is still expected to add.
  TParTextRoom FParRoom;
  // WesternTextSplitsAsItsCodes, asked at the first text: 0 not asked yet, 1 yes, 2 no.
  int8_t FWesternStaysCodes = 0;
  // The font that shows text of a code page in place of the font in force.
  TCodePageFontCache FPageFonts;

  struct TListInfo {
    std::u16string Id;
    std::u16string Name;
    std::array<bool, 9> OlderPositions{};
  };
  std::map<const TAutoList*, TListInfo> FListInfo;
  TAutoList* FOutlineList = nullptr;

  struct TOpenBookmark {
    TField* Field = nullptr;
    std::u16string Name;
  };
  std::vector<TOpenBookmark> FBookmarks;
  std::set<std::u16string> FBookmarkNames;
  std::map<TField*, int32_t> FHyperlinkTocLimits;
  std::map<const TSection*, std::u16string> FSectionMasters;

  std::vector<TParPtr>* FParList = nullptr;  // nullptr: the main story
  std::set<std::string> FNewFontNames;
  std::map<std::vector<int32_t>, int32_t> FTabTables;
  int64_t FWork = 0;
  mutable std::map<std::pair<const TXML*, std::string>, std::unordered_map<std::u16string, const TXML*>> FNameIndexes;
  // Per style list: the last style of each file name.
  std::map<const std::vector<TOdtStyle>*, std::unordered_map<std::u16string, int32_t>> FStyleIndexes;
  int64_t FPictureBytes = 0;
  std::exception_ptr FStoppedBy;
  std::vector<std::string> FDamage;
  TSkippedContent FSkipped;
};

}  // namespace tessarin
