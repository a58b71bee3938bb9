/*
 * Records drawing calls as PDF operators and writes them out page by page. Coordinates stay in
 * surface pixels with y downwards; one transform at the start of each page turns them into points.
 * Each drawing method first lets Drawing() bring the clip up to date, then writes only those
 * colours, pens and fonts that differ from what the page already has in force. Pictures and
 * patterns go to the file while a page is being drawn, whereas fonts, shared resources and the
 * page tree wait for Finish. After a write error drawing goes on without output, and the next page
 * or Finish throws.
 */
#include "platform/qt/QtPdfCanvas.h"


#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>

#include "platform/qt/QtCanvasShapes.h"

namespace tessarin {

namespace {

constexpr double PdfTwipsPerPoint = 20.0;
// Hatch kinds 0 to 5; a picture pattern's kind is this plus nothing, keyed by its image.
constexpr int32_t PdfPicturePattern = 6;
// A hatch repeats every eight surface pixels, as on screen.
constexpr int32_t PdfHatchCell = 8;

// The red part is in the lowest byte and blue in the third: 0x0000FF gives red 1, green 0 and blue
// 0. No operator is written, as callers use the numbers for fill, stroke and pattern colours.
void AppendPdfRgb(std::string& out, uint32_t colorref) {
  for (int shift : {0, 8, 16}) {
    AppendPdfNumber(out, double(colorref >> shift & 0xFF) / 255.0);
    out += ' ';
  }
}

// The path's operators in surface pixels, moved by offset (half a pixel for a one-pixel pen, so
// that it covers the pixels on screen would).
void AppendPdfPath(std::string& out, const TCanvasPath& path, double offset) {
  size_t at = 0;
  const auto point = [&](size_t i) {
    AppendPdfNumber(out, path.Points[i].X + offset);
    out += ' ';
    AppendPdfNumber(out, path.Points[i].Y + offset);
    out += ' ';
  };
  for (TCanvasPath::TVerb verb : path.Verbs) {
    switch (verb) {
      case TCanvasPath::TVerb::Move:
      case TCanvasPath::TVerb::Line:
        // A path with fewer points than its verbs need ends here instead of reading past the
        // array; what was written up to that point stays.
        if (at + 1 > path.Points.size()) return;
        point(at++);
        out += verb == TCanvasPath::TVerb::Move ? "m\n" : "l\n";
        break;
      case TCanvasPath::TVerb::Cubic:
        if (at + 3 > path.Points.size()) return;
        point(at), point(at + 1), point(at + 2);
        at += 3;
        out += "c\n";
        break;
      case TCanvasPath::TVerb::Close: out += "h\n"; break;
    }
  }
}

// The hatch's lines in its cell, in surface pixels, y downwards.
const char* PdfHatchOperators(int32_t hatch) {
  switch (hatch) {
    case 0: return "0 3 8 1 re f\n";
    case 1: return "3 0 1 8 re f\n";
    // The band has six corners, cut off at the edges of the cell, so that the diagonals of
    // neighbouring cells join without notches.
    case 2: return "0 0 m 1 0 l 8 7 l 8 8 l 7 8 l 0 1 l h f\n";
    case 3: return "7 0 m 8 0 l 8 1 l 1 8 l 0 8 l 0 7 l h f\n";
    case 4: return "0 3 8 1 re 3 0 1 8 re f\n";
    default: return "0 0 m 1 0 l 8 7 l 8 8 l 7 8 l 0 1 l h 7 0 m 8 0 l 8 1 l 1 8 l 0 8 l 0 7 l h f\n";
  }
}

std::string PdfDateNow() {
  // Taken in UTC, as the closing Z in the format says.
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
  return text;
}

}  // namespace

TQtPdfCanvas::TQtPdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips, int32_t pageHeightTwips,
                           int32_t dotsPerInch, TQtFontSystem& fonts)
    : FFile(file), FFonts(fonts), FMeasurer(fonts), FTitle(file.stem().string()), FDotsPerInch(dotsPerInch) {
  // Checked before the file is made, so that bad arguments leave nothing on disk. The resolution
  // is also a divisor in the page transform.
  if (pageWidthTwips <= 0 || pageHeightTwips <= 0 || dotsPerInch <= 0)
    throw TCanvasError("A PDF page needs a size and a resolution.");
  try {
    FPdf = std::make_unique<TPdfFile>(file);
  } catch (const TPdfWriteError&) {
    throw TCanvasError("The PDF file " + file.string() + " cannot be created.");
  }
  // Pages refer to the page tree and the resources by number, yet both can be written only at the
  // end. Their numbers are therefore reserved now.
  FPagesObject = FPdf->Reserve();
  FResourcesObject = FPdf->Reserve();
  FContent.reserve(1 << 16);
  StartPage(pageWidthTwips, pageHeightTwips);
}

