// Tables with their grids, borders, shading and table styles, and section properties, of the
// DOCX reader. A table is a run of paragraphs: each cell's last paragraph ends with a cell end,
// each row with a paragraph holding only the row end that carries the row's record.
#include <algorithm>

#include "document/formats/DocxNames.h"
#include "document/formats/docx/DocxValues.h"
#include "document/formats/docx/TDocxReader.h"
#include "document/io/ReaderServices.h"
#include "document/io/TLoadContext.h"
#include "document/model/ContentTags.h"
#include "document/model/TDoc.h"

namespace tessarin {

namespace {

constexpr int32_t MaxTwips = 31680;
// An eighth of an inch, used for a grid column without a width and for cells that lie beyond the
// grid.
constexpr int32_t MissingGridWidth = 180;
constexpr size_t MaxGridColumns = 1024;
// Limits the chain of base styles that ApplyTableStyle follows, and with it the depth of the
// recursion, as well as the number of styles remembered for one table.
constexpr size_t MaxTableStyles = 64;
// Cell edges are summed in 64 bits and brought into this range when stored, so long rows cannot
// overflow the 32-bit fields.
constexpr int32_t MaxEdge = 0x3FFFFF;

// Allows four times MaxTwips in either direction, 126720 twips or 88 inches, for page sizes and
// page margins.
int32_t Clamped(int32_t value) { return std::clamp(value, -MaxTwips * 4, MaxTwips * 4); }

// Changes just the attributes that are given, so a border can be built up in layers from default,
// style and table.
void ReadBorder(const TXML& element, TBorderRecord& border) {
  if (element.IsEmpty()) return;
  if (HasWAttr(element, "val"))
    if (const std::optional<int32_t> kind = DocxNameToCode(TDOCX_BorderType, DocxVal(element))) border.Kind = *kind;
  // Widths come in eighths of a point and are stored in twips: 4 gives 4 * 20 / 8 = 10. The
  // division drops the fraction, so 1 gives 2.
  if (HasWAttr(element, "sz")) border.Width = std::clamp(DocxIntOr(DocxWAttr(element, "sz"), 4), 0, 8000) * 20 / 8;
  if (HasWAttr(element, "color")) border.Color = DocxColor(DocxWAttr(element, "color"));
}

// Either of two names: the older one, then the one newer writers use.
const TXML& EitherChild(const TXML& parent, std::string_view name, std::string_view other) {
  const TXML& found = parent.FindWChild(name);
  return found.IsEmpty() ? parent.FindWChild(other) : found;
}

// lowest is 0 for widths and margins; an indent may reach into the left margin.
void ReadTableWidth(const TXML& element, int32_t& width, int32_t lowest = 0) {
  // An absent element or another type, such as "auto" or "pct", leaves the width from the layer
  // before. Only "nil" sets it to 0 outright.
  if (element.IsEmpty()) return;
  const std::string type = DocxWAttr(element, "type");
  if (type == "dxa") {
    if (const std::optional<int32_t> w = ParseDocxInt(DocxWAttr(element, "w"))) width = std::clamp(*w, lowest, MaxTwips);
  } else if (type == "nil") {
    width = 0;
  }
}

void DefaultBorder(TBorderRecord& border) {
  // Half a point, the same width ReadBorder makes of a size of 4.
  border.Width = 10;
  border.Color = AutoColor;
}

// The position of the character tag that ends the paragraph, field tags behind it skipped; -1
// when the paragraph ends otherwise.
int32_t EndingTagPos(const TPar& par) {
  // Walks backwards one whole tag at a time, since tags have a fixed size and the kind is their
  // second byte. The result is the offset where the tag begins, ready for reading or rewriting it.
  const uint8_t* data = par.Content().Data();
  int32_t i = par.Content().Count();
  while (TagEndsAt(data, i)) {
    const uint8_t kind = data[i - TagSize + 1];
    if (!IsFieldKind(kind)) return IsCharKind(kind) ? i - TagSize : -1;
    i -= TagSize;
  }
  return -1;
}

}  // namespace

// Reads an outermost table into paragraphs of the document. Defaults, the default table style and
// the table's own properties are laid into FRowTemplate in that order, later ones winning, and
// ReadRow copies the template for each row. Tables within an open paragraph are passed over.
void TDocxReader::ReadTable(const TXML& tbl) {
  if (FInParagraph) return;
  if (FTableDepth >= 1) {
    // A table nested in a cell keeps its paragraphs in the outer cell.
    ++FTableDepth;
    ReadChildren(tbl);
    --FTableDepth;
    return;
  }
  ++FTableDepth;
  FGrid.clear();
  for (const auto& column : tbl.FindWChild("tblGrid").Children)
    if (column->Name == "w:gridCol" && FGrid.size() < MaxGridColumns)
      FGrid.push_back(std::clamp(DocxIntOr(DocxWAttr(*column, "w"), MissingGridWidth), 0, MaxTwips));
  FRowTemplate = std::make_unique<TTableRow>();
  TRowFormat& row = FRowTemplate->Format;
  for (TBorderRecord& border : row.TableBorders) DefaultBorder(border);
  row.Shading = AutoColor;
  FTableStyles.clear();
  FHasCnfStyle = false;
  FCnfStyle.clear();
  if (!FDefaultTableStyleLooked) {
    // Set before the search, so a styles part without a default table style is not searched again
    // for the next table.
    FDefaultTableStyleLooked = true;
    if (FStylesPart)
      for (const auto& style : FStylesPart->Tree().Children)
        if (style->Name == "w:style" && style->AttrAscii("w:type") == "table" && style->AttrAscii("w:default") == "1") {
          FDefaultTableStyle = style.get();
          break;
        }
  }
  if (FDefaultTableStyle) {
    FTableStyles.push_back(FDefaultTableStyle);
    ReadTableProps(FDefaultTableStyle->FindWChild("tblPr"), row);
  }
  ReadTableProps(tbl.FindWChild("tblPr"), row);

  // The last paragraph in the list is the one still open, and the table's first text goes into it,
  // so marking starts there.
  const int32_t first = ParListCount() - 1;
  try {
    ReadChildren(tbl);
  } catch (...) {
    // Drops the unfinished row and the nesting depth before passing the exception on, as both
    // would make a later table look nested.
    FRow.reset();
    FTableDepth = 0;
    throw;
  }
  int32_t lastRowEnd = -1;
  // Looks back for the last finished row. Paragraphs behind it belong to no row and are not marked
  // as part of the table.
  for (int32_t i = ParListCount() - 1; i >= first && i >= 0; --i)
    if (LastPlainCodeIs(ParListAt(i), PlainCode::RowEnd)) {
      lastRowEnd = i;
      break;
    }
  for (int32_t i = std::max(first, 0); i <= lastRowEnd; ++i) ParListAt(i).Format()[ParValue::Table] = 1;
  if (lastRowEnd >= 0) FContext.SetTablesRead();
  FRowTemplate.reset();
  FTableStyles.clear();
  FGrid.clear();
  FHasCnfStyle = false;
  FCnfStyle.clear();
  --FTableDepth;
}

bool TDocxReader::LastPlainCodeIs(const TPar& par, uint8_t code) {
  // The length test keeps an empty paragraph from being read at position -1.
  return par.Length() > 0 && par.Plain().Data()[par.Length() - 1] == code;
}

// The named style is applied first, so that values given directly in tblPr win over it. visited is
// null for the outermost call, which starts a fresh set; calls from ApplyTableStyle pass theirs
// on, so that a circle of styles is noticed.
void TDocxReader::ReadTableProps(const TXML& tblPr, TRowFormat& row, std::set<std::u16string>* visited) {
  if (tblPr.IsEmpty()) return;
  const TXML& style = tblPr.FindWChild("tblStyle");
  if (!style.IsEmpty()) {
    std::set<std::u16string> fresh;
    ApplyTableStyle(style.Attr("w:val"), row, visited ? *visited : fresh);
  }
  const TXML& borders = tblPr.FindWChild("tblBorders");
  if (!borders.IsEmpty()) {
    // The slots run left, top, right, bottom, then the inner horizontal and inner vertical lines.
    ReadBorder(EitherChild(borders, "left", "start"), row.TableBorders[0]);
    ReadBorder(borders.FindWChild("top"), row.TableBorders[1]);
    ReadBorder(EitherChild(borders, "right", "end"), row.TableBorders[2]);
    ReadBorder(borders.FindWChild("bottom"), row.TableBorders[3]);
    ReadBorder(borders.FindWChild("insideH"), row.TableBorders[4]);
    ReadBorder(borders.FindWChild("insideV"), row.TableBorders[5]);
  }
  const TXML& margins = tblPr.FindWChild("tblCellMar");
  if (!margins.IsEmpty()) {
    ReadTableWidth(EitherChild(margins, "left", "start"), row.MarginLeft);
    ReadTableWidth(margins.FindWChild("top"), row.MarginTop);
    ReadTableWidth(EitherChild(margins, "right", "end"), row.MarginRight);
    ReadTableWidth(margins.FindWChild("bottom"), row.MarginBottom);
  }
  std::string align = DocxVal(tblPr.FindWChild("jc"));
  const TXML& floating = tblPr.FindWChild("tblpPr");
  // The horizontal position of a floating table takes the place of its jc alignment.
  if (HasWAttr(floating, "tblpXSpec")) align = DocxWAttr(floating, "tblpXSpec");
  if (align == "center") row.Alignment = 1;
  else if (align == "right" || align == "end") row.Alignment = 2;
  else if (align == "left" || align == "start") row.Alignment = 0;
  // The indent counts only for a left-aligned table, so the alignment must be settled first. It
  // may be negative, which moves the table into the margin.
  if (row.Alignment == 0) ReadTableWidth(tblPr.FindWChild("tblInd"), row.LeftEdge, -MaxTwips);
  const TXML& width = tblPr.FindWChild("tblW");
  // A percentage is given in fiftieths of a percent, so 5000 is the full width. Other width types
  // set 0, and a missing type leaves the value of the layer before.
  if (HasWAttr(width, "type"))
    row.PreferredWidth = DocxWAttr(width, "type") == "pct" ? std::clamp(DocxIntOr(DocxWAttr(width, "w"), 0), 0, 50000) : 0;
  const TXML& shading = tblPr.FindWChild("shd");
  if (!shading.IsEmpty()) DocxShading(shading, row.Shading);
}

void TDocxReader::ApplyTableStyle(std::u16string_view id, TRowFormat& row, std::set<std::u16string>& visited) {
  // A style based on itself, directly or in a circle, is applied once.
  if (!FStylesPart || id.empty() || visited.size() >= MaxTableStyles || !visited.insert(std::u16string(id)).second) return;
  // The index is built on first use and points into the styles part's tree. When an identifier
  // occurs twice, the first style is kept.
  if (!FTableStylesIndexed) {
    FTableStylesIndexed = true;
    for (const auto& child : FStylesPart->Tree().Children)
      if (child->Name == "w:style") FTableStyleIndex.emplace(child->Attr("w:styleId"), child.get());
  }
  const auto found = FTableStyleIndex.find(std::u16string(id));
  if (found == FTableStyleIndex.end()) return;
  const TXML& style = *found->second;
  const TXML& base = style.FindWChild("basedOn");
  // The base goes first so that this style's own properties override it. For the same reason bases
  // stand before derived styles in FTableStyles.
  if (!base.IsEmpty()) ApplyTableStyle(base.Attr("w:val"), row, visited);
  ReadTableProps(style.FindWChild("tblPr"), row, &visited);
  ReadRowProps(style.FindWChild("trPr"), row);
  if (FTableStyles.size() < MaxTableStyles) FTableStyles.push_back(&style);
}

void TDocxReader::ReadRowProps(const TXML& trPr, TRowFormat& row) {
  const TXML& height = trPr.FindWChild("trHeight");
  const int32_t value = std::clamp(DocxIntOr(DocxVal(height), 0), 0, MaxTwips);
  // An exact height is stored negative: 600 with "exact" becomes -600. A row without a height gets
  // 0.
  row.Height = DocxWAttr(height, "hRule") == "exact" ? -value : value;
  const TXML& cantSplit = trPr.FindWChild("cantSplit");
  if (!cantSplit.IsEmpty()) row.KeepTogether = uint8_t(DocxToggle(cantSplit, false));
  const TXML& header = trPr.FindWChild("tblHeader");
  if (!header.IsEmpty()) row.HeaderRow = uint8_t(DocxToggle(header, false));
  // Set on every call, even to 0, so that skipped columns do not carry over from the row before.
  FRowGridBefore = std::clamp(DocxIntOr(DocxVal(trPr.FindWChild("gridBefore")), 0), 0, int32_t(MaxGridColumns));
}

// Joins the flags of a row or cell to those already in force. The first string is taken whole;
// later ones can add flags but not remove any. ReadRow and ReadCell save the state beforehand and
// restore it, so flags reach no further than their own row or cell.
void TDocxReader::MergeCnfStyle(const TXML& element) {
  const TXML& cnf = element.FindWChild("cnfStyle");
  if (!HasWAttr(cnf, "val")) return;
  const std::string value = DocxVal(cnf).substr(0, 64);
  if (!FHasCnfStyle) {
    FCnfStyle = value;
    FHasCnfStyle = true;
    return;
  }
  // "100000000000" joined by "000010000000" gives "100010000000". Digits beyond the shorter string
  // are ignored.
  for (size_t i = 0; i < std::min(value.size(), FCnfStyle.size()); ++i)
    if (value[i] == '1') FCnfStyle[i] = '1';
}

// Lists the style elements that apply at the current place: the conditional parts chosen by the
// flags, then the whole table styles from the derived one to its base. Callers go through the list
// backwards, which puts the general styles before the conditional parts.
std::vector<const TXML*> TDocxReader::ConditionalTableParts() const {
  std::vector<const TXML*> parts;
  if (FHasCnfStyle) {
    // The position in this array matches the digit in the flag string, so the order is fixed: a
    // string that begins with 1 selects the part for the first row.
    static constexpr std::string_view selected[] = {"firstRow",  "lastRow",   "firstCol",  "lastCol",
                                                    "band1Vert", "band2Vert", "band1Horz", "band2Horz",
                                                    "neCell",    "nwCell",    "seCell",    "swCell"};
    for (const TXML* style : FTableStyles) {
      // The children are scanned anew for each row and cell, so their number is reported to Spend
      // first. Spend is not const, hence the cast.
      const_cast<TDocxReader*>(this)->Spend(int64_t(style->Children.size()));
      for (const auto& child : style->Children) {
        if (child->Name != "w:tblStylePr") continue;
        const std::string type = child->AttrAscii("w:type");
        for (size_t i = 0; i < std::size(selected) && i < FCnfStyle.size(); ++i)
          if (FCnfStyle[i] == '1' && selected[i] == type) {
            parts.push_back(child.get());
            break;
          }
      }
    }
  }
  for (auto it = FTableStyles.rbegin(); it != FTableStyles.rend(); ++it) parts.push_back(*it);
  return parts;
}

void TDocxReader::ApplyConditionalParProps(TParFormat& format) {
  const std::vector<const TXML*> parts = ConditionalTableParts();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    const TXML& pPr = (*it)->FindWChild("pPr");
    if (pPr.IsEmpty()) continue;
    // Reading into a format of its own keeps the values format already holds and lets tab stops be
    // joined instead of replaced.
    TParFormat given = UndefParFormat();
    ReadParProps(given, pPr, false);
    MergeParFormatFrom(format, given);
  }
}

