/*
 * Turns a ruler hit into the hint text for the part that was hit. RulerHint switches on the part,
 * takes the value in twips from the model and hands it to WithValue, which formats it in the
 * model's unit. Indents go through IndentHint, so that a selection with mixed values gets a note
 * after the number. Nothing is kept between calls, and the model is only read.
 */
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "document/layout/RulerGeometry.h"
#include "foundation/TTabManager.h"
#include "foundation/Units.h"

namespace tessarin {

namespace {

// The hint texts and measurements are plain ASCII.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Only the first %s is replaced, and a pattern without one comes back widened but otherwise
// unchanged. The value is spliced in while the text is still narrow, so the widening comes last.
std::u16string WithValue(std::string_view pattern, int32_t twips, int32_t unit, char separator) {
  std::string text(pattern);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, FormatMeasurement(twips, unit, separator));
  return Widen(text);
}

// A mixed selection still shows a number, the first selected paragraph's, because ShownIndent has
// already put that into Value; the note only qualifies it.
std::u16string IndentHint(std::string_view pattern, const TShownIndent& indent, std::string_view mixedNote,
                          int32_t unit, char separator) {
  std::u16string text = WithValue(pattern, indent.Value, unit, separator);
  if (indent.Mixed) text += Widen(mixedNote);
  return text;
}

}  // namespace

std::u16string RulerHint(const TRulerModel& model, const TRulerGeometry& geometry, const TRulerHit& hit,
                         std::optional<int32_t> previewTab, char decimalSeparator) {
  const int32_t unit = model.Unit;
  const char sep = decimalSeparator;
  const TPageParams& page = model.Page;
  const bool mirrored = page.MirrorMargins != 0;
  // An odd index is an even page: index 3 is page 4, whose inside margin lies on the right. The
  // model's margins are already exchanged for such a page, so this flag selects only the wording.
  // Exchanging the values here too would show the opposite side's width.
  const bool evenPage = model.PageIndex % 2 != 0;  // page numbers count from 1
  switch (hit.Part) {
    case TRulerPart::TabSelector:
      return u"Tab selector switch";
    case TRulerPart::LeftMargin: {
      const char* pattern = !mirrored ? "Page left margin (%s)"
                            : evenPage ? "Page outside margin (%s)"
                                       : "Page inside margin (%s)";
      return WithValue(pattern, page.LeftMargin, unit, sep);
    }
    case TRulerPart::LeftMarginEdge:
      return !mirrored ? u"Change page left margin"
             : evenPage ? u"Change page outside margin"
                        : u"Change page inside margin";
    case TRulerPart::TextPart:
      // The test of previewTab has to stay ahead of the dereference below.
      if (geometry.Vertical || !previewTab || !geometry.ShowIndents) return {};
      return WithValue("Add new tab position: %s", *previewTab, unit, sep);
    case TRulerPart::RightMarginEdge:
      return !mirrored ? u"Change page right margin"
             : evenPage ? u"Change page inside margin"
                        : u"Change page outside margin";
    case TRulerPart::RightMargin: {
      const char* pattern = !mirrored ? "Page right margin (%s)"
                            : evenPage ? "Page inside margin (%s)"
                                       : "Page outside margin (%s)";
      return WithValue(pattern, page.RightMargin, unit, sep);
    }
    case TRulerPart::FirstIndent: {
      TShownIndent first = ShownIndent(model, ParValue::FirstIndent);
      // The sign chooses the wording and is then dropped, so -360 twips reads as an outdent of
      // 360. The choice must be made before std::abs overwrites the value.
      const char* pattern = first.Value < 0 ? "First line outdent (%s)" : "First line indent (%s)";
      first.Value = std::abs(first.Value);
      return IndentHint(pattern, first,
                        " (selected paragraphs have not the same value of first line indent/outdent each)", unit,
                        sep);
    }
    case TRulerPart::LeftIndent:
    case TRulerPart::LeftIndentBox:
      return IndentHint("Left indent (%s)", ShownIndent(model, ParValue::LeftIndent),
                        " (selected paragraphs have not the same value of left indent each)", unit, sep);
    case TRulerPart::RightIndent:
      return IndentHint("Right indent (%s)", ShownIndent(model, ParValue::RightIndent),
                        " (selected paragraphs have not the same value of right indent each)", unit, sep);
    case TRulerPart::TabStop:
      // A default hit carries -1; it is rejected before the cast to size_t could turn it into a
      // huge index.
      if (hit.Index < 0 || size_t(hit.Index) >= model.Tabs.size()) return {};
      return WithValue("Tab position (%s)", TabPosition(model.Tabs[size_t(hit.Index)]), unit, sep);
    case TRulerPart::TopMargin:
      // While a footer is edited the top area has no hint; while a header is edited it reports the
      // header distance instead of the top margin. The bottom margin below works the other way
      // round.
      if (model.HeaderFooter == TRulerHeaderFooter::Footer) return {};
      return WithValue("Top margin (%s)",
                       model.HeaderFooter == TRulerHeaderFooter::Header ? page.HeaderDistance : page.TopMargin, unit,
                       sep);
    case TRulerPart::TopMarginEdge:
      return u"Change top margin";
    case TRulerPart::BottomMargin:
      if (model.HeaderFooter == TRulerHeaderFooter::Header) return {};
      return WithValue("Bottom margin (%s)",
                       model.HeaderFooter == TRulerHeaderFooter::Footer ? page.FooterDistance : page.BottomMargin,
                       unit, sep);
    case TRulerPart::BottomMarginEdge:
      return u"Change bottom margin";
    case TRulerPart::ColumnGap: {
      // A gap needs a column on both sides: with three columns, 0 and 1 pass and 2 gives no hint.
      if (hit.Column < 0 || hit.Column + 1 >= std::min(model.Columns.ColumnCount, MaxColumns)) return {};
      TPageParams params = page;
      // A zero width is derived in a local copy, since the model is const: a page of 12240 with
      // two margins of 1440 gives 9360.
      if (params.TextWidth == 0) params.TextWidth = params.PageWidth - params.LeftMargin - params.RightMargin;
      return WithValue("Column spacing: %s", GetColumnBounds(model.Columns, params, hit.Column).Spacing, unit, sep);
    }
    case TRulerPart::ColumnGapLeft:
    case TRulerPart::ColumnGapRight:
      return u"Change column spacing";
    case TRulerPart::ColumnGapGrip:
      return u"Resize columns";
    // These are listed instead of using a default label, so a compiler can warn when a new part
    // has no case.
    case TRulerPart::None:
    case TRulerPart::TextSpan:
    case TRulerPart::CellGap:
      return {};
  }
  return {};
}

}  // namespace tessarin