TQtPdfCanvas::~TQtPdfCanvas() = default;

// FWritten stays false, so any later NewPage or Finish throws again instead of passing the file
// off as complete.
void TQtPdfCanvas::Fail(const std::string& what) {
  FDone = true;
  FPdf.reset();
  throw TCanvasError(what);
}

void TQtPdfCanvas::Broken() {
  // Painting goes on without output; the next page or the end reports the failure.
  FDone = true;
  FPdf.reset();
}

void TQtPdfCanvas::StartPage(int32_t pageWidthTwips, int32_t pageHeightTwips) {
  FPageWidthTwips = pageWidthTwips;
  FPageHeightTwips = pageHeightTwips;
  // A twip is 1/1440 inch: a page 12240 twips wide at 96 dots per inch is 816 pixels wide.
  FWidth = int32_t(std::lround(double(pageWidthTwips) * FDotsPerInch / 1440.0));
  FHeight = int32_t(std::lround(double(pageHeightTwips) * FDotsPerInch / 1440.0));
  FPageHeightPoints = pageHeightTwips / PdfTwipsPerPoint;
  FContent.clear();
  // One transform for the page: surface pixels, y downwards, to points.
  const double scale = 72.0 / FDotsPerInch;
  // At 96 dots per inch the scale is 0.75. The negative y scale and the shift by the page height
  // put pixel row 0 at the top of the page, where PDF counts from the bottom.
  AppendPdfNumber(FContent, scale);
  FContent += " 0 0 ";
  AppendPdfNumber(FContent, -scale);
  FContent += " 0 ";
  AppendPdfNumber(FContent, FPageHeightPoints);
  FContent += " cm\n";
  // Each page's content starts with PDF's default graphics state. Remembered colours, pens and
  // fonts would wrongly suppress the operators this page needs.
  FEmitted = TEmitted();
  FClipOpen = false;
  FEmittedClip.reset();
  FClipDirty = true;
  FState.Clip.reset();
  // Saved states lose their clips too, or a RestoreState on this page would bring back a clip from
  // the one before. Their other settings are kept.
  for (TState& saved : FSaved) saved.Clip.reset();
}

void TQtPdfCanvas::EndPage() {
  // The q that opened the clip must be closed within the same page content.
  if (FClipOpen) FContent += "Q\n";
  FClipOpen = false;
  TPage page;
  page.Contents = FPdf->Reserve();
  page.WidthPoints = FPageWidthTwips / PdfTwipsPerPoint;
  page.HeightPoints = FPageHeightPoints;
  // The text is moved out, and the string that comes back is the next buffer; StartPage clears it
  // before writing.
  FContent = FPdf->WriteDeflatedLater(page.Contents, std::move(FContent));
  FPages.push_back(page);
}

void TQtPdfCanvas::NewPage(int32_t pageWidthTwips, int32_t pageHeightTwips) {
  // Tells the two ends apart: after a failure this throws, after a successful Finish the call does
  // nothing.
  if (FDone && !FWritten) Fail("A page could not be added to the PDF file " + FFile.string() + ".");
  if (FDone) return;
  // If either measure is not positive, both are taken from the page before.
  if (pageWidthTwips <= 0 || pageHeightTwips <= 0) pageWidthTwips = FPageWidthTwips, pageHeightTwips = FPageHeightTwips;
  try {
    EndPage();
  } catch (const TPdfWriteError&) {
    Fail("A page could not be added to the PDF file " + FFile.string() + ".");
  }
  StartPage(pageWidthTwips, pageHeightTwips);
}

