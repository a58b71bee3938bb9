/*
 * Turns formatting values into CSS declarations and HTML tags. A value equal to UndefValue
 * produces no declaration of its own, while a zero is a real setting and is often written out to
 * cancel something inherited. Character formats first pass through an adjustment step, then become
 * either pure CSS or, for tag output, a style span with nested tags inside it. The remaining
 * functions settle automatic colours against the background, size horizontal rules and map border
 * kinds to CSS words. No state is kept between calls.
 */
#include "export/html/HtmlStyles.h"

#include <algorithm>

#include "document/editing/TableQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObjFormatParams.h"
#include "document/model/TTableRow.h"
#include "export/html/HtmlText.h"
#include "foundation/FontData.h"
#include "foundation/GuiMetrics.h"
#include "foundation/TFontManager.h"

namespace tessarin {

namespace {

// Unset and zero differ: with Bold unset nothing is written, with Bold 0 the text gets an explicit
// normal weight.
bool IsStyleValueSet(int32_t value) { return value != UndefValue; }

// The finished css has no closing semicolon, so whoever appends another declaration must add one
// first. Empty input stays empty.
void DropFinalSemicolon(std::string& css) {
  if (!css.empty() && css.back() == ';') css.pop_back();
}

// An empty name means there is no font manager or the index is out of range; CharFormatToCss then
// leaves font-family out.
std::string FaceNameOf(int32_t font) {
  if (!FontManagerExists() || font < 0 || font >= FontManager().FontCount()) return {};
  return FontManager().Font(font).GetFaceName(FontManager());
}

}  // namespace

std::string ParFormatToHtmlCss(const TParFormat& p) {
  std::string css;
  if (IsStyleValueSet(p[ParValue::FirstIndent])) css += "text-indent:" + TwipsToCssPt(p[ParValue::FirstIndent]) + ";";
  if (IsStyleValueSet(p[ParValue::LeftIndent])) css += "margin-left:" + TwipsToCssPt(p[ParValue::LeftIndent]) + ";";
  if (IsStyleValueSet(p[ParValue::LineSpacing])) {
    const int32_t spacing = p[ParValue::LineSpacing];
    // With the multiple flag set, 240 stands for one line, so 360 gives a line-height of 1.5.
    // Without it, a negative value is a fixed height whose sign is dropped, and zero or a positive
    // value becomes plain line-height 1.
    if (IsStyleValueSet(p[ParValue::LineSpacingMultiple]) && p[ParValue::LineSpacingMultiple] != 0)
      css += "line-height:" + CssNumber(spacing / 240.0) + ";";
    else if (spacing < 0)
      css += "line-height:" + TwipsToCssPt(-spacing) + ";";
    else
      css += "line-height:1;";
  }
  if (IsStyleValueSet(p[ParValue::RightIndent])) css += "margin-right:" + TwipsToCssPt(p[ParValue::RightIndent]) + ";";
  if (IsStyleValueSet(p[ParValue::Alignment])) {
    static constexpr const char* Names[] = {"left", "center", "right", "justify"};
    const int32_t a = p[ParValue::Alignment];
    // The range check keeps an unexpected alignment from reading past the four names; it falls
    // back to left.
    css += std::string("text-align:") + Names[a >= 0 && a <= 3 ? a : 0] + ";";
  }
  if (IsStyleValueSet(p[ParValue::PageBreakBefore]))
    css += p[ParValue::PageBreakBefore] ? "page-break-before: always;" : "page-break-before: auto;";
  if (IsStyleValueSet(p[ParValue::SpaceBefore])) css += "margin-top:" + TwipsToCssPt(p[ParValue::SpaceBefore]) + ";";
  if (IsStyleValueSet(p[ParValue::SpaceAfter])) css += "margin-bottom:" + TwipsToCssPt(p[ParValue::SpaceAfter]) + ";";
  DropFinalSemicolon(css);
  return css;
}

namespace {

// Shadowed text is written bold; embossed and engraved text in the automatic colour.
TCharFormat AdjustedForHtml(const TCharFormat& format) {
  TCharFormat f = format;
  // Shadow 1 wins even over an explicit Bold 0. Shadow 0 fills in Bold only when that is unset,
  // and an unset Shadow leaves Bold alone.
  if (f[CharValue::Shadow] == 1) f[CharValue::Bold] = 1;
  else if (f[CharValue::Shadow] == 0 && !IsStyleValueSet(f[CharValue::Bold])) f[CharValue::Bold] = 0;
  if (f[CharValue::Emboss] == 1 || f[CharValue::Engrave] == 1) f[CharValue::FontColor] = AutoColor;
  return f;
}

}  // namespace

// With cssMode false, the "on" forms of bold, italic, script and vertical offset are left out
// because CharFormatToMarkup adds tags for them. The "off" forms are written in both modes, since
// no tag could cancel an inherited setting.
std::string CharFormatToCss(const TCharFormat& format, bool cssMode) {
  const TCharFormat f = AdjustedForHtml(format);
  std::string css;
  if (IsStyleValueSet(f[CharValue::Font])) {
    const std::string face = FaceNameOf(f[CharValue::Font]);
    if (!face.empty()) css += "font-family:" + CssFontName(face) + ";";
  }
  // Size counts half points: 23 becomes 11.5pt.
  if (IsStyleValueSet(f[CharValue::Size])) css += "font-size:" + CssNumber(f[CharValue::Size] * 0.5) + "pt;";
  if (IsStyleValueSet(f[CharValue::Bold])) {
    if (f[CharValue::Bold] == 0) css += "font-weight:normal;";
    else if (cssMode) css += "font-weight:bold;";
  }
  if (IsStyleValueSet(f[CharValue::Italic])) {
    if (f[CharValue::Italic] == 0) css += "font-style:normal;";
    else if (cssMode) css += "font-style:italic;";
  }
  if (IsStyleValueSet(f[CharValue::SmallCaps]))
    css += f[CharValue::SmallCaps] ? "font-variant:small-caps;" : "font-variant:normal;";
  if (IsStyleValueSet(f[CharValue::AllCaps])) css += f[CharValue::AllCaps] ? "text-transform:uppercase;" : "text-transform:none;";
  if (IsStyleValueSet(f[CharValue::FontColor])) css += "color:" + HTMLColorText(f[CharValue::FontColor]) + ";";
  // Automatic highlight means no highlight, so it must not go through HTMLColorText as a colour.
  if (IsStyleValueSet(f[CharValue::Highlight]))
    css += f[CharValue::Highlight] == AutoColor ? std::string("background:transparent;")
                                                : "background:" + HTMLColorText(f[CharValue::Highlight]) + ";";
  if (IsStyleValueSet(f[CharValue::Script]) && (f[CharValue::Script] == 0 || cssMode)) {
    const int32_t s = f[CharValue::Script];
    css += s == 0 ? "vertical-align:baseline;" : s == 1 ? "vertical-align:super;" : "vertical-align:sub;";
  }
  if (IsStyleValueSet(f[CharValue::Spacing])) css += "letter-spacing:" + TwipsToCssPt(f[CharValue::Spacing]) + ";";
  if (IsStyleValueSet(f[CharValue::VerticalOffset])) {
    if (f[CharValue::VerticalOffset] == 0) css += "vertical-align:baseline;";
    else if (cssMode) css += "vertical-align:" + TwipsToCssPt(f[CharValue::VerticalOffset] * 20) + ";";
  }
  DropFinalSemicolon(css);
  return css;
}

// Builds the pair of strings to put before and after a run. When Size is unset, defaultSize, also
// in half points, serves as the base for reduced script text.
THtmlMarkup CharFormatToMarkup(const TCharFormat& format, int32_t defaultSize) {
  const TCharFormat f = AdjustedForHtml(format);
  THtmlMarkup markup;
  // Gets the unadjusted format, as CharFormatToCss makes the adjustment itself.
  const std::string css = CharFormatToCss(format, false);
  if (!css.empty()) {
    // The css sits inside a quoted attribute, so a quote within it, as around a font name, would
    // end the attribute early without the escaping.
    markup.Open = "<span style=\"" + EscapeHtmlAttribute8(css) + "\">";
    markup.Close = "</span>";
  }
  // Open grows at its end and Close at its front, which keeps the tags nested: bold then italic
  // opens b, i and closes i, b.
  const auto add = [&markup](const std::string& open, const std::string& close) {
    markup.Open += open;
    markup.Close = close + markup.Close;
  };
  const auto on = [&f](int32_t index) { return IsStyleValueSet(f[index]) && f[index] != 0; };
  if (on(CharValue::Bold)) add("<b>", "</b>");
  if (on(CharValue::Italic)) add("<i>", "</i>");
  if (on(CharValue::Strike)) add("<s>", "</s>");
  if (on(CharValue::DoubleStrike)) add("<s>", "</s>");
  if (on(CharValue::Underline)) add("<u>", "</u>");
  if (on(CharValue::Script)) {
    if (f[CharValue::Script] == 1) add("<sup>", "</sup>");
    else if (f[CharValue::Script] == 2) add("<sub>", "</sub>");
    // Script text is shown at 80 percent: size 24 gives 24 * 0.8 * 0.5 = 9.6pt. This span lies
    // inside the style span, so its font-size overrides the one set there.
    const int32_t size = IsStyleValueSet(f[CharValue::Size]) ? f[CharValue::Size] : defaultSize;
    add("<span style=\"font-size:" + CssNumber(size * 0.8 * 0.5) + "pt;\">", "</span>");
  }
  // Only the sign of the offset counts here: positive raises, negative lowers, and the distance is
  // not carried over.
  if (on(CharValue::VerticalOffset)) {
    if (f[CharValue::VerticalOffset] > 0) add("<sup>", "</sup>");
    else add("<sub>", "</sub>");
  }
  return markup;
}

// An explicit color comes back unchanged. For the automatic one the nearest background decides:
// cell shading, then row shading, then the context's background, and 0 if there is none. A par
// outside the document, such as -1, just skips the table lookup.
int32_t HtmlAutoColour(const TDoc& doc, int32_t color, int32_t par, const THtmlColorContext& context) {
  if (color != AutoColor) return color;
  if (par >= 0 && par < doc.ParCount() && IsTablePar(doc, par)) {
    if (const TTableRow* row = GetTableRow(doc, par)) {
      const int32_t cell = GetCellIndex(doc, par);
      int32_t shading = NoShading;
      if (cell >= 0 && cell < row->Format.ValidCellCount()) shading = row->Format.Cells[size_t(cell)].Shading;
      if (shading == NoShading) shading = row->Format.Shading;
      if (shading != NoShading) return int32_t(ColorOnBackground(0, uint32_t(shading)));
    }
  }
  // INT32_MIN marks a context without a background colour.
  if (context.BackgroundColor != INT32_MIN) return int32_t(ColorOnBackground(0, uint32_t(context.BackgroundColor)));
  return 0;
}

THorizontalLineCss HorizontalLineCss(const TDocObjFormatParams& params) {
  THorizontalLineCss css;
  const int32_t percent = params.GetProp(ShapeProp::PctHR);
  // The percentage is in tenths. For 755, p is 75 and each margin is 25 / 2 = 12, both rounded
  // down. Width thus carries the margin declarations too, and values outside 10 to 1000 fall
  // through to the absolute width.
  if (percent >= 10 && percent <= 1000) {
    const int32_t p = percent / 10;
    const int32_t m = std::max(0, 100 - p) / 2;
    css.Width = std::to_string(p) + "%;margin-left:" + std::to_string(m) + "%;margin-right:" + std::to_string(m) + "%;";
  } else {
    const int32_t absolute = params.GetProp(ShapeProp::WidthHR);
    css.Width = absolute != UndefValue && absolute > 0 ? TwipsToCssPt(absolute) : "100%";
  }
  const int32_t alignment = params.GetProp(ShapeProp::AlignHR);
  // Alignment 1, centred, adds nothing. Otherwise the text begins with a semicolon because it is
  // meant to follow another declaration.
  if (alignment != 1) {
    static constexpr const char* Names[] = {"left", "center", "right", "justify"};
    css.Align = std::string(";text-align:") + Names[alignment >= 0 && alignment <= 3 ? alignment : 0] +
                (alignment == 0 ? ";margin-left:0" : ";margin-right:0");
  }
  int32_t height = params.GetProp(ShapeProp::HeightHR);
  // An unset or out-of-range height is replaced by 30 twips, which is 1.5 points, rather than
  // clamped to the nearest limit.
  if (height == UndefValue || height < 2 || height > 31680) height = 30;
  css.Height = TwipsToCssPt(height);
  return css;
}

// Never answers "none": 0 and unknown kinds come out as solid, so a caller must decide beforehand
// whether there is a border at all. The returned pointers are string literals and need no freeing.
const char* CssBorderStyle(int32_t kind) {
  switch (kind) {
    case 1: case 2: case 5: case 20: return "solid";
    case 3: case 10: case 21: return "double";
    case 6: case 9: return "dotted";
    case 7: case 8: case 22: case 23: return "dashed";
    case 24: return "ridge";
    case 25: return "groove";
    case 26: return "outset";
    case 27: return "inset";
    default:
      if (kind >= 11 && kind <= 19) return "dashed";
      // The kinds without a word of their own are drawn as plain lines on screen.
      return "solid";
  }
}

}  // namespace tessarin
