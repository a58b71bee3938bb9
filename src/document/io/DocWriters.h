// DocWriters.h — what a save hands the format writers: the saving options, the write state
// that the pre-pass fills for the rich-text writers, the registry of writers by format, and
// the small queries the writers share.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "document/io/IDocWriteOutput.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "foundation/TMemory.h"

namespace tessarin {

class TDoc;
class TPar;
enum class TDocFormat : uint8_t;

// The bits of TDocSavingOptions::Flags.
namespace SaveFlag {
enum : uint8_t {
  Copy = 0x01,  // the document's revision time, file state and modified flag are left alone
  SingleLine = 0x02,  // plain text on one line, for one-line fields
  Html = 0x04,        // written as HTML whatever the format
  Utf16 = 0x08,       // plain text as UTF-16
  // For the RTF writer: a range that ends with a cell end gets no paragraph end after its
  // closing row (NoParEndAfterRow), or neither the closing row nor the paragraph end.
  NoParEndAfterRow = 0x10,
  NoClosingRow = 0x20,
  NoFieldsOrBookmarks = 0x40,
};
}  // namespace SaveFlag

// Document state flags of saving: the callers set them around a write, the writers read them.
// Writing is the program's own number; the others are the numbers this routine gives its flags.
namespace SaveState {
enum : uint8_t {
  Writing = 78,
  WritingCopy = 220,
  WritingSafeCopy = 221,
  SafeCopyInProgress = 222,
  WritingBackupCopy = 223,
  BuiltForSelectionSave = 224,  // a document made only for Save Selection As or a clip
  KeepsAllLists = 225,          // unused lists are written too
  FieldsNeedUpdate = 226,       // the fields are updated automatically at the next chance
  SaveCommand = 228,            // the document is being saved by the Save command
  AutomaticSave = 229,          // saved by the program on its own (the timer's pass, closing)
  CompactMark = 230,            // stored in a settings value: written as compactly as possible
};
}  // namespace SaveState

// What the command layer is doing while it has a selection written, for the writers that
// record it.
namespace CopyFlag {
enum : uint32_t {
  SelectionCopy = 0x2000,  // a selection copied to the clipboard, the Vizari Veva or by dragging
  SelectionSave = 0x4000,  // a selection saved to a file or the clip library
};
}  // namespace CopyFlag

struct TDocSavingOptions {
  // 0: the document's own file (FileName()); otherwise the bytes are appended to Output.
  uint8_t ToMemory = 0;
  // What to write; whole documents pass the main story, the writers add the other stories.
  TDocRange Range;
  int32_t Format = 0;  // a TDocFormat; 6 and above plain text
  TMemory Output;
  // The document's own name when the file written is another one (copies, backups, safe
  // copies): shown in the progress and recorded in a safe copy.
  std::filesystem::path DisplayName;
  uint8_t Flags = 0;  // SaveFlag
  uint32_t CopyFlags = 0;            // CopyFlag
  int32_t TableSelectionType = 255;  // of a copied cell selection (a TableSelectionKind), 255 none
};

// The write state of one call of TDoc::Write, shared with the writer it runs.
struct TDocWriteContext {
  TDocWriteContext(TDoc& doc, const TDocSavingOptions& options, IDocWriteOutput& output, bool toMemory,
                   std::filesystem::path fileName = {})
      : Doc(doc), Options(options), Output(output), ToMemory(toMemory), FileName(std::move(fileName)) {}

  TDoc& Doc;
  const TDocSavingOptions& Options;
  IDocWriteOutput& Output;
  bool ToMemory = false;
  // The name of the file written, for messages; every writer writes through Output.
  std::filesystem::path FileName;

  // Filled by the pre-pass for formats below 6. The colour table: the automatic colour is
  // always entry 0, every other colour appears once, in the order first met.
  std::vector<int32_t> Colors;
  // One mark per entry of the font manager's table.
  std::vector<uint8_t> UsedFonts;
  // Per list of the document: 0 unused, otherwise its number among the used lists from 1.
  std::vector<int32_t> ListNumbers;
  bool HasFootnotes = false;
  bool HasEndnotes = false;
  bool EastAsianCharset = false;  // a used font has a Japanese or Chinese character set

  // The index of a colour in Colors, -1 when it is not there.
  int32_t ColorIndex(int32_t color) const;
};

// 0 on success, otherwise an error code; a writer catches every failure inside it, a cancelled
// write error included, and returns 2.
using TDocWriter = std::function<uint8_t(TDocWriteContext&)>;
// An empty function takes the writer away. Formats above Text share the plain-text writer.
void SetDocWriter(TDocFormat format, TDocWriter writer);
// The writer of SaveFlag::Html (the web page writer sits above this layer and registers itself).
void SetHtmlWriter(TDocWriter writer);
const TDocWriter& HtmlWriter();
bool HasDocWriter(TDocFormat format);
const TDocWriter& DocWriter(TDocFormat format);
// The plain-text writer as the registry runs it.
void RegisterPlainTextWriter();
// Registers the writer of each format that has one; formats without a writer are refused
// with a clear message.
void RegisterDocWriters();

// Clears and fills the used fonts, colours and list numbers of the context.
void RunWritePrePass(TDocWriteContext& context, int32_t format);

// The range of a header, footer or note (a field of class NoteText or HeaderFooter) is one
// paragraph holding only its mark; writers skip such stories.
bool IsSingleEmptyParagraph(const TDoc& doc, const TDocRange& range);
// The paragraph's format as the RTF and DOC writers store it: a list paragraph that hangs (a
// negative first-line indent, a positive left indent) gets a list tab stop at its left indent
// unless a stop stands there, so that other readers put the text after the label where it shows.
TParFormat WrittenParFormat(const TDoc& doc, const TPar& par);
// The ANSI code page of a font's character set; 1252 for the symbol set.
int32_t GetFontCodePage(int32_t fontIndex);

}  // namespace tessarin
