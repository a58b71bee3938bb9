/*
 * Applies a font, paragraph format or page settings to a whole document through the document's own
 * operations. The two text functions build a range over the main text and pass it by pointer with
 * a local copy of the format; the page function uses whole-document scope and needs no range.
 */
#include "ui/dialogs/format/DefaultTemplateChanges.h"

#include "document/model/DocPos.h"
#include "document/model/SectionSettings.h"
#include "document/model/TDoc.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"

namespace tessarin {

namespace {

TDocRange WholeMainText(const TDoc& doc) {
  const int32_t last = doc.StoryLastPar(Story::Main);
  TDocRange range;
  // Runs from the start of paragraph 0 to the end of the last.
  MakeDocRange(0, 0, last, doc.Par(last).Length(), range);
  return range;
}

}  // namespace

void ApplyFontToWholeText(TDoc& doc, const TCharFormat& format) {
  TDocRange range = WholeMainText(doc);
  TCharFormat change = format;
  uint8_t flags = 0;
  doc.PerformOperation(otFormatFont, {nullptr, &range, &change, &flags});
}

void ApplyParFormatToWholeText(TDoc& doc, const TParFormat& format) {
  TDocRange range = WholeMainText(doc);
  TParFormat change = format;
  doc.PerformOperation(otFormatParagraph, {nullptr, &range, &change});
}

void ApplyPageParamsToWholeDoc(TDoc& doc, const TPageParams& params) {
  TSectionSettings settings;
  settings.PageParams = params;
  doc.ApplyPageParams(ApplyToScope::WholeDocument, nullptr, ApplyMode::PageParams, settings);
}

}  // namespace tessarin
