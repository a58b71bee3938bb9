// TWordReader.h — the working state of one read of a Word binary document, shared by the frame
// (DocReader.cpp: streams, file information block, order of the steps), the property decoding
// (DocProperties.cpp), the style sheet, fonts and lists (DocStyles.cpp) and the text with its
// pieces, tables and sections (DocText.cpp).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/formats/doc/cfb/CompoundFile.h"
#include "document/io/ReaderServices.h"
#include "foundation/FormatRecords.h"
#include "foundation/TTabManager.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TAutoList;
class TDoc;
class TField;
class TLoadContext;
class TSection;
class TStyle;
class TStyleList;
class TPar;
struct TListLevel;

// A stream held whole; every read names its offset and length and is checked against the
// stream's size, so that an offset from the file can never read outside it.
class TDocStream {
public:
  TDocStream() = default;
  TDocStream(std::string name, std::string data) : FName(std::move(name)), FData(std::move(data)) {}
  int64_t Size() const { return int64_t(FData.size()); }
  const std::string& Name() const { return FName; }
  // The bytes [offset, offset + count); throws a reader error naming the stream when they do
  // not lie inside it. A count below 1 gives an empty view.
  std::string_view Bytes(int64_t offset, int64_t count) const;
  uint8_t Byte(int64_t offset) const { return uint8_t(Bytes(offset, 1)[0]); }
  uint16_t Word(int64_t offset) const;
  uint32_t DWord(int64_t offset) const;

private:
  std::string FName;
  std::string FData;
};

namespace DocRun {
// Values of a run property record beyond the 23 character values.
enum : int32_t {
  Special = 23,
  Symbol = 24,
  Object = 25,
  Data = 26,
  Ole = 27,
  PictureLocation = 28,
  ObjectLocation = 29,
  Deleted = 31,
  FarEastFont = 32,
  FontHint = 33,
  Count = 34
};
}  // namespace DocRun

namespace DocRow {
// Values of a paragraph property record beyond the 20 paragraph values.
enum : int32_t {
  RowMark = 20,
  Alignment = 21,
  GapHalf = 22,
  Height = 23,
  CantSplit = 24,
  HeaderRow = 25,
  Shading = 26,
  CellCount = 27,
  Count = 28
};
}  // namespace DocRow

// The most cell edges, cell records and shadings a row definition may give; counts and
// indexes from the file are clamped to these.
constexpr int32_t DocMaxEdges = 64;
constexpr int32_t DocMaxCells = 63;

struct TDocCell {
  int32_t VMerged = 0;
  int32_t VMergeFirst = 0;
  int32_t VAlign = 0;
  std::array<TBorderRecord, 4> Borders{};  // top, left, bottom, right as the file orders them
  int32_t HideMark = 0;
  std::array<int32_t, 4> Padding{};        // left, top, right, bottom; UndefValue unset
  int32_t Shading = AutoColor;
};

struct TDocParRecord {
  std::array<int32_t, DocRow::Count> Values{};
  bool HasTableDefinition = false;
  int32_t EdgeCount = 0;
  std::array<int32_t, DocMaxEdges> Edges{};
  std::array<TDocCell, DocMaxCells> Cells{};
  std::array<TBorderRecord, 6> TableBorders{};  // top, left, bottom, right, inside h, inside v
  std::array<int32_t, 4> DefaultPadding{};       // left, top, right, bottom; UndefValue unset
  int32_t PreferredWidth = 0;
  // A positioned paragraph's horizontal place (sprmPDxaAbs: 0 left, -4 centred, -8 right, else
  // twips) and its width (sprmPDxaWidth, 0 as wide as its text); UndefValue when not framed.
  int32_t FrameLeft = UndefValue;
  int32_t FrameWidth = UndefValue;
  void Reset();
};

struct TDocRunRecord {
  std::array<int32_t, DocRun::Count> Values{};
  void Reset();
};

namespace DocSep {
enum : int32_t {
  Orientation = 0, PageWidth, PageHeight, LeftMargin, RightMargin, TopMargin, BottomMargin, HeaderDistance,
  FooterDistance, TitlePage, HeaderFooterFlags, Columns, Start, EvenlySpaced, ColumnSpacing, LineBetween,
  PageNumberFormat, PageNumberStart, PageNumberRestart, FootnotePosition, FootnoteFormat, FootnoteStart,
  FootnoteRestart, EndnoteFormat, EndnoteStart, EndnoteRestart, Endnotes, Count
};
}  // namespace DocSep

