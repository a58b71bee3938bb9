// RtfWriter.h — the RTF writer: a whole document or a range of it as RTF text, through the save
// routine's output, with the header tables, the info group, the body with its paragraphs, notes,
// fields, headers and footers, table rows and section settings, and pictures and objects.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/io/rtf/RtfControlWords.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "foundation/Version.h"

namespace tessarin {

class IDocWriteOutput;
class TAutoList;
struct TDocWriteContext;
class TDoc;
class TDocObject;
class TField;
class TPar;
class TSection;
class TStyle;
struct TListLevel;

// The command layer's copy flags.
namespace RtfCopyFlag {
enum : uint32_t {
  SelectionCopy = 0x2000,  // a selection copied to the clipboard, the Vizari Veva or by dragging
  SelectionSave = 0x4000,  // a selection saved to a file or the clip library
};
}  // namespace RtfCopyFlag

// What one write needs to know besides the document: the caller's request, the results of the
// save routine's pre-pass, and the situation of the program.
struct TRtfWriteSettings {
  TDocRange Range;
  int32_t Format = 0;  // 0 RTF, 4 the encrypted format
  bool ToMemory = false;
  uint8_t Flags = 0;        // SaveFlag of the saving options
  std::string DisplayName;  // the document's own file name when another file is written
  uint32_t CopyFlags = 0;   // RtfCopyFlag
  int32_t TableSelectionType = 255;

  // The save routine's pre-pass: entry 0 of the colours is the automatic colour; the used
  // fonts by font-manager index; per list of the document its number among the used lists
  // from 1, 0 for an unused list.
  std::vector<int32_t> Colors{AutoColor};
  std::vector<uint8_t> UsedFonts;
  std::vector<int32_t> ListNumbers;
  bool HasFootnotes = false;
  bool HasEndnotes = false;

  // The kind of write.
  bool SafeCopy = false;
  bool VizariVeva = false;  // the document written is the Vizari Veva
  bool AutomaticSave = false;
  bool SaveCommand = false;
  bool CompactMark = false;    // the settings code stores the document compactly
  bool EditingObject = false;  // the temporary selection document of an object being edited
  TDocPos CaretBeforeObjectEdit;

  // Options.
  bool SupercompactOption = false;  // "Save s&upercompact RTF documents"
  bool SaveCursorOption = false;    // "Save cursor &position"
  std::string Version{ProgramVersion};  // in the generator group
};

// The settings of a write that the save routine runs: its options, its pre-pass, the
// document's saving state and the load/save options.
TRtfWriteSettings MakeRtfWriteSettings(const TDocWriteContext& context);

// Writes the settings' range as RTF: 0 on success, 2 when anything failed (the caller reports it).
uint8_t WriteRtf(TDoc& doc, IDocWriteOutput& output, const TRtfWriteSettings& settings);

// Makes the RTF writer the save routine's writer of the RTF format.
void RegisterRtfWriter();

// The state of one write. The writer keeps the character and paragraph format that a reader
// has in effect at the current point of the output, and writes only what changes.
class TRtfWriter {
public:
  TRtfWriter(TDoc& doc, IDocWriteOutput& output, const TRtfWriteSettings& settings);
  TRtfWriter(const TRtfWriter&) = delete;
  TRtfWriter& operator=(const TRtfWriter&) = delete;

  // Throws whatever the output or the model throws.
  void Write();

  bool Supercompact() const { return FSupercompact; }
  bool NativePictures() const { return FNativePictures; }

private:
  // --- Primitives (RtfWriter.cpp) ---
  void Put(std::string_view bytes);  // structural bytes: they end a control word
  void WriteRtfKeyword(TRtfKeyword word);
  void WriteRtfKeywordOff(TRtfKeyword word, int32_t value);
  void WriteRtfKeywordNum(TRtfKeyword word, int64_t value);
  // Text that may continue a control word gets its delimiting blank first.
  void SeparateText(char first);
  void WriteRtfText(std::string_view text);
  void WriteRtfText(std::u16string_view text);
  void WriteRtfTextGroup(TRtfKeyword word, std::u16string_view text);
  void WriteRtfIgnorableGroup(TRtfKeyword word, std::u16string_view text);
  void WriteRtfIgnorableGroup(TRtfKeyword word, std::string_view text);
  // Control bytes and bytes above 127: "\'hh" escapes, or the bytes as they are in
  // supercompact mode. Returns the count taken.
  size_t WriteRtfEscapedRun(const char* text, size_t length);
  void WriteHexBytes(const uint8_t* data, size_t count);
  void WriteParEnd();
  void FlushPending();
  int32_t ColorIndex(int32_t color) const;
  // The list's number among the used lists, 0 when it is not written.
  int32_t ListNumberOf(const TAutoList& list) const;

