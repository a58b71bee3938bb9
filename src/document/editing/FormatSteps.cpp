// The format changes the primitives record themselves: a paragraph's values, a paragraph mark's
// character format, a section's header and footer areas, and a paragraph reset to its style.
#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TSection.h"
#include "document/model/TSectionSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TStyle.h"

namespace tessarin {

void SetParFormat(TDoc& doc, int32_t par, const TParFormat& format) {
  auto op = std::make_unique<TFormatParsOperation>(doc);
  if (!op->AddPar(par, format)) return;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void SetCharFormat(TDoc& doc, int32_t par, int32_t start, int32_t end, const TCharFormat& format) {
  auto op = std::make_unique<TFormatFontOperation>(doc);
  op->FirstPar = op->LastPar = par;
  op->StartOffset = start;
  op->EndOffset = end;
  op->NewValues = format;
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void SetMarkFormat(TDoc& doc, int32_t par, const TCharFormat& format) {
  const int32_t length = doc.Par(par).Length();
  if (CharFormatAtOffset(doc.Par(par), std::max(length - 1, 0)) == format) return;
  SetCharFormat(doc, par, std::max(length - 1, 0), length, format);
}

void SetSectionHeaders(TDoc& doc, TSection& section, const std::array<TField*, HeaderFooterSlot::Count>& areas) {
  if (section.HeaderFooter == areas) return;
  auto op = std::make_unique<TChangeSectHeadersOperation>(doc, section, areas);
  op->Execute();
  doc.AddSubOperation(std::move(op));
}

void ResetParToStyle(TDoc& doc, int32_t par, int32_t style) {
  if (style < 0 || style >= doc.Styles().Count()) return;
  const TStyle& sheetStyle = doc.Styles().Style(style);
  TCharFormat chars;
  TParFormat pars;
  sheetStyle.GetEffectiveFormat(&chars, &pars, 0);
  // The indents of the style's list level; the model answers them itself, so no list service
  // is needed here.
  if (sheetStyle.HasList()) {
    const int32_t level = pars[ParValue::ListLevel] != UndefValue ? pars[ParValue::ListLevel] : 0;
    TAutoListInfo().LevelIndents(pars[ParValue::AutoList], level, pars[ParValue::FirstIndent],
                                 pars[ParValue::LeftIndent]);
  }
  pars[ParValue::Style] = style;
  pars[ParValue::Table] = UndefValue;  // a paragraph stays in its table row
  chars[CharValue::Language] = UndefValue;
  SetParFormat(doc, par, pars);
  SetCharFormat(doc, par, 0, doc.Par(par).Length(), chars);
}

}  // namespace tessarin
