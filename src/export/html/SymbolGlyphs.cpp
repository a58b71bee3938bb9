/*
 * Draws one character in its format's font and colour on a white bitmap and returns it as PNG
 * bytes. SymbolGlyphKey reduces a format to the values the drawing depends on; SymbolGlyphPng
 * takes size and colour from that key and the font through HtmlFontRequest. Measuring and drawing
 * use the same font request, so the bitmap is as large as the measured character.
 */
#include "export/html/SymbolGlyphs.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>

#include "document/layout/LineBreakingServices.h"
#include "document/model/PictureBudget.h"
#include "document/pictures/ColorReduction.h"
#include "foundation/Errors.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TFontManager.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"
#include "platform/IPictureDecoder.h"
#include "platform/TBitmap32.h"

namespace tessarin {

TFontRequest HtmlFontRequest(const TCharFormat& format, int32_t height) {
  TFontRequest request;
  const int32_t font = format[CharValue::Font];
  // Without a font manager, or with an index out of range, the face name and character set keep
  // the request's defaults.
  if (FontManagerExists() && font >= 0 && font < FontManager().FontCount()) {
    const TRegFont& entry = FontManager().Font(font);
    request.FaceName = FontManager().RequestFaceName(entry);
    request.CharSet = entry.Charset;
  }
  // Negative: the height of the characters, as the view gives font heights.
  request.Height = height == 0 ? -1 : height;
  request.Bold = format[CharValue::Bold] == 1;
  request.Italic = format[CharValue::Italic] == 1;
  return request;
}

TCharFormat SymbolGlyphKey(const TCharFormat& format) {
  // Starting from an undefined format makes keys agree whatever else the formats hold. A further
  // value that affects the drawing must join this list, or different glyphs would share one
  // picture.
  TCharFormat key = UndefCharFormat();
  for (const int32_t index : {int32_t(CharValue::Font), int32_t(CharValue::Size), int32_t(CharValue::Bold),
                              int32_t(CharValue::Italic), int32_t(CharValue::FontColor)})
    key[index] = format[index];
  return key;
}

std::vector<uint8_t> SymbolGlyphPng(const TCharFormat& key, char16_t code) {
  const int32_t size = key[CharValue::Size];
  // Size counts half points, 24 when undefined: that gives 12 points, and at 96 pixels to 72
  // points a height of -16.
  const int32_t points = std::max(1, (size != UndefValue ? size : 24) / 2);
  const TFontRequest font = HtmlFontRequest(key, -MulDiv(points, 96, 72));
  ITextMeasurer& measurer = LineBreakingServices().Measurer ? *LineBreakingServices().Measurer : SystemTextMeasurer();
  const std::u16string text(1, code);
  // At least one pixel each way, so a character without extent still gets a bitmap.
  const int32_t width = std::max(1, measurer.TextExtent(font, text));
  const int32_t height = std::max(1, measurer.Metrics(font).Height());
  TBitmap32 bitmap = TBitmap32::Make(width, height);
  {
    // The inner block ends the canvas before the bitmap is encoded.
    std::unique_ptr<ICanvas> canvas = MakeBitmapCanvas(bitmap);
    canvas->FillRect(TRect{0, 0, width, height}, 0xFFFFFF);
    canvas->SetFont(font);
    const int32_t colour = key[CharValue::FontColor];
    canvas->SetTextColor(colour != UndefValue && colour != AutoColor ? uint32_t(colour) & 0xFFFFFF : 0);
    canvas->SetTextAlign(TTextAlign::Top);
    const int32_t advance = width;
    canvas->TextOutW(0, 0, text, std::span<const int32_t>(&advance, 1));
  }
  IPictureDecoder* coder = InstalledPictureDecoder();
  if (!coder) throw TNotAvailable("PNG pictures");
  // Drawn on white and never see-through: a glyph of a few shades is kept with a palette.
  bitmap.Opaque = true;
  return ReducedPng(bitmap, *coder);
}

}  // namespace tessarin