  // --- Header tables, info group and document words (RtfWriter.cpp) ---
  void WriteFontTable();
  void WriteColorTable();
  void WriteStyleSheet();
  void WriteStyle(const TStyle& style, int32_t index);
  void WriteHotKey(int32_t hotKey);
  void WriteListTable();
  void WriteListLevel(const TListLevel& level, const std::vector<TDocObject*>& pictures);
  void WriteInfoGroup();
  void WriteDateGroup(TRtfKeyword word, double date);
  void WriteDocumentWords();

  // --- Formats, body, paragraphs, fields and notes (RtfWriterText.cpp) ---
  void WriteCharValue(int32_t index, int32_t value);
  // Every value of format that differs from reference and is set.
  void WriteCharDifferences(const TCharFormat& format, const TCharFormat& reference, int32_t first = 0);
  void TakeCharFormat(const TCharFormat& format, int32_t first = 0);
  void WriteParValues(const TParFormat& format, const TParFormat& reference);
  void WriteTabStops(int32_t tabTable);
  void WriteParFormat(const TParFormat& format);
  void PushWriterFormats();
  void PopWriterFormats();
  void WriteStoryStart();
  void WriteRtfBody();
  void WriteRtfParagraph(int32_t par, int32_t from, int32_t to);
  void WriteListText(int32_t par);
  void WriteFieldTag(int32_t par, int32_t offset, uint8_t kind, int32_t value);
  void WriteFieldStart(TField& field, int32_t par, int32_t offset);
  void WriteFieldEnd(TField& field, int32_t par);
  void WriteRtfNote();
  void WriteRtfStory(const TField* story, TRtfKeyword word, bool firstSection);
  void WriteSpecialChar(int32_t code);
  bool InTable(int32_t par) const;

  // --- Table rows and sections (RtfWriterTables.cpp) ---
  void WriteRowDefinition(int32_t par);
  void WriteRtfBorder(TRtfKeyword word, int32_t kind, int32_t width, int32_t color);
  void WriteRtfSection(TSection& section);
  void WriteRtfBreakKind(const TSection& section);
  bool IsFirstSectionWritten(const TSection& section) const;
  bool RangeReachesEndOf(const TSection& section) const;

  // --- Pictures and objects (RtfWriterPictures.cpp) ---
  void WriteRtfPicture(TDocObject& picture);
  void WriteRtfObject(TDocObject& object);

  TDoc& FDoc;
  IDocWriteOutput& FOutput;
  const TRtfWriteSettings& FSettings;
  std::string FBuffer;
  bool FNeedBlank = false;
  bool FSupercompact = false;
  bool FNativePictures = false;
  bool FInStyleSheet = false;
  bool FInListTable = false;
  bool FInListText = false;
  bool FInSymbolResult = false;
  bool FHasTables = false;  // a table paragraph lies in the range
  // Notes, headers and footers are written inside the main text and never inside each other,
  // so a damaged story that refers to itself cannot recurse without end.
  bool FInStory = false;
  TField* FPendingNote = nullptr;
  int32_t FPendingNoteOffset = 0;  // the reference mark's offset in its paragraph
  int32_t FPendingNotePar = 0;
  TCharFormat FCurChar;
  TParFormat FCurPar;
  std::vector<TCharFormat> FCharStack;
  std::vector<TParFormat> FParStack;
  std::vector<TField*> FOpenFields;
  int32_t FDefaultParFontStyle = 0;  // the "Default Paragraph Font" character style number
  TSection* FFirstSection = nullptr;  // the section that holds the range's start
  std::vector<TDocObject*> FListPictures;
};

}  // namespace tessarin
