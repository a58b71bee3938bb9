// DefaultTableFile.h — the user's default table, read from its file for the tables the program
// inserts: through the open document that has the file, else through a hidden document.
#pragma once
#include <filesystem>
#include <optional>

#include "document/model/DefaultTableFormats.h"

namespace tessarin {

class TDoc;

// The document's first table: its rows' formats, each cell's first paragraph's paragraph format
// and the character format at its start, in row order, and the paragraphs the table spans.
// Nothing when the document holds no table.
std::optional<TDefaultTable> DefaultTableOf(TDoc& doc);

class TDefaultTableFile final : public IDefaultTableReader {
public:
  // Nothing when the file is missing, cannot be read as RTF or holds no table.
  std::optional<TDefaultTable> ReadDefaultTable(const std::filesystem::path& file) override;
};

}  // namespace tessarin
