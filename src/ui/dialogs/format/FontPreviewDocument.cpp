/*
 * Paints previews by building a throwaway one-paragraph document on a very wide page without
 * margins, laying it out and letting the page painter draw its first line into a bitmap. The font
 * preview centres that line in an image whose size the caller fixed, while the style sample makes
 * the picture as large as the line and also measures where its ink and text start. In both, the
 * text goes in before the formats, the sections are updated before the layout, and the pixel
 * rectangles are calculated before a box origin is read. The resulting QImage owns its pixels, so
 * it outlives document and bitmap.
 */
#include "ui/dialogs/format/FontPreviewDocument.h"

#include <QImage>

#include <algorithm>
#include <memory>

#include "document/editing/ListNumbering.h"
#include "document/layout/Pagination.h"
#include "document/layout/TBox.h"
#include "document/layout/TLine.h"
#include "document/model/DocPos.h"
#include "document/model/SectionSettings.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TDocState.h"
#include "document/model/TDocView.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TPar.h"
#include "document/model/TSubOperation.h"
#include "foundation/TColorManager.h"
#include "foundation/TStyle.h"
#include "foundation/TStyleList.h"
#include "foundation/UndefValue.h"
#include "platform/ICanvas.h"
#include "platform/TBitmap32.h"
#include "ui/dialogs/format/FontFormatRules.h"
#include "ui/docwindow/DocWindowServices.h"

namespace tessarin {

namespace {

// Wide enough that no sample breaks onto a second line.
constexpr int32_t PreviewPageWidth = 31680;

// The fallback serves when no colour manager exists; the mask keeps the three colour bytes and
// drops the top one.
uint32_t SchemeColor(TColorItem item, uint32_t fallback) {
  if (!ColorManagerExists()) return fallback;
  return uint32_t(ColorManager().SchemePalette().Color(item)) & 0xFFFFFF;
}

std::unique_ptr<TDoc> PreviewDocument(const TCharFormat& format, const std::u16string& line) {
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  doc->UpdateSections();
  TSectionSettings settings;
  settings.PageParams = doc->Section(0).PageParams;
  settings.PageParams.PageWidth = PreviewPageWidth;
  settings.PageParams.LeftMargin = settings.PageParams.RightMargin = 0;
  settings.PageParams.TopMargin = settings.PageParams.BottomMargin = 0;
  doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings);

  // Put in as text, not typed: typing would let the rules of underscores become a border.
  TDocPos start{};
  uint16_t flags = 0;
  std::u16string text = line;
  doc->PerformOperation(otReplaceRange, {&start, &start, &text, &flags});
  TDocRange whole;
  MakeDocRange(0, 0, 0, doc->Par(0).Length(), whole);
  // Starting from the unset format means that alignment is the one paragraph value this operation
  // carries.
  TParFormat centred = UndefParFormat();
  centred[ParValue::Alignment] = 1;
  doc->PerformOperation(otFormatParagraph, {nullptr, &whole, &centred});

  const int32_t length = doc->Par(0).Length();
  // The rules keep the default font, so the format is applied between the two margins only. At 20
  // characters or fewer nothing would lie between them, and the range would be empty or reversed.
  if (length > 2 * FontPreviewMargin) {
    TDocRange sample;
    MakeDocRange(0, FontPreviewMargin, 0, length - FontPreviewMargin, sample);
    TCharFormat change = format;
    // AnyHighlight is a search condition, not a colour that can be painted.
    if (change[CharValue::Highlight] == AnyHighlight) change[CharValue::Highlight] = AutoColor;
    uint8_t fontFlags = 0;
    doc->PerformOperation(otFormatFont, {nullptr, &sample, &change, &fontFlags});
  }
  return doc;
}

}  // namespace

