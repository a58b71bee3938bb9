// Sections: section breaks, the page, column, page-number and note words of the current
// section, and the check of every section's page once the file is read.
#include <algorithm>

#include "document/editing/InsertDocument.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TPar.h"

namespace tessarin {

namespace {

using K = TRtfKeyword;

constexpr int32_t MaxNoteStart = 16383;

// The note number formats of the words that name one; -1 for other words.
int32_t NoteNumberFormatOf(K word) {
  switch (word) {
    case K::ftnnar: case K::sftnnar: case K::aftnnar: case K::saftnnar: return NoteNumberFormat::Arabic;
    case K::ftnnruc: case K::sftnnruc: case K::aftnnruc: case K::saftnnruc: return NoteNumberFormat::UpperRoman;
    case K::ftnnrlc: case K::sftnnrlc: case K::aftnnrlc: case K::saftnnrlc: return NoteNumberFormat::LowerRoman;
    case K::ftnnauc: case K::sftnnauc: case K::aftnnauc: case K::saftnnauc: return NoteNumberFormat::UpperLetters;
    case K::ftnnalc: case K::sftnnalc: case K::aftnnalc: case K::saftnnalc: return NoteNumberFormat::LowerLetters;
    case K::ftnnchi: case K::sftnnchi: case K::aftnnchi: case K::saftnnchi: return NoteNumberFormat::Symbols;
    default: return -1;
  }
}

bool IsEndnoteFormatWord(K word) {
  switch (word) {
    case K::aftnnar: case K::aftnnruc: case K::aftnnrlc: case K::aftnnauc: case K::aftnnalc: case K::aftnnchi:
    case K::saftnnar: case K::saftnnruc: case K::saftnnrlc: case K::saftnnauc: case K::saftnnalc:
    case K::saftnnchi: return true;
    default: return false;
  }
}

}  // namespace

void TRtfReader::EndSection() {
  // A section break stands only between paragraphs of the main text outside tables.
  if (FStory != Story::Main || Par().Format()[ParValue::Table] != 0) {
    EndParagraph(PlainCode::ParEnd);
    return;
  }
  TDoc& doc = FContext.Doc;
  TSection& ending = doc.Section(doc.SectionCount() - 1);
  TSection& next = doc.InsertSection(doc.SectionCount());
  next.Assign(ending);
  // Only the last section's own mark counts: the next one may end before its end was written.
  doc.SetState(LastSectionReadWholeState, false);
  FSection = &next;
  FColumn = 0;
  EndParagraphWith(TagKinds::SectionBreak, ending.TagRef(), PlainCode::SectionBreak);
}

bool TRtfReader::ApplySectionWord(const TRtfToken& token, int32_t index) {
  const K word = K(index);
  const int32_t n = RtfParamValue(token);
  TDoc& doc = FContext.Doc;
  TSection& section = *FSection;
  TPageParams& page = section.PageParams;
  TColumnSettings& columns = section.Format;
  // The page-layout flags of the whole document live in its first section.
  TPageParams& firstPage = doc.Section(0).PageParams;
  // The break kind says how the next section starts, so it belongs to the section the latest
  // break ended.
  const auto breakKind = [&doc](uint8_t kind) {
    if (doc.SectionCount() >= 2) doc.Section(doc.SectionCount() - 2).Format.SectionBreakKind = kind;
  };
  const auto column = [&]() -> TColumnBounds* {
    if (FColumn < 1) return nullptr;
    columns.EqualWidth = 0;
    return &columns.Columns[size_t(FColumn - 1)];
  };
  // A page-number format that differs from the section before's changes the numbering here.
  const auto pageNumbers = [&](uint8_t format) {
    section.PageNumberFormat = format;
    section.PageNumberFormatChanges = 0;
    for (int32_t k = 1; k < doc.SectionCount(); ++k)
      if (&doc.Section(k) == &section && doc.Section(k - 1).PageNumberFormat != format) section.PageNumberFormatChanges = 1;
    return true;
  };
  const int32_t noteFormat = NoteNumberFormatOf(word);
  if (noteFormat >= 0) {
    (IsEndnoteFormatWord(word) ? section.Endnotes : section.Footnotes).NumberFormat = noteFormat;
    return true;
  }
  switch (word) {
    case K::paperw:
    case K::pgwsxn: page.PageWidth = n; return true;
    case K::paperh:
    case K::pghsxn: page.PageHeight = n; return true;
    case K::margl:
    case K::marglsxn: page.LeftMargin = n; return true;
    case K::margr:
    case K::margrsxn: page.RightMargin = n; return true;
    case K::margt:
    case K::margtsxn: page.TopMargin = n; return true;
    case K::margb:
    case K::margbsxn: page.BottomMargin = n; return true;
    case K::headery: page.HeaderDistance = n; return true;
    case K::footery: page.FooterDistance = n; return true;
    case K::landscape:
    case K::lndscpsxn: page.Orientation = 1; return true;
    case K::margmirror: firstPage.MirrorMargins = 1; return true;
    case K::facingp: firstPage.DifferentOddEven = 1; return true;
    case K::titlepg: page.DifferentFirstPage = 1; return true;
    case K::endnhere: page.SuppressEndnotes = 0; return true;
    case K::cols: columns.ColumnCount = std::clamp(n, 1, MaxColumns); return true;
    case K::colsx: columns.Spacing = n; return true;
    case K::colno: FColumn = std::clamp(n, 1, std::clamp(columns.ColumnCount, 1, MaxColumns)); return true;
    case K::colw:
      if (TColumnBounds* c = column()) c->Width = n;
      return true;
    case K::colsr:
      if (TColumnBounds* c = column()) c->Spacing = n;
      return true;
    case K::linebetcol: columns.LineBetween = 1; return true;
    case K::sbknone: breakKind(0); return true;
    case K::sbkpage: breakKind(1); return true;
    case K::sbkeven: breakKind(2); return true;
    case K::sbkodd: breakKind(3); return true;
    case K::sbkcol: return true;
    case K::pgndec: return pageNumbers(PageNumberFormat::Decimal);
    case K::pgnlcltr: return pageNumbers(PageNumberFormat::LowerLetters);
    case K::pgnucltr: return pageNumbers(PageNumberFormat::UpperLetters);
    case K::pgnlcrm: return pageNumbers(PageNumberFormat::LowerRoman);
    case K::pgnucrm: return pageNumbers(PageNumberFormat::UpperRoman);
    case K::pgncont: section.PageNumberStart = -1; return true;
    case K::pgnrestart: section.PageNumberStart = 1; return true;
    case K::pgnstarts: section.PageNumberStart = n; return true;
    case K::ftnbj:
    case K::sftnbj: section.Footnotes.Position = NotePosition::BottomOfPage; return true;
    case K::ftntj:
    case K::sftntj: section.Footnotes.Position = NotePosition::BeneathText; return true;
    case K::ftnstart:
    case K::sftnstart: section.Footnotes.StartNumber = std::clamp(n, 1, MaxNoteStart); return true;
    case K::ftnrstcont:
    case K::sftnrstcont: section.Footnotes.Restart = NoteRestart::Continuous; return true;
    case K::ftnrestart:
    case K::sftnrestart: section.Footnotes.Restart = NoteRestart::EachSection; return true;
    case K::ftnrstpg:
    case K::sftnrstpg: section.Footnotes.Restart = NoteRestart::EachPage; return true;
    case K::aendnotes: section.Endnotes.Position = NotePosition::EndOfSection; return true;
    case K::aenddoc: section.Endnotes.Position = NotePosition::EndOfDocument; return true;
    case K::aftnstart:
    case K::saftnstart: section.Endnotes.StartNumber = std::clamp(n, 1, MaxNoteStart); return true;
    case K::aftnrstcont:
    case K::saftnrstcont: section.Endnotes.Restart = NoteRestart::Continuous; return true;
    case K::aftnrestart:
    case K::saftnrestart: section.Endnotes.Restart = NoteRestart::EachSection; return true;
    case K::ftnalt: SetFlag(RtfReaderFlag::Endnote, true); return true;
    case K::sectfullsaved: doc.SetState(LastSectionReadWholeState, true); return true;
    case K::sectd: {
      if (HasFlag(RtfReaderFlag::InHeaderFooter) || HasFlag(RtfReaderFlag::Endnote) || doc.SectionCount() < 2)
        return true;
      const TNoteOptions footnotes = section.Footnotes;
      const TNoteOptions endnotes = section.Endnotes;
      const TPageParams first = firstPage;
      const uint8_t mirror = page.MirrorMargins;
      const uint8_t oddEven = page.DifferentOddEven;
      section.SetDefaults();
      section.Footnotes = footnotes;
      section.Endnotes = endnotes;
      page.MirrorMargins = mirror;
      page.DifferentOddEven = oddEven;
      page.PageWidth = first.PageWidth;
      page.PageHeight = first.PageHeight;
      page.LeftMargin = first.LeftMargin;
      page.RightMargin = first.RightMargin;
      page.TopMargin = first.TopMargin;
      page.BottomMargin = first.BottomMargin;
      // A file's sections hold their endnotes back unless they say \endnhere, as the first does.
      page.SuppressEndnotes = 1;
      return true;
    }
    default: return false;
  }
}

void TRtfReader::ValidateSectionPages() {
  // Page sizes and margins come from the file and divide layout measures: a page without
  // size takes the default one, and the rest is kept within what layout can place text in.
  TPageParams defaults;
  SetDefaultPageParams(defaults);
  TDoc& doc = FContext.Doc;
  for (int32_t s = 0; s < doc.SectionCount(); ++s) {
    TPageParams& page = doc.Section(s).PageParams;
    if (page.PageWidth <= 0) page.PageWidth = defaults.PageWidth;
    if (page.PageHeight <= 0) page.PageHeight = defaults.PageHeight;
    ValidatePageParams(page);
    page.TextWidth = page.PageWidth - page.LeftMargin - page.RightMargin;
  }
}

}  // namespace tessarin
