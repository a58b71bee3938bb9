// The pixel shapes line painting draws for formatting marks (break labels, arrows, the
// optional-hyphen mark, bookmark brackets, index-entry markers) and the zigzag under misspelt
// words.
#include <algorithm>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/LinePaintState.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TPar.h"
#include "foundation/TFontManager.h"
#include "foundation/TServiceBitmap.h"
#include "platform/ICanvas.h"

namespace tessarin {

// Each bar is x, y, width and height from the given corner, in pixels that are not zoomed: {0, 4,
// 9, 1} is a row nine pixels wide, four below the top.
void TLinePainter::FillBars(int32_t left, int32_t top, std::initializer_list<std::array<int32_t, 4>> bars,
                            uint32_t color) {
  for (const auto& bar : bars) Fill({left + bar[0], top + bar[1], left + bar[0] + bar[2], top + bar[1] + bar[3]}, color);
}

void TLinePainter::DrawBreakLabel(int32_t index) {
  SelectWorkingFont();
  const int32_t x = CharX(FCurrent);
  TCharFormat labelFormat = DefCharFormat();
  labelFormat[CharValue::Size] = 16;
  const int32_t height = FView.HalfPointsToZoomedFontHeight(16);
  TSharedFont& font = FontManager().SelectFont(labelFormat, height, FPrinting, true, LayoutMeasurer());
  const std::string_view text = BreakLabel(index);
  const int32_t textWidth = font.TextWidth(text);
  // The label may need more room than the break character has: a text of 80 in a width of 50 gets
  // 110 and starts 15 in, while in a width of 300 it starts 110 in.
  const int32_t space = std::max(CharWidth(FCurrent), textWidth + 30);
  const int32_t top = FY + Baseline(FFormat[CharValue::VerticalOffset]) - font.Ascent();
  const int32_t textX = x + (space - textWidth) / 2;
  const uint32_t color = ShapeColor();
  FDC.SetFont(font.Handle());
  FDC.SetTextColor(color);
  FDC.TextOut(textX, top, text, 1252);
  // The canvas goes back to the working font and text colour, since the drawing that follows
  // relies on them.
  FDC.SetFont(FFont->Handle());
  FDC.SetTextColor(FTextColor);
  // The dotted lines exist only in the off-screen bitmap; elsewhere the label stands alone.
  if (space - textWidth <= 2 || !ToBitmap()) return;
  TServiceBitmap& bitmap = ServiceBitmap();
  const int32_t y = top + (font.Ascent() + font.Descent()) / 2 - FView.ScaleByZoom(1) / 2;
  const int32_t pattern = index == 0 ? 0 : 1;
  // Section breaks, from index 2 on, get two dotted lines two pixels apart on each side of the
  // text; page and column breaks get one.
  for (int32_t line = 0; line < (index >= 2 ? 2 : 1); ++line) {
    bitmap.DrawDottedHorzLine(x, textX - 2, pattern, color, y + 2 * line);
    bitmap.DrawDottedHorzLine(textX + textWidth + 1, x + space - 1, pattern, color, y + 2 * line);
  }
}

void TLinePainter::DrawLineBreakArrow() {
  SelectWorkingFont();
  const int32_t top = FY + TextTop();
  // The arrow keeps its pixel size at every zoom and is only moved to the middle of the scaled
  // space: at 200% that is (22 - 11) / 2, or 5 pixels in.
  const int32_t left = CharX(FCurrent) + (FView.ScaleByZoom(11) - 11) / 2;
  FillBars(left, top + (FFont->Ascent() - 7) / 2, {{0, 4, 9, 1}, {1, 3, 2, 3}, {2, 2, 2, 5}, {9, 0, 1, 4}},
           ShapeColor());
}

void TLinePainter::DrawTabArrow(const TRect& box) {
  // In a box narrower than ten pixels the arrow starts left of it: a width of 6 gives -2.
  const int32_t left = box.Left + (box.Right - box.Left - 10) / 2;
  const int32_t top = box.Top + (box.Bottom - box.Top - 5) / 2;
  FillBars(left, top, {{0, 2, 6, 1}, {6, 0, 2, 5}, {8, 1, 2, 3}, {9, 2, 3, 1}}, ShapeColor());
}

void TLinePainter::DrawOptionalHyphenMark() {
  SelectWorkingFont();
  const int32_t textTop = FY + TextTop();
  const int32_t centre = CharX(FCurrent) + CharWidth(FCurrent) / 2;
  const int32_t top = textTop + 2;
  const int32_t bottom = textTop + FFont->Ascent() + FFont->Descent() - 2;
  const uint32_t color = ShapeColor();
  Fill({centre, top, centre + 1, bottom}, color);
  Fill({centre + 1, top - 1, centre + 4, top}, color);
  Fill({centre - 3, bottom - 1, centre, bottom}, color);
}

// Draws either a thin frame around the position or a square bracket. Both brackets have their
// upright from x - 1 to x + 1; only the arms differ, reaching right for an opening one and left
// for a closing one.
void TLinePainter::DrawBookmarkBracket(bool opening, bool marker) {
  const int32_t x = CharX(FCurrent) + FExtraX;
  const int32_t top = FY + TextHeightTop();
  const int32_t bottom = top + FView.ScaleByZoom(FLine.Ascent + FLine.Descent);
  if (marker) {
    const TRect frame{x - 1, top, x + 1, bottom};
    if (ToBitmap())
      ServiceBitmap().FrameRect(frame, Adapt(0x0000FF));
    else
      FDC.FrameRect(frame, Adapt(0x0000FF));
    return;
  }
  const uint32_t color = MarkerColor();
  const int32_t left = opening ? x - 1 : x - 4;
  Fill({left, top, left + 5, top + 2}, color);
  Fill({left, bottom - 2, left + 5, bottom}, color);
  const int32_t bar = opening ? left : left + 3;
  Fill({bar, top, bar + 2, bottom}, color);
}

void TLinePainter::DrawIndexMarker() {
  const int32_t left = CharX(FCurrent) + FExtraX - 4;
  const int32_t top = FY + TextHeightTop();
  const int32_t bottom = top + FView.ScaleByZoom(FLine.Ascent + FLine.Descent);
  const uint32_t color = MarkerColor();
  // The two strokes close in by one pixel a row, from columns 0 and 6 in the first row to column 3
  // for both in the last, where the stem below takes over.
  for (int32_t row = 0; row < 4; ++row) {
    Fill({left + row, top + row, left + row + 2, top + row + 1}, color);
    Fill({left + 6 - row, top + row, left + 8 - row, top + row + 1}, color);
  }
  Fill({left + 3, top + 4, left + 5, bottom - 2}, color);
  Fill({left, bottom - 2, left + 8, bottom}, color);
}

void TLinePainter::PaintSpellingMarks() {
  ILineSpelling& spelling = LineSpelling();
  if (!(spelling.CheckAsYouType() || spelling.BackgroundFlag()) || !spelling.UnderlineMisspellings() ||
      spelling.InitialState(FDoc) || FView.PrintPreview() || FDimmed)
    return;
  const int32_t start = FLine.PlainOffset;
  const int32_t end = start + FLine.CharCount;
  const bool headerFooter = FBox && FBox->Story == Story::HeadersFooters;
  // Text not yet checked is checked now, during painting, unless the checker's background switch
  // is on. Header and footer lines are checked at each painting, whatever IsSpellChecked would
  // say.
  if (!spelling.BackgroundFlag() && (headerFooter || !FPar.IsSpellChecked(start, end))) {
    TDocRange range;
    MakeDocRange(FPar.Index(), start, FPar.Index(), end, range);
    {
      TPushedState running(FDoc.State(), PaintState::SpellcheckRunning);
      TPushedState painting(FDoc.State(), PaintState::SpellcheckPainting);
      spelling.RunSpellcheck(FDoc, 2, range);
    }
    if (spelling.TakeSpellingChanged(FDoc)) spelling.RefreshMainWindow();
  }
  // Marks left from another generation of the checker are not drawn. The test must follow the
  // check above, which may have renewed them.
  if (FPar.SpellGeneration() != spelling.Generation() || FPar.SpellMarkCount() == 0 || !ToBitmap()) return;

  TServiceBitmap& bitmap = ServiceBitmap();
  const TRect clip = bitmap.ClipRect();
  const int32_t origin = FView.ScrollOrigin().X;
  const int32_t zigzag[] = {1, 2, 3, 2};
  const uint8_t* marks = FPar.SpellMarks().Data();
  for (int32_t k = 0; k < FPar.SpellMarkCount(); ++k) {
    // A mark is twelve bytes: start, end and colour, with offsets counted from the paragraph's
    // start. It is cut to this line, so a mark from 30 to 60 on a line from 50 to 80 covers the
    // line's characters 0 to 10.
    const int32_t from = std::max(ReadInt32(marks + 12 * k), start);
    const int32_t to = std::min(ReadInt32(marks + 12 * k + 4), end);
    const int32_t colour = ReadInt32(marks + 12 * k + 8);
    if (colour == DarkBlueMark || to <= from) continue;
    int32_t base = BaselineWithoutPosition();
    // Raised or lowered text moves the baseline, so the format at the mark's own start, which may
    // lie on an earlier line, is put into FFormat for the call and then taken out again.
    if (FPar.HasFlag(ParFlag::HasRaised)) {
      const TCharFormat saved = FFormat;
      FFormat = GetCharFormatInPar(FDoc, FPar.Index(), ReadInt32(marks + 12 * k));
      base = Baseline(FFormat[CharValue::VerticalOffset]);
      FFormat = saved;
    }
    const uint32_t color = Adapt(uint32_t(colour));
    const int32_t x1 = std::max(CharX(from - start), clip.Left);
    const int32_t x2 = std::min(CharX(to - start), clip.Right);
    for (int32_t x = x1; x < x2; ++x) {
      // The phase follows the pixel's position and the scroll origin, not the word's start, so
      // pieces painted separately join without a break. The second remainder keeps negative sums
      // in the table: -1 gives 3.
      const int32_t phase = ((x + origin) % 4 + 4) % 4;
      const int32_t y = FY + base + zigzag[phase];
      // Left and right were already cut to the clip in x1 and x2; the height changes with the
      // phase and has to be tested for each pixel.
      if (y >= clip.Top && y < clip.Bottom) bitmap.SetPixel(x, y, color);
    }
  }
}

}  // namespace tessarin
