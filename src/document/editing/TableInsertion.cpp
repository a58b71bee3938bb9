// Inserting tables, converting text to a table and a table to text, and fitting a typed table
// to the table above it.
#include "document/editing/TableEditing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "document/editing/EditPrimitives.h"
#include "document/editing/Sections.h"
#include "document/editing/TableEditingSupport.h"
#include "document/editing/TableQueries.h"
#include "document/layout/SelectionQueries.h"
#include "document/model/ContentTags.h"
#include "document/model/DefaultTableFormats.h"
#include "document/model/IEditingServices.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TOperationType.h"
#include "document/model/TParFormatSubOperations.h"
#include "document/model/TRowSubOperations.h"
#include "document/model/TTextSubOperations.h"
#include "foundation/TOptions.h"
#include "foundation/TTabManager.h"

namespace tessarin {

using namespace tableedit;

namespace {

// A new row's format and cell formats when no template row applies.
TRowFormat DefaultRowFormat(int32_t columns) {
  TRowFormat format{};
  format.PreferredWidth = 5000;
  format.MarginLeft = 108;
  format.MarginRight = 108;
  // A column count below 1 still gives one cell and one above MaxTableCells gives the maximum, so
  // the loop below stays inside the cell array.
  format.CellCount = std::clamp(columns, 1, MaxTableCells);
  for (int32_t c = 0; c < format.CellCount; ++c) {
    TCellRecord& cell = format.Cells[size_t(c)];
    // The edges stay undefined, and TemplateRow doesn't fill them in either. Real edges come only
    // from a caller's rowFormats or from a neighbouring row through SpreadCopy.
    cell.RightEdge = UndefValue;
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    for (TBorderRecord& border : cell.Borders) border = {10, SingleBorder, AutoColor, {}};
  }
  return format;
}

// Maps a row or cell of the new table to one of the template: first to first, last to last, and
// those between to their own index, held below the template's last. With count 5 and size 3 the
// indexes 0 to 4 give 0, 1, 1, 1, 2. With size 2 the middle ones fall back to 0, and with size 0
// the answer is 0, so callers must check for an empty template themselves.
int32_t TemplateIndex(int32_t index, int32_t count, int32_t size) {
  if (index == 0 || size <= 1) return 0;
  if (index == count - 1) return size - 1;
  return std::max(0, std::min(index, size - 2));
}

// Builds the format of row r of a new table of `columns` cells from the template rows (or the
// defaults), and the formats of its cell paragraphs.
struct TTemplate {
  // Empty Rows means there is no template, and TemplateRow then answers the defaults. Buffer is
  // filled by the same load as Rows and is kept beside them for as long as they are in use.
  std::vector<TRowFormat> Rows;
  std::vector<TDefaultCellFormat> Buffer;
};

// Starts from the defaults and lays the template over them in three layers: alignment, left edge
// and preferred width from the template's first row, so that the whole table agrees on them;
// height, margins and row flags from the chosen row; cell values from the cell TemplateIndex
// picks. cells is refilled to match the row's cell count.
TRowFormat TemplateRow(const TTemplate& tmpl, int32_t templateRow, int32_t columns, const TParFormat& parAt,
                       const TCharFormat& charAt, std::vector<TNewCell>& cells) {
  TRowFormat format = DefaultRowFormat(columns);
  cells.assign(size_t(format.CellCount), TNewCell{charAt, CellParFormat(parAt)});
  if (tmpl.Rows.empty()) return format;
  const TRowFormat& first = tmpl.Rows.front();
  const TRowFormat& own = tmpl.Rows[size_t(std::clamp(templateRow, 0, int32_t(tmpl.Rows.size()) - 1))];
  format.Alignment = first.Alignment;
  format.LeftEdge = first.LeftEdge;
  format.PreferredWidth = first.PreferredWidth;
  format.KeepTogether = own.KeepTogether;
  format.HeaderRow = own.HeaderRow;
  format.Height = own.Height;
  format.MarginLeft = own.MarginLeft;
  format.MarginTop = own.MarginTop;
  format.MarginRight = own.MarginRight;
  format.MarginBottom = own.MarginBottom;
  const int32_t templateCells = own.ValidCellCount();
  // A template row without usable cells still passes on its row values; the cells keep the
  // defaults set above.
  if (templateCells == 0) return format;
  for (int32_t c = 0; c < format.CellCount; ++c) {
    const TCellRecord& source = own.Cells[size_t(TemplateIndex(c, format.CellCount, templateCells))];
    TCellRecord& cell = format.Cells[size_t(c)];
    cell.MarginTop = source.MarginTop;
    cell.MarginLeft = source.MarginLeft;
    cell.MarginRight = source.MarginRight;
    cell.MarginBottom = source.MarginBottom;
    cell.VAlign = source.VAlign;
    cell.Borders = source.Borders;
    cell.Shading = source.Shading;
    if (source.DefaultParFormat) {
      TParFormat par = *source.DefaultParFormat;
      // These values come from the paragraph at the insertion point instead of the template, so
      // the new cells keep its style and outline level while the template decides the rest.
      // CellParFormat has to run again because par replaces the format assigned at the top.
      for (int32_t k : {int32_t(ParValue::PageBreakBefore), int32_t(ParValue::Style), int32_t(ParValue::OutlineLevel),
                        int32_t(ParValue::AutoList), int32_t(ParValue::ListLevel)})
        par[k] = parAt[k];
      cells[size_t(c)].ParFormat = CellParFormat(par);
    }
    if (source.DefaultCharFormat) {
      TCharFormat chars = *source.DefaultCharFormat;
      // Font, size, character style and language follow the text at the insertion point; the other
      // character values are the template's.
      for (int32_t k : {int32_t(CharValue::Font), int32_t(CharValue::Size), int32_t(CharValue::CharStyle),
                        int32_t(CharValue::Language)})
        chars[k] = charAt[k];
      cells[size_t(c)].CharFormat = chars;
    }
  }
  return format;
}

TTemplate LoadTableTemplate() {
  TTemplate tmpl;
  try {
    tmpl.Rows = LoadDefaultTableFormats(&tmpl.Buffer);
  } catch (const std::exception&) {
    // An unreadable template leaves the defaults.
    tmpl.Rows.clear();
  }
  return tmpl;
}

}  // namespace

// Works in two stages. First the position is settled, splitting paragraphs where needed, then all
// rows are built in memory and go in with a single insertion. The formats at the position are read
// between the two, since the splits can move it to another paragraph.
void InsertTable(TDoc& doc, int32_t rows, int32_t columns, bool noSeparatingPar,
                 const std::vector<TRowFormat>* rowFormats) {
  if (doc.ParCount() == 0 || rows <= 0 || columns <= 0) return;
  columns = std::min(columns, MaxTableCells);
  TDocPos pos = doc.Caret();
  // The selected text is not replaced; the table goes in behind it.
  if (HasSelection(doc)) pos = doc.Selection().LastRange().Finish;
  pos.Par = std::clamp(pos.Par, 0, doc.ParCount() - 1);
  // The story is the insertion point's own: moved behind a story's last paragraph it would
  // otherwise name the next story.
  const int32_t story = doc.StoryOfPar(pos.Par);
  // At the end of a paragraph with text the table goes before the next paragraph, so no empty one
  // is split off. For five characters and the mark, the length is 6 and offset 5 already counts as
  // the end. An empty paragraph has offset 0 and stays, with the table going in before it. The new
  // position may lie behind the story, which is handled below.
  if (pos.Offset > 0 && pos.Offset >= ParLength(doc, pos.Par) - 1) pos = TDocPos{pos.Par + 1, 0, 0, 0};
  const int32_t storyFirst = doc.StoryFirstPar(story);
  // The table is never glued to text or to a table before it.
  if (pos.Par <= doc.StoryLastPar(story) &&
      (pos.Offset > 0 ||
       (!noSeparatingPar && pos.Par > storyFirst && IsTablePar(doc, pos.Par - 1) && !IsTablePar(doc, pos.Par)))) {
    // In the middle of text this splits the paragraph. At the start of a paragraph directly behind
    // a table it makes an empty paragraph that keeps the two tables apart; noSeparatingPar turns
    // off just this second case.
    InsertParMark(doc, pos);
    pos = TDocPos{pos.Par + 1, 0, 0, 0};
  }
  // Nor the story's last paragraph.
  const int32_t storyLast = doc.StoryLastPar(story);
  // The last paragraph is looked up again because the split above may have added one. The mark put
  // at its end creates an empty paragraph, which stays behind the table as the story's new last
  // one.
  if (pos.Par > storyLast) {
    InsertParMark(doc, TDocPos{storyLast, std::max(ParLength(doc, storyLast) - 1, 0), 0, 0});
    pos = TDocPos{storyLast + 1, 0, 0, 0};
  }

  const TParFormat parAt = doc.Par(pos.Par).Format();
  const TCharFormat charAt = CharFormatAtOffset(doc.Par(pos.Par), pos.Offset);
  // With rowFormats given the template isn't read at all; if that list is empty, the rows get the
  // defaults.
  const TTemplate tmpl = rowFormats ? TTemplate{} : LoadTableTemplate();
  TMemory content;
  std::vector<std::unique_ptr<TTagObject>> adopted;
  int32_t parBreaks = 0;
  for (int32_t r = 0; r < rows; ++r) {
    std::vector<TNewCell> cells;
    TRowFormat format = TemplateRow(tmpl, TemplateIndex(r, rows, int32_t(tmpl.Rows.size())), columns, parAt, charAt, cells);
    if (rowFormats && !rowFormats->empty()) {
      // Rows beyond the end of the list repeat its last format. The number of cells then comes
      // from that format and not from columns, so cells has to be resized with it.
      format = (*rowFormats)[size_t(std::min<size_t>(size_t(r), rowFormats->size() - 1))];
      cells.assign(size_t(format.ValidCellCount()), TNewCell{charAt, CellParFormat(parAt)});
    }
    ClearMergeFlags(format);
    for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
      // The new rows keep no link to the template's cell formats; TemplateRow has already copied
      // their values into cells.
      format.Cells[size_t(c)].DefaultParFormat = nullptr;
      format.Cells[size_t(c)].DefaultCharFormat = nullptr;
    }
    // The paragraph counts are summed because the insertion has to be told how many paragraphs the
    // content holds. The row objects gather in adopted, which hands them over together with the
    // content that refers to them.
    parBreaks += AppendRowContent(content, format, cells, {charAt, RowEndParFormat()}, adopted);
  }
  InsertRowsContent(doc, pos, content, parBreaks, std::move(adopted));
  // The rows went in before the paragraph at pos, so pos now names the first cell of the new
  // table.
  PlaceCaret(doc, pos);
}