void TQtPdfCanvas::Finish() {
  // A repeated call is harmless once the file is written, but throws each time if writing has
  // failed.
  if (FDone) {
    if (!FWritten) throw TCanvasError("The PDF file " + FFile.string() + " could not be written.");
    return;
  }
  FDone = true;
  try {
    EndPage();
    TPdfFile& pdf = *FPdf;
    // Fonts come after the last page because only then is it known which glyphs the text used.
    for (const TFontEntry& font : FFontList) font.Font->Write(pdf, font.Object);

    // One resource dictionary serves the whole document. The numbers in names such as /F0, /Im0
    // and /P0 are positions in the lists, the same ones the page contents were written with, so
    // these lists may only grow.
    std::string s = "<<\n";
    if (!FFontList.empty()) {
      s += "/Font <<";
      for (size_t i = 0; i < FFontList.size(); ++i)
        s += " /F" + std::to_string(i) + " " + std::to_string(FFontList[i].Object) + " 0 R";
      s += " >>\n";
    }
    if (!FImages.Objects().empty()) {
      s += "/XObject <<";
      for (size_t i = 0; i < FImages.Objects().size(); ++i)
        s += " /Im" + std::to_string(i) + " " + std::to_string(FImages.Objects()[i]) + " 0 R";
      s += " >>\n";
    }
    if (!FPatterns.empty()) {
      s += "/Pattern <<";
      for (size_t i = 0; i < FPatterns.size(); ++i)
        s += " /P" + std::to_string(i) + " " + std::to_string(FPatterns[i]) + " 0 R";
      // A hatch is a pattern without colours of its own. Its colour is given where it is used, and
      // this colour space says that it comes as RGB.
      s += " >>\n/ColorSpace << /CsP [/Pattern /DeviceRGB] >>\n";
    }
    s += ">>";
    pdf.BeginObject(FResourcesObject);
    pdf.Write(s);
    pdf.EndObject();

    std::string kids;
    for (const TPage& page : FPages) {
      const int32_t number = pdf.Reserve();
      s = "<<\n/Type /Page\n/MediaBox [0 0 ";
      AppendPdfNumber(s, page.WidthPoints);
      s += ' ';
      AppendPdfNumber(s, page.HeightPoints);
      s += "]\n/Parent " + std::to_string(FPagesObject) + " 0 R\n/Contents " + std::to_string(page.Contents) +
           " 0 R\n/Resources " + std::to_string(FResourcesObject) + " 0 R\n>>";
      pdf.BeginObject(number);
      pdf.Write(s);
      pdf.EndObject();
      kids += (kids.empty() ? "" : " ") + std::to_string(number) + " 0 R";
    }
    pdf.BeginObject(FPagesObject);
    pdf.Write("<<\n/Type /Pages\n/Kids [" + kids + "]\n/Count " + std::to_string(FPages.size()) + "\n>>");
    pdf.EndObject();

    const int32_t catalog = pdf.Reserve(), info = pdf.Reserve();
    pdf.BeginObject(catalog);
    pdf.Write("<<\n/Type /Catalog\n/Pages " + std::to_string(FPagesObject) + " 0 R\n>>");
    pdf.EndObject();
    pdf.BeginObject(info);
    pdf.Write("<<\n/Title " + PdfTextString(FTitle) + "\n/Creator (Tessarin)\n/Producer (Tessarin)\n/CreationDate (" +
              PdfDateNow() + ")\n>>");
    pdf.EndObject();
    // Comes after the objects are written, as it completes the file with the catalog and info
    // numbers.
    pdf.Commit(catalog, info);
  } catch (const TPdfWriteError&) {
    Fail("The PDF file " + FFile.string() + " could not be written.");
  }
  FWritten = true;
  FPdf.reset();
  // The remembered face goes with the list, since its index would no longer point at an entry.
  FFontList.clear();
  FLastFace = nullptr;
}

// Without a clip the whole page counts, so that a rectangle can be intersected with it or cut out
// of it.
QRegion TQtPdfCanvas::CurrentClip() const { return FState.Clip ? *FState.Clip : QRegion(0, 0, FWidth, FHeight); }

// Must be called before anything is added to the page, and before SetFill or SetStroke: it may
// close the old clip, which also undoes the graphics state those two rely on. False means that
// there is no output any more.
bool TQtPdfCanvas::Drawing() {
  if (FDone) return false;
  if (!FClipDirty) return true;
  FClipDirty = false;
  // A clip that was changed and then changed back costs no operators.
  if (FState.Clip == FEmittedClip) return true;
  if (FClipOpen) {
    // PDF can only narrow a clip, so a different one needs a return to the state before it. That
    // return also drops colours, pen and font set since, hence the reset of FEmitted.
    FContent += "Q\n";
    FEmitted = TEmitted();
    FClipOpen = false;
  }
  FEmittedClip = FState.Clip;
  if (!FState.Clip) return true;
  FContent += "q\n";
  FClipOpen = true;
  if (FState.Clip->isEmpty()) {
    // An empty region must hide everything. A rectangle without area does so, whereas leaving the
    // path out would give W nothing to clip to.
    FContent += "0 0 0 0 re\n";
  } else {
    for (const QRect& r : *FState.Clip) AppendRect(r.x(), r.y(), r.width(), r.height());
  }
  // The rectangles together form one clip path; n ends it without painting.
  FContent += "W n\n";
  return true;
}

void TQtPdfCanvas::AppendRect(double x, double y, double width, double height) {
  AppendPdfNumber(FContent, x);
  FContent += ' ';
  AppendPdfNumber(FContent, y);
  FContent += ' ';
  AppendPdfNumber(FContent, width);
  FContent += ' ';
  AppendPdfNumber(FContent, height);
  FContent += " re\n";
}

void TQtPdfCanvas::SetFill(uint32_t color) {
  // Only the three colour bytes count, so values that differ in the top byte do not cause a new
  // operator.
  color &= 0xFFFFFF;
  if (FEmitted.Fill == color) return;
  FEmitted.Fill = color;
  AppendPdfRgb(FContent, color);
  FContent += "rg\n";
}

