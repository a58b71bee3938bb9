#include "ui/dialogs/table/DefaultTableFile.h"

#include <exception>
#include <memory>
#include <system_error>
#include <vector>

#include "document/editing/TableQueries.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TTableRow.h"
#include "ui/dialogs/table/TablePropsForm.h"
#include "ui/mainwindow/DocDispatcher.h"
#include "ui/mainwindow/DocDispatcherInstall.h"

namespace tessarin {

std::optional<TDefaultTable> DefaultTableOf(TDoc& doc) {
  int32_t first = -1;
  for (int32_t par = 0; par < doc.ParCount() && first < 0; ++par)
    if (IsTablePar(doc, par)) first = par;
  if (first < 0) return std::nullopt;
  std::vector<TTableRow*> rows;
  TDocRange range;
  GetTableRows(doc, first, rows, range);
  if (rows.empty()) return std::nullopt;
  TDefaultTable table;
  for (const TTableRow* row : rows) table.Rows.push_back(row->Format);
  for (const int32_t par : CellFirstParagraphs(doc, range.Start.Par)) {
    // A table that follows straight after the first one is not part of it.
    if (par > range.Finish.Par) break;
    table.CellFormats.push_back({doc.Par(par).Format(), GetCharFormatAt(doc, TDocPos{par, 0, 0, 0})});
  }
  table.ParagraphCount = range.Finish.Par - range.Start.Par + 1;
  return table;
}

std::optional<TDefaultTable> TDefaultTableFile::ReadDefaultTable(const std::filesystem::path& file) {
  // The user may be editing the default table right now: what the window shows is what counts.
  if (HasDocDispatcher())
    if (TDoc* open = DocDispatcher().FindDoc(file, true)) return DefaultTableOf(*open);
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  auto hidden = std::make_unique<TDoc>(true);
  TDocOpeningOptions options;
  options.FileName = file;
  options.Format = int32_t(TDocFormat::Rtf);
  // Inserting a table never stops at a question about the template behind it.
  hidden->SetState(LoadState::QuietOpen, true);
  hidden->SetState(LoadState::FailOnWrongFormat, true);
  try {
    if (!LoadDocument(*hidden, options)) return std::nullopt;
    return DefaultTableOf(*hidden);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace tessarin
