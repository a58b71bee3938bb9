// TDocxReader.h — the working state of one DOCX read, shared by the package level
// (DocxPackage.cpp), the property and style reading (DocxProperties.cpp), the body
// (DocxBody.cpp) and tables and sections (DocxTables.cpp).
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "document/formats/WesternText.h"
#include "document/formats/xml/TXML.h"
#include "document/formats/zip/PackageDamage.h"
#include "document/formats/zip/TUnpackedZip.h"
#include "document/io/ReaderServices.h"
#include "foundation/CodePages.h"
#include "foundation/FormatRecords.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TDocObject;
class TField;
class TLoadContext;
class TStyleList;
class TTabTable;
struct TListLevel;
class TStreamedMember;

// One part of the package with its relationships.
struct TDocxPart {
  std::string Path;  // member name, "/" between folders
  std::unique_ptr<TXML> Root;
  // The main part instead of Root: its body's elements are read as they are parsed.
  std::unique_ptr<TXmlStreamedParse> Streamed;
  // A large main part is unpacked while it is parsed: its unpacking, owned by Streamed.
  TStreamedMember* Unpacking = nullptr;
  int64_t DataOffset = 0;  // of the member in the archive, for messages
  std::unique_ptr<TXML> Relationships;
  std::map<std::u16string, const TXML*> RelationshipIndex;  // by Id, the first of each
  bool HasTree() const { return Root || (Streamed && Streamed->Root()); }
  const TXML& Tree() const {
    if (Root) return *Root;
    return Streamed && Streamed->Root() ? *Streamed->Root() : TXML::Empty();
  }
  const TXML& Rels() const { return Relationships ? *Relationships : TXML::Empty(); }
};

class TDocxReader {
public:
  // Members larger than this are not unpacked: parts are read whole, pictures are held whole.
  static constexpr int64_t MaxPartSize = int64_t(256) << 20;
  // Elements nested deeper than this in any part are left out; the body reader recurses
  // through transparent elements, so its depth is bounded by this too.
  static constexpr int32_t MaxXmlDepth = 200;
  // Complex fields nested deeper are read as text of the outer instruction.
  static constexpr int32_t MaxFieldDepth = 64;
  // Font names and tab tables stay registered for the whole run of the program.
  static constexpr size_t MaxNewFonts = 4096;
  static constexpr size_t MaxTabTables = 4096;
  // Elements visited and entries searched in all: parts read again (notes, headers) and lists
  // searched per element must not multiply a small package into hours of work.
  static constexpr int64_t MaxWork = 200'000'000;
  // Elements and attributes of all parts together, each about a hundred bytes held: a small
  // package may not cost more than about 600 MB, a large one may hold more in proportion.
  static constexpr int64_t MaxNodes = 4'000'000;
  static constexpr int64_t NodesPerArchiveByte = 2;
  // Picture bytes unpacked in all, each reference counted: a picture referred to again and
  // again is unpacked again each time.
  static constexpr int64_t MaxPictureBytes = int64_t(512) << 20;

  TDocxReader(TLoadContext& context, TUnpackedZip& zip);
  TDocxReader(const TDocxReader&) = delete;
  TDocxReader& operator=(const TDocxReader&) = delete;
  ~TDocxReader();

  // Reads the whole package; false when it holds no main document part (the caller says so).
  bool Read();

  // --- Package (DocxPackage.cpp) ---

  // The part of that content type, loaded once; nullptr when the package has none.
  // Stream: the part's body is parsed only as ReadBody reads it.
  const TDocxPart* LoadPartOfType(std::string_view contentType, bool trim, bool stream = false);
  // The part that the current part's relationship of that id names; nullptr when none.
  const TDocxPart* LoadRelatedPart(std::u16string_view id, bool trim);
  const TDocxPart* LoadPart(const std::string& path, bool trim, bool stream = false);
  // The elements of the main part's body, in order.
  void ReadBody();
  // The relationship element of that id in the part's relationships; Empty() when none.
  static const TXML& Relationship(const TDocxPart& part, std::u16string_view id);
  // The member that a relationship's target names, relative to the part's folder; empty
  // when the target leaves the package.
  static std::string ResolveTarget(const std::string& partPath, std::u16string_view target);
  std::string ExtractMember(const std::string& path);
  // What the node budget of the package leaves for the next parse.
  int64_t NodeBudgetLeft() const;
  // What the damaged members left out of the read say, in the order met.
  const std::vector<std::string>& Damage() const { return FDamage; }
  // What the read passed over because the program does not show it.
  const TSkippedContent& Skipped() const { return FSkipped; }
  void ReadSettings();
  void ReadTheme();
  void ReadProperties();
  void ReadNoteSeparators();
  void ReadNoteOptions(const TXML& element, TNoteOptions& options);

