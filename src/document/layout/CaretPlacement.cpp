// The caret's size, shape and place in the view, and the window's caret that shows it.
#include <algorithm>

#include "document/layout/Caret.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/layout/ViewMetrics.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "foundation/TCaretBitmap.h"
#include "foundation/TFontManager.h"
#include "foundation/TSharedFont.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

int32_t systemCaretWidth = 2;
ICaretFollowers* caretFollowers = nullptr;

// Rounds a quarter up, so 16 gives 4 and 17 gives 5; zero and negative values give 0.
int32_t CeilQuarter(int32_t value) { return value <= 0 ? 0 : (value + 3) / 4; }

// The caret picture is shared by all documents; only the active one draws into it.
bool IsActiveDocument(const TDoc& doc) {
  IDocManagement* management = DocServices().Management;
  return !management || management->ActiveDoc() == &doc;
}

// Small capitals are measured on a font at 80 %; the caret stands as high as the capitals.
int32_t FullSize(int32_t value, const TCharFormat& format) {
  return format[CharValue::SmallCaps] != 0 ? MulDiv(value, 100, 80) : value;
}

// Turns the caret's view position into window pixels: a caret at Y 1000, with the view scrolled to
// 900 and a text area starting at 30, lands at 130.
TPoint CaretWindowPoint(const TDoc& doc, ICaretWindow& window) {
  const TPoint area = window.TextAreaOrigin();
  const TPoint scroll = doc.View().ScrollOrigin();
  const TPoint caret = doc.CaretRecord().Pos;
  return {area.X + caret.X - scroll.X, area.Y + caret.Y - scroll.Y};
}

}  // namespace

ICaretWindow* CaretWindowOf(const TDoc& doc) { return dynamic_cast<ICaretWindow*>(doc.Window()); }

ICaretFollowers* CaretFollowers() { return caretFollowers; }
void SetCaretFollowers(ICaretFollowers* followers) { caretFollowers = followers; }

int32_t SystemCaretWidth() { return systemCaretWidth; }
void SetSystemCaretWidth(int32_t width) { systemCaretWidth = std::max(1, width); }

TLine* FindCaretLine(TDoc& doc) {
  const TDocPos& caret = doc.Caret();
  if (caret.Par < 0 || caret.Par >= doc.ParCount()) return nullptr;
  TPar& par = doc.Par(caret.Par);
  if (caret.Line < 0 || caret.Line >= par.LineCount()) return nullptr;
  return par.Lines()[size_t(caret.Line)];
}

// An upright caret is a plain bar. An italic one moves a pixel to the right for every four rows
// up: height 18 with a bar of 2 gives 5 steps and a width of 2 + 5 - 1 = 6. XOffset counts the
// steps below the baseline plus one, so a descent of 4 gives 2.
TCaretShape ComputeCaretShape(int32_t height, bool italic, int32_t sharedDescent, int32_t barWidth) {
  TCaretShape shape;
  shape.Height = std::max(1, height);
  shape.Width = barWidth;
  if (!italic) return shape;
  shape.Steps = CeilQuarter(shape.Height);
  shape.Width = barWidth + shape.Steps - 1;
  shape.XOffset = CeilQuarter(sharedDescent) + 1;
  return shape;
}

// Draws the steps from the bottom up, each four rows high and one pixel further right. At height
// 18 the fifth step starts at row -2, so just its lower two rows fall inside the picture.
void PaintCaretShape(TCaretBitmap& bitmap, const TCaretShape& shape, int32_t barWidth) {
  bitmap.SetSize(shape.Width, shape.Height);
  ICanvas& canvas = bitmap.Canvas();
  // Whatever lies outside the steps must be black, since ToggleCaret leaves the screen alone
  // there.
  canvas.FillRect({0, 0, shape.Width, shape.Height}, CaretBlack);
  for (int32_t c = 0; c < shape.Steps; ++c) {
    const int32_t top = shape.Height - 4 * c - 4;
    canvas.FillRect({c, top, c + barWidth, top + 4}, CaretWhite);
  }
}