struct TDocSectionRecord {
  std::array<int32_t, DocSep::Count> Values{};
  std::array<std::pair<int32_t, int32_t>, 64> Columns{};  // width, spacing; UndefValue unset
  void Reset();
};

// What a property list is being applied for: it decides where tab tables start and what
// sprmPIstd does.
enum class TDocListOwner : uint8_t { Style, Paragraph, Piece, ListLevel };

struct TDocPiece {
  int32_t FirstCp = 0;
  int32_t EndCp = 0;
  int64_t Fc = 0;
  bool Compressed = false;  // one byte per character
  uint16_t Prm = 0;
};

// One bin table with the page it last loaded and the run it last decoded.
struct TDocBinTable {
  std::vector<uint32_t> Fcs;    // n + 1
  std::vector<uint32_t> Pages;  // n
  int64_t CachedPage = -1;
  std::string Page;             // 512 bytes
  int64_t RunStart = -1;        // the fc range of the cached run
  int64_t RunEnd = -1;
  std::string RunBytes;         // the cached run's property bytes (paragraphs: with the style)
};

// The note references of one kind: their positions in the main text, whether each shows the
// automatic number, and the field made for each (nullptr until met, or when deleted).
struct TDocNoteReferences {
  std::vector<int32_t> Cps;
  std::vector<bool> Automatic;
  std::vector<TField*> Fields;
};

// A field being read: where it began, its instruction so far, and the field once made.
struct TDocFieldLevel {
  int32_t Type = 255;        // from the story's field table; 255 none
  std::u16string Instruction;
  bool InInstruction = true;
  TField* Field = nullptr;
  TPar* StartPar = nullptr;  // where the start tag went, and the content size after it
  int32_t StartContent = 0;
  TCharFormat StartFormat{};  // the format the tags had set where the start tag went
};

// A drawing record: its header at Start, its data from Data to End (bounded by its buffer).
struct TDocArtRecord {
  uint16_t Instance = 0;
  uint16_t Type = 0;
  uint32_t Length = 0;
  size_t Start = 0;
  size_t Data = 0;
  size_t End = 0;
};

// A shape of the drawing data: its id, its blip (1-based index into the blip store, 0 none)
// and its text box (-1 none).
struct TDocShape {
  uint32_t Id = 0;
  int32_t Blip = 0;
  int32_t TextBox = -1;
};

// The blip of a drawn object: its BSE in the drawing data and the object's size in twips.
struct TDocDrawnBlip {
  size_t Fbse = 0;
  size_t End = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TDocObjectImage;

// The story value while a text box is read, after the model's stories: its paragraphs are kept
// apart until its anchor.
constexpr int32_t DocTextBoxStory = 4;
constexpr int32_t DocHyperlinkStyleId = 85;
constexpr int32_t DocTocFieldType = 13;

// What the document properties block gives the first section, kept so that the section keeps
// it when the section's own properties are applied.
struct TDocDopValues {
  bool Valid = false;
  uint8_t FacingPages = 0;
  uint8_t MirrorMargins = 0;
  uint8_t SeparatorFlags = 0;  // grpfIhdt: the note separators Word 6 files store
  TNoteOptions Footnotes;
  TNoteOptions Endnotes;
};

// The size in bytes of the Word 97 sprm at p (code included), with avail bytes left in its
// list; more than avail when the list ends inside it.
int32_t Word97SprmSize(const uint8_t* p, int32_t avail);

class TWordReader {
public:
  static constexpr int32_t FibSize = 1536;
  // The most styles, fonts and lists read from one file; real files stay far below.
  static constexpr int32_t MaxStyles = 4096;
  static constexpr int32_t MaxFonts = 4096;
  static constexpr int32_t MaxLists = 4096;

  TWordReader(TLoadContext& context, std::string wordDocument);
  TWordReader(const TWordReader&) = delete;
  TWordReader& operator=(const TWordReader&) = delete;
  ~TWordReader();

