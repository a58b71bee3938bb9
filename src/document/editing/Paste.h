// Paste.h — the paste operation: prepared content (the clipboard, an RTF text, a file, one
// character) is loaded into a hidden document and inserted at the caret, over the selection,
// into table cells or into each range of a multi-selection, as one undo step.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document/io/IMessageBoxes.h"

namespace tessarin {

class IClipboard;
class IPictureFetcher;
class TDoc;
struct TPasteData;

namespace PasteSource {
enum : uint8_t { Clipboard = 0, HistoryItem = 1, File = 2, RtfText = 3, Character = 4 };
}  // namespace PasteSource

// The paste commands, and the modes the operation chooses among.
namespace PasteMode {
enum : int32_t {
  Paste = 3360,
  AsEnvironment = 3380,
  AsNewRows = 3381,
  AsNewColumns = 3382,
  Cells = 3383,
  AsCellContents = 3384,
  TableIntoCells = 3390,
  CyclicIntoCells = 3391,
  IntoEachRange = 3392,
  ColumnBlock = 3399,
};
}  // namespace PasteMode

namespace PasteFlag {
enum : int32_t {
  AtCaret = 1,        // the selection is collapsed first, never replaced or filled
  NotWholeWords = 2,  // no smart spacing
  SelectPasted = 4,   // the pasted content becomes the selection
};
}  // namespace PasteFlag

extern const char* const NoteEndPasteText;
extern const char* const HtmlPasteRefusedText;

// What the choice of a mode looks at.
struct TPasteSituation {
  int32_t Command = PasteMode::Paste;
  bool TextOnly = false;
  bool FromClipboard = true;
  bool ColumnBlockOffered = false;
  bool EditingHeaderFooter = false;
  bool InternalTransfer = false;
  bool AtCaret = false;  // PasteFlag::AtCaret
  bool HasSelection = false;
  int32_t RangeCount = 1;
  // The caret's paragraph is a table paragraph; the selection lies in one table.
  bool CaretInTable = false;
  bool SelectionInOneTable = false;
  bool CaretInFirstRow = false;
  bool CaretOnRowEnd = false;
  // Of the content: the table-selection type it was copied with (255 none), and whether it
  // is exactly one table.
  int32_t ContentTableSelection = 255;
  bool IsWholeTable = false;
  // Of the selection in one table.
  int32_t SelectionTableKind = 0;
  bool SingleRangeEndingAtRowEnd = false;
  bool WholeCells = false;
  bool FirstAndLastCellDiffer = false;
};
struct TPasteDecision {
  int32_t Mode = PasteMode::Paste;
  bool NormalizeTable = false;
};
TPasteDecision ChoosePasteMode(const TPasteSituation& situation);

// What the paste asks of the program around it; the application installs it.
class IPasteHost {
public:
  virtual ~IPasteHost() = default;
  // nullptr: there is no clipboard, and a paste from it ends without a change.
  virtual IClipboard* Clipboard() = 0;
  // The option "Smart Cut && Paste".
  virtual bool SmartCutAndPaste() = 0;
  // The command layer asks for the pasted content to become the selection (drag and drop).
  virtual bool SelectPasted() = 0;
  // The user's option that allows downloading pictures that pasted content names; off unless
  // the user turned it on. The fetcher keeps to the download policy (nullptr: none).
  virtual bool AllowPictureDownloads() = 0;
  virtual IPictureFetcher* PictureFetcher() = 0;
  // Asks the user before a local file that pasted content names is read.
  virtual bool ConfirmLocalPicture(const std::filesystem::path& file) = 0;
};
IPasteHost* PasteHost();
void SetPasteHost(IPasteHost* host);

// While the clipboard history pastes one of its items, the item's kept data stands in for the
// clipboard (nullptr: none); the history sets it around its paste.
IClipboard* PastingStandIn();
void SetPastingStandIn(IClipboard* clip);

// Reads an HTML fragment into the hidden document of a paste; false when it cannot. Without
// one installed, HTML that is offered alone is refused with a message.
class IHtmlFragmentReader {
public:
  virtual ~IHtmlFragmentReader() = default;
  // parCount: the paragraphs read that end with a paragraph mark.
  virtual bool ReadFragment(TDoc& doc, const std::string& html, int32_t& parCount) = 0;
};
IHtmlFragmentReader* HtmlFragmentReader();
void SetHtmlFragmentReader(IHtmlFragmentReader* reader);

// Set by the clip-library insertion and the horizontal-line commands around their paste: a
// clip adopts the destination's formatting unless KeepFormatting (Ctrl held) says otherwise,
// its font too unless KeepFont (a clip of the Symbols folder), and the fields that show
// document facts or dates are updated after it went in.
struct TClipInsertionFlags {
  bool Inserting = false;
  bool KeepFont = false;
  bool KeepFormatting = false;
};
const TClipInsertionFlags& ClipInsertion();
// Sets the flags for the length of a scope and puts back what was there before.
class TClipInsertionScope {
public:
  TClipInsertionScope(bool keepFont, bool keepFormatting);
  TClipInsertionScope(const TClipInsertionScope&) = delete;
  TClipInsertionScope& operator=(const TClipInsertionScope&) = delete;
  ~TClipInsertionScope();

private:
  TClipInsertionFlags FWas;
};

// While it lives (and is on), the messages of a load go nowhere: a file that cannot be read is
// skipped quietly.
class TSilentMessageBoxes final : public IMessageBoxes {
public:
  explicit TSilentMessageBoxes(bool on);
  TSilentMessageBoxes(const TSilentMessageBoxes&) = delete;
  TSilentMessageBoxes& operator=(const TSilentMessageBoxes&) = delete;
  ~TSilentMessageBoxes() override;
  int32_t ShowMessageBox(const std::u16string& text, int32_t kind, int32_t buttons) override;
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t kind, int32_t buttons) override;

private:
  bool FOn;
  IMessageBoxes* FPrevious;
};

// Whether the file's extension names a picture kind the program reads.
bool IsPictureFileName(const std::filesystem::path& file);

// The body of the paste operation, inside an open operation.
void PasteFragment(TDoc& doc, const TPasteData& data);
// Inserts a file at the selection as a paste operation of its own; false when the file could not
// be read (the reader has told the user why) or gave nothing to insert, so that it joins no list
// of inserted files.
bool PasteString(TDoc& doc, const std::filesystem::path& fileName, int32_t fileFormat);

// Installs the paste body with the edit-action dispatcher and as the paste behind symbols, the
// bodies of moving and copying fragments, multi-selection marking and fast-navigation marks,
// and a paste host over the clipboard (nullptr: none; smart spacing stays off until the options
// carry it).
void RegisterPasteBodies(IClipboard* clipboard);

}  // namespace tessarin