// Fills in the format, font and size of the caret record but not its position. CalcCaretPos reads
// these fields, so this has to run first.
void TDoc::CalcCaretSize() {
  TCaretRecord& caret = FCaretRecord;
  // With a selection the format comes from the caret's position whatever the flags say; without
  // one, KeepCurrentFormat overrules CaretFormatFromPosition.
  const bool fromPosition = HasSelection(*this) || (HasState(CaretState::CaretFormatFromPosition) &&
                                                    !HasState(CaretState::KeepCurrentFormat));
  caret.Format = fromPosition ? GetCharFormatAt(*this, FCaret) : FCurCharFormat;
  SelectDisplayFont(FView, false, caret.Format,
                    DisplayFontFlags::Zoomed | DisplayFontFlags::Script | DisplayFontFlags::SmallCaps,
                    LayoutMeasurer());
  // The font made current last: for super- and subscript the reduced one, so that the caret is
  // as high as the small text.
  const TSharedFont* font = FontManager().CurrentFont();
  if (!font) throw std::logic_error("no display font was made current for the caret");
  caret.Font.Metrics = font->Metrics();
  caret.Font.Italic = font->Handle().Italic;
  caret.Font.SharedDescent = font->Descent();

  const int32_t height = FullSize(caret.Font.Metrics.Ascent + caret.Font.Metrics.Descent, caret.Format);
  const int32_t bar = SystemCaretWidth();
  const TCaretShape shape = ComputeCaretShape(height, caret.Font.Italic, caret.Font.SharedDescent, bar);
  caret.Width = shape.Width;
  caret.Height = shape.Height;
  caret.XOffset = shape.XOffset;
  caret.Slanted = shape.Steps > 0;
  // An inactive document keeps only the measures; CreateCaret paints the picture later if its size
  // differs.
  if (caret.Slanted && IsActiveDocument(*this) && CaretBitmapExists()) PaintCaretShape(CaretBitmap(), shape, bar);
}

// Sets Pos to the caret's top left corner in view pixels, with the scroll origin not yet taken
// off. Without a line or box the previous position stays.
void TDoc::CalcCaretPos() {
  TLine* line = FindCaretLine(*this);
  if (!line || !line->Box) return;
  TCaretRecord& caret = FCaretRecord;
  const TBox& box = *line->Box;
  const TPoint origin = box.GetScreenOrigin({box.PixelInsetLeft, box.PixelInsetTop});
  const int32_t x = FView.ScaleByZoom(line->CharIndexToX(FCaret.Offset - line->PlainOffset)) + origin.X - caret.XOffset;

  // The line's baseline, as the painter finds it.
  const TParFormat& format = line->Par->Format();
  const int32_t spacing = format[ParValue::LineSpacing];
  const bool multiple = format[ParValue::LineSpacingMultiple] != 0;
  const int32_t spaceBefore = line->GetSpaceBefore();
  int32_t y;
  if (!multiple && spacing < 0) {
    // A negative spacing fixes the baseline at 80 % of its size, whatever the line's ascent: -240
    // puts it 192 twips below line->Y, before the space above is added.
    y = FView.TwipsToPixelsY(MulDiv(-spacing, 80, 100) + line->Y) + origin.Y + FView.ScaleByZoom(spaceBefore);
  } else {
    y = FView.TwipsToPixelsY(line->Y) + origin.Y + FView.ScaleByZoom(spaceBefore + line->Ascent);
    // A multiple below 240 pulls the baseline up by the missing share of the line's height: 180
    // with 40 pixels takes off 40 * 60 / 240 = 10.
    if (multiple && spacing < 240) y -= MulDiv(FView.ScaleByZoom(line->Height), 240 - spacing, 240);
  }

  const int32_t ascent = FullSize(caret.Font.Metrics.Ascent, caret.Format);
  const int32_t descent = FullSize(caret.Font.Metrics.Descent, caret.Format);
  // Up to here y is the baseline; now it becomes the caret's top. Dividing by 65 % recovers the
  // full-size measure: in case 1 a reduced ascent of 13 lifts the top by 20. In case 2 the bottom
  // goes to the full-size descent, so ascent 13 and descent 4 put the top at 6 - 13 - 4 = -11.
  switch (caret.Format[CharValue::Script]) {
    case 1:
      y -= MulDiv(ascent, 100, 65);
      break;
    case 2:
      y += MulDiv(descent, 100, 65) - ascent - descent;
      break;
    default:
      y -= ascent;
      break;
  }
  y -= FView.TwipsToPixelsY(Pt100ToTwips(caret.Format[CharValue::VerticalOffset] * 100));
  caret.Pos = {x, y};
}