void TQtPdfCanvas::SetStroke(uint32_t color, double width, int32_t cap, int32_t join, double miterLimit, int32_t dash) {
  color &= 0xFFFFFF;
  if (FEmitted.Stroke != color) {
    FEmitted.Stroke = color;
    AppendPdfRgb(FContent, color);
    FContent += "RG\n";
  }
  if (FEmitted.LineWidth != width) {
    FEmitted.LineWidth = width;
    AppendPdfNumber(FContent, width);
    FContent += " w\n";
  }
  if (FEmitted.Cap != cap) {
    FEmitted.Cap = cap;
    FContent += std::to_string(cap) + " J\n";
  }
  if (FEmitted.Join != join) {
    FEmitted.Join = join;
    FContent += std::to_string(join) + " j\n";
  }
  // The limit matters for mitred joins alone, so with other joins it is neither written nor
  // remembered. PDF does not accept a limit below 1.
  if (join == 0 && FEmitted.MiterLimit != miterLimit) {
    FEmitted.MiterLimit = miterLimit;
    AppendPdfNumber(FContent, std::max(1.0, miterLimit));
    FContent += " M\n";
  }
  // Dash lengths depend on the pen width, so a dashed pen needs a new array when only its width
  // changes; a solid one does not.
  if (FEmitted.Dash != dash || (dash != 0 && FEmitted.DashWidth != width)) {
    FEmitted.Dash = dash;
    FEmitted.DashWidth = width;
    // Dashes are measured in pen widths, as on screen.
    static constexpr std::array<std::array<double, 6>, 5> Patterns = {{
        {}, {4, 2}, {1, 2}, {4, 2, 1, 2}, {4, 2, 1, 2, 1, 2}}};
    static constexpr std::array<size_t, 5> Lengths = {0, 2, 2, 4, 6};
    FContent += '[';
    const size_t kind = size_t(std::clamp(dash, 0, 4));
    for (size_t i = 0; i < Lengths[kind]; ++i) {
      if (i) FContent += ' ';
      // Dash 1 with a pen of width 2 gives 8 on and 4 off. Pens thinner than one pixel are dashed
      // as if they were one pixel wide.
      AppendPdfNumber(FContent, Patterns[kind][i] * std::max(1.0, width));
    }
    FContent += "] 0 d\n";
  }
}

int32_t TQtPdfCanvas::FontIndex(TQtFace& face) {
  // Text tends to come in runs of one face, and this shortcut avoids building the name for each
  // run.
  if (&face == FLastFace) return int32_t(FLastFont);
  // The table source below keeps its own copy of the raw font. Finish reads tables long after the
  // text was drawn, when the face itself may have been dropped by the font system.
  const QRawFont raw = face.Raw();
  std::string name = raw.familyName().toStdString();
  const QString style = raw.styleName();
  if (!style.isEmpty() && style.compare(QLatin1String("Regular"), Qt::CaseInsensitive) != 0)
    name += "-" + style.toStdString();
  // Fonts are told apart by name and style, not by face, so two requests that resolve to the same
  // family and style share one font object.
  auto found = FFontByName.find(name);
  if (found == FFontByName.end()) {
    TPdfFont::TTableSource tables = [raw](uint32_t tag) {
      const char text[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
      const QByteArray table = raw.fontTable(text);
      return std::string(table.constData(), size_t(table.size()));
    };
    FFontList.push_back({std::make_unique<TPdfFont>(std::move(tables), name), FPdf->Reserve()});
    found = FFontByName.emplace(name, FFontList.size() - 1).first;
  }
  FLastFace = &face;
  FLastFont = found->second;
  return int32_t(FLastFont);
}

const std::array<int32_t, 256>& TQtPdfCanvas::ByteWidths(int32_t codePage) {
  // Keeps the widths for one font and code page only; a change of either measures again.
  if (!FWidthsKey || FWidthsKey->first != FState.Font || FWidthsKey->second != codePage) {
    FWidths = FMeasurer.CharWidths(FState.Font, codePage);
    FWidthsKey.emplace(FState.Font, codePage);
  }
  return FWidths;
}

void TQtPdfCanvas::TextOut(int32_t x, int32_t y, std::string_view text, int32_t codePage,
                           std::span<const int32_t> advances) {
  if (text.empty() || FDone) return;
  TQtFace& face = FFonts.Face(FState.Font);
  const auto& byteGlyphs = face.ByteGlyphs(codePage);
  const auto& byteChars = face.ByteChars(codePage);
  // The font's own widths are looked up only for a run that lacks advances.
  const std::array<int32_t, 256>* widths = advances.size() < text.size() ? &ByteWidths(codePage) : nullptr;
  const size_t count = text.size();
  FGlyphs.resize(count);
  FChars.resize(count);
  FOffsets.resize(count);
  uint32_t* glyphs = FGlyphs.data();
  char32_t* chars = FChars.data();
  int32_t* offsets = FOffsets.data();
  int32_t pen = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = uint8_t(text[i]);
    glyphs[i] = byteGlyphs[byte];
    chars[i] = byteChars[byte];
    // The offset is taken before the pen moves. With advances 7 and 8 and a third byte 6 wide in
    // the font, the offsets are 0, 7 and 15. The widths pointer is null when the advances cover
    // the text, and is then not read.
    offsets[i] = pen;
    pen += i < advances.size() ? advances[i] : (*widths)[byte];
  }
  ShowGlyphs(x, y, face);
}

