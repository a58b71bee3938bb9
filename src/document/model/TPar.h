// TPar.h — one paragraph: its formatted content stream, its plain stream with one byte per
// character position, and the caches built from them (lines, UTF-16 text, spell marks).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/ContentTags.h"
#include "foundation/FormatRecords.h"
#include "foundation/TMemory.h"

namespace tessarin {

class TDoc;
class TLine;
class TPar;
struct TParWordLists;

namespace ParFlag {
enum : uint16_t {
  LinesValid = 0x0001,
  Normalized = 0x0002,     // content in canonical order; every edit of the content clears it
  IsLabel = 0x0004,        // a list-label paragraph
  HasSymbols = 0x0008,     // symbol-set font, Unicode character or SYMBOL field result
  UnicodeValid = 0x0010,
  WordsValid = 0x0020,
  HasRaised = 0x0040,      // raised or lowered text
  HasObjects = 0x0080,     // a picture or object other than a horizontal line
  HasHorizontalLine = 0x0100,
};
}  // namespace ParFlag

constexpr int32_t DarkBlueMark = 0x800000;

// Paragraphs come from a pool and go back to it when their owner lets them go.
struct TParReturn {
  void operator()(TPar* par) const noexcept;
};
using TParPtr = std::unique_ptr<TPar, TParReturn>;

// What trial layout sets aside and puts back.
struct TParSnapshot {
  std::vector<TLine*> Lines;
  TMemory Content;
  TMemory Plain;
  uint16_t Flags = 0;
};

// Content: text bytes of 32 and above between 8-byte tags. Plain: one byte per character
// position, a text byte as itself and a character tag as its plain code; its Count is the
// paragraph's length, and the last position is the ending character (paragraph end,
// section break, cell end or row end), behind which only zero-width tags may stand.
// Each paragraph starts again from DefCharFormat: the format at a character is the default
// changed by every format tag in front of it in the same paragraph.
class TPar {
public:
  TPar();
  TPar(const TPar&) = delete;
  TPar& operator=(const TPar&) = delete;
  ~TPar();

  TDoc* Doc() const { return FDoc; }
  void SetDoc(TDoc* doc) { FDoc = doc; }
  uint16_t Flags() const { return FFlags; }
  bool HasFlag(uint16_t flag) const { return (FFlags & flag) != 0; }
  void IncludeFlags(uint16_t flags) { FFlags = uint16_t(FFlags | flags); }
  void ExcludeFlags(uint16_t flags) { FFlags = uint16_t(FFlags & ~flags); }
  // Valid only where layout or paragraph sorting last refreshed it.
  int32_t Index() const { return FIndex; }
  void SetIndex(int32_t index) { FIndex = index; }
  TParFormat& Format() { return FFormat; }
  const TParFormat& Format() const { return FFormat; }
  int32_t SpaceBefore() const { return FSpaceBefore; }
  int32_t SpaceAfter() const { return FSpaceAfter; }
  void SetAppliedSpace(int32_t before, int32_t after) {
    FSpaceBefore = before;
    FSpaceAfter = after;
  }
  // Writers of the streams keep both in step and clear ParFlag::Normalized.
  TMemory& Content() { return FContent; }
  const TMemory& Content() const { return FContent; }
  TMemory& Plain() { return FPlain; }
  const TMemory& Plain() const { return FPlain; }
  int32_t Length() const { return FPlain.Count(); }
  // Two bytes, little-endian, per character position; valid while ParFlag::UnicodeValid.
  const TMemory& UnicodeText() const;
  char16_t UnicodeAt(int32_t offset) const;

  std::vector<TLine*>& Lines() { return FLines; }
  const std::vector<TLine*>& Lines() const { return FLines; }
  int32_t LineCount() const { return int32_t(FLines.size()); }
  std::array<int32_t, 3>& LayoutValues() { return FLayoutValues; }

  TPar* Label() const { return FLabel.get(); }
  void SetLabel(TParPtr label) { FLabel = std::move(label); }
  TPar* Owner() const { return FOwner; }
  void SetOwner(TPar* owner) { FOwner = owner; }