// Adds 14 pixels at each side and 2 above and below: a 2 by 20 caret at (100, 50) gives (86, 48)
// to (116, 72).
TRect TDoc::GetCaretRectWithMargin() const {
  const TCaretRecord& caret = FCaretRecord;
  const int32_t left = caret.Pos.X - 14;
  const int32_t top = caret.Pos.Y - 2;
  return {left, top, left + caret.Width + 28, top + caret.Height + 4};
}

bool TDoc::IsCaretVisible() {
  ICaretWindow* window = CaretWindowOf(*this);
  if (!window) return false;
  const TPoint origin = FView.ScrollOrigin();
  const TPixelSize area = window->TextAreaSize();
  // Compared in view pixels, so the text area's place in the window plays no part; a caret whose
  // margin is cut off counts as not visible.
  const TRect r = GetCaretRectWithMargin();
  return r.Left >= origin.X && r.Top >= origin.Y && r.Right <= origin.X + area.Width &&
         r.Bottom <= origin.Y + area.Height;
}

void TDoc::CreateCaret() {
  ICaretWindow* window = CaretWindowOf(*this);
  if (!window) return;
  const TCaretRecord& caret = FCaretRecord;
  if (!caret.Slanted || !CaretBitmapExists()) {
    window->CreateCaret(caret.Width, caret.Height, nullptr);
    return;
  }
  TCaretBitmap& bitmap = CaretBitmap();
  // Another document may have drawn its caret into the shared picture since this one's was made.
  if (bitmap.Width() != caret.Width || bitmap.Height() != caret.Height) {
    const int32_t bar = SystemCaretWidth();
    // The steps are recovered from the width, 6 - 2 + 1 = 5 for a bar of 2, which holds only while
    // the system caret width is the one CalcCaretSize used.
    PaintCaretShape(bitmap, {caret.Width, caret.Height, caret.XOffset, caret.Width - bar + 1}, bar);
  }
  window->CreateCaret(caret.Width, caret.Height, &bitmap);
}

void TDoc::PlaceCaret() {
  if (ICaretWindow* window = CaretWindowOf(*this)) window->MoveCaret(CaretWindowPoint(*this, *window));
}

// Inverts the caret's pixels, so a second call at the same place takes it away again. The shared
// picture is used as it stands and is not repainted here.
void TDoc::ToggleCaret(ICanvas& canvas) {
  ICaretWindow* window = CaretWindowOf(*this);
  if (!window) return;
  const TPoint at = CaretWindowPoint(*this, *window);
  const TCaretRecord& caret = FCaretRecord;
  if (!caret.Slanted || !CaretBitmapExists()) {
    canvas.InvertRect({at.X, at.Y, at.X + caret.Width, at.Y + caret.Height});
    return;
  }
  // Exclusive-or with a black and white picture: white pixels invert, black ones leave alone.
  const TBitmap32& picture = CaretBitmap().Bitmap();
  for (int32_t row = 0; row < picture.Height; ++row) {
    int32_t col = 0;
    while (col < picture.Width) {
      if ((picture.Pixel(col, row) & 0xFFFFFF) == 0) {
        ++col;
        continue;
      }
      const int32_t start = col;
      while (col < picture.Width && (picture.Pixel(col, row) & 0xFFFFFF) != 0) ++col;
      canvas.InvertRect({at.X + start, at.Y + row, at.X + col, at.Y + row + 1});
    }
  }
}

}  // namespace tessarin
