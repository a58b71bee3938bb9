// DocHeadings.h — the headings of a document's main text as an outline sees them: their text and
// level, the body that belongs to each, and the edits an outline makes: new levels for several
// headings, headings turned into body text, and whole sections moved to another place. Each
// edit is one undo step.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

class TDoc;
class TPar;

constexpr int32_t BodyOutlineLevel = 9;
constexpr int32_t HeadingTextLimit = 127;
extern const char16_t* const TextlessHeading;

struct THeadingEntry {
  int32_t Par = 0;
  int32_t Level = 0;
  const TPar* Object = nullptr;  // identifies the heading across edits
  std::u16string Text;
  std::string Plain;  // the paragraph's 8-bit stream, to recognise the same heading again
};

// Every main-text paragraph whose outline level is not body text, in order.
std::vector<THeadingEntry> CollectHeadings(TDoc& doc);
// The heading as listed: cut to 128 characters and trimmed when longer than 127, a stand-in
// when it has no text at all.
std::u16string HeadingDisplayText(TDoc& doc, int32_t par);

// The first paragraph after the heading at `par` that no longer belongs to its body (exclusive
// end, at most the main text's end). The body ends at a paragraph whose outline level is below
// `shownLevels`, or at a paragraph of a built-in heading style: any of them when
// `anyHeadingStyle`, else one of level ≤ shownLevels.
int32_t HeadingBodyEnd(const TDoc& doc, int32_t par, int32_t shownLevels, bool anyHeadingStyle);

// Gives each paragraph its heading level (0..8, 9 body text) in one operation of the given kind;
// caret and selection stay. False when nothing changed.
struct THeadingLevel {
  int32_t Par = 0;
  int32_t Level = 0;
};
bool ApplyHeadingLevels(TDoc& doc, const std::vector<THeadingLevel>& levels, uint8_t kind);

// A run of paragraphs moved as one block.
struct TParBlock {
  int32_t First = 0;
  int32_t Count = 0;
  friend bool operator==(const TParBlock&, const TParBlock&) = default;
};
// One move of the plan: the block of Count paragraphs at First goes in front of Dest (indexes
// before the move).
struct TBlockMove {
  int32_t First = 0;
  int32_t Count = 0;
  int32_t Dest = 0;
  friend bool operator==(const TBlockMove&, const TBlockMove&) = default;
};
// The moves that put the blocks, in document order, one after another at `target`: a block
// that contains or touches the insertion point stays and the rest gather around it. Blocks that
// overlap are cut at the next block's start. `firstMoved` is where the first block ends up.
std::vector<TBlockMove> PlanBlockMoves(std::vector<TParBlock> blocks, int32_t target, int32_t* firstMoved = nullptr);
// Carries out the plan as one drag-and-drop operation; a main text left ending in a section
// break gets an empty paragraph after the break. The caret goes to the first moved block.
bool MoveParBlocks(TDoc& doc, const std::vector<TParBlock>& blocks, int32_t target);

}  // namespace tessarin