namespace {

// A hyphen as separator also matches the non-breaking hyphen and the em and en dashes; any other
// separator matches its own byte alone.
bool MatchesSeparator(uint8_t code, int32_t separator) {
  if (separator == '-' && (code == PlainCode::NonBreakingHyphen || code == PlainCode::EmDash || code == PlainCode::EnDash))
    return true;
  return code == separator;
}

// The row format a converted row copies: the last row of a table directly above, else the
// first row of a table directly below; nullptr when neither stands there.
const TTableRow* NeighbourRow(TDoc& doc, int32_t first, int32_t last) {
  // Both looks stop at the story's bounds, so a table in an adjoining story is not copied. A
  // damaged row above, without a row object, lets the search go on below.
  const int32_t story = doc.StoryOfPar(first);
  if (first > doc.StoryFirstPar(story) && IsTablePar(doc, first - 1)) {
    if (const TTableRow* row = GetTableRow(doc, first - 1)) return row;
  }
  if (last + 1 <= doc.StoryLastPar(story) && IsTablePar(doc, last + 1)) {
    const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, last + 1);
    if (!rows.empty() && rows.front().Row) return rows.front().Row;
  }
  return nullptr;
}

// Keeps the source row's left edge and total width and divides that width evenly. With left edge
// -108, width 9000 and 4 columns the right edges are 2142, 4392, 6642 and 8892. Multiplying before
// dividing keeps the last edge exactly where it was, and the 64-bit product can't overflow.
TRowFormat SpreadCopy(const TRowFormat& source, int32_t columns) {
  TRowFormat format = source;
  const int32_t count = format.ValidCellCount();
  ClearMergeFlags(format);
  if (count == 0) return DefaultRowFormat(columns);
  const int32_t left = format.LeftEdge;
  const int32_t width = format.Cells[size_t(count - 1)].RightEdge - left;
  // Extra columns take the look of the source's last cell; with fewer columns the surplus cells
  // drop out through CellCount.
  for (int32_t c = count; c < columns; ++c) format.Cells.CopyElement(size_t(c), size_t(count - 1));
  format.CellCount = columns;
  for (int32_t c = 0; c < columns; ++c)
    format.Cells[size_t(c)].RightEdge = left + int32_t(int64_t(width) * (c + 1) / columns);
  return format;
}

}  // namespace

