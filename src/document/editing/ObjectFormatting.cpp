/*
 * Carries out each requested change of object parameters as its own sub-operation of the open
 * operation, then copies the present caret and selection into the post actions. The registered
 * body takes its list of changes from slot 0.
 */
#include "document/editing/ObjectFormatting.h"

#include <memory>

#include "document/model/TDoc.h"
#include "document/model/TDocObject.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"

namespace tessarin {

void PostActionsKeepPlace(TDoc& doc) {
  TPostActions& actions = doc.CurrentPostActions();
  actions.Caret = doc.Caret();
  actions.Selection->Assign(doc.Selection());
}

void FormatObjects(TDoc& doc, const std::vector<TObjectFormatChange>& changes) {
  for (const TObjectFormatChange& change : changes) {
    if (!change.Object || change.Object->FormatParams() == change.Params) continue;
    // The new parameters must be in the step before Execute runs, and the document gets ownership
    // only after that, so op is empty from then on.
    auto op = std::make_unique<TFormatObjOperation>(doc, *change.Object, change.Par);
    op->Params->Assign(change.Params);
    op->Execute();
    doc.AddSubOperation(std::move(op));
  }
  PostActionsKeepPlace(doc);
}

void RegisterObjectFormattingBody() {
  RegisterOperationBody(otFormatObjects, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    FormatObjects(doc, params.Ref<std::vector<TObjectFormatChange>>(0));
  });
}

}  // namespace tessarin
