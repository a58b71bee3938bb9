/*
 * Builds documents with tables from notation in which [[ and ]] enclose the table's paragraphs.
 * Build() strips these marks, lets FDocs build the remaining text, and then sets the Table value
 * on the paragraphs the marks enclosed. Rows have to be made with Row() before a notation names
 * them.
 */
#include "support/TableBuilder.h"

#include <stdexcept>

namespace tessarin::test {

TTableRow& TTableBuilder::Row(const std::string& name, const std::vector<int32_t>& rightEdges, int32_t leftEdge) {
  auto row = std::make_unique<TTableRow>();
  row->Format.LeftEdge = leftEdge;
  row->Format.CellCount = int32_t(rightEdges.size());
  for (size_t i = 0; i < rightEdges.size() && i < size_t(MaxTableCells); ++i) {
    TCellRecord& cell = row->Format.Cells[i];
    cell.RightEdge = rightEdges[i];
    for (TBorderRecord& border : cell.Borders) border = {10, SingleBorder, AutoColor, {}};
  }
  // The row is held by pointer, so moving that pointer into FRows leaves the object and the
  // returned reference in place.
  FDocs.Pars().Name(name, *row);
  FRows.emplace_back(name, std::move(row));
  return *FRows.back().second;
}

TTableRow& TTableBuilder::RowByName(const std::string& name) const {
  for (const auto& [rowName, row] : FRows) {
    if (rowName == name) return *row;
  }
  throw std::out_of_range("no row " + name);
}

// Paragraphs count from 0 within the story. "[[A{cell}{row r}]]B{par}" gives 0 and 1: the cell
// ends paragraph 0, the row tag ends 1, and B stands in 2.
std::string TTableBuilder::StripBrackets(std::string_view text, std::vector<int32_t>& tablePars) const {
  std::string out;
  int32_t par = 0;
  bool inTable = false;
  bool parMarked = false;
  const auto endPar = [&] {
    ++par;
    parMarked = false;
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 2, "[[") == 0) {
      inTable = true;
      i += 2;
      continue;
    }
    if (text.compare(i, 2, "]]") == 0) {
      inTable = false;
      i += 2;
      continue;
    }
    // A field end right behind an ending character still belongs to the paragraph it ends.
    const bool trailingFieldEnd = text.compare(i, 2, "{>") == 0;
    if (inTable && !parMarked && !trailingFieldEnd) {
      tablePars.push_back(par);
      parMarked = true;
    }
    const char c = text[i];
    if (c == '\n') {
      out += c;
      endPar();
      ++i;
      continue;
    }
    if (c == '{' && text.compare(i, 2, "{{") != 0) {
      const size_t close = text.find('}', i);
      if (close == std::string_view::npos) throw std::invalid_argument("unclosed { in table notation");
      const std::string_view item = text.substr(i + 1, close - i - 1);
      out += text.substr(i, close - i + 1);
      i = close + 1;
      // These items and the newline above advance the count, which must agree with how the
      // stripped text is later split into paragraphs, or the wrong ones get marked.
      if (item == "par" || item == "cell" || item.rfind("row ", 0) == 0 || item.rfind("sect ", 0) == 0) endPar();
      continue;
    }
    // Copies "{{" as a pair, so its second brace is not taken for the start of an item.
    const size_t length = c == '{' ? 2 : 1;
    out += text.substr(i, length);
    i += length;
  }
  return out;
}

std::unique_ptr<TDoc> TTableBuilder::Build(const TStoryTexts& stories) {
  std::vector<int32_t> tablePars[Story::Count];
  const TStoryTexts stripped{StripBrackets(stories.Main, tablePars[Story::Main]),
                             StripBrackets(stories.Footnotes, tablePars[Story::Footnotes]),
                             StripBrackets(stories.Endnotes, tablePars[Story::Endnotes]),
                             StripBrackets(stories.HeadersFooters, tablePars[Story::HeadersFooters])};
  auto doc = FDocs.Build(stripped);
  for (int32_t story = 0; story < Story::Count; ++story) {
    for (const int32_t par : tablePars[story]) {
      if (par < doc->StoryCount(story)) doc->Par(doc->StoryFirstPar(story) + par).Format()[ParValue::Table] = 1;
    }
  }
  return doc;
}

}  // namespace tessarin::test