  // --- Properties, numbering and styles (DocxProperties.cpp) ---

  void ReadRunProps(TCharFormat& format, const TXML& rPr);
  void ReadParProps(TParFormat& format, const TXML& pPr, bool mergeList);
  int32_t ReadTabs(const TXML& tabs);
  void ReadListLevel(TAutoList& list, const TXML& lvl);
  void ReadNumbering();
  void ReadStyles();
  void MergeParFormatFrom(TParFormat& target, const TParFormat& source);
  void DropClearTabs(TParFormat& format);
  TAutoList* AutoListOfId(int32_t id) const;
  int32_t FontIndexOfName(const std::string& name);
  int32_t RegisterTabTable(TTabTable& table);
  // The style's own values over its bases' and the document defaults.
  void StyleEffectiveFormats(int32_t style, TCharFormat* charFormat, TParFormat* parFormat);
  // Throws a reader error once the work of this read passes MaxWork.
  void Spend(int64_t amount);
  const TListLevel* ListLevelOf(const TParFormat& format) const;

  // --- Body (DocxBody.cpp) ---

  void ReadElement(const TXML& element);
  void ReadChildren(const TXML& element);
  void ReadParagraph(const TXML& p);
  void ReadRun(const TXML& r);
  void ReadText(std::u16string_view text);
  void ReadSymbol(const TXML& sym);
  void ReadBreak(const TXML& br);
  void ReadFieldChar(const TXML& fldChar);
  void ReadInstrText(const TXML& instrText);
  void ReadSimpleField(const TXML& fldSimple);
  void ReadHyperlink(const TXML& hyperlink);
  void ReadBookmarkStart(const TXML& element);
  void ReadBookmarkEnd(const TXML& element);
  void ReadNoteReference(const TXML& element, bool endnote);
  void ReadHeaderFooter(int32_t slot, std::u16string_view id);
  void ReadTextBox(const TXML& txbxContent);
  // The text boxes below the element, in document order; a text box's own are its to read.
  void FindTextBoxes(const TXML& element, std::vector<const TXML*>& found, int32_t depth);
  void ReadTextBoxes(const std::vector<const TXML*>& textBoxes);
  // Paragraphs being read belong to the main text: its own or a text box's in it.
  bool InMainText() const;
  void ReadDrawing(const TXML& drawing);
  void ReadVmlPicture(const TXML& pict);
  TDocObject* ReadPictureRef(const TXML& element);
  void AppendPicture(TDocObject& picture);

  // The run format resolved against its character style and the paragraph base, and tags
  // for every value that changed.
  void EmitRunFormat();
  // What the paragraph's tags have set so far, where they start again or a story goes back to it.
  void SetEmitted(const TCharFormat& emitted) {
    FEmitted = emitted;
    FEmitKnown = false;
  }
  void AppendSpecial(uint8_t code);
  void AppendUnicode(char16_t ch);
  void AppendBytes(std::string_view bytes);
  void EndParagraph(uint8_t kind, int32_t value, uint8_t code);
  void StartNextParagraph();
  // The paragraph before the current one in the list being filled; nullptr when none.
  TPar* PreviousPar() const;
  int32_t ParListCount() const;
  TPar& ParListAt(int32_t index) const;
  void AppendFieldEnd(TField& field, bool toCurrent);
  void CloseNoteMark();
  void ForgetOpenField(TField& field);

  // --- Tables and sections (DocxTables.cpp) ---

  void ReadTable(const TXML& tbl);
  void ReadRow(const TXML& tr);
  void ReadCell(const TXML& tc);
  // Visited holds the table styles being applied, so that a style reached again is skipped.
  void ReadTableProps(const TXML& tblPr, TRowFormat& row, std::set<std::u16string>* visited = nullptr);
  void ReadRowProps(const TXML& trPr, TRowFormat& row);
  void ReadCellProps(const TXML& tcPr, TCellRecord& cell, int32_t& gridSpan);
  void ApplyTableStyle(std::u16string_view id, TRowFormat& row, std::set<std::u16string>& visited);
  std::vector<const TXML*> ConditionalTableParts() const;
  void MergeCnfStyle(const TXML& element);
  void ReadSectPr(const TXML& sectPr);
  static bool LastPlainCodeIs(const TPar& par, uint8_t code);
  // Paragraph and run properties from the table styles in force, for the paragraph reader.
  void ApplyConditionalParProps(TParFormat& format);
  void ApplyConditionalRunProps(TCharFormat& format);

  TLoadContext& FContext;
  TDoc& FDoc;
  TUnpackedZip& FZip;

