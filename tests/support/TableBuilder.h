// TableBuilder.h — tables for tests, on top of the document notation of DocBuilder.h.
//
// Table rows are made first and named, so that the notation's "{row name}" carries them.
// In a story text "[[" and "]]" enclose the paragraphs that are table paragraphs: every
// paragraph that begins between them gets the table value in its paragraph format.
// Example, a table of two rows of two cells between two text paragraphs:
//   tables.Row("r0", {1440, 2880}); tables.Row("r1", {1440, 2880});
//   tables.Build("Before\n[[A{cell}B{cell}{row r0}C{cell}D{cell}{row r1}]]After\n");
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/model/TDoc.h"
#include "document/model/TTableRow.h"
#include "support/DocBuilder.h"

namespace tessarin::test {

class TTableBuilder {
public:
  // The rows live as long as the builder.
  TTableRow& Row(const std::string& name, const std::vector<int32_t>& rightEdges, int32_t leftEdge = 0);
  TTableRow& RowByName(const std::string& name) const;

  std::unique_ptr<TDoc> Build(const TStoryTexts& stories);
  std::unique_ptr<TDoc> Build(std::string_view main) { return Build(TStoryTexts{std::string(main), {}, {}, {}}); }

  TDocBuilder& Docs() { return FDocs; }

private:
  // The story text without the brackets, and the table paragraphs' indexes in the story.
  std::string StripBrackets(std::string_view text, std::vector<int32_t>& tablePars) const;

  TDocBuilder FDocs;
  std::vector<std::pair<std::string, std::unique_ptr<TTableRow>>> FRows;
};

}  // namespace tessarin::test
