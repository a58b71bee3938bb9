// RtfReader.h — the RTF reader: one pass over the load's read buffer that turns groups,
// destinations, control words and text into the document's paragraphs, with the working state
// of that one read. The frame (groups, destinations, text) and the formatting words are built;
// the font, colour, style and list tables, the structure words (paragraphs, tables, sections,
// notes, headers and footers) and fields, bookmarks, pictures and objects live in files of
// their own and are reached through the entry points declared below.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/io/ReaderServices.h"
#include "document/io/rtf/RtfControlWords.h"
#include "document/io/rtf/RtfTokens.h"
#include "foundation/FormatRecords.h"
#include "document/model/TAutoList.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"

namespace tessarin {

class TLoadContext;
class TPar;
class TStyle;

// Reads the whole RTF text of the load's buffer into its document. False after an error; a
// file source has then shown "Error opening document ...". A cancelled read (TAbort) fails
// without a message.
bool ReadRtf(TLoadContext& context);
// Makes ReadRtf the reader of the RTF format (and so of the encrypted format, whose body is RTF).
void RegisterRtfReader();

// Bits of TRtfReader's flags.
namespace RtfReaderFlag {
enum : uint16_t {
  MacText = 0x0001,          // text bytes are Mac Roman and converted as they are read
  InStyleSheet = 0x0002,     // formatting words go to the style being defined
  Endnote = 0x0004,          // the note being read is an endnote
  InHeaderFooter = 0x0008,
  SkipText = 0x0010,         // text, special characters and breaks are dropped; kept per group
  InTocResult = 0x0020,      // the result of a table-of-contents field: the Hyperlink rule applies
  InFieldInstruction = 0x0040,
  InListPicture = 0x0080,
  InListOverride = 0x0100,
  OverrideStartAt = 0x0200,
};
}  // namespace RtfReaderFlag

// One entry of the file's font table.
struct TRtfFontEntry {
  int32_t FileNumber = 0;  // \f N
  int32_t FontIndex = 0;   // in the font manager
  std::string Name;
  int32_t Charset = UndefValue;  // UndefValue when the entry had no \fcharset
};

// What a closing brace restores.
struct TRtfGroupState {
  TCharFormat Char;
  TParFormat Par;
  int32_t UnicodeSkip = 1;
  bool SkipText = false;
};

// The working state of one read. The reader writes straight into the load's current paragraph:
// each change of a character value is appended as a format tag when its word is read, and each
// closing brace appends the tags that bring back the enclosing group's values.
class TRtfReader {
public:
  // Groups nested deeper than this are skipped whole: a hostile file must not exhaust memory
  // or the stack. Real documents stay far below it.
  static constexpr int32_t MaxGroupDepth = 3000;
  // Destination handlers re-enter the group reader, so their nesting is bounded apart and
  // much lower; each level costs stack.
  static constexpr int32_t MaxDestinationNesting = 200;
  // The program keeps every tab table for good and finds one by a linear search, so one read
  // registers at most this many different tables; a paragraph with yet another keeps none.
  static constexpr size_t MaxTabTables = 4096;

  explicit TRtfReader(TLoadContext& context);
  TRtfReader(const TRtfReader&) = delete;
  TRtfReader& operator=(const TRtfReader&) = delete;

  // Reads to the end of the outermost group; throws what the buffer or the model throws.
  void Read();

private:
  // --- The frame: groups, destinations and text (RtfReaderGroups.cpp) ---

