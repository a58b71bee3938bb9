// GoToTargets.h — what the Go To window counts and where it moves the caret, without widgets:
// the numbered targets of a document (pages, sections, paragraphs with text, lines, notes,
// tables), the target the caret is in, and the arithmetic of absolute and relative numbers.
#pragma once
#include <cstdint>
#include <string>

#include "document/model/DocPos.h"

namespace tessarin {

class TDoc;

enum class TGoToKind : uint8_t { Page, Section, Paragraph, Line, Bookmark, Footnote, Endnote, Table };

struct TGoToState {
  int32_t Current = -1;  // 0-based target holding the caret; -1 none
  int32_t Maximum = 0;   // number of targets
};

TGoToState GoToStateOf(TDoc& doc, TGoToKind kind);

// The 0-based target for the text of the number box: empty is the next one, "+n" and "-n" move
// relative to the current one (clamped to the first and last), any other number is absolute.
// False for text that is no number, or an absolute number outside 1..maximum.
bool GoToTargetIndex(const std::u16string& text, const TGoToState& state, int32_t& index);

// Where the target starts; false when the document has no such target. Pages and lines count
// in the laid-out document: the whole of it is laid out first.
bool GoToPlace(TDoc& doc, TGoToKind kind, int32_t index, TDocPos& place, bool backwards = false);

}  // namespace tessarin
