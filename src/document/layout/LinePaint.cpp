/*
 * Draws one laid-out line from back to front: list label, highlights and field shading first, then
 * the walk over its content, bar tabs and underlines, with spelling marks last. TLine::Paint
 * builds a short-lived painter that holds the position, character widths, colours and current
 * format, and the painting steps share these. Widths must be measured before a step turns a
 * character index into an x position. Selected stretches are not drawn here but handed to the host
 * as rectangles. When special symbols are shown, the paragraph's own plain text is overwritten
 * with glyphs for the drawing and then put back, also after an exception.
 */
#include "document/layout/LinePaint.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "document/editing/TFieldIndex.h"
#include "document/layout/LineBreaking.h"
#include "document/layout/LinePaintState.h"
#include "document/layout/ScreenMeasure.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/ModelHelpers.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TPar.h"
#include "foundation/Errors.h"
#include "foundation/PictureRoutines.h"
#include "foundation/TColorManager.h"
#include "foundation/TOptions.h"
#include "foundation/TServiceBitmap.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"

namespace tessarin {

namespace {

ILinePaintHost* paintHost = nullptr;
ILineSpelling* lineSpelling = nullptr;

// Several codes share a glyph: cell and row ends both give 0xA4, and the non-breaking hyphen and
// en dash both give 0x96. The table therefore cannot be turned round to recover the text, which is
// why painting keeps a copy of the bytes it replaces.
std::array<uint8_t, 256> MakeMarkGlyphs() {
  std::array<uint8_t, 256> glyphs{};
  glyphs[PlainCode::ParEnd] = 0xB6;
  glyphs[PlainCode::CellEnd] = 0xA4;
  glyphs[PlainCode::RowEnd] = 0xA4;
  glyphs[PlainCode::NoBreakSpace] = 0xB0;
  glyphs[PlainCode::NonBreakingHyphen] = 0x96;
  glyphs[PlainCode::EmDash] = 0x97;
  glyphs[PlainCode::EnDash] = 0x96;
  glyphs[PlainCode::OptionalHyphen] = 0x2D;
  return glyphs;
}

// A label paragraph answers with its owner's index, so selection and spotlight tests treat the
// label as part of the paragraph it numbers. A label without an owner falls back to its own index.
int32_t ParIndexOf(const TPar& par) {
  const TPar* owner = par.HasFlag(ParFlag::IsLabel) ? par.Owner() : nullptr;
  return owner ? owner->Index() : par.Index();
}

// The finish is the offset just after the last character: a line at plain offset 40 with 25
// characters gives 40 to 65, both in the same paragraph.
TDocRange LineRange(const TLine& line) {
  TDocRange range;
  const int32_t par = ParIndexOf(*line.Par);
  MakeDocRange(par, line.PlainOffset, par, line.PlainOffset + line.CharCount, range);
  return range;
}

// A fragment that holds only empty ranges counts as no selection.
bool HasSelection(const TCompoundFragment& fragment) {
  for (int32_t k = 0; k < fragment.Count(); ++k)
    if (!IsEmptyRange(fragment.GetRange(k))) return true;
  return false;
}

}  // namespace

ILinePaintHost& LinePaintHost() {
  if (!paintHost) throw TNotAvailable("Line painting host");
  return *paintHost;
}
void SetLinePaintHost(ILinePaintHost* host) { paintHost = host; }
ILineSpelling& LineSpelling() {
  if (!lineSpelling) throw TNotAvailable("Spelling marks");
  return *lineSpelling;
}
void SetLineSpelling(ILineSpelling* spelling) { lineSpelling = spelling; }

const std::array<uint8_t, 256>& MarkGlyphs() {
  static const std::array<uint8_t, 256> glyphs = MakeMarkGlyphs();
  return glyphs;
}

// An index outside the table is clamped, not rejected: -1 gives the page break label and 9 the
// last section break label.
const char* BreakLabel(int32_t index) {
  static const char* const labels[] = {"Page Break",
                                       "Column Break",
                                       "Section Break (Continuous)",
                                       "Section Break (Next Page)",
                                       "Section Break (Even Page)",
                                       "Section Break (Odd Page)"};
  return labels[std::clamp(index, 0, 5)];
}

void TLine::Paint(ICanvas& dc, int32_t x, int32_t y) {
  TLinePainter painter(*this, dc, x, y);
  painter.Paint();
}

// Finds the first and last selection ranges that touch this line, or returns false with both at
// -1. A binary search finds some range covering the paragraph, then a walk in both directions
// narrows it to the line. This relies on the selection's ranges being in document order without
// overlapping.
bool TLine::GetSelectionRanges(int32_t& first, int32_t& last) const {
  first = last = -1;
  const TCompoundFragment& selection = Par->Doc()->Selection();
  const int32_t count = selection.Count();
  const TDocRange lineRange = LineRange(*this);
  const int32_t par = lineRange.Start.Par;
  int32_t low = 0;
  int32_t high = count - 1;
  int32_t found = -1;
  while (low <= high) {
    const int32_t middle = (low + high) / 2;
    const TDocRange& range = selection.GetRange(middle);
    if (par < range.Start.Par) {
      high = middle - 1;
    } else if (par > range.Finish.Par) {
      low = middle + 1;
    } else {
      found = middle;
      break;
    }
  }
  if (found < 0) return false;
  // Several ranges can lie in one paragraph, so the range found may miss this line. Walking back,
  // the first hit fixes last and each further hit lowers first; a range that ends in an earlier
  // paragraph stops the walk.
  for (int32_t k = found; k >= 0; --k) {
    const TDocRange& range = selection.GetRange(k);
    if (range.Finish.Par < par) break;
    if (IntersectRanges(lineRange, range)) {
      first = k;
      if (last < 0) last = k;
    }
  }
  // Nothing at or before the found range touched the line, so the hits, if there are any, lie
  // after it.
  if (last < 0) {
    for (int32_t k = found + 1; k < count; ++k) {
      const TDocRange& range = selection.GetRange(k);
      if (range.Start.Par > par) break;
      if (IntersectRanges(lineRange, range)) {
        last = k;
        if (first < 0) first = k;
      }
    }
  } else {
    while (last + 1 < count && IntersectRanges(lineRange, selection.GetRange(last + 1))) ++last;
  }
  return first >= 0;
}

TLinePainter::TLinePainter(TLine& line, ICanvas& dc, int32_t x, int32_t y)
    : FLine(line), FPar(*line.Par), FDoc(*line.Par->Doc()), FView(FDoc.View()), FDC(dc), FBox(line.Box), FX(x), FY(y) {
  // A line can be without a box; its text then starts at x with no inset.
  FAreaOffset = FBox ? FBox->PixelInsetLeft : 0;
  FPrinting = FDoc.HasState(DocState::Printing);
}

namespace {

// Printing paints each line once, at the printer's zoom. Its widths go into buffers kept for the
// painters, one per nesting level (a list label's line is painted inside its owner's), and not
// into the line: that cost an allocation for every printed line, and the screen had to measure
// every line again afterwards.
struct TPrintWidthBuffers {
  std::vector<std::vector<int32_t>> Levels;
  size_t Depth = 0;
};

// Takes the next buffer level for as long as it lives and gives it back on destruction. Uses must
// end in the reverse order of their start, as nested painters on the stack do.
class TPrintWidthsUse {
public:
  explicit TPrintWidthsUse(int32_t count) {
    TPrintWidthBuffers& buffers = Buffers();
    // Growing the outer vector moves the inner ones but leaves their storage where it is, so the
    // pointer an enclosing painter holds stays valid while a nested label takes another level.
    if (buffers.Levels.size() <= buffers.Depth) buffers.Levels.resize(buffers.Depth + 1);
    std::vector<int32_t>& level = buffers.Levels[buffers.Depth++];
    // A level grows but does not shrink, and keeps the values of the line before, so the widths
    // must be measured anew before they are read. The extra entry gives even an empty line a real
    // pointer.
    if (level.size() < size_t(count) + 1) level.resize(size_t(count) + 1);
    FWidths = level.data();
  }
  ~TPrintWidthsUse() { --Buffers().Depth; }
  // A copy would lower the depth a second time when it is destroyed and hand a level still in use
  // to another painter.
  TPrintWidthsUse(const TPrintWidthsUse&) = delete;
  TPrintWidthsUse& operator=(const TPrintWidthsUse&) = delete;
  int32_t* Widths() const { return FWidths; }

private:
  static TPrintWidthBuffers& Buffers() {
    // Never freed, so the buffers stay usable until the process ends, in whatever order other
    // statics are destroyed.
    static TPrintWidthBuffers& buffers = *new TPrintWidthBuffers();
    return buffers;
  }
  int32_t* FWidths;
};

}  // namespace

void TLinePainter::Paint() {
  // Cleared however the painting ends, so that a later space-before query sees a plain line.
  struct TPaintingFlag {
    TLine& Line;
    explicit TPaintingFlag(TLine& line) : Line(line) { Line.Flags = uint8_t(Line.Flags | LineFlag::Painting); }
    ~TPaintingFlag() { Line.Flags = uint8_t(Line.Flags & ~LineFlag::Painting); }
  } painting(FLine);

  ILinePaintHost& host = LinePaintHost();
  if (!FPrinting) {
    const int32_t width = FBox ? FBox->PixelRight - FBox->PixelLeft : 0;
    // The area reaches five pixels beyond the line on each side: a box 400 pixels wide painted at
    // x 20 is tested from 15 to 425. A line outside the paint region returns here, before the cost
    // of measuring.
    const TRect area{FX - 5, FY - 5, FX + width + 5, FY + FLine.GetPixelHeight() + 5};
    if (!host.TouchesPaintRegion(FDoc, area)) return;
  }
  FSymbols = !FView.PrintPreview() && host.SpecialSymbolsMode(FDoc);
  FChoices = Options().View.SpecSymbTypesEx;
  // Declared at this level so that the buffer is held until Paint returns; FWidths points into it
  // through every later step.
  std::optional<TPrintWidthsUse> printWidths;
  if (FPrinting) {
    printWidths.emplace(FLine.CharCount);
    FScreenLeft = MeasureLineWidths(FLine, printWidths->Widths());
    FWidths = printWidths->Widths();
  } else {
    MeasureLineForScreen(FLine);
    FScreenLeft = FLine.ScreenLeft;
    FWidths = FLine.ScreenWidths();
  }
  FDimmed = ComputeDimmed();
  if (FLine.HasListLabel()) PaintListLabel();
  // Outside a table there is no cell background, and NoBackground also tells PaintHighlights to
  // adapt its colours. The label above is painted by a painter of its own, which works out this
  // value for itself.
  FBackground = FBox && FPar.Format()[ParValue::Table] != 0 ? uint32_t(host.CellBackground(*FBox)) : NoBackground;
  GetCharFormatForDisplay(FDoc, FFormat, FLine.StartFormat);
  if (FLine.HasFlag(LineFlag::Highlight)) PaintHighlights();
  PaintFieldShading();
  if (!FPrinting) AddSelectionRects();

  const bool substitute = !FPrinting && FSymbols;
  uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset;
  // Keeps the copy inside the paragraph's text: a line at offset 90 with 20 characters in a
  // paragraph of 100 copies 10 bytes, and a line starting past the end copies none.
  const int32_t count = std::max(0, std::min(FLine.CharCount, FPar.Length() - FLine.PlainOffset));
  if (substitute) {
    PaintKeepMarker();
    // The copy must be taken before SubstituteMarks writes glyphs into the paragraph. The pointer
    // is kept for the restoring below, so nothing in between may resize the paragraph's plain
    // text.
    FPlainCopy.assign(plain, plain + count);
    SubstituteMarks();
  }
  try {
    // The walk has to begin with the format in force at the line's first character, whatever the
    // earlier steps left in FFormat.
    GetCharFormatForDisplay(FDoc, FFormat, FLine.StartFormat);
    FFontChanged = true;
    ApplyTextColor();
    WalkContent();
    PaintBarTabs();
    if (!FUnderlines.empty()) PaintUnderlines();
  } catch (...) {
    // The glyphs stand in the document's own text, so a failed drawing must put the characters
    // back before the exception goes on.
    if (substitute) std::copy(FPlainCopy.begin(), FPlainCopy.end(), plain);
    throw;
  }
  if (substitute) std::copy(FPlainCopy.begin(), FPlainCopy.end(), plain);
  // Comes after the restoring because it may run the spelling checker, which must find the real
  // characters and not the glyphs.
  if (!FPrinting && !IsLabelPar()) PaintSpellingMarks();
}

bool TLinePainter::ComputeDimmed() const {
  const int32_t index = ParIndexOf(FPar);
  if (FDoc.IsParInactive(index)) return true;
  if (!FView.IsSpotlightShown() || LinePaintHost().SpotlightSettingsOpen()) return false;
  const TDocRange range = FDoc.Highlighting().GetSpotlightRange();
  if (index < range.Start.Par || index > range.Finish.Par) return true;
  if (index == range.Start.Par && range.Start.Offset >= FLine.PlainOffset + FLine.CharCount) return true;
  return index == range.Finish.Par && FLine.PlainOffset >= range.Finish.Offset;
}

bool TLinePainter::IsLabelPar() const { return FPar.HasFlag(ParFlag::IsLabel); }

bool TLinePainter::ToBitmap() const { return !FPrinting && ServiceBitmapExists() && ServiceBitmap().Allocated(); }

// An empty or inverted rectangle draws nothing, so callers may pass computed edges without testing
// them first.
void TLinePainter::Fill(const TRect& rect, uint32_t color) {
  if (rect.Right <= rect.Left || rect.Bottom <= rect.Top) return;
  if (ToBitmap())
    ServiceBitmap().FillRect(rect, color);
  else
    FDC.FillRect(rect, color);
}

uint32_t TLinePainter::Adapt(uint32_t color) const {
  return uint32_t(ResolveTextColor(int32_t(color), int32_t(FBackground)));
}

int32_t TLinePainter::LineX(int32_t index) const {
  return LineBoundaryX(FScreenLeft, FWidths, FLine.CharCount, index, FView.Zoom());
}

// LineX is not yet zoomed, while the painting position and the box inset are already pixels, so
// only the former is scaled.
int32_t TLinePainter::CharX(int32_t index) { return FView.ScaleByZoom(LineX(index)) + FX + FAreaOffset; }

// The position after the last character is a valid index for LineX but has no width of its own, so
// it gives 0 here.
int32_t TLinePainter::CharWidth(int32_t index) const {
  if (index < 0 || index >= FLine.CharCount) return 0;
  return FWidths[index];
}

int32_t TLinePainter::SpaceBeforePx() const { return FLine.GetSpaceBefore(); }

// Paints the label's first line as if it were part of this one: it borrows the owner's format,
// box, heights and index in the paragraph for the call, then gets its own values back. A label
// without lines paints nothing.
void TLinePainter::PaintListLabel() {
  TPar& label = *FPar.Label();
  if (label.LineCount() == 0) return;
  TLine& labelLine = *label.Lines().front();
  const int32_t ownerX = LineX(0);
  const int32_t labelWidth = labelLine.CharIndexToX(labelLine.CharCount) - labelLine.CharIndexToX(0);
  // The label line paints its characters from its own left position: take it off, so that the
  // label ends where the owner's text begins.
  const int32_t labelLeft = labelLine.CharIndexToX(0);
  // With the owner's text at 360, a label 200 wide and the label's own left at 10, the origin is
  // 150 before zooming: the label's characters then run from 160 to 360.
  const int32_t x = FX + FView.ScaleByZoom(ownerX - labelWidth - labelLeft);

  const TParFormat savedFormat = label.Format();
  const int32_t savedIndex = labelLine.IndexInPar;
  const int32_t savedAscent = labelLine.Ascent;
  const int32_t savedDescent = labelLine.Descent;
  const int32_t savedRaw = labelLine.RawAscent;
  const int32_t savedBase = labelLine.BaseAscent;
  const int32_t savedHeight = labelLine.Height;
  label.Format() = FPar.Format();
  // The alignment is the one value not taken from the owner, as the position passed to Paint
  // already places the label.
  label.Format()[ParValue::Alignment] = 0;
  labelLine.Box = FLine.Box;
  labelLine.IndexInPar = FLine.IndexInPar;
  labelLine.Ascent = FLine.Ascent;
  labelLine.Descent = FLine.Descent;
  labelLine.RawAscent = FLine.RawAscent;
  labelLine.BaseAscent = FLine.BaseAscent;
  labelLine.Height = FLine.Height;
  // Runs on both the normal and the failing path. The box is set to null rather than to a saved
  // value, so the label line keeps no pointer to the owner's box.
  const auto restore = [&] {
    label.Format() = savedFormat;
    labelLine.IndexInPar = savedIndex;
    labelLine.Ascent = savedAscent;
    labelLine.Descent = savedDescent;
    labelLine.RawAscent = savedRaw;
    labelLine.BaseAscent = savedBase;
    labelLine.Height = savedHeight;
    labelLine.Box = nullptr;
  };
  try {
    labelLine.Paint(FDC, x, FY);
  } catch (...) {
    restore();
    throw;
  }
  restore();

  if (FDoc.HasState(SelectionState::SelectionMark) && !FPrinting) {
    TDocPos start;
    MakeDocPos(ParIndexOf(FPar), 0, start);
    if (PosInFragment(start, FDoc.Selection())) {
      const int32_t right = FX + FView.ScaleByZoom(ownerX) + FAreaOffset;
      // AddPassRects skips label paragraphs, so the label's stretch joins the selection here, from
      // the owner's side, when the paragraph's start lies in the selection.
      LinePaintHost().AddToSelectionRegion(
          FDoc, 0, {right - FView.ScaleByZoom(labelWidth), FY, right, FY + FLine.GetPixelHeight()});
    }
  }
}

TRect TLinePainter::CharRect(int32_t a, int32_t b) {
  const TParFormat& format = FPar.Format();
  const int32_t spacing = format[ParValue::LineSpacing];
  const bool multiple = format[ParValue::LineSpacingMultiple] != 0;
  const int32_t pixelHeight = FLine.GetPixelHeight();
  const int32_t spaceBefore = FView.ScaleByZoom(SpaceBeforePx());
  const int32_t textHeight = FView.ScaleByZoom(FLine.Ascent + FLine.Descent);
  int32_t top = FY;
  // Negative spacing is an exact line height, and shorter text sits at its bottom: with 30 pixels
  // exact and 22 of text, the top moves down by 8.
  if (!multiple && spacing < 0) {
    const int32_t exact = FView.TwipsToPixelsY(-spacing);
    if (textHeight < exact) top += exact - textHeight;
  }
  const bool firstWithSpace = FLine.IndexInPar == 0 && FPar.SpaceBefore() != 0;
  const bool lastWithSpace = FLine.IsLastInPar() && FPar.SpaceAfter() != 0;
  int32_t height = pixelHeight;
  if (!(multiple && spacing == 240) || firstWithSpace || lastWithSpace)
    height = std::min(spaceBefore + textHeight, pixelHeight);
  top += spaceBefore;
  return {CharX(a), top, CharX(b), top + height - spaceBefore};
}

void TLinePainter::FillBackground(int32_t a, int32_t b, uint32_t color) {
  if (b <= a) return;
  Fill(CharRect(a, b), color);
}

// Walks the line's content, where a zero byte starts a tag and other bytes are text, and counts
// characters in index. Each highlight tag closes the stretch before it: three characters, a tag,
// then four more give the stretches 0 to 3 and 3 to 7.
void TLinePainter::PaintHighlights() {
  if (IsLabelPar()) return;
  const uint8_t* d = FPar.Content().Data();
  const int32_t end = std::min(FLine.ContentOffset + FLine.ContentLength, FPar.Content().Count());
  int32_t color = FFormat[CharValue::Highlight];
  int32_t index = 0;
  int32_t stretchStart = 0;
  const auto fillStretch = [&] {
    // Neither of these two values is a colour to paint, and a tag directly after another leaves an
    // empty stretch.
    if (color == AutoColor || color == AnyHighlight || index <= stretchStart) return;
    uint32_t fill = uint32_t(color);
    if (FBackground == NoBackground) fill = Adapt(fill);
    if (FDimmed) fill = LightenColor(fill);
    FillBackground(stretchStart, index, fill);
  };
  for (int32_t i = FLine.ContentOffset; i < end;) {
    if (d[i] != 0) {
      const int32_t runEnd = TextRunEnd(d, i, end);
      index += runEnd - i;
      i = runEnd;
      continue;
    }
    if (i + TagSize > end) break;
    const uint8_t kind = TagKind(d + i);
    const int32_t value = TagValue(d + i);
    i += TagSize;
    if (kind == CharValue::Highlight) {
      fillStretch();
      color = value;
      stretchStart = index;
    } else if (kind == TagKinds::SpecialChar) {
      // An end mark or break finishes the walk before it is counted, so it gets no highlight.
      if (value >= PlainCode::ParEnd && value <= PlainCode::PageBreak) break;
      ++index;
    } else if (kind >= TagKinds::SectionBreak && kind <= TagKinds::RowEnd) {
      break;
    } else if (IsCharKind(kind)) {
      ++index;
    }
  }
  fillStretch();
}

void TLinePainter::PaintFieldShading() {
  if (FDoc.FieldCount() == 0 || IsLabelPar()) return;
  ILinePaintHost& host = LinePaintHost();
  const int32_t version = host.FieldListVersion(FDoc);
  // Skips the field search when the last one found nothing to shade and the field list has not
  // changed since. The stamp is written only after a full search, so the early returns below do
  // not mark the line as looked at.
  if (!FLine.HasFlag(LineFlag::FieldShading) && FLine.FieldShadingStamp == version) return;
  if (FPrinting && !FDoc.HasState(PaintState::FieldShadingOutput)) return;
  const uint8_t mode = Options().View.FldShading;
  if (!((mode == 2 && !FView.PrintPreview()) || (mode == 1 && FSymbols))) return;

  const TDocRange lineRange = LineRange(FLine);
  TFragmentPtr fragment = NewCompoundFragment();
  fragment->GetRange(0) = lineRange;
  std::vector<TField*> fields;
  FDoc.FieldIndex().GetFieldsInFragment(*fragment, FieldClass::Field, fields);
  bool shaded = false;
  for (auto it = fields.rbegin(); it != fields.rend(); ++it) {
    const TField& field = **it;
    if (field.Class != FieldClass::Field || field.Type > 95 || field.Type == FieldType::Symbol || field.Type == 88)
      continue;
    TDocRange part;
    if (!IntersectRanges(field.Range, lineRange, &part)) continue;
    uint32_t color = Silver;
    if (FDimmed) color = LightenColor(color);
    // Field shading always goes into the off-screen bitmap, also for output that allows it.
    const TRect rect = CharRect(part.Start.Offset - FLine.PlainOffset, part.Finish.Offset - FLine.PlainOffset);
    if (ServiceBitmapExists() && ServiceBitmap().Allocated())
      ServiceBitmap().FillRect(rect, Adapt(color));
    else
      FDC.FillRect(rect, Adapt(color));
    shaded = true;
  }
  FLine.Flags = uint8_t(shaded ? FLine.Flags | LineFlag::FieldShading : FLine.Flags & ~LineFlag::FieldShading);
  FLine.FieldShadingStamp = version;
}

// The locked selection and the instances each take the place of the document's selection for one
// pass, so that AddPassRects can serve all three. Each exchange is undone by the same call, also
// on failure, or the user's selection would stay replaced.
void TLinePainter::AddSelectionRects() {
  THighlighting& highlighting = FDoc.Highlighting();
  AddPassRects(0);
  if (highlighting.HasLockedSelectionToShow()) {
    highlighting.SwapLockedSelection();
    try {
      AddPassRects(1);
    } catch (...) {
      highlighting.SwapLockedSelection();
      throw;
    }
    highlighting.SwapLockedSelection();
  }
  if (highlighting.IsShowingInstances()) {
    highlighting.ToggleInstancesAsSelection();
    try {
      AddPassRects(2);
    } catch (...) {
      highlighting.ToggleInstancesAsSelection();
      throw;
    }
    highlighting.ToggleInstancesAsSelection();
  }
}

void TLinePainter::AddPassRects(int32_t pass) {
  if (IsLabelPar() || !HasSelection(FDoc.Selection())) return;
  if (pass == 0 && (FDoc.HasState(SelectionState::SelectionMark) || (IsObjectSelected(FDoc) && FLine.HoldsSelectedObject())))
    return;
  const int32_t parIndex = ParIndexOf(FPar);
  // Header and footer lines show a selection only on the page being edited and only within the
  // edited area's paragraphs.
  if (FBox && FBox->Story == Story::HeadersFooters) {
    const TField* area = FDoc.EditedHeaderFooter();
    if (!area || !FBox->Page || FDoc.EditedHeaderFooterPage() != FBox->Page->PageIndex ||
        parIndex < area->Range.Start.Par || parIndex > area->Range.Finish.Par)
      return;
  }
  if (FBox && FBox->IsCellSelected()) return;
  int32_t first = -1;
  int32_t last = -1;
  if (!FLine.GetSelectionRanges(first, last)) return;
  const TDocRange lineRange = LineRange(FLine);
  for (int32_t k = first; k <= last; ++k) {
    TDocRange part;
    if (!IntersectRanges(FDoc.Selection().GetRange(k), lineRange, &part)) continue;
    const int32_t x1 = CharX(part.Start.Offset - FLine.PlainOffset);
    // At least two pixels wide, so a stretch without width still shows: 120 to 120 becomes 120 to
    // 122.
    const int32_t x2 = std::max(x1 + 2, CharX(part.Finish.Offset - FLine.PlainOffset));
    LinePaintHost().AddToSelectionRegion(FDoc, pass, {x1, FY, x2, FY + FLine.GetPixelHeight()});
  }
}

void TLinePainter::PaintKeepMarker() {
  if (FLine.IndexInPar != 0 || IsLabelPar()) return;
  const TParFormat& format = FPar.Format();
  if (!format[ParValue::KeepWithNext] && !format[ParValue::KeepTogether] && !format[ParValue::PageBreakBefore]) return;
  const int32_t side = std::max(1, FView.TwipsToPixelsY(60));
  int32_t firstX = FView.ScaleByZoom(LineX(0));
  if (FLine.HasListLabel() && FPar.Label()->LineCount() > 0) {
    TLine& labelLine = *FPar.Label()->Lines().front();
    firstX -= FView.ScaleByZoom(labelLine.CharIndexToX(labelLine.CharCount) - labelLine.CharIndexToX(0));
  }
  // Two sides left of the margin, or of the text or label where these reach further left, but at
  // least two pixels from the line's edge. With side 4, an inset of 20 and firstX 0 the marker
  // starts at FX + 12; with no inset it starts at FX + 2.
  const int32_t left = FX + std::max(std::max(2, side / 3), FAreaOffset + std::min(firstX, 0) - 2 * side);
  const int32_t textHeight = FView.ScaleByZoom(FLine.Ascent + FLine.Descent);
  const int32_t top = FY + FView.ScaleByZoom(SpaceBeforePx()) + (textHeight - side) / 2;
  const uint32_t color = FDimmed ? Adapt(Silver) : uint32_t(ColorManager().ActivePalette().Color(TColorItem::SpecialSymbol));
  Fill({left, top, left + side, top + side}, color);
}

// Writes into the paragraph itself, so FPlainCopy must be filled first: its size bounds the loop
// and Paint restores from it. A zero entry leaves the byte as it is.
void TLinePainter::SubstituteMarks() {
  FGlyphs = MarkGlyphs();
  const bool spaces = Showing(SymbolChoice::Spaces);
  if (spaces) FGlyphs[' '] = 0xB7;
  // When spaces are not shown, the wider space codes still need a drawable character and become an
  // ordinary space.
  const uint8_t thin = spaces ? 0x95 : 0x20;
  FGlyphs[PlainCode::EnSpace] = FGlyphs[PlainCode::EmSpace] = FGlyphs[PlainCode::QuarterEmSpace] = thin;
  uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset;
  for (size_t k = 0; k < FPlainCopy.size(); ++k)
    if (FGlyphs[plain[k]] != 0) plain[k] = FGlyphs[plain[k]];
  // The per-line entries live only for the substitution; drawing substitutes the fixed ones.
  FGlyphs = MarkGlyphs();
}

void TLinePainter::PaintBarTabs() {
  const int32_t table = FPar.Format()[ParValue::TabTable];
  if (table < 0 || IsLabelPar()) return;
  const TTabTable& tabs = TabManager().Table(table);
  const int32_t width = std::max(1, FView.TwipsToPixelsX(20));
  for (const int32_t tab : tabs.Tabs()) {
    if (TabKind(tab) != int32_t(TTabKind::Bar)) continue;
    const int32_t x = FView.TwipsToPixelsX(TabPosition(tab)) + FX + FAreaOffset;
    // Inverting is its own undoing: painting the same bar twice over the same pixels would remove
    // it.
    FDC.InvertRect({x, FY, x + width, FY + FLine.GetPixelHeight()});
  }
}

bool TLinePainter::Showing(uint8_t choice) const { return FSymbols && !FPrinting && (FChoices & choice) != 0; }

bool TLinePainter::SchemeSymbolColorSet() const {
  return Options().Colors.ColorScheme.Colors[size_t(TColorItem::SpecialSymbol)] != -1;
}

// Takes the scheme's symbol colour only while the scheme palette is the active one. ShapeColor
// drops that condition, and MarkerColor falls back to the automatic text colour instead of the
// current one. Dimmed text makes all three answer with the text colour.
uint32_t TLinePainter::SymbolColor() const {
  const TColorManager& colors = ColorManager();
  if (&colors.ActivePalette() == &colors.SchemePalette() && SchemeSymbolColorSet() && !FDimmed)
    return uint32_t(colors.ActivePalette().Color(TColorItem::SpecialSymbol));
  return FTextColor;
}

uint32_t TLinePainter::ShapeColor() const {
  if (FDimmed || !SchemeSymbolColorSet()) return FTextColor;
  return uint32_t(ColorManager().ActivePalette().Color(TColorItem::SpecialSymbol));
}

uint32_t TLinePainter::MarkerColor() const {
  if (FDimmed) return FTextColor;
  const TColorPalette& palette = ColorManager().ActivePalette();
  return uint32_t(palette.Color(SchemeSymbolColorSet() ? TColorItem::SpecialSymbol : TColorItem::AutoText));
}

}  // namespace tessarin