  // Reads one group; the cursor stands on its opening brace (the outermost call also accepts
  // content without one). Push saves the state at its start and restores it at its end.
  void ReadGroup(bool push);
  // Reads the rest of a group whose opening brace (and first word) the caller stepped over, to
  // and with its closing brace; nested ordinary groups are read in the same loop.
  void ReadGroupContent(bool push);
  // The cursor stands on an opening brace: a "{\*" group or one whose first word is a
  // destination is dispatched (or skipped) and true returned; false leaves the cursor there.
  bool DispatchIfDestination();
  // Runs the handler of a destination word; the cursor stands after the word, and the handler
  // consumes the group to and with its closing brace.
  void DispatchDestination(int32_t index);
  // Skips a balanced group from its opening brace, without recursion.
  void SkipGroup();
  // Skips the rest of the group the cursor is in, with its closing brace.
  void SkipRestOfGroup();
  // Reads the rest of a group whose control words matter but whose text does not, to and with
  // its closing brace: nested groups are dispatched as destinations or else skipped, text and
  // escapes are stepped over, and each control word goes to onWord with its keyword index (-1
  // for a word the reader does not know).
  void ReadGroupWords(const std::function<void(const TRtfToken& token, int32_t index)>& onWord);
  // Whether the group being read is over: the data has ended, or its closing brace stands at
  // the cursor and is stepped over. Refills the buffer first, so a word at the cursor is whole.
  bool GroupEnded();
  // Whether the word, standing first in a group, opens a destination.
  static bool IsDestinationWord(int32_t index);
  // Skips until the braces met close the given number of open levels.
  void SkipGroupLevels(int64_t level);
  // Steps over blanks and line breaks, then over a closing brace when one stands there.
  void StepOverClosingBrace();
  // The text of the rest of the group, up to its closing brace, which stays unread; with a
  // terminator, reading stops right after the first one. 8-bit text keeps the bytes as they
  // are; UTF-16 text converts them with the code page of the font in effect.
  std::string ReadDestinationText(int32_t terminator = -1);
  std::u16string ReadDestinationTextWide(int32_t terminator = -1);
  void ReadDestinationTextInto(std::string* bytes, std::u16string* chars, int32_t terminator);
  // Push saves the character format, the current paragraph's format, the \uc count and the
  // skip-text flag, registering pending tab stops first. Pop appends a tag for each character
  // value that goes back, then restores the rest; the state outside every group stays. A group
  // whose text went to a story of its own pops without tags: the text around it never saw
  // its values.
  void PushReaderState();
  void PopReaderState(bool appendTags = true);

  void ReadBackslash();
  // Document words that the shared word table leaves out because only the reader needs them:
  // \deff N and \ansicpg N. Any other word outside the table is ignored.
  void ApplyUnlistedWord(const TRtfToken& token);
  void ReadHexEscapes();
  void ReadDateGroup(double& target);
  void ReadUnicodeAlternative();
  void ReadUnicodeDestination();
  void ScanNoteSeparator(uint8_t separatorBit);
  // \uN in body text: skips its fallback and stores the character.
  void ReadUnicodeWord(int32_t parameter);
  void SkipUnicodeFallback();
  void StoreUnicodeChar(char16_t ch);

  // --- Formatting words (RtfFormattingWords.cpp) ---

  // Applies a control word that is not a destination to the given formats: in body text the
  // current character format and the current paragraph's format, in the style sheet the
  // style's. Words of the other parts of the reader are passed on to their entry points.
  void ApplyControlWord(const TRtfToken& token, int32_t index, TCharFormat& charFormat, TParFormat& parFormat);
  bool ApplyCharacterWord(const TRtfToken& token, TRtfKeyword word, TCharFormat& charFormat);
  bool ApplyParagraphWord(const TRtfToken& token, TRtfKeyword word, TParFormat& parFormat);
  bool ApplyTextOrDocumentWord(const TRtfToken& token, TRtfKeyword word, TCharFormat& charFormat);
  // Stores a character value and appends its tag, unless the Hyperlink rule holds it back.
  void SetCharValue(TCharFormat& format, int32_t index, int32_t value, bool hyperlinkRule = true);
  void SetToggle(TCharFormat& format, int32_t index, int32_t toggle);
  bool HyperlinkStyleHolds(int32_t index, int32_t value, const TCharFormat& format) const;
  // The colour of the colour table, automatic for an index it does not have.
  int32_t ColorOfIndex(int32_t index) const;
  // The font-manager index of \f N.
  int32_t FontOfFileNumber(int32_t fileNumber) const;
  // The temporary tab table becomes the format's tab table when it holds stops.
  void RegisterTempTabs(TParFormat& parFormat);

  // --- Font, colour, style and list tables (RtfReaderTables.cpp) ---

  // Called once before reading.
  void BeginTables();
  // The destinations fonttbl, colortbl, stylesheet, listtable, list, listlevel, leveltext,
  // listoverride, lfolevel, listpicture, pn, pntxta, pntxtb; false for any other word. The
  // cursor stands after the word; the handler consumes the group with its closing brace.
  bool DispatchTableDestination(int32_t index);
  // The list words (\listid, \listhybrid, \listsimple, \levelstartat, \listoverridestartat) and
  // \ls inside a list override; false when the word is not one of them.
  bool ApplyListWord(const TRtfToken& token, int32_t index, TParFormat& parFormat);