  // Frees the lines; when breaking again, normalises and breaks for the available width
  // (twips), otherwise marks lines and canonical order as stale.
  void RebuildLines(bool breakAgain, int32_t availableWidth);
  // The line holding the offset; at a soft line start the caret belongs to the end of the
  // line above unless that line ends with a hard break.
  int32_t FindLine(int32_t offset, int32_t lowestLine, bool preferPrevious) const;
  bool IsPlaced() const;
  // The byte index in Content of the character at the offset, behind the zero-width tags
  // in front of it; the offset is limited to the paragraph.
  int32_t StreamPos(int32_t offset) const;
  void UpdateUnicodeText();
  // The reference of the section whose break ends the paragraph, UndefValue when it ends
  // otherwise.
  int32_t GetSectionBreak() const;
  void SaveContent(TParSnapshot& snapshot);
  void RestoreContent(TParSnapshot& snapshot);
  std::vector<int32_t> GetSymbolCharOffsets();

  // Numbers the automatic note references from the given line on; footnoteNumber and
  // endnoteNumber are those the next reference of each kind gets. True when a mark changed.
  bool RenumberNotes(int32_t lineIndex, int32_t footnoteNumber, int32_t endnoteNumber);
  bool UpdateNoteMarks();
  bool HasNoteMarkChar() const;
  bool IsNumberedListItem() const;
  std::u16string GetListLabelText() const;

  int32_t SpellGeneration() const { return FExtras ? FExtras->SpellGeneration : 0; }
  int32_t CheckedStart() const { return FExtras ? FExtras->CheckedStart : 0; }
  int32_t CheckedEnd() const { return FExtras ? FExtras->CheckedEnd : 0; }
  // Records of three int32: start offset, end offset, underline colour.
  const TMemory& SpellMarks() const;
  int32_t SpellMarkCount() const { return FExtras ? FExtras->SpellMarkCount : 0; }
  bool HasRedMarks() const { return FExtras && FExtras->HasRedMarks; }
  bool HasBlueMarks() const { return FExtras && FExtras->HasBlueMarks; }
  std::vector<int32_t>& SpellArray(int32_t which) { return Extras().SpellArrays[size_t(which)]; }
  // Marks of an older spell-check generation are dropped lazily, here.
  void ResetSpellState();
  // The text changed: what was checked and marked in it no longer holds.
  void ForgetSpelling();
  void AddCheckedSpan(int32_t start, int32_t end);
  void AddSpellMark(int32_t start, int32_t end, int32_t colour);
  // Text coded as having no language gets no mark, yet the paragraph must still tell later
  // passes that it holds text no spellchecker read.
  void MarkTextWithoutSpellchecker();
  bool IsSpellChecked(int32_t start, int32_t end) const;

  // The words and phrases of the word-frequency tool (ParWordLists.h), made on first use;
  // BuildWordList fills them.
  TParWordLists& WordLists();
  const TParWordLists* WordListsIfMade() const { return FExtras ? FExtras->WordLists.get() : nullptr; }

private:
  // What only spelling, the word tools and Unicode-aware code use. Documents hold paragraphs
  // by the hundred thousand, most of them never checked or measured in UTF-16, so these are
  // made on first use; until then every value reads as zero and every stream as empty.
  struct TExtras {
    TMemory UnicodeText;
    int32_t SpellGeneration = 0;
    int32_t CheckedStart = 0;
    int32_t CheckedEnd = 0;
    TMemory SpellMarks;
    int32_t SpellMarkCount = 0;
    bool HasRedMarks = false;
    bool HasBlueMarks = false;
    std::array<std::vector<int32_t>, 2> SpellArrays;
    std::unique_ptr<TParWordLists> WordLists;
    ~TExtras();
  };
  TExtras& Extras();

  friend TParPtr NewPar(TDoc* doc);
  friend struct TParReturn;
  void ResetForReuse(TDoc* doc);
  void Release() noexcept;
  void FreeLines() noexcept;

  TDoc* FDoc = nullptr;
  uint16_t FFlags = 0;
  int32_t FIndex = 0;
  TParFormat FFormat;
  int32_t FSpaceBefore = 0;
  int32_t FSpaceAfter = 0;
  TMemory FContent;
  TMemory FPlain;
  std::vector<TLine*> FLines;
  std::array<int32_t, 3> FLayoutValues{};
  TParPtr FLabel;
  TPar* FOwner = nullptr;
  std::unique_ptr<TExtras> FExtras;
};

// A paragraph of the pool, reset as new, with empty streams; the pool starts with 32768
// slots and doubles when full.
TParPtr NewPar(TDoc* doc);
inline void FreePar(TParPtr par) { par.reset(); }

// Brings the content into canonical order: in front of each character its field tags
// first, then at most one format tag per value, each changing that value; no format tags
// at the end. Recomputes the content flags. Nothing when ParFlag::Normalized is set.
void NormalizeParContent(TPar& par);

}  // namespace tessarin
