/*
 * Brings another document's page settings and styles into a document within one operation. The
 * styles are imported into a copy of the document's sheet, the lists they name are copied over,
 * and the finished sheet is handed to the restyling step, so the document's own sheet is not
 * edited along the way.
 */
#include "document/editing/DocTemplates.h"

#include <map>
#include <memory>
#include <vector>

#include "document/editing/Styles.h"
#include "document/model/TAutoList.h"
#include "document/model/TDoc.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "document/model/TSection.h"
#include "document/model/TStyleSubOperations.h"
#include "document/model/TagObjects.h"
#include "foundation/TStyleManager.h"
#include "foundation/UndefValue.h"

namespace tessarin {

namespace {

// Imported styles still name the source's lists; each becomes one copy in the document.
void CopySourceLists(TDoc& doc, TStyleList& sheet, const std::vector<int32_t>& touched) {
  // Maps a source list to its copy, so styles that shared a list still share one.
  std::map<int32_t, int32_t> copies;
  for (const int32_t index : touched) {
    // A reference into the style itself, so the assignments below change the sheet.
    int32_t& ref = sheet.Style(index).ParFormat[ParValue::AutoList];
    // Skips styles with no list, with the value unset, or with a list the document already knows.
    if (ref == 0 || ref == UndefValue || doc.ListOfRef(ref)) continue;
    auto found = copies.find(ref);
    if (found == copies.end()) {
      const TAutoList* source = TagObject<TAutoList>(ref);
      if (!source) {
        // The list cannot be found, so the style goes on without one.
        ref = 0;
        continue;
      }
      auto copy = std::make_unique<TAutoList>();
      copy->AssignToDoc(*source, doc);
      found = copies.emplace(ref, doc.AddList(std::move(copy)).TagRef()).first;
    }
    ref = found->second;
  }
}

}  // namespace

void ApplyDocTemplate(TDoc& doc, const TDoc& source) {
  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okApplyDocTemplate);
  doc.BeginOperation(operation.get());
  try {
    if (source.SectionCount() > 0 && doc.ParCount() > 0) {
      const int32_t last = doc.StoryLastPar(Story::Main);
      const TDocRange main{{0, 0, 0, 0}, {last, doc.Par(last).Length(), 0, 0}};
      doc.ChangePageSettings(source.Section(0).PageParams, main);
    }
    auto info = std::make_unique<TFormatStyleListInfo>();
    info->NewStyleList = std::make_unique<TStyleList>(&doc);
    info->NewStyleList->Assign(doc.Styles());
    TImportStylesInfo import(source.Styles());
    import.ReplaceExisting = true;
    for (int32_t i = 0; i < source.Styles().Count(); ++i) import.Selected.push_back(i);
    const int32_t before = doc.Styles().Count();
    if (info->NewStyleList->ImportStyles(import, nullptr)) {
      for (const int32_t replaced : import.Replaced)
        if (replaced < before) info->Changed.push_back(replaced);
      std::vector<int32_t> touched = import.Added;
      touched.insert(touched.end(), import.Replaced.begin(), import.Replaced.end());
      // Must precede the restyling, which takes the sheet over.
      CopySourceLists(doc, *info->NewStyleList, touched);
      if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(*info->NewStyleList);
      FormatDocumentStyles(doc, {}, std::move(info));
    }
  } catch (...) {
    doc.EndOperation();
    throw;
  }
  doc.EndOperation();
  if (operation->IsEmpty()) return;
  operation->Finish();
  doc.ApplyPostActions();
  doc.CommitOperation(std::move(operation));
  // The styles were identified in the new sheet before it was handed over; this repeats it on the
  // sheet the document now holds.
  if (StyleManagerExists()) StyleManager().IdentifyBuiltInStyles(doc.Styles());
}

}  // namespace tessarin