  // Style sheet, list tables and old-style numbering being read (RtfReaderStyles.cpp,
  // RtfReaderLists.cpp)
  static constexpr std::array<int32_t, ListLevelCount> UnresolvedPictures() {
    std::array<int32_t, ListLevelCount> numbers{};
    numbers.fill(-1);
    return numbers;
  }
  struct TRtfListDefinition {
    int32_t FileId = 0;
    std::unique_ptr<TAutoList> List;
    int32_t LevelsRead = 0;
    // Per level, the bullet picture a file without a list-picture group names by its place
    // in the picture-bullet bookmark; -1 none.
    std::array<int32_t, ListLevelCount> PictureNumbers = UnresolvedPictures();
  };
  // An override's levels start unset: UndefValue for numbers, 255 for the byte values.
  struct TRtfListOverride {
    int32_t ListId = UndefValue;
    int32_t Number = 0;
    int32_t Level = 0;
    std::array<TListLevel, ListLevelCount> Levels;
  };
  // Steps over the control word at the cursor (a backslash and a letter); its keyword index.
  int32_t TakeControlWord(TRtfToken& token);
  void ReadFontTable();
  void ReadColorTable();
  void ReadStyleSheet();
  void ReadStyleEntry();
  int32_t ReadHotKey();
  void ReadStyleOverrides(TStyle& style);
  void FinishStyleSheet();
  void ReadListTable();
  void ReadListDefinition();
  void ReadListLevel();
  void ReadLevelText();
  void ReadListOverride();
  void ApplyListOverride();
  void ReadOldNumbering();
  // The level that \listlevel and \leveltext fill: the override's current one inside an
  // override, else the next one of the last definition; nullptr when there is none.
  TListLevel* ListLevelTarget();
  std::vector<TRtfListDefinition> FListDefinitions;
  TRtfListOverride FListOverride;
  // Pictures of the list-picture group in file order, which the picture reader collects while
  // InListPicture is set; \levelpicture N names entry N.
  std::vector<TDocObject*> FListPictures;
  bool FListPicturesRead = false;
  // Levels that name their bullet by its place among the pictures of the hidden bookmark
  // "_PictureBullets" instead; they get their pictures, and the bookmark is taken out, once the
  // text is read.
  std::vector<TPictureBulletRef> FPictureBullets;
  void ResolvePictureBullets();
  std::string FNumberTextBefore;  // \pntxtb and \pntxta of the \pn group being read
  std::string FNumberTextAfter;

  // --- Paragraphs, tables, sections, headers, footers and notes (RtfReaderStructure.cpp) ---

  // Called once before reading and once after the outermost group.
  void BeginStructure();
  void FinishStructure();
  // The destinations header..., footer..., footnote, shpinst; false for any other word.
  bool DispatchStructureDestination(int32_t index);
  // \par, \cell, \row, \sect, section, row, cell, border, column and note words; false when the
  // word is not one of them.
  bool ApplyStructureWord(const TRtfToken& token, int32_t index, TParFormat& parFormat);
  // Ends the current paragraph with the code (paragraph end) and starts the next one, which
  // takes the paragraph format and, through tags, the current character format.
  void EndParagraph(uint8_t code);
  // Structure being read (RtfReaderStructure.cpp, RtfReaderRows.cpp, RtfReaderSections.cpp,
  // RtfReaderNotes.cpp). What a header, footer, note or shape sets aside and brings back:
  // The shading words of a row or cell as the file gave them. The records hold one background
  // colour, which is the shading shown.
  struct TShadingWords {
    int32_t Background = AutoColor;
    int32_t Pattern = AutoColor;
    int32_t Shade = 0;  // in hundredths of a percent
  };
  struct TRowState {
    std::unique_ptr<TTableRow> Row;  // being defined; a row end hands it to the document
    TCellRecord Cell;                // the next \cellx appends it
    int32_t CellEnds = 0;            // in the current row
    TShadingWords RowShading;        // until \trowd
    TShadingWords CellShading;       // until \cellx
  };
  TRowState FRowState;
  int32_t FRowWidthKind = 0;  // \trftsWidth: \trwWidth counts only in twips
  // Where the next border words go; each is cleared once used, all three at \cellx.
  int32_t* FBorderWidth = nullptr;
  int32_t* FBorderKind = nullptr;
  int32_t* FBorderColor = nullptr;
  TSection* FSection = nullptr;  // the document's last section
  int32_t FColumn = 0;           // \colno, from 1; 0 none yet
  // The story (1 to 3) whose paragraphs are being read into the load's story list, and the
  // index there of its first paragraph; Story::Main otherwise.
  int32_t FStory = 0;
  size_t FStoryStart = 0;
  TRowState NewRowState() const;
  void ClearBorderTargets();
  // Appends the ending tag (cell end, section break, row end) and starts the next paragraph.
  void EndParagraphWith(uint8_t kind, int32_t value, uint8_t code);
  void StartNextParagraph();
  bool ApplyRowWord(const TRtfToken& token, int32_t index);
  bool ApplySectionWord(const TRtfToken& token, int32_t index);
  void EndCell();
  void EndRow();
  // Tables are one level deep, and the words of nested tables are not in the control-word
  // table, so they are known by name here: an inner cell's end ends a paragraph of the outer
  // cell; the nesting depth (\itap) and the inner rows (defined in an ignorable group) leave
  // the outer row as it is.
  void ApplyNestedTableWord(const TRtfToken& token);
  // "{\nonesttables ...}" is the text for readers without nested tables: this reader reads
  // the nested rows instead, so the group is skipped.
  static bool IsNoNestedTablesGroup(const TRtfToken& token);
  void EndSection();
  // Sets aside the row being read and the current paragraph for a header, footer, note or
  // shape group, and brings them back after it.
  class TStoryScope;
  // The load reads content to be pasted into a header or footer: it takes no header, footer
  // or note groups of its own.
  bool ReadsContentForHeaderFooter() const;
  void ReadHeaderFooter(int32_t slot);
  void ReadFootnote();
  // The stream position of the paragraph's last character, found from the end of its content
  // (and from the note before it in the same paragraph) rather than from its start.
  int32_t LastCharStreamPos(const TPar& par);
  void ReadShapeInstruction();
  // Page sizes and margins from the file, checked once everything is read.
  void ValidateSectionPages();

