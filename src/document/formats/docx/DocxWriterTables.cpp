// Tables and section properties of the DOCX writer. A table is a run of paragraphs: each cell's
// last paragraph ends with a cell end, each row with a paragraph holding only the row end that
// carries the row's record; the grid is made of every cell edge of every row.
#include <algorithm>

#include "document/formats/DocxNames.h"
#include "document/formats/docx/TDocxWriter.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"
#include "document/model/TField.h"
#include "document/model/TSection.h"
#include "document/model/TTableRow.h"

namespace tessarin {

namespace {

// Zero counts as set: a cell margin of 0 is written out, while UndefValue leaves the side out.
bool IsSet(int32_t value) { return value != UndefValue; }

// Reads the plain text, so the result is the paragraph's closing code when it has one. An empty
// paragraph gives 0, which matches neither the cell end nor the row end tested in WriteTable.
uint8_t LastCode(const TPar& par) { return par.Length() > 0 ? par.Plain().Data()[par.Length() - 1] : 0; }

// Walks the content, where a zero byte opens a tag of TagSize bytes and a nonzero byte opens a
// text run. Text has to be skipped as a whole run, since stepping by TagSize through it would land
// inside a later tag. The loop bound keeps an incomplete tag at the end from being read. Null
// means there is no row end tag, and WriteTable then stops collecting rows.
TTableRow* RowRecordOf(const TPar& par) {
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

// Needs the list sorted, and gives the right column only for an edge that is in it. WriteTable
// puts in the left edge and the cell edges of the rows it writes, so their lookups hit exactly.
int32_t EdgeIndex(const std::vector<int32_t>& edges, int32_t edge) {
  return int32_t(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
}

// Numbers without a case of their own, 0 and 5 to 8 among them, come out as decimal, so the
// element gets a valid value whatever the options hold.
const char* NoteFormatName(int32_t format) {
  switch (format) {
    case 1: return "upperRoman";
    case 2: return "lowerRoman";
    case 3: return "upperLetter";
    case 4: return "lowerLetter";
    case 9: return "chicago";
    default: return "decimal";
  }
}

}  // namespace

// The dxa unit is a twentieth of a point, the same as a twip, so the number goes out unconverted:
// 1440 is one inch.
void TDocxWriter::AddDxaWidth(TXML& element, int32_t twips) {
  element.AddWAttr("w", std::to_string(twips));
  element.AddWAttr("type", "dxa");
}

// A border's sz counts eighths of a point, so twips are scaled by 8/20: 20 twips give 8, and 15
// give 6. The product is taken in 64 bits so that a large width can't overflow. A kind without a
// DOCX name leaves val out but keeps size and color.
void TDocxWriter::WriteBorder(int32_t kind, int32_t width, int32_t color, TXML& element) {
  const std::string_view name = DocxCodeToName(TDOCX_BorderType, kind);
  if (!name.empty()) element.AddWAttr("val", name);
  element.AddWAttr("sz", std::to_string(int64_t(width) * 8 / 20));
  element.AddWAttr("color", DocxColorText(color));
}

namespace {

// The table properties of a row, against the first row's for the rows after it.
void WriteTableProps(const TRowFormat* reference, const TRowFormat& row, TXML& parent, const int32_t* indent) {
  // A later row with no width of its own still needs the element when the first row has one: it
  // writes 0 with type auto, or the first row's width would apply to it.
  if (row.PreferredWidth != 0 || (reference && reference->PreferredWidth != 0)) {
    TXML& width = parent.AddWChild("tblW");
    width.AddWAttr("w", std::to_string(row.PreferredWidth));
    width.AddWAttr("type", row.PreferredWidth != 0 ? "pct" : "auto");
  }
  // The first row comes without a reference and states its alignment for the whole table; later
  // rows repeat it only where they differ.
  if (!reference || reference->Alignment != row.Alignment) {
    static constexpr const char* Alignments[] = {"left", "center", "right"};
    parent.AddWChild("jc").AddWAttr("val", Alignments[std::clamp(row.Alignment, 0, 2)]);
  }
  if (indent) TDocxWriter::AddDxaWidth(parent.AddWChild("tblInd"), *indent);
  // For the first row, no shading means no element. A later row is written as soon as it differs,
  // even if its own value is NoShading, because silence would mean the first row's shading.
  if ((row.Shading != NoShading && !reference) || (reference && reference->Shading != row.Shading)) {
    TXML& shd = parent.AddWChild("shd");
    shd.AddWAttr("val", "clear");
    shd.AddWAttr("color", "auto");
    shd.AddWAttr("fill", DocxColorText(row.Shading));
  }
  // The indent is passed only for the table as a whole, so this also tells the table's own
  // properties from a row's exceptions. Fixed layout makes readers keep the grid widths instead of
  // fitting columns to their content.
  if (indent) parent.AddWChild("tblLayout").AddWAttr("type", "fixed");
  TXML& margins = parent.AddWChild("tblCellMar");
  // Member pointers let one loop compare and write the four sides, in the order the schema asks
  // for. The first row writes all four, a later row only the ones that differ.
  const struct {
    const char* Name;
    int32_t TRowFormatValues::*Member;
  } sides[] = {{"top", &TRowFormatValues::MarginTop},
               {"left", &TRowFormatValues::MarginLeft},
               {"bottom", &TRowFormatValues::MarginBottom},
               {"right", &TRowFormatValues::MarginRight}};
  for (const auto& side : sides)
    if (!reference || reference->*side.Member != row.*side.Member)
      TDocxWriter::AddDxaWidth(margins.AddWChild(side.Name), row.*side.Member);
}

}  // namespace

// Works in two passes: it first collects the complete rows from firstPar on, then builds the grid
// from their edges and writes them. Returns the paragraph after the last row taken. If no row
// could be taken it returns firstPar and leaves parent untouched, so the caller can tell that
// nothing was written.
int32_t TDocxWriter::WriteTable(int32_t firstPar, const TDocRange& range, TXML& parent) {
  struct TRowPlan {
    TTableRow* Row = nullptr;
    std::vector<std::pair<int32_t, int32_t>> Cells;  // first and last paragraph
  };
  // A range that finishes at offset 0 of a later paragraph takes in nothing of that paragraph:
  // from paragraph 2 to paragraph 5, offset 0, the last one is 4.
  const int32_t lastPar = std::min(range.Finish.Offset == 0 && range.Finish.Par > range.Start.Par ? range.Finish.Par - 1
                                                                                                  : range.Finish.Par,
                                   FDoc.ParCount() - 1);
  std::vector<TRowPlan> rows;
  // Filled in step with rows, so rowEnds[r] is the row-end paragraph of rows[r].
  std::vector<int32_t> rowEnds;
  int32_t p = firstPar;
  while (p <= lastPar && FDoc.Par(p).Format()[ParValue::Table] != 0) {
    TRowPlan plan;
    int32_t cellStart = p;
    int32_t q = p;
    // The search for the row end runs to the end of the table paragraphs, not just to lastPar,
    // because the row's record sits in its last paragraph. The returned index can therefore lie
    // past the range.
    for (; q < FDoc.ParCount() && FDoc.Par(q).Format()[ParValue::Table] != 0; ++q) {
      const uint8_t code = LastCode(FDoc.Par(q));
      if (code == PlainCode::RowEnd) {
        plan.Row = RowRecordOf(FDoc.Par(q));
        break;
      }
      if (code == PlainCode::CellEnd) {
        // Cells that begin after the range are left out, though the scan goes on to the row end.
        if (cellStart <= lastPar) plan.Cells.emplace_back(cellStart, q);
        cellStart = q + 1;
      }
    }
    // A row without its record or cut by the range's end is written as plain paragraphs.
    if (!plan.Row || plan.Cells.empty() || q >= FDoc.ParCount()) break;
    rows.push_back(std::move(plan));
    rowEnds.push_back(q);
    p = q + 1;
  }
  if (rows.empty()) return firstPar;

  // Rows may divide the width differently, so the grid needs the edges of them all. With rows 0,
  // 1000, 3000 and 0, 2000, 3000 the edges become 0, 1000, 2000, 3000, which makes three columns
  // of 1000.
  std::vector<int32_t> edges;
  int32_t indent = rows.front().Row->Format.LeftEdge;
  for (const TRowPlan& plan : rows) {
    const TRowFormat& row = plan.Row->Format;
    indent = std::min(indent, row.LeftEdge);
    edges.push_back(row.LeftEdge);
    for (int32_t c = 0; c < row.ValidCellCount(); ++c) edges.push_back(row.Cells[size_t(c)].RightEdge);
  }
  // Sorting has to come first: unique drops only neighboring duplicates, and EdgeIndex searches by
  // halves.
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());

  // Raised while the cells are written, since WriteRange is called from inside them. The early
  // return lies before this line, which keeps the count balanced.
  ++FTableDepth;
  TXML& table = parent.AddWChild("tbl");
  const TRowFormat& first = rows.front().Row->Format;
  WriteTableProps(nullptr, first, table.AddWChild("tblPr"), &indent);
  TXML& grid = table.AddWChild("tblGrid");
  for (size_t i = 1; i < edges.size(); ++i) AddDocxValNamed(grid.AddWChild("gridCol"), "w", edges[i] - edges[i - 1]);

  for (size_t r = 0; r < rows.size(); ++r) {
    const TRowFormat& row = rows[r].Row->Format;
    TXML& tr = table.AddWChild("tr");
    // Goes in ahead of trPr, as the schema's order in a row demands.
    if (r > 0) WriteTableProps(&first, row, tr.AddWChild("tblPrEx"), nullptr);
    TXML& trPr = tr.AddWChild("trPr");
    const int32_t cells = row.ValidCellCount();
    // The index of the row's left edge is the number of grid columns it skips: a row starting at
    // 1000 in the grid 0, 1000, 2000, 3000 skips one.
    const int32_t before = EdgeIndex(edges, row.LeftEdge);
    if (before > 0) AddDocxVal(trPr.AddWChild("gridBefore"), before);
    const int32_t lastRight = cells > 0 ? row.Cells[size_t(cells - 1)].RightEdge : row.LeftEdge;
    // Counts the columns right of the row's last cell. With four edges, a row ending at 2000 has
    // index 2, so 4 - 1 - 2 leaves one column. A row without cell records is measured from its
    // left edge.
    const int32_t after = int32_t(edges.size()) - 1 - EdgeIndex(edges, lastRight);
    if (after > 0) AddDocxVal(trPr.AddWChild("gridAfter"), after);
    if (row.LeftEdge != indent) AddDxaWidth(trPr.AddWChild("wBefore"), row.LeftEdge);
    TXML& height = trPr.AddWChild("trHeight");
    // The sign carries the rule: -400 is written as 400 with exact, 400 as 400 with atLeast, and 0
    // as auto. Widening before the negation keeps the smallest 32-bit value from overflowing.
    height.AddWAttr("val", std::to_string(row.Height < 0 ? -int64_t(row.Height) : int64_t(row.Height)));
    height.AddWAttr("hRule", row.Height == 0 ? "auto" : row.Height < 0 ? "exact" : "atLeast");
    if (row.KeepTogether) trPr.AddWChild("cantSplit");
    if (row.HeaderRow) trPr.AddWChild("tblHeader");

    const std::vector<std::pair<int32_t, int32_t>>& spans = rows[r].Cells;
    for (size_t c = 0; c < spans.size(); ++c) {
      TXML& tc = tr.AddWChild("tc");
      TXML& tcPr = tc.AddWChild("tcPr");
      // The cells found in the text can outnumber the row's cell records; the extra ones get empty
      // properties but keep their content.
      if (int32_t(c) < cells) {
        const TCellRecord& cell = row.Cells[c];
        const int32_t left = c == 0 ? row.LeftEdge : row.Cells[c - 1].RightEdge;
        // The span is the distance between the cell's two edges in the grid. In the grid 0, 1000,
        // 2000, 3000 a cell from 1000 to 3000 gives 3 - 1 = 2 columns. One column is the default
        // and is left out.
        const int32_t span = EdgeIndex(edges, cell.RightEdge) - EdgeIndex(edges, left);
        if (span > 1) AddDocxVal(tcPr.AddWChild("gridSpan"), span);
        if (cell.VMergeFirst) tcPr.AddWChild("vMerge").AddWAttr("val", "restart");
        else if (cell.VMerged) tcPr.AddWChild("vMerge").AddWAttr("val", "continue");
        TXML& borders = tcPr.AddWChild("tcBorders");
        const struct {
          const char* Name;
          int32_t Side;
        } sides[] = {{"top", BorderSide::Top}, {"left", BorderSide::Left}, {"bottom", BorderSide::Bottom},
                     {"right", BorderSide::Right}};
        for (const auto& side : sides) {
          const TBorderRecord& border = cell.Borders[size_t(side.Side)];
          // A border no one set stays unwritten, so that it reads back unset: a side without a
          // kind would be a single line to other readers.
          if (border.Kind == 0) continue;
          WriteBorder(border.Kind, border.Width, border.Color, borders.AddWChild(side.Name));
        }
        if (cell.Shading != NoShading) {
          TXML& shd = tcPr.AddWChild("shd");
          shd.AddWAttr("val", "clear");
          shd.AddWAttr("color", "auto");
          shd.AddWAttr("fill", DocxColorText(cell.Shading));
        }
        // Sides left at UndefValue are skipped, so the margins of the table or row go on applying
        // to them.
        TXML& margins = tcPr.AddWChild("tcMar");
        const struct {
          const char* Name;
          int32_t Value;
        } marginSides[] = {{"top", cell.MarginTop}, {"left", cell.MarginLeft}, {"bottom", cell.MarginBottom},
                           {"right", cell.MarginRight}};
        for (const auto& side : marginSides)
          if (IsSet(side.Value)) AddDxaWidth(margins.AddWChild(side.Name), side.Value);
        if (cell.RelativeWidth) {
          // Added with its full name because AddWChild would put it under the w prefix, and
          // WordprocessingML has no such element.
          TXML& mark = tcPr.AddChild("tsn:tcRelativeWidth");
          mark.Comment = true;
        }
        static constexpr const char* Alignments[] = {"top", "center", "bottom"};
        tcPr.AddWChild("vAlign").AddWAttr("val", Alignments[std::min<int32_t>(cell.VAlign, 2)]);
      }
      // The cell is cut to the requested range, so a range that starts or ends inside a cell
      // writes just that part of it.
      TDocRange cellRange;
      MakeDocRange(spans[c].first, 0, spans[c].second, FDoc.Par(spans[c].second).Length(), cellRange);
      TDocRange written = cellRange;
      IntersectRanges(cellRange, range, &written);
      WriteRange(written, tc);
      // A cell must hold a paragraph of its own, or Word takes the document for damaged. Only
      // direct children count, so a cell that holds nothing but a nested table gets an empty
      // paragraph after it.
      if (std::none_of(tc.Children.begin(), tc.Children.end(), [](const auto& e) { return e->Name == "w:p"; }))
        tc.AddWChild("p");
    }
    // The row-end paragraph is not written; fields that end in it end at the start of the
    // next paragraph, which a reader puts back behind the row end.
    const TPar& rowEnd = FDoc.Par(rowEnds[r]);
    const uint8_t* data = rowEnd.Content().Data();
    const int32_t count = rowEnd.Content().Count();
    for (int32_t i = 0; i + TagSize <= count;) {
      if (data[i] != 0) {
        i = TextRunEnd(data, i, count);
        continue;
      }
      // Only fields still open in the current frame are held. For one whose start was not written
      // there, an end would have no partner.
      if (TagKind(data + i) == TagKinds::FieldEnd)
        if (TField* field = TagObject<TField>(TagValue(data + i)))
          if (std::find(FFrame->Open.begin(), FFrame->Open.end(), field) != FFrame->Open.end())
            FFrame->HeldEnds.push_back(field);
      i += TagSize;
    }
  }
  --FTableDepth;
  return p;
}

// Children follow the schema's order, and too large a position or restart value falls back to the
// last name of its table.
void TDocxWriter::WriteNoteProps(const TNoteOptions& options, TXML& element) {
  static constexpr const char* Positions[] = {"sectEnd", "pageBottom", "beneathText", "docEnd"};
  element.AddWChild("pos").AddWAttr("val", Positions[std::min<int32_t>(options.Position, 3)]);
  element.AddWChild("numFmt").AddWAttr("val", NoteFormatName(options.NumberFormat));
  AddDocxVal(element.AddWChild("numStart"), options.StartNumber);
  static constexpr const char* Restarts[] = {"continuous", "eachSect", "eachPage"};
  element.AddWChild("numRestart").AddWAttr("val", Restarts[std::min<int32_t>(options.Restart, 2)]);
}

void TDocxWriter::WriteSectPr(TSection& section, TXML& parent) {
  TXML& sectPr = parent.AddWChild("sectPr");
  // Header and footer references have to stand first in sectPr; the elements after them keep the
  // schema's order too, so new ones must go in at their proper place.
  for (int32_t kind = 0; kind < HeaderFooterSlot::Count; ++kind) WriteHeaderFooter(kind, section, sectPr);
  WriteNoteProps(section.Footnotes, sectPr.AddWChild("footnotePr"));
  WriteNoteProps(section.Endnotes, sectPr.AddWChild("endnotePr"));
  if (section.Index() > 0) {
    // The model keeps the break with the section before it, while DOCX names it in the section
    // that the break begins, hence the look at the previous section. The first section has none
    // before it and gets no type.
    const uint8_t kind = FDoc.Section(section.Index() - 1).Format.SectionBreakKind;
    static constexpr const char* Kinds[] = {"continuous", "nextPage", "evenPage", "oddPage"};
    // Kind 1 is nextPage, which readers assume when the element is absent.
    if (kind != 1) sectPr.AddWChild("type").AddWAttr("val", Kinds[std::min<int32_t>(kind, 3)]);
  }
  const TPageParams& page = section.PageParams;
  TXML& size = sectPr.AddWChild("pgSz");
  size.AddWAttr("w", std::to_string(page.PageWidth));
  size.AddWAttr("h", std::to_string(page.PageHeight));
  if (page.Orientation == 1) size.AddWAttr("orient", "landscape");
  TXML& margins = sectPr.AddWChild("pgMar");
  margins.AddWAttr("top", std::to_string(page.TopMargin));
  margins.AddWAttr("right", std::to_string(page.RightMargin));
  margins.AddWAttr("bottom", std::to_string(page.BottomMargin));
  margins.AddWAttr("left", std::to_string(page.LeftMargin));
  margins.AddWAttr("header", std::to_string(page.HeaderDistance));
  margins.AddWAttr("footer", std::to_string(page.FooterDistance));
  margins.AddWAttr("gutter", "0");
  TXML& numbers = sectPr.AddWChild("pgNumType");
  static constexpr const char* PageFormats[] = {"decimal", "lowerLetter", "upperLetter", "lowerRoman", "upperRoman"};
  numbers.AddWAttr("fmt", PageFormats[std::min<int32_t>(section.PageNumberFormat, 4)]);
  // With -1 no start is written, and the numbering runs on from the previous section.
  if (section.PageNumberStart != -1) numbers.AddWAttr("start", std::to_string(section.PageNumberStart));
  const TColumnSettings& columns = section.Format;
  TXML& cols = sectPr.AddWChild("cols");
  // Equal widths are the default in DOCX, so only the unequal case has to be stated; the widths
  // then follow column by column below.
  if (!columns.EqualWidth) cols.AddWAttr("equalWidth", "0");
  if (columns.LineBetween) cols.AddWAttr("sep", "1");
  cols.AddWAttr("space", std::to_string(columns.Spacing));
  if (columns.ColumnCount > 1) {
    cols.AddWAttr("num", std::to_string(columns.ColumnCount));
    if (!columns.EqualWidth)
      for (int32_t c = 0; c < std::min(columns.ColumnCount, MaxColumns); ++c) {
        const TColumnBounds& bounds = columns.Columns[size_t(c)];
        TXML& col = cols.AddWChild("col");
        col.AddWAttr("w", std::to_string(bounds.Width));
        // Spacing is the gap after a column, so the last one has none: of three columns, only the
        // first two write it.
        if (c + 1 < columns.ColumnCount) col.AddWAttr("space", std::to_string(bounds.Spacing));
      }
  }
  if (page.SuppressEndnotes) sectPr.AddWChild("noEndnote");
  if (page.DifferentFirstPage) sectPr.AddWChild("titlePg");
}

}  // namespace tessarin
