#include "document/model/DefaultTableFormats.h"

#include <algorithm>

#include "foundation/Paths.h"

namespace tessarin {

namespace {

IDefaultTableReader* TableReader = nullptr;

constexpr int32_t BuiltInRows = 2;
constexpr int32_t BuiltInCells = 3;
constexpr int32_t HalfPoint = 10;         // twips
constexpr int32_t BuiltInCellGap = 108;  // twips of margin left and right in each cell

TRowFormat BuiltInRow() {
  TRowFormat row;
  row.MarginLeft = BuiltInCellGap;
  row.MarginRight = BuiltInCellGap;
  row.CellCount = BuiltInCells;
  for (int32_t i = 0; i < BuiltInCells; ++i) {
    TCellRecord& cell = row.Cells[size_t(i)];
    cell.RightEdge = UndefValue;
    cell.MarginTop = cell.MarginLeft = cell.MarginRight = cell.MarginBottom = UndefValue;
    for (TBorderRecord& border : cell.Borders) border = {HalfPoint, SingleBorder, AutoColor, {}};
  }
  return row;
}

}  // namespace

void SetDefaultTableReader(IDefaultTableReader* reader) { TableReader = reader; }
IDefaultTableReader* InstalledDefaultTableReader() { return TableReader; }

TDefaultTable BuiltInDefaultTable() {
  TDefaultTable table;
  table.Rows.assign(size_t(BuiltInRows), BuiltInRow());
  table.CellFormats.assign(size_t(BuiltInRows * BuiltInCells), {DefTableParFormat(), DefCharFormat()});
  // Each cell holds one paragraph and each row ends with a paragraph of its own.
  table.ParagraphCount = BuiltInRows * (BuiltInCells + 1);
  return table;
}

std::vector<TRowFormat> LoadDefaultTableFormats(std::vector<TDefaultCellFormat>* buffer) {
  std::optional<TDefaultTable> read;
  if (TableReader) {
    read = TableReader->ReadDefaultTable(GetDefaultTablePath());
  } else {
    read = BuiltInDefaultTable();
  }
  if (!read) return {};
  TDefaultTable& table = *read;
  for (TRowFormat& row : table.Rows)
    for (TCellRecord& cell : row.Cells) {
      cell.DefaultParFormat = nullptr;
      cell.DefaultCharFormat = nullptr;
    }

  if (buffer) {
    // A reader's counts need not agree; slots go only as far as both the buffer and the cell
    // formats reach; a cell beyond them keeps no references.
    buffer->assign(size_t(std::max(0, table.ParagraphCount)), TDefaultCellFormat{});
    size_t slot = 0;
    for (TRowFormat& row : table.Rows) {
      const int32_t count = row.ValidCellCount();
      for (int32_t i = 0; i < count; ++i) {
        TCellRecord& cell = row.Cells[size_t(i)];
        if (slot < buffer->size() && slot < table.CellFormats.size()) {
          (*buffer)[slot] = table.CellFormats[slot];
          cell.DefaultParFormat = &(*buffer)[slot].ParFormat;
          cell.DefaultCharFormat = &(*buffer)[slot].CharFormat;
          ++slot;
        }
      }
    }
  }
  return std::move(table.Rows);
}

}  // namespace tessarin