  // --- Fields, bookmarks, index entries, pictures and objects (RtfReaderFields.cpp) ---

  // The destinations field, fldinst, bkmkstart, bkmkend, xe, pict, picprop, jpegdata, object,
  // objclass, objname, objdata, result; false for any other word.
  bool DispatchFieldDestination(int32_t index);
  // \objemb, \objlink, \objautlink, \objhtml, \objocx, \objw, \objh and the picture words;
  // false when the word is not one of them.
  bool ApplyObjectWord(const TRtfToken& token, int32_t index);

  // Fields, bookmarks, index entries (RtfReaderFields.cpp), pictures and objects being read
  // (RtfReaderPictures.cpp)
  // Where the current paragraph stood when a field group began: a result that leaves all of
  // it as it was added no characters.
  struct TFieldStartMark {
    const TPar* Par = nullptr;
    int32_t Length = 0;
    int32_t ParCount = 0;
    size_t StoryParCount = 0;
  };
  TFieldStartMark MarkFieldStart() const;
  bool NothingAddedSince(const TFieldStartMark& mark) const;
  // The paragraph in front of the current one in the list being filled; nullptr when the
  // current one is the first.
  TPar* PreviousPar() const;
  void ReadField();
  void FinishField(class TField& field, const TFieldStartMark& mark);
  void ReadFieldInstruction();
  void AppendSymbolResult(const class TField& field);
  void AppendPlaceholderPicture();
  bool MovePictureIntoHyperlink();
  // False when the start tag is not in the current paragraph; the field then stays.
  bool RemoveFieldStart(class TField& field);
  // An end tag goes behind the last character of a result that ended with a paragraph mark.
  void AppendFieldEnd(const class TField& field, bool toCurrent);
  void ReadBookmarkStart();
  void ReadBookmarkEnd();
  void ReadIndexEntry();
  void ReadPicture();
  // Reads a \pict group into the object; false when the picture is to be discarded.
  bool ReadPictureInto(class TDocObject& object);
  void ReadPictureProperties(class TDocObject& object);
  // The text of the rest of a group up to and with its closing brace, without control words
  // and nested groups.
  std::string ReadPlainGroupText();
  void ReadObject();
  // \objclass, \objname and \objdata of the object being read.
  void ReadObjectPart(TRtfKeyword word);
  void ReadObjectResult();
  class TField* FCurrentField = nullptr;
  // The paragraph a \field group began in while its \fldinst has not come yet.
  const TPar* FFieldAwaitingInstruction = nullptr;
  std::vector<std::string> FBookmarkNames;  // of this read, case folded and sorted
  class TDocOLEObject* FCurrentObject = nullptr;  // owned by ReadObject while it reads
  bool FObjectHasPicture = false;
  TMemory FHexData;  // reused for every picture
  TMemory FPendingJpeg;
  bool FHasPendingJpeg = false;

  // --- Content and buffer helpers (RtfReaderGroups.cpp) ---

