/*
 * Gives a section its default format, copies formats between sections, finds column positions and
 * tests whether a range reaches a section's end. The paragraph span that the last two read is
 * filled in by the document, so TDoc::UpdateSections must have run since the last change of
 * sections.
 */
#include "document/model/TSection.h"

#include "document/model/TDoc.h"

namespace tessarin {

namespace {

// Lower letters, upper letters, lower roman and upper roman stand in opposite order in the two
// tables, so one table turned around serves both directions.
int32_t SwapNumberFormat(int32_t format) { return format >= 1 && format <= 4 ? 5 - format : 0; }

}  // namespace

// Lower roman, 3 here, becomes 5 - 3 = 2; values outside 1 to 4 become 0, decimal.
int32_t PageNumberFormatToNumberFormat(int32_t pageNumberFormat) { return SwapNumberFormat(pageNumberFormat); }

int32_t NumberFormatToPageNumberFormat(int32_t numberFormat) { return SwapNumberFormat(numberFormat); }

TSection::TSection(TDoc& doc) : FDoc(&doc) {}

void TSection::SetDefaults() {
  Format = TColumnSettings{};
  Format.SectionBreakKind = 1;
  Format.ColumnCount = 1;
  Format.EqualWidth = 1;
  Format.Spacing = 720;
  PageParams = TPageParams{};
  SetDefaultPageParams(PageParams);
  PageNumberFormat = PageNumberFormat::Decimal;
  PageNumberFormatChanges = 0;
  PageNumberStart = -1;
  Footnotes = {NotePosition::BottomOfPage, NoteNumberFormat::Arabic, 1, NoteRestart::Continuous};
  Endnotes = {NotePosition::EndOfDocument, NoteNumberFormat::LowerRoman, 1, NoteRestart::Continuous};
}

void TSection::Assign(const TSection& other) {
  Format = other.Format;
  PageParams = other.PageParams;
  PageNumberFormat = other.PageNumberFormat;
  PageNumberStart = other.PageNumberStart;
  Footnotes = other.Footnotes;
  Endnotes = other.Endnotes;
}

// The columns are this section's own, but the page size and margins come from the section that
// PageSectionOfPar finds for its first paragraph.
TColumnBounds TSection::GetColumnBounds(int32_t column) const {
  const TSection& pageSection = FDoc->PageSectionOfPar(FFirstPar);
  return tessarin::GetColumnBounds(Format, pageSection.PageParams, column);
}

bool RangeReachesSectionEnd(const TSection& section, const TDocRange& range) {
  const int32_t last = section.LastPar();
  if (range.Finish.Par != last) return range.Finish.Par > last;
  // The ending character sits at Length() - 1: with a length of 10, a Finish at offset 9 reaches
  // the end and one at 8 does not.
  return range.Finish.Offset >= section.Doc().Par(last).Length() - 1;
}

}  // namespace tessarin