void TQtPdfCanvas::TextOutW(int32_t x, int32_t y, std::u16string_view text, std::span<const int32_t> advances) {
  if (text.empty() || FDone) return;
  TQtFace& face = FFonts.Face(FState.Font);
  // Fills the same three buffers as TextOut does, so both end in ShowGlyphs.
  Utf16GlyphRun(face, text, advances, FGlyphs, FOffsets, &FChars);
  ShowGlyphs(x, y, face);
}

void TQtPdfCanvas::ShowGlyphs(int32_t x, int32_t y, TQtFace& face) {
  const TFontDesignMetrics& m = face.Metrics();
  const double em = CanvasEmPixels(FState.Font, m);
  if (em <= 0 || !Drawing()) return;
  // A width in the request stretches the face so that its average character is that wide.
  const double stretch = FState.Font.Width > 0 && m.AverageWidth > 0 && m.UnitsPerEm > 0
                             ? double(FState.Font.Width) * m.UnitsPerEm / (double(m.AverageWidth) * em)
                             : 1.0;
  // Unless the text is aligned to its baseline, y is the top of the cell and the baseline lies one
  // ascent below.
  const int32_t baseline = FState.Align == TTextAlign::Baseline ? y : y + FMeasurer.Metrics(FState.Font).Ascent;
  const int32_t index = FontIndex(face);
  TPdfFont& font = *FFontList[size_t(index)].Font;
  // Records the glyphs and their characters in the font, which is written at the end. Codes in the
  // text take two bytes, hence the mask.
  for (size_t i = 0; i < FGlyphs.size(); ++i) font.Use(FGlyphs[i] & 0xFFFF, FChars[i]);

  SetFill(FState.TextColor);
  FContent += "BT\n";
  if (FEmitted.Font != index) {
    FEmitted.Font = index;
    // The font is set at size 1 and the real size goes into the text matrix, so the same face in
    // another size needs no new operator.
    FContent += "/F" + std::to_string(index) + " 1 Tf\n";
  }
  // The text matrix turns glyph space (an em high, y upwards) into the page's pixels: stretched,
  // turned counter-clockwise on the page about (x, y), the baseline below that point.
  const double angle = FState.Escapement / 10.0 * std::numbers::pi / 180.0;
  // Escapement counts tenths of a degree, so 900 is a quarter turn. Unturned text gets exactly 1
  // and 0, free of rounding.
  const double cosine = FState.Escapement ? std::cos(angle) : 1.0, sine = FState.Escapement ? std::sin(angle) : 0.0;
  const double drop = baseline - y;
  const double xScale = em * stretch;
  // The negative em height turns the glyphs upright again, as the page transform has flipped y.
  // With y 100 and an ascent of 20, drop is 20: unturned text starts at (x, 120), and text turned
  // by 90 degrees at (x + 20, 100).
  for (double v : {xScale * cosine, -xScale * sine, -em * sine, -em * cosine, x + drop * sine, y + drop * cosine}) {
    AppendPdfNumber(FContent, v);
    FContent += ' ';
  }
  FContent += "Tm\n[";
  // The viewer advances each glyph by its width; an adjustment is written only where that has
  // drifted more than half a pixel from the advances layout gave. A page holds thousands of
  // glyphs: they go straight into room made once for the run (a glyph takes at most four
  // bytes, an adjustment with its brackets at most 23).
  const size_t start = FContent.size();
  FContent.resize(start + FGlyphs.size() * 27 + 2);
  char* out = FContent.data() + start;
  double pen = 0;
  bool open = false;
  for (size_t i = 0; i < FGlyphs.size(); ++i) {
    const double drift = pen - FOffsets[i];
    if (std::abs(drift) > 0.5) {
      // An adjustment is in thousandths of the text size and moves the pen back when positive.
      // With an xScale of 20, a drift of one pixel gives 50.
      const int64_t adjust = RoundPdfHalfAway(drift * 1000.0 / xScale);
      if (adjust != 0) {
        if (open) *out++ = ')';
        open = false;
        out = std::to_chars(out, out + 21, adjust).ptr;
        // The pen follows the rounded adjustment, just as a viewer will, so rounding errors do not
        // add up along the run.
        pen -= double(adjust) * xScale / 1000.0;
      }
    }
    if (!open) *out++ = '(';
    open = true;
    // Two bytes of a literal string; a carriage return would be read as a line feed.
    const uint32_t glyph = FGlyphs[i] & 0xFFFF;
    // Brackets and backslashes would end or alter the string, so they are escaped with a
    // backslash.
    for (const char byte : {char(glyph >> 8), char(glyph)}) {
      if (byte == '(' || byte == ')' || byte == '\\') *out++ = '\\';
      if (byte == '\r') {
        *out++ = '\\';
        *out++ = 'r';
      } else {
        *out++ = byte;
      }
    }
    pen += font.Width(glyph) * xScale / 1000.0;
  }
  if (open) *out++ = ')';
  // Cuts the buffer back to what was written, so no filler bytes reach the page.
  FContent.resize(size_t(out - FContent.data()));
  FContent += "] TJ\nET\n";
}

