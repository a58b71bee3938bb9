// EditPrimitives.h — the document's primitive changes of content: inserting content and
// text, deleting ranges, replacing them, typed input, and the smart spacing at the edges of
// insertions and deletions. Each change is recorded as sub-operations in the open operation
// and keeps fields, notes, sections and table rows consistent.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "foundation/TMemory.h"

namespace tessarin {

class TCompoundFragment;
class TDoc;
class TSection;
class TField;
class TTagObject;

namespace InsertFlag {
enum : int32_t {
  EndsWithAttributes = 0x01,  // the content already restores the format behind it
  SelectInserted = 0x02,
  NoRegister = 0x04,
  SmartSpacing = 0x20,
  Utf16 = 0x800,
  KeepBreaksInTables = 0x4000,
};
}  // namespace InsertFlag

namespace DeleteFlag {
enum : int32_t {
  NoRegister = 0x04,
  NoFormatCarry = 0x08,
  NoNestedDeletes = 0x10,  // the notes of references and the areas of sections stay
  SmartSpacing = 0x20,
  WholeWordSpacing = 0x40,
  MayRemoveLastMark = 0x80,
  KeepEndAtParEnd = 0x100,
  ListCarry = 0x400,
  NoHeaderTransfer = 0x1000,
};
}  // namespace DeleteFlag

// Document state flags of the primitives.
namespace PrimitiveState {
enum : uint8_t {
  KeepCurrentFormat = 35,
  InReplacement = 81,
  CallerRepairsFields = 82,
  DeletingStory = 83,
  NoReplaceRepair = 84,
  KeepWholeHyperlink = 85,
  OvertypeKeepsNext = 123,
  KeepTypingFormat = 130,
  KeepParFormats = 133,
  NoNoteSort = 134,
  InsertingSymbol = 137,
  SymbolEntry = 138,
  SmartSpacingRuns = 141,
  EmptyWholeCells = 144,
  DeleteRuns = 145,
  NoInputNormalization = 149,
};
}  // namespace PrimitiveState

// The AutoCorrect options of one language as smart spacing reads them.
class IAutoCorrectLang {
public:
  virtual ~IAutoCorrectLang() = default;
  // Characters that stand on the left of a word without a space (opening brackets, quotes).
  virtual bool SepL(uint8_t c) const = 0;
  // Characters that stand on its right without a space (closing punctuation).
  virtual bool SepR(uint8_t c) const = 0;
  // 2: the closing curly quote counts as the opening one; 3: guillemets swap.
  virtual int32_t QuoteStyle() const = 0;
  virtual bool IsOpeningQuoteChar(uint8_t c) const = 0;
  virtual bool TwoSentenceSpaces() const = 0;
};

// What the primitives ask of the main window, the language tools and the list services, none of
// which is built yet. The application installs it; tests install a fake. Without it each
// question has the answer of the missing subsystem: overtype is off, no language has AutoCorrect
// options (no separator table applies), there is no time separator, and an empty list item
// keeps its list when Enter is pressed in it.
class IEditEnvironment {
public:
  virtual ~IEditEnvironment() = default;
  virtual bool OvertypeMode() = 0;
  // nullptr: the language has no options, so no separator table applies.
  virtual const IAutoCorrectLang* AutoCorrectAt(TDoc& doc, const TDocPos& pos) = 0;
  // The first character of the user's time separator.
  virtual uint8_t TimeSeparator() = 0;
  // A recorded change of the list services.
  virtual void RemoveListFormatting(TDoc& doc, const TDocRange& range) = 0;
};

IEditEnvironment* EditEnvironment();
void SetEditEnvironment(IEditEnvironment* environment);
bool OvertypeMode();

// Format changes the primitives record themselves.
// The values of `format` that are set and differ; nothing is recorded when none does.
void SetParFormat(TDoc& doc, int32_t par, const TParFormat& format);
void SetCharFormat(TDoc& doc, int32_t par, int32_t start, int32_t end, const TCharFormat& format);
// The paragraph's final mark.
void SetMarkFormat(TDoc& doc, int32_t par, const TCharFormat& format);
void SetSectionHeaders(TDoc& doc, TSection& section, const std::array<TField*, 6>& areas);
// The paragraph takes the style with the style's paragraph and character formats (the
// language stays); for a paragraph that holds only its mark this is also applying the style.
void ResetParToStyle(TDoc& doc, int32_t par, int32_t style);

// The face of an installed font that can show the character, "" when none can. The fonts tried,
// in this order: the format's, those the document's paragraphs name (last paragraph first),
// "Arial", "Times New Roman", "Arial Unicode MS", "Symbol", the user's favourite fonts, then
// every installed family. Without a font manager none is known.
std::string GetFallbackFont(TDoc& doc, char16_t c, const TCharFormat& format);

// The paragraph ends with a paragraph, section, cell or row end. The last paragraph of a
// document read from part of another may end without one, and text is added behind it.
bool EndsWithParagraphMark(const TDoc& doc, int32_t par);
// Where content goes in: a position behind a paragraph's mark is the next paragraph's start,
// and behind a story's last mark the place before that mark. Other positions stay, a position
// past the last paragraph too, for whole paragraphs added at the end of the paragraph list.
TDocPos InsertionPointBeforeMark(const TDoc& doc, TDocPos pos);
// Inserts a content stream with parBreaks paragraph ends at the position.
void InsertFragment(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t flags, int32_t story,
                    int32_t parBreaks);
// The same, handing the sub-operation the objects the content carries that nobody owns yet
// (new sections).
void InsertFragment(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t flags, int32_t story,
                    int32_t parBreaks, std::vector<std::unique_ptr<TTagObject>> adopted);
// Text is 8-bit bytes, or UTF-16 code units with InsertFlag::Utf16.
void InsertText(TDoc& doc, const TMemory& text, const TDocPos& pos, int32_t flags);
// Builds the content stream InsertText inserts; answers the number of paragraph ends, and
// sets onlyAttributes when the text gave nothing but format tags. The new sections of typed
// section breaks (form feed, 0, break kind) go to adopted.
int32_t BuildTextContent(TDoc& doc, const TMemory& text, const TDocPos& pos, int32_t flags, TMemory& content,
                         bool& onlyAttributes, std::vector<std::unique_ptr<TTagObject>>& adopted);
// The entry of the font's face for the character set; the font itself when there is none.
int32_t FontWithCharset(int32_t font, int32_t charset);
// Deletes every range of the fragment, or without one the range from start to end; true when
// something was deleted.
bool DeleteFragments(TDoc& doc, const TCompoundFragment* fragment, const TDocPos& start, int32_t flags,
                     const TDocPos& end);
bool DeleteRange(TDoc& doc, TDocPos start, TDocPos end, int32_t flags, TCompoundFragment* tableRepairs);
void ReplaceRange(TDoc& doc, const TDocPos& start, const TDocPos& end, int32_t flags, const std::u16string& text);
// The same for 8-bit text, or UTF-16 code units with InsertFlag::Utf16.
void ReplaceRangeText(TDoc& doc, const TDocPos& start, const TDocPos& end, int32_t flags, const TMemory& text);
void ReplaceRangeWithFragment(TDoc& doc, const TDocPos& start, const TDocPos& end, int32_t flags, int32_t parBreaks,
                              const TMemory& content);

// Typed input at the caret, inside the operation the dispatcher opened.
void TypeText(TDoc& doc, const TMemory& text, int32_t flags);
void TypeFragment(TDoc& doc, const TMemory& content, int32_t parBreaks, int32_t flags);
void AdjustSelectionForInput(TDoc& doc);

// Smart spacing.
struct TSpacingClasses {
  std::array<uint8_t, 5> Bytes{};
};
namespace SpacingClass {
enum : uint8_t { Blank = 0, Opening = 1, Closing = 2, Word = 3 };
}  // namespace SpacingClass
TSpacingClasses GetSpacingClasses(TDoc& doc, int32_t par, int32_t offset, const IAutoCorrectLang* options);
struct TSpacingResult {
  int32_t RemovedBefore = 0;
  int32_t RemovedAfter = 0;
  int32_t Inserted = 0;
};
TSpacingResult AdjustSpacesAt(TDoc& doc, const TDocPos& pos);

// Installs the bodies of the primitives with the edit-action dispatcher: typed text and typed
// fragments, deleting ranges, replacing a range by text, and the symbol.
void RegisterTypingBodies();

// Document state flags that choose where the language of typed or pasted text comes from.
namespace InputLanguageState {
enum : uint8_t {
  KeyboardLanguage = 36,  // take the active keyboard layout's language
  Pasting = 45,           // the clipboard's locale first
  UserLanguage = 46,
  StoredLanguage = 47,
  NoInputLanguage = 48,
};
}  // namespace InputLanguageState

// Where the input language comes from besides the document: the clipboard, the user's settings,
// the keyboard. The main window installs it; asking without it raises TNotAvailable.
class IInputLanguages {
public:
  virtual ~IInputLanguages() = default;
  // The locale of the clipboard's text (opening the clipboard when it is not open); 0: none.
  virtual int32_t ClipboardLanguage() = 0;
  virtual int32_t UserDefaultLanguage() = 0;
  virtual int32_t KeyboardLanguage() = 0;
  // The input language the document keeps for its text.
  virtual int32_t StoredLanguage(TDoc& doc) = 0;
};
IInputLanguages* InputLanguages();
void SetInputLanguages(IInputLanguages* languages);

struct TInputLanguage {
  int32_t Language = 0;
  int32_t Font = 0;  // the given font's face with the language's character set
};
// Language and font for typed or pasted text in the font; nothing changes (found false) while
// InputLanguageState::NoInputLanguage is set.
TInputLanguage GetInputLanguage(TDoc& doc, int32_t font, bool& found);
// Gives the format the input language and its font.
void ApplyInputLanguage(TDoc& doc, TCharFormat& format);
// The current character format's language, or that of the first selected character when the
// selection mixes languages.
int32_t GetCurrentLanguage(TDoc& doc);

// A paste request. Symbols are a paste of kind 4 (the character in Text, its font and kind
// byte); the Paste commands paste kind 0, the clipboard; the paste body reads the rest.
struct TPasteData {
  uint8_t Kind = 0;
  int32_t Command = 0;
  std::u16string Text;
  std::string FontName;
  uint8_t KindByte = 0;
  int32_t Value = 0;
  int32_t Flags = 0;            // PasteFlag values
  std::string ClipboardFormat;  // kind 0: the MIME type to paste; empty: the paste chooses
  std::filesystem::path FileName;  // kind 2: the file to insert
  int32_t FileFormat = 7;          // kind 2: the format asked for; 7 and above: detected
  const TMemory* RtfData = nullptr;  // kind 3: RTF text owned by the caller
  // Set by callers that move content inside the program (find and replace, captures): the
  // selection is left alone and nothing is normalised, spaced or updated afterwards.
  bool InternalTransfer = false;
};
namespace PasteKind {
enum : uint8_t { Symbol = 4 };
}  // namespace PasteKind
constexpr int32_t PasteCommand = 3360;
// The paste body of the clipboard services; without it pasting raises TNotAvailable.
class IPasteBody {
public:
  virtual ~IPasteBody() = default;
  virtual void PasteFragment(TDoc& doc, const TPasteData& data) = 0;
};
IPasteBody* PasteBody();
void SetPasteBody(IPasteBody* body);
void InsertSymbol(TDoc& doc, const std::u16string& text, const std::string& fontName, uint8_t kindByte);
// Installs the symbol body with the edit-action dispatcher; RegisterTypingBodies calls it.
void RegisterSymbolBody();

// The edit place the document dispatcher remembers across documents (the last place edited
// before a document was closed or left); the main window installs it.
struct TEditPlace {
  TDoc* Doc = nullptr;
  TDocPos Caret;
  TDocRange Selection;
};
class IEditPlaces {
public:
  virtual ~IEditPlaces() = default;
  // False when no place is remembered.
  virtual bool RememberedPlace(TEditPlace& place) = 0;
  virtual void ForgetPlace() = 0;
  virtual void ActivateDoc(TDoc& doc) = 0;
};
IEditPlaces* EditPlaces();
void SetEditPlaces(IEditPlaces* places);
void GoToLastEditPosition(TDoc& doc);

// Hyperlinks whose visible text is their address follow edits of that text.
struct TAddressHyperlink {
  TField* Field = nullptr;
  std::string Address;  // as the visible text was before the edit
};
// The address hyperlinks an edit of the range (an insertion point when empty) may change; an
// insertion of several paragraphs changes none.
std::vector<TAddressHyperlink> CollectAddressHyperlinks(TDoc& doc, const TDocRange& range);
void UpdateHyperlinkAddresses(TDoc& doc, const std::vector<TAddressHyperlink>& links);

}  // namespace tessarin
