/*
 * Registers the body that runs when a document's hyphenation options change.
 */
#include "language/hyphenation/HyphenationBodies.h"

#include <memory>

#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TEditDispatcher.h"
#include "document/model/TFormatSubOperations.h"
#include "document/model/TOperationType.h"

namespace tessarin {

void RegisterHyphenationBodies() {
  RegisterOperationBody(otChangeHyphenationOptions, [](TDoc& doc, const TOperationParams& params, TBodyResult&) {
    auto op = std::make_unique<TChangeHyphOptionsOperation>(doc, params.Ref<THyphenationSettings>(0));
    // The operation runs before it is handed over, because the move leaves op empty. The selection
    // and caret are recorded last, so they show the document after the change.
    op->Execute();
    doc.AddSubOperation(std::move(op));
    TPostActions& actions = doc.CurrentPostActions();
    actions.Selection->Assign(doc.Selection());
    actions.Caret = doc.Caret();
  });
}

}  // namespace tessarin