// Brings the range to whole paragraphs, removes what a table can't hold, then converts from top to
// bottom, one row at a time. Paragraph ends become cell ends in place, and missing cells and the
// row end are inserted behind them, so the text itself stays where it is and keeps its character
// formats.
void ConvertTextToTable(TDoc& doc, int32_t columns, int32_t rows, int32_t separator) {
  if (doc.ParCount() == 0 || columns <= 0) return;
  columns = std::min(columns, MaxTableCells);
  TDocRange range = doc.Selection().GetRange(0);
  if (!HasSelection(doc)) {
    MakeDocRange(doc.Caret().Par, 0, doc.Caret().Par, ParLength(doc, doc.Caret().Par), range);
  }
  if (IsTablePar(doc, range.Start.Par) || IsTablePar(doc, range.Finish.Par)) return;
  // Whole paragraphs first..last.
  if (range.Start.Offset > 0) {
    InsertParMark(doc, range.Start);
    // The split moves the rest of the text to the next paragraph. A finish in the same paragraph
    // therefore loses the start's offset: a selection from 2 to 5 becomes 0 to 3 one paragraph
    // further on. A finish in a later paragraph only moves down by one.
    if (range.Finish.Par == range.Start.Par) range.Finish.Offset -= range.Start.Offset;
    range.Finish.Par += 1;
    range.Start = TDocPos{range.Start.Par + 1, 0, 0, 0};
  }
  int32_t first = range.Start.Par;
  int32_t last = range.Finish.Par;
  // A selection that ends at the very start of a later paragraph doesn't include that paragraph.
  // One that ends inside a paragraph splits it, so the text behind the selection stays outside the
  // table.
  if (range.Finish.Offset == 0 && last > first) {
    --last;
  } else if (range.Finish.Offset > 0 && range.Finish.Offset < ParLength(doc, last) - 1) {
    InsertParMark(doc, range.Finish);
  }
  const int32_t story = doc.StoryOfPar(first);
  // The table must not take the story's last paragraph, so an empty one is added behind it. The
  // row insertions below also rely on a paragraph following the text.
  if (last == doc.StoryLastPar(story)) InsertParMark(doc, TDocPos{last, std::max(ParLength(doc, last) - 1, 0), 0, 0});

  // A table cannot hold a section break: the two sections around each break become one,
  // with the settings of the section the range starts in. Each merge leaves the paragraph
  // count as it was.
  for (int32_t p = last; p >= first; --p) {
    if (doc.Par(p).GetSectionBreak() == 0 || p + 1 >= doc.ParCount()) continue;
    // The sections are brought up to date before each lookup, because a merge in an earlier pass
    // has changed them.
    doc.UpdateSections();
    TSection& before = doc.SectionOfPar(p);
    TSection& after = doc.SectionOfPar(p + 1);
    if (&before != &after) MergeSections(doc, after, before);
  }

  // Page and column breaks become line breaks.
  for (int32_t p = first; p <= last; ++p) {
    const TMemory& plain = doc.Par(p).Plain();
    for (int32_t i = 0; i < plain.Count(); ++i) {
      const uint8_t code = plain.Data()[i];
      if (code != PlainCode::PageBreak && code != PlainCode::ColumnBreak) continue;
      // One byte replaces another, so the paragraph's length and the offsets still to be visited
      // stay valid. The step is executed first and then added to the running operation, which lets
      // undo take it back.
      auto op = std::make_unique<TFastReplaceTextOperation2>(doc, p, i, PlainCode::LineBreak);
      op->Execute();
      doc.AddSubOperation(std::move(op));
    }
  }

  // The neighbour has to be found before the first row is inserted, while the paragraphs around
  // first..last are still those of the original text.
  const TTableRow* neighbour = NeighbourRow(doc, first, last);
  const TTemplate tmpl = neighbour ? TTemplate{} : LoadTableTemplate();
  const TParFormat parAt = doc.Par(first).Format();
  const TCharFormat charAt = CharFormatAtOffset(doc.Par(first), 0);
  int32_t p = first;
  int32_t end = last;
  // Overwrites the paragraph's end mark with a cell end; the number of paragraphs doesn't change.
  const auto toCellEnd = [&](int32_t par) {
    auto op = std::make_unique<TFastReplaceTextOperation2>(doc, par, std::max(ParLength(doc, par) - 1, 0),
                                                           PlainCode::CellEnd);
    op->Execute();
    doc.AddSubOperation(std::move(op));
  };
  // Until its row end is in place a row is just loose cell paragraphs, so normalisation must stay
  // off while the rows are being built.
  TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
  // p is the first paragraph not yet converted and end the last one to convert; both move as
  // paragraphs are added. When rows limits the loop, the text left over stays ordinary paragraphs
  // behind the table.
  for (int32_t r = 0; (rows <= 0 || r < rows) && p <= end; ++r) {
    int32_t pieces = 0;
    if (separator == CellSeparator::ParagraphMarks) {
      // Seven paragraphs in three columns give rows of 3, 3 and 1 pieces; the last row is filled
      // up with two empty cells further down.
      pieces = std::min(columns, end - p + 1);
    } else {
      // Separators from the start of the paragraph, at most one fewer than the columns.
      std::vector<int32_t> found;
      const TMemory& plain = doc.Par(p).Plain();
      // The end mark is not searched. Separators beyond columns - 1 stay as text in the last cell:
      // "a,b,c,d" in three columns becomes "a", "b" and "c,d".
      for (int32_t i = 0; i + 1 < plain.Count() && int32_t(found.size()) < columns - 1; ++i)
        if (MatchesSeparator(plain.Data()[i], separator)) found.push_back(i);
      const TParFormat format = doc.Par(p).Format();
      // Goes from the last separator to the first, so the offsets still waiting in found remain
      // right. Each pass replaces the separator with a cell end and a paragraph break, leaving the
      // front part in paragraph p and pushing the rest down.
      for (size_t k = found.size(); k-- > 0;) {
        TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
        DeleteRange(doc, TDocPos{p, found[k], 0, 0}, TDocPos{p, found[k] + 1, 0, 0}, DeleteFlag::NoFormatCarry, nullptr);
        TMemory content;
        AppendTag(content, TagKinds::CellEnd, 0);
        AppendFragmentSeparator(content, &format);
        InsertTableFragment(doc, content, TDocPos{p, found[k], 0, 0}, InsertFlag::EndsWithAttributes, 1, {});
      }
      pieces = int32_t(found.size()) + 1;
      end += pieces - 1;
      // Tabs beyond the last column can leave the last piece starting with tabs, which are
      // removed. "a", three tabs and "b" in two columns first give "a" and two tabs with "b", then
      // "a" and "b". The piece's end mark is never counted.
      if (separator == CellSeparator::Tab && pieces > 1) {
        const int32_t lastPiece = p + pieces - 1;
        int32_t tabs = 0;
        while (tabs + 1 < ParLength(doc, lastPiece) && doc.Par(lastPiece).Plain().Data()[tabs] == PlainCode::Tab) ++tabs;
        if (tabs > 0) DeleteRange(doc, TDocPos{lastPiece, 0, 0, 0}, TDocPos{lastPiece, tabs, 0, 0}, 0, nullptr);
      }
    }
    const int32_t lastPiece = p + pieces - 1;
    // Pieces cut at a separator already end in a cell end; whole paragraphs still carry their
    // paragraph mark. The last piece carries one in both cases.
    for (int32_t q = p; q < lastPiece; ++q)
      if (ParEndCode(doc, q) != PlainCode::CellEnd) toCellEnd(q);
    toCellEnd(lastPiece);

    std::vector<TNewCell> cells;
    TRowFormat format;
    if (neighbour) {
      format = SpreadCopy(neighbour->Format, columns);
    } else {
      // The template's last row is used for the last of a requested number of rows. When the text
      // decides the number, the end isn't known in advance, so later rows keep the template's
      // middle row, or row 0 if it has fewer than three.
      const int32_t templateRow =
          r == 0 ? 0 : (rows > 0 && r == rows - 1 ? int32_t(tmpl.Rows.size()) - 1
                                                  : std::max(0, std::min(r, int32_t(tmpl.Rows.size()) - 2)));
      format = TemplateRow(tmpl, templateRow, columns, parAt, charAt, cells);
      for (int32_t c = 0; c < format.ValidCellCount(); ++c) {
        format.Cells[size_t(c)].DefaultParFormat = nullptr;
        format.Cells[size_t(c)].DefaultCharFormat = nullptr;
      }
    }
    // The missing cells and the row end go behind the last piece.
    const TPar& lastPar = doc.Par(lastPiece);
    // Cells without text take the formats found at the end of the row's last piece.
    const TNewCell missing{CharFormatAtOffset(lastPar, std::max(lastPar.Length() - 1, 0)), CellParFormat(lastPar.Format())};
    TMemory content;
    std::vector<std::unique_ptr<TTagObject>> adopted;
    for (int32_t c = pieces; c < columns; ++c) {
      AppendCharFormat(content, missing.CharFormat);
      AppendTag(content, TagKinds::CellEnd, 0);
      AppendFragmentSeparator(content, &missing.ParFormat);
    }
    auto row = std::make_unique<TTableRow>();
    row->Format = format;
    AppendCharFormat(content, missing.CharFormat);
    // The row end refers to the row object by its tag, so the object must exist before the content
    // is written and is handed over with it in adopted.
    AppendTag(content, TagKinds::RowEnd, row->TagRef());
    const TParFormat rowEnd = RowEndParFormat();
    AppendFragmentSeparator(content, &rowEnd);
    adopted.push_back(std::move(row));
    const int32_t added = std::max(columns - pieces, 0) + 1;
    InsertRowsContent(doc, TDocPos{lastPiece + 1, 0, 0, 0}, content, added, std::move(adopted));
    FormatAsCellPars(doc, p, lastPiece, true);
    end += added;
    // Steps over the new cells and the row end. Four paragraphs 10 to 13 in three columns: the
    // first row adds one paragraph, so end becomes 14 and p 14; the second has one piece and adds
    // three, so end becomes 17 and p 18, and the loop stops.
    p = lastPiece + added + 1;
  }
  TDocRange table;
  MakeDocRange(first, 0, p - 1, ParLength(doc, p - 1), table);
  PlaceCaret(doc, table.Start);
  // The selection is set twice: in the post actions, for the update that follows the operation,
  // and in the document at once.
  doc.CurrentPostActions().Selection->SetRange(table.Start.Par, 0, table.Finish.Par, table.Finish.Offset);
  doc.Selection().SetRange(table.Start.Par, 0, table.Finish.Par, table.Finish.Offset);
}

