// Paragraph, cell, row and section ends, and the dispatch of the structure words and
// destinations to the row, section and story readers.
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

}  // namespace

void TRtfReader::BeginStructure() {
  TDoc& doc = FContext.Doc;
  FRowState = NewRowState();
  FSection = &doc.Section(doc.SectionCount() - 1);
  // Endnotes gather at the end of the document unless a section asks for them (\endnhere).
  doc.Section(0).PageParams.SuppressEndnotes = 1;
}

void TRtfReader::FinishStructure() { ValidateSectionPages(); }

bool TRtfReader::DispatchStructureDestination(int32_t index) {
  switch (K(index)) {
    case K::headerl: ReadHeaderFooter(HeaderFooterSlot::EvenHeader); return true;
    case K::header:
    case K::headerr: ReadHeaderFooter(HeaderFooterSlot::OddHeader); return true;
    case K::footerl: ReadHeaderFooter(HeaderFooterSlot::EvenFooter); return true;
    case K::footer:
    case K::footerr: ReadHeaderFooter(HeaderFooterSlot::OddFooter); return true;
    case K::headerf: ReadHeaderFooter(HeaderFooterSlot::FirstHeader); return true;
    case K::footerf: ReadHeaderFooter(HeaderFooterSlot::FirstFooter); return true;
    case K::footnote: ReadFootnote(); return true;
    case K::shpinst: ReadShapeInstruction(); return true;
    default: return false;
  }
}

bool TRtfReader::ApplyStructureWord(const TRtfToken& token, int32_t index, TParFormat&) {
  const bool inInstruction = HasFlag(RtfReaderFlag::InFieldInstruction);
  switch (K(index)) {
    case K::par:
      if (!inInstruction && !SkippingText()) EndParagraph(PlainCode::ParEnd);
      return true;
    case K::cell:
      if (!inInstruction && !SkippingText()) EndCell();
      return true;
    case K::row:
      if (!inInstruction && !SkippingText()) EndRow();
      return true;
    case K::sect:
      if (!inInstruction) EndSection();
      return true;
    default: return ApplyRowWord(token, index) || ApplySectionWord(token, index);
  }
}

void TRtfReader::EndParagraph(uint8_t code) {
  AppendSpecial(code);
  StartNextParagraph();
}

void TRtfReader::EndParagraphWith(uint8_t kind, int32_t value, uint8_t code) {
  TPar& par = Par();
  AppendTag(par.Content(), kind, value);
  par.Plain().AppendByte(code);
  StartNextParagraph();
}

void TRtfReader::StartNextParagraph() {
  TPar& finished = Par();
  RegisterTempTabs(finished.Format());
  TPar* next = nullptr;
  if (FStory == Story::Main) {
    next = &FContext.StartParagraph();
  } else {
    // A header, footer or note story collects its paragraphs apart from the main text.
    FContext.AddStoryPar(FStory, NewPar(&FContext.Doc));
    next = FContext.StoryPars[size_t(FStory - 1)].back().get();
    FContext.CurrentPar = next;
  }
  next->Format() = finished.Format();
  // Every paragraph starts from the default format, so the current one is carried over in tags.
  const TCharFormat& defaults = DefCharFormat();
  for (int32_t value = CharValue::Count - 1; value >= 0; --value)
    if (FCharFormat[value] != defaults[value]) AppendTag(next->Content(), uint8_t(value), FCharFormat[value]);
}

}  // namespace tessarin
