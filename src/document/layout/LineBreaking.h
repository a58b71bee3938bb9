// LineBreaking.h — breaking a paragraph into lines at a resolution that does not depend on the
// zoom: layout units of 1/8 screen pixel at 100 %, fonts measured at 8 times their size.
#pragma once
#include <cstdint>

#include "foundation/FormatRecords.h"

namespace tessarin {

class ILineLayout;
class TDoc;
class TLine;
class TPar;

// Bytes before the first zero byte, at most maximum: the length of a text run.
int32_t StrLenMax(const uint8_t* bytes, int32_t maximum);

// Breaks the paragraph from line firstLine on for an available width in layout units; the lines
// before it stay; from the line count on, lines that already reach the end of the content stay
// as they are. Needs the font, kerning and tab managers and the measuring context.
void FormatParagraphLines(TPar& par, int32_t firstLine, int32_t availableWidth);

// A place in a paragraph's content stream and the bytes left behind it.
struct TContentCursor {
  int32_t Offset = 0;
  int32_t Left = 0;
};

// Fills one line of the paragraph that is being broken from the cursor, which moves past the
// line's content. FormatParagraphLines prepares the state this needs.
void FillLine(TLine& line, TContentCursor& cursor);

// Byte offset of a byte-identical record in the document's line-format table, searched from the
// newest; the record is appended when there is none.
int32_t FindOrAddLineFormat(TDoc& doc, const TCharFormat& format);
// The record at the offset with its size and kerning threshold back in half-points.
void GetCharFormatForDisplay(const TDoc& doc, TCharFormat& format, int32_t offset);

// Twips to layout units for horizontal lengths (indents, tab stops, widths), at 100 %.
int32_t TwipsToLayoutUnits(const TDoc& doc, int32_t twips);
// The paragraph's available width in layout units for a box text width in twips: the right
// indent comes off, a negative one counting as 0 in the draft views.
int32_t ParagraphLineWidth(const TPar& par, int32_t textWidth);

// Line layout as the paragraph model reaches it; install it with SetLineLayout.
ILineLayout& ParagraphLineLayout();

}  // namespace tessarin