  std::map<std::string, std::unique_ptr<TDocxPart>> FParts;  // by folded member name
  const TXML* FContentTypes = nullptr;
  const TDocxPart* FCurrentPart = nullptr;
  const TDocxPart* FMainPart = nullptr;
  const TDocxPart* FFootnotesPart = nullptr;
  const TDocxPart* FEndnotesPart = nullptr;
  const TDocxPart* FStylesPart = nullptr;
  const TDocxPart* FNumberingPart = nullptr;
  std::string FMinorFont;
  std::string FMajorFont;
  std::string FEastAsianFont;
  bool FEastAsianFontSeen = false;
  TNoteOptions FFootnoteOptions;
  TNoteOptions FEndnoteOptions;
  TCharFormat FDefaultChar;
  TParFormat FDefaultPar;
  bool FInStyleDefinition = false;

  std::map<std::string, int32_t> FParStyleIds;   // styleId → index in the document's styles
  std::map<std::string, int32_t> FCharStyleIds;  // styleId → index in the character styles
  std::map<std::string, int32_t> FNumberingStyleLists;  // numbering styleId → list tag ref
  std::vector<std::unique_ptr<TAutoList>> FAbstractLists;
  std::map<int32_t, size_t> FAbstractOfId;
  std::map<int32_t, TAutoList*> FListsOfId;
  std::map<TAutoList*, std::string> FStyleLinks;
  std::set<std::string> FNewFontNames;
  int64_t FWork = 0;
  int64_t FNodes = 0;
  int64_t FPictureBytes = 0;
  std::vector<std::string> FDamage;
  TSkippedContent FSkipped;
  // Effective formats of the paragraph styles, made when first asked for, and of the
  // character styles over their bases.
  std::vector<std::unique_ptr<std::pair<TCharFormat, TParFormat>>> FStyleFormats;
  std::vector<TCharFormat> FCharStyleFormats;
  std::map<std::u16string, const TXML*> FTableStyleIndex;
  bool FTableStylesIndexed = false;
  std::array<std::map<std::u16string, const TXML*>, 2> FNoteIndex;  // footnotes, endnotes
  std::array<bool, 2> FNotesIndexed{};
  std::array<std::set<std::u16string>, 2> FNotesRead;
  std::map<std::vector<int32_t>, int32_t> FTabTables;

  // Where paragraphs go: nullptr the main story of the document, else a list of the reader's.
  std::vector<TParPtr>* FParList = nullptr;
  TCharFormat FParBase;
  TCharFormat FRun;
  TCharFormat FEmitted;
  // What the last EmitRunFormat worked from: most runs of a long document repeat the run before
  // them, and the same inputs cannot change what was emitted. FEmitted changes only there and
  // through SetEmitted, which forgets them.
  bool FEmitKnown = false;
  bool FEmitInToc = false;
  TCharFormat FEmitRun;
  TCharFormat FEmitParBase;
  // The buffers of ReadText, reused for every text element.
  std::u16string FTextSegment;
  TCodePageRuns FTextRuns;
  // What the current paragraph's runs are still expected to add.
  TParTextRoom FParRoom;
  // WesternTextSplitsAsItsCodes, asked at the first text: 0 not asked yet, 1 yes, 2 no.
  int8_t FWesternStaysCodes = 0;
  // The font that shows text of a code page in place of the font in force.
  TCodePageFontCache FPageFonts;
  bool FInParagraph = false;
  bool FInHeaderFooter = false;
  bool FInTocField = false;
  int32_t FElementDepth = 0;
  TField* FPendingNoteMark = nullptr;

  struct TOpenField {
    TField* Field = nullptr;
    std::u16string Instruction;
    bool Collecting = true;
    const TPar* StartPar = nullptr;
    int32_t StartLength = 0;
    int32_t StartCount = 0;
  };
  std::vector<TOpenField> FFields;
  int32_t FIgnoredFieldDepth = 0;  // begins beyond MaxFieldDepth still open
  struct TOpenBookmark {
    TField* Field = nullptr;
    std::u16string Id;
  };
  std::vector<TOpenBookmark> FBookmarks;
  std::set<std::string> FBookmarkNames;  // folded

  // Tables.
  int32_t FTableDepth = 0;
  bool FTextBoxOfMainText = false;
  std::vector<int32_t> FGrid;
  std::unique_ptr<TTableRow> FRowTemplate;
  std::unique_ptr<TTableRow> FRow;
  int32_t FGridPos = 0;
  int32_t FRowGridBefore = 0;  // of the row being read, from its own properties
  std::vector<const TXML*> FTableStyles;
  std::string FCnfStyle;
  bool FHasCnfStyle = false;
  bool FDefaultTableStyleLooked = false;
  const TXML* FDefaultTableStyle = nullptr;
};

}  // namespace tessarin