void TDocxReader::ApplyConditionalRunProps(TCharFormat& format) {
  const std::vector<const TXML*> parts = ConditionalTableParts();
  // ReadRunProps writes over what is there, so the part applied last wins.
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) ReadRunProps(format, (*it)->FindWChild("rPr"));
}

void TDocxReader::ReadRow(const TXML& tr) {
  // Without an outermost table around it, or inside another row, a row's content is read as
  // ordinary text.
  if (FTableDepth != 1 || FRow || FInParagraph || !FRowTemplate) {
    ReadChildren(tr);
    return;
  }
  FRow = std::make_unique<TTableRow>();
  TRowFormat& row = FRow->Format;
  row = FRowTemplate->Format;
  // A tblPrEx may name a style and so lengthen FTableStyles. The old length is restored below, so
  // the addition ends with this row.
  const size_t styles = FTableStyles.size();
  const std::string savedCnf = FCnfStyle;
  const bool savedHasCnf = FHasCnfStyle;
  ReadTableProps(tr.FindWChild("tblPrEx"), row);
  const TXML& trPr = tr.FindWChild("trPr");
  // The row's flags must be joined before the parts are asked for, since they decide which
  // conditional parts apply.
  MergeCnfStyle(trPr);
  const std::vector<const TXML*> parts = ConditionalTableParts();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) ReadRowProps((*it)->FindWChild("trPr"), row);
  // The row's own properties come last and win over those of the styles. This call also leaves the
  // row's own count of skipped columns in FRowGridBefore for the lines below.
  ReadRowProps(trPr, row);
  int64_t left = row.LeftEdge;
  // Skipped columns move the row's left edge. With grid widths 1000 and 2000, one skipped column
  // and a left edge of -108, the row begins at 892 and its first cell takes the second column.
  const int32_t before = std::min<int32_t>(FRowGridBefore, int32_t(FGrid.size()));
  for (int32_t i = 0; i < before; ++i) left += FGrid[size_t(i)];
  row.LeftEdge = int32_t(std::clamp<int64_t>(left, -MaxEdge, MaxEdge));
  FGridPos = before;

  ReadChildren(tr);

  FTableStyles.resize(std::min(styles, FTableStyles.size()));
  // Taken out of FRow first, so that no row is open any more when the paragraph with the row end
  // is written.
  std::unique_ptr<TTableRow> finished = std::move(FRow);
  FCnfStyle = savedCnf;
  FHasCnfStyle = savedHasCnf;
  // A row in which no cell was completed leaves neither a record nor a row end.
  if (finished->Format.CellCount == 0) return;
  FContext.CurrentPar->Format() = FDefaultPar;
  TTableRow& added = FDoc.AddTableRow(std::move(finished));
  EndParagraph(TagKinds::RowEnd, added.TagRef(), PlainCode::RowEnd);
}