void TQtPdfCanvas::FillRect(const TRect& rect, uint32_t color) {
  if (CanvasRectIsEmpty(rect) || !Drawing()) return;
  SetFill(color);
  AppendRect(rect.Left, rect.Top, rect.Width(), rect.Height());
  FContent += "f\n";
}

void TQtPdfCanvas::FrameRect(const TRect& rect, uint32_t color) {
  if (CanvasRectIsEmpty(rect)) return;
  // The frame lies inside the rectangle, and the sides leave out the corner pixels that the top
  // and bottom rows have covered. For (0, 0, 10, 5) these are rows 0 and 4 and, in rows 1 to 3,
  // columns 0 and 9.
  FillRect({rect.Left, rect.Top, rect.Right, rect.Top + 1}, color);
  FillRect({rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom}, color);
  FillRect({rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1}, color);
  FillRect({rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1}, color);
}

void TQtPdfCanvas::Polyline(std::span<const TPoint> points, uint32_t color, int32_t penWidth) {
  if (points.size() < 2 || !Drawing()) return;
  if (penWidth > 1) {
    // Wide pens are stroked as one path with round ends and joins, without dashes.
    SetStroke(color, penWidth, 1, 1, 10, 0);
    for (size_t i = 0; i < points.size(); ++i) {
      AppendPdfInt(FContent, points[i].X);
      FContent += ' ';
      AppendPdfInt(FContent, points[i].Y);
      FContent += i ? " l\n" : " m\n";
    }
    FContent += "S\n";
    return;
  }
  // A one-pixel line covers a segment's first pixel but not its last: a level or upright
  // segment is exactly a row or column of pixels, filled as such; a slanted one is stroked
  // through the pixels' centres.
  bool slanted = false;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TPoint a = points[i], b = points[i + 1];
    if (a.Y == b.Y && a.X != b.X) {
      SetFill(color);
      // Going from x 2 to 6 fills pixels 2 to 5, and going back from 6 to 2 fills 3 to 6: the end
      // point is left out in either direction, which is what b.X + 1 is for.
      AppendRect(a.X < b.X ? a.X : b.X + 1, a.Y, std::abs(b.X - a.X), 1);
      FContent += "f\n";
    } else if (a.X == b.X && a.Y != b.Y) {
      SetFill(color);
      AppendRect(a.X, a.Y < b.Y ? a.Y : b.Y + 1, 1, std::abs(b.Y - a.Y));
      FContent += "f\n";
    } else if (a.X != b.X) {
      slanted = true;
    }
  }
  if (!slanted) return;
  SetStroke(color, 1, 0, 0, 10, 0);
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const TPoint a = points[i], b = points[i + 1];
    // Level and upright segments were filled above. Each slanted one starts with its own move,
    // since the segment before it may have been skipped.
    if (a.X == b.X || a.Y == b.Y) continue;
    AppendPdfNumber(FContent, a.X + 0.5);
    FContent += ' ';
    AppendPdfNumber(FContent, a.Y + 0.5);
    FContent += " m ";
    AppendPdfNumber(FContent, b.X + 0.5);
    FContent += ' ';
    AppendPdfNumber(FContent, b.Y + 0.5);
    FContent += " l\n";
  }
  FContent += "S\n";
}

void TQtPdfCanvas::SetClipRect(const TRect& rect) {
  // An empty region and no clip are opposites: the first hides everything drawn, the second
  // nothing.
  FState.Clip = CanvasRectIsEmpty(rect) ? QRegion() : QRegion(CanvasQRect(rect));
  ClipChanged();
}

void TQtPdfCanvas::IntersectClipRect(const TRect& rect) {
  FState.Clip = CanvasRectIsEmpty(rect) ? QRegion() : CurrentClip().intersected(CanvasQRect(rect));
  ClipChanged();
}

