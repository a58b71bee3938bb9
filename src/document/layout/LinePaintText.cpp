// The content walk of line painting: runs of characters drawn together in the working format
// with their character effects, and the characters that are drawn one at a time.
#include <algorithm>
#include <span>

#include "document/layout/LineBreakingServices.h"
#include "document/layout/LinePaint.h"
#include "document/layout/LinePaintState.h"
#include "document/layout/TLine.h"
#include "document/model/ContentTags.h"
#include "document/model/FieldInstructions.h"
#include "document/model/ModelHelpers.h"
#include "document/model/ModelHooks.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TPar.h"
#include "document/model/TSection.h"
#include "foundation/CodePages.h"
#include "foundation/FontData.h"
#include "foundation/GuiMetrics.h"
#include "foundation/PictureRoutines.h"
#include "foundation/TColorManager.h"
#include "foundation/TFontManager.h"
#include "foundation/Units.h"
#include "platform/ICanvas.h"
#include "platform/IFontSystem.h"
#include "platform/ILocale.h"

namespace tessarin {

namespace {

// The mark glyphs are code-page-1252 characters; the coverage lists hold Unicode values.
char32_t UnicodeOfGlyph(uint8_t glyph) {
  // Code page 1252 and Unicode agree outside 0x80 to 0x9F, so these three codes of that range are
  // translated and the rest pass through: 0x97 becomes 0x2014, while 0xB7 stays 0xB7.
  switch (glyph) {
    case 0x95: return 0x2022;
    case 0x96: return 0x2013;
    case 0x97: return 0x2014;
    default: return glyph;
  }
}

// An index outside the font table, a symbol font and a code page below 1250 all end at 1252, so
// the callers get a usable page for every run; 1251, for example, is kept, but 932 turns into
// 1252.
int32_t CodePageOfFont(int32_t fontIndex) {
  const TFontManager& fonts = FontManager();
  if (fontIndex < 0 || fontIndex >= fonts.FontCount()) return 1252;
  const int32_t charset = fonts.Font(fontIndex).Charset;
  if (charset == CharsetSymbol) return 1252;
  const int32_t codePage = CharsetToCodePage(charset);
  return codePage < 1250 ? 1252 : codePage;
}

// The range check comes first, so an unknown font index counts as an ordinary font instead of
// reading outside the table.
bool IsSymbolCharset(int32_t fontIndex) {
  const TFontManager& fonts = FontManager();
  return fontIndex >= 0 && fontIndex < fonts.FontCount() && fonts.Font(fontIndex).Charset == CharsetSymbol;
}

}  // namespace

// A positive position raises the baseline. The sum is kept in eighths of a screen pixel until the
// last division by 800 (8 for the eighths, 100 for the zoom percent). With 4 px of space before,
// RawAscent 100 and a position of 3 points at 96 pixels per inch, the shift is 60 * 768 / 1440 =
// 32, so the result is (32 + 100 - 32) / 8 = 12 at 100 % and 25 at 200 %.
int32_t TLinePainter::Baseline(int32_t position) const {
  const TParFormat& format = FPar.Format();
  const int32_t spacing = format[ParValue::LineSpacing];
  const bool multiple = format[ParValue::LineSpacingMultiple] != 0;
  const int32_t twips = Pt100ToTwips(position * 100);
  // A negative spacing that is not a multiple is a fixed height in twips, with the baseline at 80
  // % of it whatever the fonts are: -240 puts it 192 twips below the space before.
  if (!multiple && spacing < 0)
    return FView.ScaleByZoom(SpaceBeforePx()) + FView.TwipsToPixelsY(MulDiv(-spacing, 80, 100) - twips);
  const int64_t units = MulDiv(twips, FView.ScreenPixelsPerInch() * 8, 1440);
  int32_t base = int32_t((int64_t(SpaceBeforePx()) * 8 + FLine.RawAscent - units) * FView.Zoom() / 800);
  // A multiple below 240 pulls the line together from above. At 180, a line of 20 px loses 20 * 60
  // / 240 = 5 px, and the baseline moves up by that much. Larger multiples leave it alone here.
  if (multiple && spacing < 240)
    base -= MulDiv(FView.ScaleByZoom(FLine.BaseAscent + FLine.Descent), 240 - spacing, 240);
  return base;
}

// Follows the same three spacing cases as Baseline, but starts from BaseAscent in whole pixels
// instead of the finer RawAscent. A change to the spacing rules has to be made in both, and in
// TextHeightTop.
int32_t TLinePainter::BaselineWithoutPosition() const {
  const TParFormat& format = FPar.Format();
  const int32_t spacing = format[ParValue::LineSpacing];
  const bool multiple = format[ParValue::LineSpacingMultiple] != 0;
  if (!multiple && spacing < 0)
    return FView.ScaleByZoom(SpaceBeforePx()) + FView.TwipsToPixelsY(MulDiv(-spacing, 80, 100));
  int32_t base = FView.ScaleByZoom(SpaceBeforePx() + FLine.BaseAscent);
  if (multiple && spacing < 240)
    base -= MulDiv(FView.ScaleByZoom(FLine.BaseAscent + FLine.Descent), 240 - spacing, 240);
  return base;
}

// Reads the metrics of FFont, so SelectWorkingFont has to run first; otherwise the top belongs to
// the previous run's font.
int32_t TLinePainter::TextTop() const {
  const int32_t base = Baseline(FFormat[CharValue::VerticalOffset]);
  const int32_t ascent = FFont->Ascent();
  const int32_t descent = FFont->Descent();
  if (FFormat[CharValue::Script] == 1) {
    // The reduced text's top meets the top of full-size text.
    int32_t full = ascent;
    // FFont is already reduced, to 65 % for the script and by a further 80 % for small capitals.
    // The ascent before the small-capitals cut is recovered first, and the difference lowers the
    // text so that small and full capitals share a baseline. An ascent of 8 gives full 10 and
    // extra 2, so the top is base - 15 + 2.
    int32_t extra = 0;
    if (FFormat[CharValue::SmallCaps] != 0) {
      full = ascent * 100 / 80;
      extra = full - ascent;
    }
    return base - full * 100 / 65 + extra;
  }
  // Here the bottoms meet instead: the reduced descent is scaled back to full size and the text is
  // hung above that edge. With ascent 13 and descent 4 the top is base + 6 - 17, which leaves the
  // bottom at base + 6.
  if (FFormat[CharValue::Script] == 2) return base + descent * 100 / 65 - ascent - descent;
  return base - ascent;
}

// With a fixed height the top is found backwards, from the baseline at 80 % less the line's
// ascent, so it can lie above the space before when the fonts are taller than the height allows.
int32_t TLinePainter::TextHeightTop() const {
  const TParFormat& format = FPar.Format();
  const int32_t spacing = format[ParValue::LineSpacing];
  const bool multiple = format[ParValue::LineSpacingMultiple] != 0;
  int32_t top = FView.ScaleByZoom(SpaceBeforePx());
  if (!multiple && spacing < 0)
    top += FView.TwipsToPixelsY(MulDiv(-spacing, 80, 100)) - FView.ScaleByZoom(FLine.Ascent);
  else if (multiple && spacing < 240)
    top -= MulDiv(FView.ScaleByZoom(FLine.BaseAscent + FLine.Descent), 240 - spacing, 240);
  return top;
}

void TLinePainter::SelectWorkingFont() {
  // The font is chosen again only when FFontChanged is set, so code that changes a font-related
  // value of FFormat must set the flag too, or the next run is drawn in the old font.
  if (!FFontChanged && FFont) return;
  TCharFormat format = FFormat;
  int32_t size = format[CharValue::Size];
  const bool script = format[CharValue::Script] != 0;
  const bool smallCaps = format[CharValue::SmallCaps] != 0;
  // Both reductions together are 80 % of 65 %, which is 52 %, applied in one step so that the size
  // is rounded once.
  if (smallCaps && script)
    size = MulDiv(size, 5200, 10000);
  else if (smallCaps)
    size = MulDiv(size, 80, 100);
  else if (script)
    size = MulDiv(size, 65, 100);
  // Only the local copy gets the reduced size. FFormat keeps the nominal one, so selecting again
  // does not shrink the text a second time.
  format[CharValue::Size] = size;
  FFont = &FontManager().SelectFont(format, FView.HalfPointsToZoomedFontHeight(size), FPrinting, true, LayoutMeasurer());
  FDC.SetFont(FFont->Handle());
  FFontChanged = false;
}

// Has to run again whenever the font colour changes, and on a dimmed line when the highlight
// changes too. The result is kept in FTextColor because the effects draw in other colours and then
// return to this one.
void TLinePainter::ApplyTextColor() {
  uint32_t color = 0;
  if (FDimmed) {
    // Dimmed text is silver, which would vanish on a silver highlight, so there it turns gray.
    color = FFormat[CharValue::Highlight] == int32_t(Silver) ? Gray : Silver;
  } else {
    // An automatic colour is resolved against the line's background if it has one and otherwise
    // comes from the palette. An explicit colour goes through ResolveTextColor only when there is
    // no background; on a background it is used as it stands.
    const int32_t font = FFormat[CharValue::FontColor];
    if (font == AutoColor)
      color = FBackground != NoBackground ? uint32_t(ResolveTextColor(0, int32_t(FBackground)))
                                          : uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
    else if (FBackground == NoBackground)
      color = uint32_t(ResolveTextColor(font, AutoColor));
    else
      color = uint32_t(font);
  }
  FTextColor = color;
  FDC.SetTextColor(color);
}

// The content mixes text bytes with tags of TagSize bytes that start with a zero byte. Characters
// are only counted into a pending run, which is drawn when something forces a Flush. Between steps
// FRunStart plus the pending length equals FCurrent, and both index the line's widths and plain
// text.
void TLinePainter::WalkContent() {
  const uint8_t* d = FPar.Content().Data();
  const int32_t end = std::min(FLine.ContentOffset + FLine.ContentLength, FPar.Content().Count());
  FRunStart = FCurrent = 0;
  for (int32_t i = FLine.ContentOffset; i < end;) {
    if (d[i] != 0) {
      const int32_t runEnd = TextRunEnd(d, i, end);
      AddTextBytes(d + i, runEnd - i);
      i = runEnd;
      continue;
    }
    // A tag that does not fit before the end is not read, since its value would lie outside the
    // line's content.
    if (i + TagSize > end) break;
    // Keeps the tag's own position, because i has moved on by the time DrawNoteReference needs to
    // know where to stop its search.
    const int32_t at = i;
    const uint8_t kind = TagKind(d + i);
    const uint8_t extra = d[i + 2];
    const int32_t value = TagValue(d + i);
    i += TagSize;
    // Once all the line's characters are used up, a further character tag ends the walk. Tags that
    // take no character, such as formats and fields, are still handled.
    if (FCurrent >= FLine.CharCount && IsCharKind(kind)) break;
    switch (kind) {
      case TagKinds::SpecialChar: OnSpecialChar(uint8_t(value), value, extra, at); break;
      case TagKinds::SectionBreak: OnSpecialChar(PlainCode::SectionBreak, value, extra, at); break;
      case TagKinds::CellEnd: OnSpecialChar(PlainCode::CellEnd, value, extra, at); break;
      case TagKinds::RowEnd: OnSpecialChar(PlainCode::RowEnd, value, extra, at); break;
      case TagKinds::UnicodeChar: {
        // Plain characters and UTF-16 units never share a run: Flush takes its length from
        // FUnicode whenever that is not empty, so pending plain characters would be left out of
        // it.
        if (FRunLength > 0) Flush();
        char16_t unit = char16_t(value);
        if (unit == u' ' && Showing(SymbolChoice::Spaces)) unit = 0x00B7;
        FUnicode += unit;
        ++FCurrent;
        break;
      }
      case TagKinds::Picture:
      case TagKinds::Object: OnObject(TagObject<IObjectCharacter>(value)); break;
      case TagKinds::FieldStart: OnFieldTag(true, TagObject<TField>(value)); break;
      case TagKinds::FieldEnd: OnFieldTag(false, TagObject<TField>(value)); break;
      default:
        if (IsFormatKind(kind)) OnFormatTag(kind, value);
        break;
    }
  }
  // Draws the last run, which no later tag would push out.
  Flush();
}

// In each case the Flush comes before the new value is stored, so that the characters already
// counted are drawn in the format they were read with.
void TLinePainter::OnFormatTag(uint8_t kind, int32_t value) {
  switch (kind) {
    case CharValue::Font:
      Flush();
      // Still set here only if the symbol field has had no characters yet, as a drawn run ends the
      // override. The new font is then kept for afterwards, and the symbol font stays in force for
      // the run to come.
      if (FOverride) {
        FOverriddenFont = value;
      } else {
        FFormat[CharValue::Font] = value;
        FFontChanged = true;
      }
      break;
    // These values affect which font is selected, so the font has to be chosen again. The next
    // group changes only effects and placement and keeps the current font.
    case CharValue::Size:
    case CharValue::Bold:
    case CharValue::Italic:
    case CharValue::SmallCaps:
    case CharValue::AllCaps:
    case CharValue::Script:
    case CharValue::Scale:
      Flush();
      FFormat[kind] = value;
      FFontChanged = true;
      break;
    case CharValue::Strike:
    case CharValue::DoubleStrike:
    case CharValue::Underline:
    case CharValue::UnderlineColor:
    case CharValue::Shadow:
    case CharValue::Outline:
    case CharValue::Emboss:
    case CharValue::Engrave:
    case CharValue::VerticalOffset:
      Flush();
      FFormat[kind] = value;
      break;
    case CharValue::FontColor:
      Flush();
      FFormat[kind] = value;
      ApplyTextColor();
      break;
    case CharValue::Highlight:
      // Only a dimmed line's text colour depends on the highlight.
      if (FDimmed) Flush();
      FFormat[kind] = value;
      if (FDimmed) ApplyTextColor();
      break;
    default: break;
  }
}

// The bytes serve only to find spaces. The characters themselves are read from the paragraph's
// plain text when the run is drawn, so counting them is enough here.
void TLinePainter::AddTextBytes(const uint8_t* bytes, int32_t count) {
  if (!FUnicode.empty()) Flush();
  const TColorManager& colors = ColorManager();
  // True when the active palette is the scheme's own, that scheme sets a symbol colour and the
  // line is not dimmed; spaces then need a colour of their own and cannot stay in the run.
  const bool schemeSpaces =
      &colors.ActivePalette() == &colors.SchemePalette() && SchemeSymbolColorSet() && !FDimmed;
  for (int32_t k = 0; k < count && FCurrent < FLine.CharCount; ++k) {
    // A space in a symbol font is drawn alone as well, because MarkFontCheck moves it to a text
    // font. In "a b" under such a font, "a", the space and "b" become three runs.
    if (bytes[k] == ' ' && (IsSymbolCharset(FFormat[CharValue::Font]) || schemeSpaces)) {
      const int32_t font = FFormat[CharValue::Font];
      Flush();
      MarkFontCheck(PlainCode::NoBreakSpace);
      DrawAlone(0, schemeSpaces);
      RestoreFont(font);
      continue;
    }
    ++FRunLength;
    ++FCurrent;
  }
}

// Returns at once if the font was not switched, so the usual case does not break the run.
// Otherwise whatever is pending is drawn before the font goes back.
void TLinePainter::RestoreFont(int32_t font) {
  if (FFormat[CharValue::Font] == font) return;
  Flush();
  FFormat[CharValue::Font] = font;
  FFontChanged = true;
}

// Decides whether the working font can show the mark of a code. Symbol fonts and indexes outside
// the table never qualify and go straight to the replacement font. The caller keeps the earlier
// font index if it wants to go back with RestoreFont.
bool TLinePainter::MarkFontCheck(uint8_t code) {
  TFontManager& fonts = FontManager();
  const int32_t index = FFormat[CharValue::Font];
  if (index >= 0 && index < fonts.FontCount()) {
    TRegFont& entry = fonts.Font(index);
    if (entry.Charset != CharsetSymbol) {
      // The covered characters are fetched once per font and stay with its entry, so later checks
      // are a lookup. The binary search below needs the list in ascending order.
      if (!entry.CoveredCodes) {
        auto codes = std::make_unique<std::vector<int32_t>>();
        GetFontCharCodes(LinePaintHost().Fonts(), CharFormatToLogFont(FFormat, fonts), *codes);
        entry.CoveredCodes = std::move(codes);
      }
      // A code without a mark glyph is looked up as itself.
      const int32_t glyph = int32_t(UnicodeOfGlyph(MarkGlyphs()[code] != 0 ? MarkGlyphs()[code] : code));
      if (std::binary_search(entry.CoveredCodes->begin(), entry.CoveredCodes->end(), glyph)) return false;
    }
  }
  Flush();
  // The replacement is the font of the first style, or the default format's when the document has
  // no styles. Only the font is taken over; size, weight and effects stay those of the run.
  TCharFormat first = DefCharFormat();
  if (FDoc.Styles().Count() > 0) FDoc.Styles().Style(0).GetEffectiveFormat(&first, nullptr, 0);
  FFormat[CharValue::Font] = first[CharValue::Font];
  FFontChanged = true;
  return true;
}

// Flush calls this after each run it draws, so a symbol field's font covers one run and the font
// from before, or one set in the meantime, returns.
void TLinePainter::EndSymbolOverride() {
  if (!FOverride) return;
  FOverride = false;
  FFormat[CharValue::Font] = FOverriddenFont;
  FFontChanged = true;
}

// Passes over a character without text, underline or strike. FRunStart and FCurrent move together,
// so the next run starts behind it.
void TLinePainter::SkipChar() {
  Flush();
  ++FRunStart;
  ++FCurrent;
}

// DrawRunAt reads its text from the paragraph's plain text, so a substitute glyph is written there
// for the duration of the drawing. The original byte and the text colour come back on both paths,
// including when drawing throws; otherwise the paragraph would keep the substitute.
void TLinePainter::DrawAlone(uint8_t glyph, bool specialColor) {
  Flush();
  uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset + FCurrent;
  const uint8_t saved = *plain;
  if (glyph != 0) *plain = glyph;
  const uint32_t textColor = FTextColor;
  if (specialColor) FTextColor = SymbolColor();
  // Nothing is pending after the Flush above, so FRunStart already stands on this character and
  // the next Flush draws just this one, with its underline and strike.
  FRunLength = 1;
  ++FCurrent;
  try {
    Flush();
  } catch (...) {
    *plain = saved;
    FTextColor = textColor;
    throw;
  }
  *plain = saved;
  FTextColor = textColor;
  // The run left the canvas in the mark's colour, so the canvas is set back along with the field.
  FDC.SetTextColor(FTextColor);
}

// Whichever case is taken, exactly one character is consumed. A case that consumed none or two
// would shift the rest of the line against its widths and plain text.
void TLinePainter::OnSpecialChar(uint8_t code, int32_t value, uint8_t extra, int32_t contentPos) {
  const bool marks = FSymbols && !FPrinting;
  switch (code) {
    case PlainCode::ParEnd:
    case PlainCode::CellEnd:
    case PlainCode::RowEnd: {
      if (!marks || !Showing(SymbolChoice::ParagraphEnds)) {
        SkipChar();
        return;
      }
      MarkFontCheck(code);
      const TColorManager& colors = ColorManager();
      // A mark with a colour of its own is drawn alone; otherwise it joins the pending plain run
      // and costs no extra drawing call.
      if (&colors.ActivePalette() == &colors.SchemePalette() && SchemeSymbolColorSet() && !FDimmed) {
        DrawAlone(0, true);
      } else {
        if (!FUnicode.empty()) Flush();
        ++FRunLength;
        ++FCurrent;
      }
      return;
    }
    case PlainCode::SectionBreak:
    case PlainCode::ColumnBreak:
    case PlainCode::PageBreak: {
      Flush();
      if (marks) {
        // Label 0 is the page break, 1 the column break and 2 to 5 the section breaks by kind. The
        // kind is clamped, so 3 or anything above gives 5, and a tag without a section gives 2.
        int32_t index = code == PlainCode::ColumnBreak ? 1 : 0;
        if (code == PlainCode::SectionBreak) {
          const TSection* section = TagObject<TSection>(value);
          index = 2 + (section ? std::clamp<int32_t>(section->Format.SectionBreakKind, 0, 3) : 0);
        }
        DrawBreakLabel(index);
      }
      SkipChar();
      return;
    }
    case PlainCode::LineBreak:
      Flush();
      if (marks) DrawLineBreakArrow();
      SkipChar();
      return;
    case PlainCode::Tab: DrawTab(extra); return;
    case PlainCode::NoteMark: DrawNoteReference(contentPos); return;
    case PlainCode::OptionalHyphen: {
      // The measured width decides: an optional hyphen with a width is drawn as '-', one without
      // takes no room and is passed over. The formatting mark is independent of this and can
      // appear in both cases.
      const bool wide = CharWidth(FCurrent) > 0;
      if (marks) {
        Flush();
        if (Showing(SymbolChoice::OptionalHyphens)) DrawOptionalHyphenMark();
        if (wide)
          DrawAlone('-', false);
        else
          SkipChar();
      } else if (wide) {
        DrawAlone('-', false);
      } else {
        SkipChar();
      }
      return;
    }
    case PlainCode::NoBreakSpace:
    case PlainCode::NonBreakingHyphen:
    case PlainCode::EmDash:
    case PlainCode::EnDash:
    case PlainCode::EnSpace:
    case PlainCode::EmSpace:
    case PlainCode::QuarterEmSpace: {
      // With marks showing, the plain character is drawn as it stands, in a font that has its
      // glyph, and the run's font is restored afterwards.
      if (marks) {
        const int32_t font = FFormat[CharValue::Font];
        Flush();
        MarkFontCheck(code);
        DrawAlone(0, true);
        RestoreFont(font);
        return;
      }
      // Without marks the fixed spaces are drawn as a blank, the non-breaking hyphen as '-' and
      // the dashes as their own glyphs. The advance still comes from FWidths, so the substitute
      // does not move the text after it.
      uint8_t substitute = ' ';
      if (code == PlainCode::NonBreakingHyphen) substitute = '-';
      if (code == PlainCode::EmDash || code == PlainCode::EnDash) substitute = MarkGlyphs()[code];
      DrawAlone(substitute, false);
      return;
    }
    default: SkipChar(); return;
  }
}

// Field tags take no character, so FCurrent stays put and marks are placed at the boundary in
// front of the next one.
void TLinePainter::OnFieldTag(bool start, TField* field) {
  if (!field) return;
  if (field->Class == FieldClass::Bookmark) {
    if (FPrinting) return;
    // Bookmarks with this flag show one bracket, at their start, and only while the document has
    // the selection-marker state. Others show one at each end, unless they are internal.
    if ((field->Flags & 4) != 0) {
      if (start && FDoc.HasState(PaintState::SelectionMarkers)) DrawBookmarkBracket(true, true);
    } else if ((field->Flags & FieldFlags::Internal) == 0 && Showing(SymbolChoice::BookmarkDelimiters)) {
      DrawBookmarkBracket(start, false);
    }
    return;
  }
  if (!start || field->Class != FieldClass::Field) return;
  if (field->Type == FieldType::IndexEntry) {
    if (Showing(SymbolChoice::IndexEntries)) DrawIndexMarker();
  } else if (field->Type == FieldType::Symbol) {
    const TSymbolInstruction instruction = ParseSymbolInstruction(field->Instruction);
    // An instruction that names no font leaves the text in the working font.
    if (instruction.Font.empty()) return;
    Flush();
    const int32_t index = FontManager().GetFontIndex(instruction.Font, UndefValue, false);
    // A second symbol field before any character was drawn must not save the first one's symbol
    // font as the font to return to.
    if (!FOverride) {
      FOverriddenFont = FFormat[CharValue::Font];
      FOverride = true;
    }
    FFormat[CharValue::Font] = index;
    FFontChanged = true;
  }
}

void TLinePainter::OnObject(IObjectCharacter* object) {
  Flush();
  const int32_t index = FCurrent;
  auto* picture = dynamic_cast<TDocObject*>(object);
  // An object that is not a TDocObject paints nothing but still takes its one character below.
  if (picture && index < FLine.CharCount) {
    TObjectScale scale = picture->GetScale();
    if (IsLabelPar()) LayoutLabels().LabelPictureScale(FPar, scale.Horz, scale.Vert);
    const TPixelSize size = picture->GetPixelSize();
    const int32_t height = MulDiv(size.Height, scale.Vert, 100);
    const int32_t left = CharX(index);
    const int32_t raise = FView.TwipsToPixelsY(Pt100ToTwips(FFormat[CharValue::VerticalOffset] * 100));
    // The picture stands on the baseline, moved up by the run's position. With 4 px of space
    // before, an ascent of 50 and a height of 30 at 100 %, it runs from 24 to 54 px below the
    // line's top.
    const int32_t top = FView.ScaleByZoom(SpaceBeforePx() + FLine.Ascent - height) - raise + FY;
    const TRect target{left, top, left + FView.ScaleByZoom(MulDiv(size.Width, scale.Horz, 100)),
                       top + FView.ScaleByZoom(height)};
    // The object draws itself: pictures with their scaled cache and the picture budget,
    // horizontal lines as bars, a frame for what cannot be decoded.
    TObjectPaintRequest request;
    request.DC = &FDC;
    request.Target = target;
    if (FDimmed) request.Flags |= ObjectPaintFlag::Dimmed;
    picture->Paint(request);
  }
  // The object counts as a run without text, so underline and strike still cross its width.
  FRunLength = 1;
  ++FCurrent;
  Flush(true);
}

// The order matters: the font has to be selected before TextTop reads its metrics, and FRunTop has
// to be set before the underline, text and strike use it. Underlines are only recorded here, so
// that neighbouring runs can be joined before they are drawn.
void TLinePainter::Flush(bool skipText) {
  const int32_t length = FUnicode.empty() ? FRunLength : int32_t(FUnicode.size());
  // An empty flush changes nothing, and in particular does not end a symbol override, which
  // therefore waits for its first character.
  if (length <= 0) return;
  SelectWorkingFont();
  FRunTop = TextTop();
  if (FFormat[CharValue::Underline] != 0) RecordUnderline(FRunStart, length);
  if (!skipText) DrawRunText(length);
  DrawStrike(FRunStart, length);
  // Only the run that reaches the end of the line carries the hyphen, so it gets that run's font
  // and colour.
  if (FLine.HasFlag(LineFlag::AutoHyphen) && FRunStart + length >= FLine.CharCount && !skipText) DrawAutoHyphen();
  FRunStart += length;
  FRunLength = 0;
  FUnicode.clear();
  EndSymbolOverride();
}

void TLinePainter::RecordUnderline(int32_t start, int32_t length) {
  TUnderlineRun run;
  run.Start = start;
  run.Finish = start + length;
  // The mark that ends a paragraph is not underlined: in a last line of 10 characters a run from 6
  // to 10 is recorded as 6 to 9. A run holding only the mark becomes empty, never negative. Label
  // paragraphs keep the full length.
  if (run.Finish >= FLine.CharCount && FLine.IsLastInPar() && !IsLabelPar()) run.Finish = std::max(start, FLine.CharCount - 1);
  run.Top = FRunTop;
  run.Ascent = FFont->Ascent();
  run.Descent = FFont->Descent();
  run.Format = FFormat;
  FUnderlines.push_back(run);
}

void TLinePainter::DrawRunText(int32_t length) {
  const int32_t ascent = FFont->Ascent();
  const int32_t descent = FFont->Descent();
  if (FFormat[CharValue::Shadow] != 0) {
    // The shadow is drawn first, so the text lies over it. Its shift is 4 % of the font height and
    // at least 1 px, with 1 px more for outlined text, whose border takes that pixel: a height of
    // 50 gives 2, or 3 with an outline.
    const int32_t shift = std::max(1, PercentOf(ascent + descent, 4)) + (FFormat[CharValue::Outline] != 0 ? 1 : 0);
    DrawRunAt(length, shift, shift, Silver);
  }
  if (FFormat[CharValue::Outline] != 0) {
    // Eight copies, one pixel off in each direction, form the border; the page-coloured copy in
    // the middle then hollows it out. Outline takes precedence over emboss and engrave.
    for (int32_t dy = -1; dy <= 1; ++dy)
      for (int32_t dx = -1; dx <= 1; ++dx)
        if (dx != 0 || dy != 0) DrawRunAt(length, dx, dy, FTextColor);
    DrawRunAt(length, 0, 0, uint32_t(ColorManager().ActivePalette().Color(TColorItem::PageBackground)));
  } else if (FFormat[CharValue::Emboss] != 0 || FFormat[CharValue::Engrave] != 0) {
    // A gray copy stays in place and the text is drawn over it, shifted up and left for emboss,
    // down and right for engrave.
    const int32_t shift = std::max(1, PercentOf(ascent + descent, 2)) * (FFormat[CharValue::Emboss] != 0 ? -1 : 1);
    DrawRunAt(length, 0, 0, Gray);
    DrawRunAt(length, shift, shift, FTextColor);
  } else {
    DrawRunAt(length, 0, 0, FTextColor);
  }
  FDC.SetTextColor(FTextColor);
}

// Draws one copy of the run, moved by dx and dy. Start and length are clamped to the line's
// characters, because the widths and the plain text are read by those indexes.
void TLinePainter::DrawRunAt(int32_t length, int32_t dx, int32_t dy, uint32_t color) {
  const int32_t start = std::clamp(FRunStart, 0, FLine.CharCount);
  length = std::clamp(length, 0, FLine.CharCount - start);
  if (length == 0) return;
  const int32_t x = CharX(start) + dx + FExtraX;
  const int32_t y = FRunTop + FY + dy;
  std::span<const int32_t> advances(FWidths + start, size_t(length));
  const int32_t single[] = {FAdvance};
  // The replacement advance applies to single characters only; longer runs follow the measured
  // widths, which keeps the drawn text in step with CharX.
  if (FAdvance >= 0 && length == 1) advances = single;
  FDC.SetTextColor(color);
  if (!FUnicode.empty()) {
    FDC.TextOutW(x, y, std::u16string_view(FUnicode).substr(0, size_t(length)), advances);
    return;
  }
  const uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset + start;
  std::string text(reinterpret_cast<const char*>(plain), size_t(length));
  const int32_t codePage = CodePageOfFont(FFormat[CharValue::Font]);
  const bool smallCaps = FFormat[CharValue::SmallCaps] != 0;
  if (!smallCaps && FFormat[CharValue::AllCaps] == 0) {
    FDC.TextOut(x, y, text, codePage, advances);
    return;
  }
  const std::string upper = LayoutLocale().UpperCase(FFormat[CharValue::Language], text);
  // Small capitals compare both strings byte by byte and take one advance per byte, which needs
  // equal lengths. If upper-casing changed the length, the text is drawn whole in the current
  // font.
  if (!smallCaps || upper.size() != text.size()) {
    FDC.TextOut(x, y, upper, codePage, advances);
    return;
  }
  // Small capitals: what was lower case in the reduced font, the rest at full size on the same
  // baseline.
  TCharFormat full = FFormat;
  full[CharValue::SmallCaps] = 0;
  int32_t fullSize = full[CharValue::Size];
  // The large font drops the 80 % of small capitals but keeps the script's 65 %, which
  // SelectWorkingFont would otherwise have applied.
  if (full[CharValue::Script] != 0) fullSize = MulDiv(fullSize, 65, 100);
  full[CharValue::Size] = fullSize;
  TSharedFont* small = FFont;
  TSharedFont& large =
      FontManager().SelectFont(full, FView.HalfPointsToZoomedFontHeight(fullSize), FPrinting, true, LayoutMeasurer());
  int32_t pieceX = x;
  for (size_t k = 0; k < text.size();) {
    // A character counts as lower case when upper-casing changed it, so digits and punctuation
    // stay large. "Ab1" is drawn as a large "A", a small "B" and a large "1".
    const bool lower = upper[k] != text[k];
    size_t e = k;
    int32_t width = 0;
    while (e < text.size() && (upper[e] != text[e]) == lower) width += advances[e++];
    FDC.SetFont(lower ? small->Handle() : large.Handle());
    // Both fonts are placed by their top, so the large one starts higher by the difference of the
    // ascents: with 8 and 10 it begins 2 px above y.
    const int32_t pieceY = lower ? y : y + small->Ascent() - large.Ascent();
    FDC.TextOut(pieceX, pieceY, std::string_view(upper).substr(k, e - k), codePage, advances.subspan(k, e - k));
    pieceX += width;
    k = e;
  }
  // FFontChanged is still false, so SelectWorkingFont would not put the small font back on the
  // canvas for the next run.
  FDC.SetFont(small->Handle());
}

void TLinePainter::DrawStrike(int32_t start, int32_t length) {
  const bool single = FFormat[CharValue::Strike] != 0;
  const bool twice = FFormat[CharValue::DoubleStrike] != 0;
  if (!single && !twice) return;
  int32_t finish = start + length;
  // As with underlines, the mark that ends the paragraph is left out.
  if (finish >= FLine.CharCount && FLine.IsLastInPar() && !IsLabelPar()) finish = std::max(start, FLine.CharCount - 1);
  if (finish <= start) return;
  const int32_t ascent = FFont->Ascent();
  const int32_t thickness = std::max(1, PercentOf(ascent, 7));
  uint32_t color = FTextColor;
  // White embossed or engraved text is told apart by its relief, which a bar does not have, so the
  // bar takes the automatic colour instead.
  if ((FFormat[CharValue::Emboss] != 0 || FFormat[CharValue::Engrave] != 0) &&
      FFormat[CharValue::FontColor] == 0xFFFFFF && !FDimmed)
    color = FBackground != NoBackground ? uint32_t(ResolveTextColor(0, int32_t(FBackground)))
                                        : uint32_t(ColorManager().ActivePalette().Color(TColorItem::AutoText));
  const int32_t left = CharX(start) + FExtraX;
  const int32_t right = CharX(finish) + FExtraX;
  const int32_t top = FY + FRunTop;
  if (twice) {
    // For an ascent of 100 the bars are 7 px thick and lie at 60 to 67 and 74 to 81, one thickness
    // apart; a single strike lies at 70 to 77.
    const int32_t first = top + PercentOf(ascent, 60);
    Fill({left, first, right, first + thickness}, color);
    Fill({left, first + 2 * thickness, right, first + 3 * thickness}, color);
  } else {
    const int32_t y = top + PercentOf(ascent, 70);
    Fill({left, y, right, y + thickness}, color);
  }
}

void TLinePainter::DrawAutoHyphen() {
  const int32_t width = FFont->Widths()['-'];
  // The hyphen is not among the line's characters, so it is placed backwards from the line's right
  // end and finishes exactly there.
  const int32_t x = CharX(FLine.CharCount) - width;
  FDC.SetTextColor(FTextColor);
  FDC.TextOut(x, FY + FRunTop, "-", CodePageOfFont(FFormat[CharValue::Font]));
}

void TLinePainter::DrawTab(uint8_t extra) {
  Flush();
  const int32_t index = FCurrent;
  // The upper four bits of extra choose the leader, with 1 to 3 standing for '.', '-' and '_'. The
  // lower four decide below how the remainder is placed.
  const int32_t leader = extra >> 4;
  const int32_t savedSmallCaps = FFormat[CharValue::SmallCaps];
  // Leaders are drawn at the size without small capitals. The value is put back at the end, and
  // the font flag is set both times so that the tab and the text after it each get their own font.
  if (leader >= 1 && leader <= 3 && savedSmallCaps != 0) {
    FFormat[CharValue::SmallCaps] = 0;
    FFontChanged = true;
  }
  SelectWorkingFont();
  FRunTop = TextTop();
  const int32_t left = CharX(index);
  const int32_t width = CharWidth(index);
  const int32_t top = FY + FRunTop;
  const TRect box{left, top, left + width, top + FFont->Ascent()};
  if (leader >= 1 && leader <= 3 && width > 0) {
    const char leaderChar = ".-_"[leader - 1];
    const int32_t charWidth = FFont->Widths()[uint8_t(leaderChar)];
    const int32_t codePage = CodePageOfFont(FFormat[CharValue::Font]);
    if (charWidth > 0) {
      // For a tab of 53 px and a leader of 7 px, 7 characters fit and 4 px remain.
      const int32_t count = width / charWidth;
      FDC.SetTextColor(FTextColor);
      // Underscores have to form an unbroken line, so about a fifth more are drawn than fit, at
      // least one, and the excess is clipped at the tab's edges.
      if (leader == 3) {
        TCanvasStateGuard guard(FDC);
        FDC.IntersectClipRect({left, top, left + width, top + FFont->Ascent() + FFont->Descent()});
        FDC.TextOut(left, top, std::string(size_t(count + std::max(1, PercentOf(count, 20))), leaderChar), codePage);
      } else if (count > 0) {
        // The remainder goes in front, so the leader ends flush with the tab's right edge; with a
        // low value of 1 it is halved to centre the leader: 4 px or 2 px in the example above.
        const int32_t start = (extra & 0xF) == 1 ? (width % charWidth) / 2 : width % charWidth;
        const std::vector<int32_t> advances(size_t(count), charWidth);
        FDC.TextOut(left + start, top, std::string(size_t(count), leaderChar), codePage, advances);
      }
    }
  }
  if (Showing(SymbolChoice::Tabs)) DrawTabArrow(box);
  if (FFormat[CharValue::Underline] != 0) RecordUnderline(index, 1);
  if (FFormat[CharValue::SmallCaps] != savedSmallCaps) {
    FFormat[CharValue::SmallCaps] = savedSmallCaps;
    FFontChanged = true;
  }
  FRunStart = index + 1;
  FCurrent = index + 1;
}

void TLinePainter::DrawNoteReference(int32_t contentPos) {
  Flush();
  const int32_t index = FCurrent;
  SelectWorkingFont();
  FRunTop = TextTop();
  // In a note's text the mark is its reference's; elsewhere the reference belongs to the
  // nearest note field opened in front of it, the paragraph walked from its start so that every
  // tag is read at its own first byte.
  const TField* note = nullptr;
  const int32_t story = FDoc.StoryOfPar(FPar.Index());
  const bool inNoteText = story == Story::Footnotes || story == Story::Endnotes;
  if (inNoteText)
    if (const TField* text = ParServices().NoteTextFieldAt(FPar)) note = text->NoteRef;
  const uint8_t* d = FPar.Content().Data();
  // Later matches replace earlier ones, so the last note field opened before contentPos remains.
  // Text runs are skipped as a whole.
  for (int32_t i = 0; !inNoteText && i + TagSize <= contentPos;) {
    if (d[i] != 0) {
      i = TextRunEnd(d, i, contentPos);
      continue;
    }
    if (TagKind(d + i) == TagKinds::FieldStart) {
      const TField* field = TagObject<TField>(TagValue(d + i));
      if (field && (field->Class == FieldClass::NoteReference || field->Class == FieldClass::NoteMark)) note = field;
    }
    i += TagSize;
  }
  // A reference whose note cannot be found, or has no mark text yet, is shown as a question mark.
  const std::string mark = note && !note->MarkText.empty() ? note->MarkText : "?";
  if (Showing(SymbolChoice::NoteMarks)) {
    const int32_t top = std::max(FY + FRunTop, FY + FView.ScaleByZoom(SpaceBeforePx()));
    FDC.DrawFocusRect({CharX(index), top, CharX(index) + CharWidth(index),
                       top + FFont->Ascent() + FFont->Descent() - 1});
  }
  // Footnote symbols repeated several times share the reference's measured width.
  bool share = false;
  // Sharing is limited to marks of several characters that refer to a note from the main text, in
  // a section whose notes of that type are numbered with symbols.
  if (mark.size() > 1 && note && note->Class == FieldClass::NoteReference && note->NoteText &&
      FDoc.StoryOfPar(FPar.Index()) == Story::Main) {
    const TSection& section = FDoc.SectionOfPar(FPar.Index());
    const TNoteOptions& options = note->NoteText->NoteType == 1 ? section.Endnotes : section.Footnotes;
    share = options.NumberFormat == NoteNumberFormat::Symbols;
  }
  const int32_t count = int32_t(mark.size());
  const int32_t width = CharWidth(index);
  uint8_t* plain = FPar.Plain().Data() + FLine.PlainOffset + index;
  const uint8_t saved = *plain;
  try {
    // The whole mark takes up one character of the line. Each of its letters is written in turn
    // into that one plain-text byte and drawn as a run of length 1, with FExtraX moving it to the
    // right of those before it.
    for (int32_t k = 0; k < count; ++k) {
      const char c = mark[size_t(k)];
      *plain = uint8_t(c);
      // The shared width is divided without loss, with the first letters taking the remainder: 20
      // px for three symbols become 7, 7 and 6. Otherwise each letter has its natural width.
      FAdvance = share ? width / count + (k < width % count ? 1 : 0) : FFont->Widths()[uint8_t(c)];
      FRunStart = index;
      DrawRunText(1);
      FExtraX += FAdvance;
    }
  } catch (...) {
    *plain = saved;
    FAdvance = -1;
    FExtraX = 0;
    throw;
  }
  *plain = saved;
  // Both values have to be cleared before anything else is drawn, or later single characters would
  // take this advance and every run would be shifted.
  FAdvance = -1;
  FExtraX = 0;
  if (FFormat[CharValue::Underline] != 0) RecordUnderline(index, 1);
  FRunStart = index + 1;
  FCurrent = index + 1;
}

}  // namespace tessarin
