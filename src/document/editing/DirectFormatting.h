// DirectFormatting.h — the direct-formatting edit actions: character and paragraph values,
// tab stops, the stepwise larger and smaller commands, page settings and shrinking the page
// count. Each records its sub-operations in the operation that is open (the dispatcher's, or
// that of another edit action that formats as one of its steps) and only fills the post
// actions; none commits, lays out or repaints by itself.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TAutoList;
class TCompoundFragment;
class TDoc;

// Document state flags read or set here.
namespace DirectFormatState {
enum : uint8_t {
  Ready = 11,                // the document follows changes: a format set at the caret is marked
  KeepWindowMeasures = 14,
  SelectionNoRepaint = 17,
  FormatSetAtCaret = 34,     // the typing format was chosen explicitly at the caret
  RowEndsFormattable = 151,  // former row ends take the requested paragraph values
};
}  // namespace DirectFormatState

// Bit 0 of the flags of FormatFont: the selection is not restored after the change, only the
// caret.
constexpr uint8_t FormatFontKeepNoSelection = 0x01;
// Bit 1: the request comes from the language items of a misspelled word's menu, so a caret on
// the word stands for the word even with "Format without selection" off.
constexpr uint8_t FormatFontFromSpellMenu = 0x02;

// The value indexes and modes of the stepping commands.
namespace ParStep {
enum : uint8_t {
  Indent = 0,
  HangingIndent = 1,
  SpaceBeforeDown = 2,
  SpaceBeforeUp = 3,
  SpaceAfterDown = 4,
  SpaceAfterUp = 5,
  Promote = 6,
  Demote = 7,
};
}  // namespace ParStep

// Font-size steps to the neighbouring size of the list of offered sizes; a step above this one
// scales by (step - 2000) percent.
constexpr int32_t PrevListedSizeStep = -2000;
constexpr int32_t NextListedSizeStep = 2000;

// The record the tab action takes: the new default tab distance and the tab table (index into
// the tab manager's tables) given to the paragraphs; UndefValue leaves either alone.
struct TTabChange {
  int32_t DefaultTab = UndefValue;
  int32_t TabTable = UndefValue;
};

class TPar;

// The value of the character-format index in force at each character of the paragraph, read
// from its tags (which are put in canonical order first).
std::vector<int32_t> ValuesPerChar(TPar& par, int32_t index);

// The range, when given, is used instead of the selection; a caret is an empty range. Values
// that are UndefValue stay as they are; a request with nothing set records nothing.
void FormatParagraph(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, const TParFormat& request);
void FormatFont(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, uint8_t flags,
                const TCharFormat& request);
// Without a selection the caret's paragraph.
void FormatTabs(TDoc& doc, const TTabChange& change);
// Index is the character value stepped (1 size, 19 spacing, 20 vertical offset), run by run
// where the range holds several values.
void AdjustFontAttribute(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, int32_t delta,
                         int32_t index);
// Mode as ParStep; runs of paragraphs with equal values step together.
void AdjustParagraphAttribute(TDoc& doc, const TCompoundFragment* selection, const TDocRange* range, int32_t delta,
                              uint8_t mode);
// Steps all text half a point smaller until the page count changes; false, with every step
// taken back, when the text reaches 1 point first.
bool ShrinkPageCount(TDoc& doc);

// The stepped character value with its limits; sizes are the offered font sizes in ascending
// order (half-points).
int32_t SteppedCharValue(int32_t index, int32_t current, int32_t delta, const std::vector<int32_t>& sizes);

// The ready-made lists, in the order the program offers them, among whose outline lists a
// simple list finds the one it becomes when a paragraph of it is demoted below its first level;
// the program installs it. Without it, or without a fitting outline list, the list stays simple.
std::function<std::vector<std::unique_ptr<TAutoList>>()>& ReadyMadeLists();

// Installs the bodies of the direct-formatting edit actions with the dispatcher. Parameter
// slots: page settings (TPageParams, TDocRange); paragraph (TCompoundFragment or nullptr,
// TDocRange or nullptr, TParFormat); font (the same two, TCharFormat, uint8_t flags); font step
// (int32 delta, int32 index, on the selection); tabs (TTabChange); paragraph step (the same two
// as paragraph, uint8_t mode, int32 delta); shrink page count (none).
// Marks the proofed text of the main story and notes with the language and makes it the
// default, inside the open operation.
void MarkDocumentLanguage(TDoc& doc, int32_t language);
// The body of otChangeDefaultLanguage: records the document's new default language when it
// differs; the text keeps its own.
void ChangeDefaultLanguageBody(TDoc& doc, int32_t language);
// Re-marks the whole text with the language as one undoable step of its own ("change default
// language"), then restarts the background spell check.
void RemarkDocumentLanguage(TDoc& doc, int32_t language);
void RegisterDirectFormattingBodies();

}  // namespace tessarin
