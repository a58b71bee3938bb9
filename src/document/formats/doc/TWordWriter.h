// TWordWriter.h — the working state of one write of a Word 97 binary document, shared by the
// frame and text (DocWriter.cpp), the property encoders (DocSprmEncoders.cpp) and the style
// sheet, fonts, lists, fields, bookmarks, notes and headers (DocWriterTables.cpp). Every
// stream is built in memory; the compound file is made from them only at the end.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/formats/doc/DocWriter.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;
class TDocObject;
class TField;
class TPar;
class TSection;
class TTableRow;
struct TListLevel;

// Appends a little-endian number of count bytes; bytes beyond the value's four are zeros.
inline void PutDocLe(std::string& out, uint32_t value, int32_t count) {
  for (int32_t i = 0; i < count; ++i) out += char(i < 4 ? value >> (8 * i) & 0xFF : 0);
}
inline void PutDocSprm(std::string& out, uint16_t code) { PutDocLe(out, code, 2); }

// One property page (FKP) being filled: the fcs of its runs, an offset per run and the
// property lists from the end of the page downwards, identical lists stored once.
class TDocPropertyPage {
public:
  static constexpr int32_t Size = 512;
  explicit TDocPropertyPage(bool paragraph) : FParagraph(paragraph) { Clear(); }
  // False when the run and its list do not fit; the page is left as it was.
  bool Add(uint32_t fcStart, uint32_t fcEnd, const std::string& list);
  bool Empty() const { return FFcs.empty(); }
  uint32_t FirstFc() const { return FFcs.front(); }
  uint32_t LastFc() const { return FFcs.back(); }
  // The finished 512 bytes.
  std::string Bytes() const;
  void Clear();

private:
  bool FParagraph;
  std::vector<uint32_t> FFcs;
  std::vector<uint8_t> FOffsets;  // in 2-byte words, 0 none
  std::string FPage;
  int32_t FLow = Size - 1;  // lists lie at and above this offset
  std::map<std::string, uint8_t> FShared;
};

// The field-table entries of one story: the position and the two FLD bytes.
struct TDocFieldEntry {
  int32_t Cp = 0;
  uint8_t Ch = 0;
  uint8_t Flt = 0;
};

struct TDocNoteTables {
  std::vector<int32_t> RefCps;
  std::vector<uint16_t> Frds;
  std::vector<TField*> Texts;
  std::vector<int32_t> TextCps;
};

struct TDocProps;

// The summary information property set of the document's title, author and the like.
std::string DocSummaryInformation(const TDocProps& props);

class TWordWriter {
public:
  static constexpr uint32_t FcMin = 1536;
  // A paragraph list this long goes to the data stream.
  static constexpr size_t HugeListSize = 481;

  TWordWriter(TDoc& doc, const TWordWriteSettings& settings);
  TWordWriter(const TWordWriter&) = delete;
  TWordWriter& operator=(const TWordWriter&) = delete;
  ~TWordWriter();

  std::string Build();

  // --- Frame and text (DocWriter.cpp) ---
  void DecideTextMode();
  void WriteAllText();
  int32_t Cp() const { return int32_t((FWord.size() - FcMin) / (FUnicode ? 2 : 1)); }
  uint32_t Fc() const { return uint32_t(FWord.size()); }
  void PutChar(char16_t ch);
  void PutBytes(std::string_view bytes);  // in the current code page
  void PutWide(std::u16string_view text);
  // Writes paragraphs [first, last] of the range; the CPs written.
  int32_t WriteRange(const TDocRange& range);
  void WriteParagraph(int32_t par, int32_t from, int32_t to, bool lastOfRange);
  void WriteSpecial(int32_t code);
  // A field (not a bookmark or note) has been started and not ended.
  bool FieldsOpen() const;
  // The run in effect takes this format and these extra sprms; a change closes the run before.
  void UseRun(const TCharFormat& format, const std::string& extra);
  void CloseRun();
  void AddCharRun(uint32_t from, uint32_t to, const std::string& list);
  void AddParRun(uint32_t from, uint32_t to, std::string list);
  void ParagraphRun(int32_t par);
  void ExtraParagraphMark(int32_t par);
  // A character written as a run of its own with extra sprms.
  void WriteMarkedChar(char16_t ch, const TCharFormat& format, const std::string& extra);
  void FlushPages();
  void WriteBinTable(std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>>& pages, int32_t fibFc, int32_t fibCpn);
  void WriteSectionTable();
  void WritePieceTable();
  void WriteFib();
  // The document properties block and the association strings, into the table stream.
  void WriteDocumentInfo();
  void SetFib(int32_t offset, uint32_t value, int32_t bytes = 4);
  // Places a block at the end of the table stream and names it in the FIB pair at offset.
  void PlaceTable(int32_t fibOffset, const std::string& block);
  const TCharFormat& StyleCharReference(int32_t style);
  const TParFormat& StyleParReference(int32_t style);
  TParFormat ParagraphValues(const TPar& par, int32_t styleIndex);

  // --- Pictures (DocWriterPictures.cpp) ---
  // hidden: the picture is stored out of sight (a list's bullet picture kept with the text).
  void WritePicture(TDocObject& object, bool hidden = false);

