// LinePaint.h — what painting one laid-out line asks of the window, the view and the spelling
// checker, and the fixed tables painting shares with the rest of the program. TLine::Paint is
// the entry; the painter itself lives in LinePaintState.h.
#pragma once
#include <array>
#include <cstdint>

#include "document/model/DocPos.h"
#include "platform/Geometry.h"

namespace tessarin {

class IFontSystem;
class TBox;
class TDoc;

// Document state flags that painting reads; the others it reads are named where they belong.
namespace PaintState {
enum : uint8_t {
  SelectionMarkers = 49,     // the markers of a kept selection fragment are shown
  FieldShadingOutput = 96,   // field shading is drawn into output too
  SpellcheckRunning = 121,
  SpellcheckPainting = 122,
};
}  // namespace PaintState

// Which formatting marks the special-symbols view shows (the view option of that name).
namespace SymbolChoice {
enum : uint8_t {
  Tabs = 1,
  Spaces = 2,
  ParagraphEnds = 4,
  OptionalHyphens = 8,
  BookmarkDelimiters = 16,
  NoteMarks = 32,
  IndexEntries = 64,
};
}  // namespace SymbolChoice

// The window side of painting. The document window installs it; tests install a fake.
class ILinePaintHost {
public:
  virtual ~ILinePaintHost() = default;
  // The special-symbols view of the document's window is on.
  virtual bool SpecialSymbolsMode(TDoc& doc) = 0;
  // False when a paint is in progress with a region the rectangle does not touch.
  virtual bool TouchesPaintRegion(TDoc& doc, const TRect& rect) = 0;
  // Grows the region of a selection pass: 0 the selection, 1 the locked selection, 2 the
  // instances of the selected text; the window shows them after all lines are drawn.
  virtual void AddToSelectionRegion(TDoc& doc, int32_t pass, const TRect& rect) = 0;
  virtual bool SpotlightSettingsOpen() = 0;
  // The shading of the table cell that holds the box, AutoColor for none; lightened already
  // when the cell's paragraph is inactive.
  virtual int32_t CellBackground(TBox& box) = 0;
  // Grows whenever a field of the document is added, removed or moved.
  virtual int32_t FieldListVersion(TDoc& doc) = 0;
  // The installed fonts, read for the characters a font covers.
  virtual IFontSystem& Fonts() = 0;
};

// The spelling checker as the painter of its marks sees it.
class ILineSpelling {
public:
  virtual ~ILineSpelling() = default;
  // The "Spellcheck As-You-&Type" and "&Underline misspellings" switches.
  virtual bool CheckAsYouType() = 0;
  virtual bool UnderlineMisspellings() = 0;
  // The checker's own switch that keeps marks shown while it works through the document.
  virtual bool BackgroundFlag() = 0;
  virtual int32_t Generation() = 0;
  // Nothing was checked in the document yet.
  virtual bool InitialState(TDoc& doc) = 0;
  virtual void RunSpellcheck(TDoc& doc, int32_t mode, const TDocRange& range) = 0;
  // Answers the document's spelling-changed state and clears it.
  virtual bool TakeSpellingChanged(TDoc& doc) = 0;
  virtual void RefreshMainWindow() = 0;
};

// Borrowed; nullptr uninstalls. Painting without them throws TNotAvailable.
ILinePaintHost& LinePaintHost();
void SetLinePaintHost(ILinePaintHost* host);
ILineSpelling& LineSpelling();
void SetLineSpelling(ILineSpelling* spelling);

// For each byte the code-page-1252 glyph the special-symbols view draws in its place, 0 for the
// byte itself.
const std::array<uint8_t, 256>& MarkGlyphs();

// The labels of the page, column and section breaks, by break index.
const char* BreakLabel(int32_t index);

}  // namespace tessarin