// Called first for the style parts and then for the cell's own tcPr. Most properties are changed
// only when given, so the cell's values lie over those of the styles.
void TDocxReader::ReadCellProps(const TXML& tcPr, TCellRecord& cell, int32_t& gridSpan) {
  if (tcPr.IsEmpty()) return;
  const TXML& margins = tcPr.FindWChild("tcMar");
  ReadTableWidth(EitherChild(margins, "left", "start"), cell.MarginLeft);
  ReadTableWidth(EitherChild(margins, "right", "end"), cell.MarginRight);
  ReadTableWidth(margins.FindWChild("top"), cell.MarginTop);
  ReadTableWidth(margins.FindWChild("bottom"), cell.MarginBottom);
  cell.RelativeWidth = tcPr.FindChild("tsn:tcRelativeWidth").IsEmpty() ? 0 : 1;
  const TXML& merge = tcPr.FindWChild("vMerge");
  if (!merge.IsEmpty()) {
    // Any vMerge makes the cell part of a vertical merge; "restart" also marks it as the top one.
    cell.VMerged = 1;
    if (DocxVal(merge) == "restart") cell.VMergeFirst = 1;
  }
  const std::string align = DocxVal(tcPr.FindWChild("vAlign"));
  if (!align.empty()) cell.VAlign = align == "center" ? 1 : align == "bottom" ? 2 : 0;
  const TXML& borders = tcPr.FindWChild("tcBorders");
  if (!borders.IsEmpty()) {
    ReadBorder(EitherChild(borders, "left", "start"), cell.Borders[BorderSide::Left]);
    ReadBorder(borders.FindWChild("top"), cell.Borders[BorderSide::Top]);
    ReadBorder(EitherChild(borders, "right", "end"), cell.Borders[BorderSide::Right]);
    ReadBorder(borders.FindWChild("bottom"), cell.Borders[BorderSide::Bottom]);
  }
  const TXML& shading = tcPr.FindWChild("shd");
  if (!shading.IsEmpty()) DocxShading(shading, cell.Shading);
  // Taken as it stands; ReadCell limits it to the grid.
  if (const std::optional<int32_t> span = ParseDocxInt(DocxVal(tcPr.FindWChild("gridSpan")))) gridSpan = *span;
}