void ConvertTableToText(TDoc& doc) { ConvertTableToText(doc, Options().Internal.TableToText_CellSep); }

void ConvertTableToText(TDoc& doc, int32_t separator) {
  // Bytes below 32 are no text in a paragraph stream: apart from the tab, such separators end
  // paragraphs instead.
  if (separator < 32 && separator != CellSeparator::Tab) separator = CellSeparator::ParagraphMarks;
  // The separator is written as a single byte, so a larger code can't be stored.
  if (separator > 255) separator = CellSeparator::ParagraphMarks;
  const int32_t par = SelectionStartPar(doc);
  if (par >= doc.ParCount() || !IsTablePar(doc, par)) return;
  std::vector<TRowParSpan> rows = GetTableRowSpans(doc, par);
  if (rows.empty()) return;
  std::vector<int32_t> chosen;
  // Only a selection of whole rows limits the conversion; a caret or any other selection converts
  // the whole table.
  if (HasSelection(doc) && GetTableSelectionKind(doc) == TableSelectionKind::WholeRows) {
    chosen = SelectedRowIndexes(doc, rows);
  } else {
    for (int32_t r = 0; r < int32_t(rows.size()); ++r) chosen.push_back(r);
  }
  if (chosen.empty()) return;
  const int32_t first = rows[size_t(chosen.front())].First;
  int32_t removed = 0;
  {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    TPushedState freeMarks(doc.State(), TableState::FreeCellMarkDelete);
    TPushedState noInput(doc.State(), PrimitiveState::NoInputNormalization);
    // Works from the bottom row up, so the spans collected in rows stay valid for the rows above
    // although paragraphs disappear below them.
    for (size_t i = chosen.size(); i-- > 0;) {
      const TRowParSpan& row = rows[size_t(chosen[i])];
      const std::vector<int32_t> cells = GetRowCellPars(doc, row);
      // With tabs between the cells, stops at the old cell edges keep the columns.
      int32_t tabTable = UndefValue;
      if (separator == CellSeparator::Tab && row.Row && TabManagerExists()) {
        TTabTable stops;
        for (int32_t c = 0; c < row.Row->Format.ValidCellCount(); ++c) {
          const int32_t x = row.Row->Format.Cells[size_t(c)].RightEdge;
          // Edges outside the range a tab stop can have are left out.
          if (x >= MinTabPosition && x < NoNextTab) stops.AddTab(PackTabStop(x, int32_t(TTabKind::Left), 0));
        }
        stops.Sort();
        tabTable = TabManager().GetTableIndex(stops);
      }
      FormatAsCellPars(doc, row.First, row.Last - 1, false, tabTable);
      // The row end goes after the tab stops have been read, since it carries the row object that
      // holds the cell edges.
      DeleteRange(doc, TDocPos{row.Last, 0, 0, 0}, TDocPos{row.Last, ParLength(doc, row.Last), 0, 0},
                  DeleteFlag::NoFormatCarry, nullptr);
      ++removed;
      for (size_t c = cells.size(); c-- > 0;) {
        // A cell can hold several paragraphs; its last one stands just before the next cell or the
        // row end. With cells starting at 10 and 12 and the row end at 13, these are 11 and 12.
        // Going from right to left keeps the starts of the cells still to come valid.
        const int32_t lastOfCell = (c + 1 < cells.size() ? cells[c + 1] : row.Last) - 1;
        const int32_t offset = std::max(ParLength(doc, lastOfCell) - 1, 0);
        // The row's last cell ends a paragraph of the result whatever the separator is, so its
        // mark is exchanged and no paragraph is lost. Joining it would pull in the text behind the
        // row.
        if (c + 1 == cells.size() || separator == CellSeparator::ParagraphMarks) {
          auto op = std::make_unique<TFastReplaceTextOperation2>(doc, lastOfCell, offset, PlainCode::ParEnd);
          op->Execute();
          doc.AddSubOperation(std::move(op));
          continue;
        }
        // The mark joins the two cells' paragraphs and the separator stands in its place.
        DeleteRange(doc, TDocPos{lastOfCell, offset, 0, 0}, TDocPos{lastOfCell + 1, 0, 0, 0}, DeleteFlag::NoFormatCarry,
                    nullptr);
        TMemory text;
        if (separator == CellSeparator::Tab) {
          AppendTag(text, TagKinds::SpecialChar, PlainCode::Tab);
        } else {
          text.AppendByte(uint8_t(separator));
        }
        InsertFragment(doc, text, TDocPos{lastOfCell, offset, 0, 0}, InsertFlag::EndsWithAttributes,
                       doc.StoryOfPar(lastOfCell), 0);
        ++removed;
      }
    }
  }
  // removed counts the deleted row ends and the joined cells. Two rows of three one-paragraph
  // cells in paragraphs 10 to 17, joined with tabs, lose 2 + 4 paragraphs, so the text ends at 17
  // - 6 = 11.
  const int32_t lastPar = std::min(rows[size_t(chosen.back())].Last - removed, doc.ParCount() - 1);
  // Rows left below and above the text are now tables of their own. They are normalised here
  // because the block that held normalisation off has ended.
  if (lastPar + 1 < doc.ParCount() && IsTablePar(doc, lastPar + 1)) NormalizeTable(doc, lastPar + 1);
  if (first > 0 && IsTablePar(doc, first - 1)) NormalizeTable(doc, first - 1);
  PlaceCaret(doc, TDocPos{first, 0, 0, 0});
  doc.CurrentPostActions().Selection->SetRange(first, 0, lastPar, ParLength(doc, lastPar));
  doc.Selection().SetRange(first, 0, lastPar, ParLength(doc, lastPar));
}