// The image passed in supplies the size and is then replaced by the painted picture; an empty one
// is returned untouched.
void PaintFontPreviewDocument(QImage& image, const TCharFormat& format, const std::u16string& line) {
  const int32_t width = image.width(), height = image.height();
  if (width <= 0 || height <= 0) return;
  std::unique_ptr<TDoc> doc = PreviewDocument(format, line);
  doc->UpdateSections();
  LayOutForPicture(*doc, ZoomModes::Percent);
  const TDocView& view = doc->View();

  TBitmap32 bitmap = TBitmap32::Make(width, height);
  std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
  canvas->FillRect({0, 0, width, height}, SchemeColor(TColorItem::PageBackground, 0xFFFFFF));
  const TPar& par = doc->Par(0);
  if (doc->PageCount() > 0 && par.LineCount() > 0) {
    TPage& page = doc->Page(0);
    page.CalcPixelRects();
    const TLine& first = *par.Lines()[0];
    int32_t lineTop = 0;
    // Top of the first line in page pixels: the box's origin on the page, its inner inset, and the
    // line's own offset converted from twips.
    if (first.Box) lineTop = first.Box->GetOriginInPage({0, 0}).Y + first.Box->PixelInsetTop + view.TwipsToPixelsY(first.Y);
    // The page is as wide as the sample could ever be: centring it centres the line.
    const int32_t x = (width - doc->Section(0).PageParams.PageWidthPx) / 2;
    int32_t y = (height - first.Height) / 2;
    // An underline must stay inside the picture.
    const int32_t underline = format[CharValue::Underline];
    // The underline is given room down to 1.4 times the ascent. With height 60 and ascent 50 that
    // is 70, so y becomes -10 and the top of the letters is cut instead of the underline.
    if (underline != 0 && underline != UndefValue && first.Ascent * 14 / 10 > height) y = height - first.Ascent * 14 / 10;
    TPreviewPaintScope painting;
    TPushedState output(doc->State(), DocState::Printing);
    // Subtracting lineTop shifts the whole page so that its first line, not its top edge, lands at
    // y.
    page.Paint(*canvas, x, y - lineTop);
  }
  canvas->FrameRect({0, 0, width, height}, SchemeColor(TColorItem::PageBorder, 0x808080));
  // The canvas draws into the bitmap, so it is released before the pixels are read.
  canvas.reset();
  // This QImage constructor only wraps the buffer; copy() gives the image its own pixels before
  // the bitmap goes out of scope.
  image = QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
}

// --- style samples ---

namespace {

// Wide enough that no style name breaks onto a second line.
constexpr int32_t SamplePageWidth = 31680;
// No picture grows wider than this, however long the name.
constexpr int32_t SampleMaxWidth = 4000;
// Room for the slant of the last italic letter.
constexpr int32_t SampleOverhang = 3;

bool SampleValueSet(int32_t value) { return value != UndefValue; }

// The paragraph format the sample takes from the style.
TParFormat SampleParFormat(const TParFormat& style, bool indentsOnly) {
  // With indentsOnly the default format is the base and five values are taken over from the style,
  // each only if set, so that an unset one does not wipe out the default.
  if (!indentsOnly) return style;
  TParFormat pars = DefParFormat();
  for (const int32_t value : {int32_t(ParValue::FirstIndent), int32_t(ParValue::LeftIndent), int32_t(ParValue::TabTable),
                              int32_t(ParValue::AutoList), int32_t(ParValue::ListLevel)})
    if (SampleValueSet(style[value])) pars[value] = style[value];
  return pars;
}

// Builds the document for one style sample. The source is only read: its styles are assigned to
// the new document and its list is copied.
std::unique_ptr<TDoc> StyleSampleDoc(const TDoc& source, int32_t style, const TStyleSampleRequest& request) {
  auto doc = std::make_unique<TDoc>(true);
  doc->CompleteSetup();
  doc->UpdateSections();
  TSectionSettings settings;
  settings.PageParams = doc->Section(0).PageParams;
  settings.PageParams.PageWidth = SamplePageWidth;
  settings.PageParams.LeftMargin = settings.PageParams.RightMargin = 0;
  settings.PageParams.TopMargin = settings.PageParams.BottomMargin = 0;
  doc->ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings);
  // The style's base chain and its paragraph style references answer as in the document.
  doc->Styles().Assign(source.Styles());

  TCharFormat chars = UndefCharFormat();
  TParFormat pars = UndefParFormat();
  source.Styles().Style(style).GetEffectiveFormat(&chars, &pars, 0);
  pars = SampleParFormat(pars, request.IndentsOnly);
  const int32_t size = chars[CharValue::Size];
  // A size of 96 half-points with a maximum of 48 becomes 48. std::clamp requires MinHalfPoints
  // not to exceed MaxHalfPoints.
  if (SampleValueSet(size)) chars[CharValue::Size] = std::clamp(size, request.MinHalfPoints, request.MaxHalfPoints);
  if (chars[CharValue::Highlight] == AnyHighlight) chars[CharValue::Highlight] = AutoColor;
  // The list goes with the sample as a copy, so that its label is numbered and drawn here.
  if (SampleValueSet(pars[ParValue::AutoList]) && pars[ParValue::AutoList] != 0) {
    // The reference in pars belongs to the source document, so it is replaced by the reference of
    // the copy added here; when the source has no such list, 0 drops it.
    if (const TAutoList* list = source.ListOfRef(pars[ParValue::AutoList])) {
      auto copy = std::make_unique<TAutoList>();
      copy->AssignToDoc(*list, *doc);
      pars[ParValue::AutoList] = doc->AddList(std::move(copy)).TagRef();
    } else {
      pars[ParValue::AutoList] = 0;
    }
  }