void TDocxReader::ReadCell(const TXML& tc) {
  if (FTableDepth != 1 || !FRow || FInParagraph || FRow->Format.CellCount >= MaxTableCells) {
    // A row holds at most so many cells; the text of further cells stays in plain paragraphs.
    ReadChildren(tc);
    return;
  }
  TRowFormat& row = FRow->Format;
  // The cell's place is the current count, but the count rises only after the content has been
  // read and its end found. A cell without an ended paragraph leaves no record.
  const int32_t index = row.CellCount;
  TCellRecord cell;
  ResetCellProps(cell);
  const std::string savedCnf = FCnfStyle;
  const bool savedHasCnf = FHasCnfStyle;
  const TXML& tcPr = tc.FindWChild("tcPr");
  MergeCnfStyle(tcPr);
  int32_t span = 1;
  const std::vector<const TXML*> parts = ConditionalTableParts();
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) ReadCellProps((*it)->FindWChild("tcPr"), cell, span);
  ReadCellProps(tcPr, cell, span);
  // A span never reaches beyond the grid: the cell takes the columns that are left.
  const int32_t columnsLeft = int32_t(FGrid.size()) - FGridPos;
  // In a grid of three columns a cell starting at the third with a span of 5 gets 1. Beyond the
  // grid the span is also 1, and the cell takes MissingGridWidth.
  span = std::clamp(span, 1, columnsLeft > 0 ? columnsLeft : 1);
  // Right edges add up along the row: with a left edge of 0 and columns of 1000 and 2000, two
  // cells end at 1000 and 3000.
  int64_t right = index == 0 ? row.LeftEdge : row.Cells[size_t(index - 1)].RightEdge;
  for (int32_t i = 0; i < span; ++i, ++FGridPos)
    right += FGridPos >= 0 && FGridPos < int32_t(FGrid.size()) ? FGrid[size_t(FGridPos)] : MissingGridWidth;
  // Without a grid the widths are mere placeholders, so the table is given its full width, 5000
  // fiftieths of a percent.
  if (FGrid.empty()) row.PreferredWidth = 5000;
  cell.RightEdge = int32_t(std::clamp<int64_t>(right, -MaxEdge, MaxEdge));

  const int32_t before = ParListCount();
  ReadChildren(tc);
  FCnfStyle = savedCnf;
  FHasCnfStyle = savedHasCnf;
  if (!FRow || ParListCount() <= before) return;
  // The last paragraph in the list is the open one that follows, so the cell's final paragraph is
  // the one before it.
  TPar& last = ParListAt(ParListCount() - 2);
  const int32_t at = EndingTagPos(last);
  if (at < 0 || TagKind(last.Content().Data() + at) != TagKinds::SpecialChar ||
      TagValue(last.Content().Data() + at) != PlainCode::ParEnd)
    return;
  // Turns the paragraph end into a cell end in place. Content and plain text hold the same end
  // twice and must be changed together, as LastPlainCodeIs and other readers of the plain text
  // look at the second.
  WriteTag(last.Content().Data() + at, TagKinds::CellEnd, 0);
  last.Plain().Data()[last.Length() - 1] = PlainCode::CellEnd;
  FRow->Format.Cells[size_t(index)] = cell;
  FRow->Format.CellCount = index + 1;
}