void AlignTableToTableAbove(TDoc& doc, int32_t firstPar) {
  if (firstPar <= 0 || firstPar >= doc.ParCount() || !IsTablePar(doc, firstPar) || !IsRowEndPar(doc, firstPar - 1))
    return;
  const std::vector<TRowParSpan> rows = GetTableRowSpans(doc, firstPar);
  // Tables that touch form one run of rows, so the row ending at firstPar - 1 is found in the same
  // list, and the rows after it are the new table.
  const int32_t reference = RowIndexOf(rows, firstPar - 1);
  if (reference < 0 || !rows[size_t(reference)].Row) return;
  std::vector<TTableRow*> newRows;
  for (size_t r = size_t(reference) + 1; r < rows.size(); ++r) {
    if (!rows[r].Row) return;
    newRows.push_back(rows[r].Row);
  }
  if (newRows.empty()) return;
  const TRowFormat& first = newRows.front()->Format;
  const int32_t count = first.ValidCellCount();
  if (count == 0) return;
  for (const TTableRow* row : newRows) {
    const TRowFormat& f = row->Format;
    if (f.ValidCellCount() != count || f.LeftEdge != first.LeftEdge) return;
    for (int32_t c = 0; c < count; ++c)
      if (f.Cells[size_t(c)].RightEdge != first.Cells[size_t(c)].RightEdge) return;
  }
  const TRowFormat& ref = rows[size_t(reference)].Row->Format;
  const int32_t refCount = ref.ValidCellCount();
  if (refCount == 0) return;
  const int64_t a = ref.Cells[size_t(refCount - 1)].RightEdge - ref.LeftEdge;
  const int64_t b = first.Cells[size_t(count - 1)].RightEdge - first.LeftEdge;
  // Equal cell counts skip the width test. Otherwise, with 9000 above, a new width of 8100 is
  // refused, since 900 * 10 reaches 9000, while 8200 passes. b must be positive because the
  // scaling below divides by it.
  if (refCount != count && std::llabs(a - b) * 10 >= a) return;
  if (b <= 0) return;
  TFormatTableRowsRecord record;
  record.TablePar = firstPar;
  for (TTableRow* row : newRows) {
    TRowFormat format = row->Format;
    // The old right edge is kept aside because the scaling measures from it.
    const int32_t oldRight = format.Cells[size_t(count - 1)].RightEdge;
    const int32_t newRight = ref.Cells[size_t(refCount - 1)].RightEdge;
    format.LeftEdge = ref.LeftEdge;
    for (int32_t c = 0; c < count; ++c) {
      TCellRecord& cell = format.Cells[size_t(c)];
      if (refCount == count) {
        cell.RightEdge = ref.Cells[size_t(c)].RightEdge;
      } else if (c == count - 1) {
        cell.RightEdge = newRight;
      } else {
        // Scales the distance from the right edge by the ratio of the widths. With both left edges
        // at 0, old width 8500 and new width 9000, an edge at 3400 lies 5100 from the right; that
        // becomes 5400, so the edge moves to 3600.
        cell.RightEdge = newRight - int32_t(int64_t(oldRight - cell.RightEdge) * a / b);
      }
    }
    record.Rows.push_back(row);
    // The changes are made on a copy; the rows themselves change through FormatTableRows, which
    // records them as one step.
    record.Blocks.push_back(format);
  }
  FormatTableRows(doc, record);
}

}  // namespace tessarin
