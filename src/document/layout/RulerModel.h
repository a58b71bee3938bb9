// RulerModel.h — what a ruler shows, as one record filled from the document: the values the
// ruler drew last are kept so that a refresh after every repaint redraws only on a change.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "document/layout/TPageParams.h"
#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "foundation/UndefValue.h"
#include "platform/Geometry.h"

namespace tessarin {

constexpr int32_t MaxRulerCells = 64;

// Which header or footer area is being edited, if any.
enum class TRulerHeaderFooter : int32_t { None = 0, Header = 1, Footer = 2 };

// Pixel values are the ruler's own coordinates along its axis; twips values are the document's.
struct TRulerModel {
  // The current paragraph format, UndefValue where the selected paragraphs differ, and the
  // format of the first selected paragraph, whose values stand in for the mixed ones.
  TParFormat Format;
  TParFormat FirstFormat;
  // The tab stops of Format's tab table (packed, sorted); copied so that a model compares by
  // value and a test needs no tab manager.
  std::vector<int32_t> Tabs;
  int32_t DefaultTabWidth = 720;

  // The caret section's page with the physical left and right margins of the caret's page
  // (see PageParamsForPage).
  TPageParams Page;
  TDocPos Caret;
  int32_t PageIndex = 0;
  TRect PageRect;        // the caret's page in the text area, scrolled
  TPoint TextOrigin;     // the text area's top-left corner in ruler coordinates
  int32_t ScrollX = 0;
  int32_t ScrollY = 0;
  int32_t ZoomedPpiX = 96;  // screen pixels per inch at the current zoom
  int32_t ZoomedPpiY = 96;
  int32_t Unit = 0;         // the "Measurements" setting
  int32_t ViewMode = 0;     // 0 Print Layout, 1 Draft, 2 Draft wrapped to the window
  int32_t DraftMargin = 0;  // pixels, the Draft views' left margin
  int32_t DraftTextWidth = 0;  // twips, the text width of Draft view 2
  bool PrintPreview = false;
  bool HideWhiteSpace = false;
  TRulerHeaderFooter HeaderFooter = TRulerHeaderFooter::None;

  TColumnSettings Columns;
  int32_t CurrentColumn = -1;  // -1: the whole text width
  bool OnlyRowEnds = false;     // then no indents and tab stops are shown

  // A caret in a table: left and right text edge of each cell of the row, twips from the
  // current column's left edge; empty outside tables.
  std::vector<std::pair<int32_t, int32_t>> CellEdges;
  int32_t OriginShift = 0;       // from the column's left edge to the cell's left text edge
  int32_t RightOriginShift = 0;  // from the column's right edge back to the cell's right text edge

  int32_t SelectedTabKind = 0;   // the kind the selector shows and a click adds
};

// A refresh redraws only when a value the ruler shows changed.
bool HorizontalRulerDiffers(const TRulerModel& a, const TRulerModel& b);
bool VerticalRulerDiffers(const TRulerModel& a, const TRulerModel& b);

// With mirrored margins an even-numbered page (odd index) has its inside margin on the right,
// so the left and right margins are exchanged to give the page's physical sides.
TPageParams PageParamsForPage(const TPageParams& params, int32_t pageIndex);

// An indent shown on the ruler: the current value, or the first selected paragraph's when
// the selection mixes values (then the marker is drawn disabled).
struct TShownIndent {
  int32_t Value = 0;
  bool Mixed = false;
};
TShownIndent ShownIndent(const TRulerModel& model, int32_t parValue);

class TDoc;

// What the window adds to the document's part of a ruler model.
struct TRulerWindowState {
  TRect PageRect;         // the caret's page in the text area, scrolled
  TPoint TextOrigin;      // the text area's corner in ruler coordinates
  TPoint Scroll;
  int32_t DraftMargin = 0;
  int32_t DraftTextWidth = 0;
  bool HideWhiteSpace = false;
  int32_t CurrentColumn = -1;  // the column box of the caret's line
  int32_t SelectedTabKind = 0;
};

// The model of the document at its caret: the paragraph formats and tab stops of the selection,
// the caret section's page (physical sides) and columns, the unit, view and header/footer state,
// and the cell edges of a table row at the caret.
TRulerModel RulerModelFromDoc(TDoc& doc, const TRulerWindowState& window);

}  // namespace tessarin