// Fills the document's last section. It starts from the document-wide note options, which
// footnotePr and endnotePr then adjust for this section alone.
void TDocxReader::ReadSectPr(const TXML& sectPr) {
  TSection& section = FDoc.Section(FDoc.SectionCount() - 1);
  section.Footnotes = FFootnoteOptions;
  section.Endnotes = FEndnoteOptions;
  TPageParams& page = section.PageParams;
  TColumnSettings& columns = section.Format;
  for (const auto& child : sectPr.Children) {
    const TXML& e = *child;
    const std::string value = DocxVal(e);
    if (e.Name == "w:cols") {
      DocxToggleAttr(e, "equalWidth", columns.EqualWidth);
      if (HasWAttr(e, "num")) columns.ColumnCount = std::clamp(DocxIntOr(DocxWAttr(e, "num"), 1), 1, MaxColumns);
      DocxToggleAttr(e, "sep", columns.LineBetween);
      if (HasWAttr(e, "space")) columns.Spacing = std::clamp(DocxIntOr(DocxWAttr(e, "space"), 720), 0, MaxTwips);
      if (!columns.EqualWidth) {
        // Columns of unequal width are counted from the w:col elements with a width above 0, which
        // replaces the number given in "num". At least one column remains.
        int32_t count = 0;
        for (const auto& col : e.Children) {
          if (col->Name != "w:col" || count >= MaxColumns) continue;
          const int32_t width = std::clamp(DocxIntOr(DocxWAttr(*col, "w"), 0), 0, MaxTwips);
          if (width == 0) continue;
          TColumnBounds& bounds = columns.Columns[size_t(count)];
          bounds.Width = width;
          bounds.Spacing = std::clamp(DocxIntOr(DocxWAttr(*col, "space"), 720), 0, MaxTwips);
          ++count;
        }
        columns.ColumnCount = std::max(count, 1);
      }
    } else if (e.Name == "w:footnotePr") {
      ReadNoteOptions(e, section.Footnotes);
    } else if (e.Name == "w:endnotePr") {
      ReadNoteOptions(e, section.Endnotes);
    } else if (e.Name == "w:headerReference" || e.Name == "w:footerReference") {
      const bool header = e.Name == "w:headerReference";
      const std::string type = DocxWAttr(e, "type");
      // Any type other than "even" and "first", including a missing one, selects the header or
      // footer of odd pages.
      const int32_t slot = type == "even" ? (header ? HeaderFooterSlot::EvenHeader : HeaderFooterSlot::EvenFooter)
                           : type == "first" ? (header ? HeaderFooterSlot::FirstHeader : HeaderFooterSlot::FirstFooter)
                                             : (header ? HeaderFooterSlot::OddHeader : HeaderFooterSlot::OddFooter);
      ReadHeaderFooter(slot, e.Attr("r:id"));
    } else if (e.Name == "w:noEndnote") {
      page.SuppressEndnotes = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:pgMar") {
      const auto margin = [&](std::string_view name, int32_t fallback, int32_t& target, bool absolute) {
        if (!HasWAttr(e, name)) return;
        // A margin that is present but not a number takes the fallback; an absent one keeps the
        // section's value. Top and bottom are stored without their sign, so -1440 becomes 1440.
        const int32_t given = Clamped(DocxIntOr(DocxWAttr(e, name), fallback));
        target = absolute ? std::abs(given) : given;
      };
      margin("bottom", 1440, page.BottomMargin, true);
      margin("top", 1440, page.TopMargin, true);
      margin("left", 1800, page.LeftMargin, false);
      margin("right", 1800, page.RightMargin, false);
      margin("header", 720, page.HeaderDistance, false);
      margin("footer", 720, page.FooterDistance, false);
    } else if (e.Name == "w:pgNumType") {
      if (HasWAttr(e, "start")) section.PageNumberStart = std::clamp(DocxIntOr(DocxWAttr(e, "start"), -1), -1, 32767);
      const std::string format = DocxWAttr(e, "fmt");
      section.PageNumberFormat = format == "lowerLetter" ? PageNumberFormat::LowerLetters
                                 : format == "upperLetter" ? PageNumberFormat::UpperLetters
                                 : format == "lowerRoman"  ? PageNumberFormat::LowerRoman
                                 : format == "upperRoman"  ? PageNumberFormat::UpperRoman
                                                           : PageNumberFormat::Decimal;
      // Another format than the section before's changes the numbering here.
      section.PageNumberFormatChanges = 0;
      // The section is found by its address. The search starts at 1 because the first section has
      // none before it to differ from.
      for (int32_t k = 1; k < FDoc.SectionCount(); ++k)
        if (&FDoc.Section(k) == &section && FDoc.Section(k - 1).PageNumberFormat != section.PageNumberFormat)
          section.PageNumberFormatChanges = 1;
    } else if (e.Name == "w:pgSz") {
      if (HasWAttr(e, "w")) page.PageWidth = Clamped(DocxIntOr(DocxWAttr(e, "w"), 12240));
      if (HasWAttr(e, "h")) page.PageHeight = Clamped(DocxIntOr(DocxWAttr(e, "h"), 15840));
      if (DocxWAttr(e, "orient") == "landscape") page.Orientation = 1;
    } else if (e.Name == "w:titlePg") {
      page.DifferentFirstPage = uint8_t(DocxToggle(e, false));
    } else if (e.Name == "w:type") {
      // The type says how this section begins, but the break is kept with the section before, so
      // it is written there. The first section has no such break. Any value not named here gives
      // 1, a new page.
      if (FDoc.SectionCount() > 1) {
        TSection& previous = FDoc.Section(FDoc.SectionCount() - 2);
        previous.Format.SectionBreakKind = value == "continuous" ? 0 : value == "evenPage" ? 2 : value == "oddPage" ? 3 : 1;
      }
    }
  }
}

}  // namespace tessarin
