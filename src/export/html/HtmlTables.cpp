// The table writer of the HTML page: one grid of columns from every distinct cell edge of the
// table, cells placed on it with column spans, vertical merges as row spans, and the column
// widths in the first row that uses every column or in an extra row of no height.
#include <algorithm>
#include <map>

#include "document/editing/TableQueries.h"
#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "export/html/HtmlPageWriter.h"
#include "export/html/HtmlText.h"

namespace tessarin {

namespace {

// The last edge within 3 twips of x, searching from the end; -1 when none.
int32_t HtmlColumnEdgeIndex(const std::vector<int32_t>& edges, int32_t x) {
  for (int32_t i = int32_t(edges.size()) - 1; i >= 0; --i)
    if (std::abs(edges[size_t(i)] - x) < 4) return i;
  return -1;
}

std::string CssBorder(const TBorderRecord& border, const char* property) {
  if (border.Kind == NoBorder || border.Kind == 0 || border.Kind == UndefValue) return std::string(property) + ":none;";
  const bool colourless = border.Kind == 26 || border.Kind == 27;
  const std::string colour = colourless ? "" : " " + HTMLColorText(border.Color == AutoColor ? 0 : border.Color);
  return std::string(property) + ":" + TwipsToCssPt(border.Width) + " " + CssBorderStyle(border.Kind) + colour + ";";
}

}  // namespace

std::string THtmlPageWriter::CssColumnWidth(int32_t width) const {
  if (FPercentTotal > 0) return "width:" + CssFixed2(width * 100.0 / FPercentTotal) + "%;";
  return "width:" + TwipsToCssPt(width) + ";";
}

void THtmlPageWriter::WriteTable() {
  std::vector<TTableRow*> rows;
  TDocRange tableRange;
  GetTableRows(FDoc, FCurPar, rows, tableRange);
  if (rows.empty()) {
    // A paragraph marked as a table paragraph without a row around it is written as text.
    WriteParagraph();
    ++FCurPar;
    return;
  }
  const std::vector<int32_t> edges = GetTableColumnEdges(rows, false);
  if (edges.size() < 2) {
    // Rows without cells give no grid to place the text on: their paragraphs stand as text.
    for (; FCurPar <= tableRange.Finish.Par; ++FCurPar)
      if (ParEndCode(FDoc, FCurPar) != PlainCode::RowEnd || FDoc.Par(FCurPar).Length() > 1) WriteParagraph();
    return;
  }
  const int32_t total = edges.back() - edges.front();
  const int32_t lastEdge = int32_t(edges.size()) - 1;

  // Row spans, from the last row up, so that each merge start knows the rows below it.
  bool heightColumn = false;
  std::map<std::pair<size_t, int32_t>, int32_t> rowSpans;
  for (size_t r = rows.size(); r-- > 0;) {
    const TRowFormat& format = rows[r]->Format;
    for (int32_t c = format.ValidCellCount() - 1; c >= 0; --c) {
      const TCellRecord& cell = format.Cells[size_t(c)];
      if (!cell.VMergeFirst) continue;
      if (format.Height != 0) heightColumn = true;
      int32_t span = 1;
      for (size_t below = r + 1; below < rows.size(); ++below) {
        const TRowFormat& next = rows[below]->Format;
        bool continues = false;
        for (int32_t k = 0; k < next.ValidCellCount(); ++k) {
          const TCellRecord& other = next.Cells[size_t(k)];
          if (std::abs(other.RightEdge - cell.RightEdge) < 4 && other.VMerged && !other.VMergeFirst) {
            continues = true;
            break;
          }
        }
        if (!continues) break;
        ++span;
      }
      rowSpans[{r, c}] = span;
    }
  }
  size_t firstFull = rows.size();
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r]->Format.ValidCellCount() == lastEdge) {
      firstFull = r;
      break;
    }

  const TRowFormat& first = rows.front()->Format;
  FPercentTotal = first.PreferredWidth > 0 ? total : 0;
  std::string start = "<table style=\"border-spacing:0;border-collapse:collapse;";
  if (first.Alignment == 0 && edges.front() != 0) start += "margin-left:" + TwipsToCssPt(edges.front()) + ";";
  start += "width:";
  start += first.PreferredWidth > 0 ? std::to_string(first.PreferredWidth / 50) + "%" : TwipsToCssPt(total);
  if (first.Alignment == 1) start += ";margin-left:auto;margin-right:auto";
  else if (first.Alignment == 2) start += ";margin-left:auto;margin-right:0";
  Write(start + "\">\r\n");

  for (size_t r = 0; r < rows.size(); ++r) {
    const TRowFormat& row = rows[r]->Format;
    const int32_t height = std::abs(row.Height);
    Write(row.Height == 0 ? std::string("<tr>\r\n") : "<tr style=\"height:" + TwipsToCssPt(height) + "\">\r\n");
    const int32_t leftIndex = HtmlColumnEdgeIndex(edges, row.LeftEdge);
    if (leftIndex > 0)
      Write("<td colspan=\"" + std::to_string(leftIndex) + "\" style=\"" +
            CssColumnWidth(row.LeftEdge - edges.front()) + "border:none\"></td>\r\n");
    int32_t boundary = row.LeftEdge;
    const int32_t cellCount = row.ValidCellCount();
    // The row's text ends at its row-end paragraph, whatever number of cells its record names.
    int32_t rowEnd = FCurPar;
    while (rowEnd <= tableRange.Finish.Par && ParEndCode(FDoc, rowEnd) != PlainCode::RowEnd) ++rowEnd;
    const auto cellLastPar = [&] {
      int32_t lastPar = FCurPar;
      while (lastPar < rowEnd - 1 && ParEndCode(FDoc, lastPar) != PlainCode::CellEnd) ++lastPar;
      return lastPar;
    };
    for (int32_t c = 0; c < cellCount; ++c) {
      const TCellRecord& cell = row.Cells[size_t(c)];
      const int32_t left = boundary;
      boundary = cell.RightEdge;
      // Every cell holds paragraphs up to its cell end; a cell merged into the one above
      // writes none of them.
      const int32_t lastPar = cellLastPar();
      if (cell.VMerged && !cell.VMergeFirst) {
        FCurPar = std::min(lastPar + 1, rowEnd);
        continue;
      }
      std::string td = "<td";
      td += cell.VAlign == 0 ? " valign=\"top\"" : cell.VAlign == 1 ? " valign=\"middle\"" : " valign=\"bottom\"";
      if (cell.VMergeFirst) td += " rowspan=\"" + std::to_string(rowSpans[{r, c}]) + "\"";
      const int32_t span = HtmlColumnEdgeIndex(edges, cell.RightEdge) - HtmlColumnEdgeIndex(edges, left);
      if (span > 1) td += " colspan=\"" + std::to_string(span) + "\"";
      std::string style;
      if (r == firstFull) style += CssColumnWidth(cell.RightEdge - left);
      const auto margin = [](int32_t own, int32_t fallback) { return own == UndefValue ? fallback : own; };
      const int32_t ml = margin(cell.MarginLeft, row.MarginLeft);
      const int32_t mt = margin(cell.MarginTop, row.MarginTop);
      const int32_t mr = margin(cell.MarginRight, row.MarginRight);
      const int32_t mb = margin(cell.MarginBottom, row.MarginBottom);
      if (ml == mt && ml == mr && ml == mb)
        style += "padding:" + TwipsToCssPt(ml) + ";";
      else
        style += "padding-left:" + TwipsToCssPt(ml) + ";padding-right:" + TwipsToCssPt(mr) +
                 ";padding-top:" + TwipsToCssPt(mt) + ";padding-bottom:" + TwipsToCssPt(mb) + ";";
      if (cell.Shading != NoShading) style += "background:" + HTMLColorText(cell.Shading) + ";";
      const auto& b = cell.Borders;
      if (b[BorderSide::Left] == b[BorderSide::Top] && b[BorderSide::Left] == b[BorderSide::Right] &&
          b[BorderSide::Left] == b[BorderSide::Bottom])
        style += CssBorder(b[BorderSide::Left], "border");
      else
        style += CssBorder(b[BorderSide::Left], "border-left") + CssBorder(b[BorderSide::Right], "border-right") +
                 CssBorder(b[BorderSide::Top], "border-top") + CssBorder(b[BorderSide::Bottom], "border-bottom");
      Write(td + " style=\"" + style + "\">\r\n");
      for (; FCurPar <= lastPar && FCurPar < rowEnd; ++FCurPar) WriteParagraph();
      Write("</td>\r\n");
    }
    // Cells the record does not know of keep their text in plain cells.
    while (FCurPar < rowEnd) {
      const int32_t lastPar = cellLastPar();
      Write("<td>\r\n");
      for (; FCurPar <= lastPar; ++FCurPar) WriteParagraph();
      Write("</td>\r\n");
    }
    const int32_t rightIndex = HtmlColumnEdgeIndex(edges, boundary);
    if (rightIndex >= 0 && rightIndex != lastEdge)
      Write("<td colspan=\"" + std::to_string(lastEdge - rightIndex) + "\" style=\"" +
            CssColumnWidth(edges.back() - boundary) + "border:none\"></td>\r\n");
    if (heightColumn)
      Write("<td style=\"width:0;height:" + TwipsToCssPt(height) + ";border:none\"></td>\r\n");
    Write("</tr>\r\n");
    // Behind the cells stands the row-end paragraph.
    FCurPar = std::min(rowEnd, tableRange.Finish.Par) + 1;
  }
  if (firstFull == rows.size()) {
    Write("<tr style=\"height:0;border:none\">\r\n");
    for (int32_t i = 1; i <= lastEdge; ++i)
      Write("<td style=\"" + CssColumnWidth(edges[size_t(i)] - edges[size_t(i - 1)]) + "border:none\"></td>\r\n");
    if (heightColumn) Write("<td style=\"width:0;border:none\"></td>\r\n");
    Write("</tr>\r\n");
  }
  Write("</table>\r\n");
  FPercentTotal = 0;
  FCurPar = std::max(FCurPar, tableRange.Finish.Par + 1);
}

}  // namespace tessarin