  TPar& Par() const;
  bool HasFlag(uint16_t flag) const { return (FFlags & flag) != 0; }
  void SetFlag(uint16_t flag, bool on) { FFlags = uint16_t(on ? FFlags | flag : FFlags & ~flag); }
  bool SkippingText() const { return HasFlag(RtfReaderFlag::SkipText); }
  // Text bytes of 32 and above, converted from Mac Roman while that flag is set.
  void AppendText(uint8_t* text, int32_t count);
  void AppendRawText(const uint8_t* text, int32_t count);
  // A special-character tag and its code in the plain stream.
  void AppendSpecial(uint8_t code);
  void AppendUnicodeTag(char16_t ch);
  // The bytes of a decoded escape run or a \u byte: runs as text, tab, dashes and no-break
  // space as special characters, control bytes dropped.
  void AppendDecodedBytes(uint8_t* bytes, int32_t count, bool convert);
  // The character set of the font in effect, and the code page its text is read in: that of
  // the character set, but Mac Roman in a \mac file for fonts of no set of their own.
  int32_t CurrentCharset() const;
  int32_t CurrentCodePage() const;
  // The font of \deff, which text starts in and \plain brings back; the program's default font
  // when the file names none that its font table has.
  int32_t DefaultTextFont() const;
  // The character set that the font-table entries without \fcharset take: that of \ansicpg;
  // UndefValue when the file names no code page the program knows.
  int32_t DocumentCharset() const;

  // --- The font manager's part (RtfReaderFonts.cpp) ---

  // The entry of the same face as the font-manager font for another character set; -1 when
  // there is none.
  int32_t FontForCharset(int32_t font, int32_t charset) const;
  // Gives every entry its font-manager index; returns the font that text starts in.
  int32_t RegisterFonts(std::vector<TRtfFontEntry>& fonts);
  // Text bytes in a font whose code page the model cannot show byte by byte (a double-byte
  // page, or one below 1250, which the model shows as 1252) are decoded as they are read and
  // stored as characters, the way \u characters are; bytes below 128 stay bytes. A lead byte
  // at the end of a run or escape waits in FPendingLead for its trail byte; whatever else
  // comes first ends it as U+FFFD.
  bool DecodesText();
  void AppendCodePageText(const uint8_t* text, int32_t count);
  // Called with the cursor on what follows text: ends a waiting lead byte unless more text
  // stands there.
  void EndLeadUnlessText();
  void FlushPendingLead();
  int32_t FPendingLead = -1;
  struct TCodePageBytes {
    bool Decoded = false;
    std::array<bool, 256> Lead{};  // as the converter reads the page
  };
  std::map<int32_t, TCodePageBytes> FCodePages;  // the pages met in this read
  TCharFormat& CharTarget();
  TParFormat& ParTarget();

  uint8_t* Cursor() const;
  int32_t Unread() const;
  void Advance(int32_t count);
  // Refills the buffer when fewer bytes than a control word may take are left unread.
  void EnsureLookahead();

  TLoadContext& FContext;
  uint16_t FFlags = 0;
  TCharFormat FCharFormat;
  int32_t FUnicodeSkip = 1;
  std::vector<TRtfGroupState> FStateStack;
  int32_t FGroupDepth = 0;
  int32_t FDestinationNesting = 0;

  std::vector<TRtfFontEntry> FFonts;  // sorted by file number once the font table is read
  std::optional<int32_t> FDefaultFontNumber;  // \deff
  int32_t FAnsiCodePage = 0;                  // \ansicpg, 0 when not given
  int32_t FRegisteredFonts = 0;       // entries this read added to the program-wide font table
  // Where the last note's mark stood: its paragraph (and the main text's paragraph count then,
  // so that a paragraph reused from the pool is not taken for it), length, mark position and
  // content count.
  struct TNoteMarkCache {
    const TPar* Par = nullptr;
    int32_t MainPars = 0;
    int32_t Length = 0;
    int32_t MarkPos = 0;
    int32_t ContentCount = 0;
  } FNoteMark;
  std::vector<int32_t> FColors;

  // Character shading read so far: \chcbpat is a highlight only without shading or pattern.
  int32_t FCharShading = 0;
  int32_t FCharPatternColor = AutoColor;
  // The tab tables this read registered, by their stops.
  std::map<std::vector<int32_t>, int32_t> FTabTables;
  // The kind and leader that the next \tx takes.
  int32_t FPendingTabKind = 0;
  int32_t FPendingTabLeader = 0;

  TStyle* FCurrentStyle = nullptr;  // the style being defined in the style sheet
  // Year, month, day, hour, minute, second of the date group being read.
  std::array<int32_t, 6> FDateParts{};
};

}  // namespace tessarin
