/*
 * Connects the page writer with the save routine. RegisterHtmlWriter installs WriteHtml, which
 * takes its settings from the current THtmlPageScope, or defaults when there is none, and turns
 * exceptions into a result code. WriteHtmlPage does the export itself and can be called directly
 * with settings of its own.
 */
#include "export/html/HtmlWriter.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "document/editing/Bookmarks.h"
#include "document/editing/TableQueries.h"
#include "document/io/DocWriters.h"
#include "document/layout/LineBreakingServices.h"
#include "document/layout/Pagination.h"
#include "document/layout/TLine.h"
#include "document/model/FieldInstructions.h"
#include "document/model/FieldResults.h"
#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TSection.h"
#include "export/html/HtmlPageWriter.h"
#include "foundation/Errors.h"

namespace tessarin {

namespace {

const THtmlPageSettings*& CurrentSettings() {
  static const THtmlPageSettings* settings = nullptr;
  return settings;
}

}  // namespace

// Keeps the address, not a copy, so the settings must outlive the scope. Nested scopes must end in
// reverse order, since each puts back the pointer it found.
THtmlPageScope::THtmlPageScope(const THtmlPageSettings& settings) : FPrevious(CurrentSettings()) {
  CurrentSettings() = &settings;
}

THtmlPageScope::~THtmlPageScope() { CurrentSettings() = FPrevious; }

void WriteHtmlPage(TDoc& doc, IDocWriteOutput& output, const std::filesystem::path& pageFile,
                   const THtmlPageSettings& settings) {
  // Tab widths come from the line layout, which only a program with a measurer has.
  if (LineBreakingServices().Measurer) PaginateAll(doc);
  THtmlPageWriter writer(doc, output, pageFile, settings);
  writer.WritePage();
}

uint8_t WriteHtml(TDocWriteContext& context) {
  static const THtmlPageSettings defaults;
  const THtmlPageSettings& settings = CurrentSettings() ? *CurrentSettings() : defaults;
  try {
    WriteHtmlPage(context.Doc, context.Output, context.FileName, settings);
    return 0;
  } catch (const TAbort&) {
  } catch (const TFileError&) {
  } catch (const std::exception&) {
  }
  // Each handler above ends here: the cause is dropped and just the code goes back.
  return 2;
}

void RegisterHtmlWriter() { SetHtmlWriter(WriteHtml); }

}  // namespace tessarin