void TQtPdfCanvas::ExcludeClipRect(const TRect& rect) {
  // Cutting out nothing leaves the clip as it is, without even marking it as changed.
  if (CanvasRectIsEmpty(rect)) return;
  FState.Clip = CurrentClip().subtracted(QRegion(CanvasQRect(rect)));
  ClipChanged();
}

void TQtPdfCanvas::RemoveClip() {
  FState.Clip.reset();
  ClipChanged();
}

void TQtPdfCanvas::RestoreState() {
  // A restore without a matching save is ignored.
  if (FSaved.empty()) return;
  FState = std::move(FSaved.back());
  FSaved.pop_back();
  // The page may still have the other state's clip in force; Drawing() compares the two before the
  // next output.
  ClipChanged();
}

void TQtPdfCanvas::ClipPath(const TCanvasPath& path, TFillRule rule, TClipCombine combine) {
  if (!CanvasPathIsFinite(path)) return;
  // The same whole-pixel region the screen keeps.
  FState.Clip = CombinedClipRegion(CurrentClip(), path, rule, combine);
  ClipChanged();
}

void TQtPdfCanvas::DrawBitmap(const TBitmap32& bitmap, const TRect& source, const TRect& dest) {
  if (bitmap.Empty() || CanvasRectIsEmpty(source) || CanvasRectIsEmpty(dest) || FState.RasterOp == TRasterOp::Invert) return;
  // The rows must hold four bytes per pixel and the buffer all the rows, or the picture is not
  // drawn. This keeps the later reading of pixels within the buffer.
  if (bitmap.Stride < bitmap.Width * 4 || bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height)) return;
  const QRect inside = CanvasQRect(source).intersected(QRect(0, 0, bitmap.Width, bitmap.Height));
  if (inside.isEmpty() || !Drawing()) return;
  // Only the part of the source inside the picture is drawn, where the whole source would put it.
  const double xScale = double(dest.Width()) / source.Width(), yScale = double(dest.Height()) / source.Height();
  // If the source starts 10 pixels left of the picture and is drawn at double size, the visible
  // part begins 20 pixels inside the target.
  const double left = dest.Left + (inside.left() - source.Left) * xScale;
  const double top = dest.Top + (inside.top() - source.Top) * yScale;
  const double width = inside.width() * xScale, height = inside.height() * yScale;
  const bool scaled = source.Width() != dest.Width() || source.Height() != dest.Height();
  size_t image = 0;
  try {
    image = FImages.Image(*FPdf, bitmap, inside.left(), inside.top(), inside.width(), inside.height(),
                          scaled && FState.SmoothScaling, !bitmap.Opaque);
  } catch (const TPdfWriteError&) {
    // A failed write does not throw from a drawing call; NewPage or Finish reports it.
    Broken();
    return;
  }
  // The q and Q confine the picture's transform, so the state remembered in FEmitted stays true
  // afterwards.
  FContent += "q\n";
  // PDF draws an image into a unit square with y upwards. The negative height and the shift to the
  // lower edge set it upright in pixels that run downwards.
  for (double v : {width, 0.0, 0.0, -height, left, top + height}) {
    AppendPdfNumber(FContent, v);
    FContent += ' ';
  }
  FContent += "cm\n/Im" + std::to_string(image) + " Do\nQ\n";
}

size_t TQtPdfCanvas::Pattern(int32_t kind, const TBitmap32* picture) {
  size_t image = 0;
  if (picture) image = FImages.Image(*FPdf, *picture, 0, 0, picture->Width, picture->Height, false, false);
  // The page height is part of the matrix below, so a pattern can be shared only by pages of equal
  // height. The kind keeps a hatch, whose image number is 0, apart from a picture with that
  // number.
  const auto key = std::make_tuple(kind, image, FPageHeightPoints);
  if (const auto found = FPatternIndex.find(key); found != FPatternIndex.end()) return found->second;
  // Patterns lie in the page's own space, so each is tiled in this page's pixels from its corner.
  const double scale = 72.0 / FDotsPerInch;
  std::string entries = "/Type /Pattern\n/PatternType 1\n/TilingType 1\n/Matrix [";
  for (double v : {scale, 0.0, 0.0, -scale, 0.0}) {
    AppendPdfNumber(entries, v);
    entries += ' ';
  }
  AppendPdfNumber(entries, FPageHeightPoints);
  entries += "]\n";
  std::string operators;
  const int32_t width = picture ? picture->Width : PdfHatchCell, height = picture ? picture->Height : PdfHatchCell;
  entries += "/BBox [0 0 " + std::to_string(width) + " " + std::to_string(height) + "]\n/XStep " +
             std::to_string(width) + "\n/YStep " + std::to_string(height) + "\n";
  if (picture) {
    entries += "/PaintType 1\n/Resources << /XObject << /Im" + std::to_string(image) + " " +
               std::to_string(FImages.Objects()[image]) + " 0 R >> >>\n";
    // Stretches the unit square of the image over the whole cell and turns it upright, as
    // DrawBitmap does.
    operators = std::to_string(width) + " 0 0 -" + std::to_string(height) + " 0 " + std::to_string(height) +
                " cm /Im" + std::to_string(image) + " Do\n";
  } else {
    // Paint type 2 leaves the colour to the place of use, so one hatch object serves every colour.
    entries += "/PaintType 2\n/Resources << >>\n";
    operators = PdfHatchOperators(kind);
  }
  const int32_t number = FPdf->Reserve();
  // Can be written in the middle of a page, because the page's own operators are still gathered in
  // FContent.
  FPdf->WriteStream(number, entries, operators, false);
  FPatterns.push_back(number);
  FPatternIndex.emplace(key, FPatterns.size() - 1);
  return FPatterns.size() - 1;
}