  TDocPos start{};
  uint16_t flags = 0;
  std::u16string text = request.Text;
  // The text has to be in place first, because the range formatted below is measured from the
  // paragraph's length.
  doc->PerformOperation(otReplaceRange, {&start, &start, &text, &flags});
  TDocRange whole;
  MakeDocRange(0, 0, 0, doc->Par(0).Length(), whole);
  doc->PerformOperation(otFormatParagraph, {nullptr, &whole, &pars});
  uint8_t fontFlags = 0;
  doc->PerformOperation(otFormatFont, {nullptr, &whole, &chars, &fontFlags});
  // Numbering comes after the paragraph format, which is what attaches the paragraph to the list.
  RenumberLists(*doc);
  return doc;
}

}  // namespace

// Returns the empty sample, with a null image, for a style index out of range or when the layout
// yields no page or no line.
TStyleSample PaintStyleSample(const TDoc& source, int32_t style, const TStyleSampleRequest& request) {
  TStyleSample sample;
  if (style < 0 || style >= source.Styles().Count()) return sample;
  std::unique_ptr<TDoc> doc = StyleSampleDoc(source, style, request);
  doc->UpdateSections();
  {
    // Laying out a sample paints nothing: the picture is made from the layout afterwards.
    TPushedState quiet(doc->State(), EditState::PaintingSuspended);
    LayOutForPicture(*doc, ZoomModes::Percent);
  }
  TPar& par = doc->Par(0);
  if (doc->PageCount() == 0 || par.LineCount() == 0) return sample;
  const TDocView& view = doc->View();
  TPage& page = doc->Page(0);
  page.CalcPixelRects();
  TLine& first = *par.Lines()[0];
  // The last line of a paragraph counts the paragraph's end as a character, which is left out of
  // the width: a CharCount of 6 measures up to 5.
  const int32_t last = first.IsLastInPar() ? std::max(0, first.CharCount - 1) : first.CharCount;
  // A negative indent could put the text left of the page edge; the picture starts at that edge,
  // so 0 is the least.
  sample.TextStart = std::max(0, first.CharIndexToX(0));
  // Text ending at pixel 120 gives a picture 123 wide; past SampleMaxWidth the line is cut off.
  const int32_t width = std::clamp(first.CharIndexToX(last) + SampleOverhang, 1, SampleMaxWidth);
  const int32_t height = std::max(1, first.Height);
  int32_t lineTop = 0;
  if (first.Box) lineTop = first.Box->GetOriginInPage({0, 0}).Y + first.Box->PixelInsetTop + view.TwipsToPixelsY(first.Y);

  // The inner block ends the canvas and both painting states before the pixels are copied out.
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  {
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    canvas->FillRect({0, 0, width, height}, request.Background & 0xFFFFFF);
    TPreviewPaintScope painting;
    TPushedState output(doc->State(), DocState::Printing);
    // The page's left edge falls on column 0, so the indents remain visible in the picture, and
    // the line's top falls on row 0.
    page.Paint(*canvas, 0, -lineTop);
  }
  sample.Image = QImage(bitmap.Pixels.data(), bitmap.Width, bitmap.Height, bitmap.Stride, QImage::Format_RGB32).copy();
  // Where the ink starts: the label of a list line, else the text.
  // The overhang column past the last letter is background.
  const QRgb background = sample.Image.pixel(width - 1, 0) & 0xFFFFFF;
  // Stands when no ink is found left of the text, as for a line without a label.
  sample.Indent = sample.TextStart;
  // Columns are searched from the left, each from top to bottom, and the first pixel that differs
  // from the background ends the search. With the text at 40 and a label inked from column 12,
  // Indent becomes 12.
  for (int32_t x = 0; x < std::min(sample.TextStart, width); ++x) {
    bool inked = false;
    for (int32_t y = 0; y < height && !inked; ++y) inked = (sample.Image.pixel(x, y) & 0xFFFFFF) != background;
    if (inked) {
      sample.Indent = x;
      break;
    }
  }
  // Runs from the label's first ink to the text, so it includes the gap between them: 40 - 12
  // gives 28.
  sample.LabelWidth = first.HasListLabel() ? std::max(0, sample.TextStart - sample.Indent) : 0;
  return sample;
}

}  // namespace tessarin