  // --- Property encoders (DocSprmEncoders.cpp) ---
  // noteMark: 1 or 2 adds the footnote or endnote reference style.
  std::string CharList(const TCharFormat& values, int32_t noteMark = 0) const;
  // withStyle: the list starts with the 2-byte style number of value 14. tabReference: the tab
  // table the paragraph's own stops are written against; styleDefinition: the base chain of
  // that style gives the deleted stops.
  std::string ParList(const TParFormat& values, bool withStyle, bool withTabs, int32_t styleIndex, bool styleDefinition) const;
  // rowEndPar: the paragraph that holds the row's end; a range that starts or ends inside the
  // row writes only its cells.
  std::string RowList(const TTableRow& row, int32_t rowEndPar) const;
  // The table around the row that ends in the paragraph, as the range writes it.
  struct TTableExtent {
    bool WholeInRange = false;  // the range holds the whole table
    int32_t Rows = 0;           // rows of the table inside the range
    int32_t TextIndent = 0;     // the least over them of where a row's text starts
  };
  TTableExtent TableExtent(int32_t rowEndPar) const;
  mutable std::map<int32_t, TTableExtent> FTableExtents;  // by the table's first paragraph
  std::string SectionList(const TSection& section, const TSection* previous) const;
  // A list of HugeListSize bytes or more moves to the data stream.
  std::string HugeChecked(std::string list);
  int32_t FontNumber(int32_t font) const;
  int32_t StyleNumber(int32_t style) const;
  int32_t ListNumberOfRef(int32_t listRef) const;

  // --- Styles, fonts, lists, fields, notes, headers (DocWriterTables.cpp) ---
  void NumberFonts();
  void NumberStyles();
  void WriteStyleSheet();
  void WriteFonts();
  void WriteLists();
  std::string LevelRecord(const TListLevel& level) const;
  // The bullet pictures of the lists written, in the order their levels come; a level's
  // picture-bullet number is its place here.
  void CollectPictureBullets();
  void FieldStart(TField& field);
  void FieldEnd(TField& field);
  void CloseOpenFields();
  void WriteNoteStory(bool endnotes);
  void WriteHeaderStory();
  void WriteStoryMark();  // an empty paragraph of the Normal style
  void WriteNoteTables();
  // The caret and the writing target as empty bookmarks at the text's start, which the loader
  // takes out again.
  void AddHiddenBookmarks();
  void WriteBookmarks();
  void WriteFieldTables();

  TDoc& FDoc;
  const TWordWriteSettings& FSettings;
  std::string FWord;
  std::string FTable;
  std::string FData;
  std::string FFib;
  bool FUnicode = false;
  bool FHasPictures = false;
  int32_t FInlineShapes = 0;  // shape ids given to pictures in the text
  int32_t FCodePage = 1252;
  int32_t FStory = 0;  // 0 main, 1 footnotes, 2 endnotes, 3 headers and footers
  int32_t FStoryBase = 0;  // the first CP of the story being written
  uint32_t FFcMac = FcMin;
  int32_t FCcpText = 0, FCcpFtn = 0, FCcpHdd = 0, FCcpEdn = 0;

  // Runs.
  TCharFormat FFormat{};      // the format in effect while a paragraph is walked
  TCharFormat FRunFormat{};
  TCharFormat FRunReference{};
  std::string FRunExtra;
  uint32_t FRunStart = FcMin;
  uint32_t FParRunStart = FcMin;
  int32_t FParStyle = 0;
  int32_t FNoteMark = 0;  // 1 footnote or 2 endnote reference style in the runs
  int32_t FRunNoteMark = 0;
  const TTableRow* FRowOfPar = nullptr;  // the row the paragraph being written ends
  int32_t FRowPar = -1;
  TDocPropertyPage FCharPage{false};
  TDocPropertyPage FParPage{true};
  std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> FCharPages;  // bytes, first and last fc
  std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> FParPages;
  std::map<std::string, uint32_t> FHugeLists;
  std::vector<std::pair<int32_t, const TSection*>> FSections;
  std::vector<TCharFormat> FStyleChars;
  std::vector<TParFormat> FStylePars;

  // Numbers written.
  std::vector<int32_t> FFontNumbers;  // per font-table entry; -1 not written
  std::vector<std::pair<std::u16string, int32_t>> FFontTable;  // name and character set by written number
  std::vector<int32_t> FStyleNumbers;  // per style
  int32_t FMaxStyleNumber = 12;
  std::vector<TDocObject*> FPictureBullets;
  std::map<const TListLevel*, int32_t> FPictureBulletNumbers;

  // Fields, bookmarks and notes.
  std::array<std::vector<TDocFieldEntry>, 4> FFields;  // by story number
  std::vector<TField*> FOpen;
  struct TBookmarkOut {
    std::u16string Name;
    int32_t Start = 0;
    int32_t EndIndex = -1;
    const TField* Field = nullptr;
  };
  std::vector<TBookmarkOut> FBookmarks;
  std::vector<int32_t> FBookmarkEnds;
  std::array<TDocNoteTables, 2> FNotes;
  std::vector<int32_t> FHeaderCps;
  int32_t FStoryDepth = 0;
};

}  // namespace tessarin
