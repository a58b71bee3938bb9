/*
 * Removes a section's paragraphs inside an operation of its own. Section bounds are refreshed and
 * checked before anything opens; then the text is deleted, the caret is placed and the operation
 * is closed and committed. Deleting the last section needs a step more, because the break to
 * remove is in the section before it.
 */
#include "document/editing/SectionDeletion.h"

#include <algorithm>
#include <memory>

#include "document/editing/EditPrimitives.h"
#include "document/editing/TableQueries.h"
#include "document/model/PageOpSteps.h"
#include "document/model/TDoc.h"
#include "document/model/TDocSelection.h"
#include "document/model/TDocState.h"
#include "document/model/TOperation.h"
#include "document/model/TOperationType.h"
#include "foundation/TMemory.h"

namespace tessarin {

void DeleteSection(TDoc& doc, int32_t index) {
  doc.UpdateSections();
  if (index < 0 || index >= doc.SectionCount() || doc.SectionCount() < 2) return;
  TSection& section = doc.Section(index);
  const int32_t first = section.FirstPar();
  int32_t last = section.LastPar();
  if (first < 0 || last < first || last >= doc.ParCount()) return;
  const bool lastSection = index == doc.SectionCount() - 1;

  TSensitiveOperation sensitive(doc);
  auto operation = std::make_unique<TOperation>(doc, okDeleteText);
  doc.BeginOperation(operation.get());
  try {
    TPushedState noNormalization(doc.State(), TableState::NoTableNormalization);
    int32_t start = first;
    if (lastSection) {
      // The previous section's break moves into a paragraph of its own, which goes with the
      // deleted text. The break's section is the one that goes: the document's last section
      // object stays, with the settings the deleted section had.
      const int32_t breakPar = first - 1;
      // The last character of the paragraph, where the break stands. If the deleted section has
      // paragraphs 5 to 8, the break is in 4; the inserted paragraph end pushes it into 5 and the
      // text to 6 to 9, so start becomes 5 and last 9.
      const TDocPos breakPos{breakPar, std::max(doc.Par(breakPar).Length() - 1, 0), 0, 0};
      UpdateTypingFormat(doc, breakPos, false);
      TMemory parEnd;
      parEnd.AppendByte(13);
      InsertText(doc, parEnd, breakPos, 0);
      start = breakPar + 1;
      ++last;
    }
    DeleteFragments(doc, nullptr, TDocPos{start, 0, 0, 0}, DeleteFlag::NoHeaderTransfer | DeleteFlag::MayRemoveLastMark,
                    TDocPos{last, doc.Par(last).Length(), 0, 0});
    doc.UpdateSections();
    // After the last section is deleted, start can lie past the end, so the caret falls back to
    // the last remaining paragraph.
    const int32_t caretPar = std::min(start, doc.ParCount() - 1);
    doc.Caret() = TDocPos{caretPar, 0, 0, 0};
    doc.Selection().SetRange(caretPar, 0, caretPar, 0);
    doc.CurrentPostActions().Caret = doc.Caret();
    doc.CurrentPostActions().Selection->Assign(doc.Selection());
  } catch (...) {
    // The document was given a plain pointer to the operation, so it is closed here before
    // unwinding destroys the object. Nothing is committed on this path.
    doc.EndOperation();
    throw;
  }
  doc.EndOperation();
  CommitRecordedOperation(doc, std::move(operation), true);
}

}  // namespace tessarin
