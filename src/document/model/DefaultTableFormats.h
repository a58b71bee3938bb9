// DefaultTableFormats.h — the user's default table: the row formats new tables take, with the
// paragraph and character format of each cell's first paragraph.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "foundation/FormatRecords.h"
#include "document/model/TTableRow.h"

namespace tessarin {

// The default formats of one cell paragraph: a slot of the buffer that cell records point into.
struct TDefaultCellFormat {
  TParFormat ParFormat;
  TCharFormat CharFormat;
};

// The first table of a default table document: its rows' formats, for each cell in row order
// the formats at the start of its first paragraph, and how many paragraphs the table holds
// (row-end paragraphs included).
struct TDefaultTable {
  std::vector<TRowFormat> Rows;
  std::vector<TDefaultCellFormat> CellFormats;
  int32_t ParagraphCount = 0;
};

// Reads the first table of the default table file ("Default Table.rtf", GetDefaultTablePath),
// using an open document that has that file when there is one. The document readers install it;
// nothing when the file is missing, cannot be read or holds no table.
class IDefaultTableReader {
public:
  virtual ~IDefaultTableReader() = default;
  virtual std::optional<TDefaultTable> ReadDefaultTable(const std::filesystem::path& file) = 0;
};
// Borrowed; nullptr uninstalls.
void SetDefaultTableReader(IDefaultTableReader* reader);
IDefaultTableReader* InstalledDefaultTableReader();

// The table used while no reader is installed: two rows of three cells with single half-point
// borders, cell edges spaced evenly over the width they are fitted to, and the default table
// paragraph and character formats as they stand now.
TDefaultTable BuiltInDefaultTable();

// Copies of the default table's row formats. With a buffer, it is sized to one slot per
// paragraph of the table and each cell's two format references point at its slot, so the
// buffer must outlive the copies' use of them and must not be resized meanwhile. A reader that
// finds no table gives an empty list.
std::vector<TRowFormat> LoadDefaultTableFormats(std::vector<TDefaultCellFormat>* buffer);

}  // namespace tessarin