  // --- Frame (DocReader.cpp) ---

  bool Word97() const { return FWord97; }
  // The FIB field of the generation being read: Word 97 offset or Word 6 offset.
  uint32_t FibDWord(int32_t word97, int32_t word6) const;
  // fc and lcb of a FIB pair; lcb 0 when the pair lies beyond the FIB.
  std::pair<uint32_t, uint32_t> FibPair(int32_t word97, int32_t word6) const;
  // The bytes of a FIB pair from the table stream (checked).
  std::string_view TableBlock(int32_t word97, int32_t word6) const;

  // --- Properties (DocProperties.cpp) ---

  // The size in bytes of the sprm at p (code included), with avail bytes left in its list.
  int32_t SprmSize(const uint8_t* p, int32_t avail) const;
  // Applies each sprm of the list to the records given (nullptr: that kind is skipped).
  void ApplyList(const uint8_t* list, int32_t length, TDocParRecord* par, TDocRunRecord* run,
                 TDocSectionRecord* section, TDocListOwner owner);
  // The paragraph record of a property page entry (style number and list).
  void ParRecordOfEntry(std::string_view entry, TDocParRecord& record);
  // The run values merged over a base with the toggle rule.
  static void MergeRun(TCharFormat& target, const TDocRunRecord& run, const TCharFormat& styleFormat);
  int32_t FontOfFileNumber(int32_t number) const;
  // The text being read lies in the result of an open table of contents.
  bool InTocResult() const;
  void ApplyTabs(const uint8_t* operand, int32_t size, bool withTolerances, TDocParRecord& record, TDocListOwner owner);
  void ApplyListOverride(int32_t ilfo, TDocParRecord& record);
  void ApplyWord6Numbering(const uint8_t* operand, int32_t size, TDocParRecord& record);
  void ApplyWord6RowDefinition(const uint8_t* operand, int32_t size, TDocParRecord& record);
  void ApplyParSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocParRecord& record, TDocListOwner owner);
  void ApplyTableSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocParRecord& record);
  void ApplyRunSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocRunRecord& record, TDocListOwner owner);
  void ApplySectionSprm(uint16_t code, const uint8_t* op, int32_t opSize, TDocSectionRecord& record);
  // Word 6 codes become the Word 97 code of the same meaning (0 for none).
  static uint16_t Word97CodeOf(uint8_t word6Code);

  // --- Styles, fonts and lists (DocStyles.cpp) ---

  void ReadFonts();
  void ReadStyleSheet();
  void ReadListTables();
  // Returns the level's picture-bullet number; -1 when the level has no picture bullet.
  int32_t ReadLevel(std::string_view& data, TListLevel& level);
  // The style's values over its bases', as the list decoding and runs see them.
  void StyleEffective(int32_t styleIndex, TCharFormat* charFormat, TParFormat* parFormat) const;

  // --- Text (DocText.cpp) ---

  void ReadText();
  void LoadBinTable(int32_t word97, int32_t word6, TDocBinTable& table);
  // The property bytes of the run holding fc; false when no page holds it.
  bool LookUpRun(TDocBinTable& table, int64_t fc, bool paragraph);
  // The characters of a story, or of its part [from, to) counted from the story's start.
  void ReadPieces(int32_t story, int32_t from = 0, int32_t to = INT32_MAX);
  // The field type the story's field table gives for a field beginning at cp; 255 none.
  int32_t FieldTypeAt(int32_t cp);
  // A field mark is a character marked special or one that the story's field table lists.
  bool IsFieldMark(int32_t cp, bool special) const;
  void BeginField(int32_t cp);
  void SeparateField();
  void EndField();
  // The innermost open field ends: made when it still has none, its end tag placed. True when
  // the end tag went into the current paragraph.
  bool CloseField();
  // A SYMBOL field for a character of a symbol run: its font from the file's font number.
  void SymbolField(int32_t code, int32_t fileFont);
  // The character of a SYMBOL field: a byte below 256, else a Unicode tag.
  void AppendSymbolCharacter(int32_t code);
  // Whether fields being read belong to a header or footer.
  bool InHeaderStory() const;
  // The paragraph before the current one in the story being read; nullptr when none.
  TPar* PreviousParagraph();
  // The bookmarks' names and positions; their fields join the document before the text.
  void ReadBookmarks();
  // At a text position of the main text or a note: the bookmarks that start and end there.
  // starts false: only the ends.
  void BookmarkEvents(int32_t cp, bool starts = true);
  // Loads the footnote and endnote reference tables before the main text.
  void LoadNoteReferences();
  // At a main-text position: opens the note reference that starts here.
  void NoteReferenceEvents(int32_t cp, bool deleted);
  // The footnote or endnote texts, each linked with its reference.
  void ReadNoteTexts(bool endnotes);
  // Reads [from, to) of a file story into a paragraph range of the model story that the field
  // encloses; returns the paragraph that took the end tag.
  TPar& ReadEnclosed(int32_t fileStory, int32_t from, int32_t to, TField& field);
  // The header and footer story, each entry of the header table into its section's slot.
  void ReadHeadersFooters();
  // The header table as six entries (from, to) per separator group and per section.
  std::vector<std::pair<int32_t, int32_t>> HeaderEntries(const std::vector<int32_t>& cps);
  // --- Document properties (DocDocumentInfo.cpp) ---

  void ReadDop();
  // The properties block's facing pages, mirror margins and note options.
  void ApplyDop(TSection& first) const;
  // A string table in its Word 97 (UTF-16 or 8-bit) or Word 6 form; a string cut short ends it.
  std::vector<std::u16string> ReadStringTable(std::string_view data) const;
  void ReadAssociations();
  // The summary information property set; its strings replace the association strings.
  void ReadSummaryInformation(std::string_view stream);

  // --- Pictures and drawn objects (DocPictures.cpp) ---

  // A picture at the current character: from the Data stream, or the blip of a drawn object.
  void InsertPicture(const TDocDrawnBlip* drawn);
  // The drawn object anchored at cp: its picture, or the text of its text box.
  void DrawnObject(int32_t cp);
  bool LoadBlip(std::string_view buffer, size_t at, size_t limit, TDocObjectImage& image, int32_t width, int32_t height);
  bool LoadBseBlip(std::string_view buffer, size_t fbse, size_t end, bool inDrawing, TDocObjectImage& image,
                   int32_t width, int32_t height);
  void LoadDrawing();
  void CollectShapes(const TDocArtRecord& container, int32_t depth);
  bool FindShape(uint32_t id, TDocShape& shape) const;
  // Inserts the paragraphs of text box `index` at the current position; false when it has none.
  bool InsertTextBox(int32_t index);
  // The text boxes of file story 5 (main text) or 6 (headers), each into its paragraph list.
  void ReadTextBoxes(int32_t fileStory);

  void ReadPiece(const TDocPiece& piece, int32_t storyStart, int32_t storyEnd);
  // The text's pieces in order, without overlaps, read from the file on the first call.
  const std::vector<TDocPiece>& Pieces();
  void RefreshParagraph(int64_t fc);
  void RefreshRun(int64_t fc);
  void ComputeCharFormat();
  // alsoFrom: a value that differs from it is written too, whatever the tags so far set.
  void EmitChangedChars(bool all, const TCharFormat* alsoFrom = nullptr);
  void NewParagraph(bool withMark);
  void StartParagraphAt(int64_t fc);
  void AppendSpecial(uint8_t code);
  void AppendText(const char* text, int32_t count);
  // The document receives content for a header or footer: no notes, headers or sections.
  bool SubStoryContent() const;
  void HandleCellMark();
  void HandleSectionBreak(int32_t cp);
  bool SectionRecordAt(int32_t cp, TDocSectionRecord& record);
  void CopySectionRecord(const TDocSectionRecord& record, TSection& section);
  void FinishRow();
  std::pair<int32_t, int32_t> StoryRange(int32_t story) const;

  TLoadContext& FContext;
  TDoc& FDoc;
  TDocStream FWord;
  TDocStream FTableStream;
  const TDocStream* FTable = &FWord;
  TDocStream FData;
  bool FHasData = false;
  bool FWord97 = true;
  bool FComplex = false;
  int32_t FLanguage = 1033;
  bool FSkipNextAnld = false;
  bool FInHugeList = false;

  std::vector<int32_t> FFontMap;       // file font number → font-table index
  std::vector<int32_t> FFontCharsets;  // the file's character set of each font
  std::vector<int32_t> FMissingFonts;  // file font numbers that name no font of the program
  std::unique_ptr<TStyleList> FCharStyles;
  int32_t FCurrentBaseStyle = -1;      // while a style's lists are decoded
  const TStyle* FDecodingStyle = nullptr;
  // Set while a list level is decoded: sprmCPbiGrf and sprmCPbiIBullet go to it.
  TListLevel* FLevelBeingRead = nullptr;
  int32_t FLevelPictureFlag = 0;
  int32_t FLevelPictureNumber = 0;
  std::vector<std::unique_ptr<TAutoList>> FTempLists;
  std::vector<int32_t> FTempListIds;
  std::vector<std::array<int32_t, 9>> FTempListPictures;  // per level its picture-bullet number, -1 none
  // The levels of the document's lists that take a picture of the "_PictureBullets" bookmark.
  std::vector<TPictureBulletRef> FPictureBullets;

  // Text state.
  TDocBinTable FParBins;
  TDocBinTable FRunBins;
  std::string FPlcfSed;
  std::vector<int32_t> FSectionCps;
  std::vector<std::string> FClxLists;  // the property lists of the CLX
  const TDocPiece* FPiece = nullptr;
  std::vector<TDocPiece> FPieces;
  bool FPiecesRead = false;
  TDocParRecord FPar;
  TDocRunRecord FRun;
  TDocParRecord FPieceParExtra;
  TParFormat FParFormat;
  TCharFormat FCharFormat;
  TCharFormat FEmitted;
  int32_t FCodePage = 0;      // of the current code-page run; 0 none
  bool FNeedParagraphRefresh = true;  // a paragraph was started and has no formats yet
  std::vector<TDocFieldLevel> FFields;  // the open fields, innermost last
  int32_t FFieldStory = -1;              // the file story whose field table is loaded
  std::vector<std::pair<int32_t, int32_t>> FFieldTypes;  // story position, type
  std::vector<int32_t> FFieldMarks;  // story positions of every mark the field table lists
  int32_t FStoryBase = 0;                // the first position of the file story being read
  int64_t FCharsRead = 0;
  // What was left out of the read, each said once when the document has opened.
  std::vector<std::string> FDamage;
  void NoteDamage(const std::string& what) {
    if (std::find(FDamage.begin(), FDamage.end(), what) == FDamage.end()) FDamage.push_back(what);
  }
  int32_t FCurrentCp = 0;
  std::vector<TField*> FBookmarks;
  std::vector<int32_t> FBookmarkEnds;                        // per bookmark its end index; -1 before its start
  std::vector<std::pair<int32_t, int32_t>> FBookmarkStarts;  // position, bookmark (with the end index in FStartEnds)
  std::vector<int32_t> FStartEnds;
  std::vector<std::pair<int32_t, int32_t>> FBookmarkStops;   // position, end index
  size_t FNextStart = 0;
  size_t FNextStop = 0;
  TDocNoteReferences FFootnoteRefs;
  TDocNoteReferences FEndnoteRefs;
  TField* FOpenReference = nullptr;  // waits for the character after its mark
  int32_t FOpenReferenceCp = -1;
  TDocDopValues FDop;
  int32_t FPictureScaleX = 0;  // from the current piece's own list; 0 none
  int32_t FPictureScaleY = 0;
  bool FDrawingLoaded = false;
  std::string FDrawing;                                // the drawing data of the table stream
  std::vector<std::pair<size_t, size_t>> FBlipStore;  // each BSE's data and end in FDrawing
  std::vector<TDocShape> FShapes;
  // Per text-box story (0 main text, 1 headers) the paragraphs of each text box.
  std::array<std::vector<std::vector<TParPtr>>, 2> FTextBoxes;
  std::vector<TParPtr> FTextBoxPars;  // the text box being read
  bool FTextBoxInHeader = false;
  int32_t FStory = 0;  // the story whose paragraphs are being read (Story::Main or HeadersFooters)
};

}  // namespace tessarin