void TQtPdfCanvas::DrawPath(const TCanvasPath& path, const TShapeBrush& brush, const TShapePen& pen, TFillRule rule) {
  if (path.Empty() || !CanvasPathIsFinite(path) || FState.RasterOp == TRasterOp::Invert || !Drawing()) return;
  // The plain operator fills by winding number, the starred one by the even-odd rule.
  const char* fill = rule == TFillRule::Winding ? "f\n" : "f*\n";
  try {
    switch (brush.Style) {
      case TBrushStyle::Null: break;
      case TBrushStyle::Solid:
        SetFill(brush.Color);
        AppendPdfPath(FContent, path, 0);
        FContent += fill;
        break;
      case TBrushStyle::Hatch: {
        const size_t pattern = Pattern(std::clamp(brush.Hatch, 0, 5), nullptr);
        FContent += "/CsP cs ";
        AppendPdfRgb(FContent, brush.Color);
        FContent += "/P" + std::to_string(pattern) + " scn\n";
        // The fill colour is now a pattern, so the remembered one no longer holds. Without the
        // reset, the next SetFill of that same colour would write nothing and the shape would be
        // hatched.
        FEmitted.Fill.reset();
        AppendPdfPath(FContent, path, 0);
        FContent += fill;
        break;
      }
      case TBrushStyle::Pattern: {
        const TBitmap32* p = brush.Pattern;
        // A picture that cannot be used leaves the shape unfilled, but its outline is still drawn
        // below.
        if (!p || p->Empty() || p->Stride < p->Width * 4 || p->Pixels.size() < size_t(p->Stride) * size_t(p->Height))
          break;
        const size_t pattern = Pattern(PdfPicturePattern, p);
        FContent += "/Pattern cs /P" + std::to_string(pattern) + " scn\n";
        FEmitted.Fill.reset();
        AppendPdfPath(FContent, path, 0);
        FContent += fill;
        break;
      }
    }
  } catch (const TPdfWriteError&) {
    Broken();
    return;
  }
  if (pen.Style == TPenStyle::Null) return;
  // Pens up to one pixel wide are drawn one pixel wide and moved by half a pixel; wider ones stay
  // centred on the path.
  const bool hairline = pen.Width <= 1.0;
  // These are PDF's own numbers for caps and joins, with 2 for the square cap and the bevelled
  // join. The dash numbers are positions in SetStroke's table, where 0 is a solid line.
  const int32_t cap = pen.Cap == TLineCap::Flat ? 0 : pen.Cap == TLineCap::Round ? 1 : 2;
  const int32_t join = pen.Join == TLineJoin::Miter ? 0 : pen.Join == TLineJoin::Round ? 1 : 2;
  const int32_t dash = pen.Style == TPenStyle::Dash ? 1 : pen.Style == TPenStyle::Dot ? 2
                       : pen.Style == TPenStyle::DashDot ? 3 : pen.Style == TPenStyle::DashDotDot ? 4 : 0;
  SetStroke(pen.Color, hairline ? 1.0 : pen.Width, cap, join, pen.MiterLimit, dash);
  AppendPdfPath(FContent, path, hairline ? 0.5 : 0);
  FContent += "S\n";
}

std::unique_ptr<IPagedCanvas> MakePdfCanvas(const std::filesystem::path& file, int32_t pageWidthTwips,
                                            int32_t pageHeightTwips, int32_t dotsPerInch) {
  // The cast holds because SystemFonts() creates a TQtFontSystem; it must change if that function
  // ever returns another kind.
  return std::make_unique<TQtPdfCanvas>(file, pageWidthTwips, pageHeightTwips, dotsPerInch,
                                        static_cast<TQtFontSystem&>(SystemFonts()));
}

}  // namespace tessarin
