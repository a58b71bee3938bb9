// The least of the document's structure, so that text reads in paragraphs: \par, and \cell and
// \sect as paragraph ends. Tables, sections, headers, footers and notes are not read yet:
// their groups are skipped and their words ignored.
#include "document/io/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TPar.h"

namespace tessarin {

void TRtfReader::BeginStructure() {}

void TRtfReader::FinishStructure() {}

bool TRtfReader::DispatchStructureDestination(int32_t index) {
  switch (TRtfKeyword(index)) {
    case TRtfKeyword::header:
    case TRtfKeyword::headerl:
    case TRtfKeyword::headerr:
    case TRtfKeyword::headerf:
    case TRtfKeyword::footer:
    case TRtfKeyword::footerl:
    case TRtfKeyword::footerr:
    case TRtfKeyword::footerf:
    case TRtfKeyword::footnote:
    case TRtfKeyword::shpinst: SkipRestOfGroup(); return true;
    default: return false;
  }
}

bool TRtfReader::ApplyStructureWord(const TRtfToken&, int32_t index, TParFormat&) {
  switch (TRtfKeyword(index)) {
    case TRtfKeyword::par:
    case TRtfKeyword::cell:
      if (!HasFlag(RtfReaderFlag::InFieldInstruction) && !SkippingText()) EndParagraph(PlainCode::ParEnd);
      return true;
    case TRtfKeyword::sect:
      if (!HasFlag(RtfReaderFlag::InFieldInstruction)) EndParagraph(PlainCode::ParEnd);
      return true;
    default: return false;
  }
}

void TRtfReader::EndParagraph(uint8_t code) {
  TPar& finished = Par();
  AppendSpecial(code);
  RegisterTempTabs(finished.Format());
  TPar& next = FContext.StartParagraph();
  next.Format() = finished.Format();
  // Every paragraph starts from the default format, so the current one is carried over in tags.
  const TCharFormat& defaults = DefCharFormat();
  for (int32_t value = CharValue::Count - 1; value >= 0; --value)
    if (FCharFormat[value] != defaults[value]) AppendTag(next.Content(), uint8_t(value), FCharFormat[value]);
}

}  // namespace tessarin
