// BoxPaintState.h — the state of one TBox::Paint call shared by its steps, and the small
// drawing helpers of the box painter's files. Only the box painter's own files include it.
#pragma once
#include <cstdint>

#include "platform/Geometry.h"

namespace tessarin {

class ICanvas;
class TBox;
class TCompoundFragment;
class TDoc;
class TDocView;
class TPage;
class TTableBox;

class TBoxPainter {
public:
  // With collectOnly the painter walks the boxes as a fragment paint would and only adds the
  // area of the lines it would repaint to the fragment region.
  TBoxPainter(TBox& box, ICanvas& dc, int32_t x, int32_t y, TCompoundFragment* fragment, bool collectOnly = false);
  TBoxPainter(const TBoxPainter&) = delete;
  TBoxPainter& operator=(const TBoxPainter&) = delete;

  void Paint();

private:
  // BoxPaint.cpp: the sequence, the contents, cells, notes and columns.
  bool Skipped() const;
  TRect ClipRectOfBox() const;
  void PaintContents();
  void PaintChildren();
  void PaintLines();
  void PaintCellBackground();
  void PaintNoteSeparator();
  void PaintColumnLines();

  // BoxPaintBorders.cpp.
  void PaintTableBorders();

  // BoxPaintPage.cpp: what belongs to a page on screen.
  void PaintPageExtras();
  void PaintMarginBorders(TPage& page);
  void PaintHeaderFooterLabels(TPage& page);
  void PaintTableHandles(TPage& page);
  void PaintInsertMarker(TPage& page, TTableBox& table);

  // Solid fills go to the off-screen bitmap on screen and to the DC for output.
  void Fill(const TRect& rect, uint32_t color);
  void DottedHorz(int32_t x1, int32_t x2, int32_t y, int32_t pattern, uint32_t color);
  void DottedVert(int32_t x, int32_t y1, int32_t y2, int32_t pattern, uint32_t color);

  TBox& FBox;
  TDoc& FDoc;
  const TDocView& FView;
  ICanvas& FDC;
  int32_t FX;
  int32_t FY;
  int32_t FWidth;
  int32_t FHeight;
  TCompoundFragment* FFragment;
  bool FPrinting;
  bool FCollectOnly;
};

// The move-handle and resize-handle squares of a table part, pixels in the table box, kept
// inside its page.
void CalcTableHandleSquares(TTableBox& table);

}  // namespace tessarin
