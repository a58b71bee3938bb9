// The RTF writer's row definitions and section settings, written from the model so that the
// reader rebuilds the same rows and sections.
#include <algorithm>

#include "document/io/DocWriters.h"
#include "document/io/rtf/RtfWriter.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TTableRow.h"

namespace tessarin {

namespace {

// Each kind the switch does not list, 0, 1 and 4 among them, comes out as the plain single line
// brdrs. A caller that means "not set" must therefore leave the border out itself, as
// WriteRowDefinition does before it calls WriteRtfBorder.
TRtfKeyword BorderStyleWord(int32_t kind) {
  using K = TRtfKeyword;
  switch (kind) {
    case 2: return K::brdrth;
    case 3: return K::brdrdb;
    case 5: return K::brdrhair;
    case 6: return K::brdrdot;
    case 7: return K::brdrdash;
    case 8: return K::brdrdashd;
    case 9: return K::brdrdashdd;
    case 10: return K::brdrtriple;
    case 11: return K::brdrtnthsg;
    case 12: return K::brdrthtnsg;
    case 13: return K::brdrtnthtnsg;
    case 14: return K::brdrtnthmg;
    case 15: return K::brdrthtnmg;
    case 16: return K::brdrtnthtnmg;
    case 17: return K::brdrtnthlg;
    case 18: return K::brdrthtnlg;
    case 19: return K::brdrtnthtnlg;
    case 20: return K::brdrwavy;
    case 21: return K::brdrwavydb;
    case 22: return K::brdrdashsm;
    case 23: return K::brdrdashdotstr;
    case 24: return K::brdremboss;
    case 25: return K::brdrengrave;
    case 26: return K::brdroutset;
    case 27: return K::brdrinset;
    case NoBorder: return K::brdrnone;
    default: return K::brdrs;
  }
}

// The length test comes first because an empty paragraph has no last character to read.
bool EndsWith(const TPar& par, uint8_t code) { return par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == code; }

// Walks the raw content, in which a zero byte opens a tag of TagSize bytes and anything else opens
// a text run. Text is skipped as a whole run, and the first row end tag gives the row. The loop
// bound keeps a tag from being read past the end of the content. The result is null when there is
// no such tag.
TTableRow* RowOfRowEndPar(const TPar& par) {
  const uint8_t* data = par.Content().Data();
  const int32_t count = par.Content().Count();
  for (int32_t i = 0; i + TagSize <= count;) {
    if (data[i] != 0) {
      i = TextRunEnd(data, i, count);
      continue;
    }
    if (TagKind(data + i) == TagKinds::RowEnd) return TagObject<TTableRow>(TagValue(data + i));
    i += TagSize;
  }
  return nullptr;
}

// A range that ends at offset 0 of a later paragraph takes nothing from that paragraph. From
// paragraph 3 to {7, 0} the result is 6, while an empty range inside paragraph 3 still gives 3.
int32_t LastWrittenPar(const TDocRange& range) {
  return range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1 : range.Finish.Par;
}

// Footnotes and endnotes have separate control words for the same numbering; a format without a
// case goes out as arabic numbers.
TRtfKeyword NoteFormatWord(int32_t format, bool endnote) {
  using K = TRtfKeyword;
  switch (format) {
    case NoteNumberFormat::UpperRoman: return endnote ? K::saftnnruc : K::sftnnruc;
    case NoteNumberFormat::LowerRoman: return endnote ? K::saftnnrlc : K::sftnnrlc;
    case NoteNumberFormat::UpperLetters: return endnote ? K::saftnnauc : K::sftnnauc;
    case NoteNumberFormat::LowerLetters: return endnote ? K::saftnnalc : K::sftnnalc;
    case NoteNumberFormat::Symbols: return endnote ? K::saftnnchi : K::sftnnchi;
    default: return endnote ? K::saftnnar : K::sftnnar;
  }
}

}  // namespace

// Works from any paragraph of a row: it finds the row's first and last paragraphs, takes the
// format from the row end tag, and narrows the cells to those the range covers. Nothing is written
// when no row end is found or the format has no valid cells.
void TRtfWriter::WriteRowDefinition(int32_t parIndex) {
  const int32_t lastPar = FDoc.ParCount() - 1;
  // Going back, the row starts after the previous paragraph that closes a row, or at the table's
  // first paragraph.
  int32_t rowStart = parIndex;
  while (rowStart > 0 && InTable(rowStart - 1) && !EndsWith(FDoc.Par(rowStart - 1), PlainCode::RowEnd)) --rowStart;
  // Going forward, the test is on the current paragraph, so the loop stops on the row end
  // paragraph itself and not after it.
  int32_t rowEnd = parIndex;
  while (rowEnd < lastPar && InTable(rowEnd + 1) && !EndsWith(FDoc.Par(rowEnd), PlainCode::RowEnd)) ++rowEnd;
  TTableRow* row = EndsWith(FDoc.Par(rowEnd), PlainCode::RowEnd) ? RowOfRowEndPar(FDoc.Par(rowEnd)) : nullptr;
  if (!row) return;
  const TRowFormat& format = row->Format;
  const int32_t cellCount = format.ValidCellCount();
  if (cellCount == 0) return;
  // Counts the cell ends before the paragraph, so all paragraphs of one cell give the same index.
  // For the row end paragraph the count can equal cellCount, which is why the results are clamped
  // below.
  const auto cellOf = [&](int32_t par) {
    int32_t cell = 0;
    for (int32_t p = rowStart; p < par; ++p)
      if (EndsWith(FDoc.Par(p), PlainCode::CellEnd)) ++cell;
    return cell;
  };

  const TDocRange& range = FSettings.Range;
  const int32_t rangeLast = LastWrittenPar(range);
  int32_t firstCell = 0;
  int32_t lastCell = cellCount - 1;
  bool whole = true;
  // A row whose paragraph lies outside the written range keeps all its cells and counts as whole.
  if (parIndex >= range.Start.Par && parIndex <= rangeLast) {
    firstCell = std::min(cellOf(parIndex), cellCount - 1);
    if (rangeLast < rowEnd) lastCell = std::min(cellOf(rangeLast), cellCount - 1);
    // The row is whole only if the range begins at or before its first character and ends at or
    // after the end of its last paragraph; starting or stopping inside a cell is enough to make it
    // partial.
    const bool fromRowStart = CompareDocPos(range.Start, TDocPos{rowStart, 0}) <= 0;
    const bool toRowEnd = CompareDocPos(range.Finish, TDocPos{rowEnd, FDoc.Par(rowEnd).Length()}) >= 0;
    whole = fromRowStart && toRowEnd;
  }
  // Closes the gap left by cells cut off on the left. With a left edge of 100 and cells ending at
  // 1100 and 2600, starting at the second cell gives a shift of 1000, so its edge is written as
  // 1600 and it keeps its width of 1500.
  const int32_t shift = firstCell > 0 ? format.Cells[size_t(firstCell - 1)].RightEdge - format.LeftEdge : 0;

  using K = TRtfKeyword;
  WriteRtfKeyword(K::trowd);
  if (format.HeaderRow) WriteRtfKeyword(K::trhdr);
  if (format.KeepTogether) WriteRtfKeyword(K::trkeep);
  if (format.Alignment == 1) WriteRtfKeyword(K::trqc);
  if (format.Alignment == 2) WriteRtfKeyword(K::trqr);
  WriteRtfKeywordNum(K::trgaph, format.MarginLeft);
  WriteRtfKeywordNum(K::trleft, format.LeftEdge);
  if (format.Height != 0) WriteRtfKeywordNum(K::trrh, format.Height);
  if (whole && format.PreferredWidth != 0) {
    Put("\\trftsWidth2\\trwWidth" + std::to_string(format.PreferredWidth));
    // The words went out through Put, which marks a control word as ended, so the flag is set by
    // hand; otherwise text that follows could run into the number.
    FNeedBlank = true;
  }
  if (format.Shading != AutoColor) WriteRtfKeywordNum(K::trcbpat, ColorIndex(format.Shading));
  // Unit 3 means twips. Each padding value needs its unit word, as a reader disregards the padding
  // when the unit is missing.
  WriteRtfKeywordNum(K::trpaddfb, 3);
  WriteRtfKeywordNum(K::trpaddb, format.MarginBottom);
  WriteRtfKeywordNum(K::trpaddfl, 3);
  WriteRtfKeywordNum(K::trpaddl, format.MarginLeft);
  WriteRtfKeywordNum(K::trpaddfr, 3);
  WriteRtfKeywordNum(K::trpaddr, format.MarginRight);
  WriteRtfKeywordNum(K::trpaddft, 3);
  WriteRtfKeywordNum(K::trpaddt, format.MarginTop);

  // In RTF \cellx closes a cell's definition, so all other words of the cell must come before it.
  for (int32_t c = firstCell; c <= lastCell; ++c) {
    const TCellRecord& cell = format.Cells[size_t(c)];
    if (cell.VMergeFirst) {
      WriteRtfKeyword(K::clvmgf);
    } else if (cell.VMerged) {
      WriteRtfKeyword(K::clvmrg);
    }
    if (cell.RelativeWidth) WriteRtfKeyword(K::clrltvwdth);
    const struct {
      TRtfKeyword word;
      int32_t side;
    } borders[] = {{K::clbrdrt, BorderSide::Top},
                   {K::clbrdrl, BorderSide::Left},
                   {K::clbrdrb, BorderSide::Bottom},
                   {K::clbrdrr, BorderSide::Right}};
    for (const auto& border : borders) {
      const TBorderRecord& record = cell.Borders[size_t(border.side)];
      // A border that is not set stays unwritten: any style word would read back as a line.
      if (record.Kind == 0 || record.Kind == UndefValue) continue;
      WriteRtfBorder(border.word, record.Kind, record.Width, record.Color);
    }
    // Each side is written only when it is set: one that is not set would go out as -2147483648
    // and read back as 0; left out, it reads back as not set and takes the row's padding.
    const struct {
      K word, unitWord;
      int32_t value;
    } margins[] = {{K::clpadl, K::clpadfl, cell.MarginLeft},
                   {K::clpadt, K::clpadft, cell.MarginTop},
                   {K::clpadb, K::clpadfb, cell.MarginBottom},
                   {K::clpadr, K::clpadfr, cell.MarginRight}};
    for (const auto& margin : margins) {
      if (margin.value == UndefValue) continue;
      WriteRtfKeywordNum(margin.word, margin.value);
      WriteRtfKeywordNum(margin.unitWord, 3);
    }
    if (cell.VAlign == 1) WriteRtfKeyword(K::clvertalc);
    if (cell.VAlign == 2) WriteRtfKeyword(K::clvertalb);
    if (cell.Shading != AutoColor) WriteRtfKeywordNum(K::clcbpat, ColorIndex(cell.Shading));
    // The subtraction is done in 64 bits so that it cannot overflow.
    WriteRtfKeywordNum(K::cellx, int64_t(cell.RightEdge) - shift);
  }
}

// The side's word must come first, because the style, width and colour after it apply to the side
// named last. A border of style brdrnone ends there, without width or colour.
void TRtfWriter::WriteRtfBorder(TRtfKeyword word, int32_t kind, int32_t width, int32_t color) {
  WriteRtfKeyword(word);
  const TRtfKeyword style = BorderStyleWord(kind);
  WriteRtfKeyword(style);
  if (style == TRtfKeyword::brdrnone) return;
  WriteRtfKeywordNum(TRtfKeyword::brdrw, width);
  if (color != AutoColor) WriteRtfKeywordNum(TRtfKeyword::brdrcf, ColorIndex(color));
}

// Also true when no first section is known, so a false result guarantees that FFirstSection can be
// dereferenced.
bool TRtfWriter::IsFirstSectionWritten(const TSection& section) const {
  return !FFirstSection || section.Index() <= FFirstSection->Index();
}

bool TRtfWriter::RangeReachesEndOf(const TSection& section) const {
  return RangeReachesSectionEnd(section, FSettings.Range);
}

// The first section written sets the page for the whole document with document words; later
// sections use section words and state only what departs from it.
void TRtfWriter::WriteRtfSection(TSection& section) {
  using K = TRtfKeyword;
  const bool first = IsFirstSectionWritten(section);
  TPageParams base{};
  // Later sections are compared with the first one, whose sizes the reader already holds as
  // document defaults. If both are 12240 wide nothing is written; a later width of 15840 gives
  // \pgwsxn15840.
  if (!first) base = FFirstSection->PageParams;
  const TPageParams& page = section.PageParams;
  const struct {
    int32_t value, baseValue;
    TRtfKeyword documentWord, sectionWord;
  } sizes[] = {{page.PageWidth, base.PageWidth, K::paperw, K::pgwsxn},
               {page.PageHeight, base.PageHeight, K::paperh, K::pghsxn},
               {page.LeftMargin, base.LeftMargin, K::margl, K::marglsxn},
               {page.RightMargin, base.RightMargin, K::margr, K::margrsxn},
               {page.TopMargin, base.TopMargin, K::margt, K::margtsxn},
               {page.BottomMargin, base.BottomMargin, K::margb, K::margbsxn}};
  for (const auto& size : sizes)
    if (size.value != size.baseValue) WriteRtfKeywordNum(first ? size.documentWord : size.sectionWord, size.value);
  if (page.Orientation == 1) WriteRtfKeyword(K::lndscpsxn);
  // Mirrored margins and facing pages are document-wide words in RTF, so only the first section's
  // flags are written.
  if (first && page.MirrorMargins) WriteRtfKeyword(K::margmirror);
  // 720 twips is RTF's own default distance and can be left out.
  if (page.HeaderDistance != 720) WriteRtfKeywordNum(K::headery, page.HeaderDistance);
  if (page.FooterDistance != 720) WriteRtfKeywordNum(K::footery, page.FooterDistance);
  if (first && page.DifferentOddEven) WriteRtfKeyword(K::facingp);
  if (page.DifferentFirstPage) WriteRtfKeyword(K::titlepg);
  // Where endnotes land is the section's own flag, which layout follows and \endnhere clears
  // when read back; the endnote position option travels apart (\aendnotes, \aenddoc).
  if (!page.SuppressEndnotes) WriteRtfKeyword(K::endnhere);

  // The order must match the values of PageNumberFormat, which index this array: 3 gives
  // lower-case roman. Values from 5 up fall back to decimal.
  const TRtfKeyword pageNumberWords[] = {K::pgndec, K::pgnlcltr, K::pgnucltr, K::pgnlcrm, K::pgnucrm};
  WriteRtfKeyword(section.PageNumberFormat < 5 ? pageNumberWords[section.PageNumberFormat] : K::pgndec);
  // A start of -1 stands for numbering that continues from the previous section.
  if (section.PageNumberStart == -1) {
    WriteRtfKeyword(K::pgncont);
  } else {
    WriteRtfKeyword(K::pgnrestart);
    WriteRtfKeywordNum(K::pgnstarts, section.PageNumberStart);
  }

  const TColumnSettings& columns = section.Format;
  if (columns.ColumnCount > 1) {
    WriteRtfKeywordNum(K::cols, columns.ColumnCount);
    if (columns.Spacing != 720) WriteRtfKeywordNum(K::colsx, columns.Spacing);
    if (!columns.EqualWidth) {
      // The limit keeps the index within the stored columns, while \cols above still carries the
      // full count.
      const int32_t count = std::min(columns.ColumnCount, MaxColumns);
      for (int32_t c = 0; c < count; ++c) {
        // \colno counts from 1 and selects the column that the next width and spacing belong to.
        // The last column gets no spacing, so three columns write \colsr twice.
        WriteRtfKeywordNum(K::colno, c + 1);
        WriteRtfKeywordNum(K::colw, columns.Columns[size_t(c)].Width);
        if (c + 1 < count) WriteRtfKeywordNum(K::colsr, columns.Columns[size_t(c)].Spacing);
      }
    }
    if (columns.LineBetween) WriteRtfKeyword(K::linebetcol);
  }

  // A section that the range leaves before its end goes out without its headers and footers.
  if (RangeReachesEndOf(section)) {
    const struct {
      int32_t left, right, firstPage;
      TRtfKeyword single, rightWord, leftWord, firstWord;
    } kinds[] = {{HeaderFooterSlot::EvenHeader, HeaderFooterSlot::OddHeader, HeaderFooterSlot::FirstHeader, K::header,
                  K::headerr, K::headerl, K::headerf},
                 {HeaderFooterSlot::EvenFooter, HeaderFooterSlot::OddFooter, HeaderFooterSlot::FirstFooter, K::footer,
                  K::footerr, K::footerl, K::footerf}};
    for (const auto& kind : kinds) {
      const TField* left = section.HeaderFooter[size_t(kind.left)];
      const TField* right = section.HeaderFooter[size_t(kind.right)];
      // Without a left-page story, or with an empty one in the first section, the right-page story
      // goes out under the single word that serves both sides. Later sections write both, even if
      // the left one is empty.
      if (!left || (first && IsSingleEmptyParagraph(FDoc, left->Range))) {
        WriteRtfStory(right, kind.single, first);
      } else {
        WriteRtfStory(right, kind.rightWord, first);
        WriteRtfStory(left, kind.leftWord, first);
      }
      WriteRtfStory(section.HeaderFooter[size_t(kind.firstPage)], kind.firstWord, first);
    }
  }

  const TNoteOptions& footnotes = section.Footnotes;
  if (footnotes.Position == NotePosition::BottomOfPage) WriteRtfKeyword(K::sftnbj);
  if (footnotes.Position == NotePosition::BeneathText) WriteRtfKeyword(K::sftntj);
  WriteRtfKeywordNum(K::sftnstart, footnotes.StartNumber);
  WriteRtfKeyword(footnotes.Restart == NoteRestart::Continuous    ? K::sftnrstcont
                  : footnotes.Restart == NoteRestart::EachSection ? K::sftnrestart
                                                                  : K::sftnrstpg);
  WriteRtfKeyword(NoteFormatWord(footnotes.NumberFormat, false));
  const TNoteOptions& endnotes = section.Endnotes;
  WriteRtfKeywordNum(K::saftnstart, endnotes.StartNumber);
  // Anything other than a restart in each section is written as continuous, as RTF has no restart
  // of endnotes by page.
  WriteRtfKeyword(endnotes.Restart == NoteRestart::EachSection ? K::saftnrestart : K::saftnrstcont);
  WriteRtfKeyword(NoteFormatWord(endnotes.NumberFormat, true));

  const int32_t rangeLast = LastWrittenPar(FSettings.Range);
  // The mark is written only if the range includes the section's end. With a last paragraph of 6,
  // a finish of {7, 0} qualifies because 7 lies past the last written paragraph, but a finish of
  // {6, 3} does not if that paragraph is 10 long.
  if (section.LastPar() < rangeLast ||
      (section.LastPar() == rangeLast && (FSettings.Range.Finish.Par > rangeLast ||
                                          FSettings.Range.Finish.Offset >= FDoc.Par(rangeLast).Length())))
    WriteRtfKeyword(K::sectfullsaved);
}

// Other kinds write no word, which leaves the reader at RTF's default, a break to a new page.
void TRtfWriter::WriteRtfBreakKind(const TSection& section) {
  switch (section.Format.SectionBreakKind) {
    case 0: WriteRtfKeyword(TRtfKeyword::sbknone); break;
    case 2: WriteRtfKeyword(TRtfKeyword::sbkeven); break;
    case 3: WriteRtfKeyword(TRtfKeyword::sbkodd); break;
    default: break;
  }
}

}  // namespace tessarin
