// PageOpSteps.h — steps that page settings, header/footer editing and page numbering share:
// committing an operation they recorded by hand, setting paragraph values, and inserting
// content that carries a new section or field.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "document/model/DocPos.h"
#include "foundation/FormatRecords.h"
#include "foundation/TMemory.h"

namespace tessarin {

class TDoc;
class TOperation;
class TTagObject;

// Ends the recording of the operation and commits it after the update that follows a change;
// an empty operation, and any of a hidden document, is dropped. True when it was committed.
bool CommitRecordedOperation(TDoc& doc, std::unique_ptr<TOperation> operation, bool allowScroll);

// Runs the edit as one operation of the kind, recorded by hand inside a sensitive operation;
// the post actions keep the selection and caret the edit leaves. True when it was committed.
bool RunRecordedOperation(TDoc& doc, uint8_t kind, const std::function<void()>& edit, bool allowScroll);

// The values of `values` that are not UndefValue, given to the paragraphs first to last as
// one recorded step; nothing is recorded when no paragraph changes.
void FormatParagraphValues(TDoc& doc, int32_t first, int32_t last, const TParFormat& values);

// Inserts content whose tags name a section or field that nobody owns yet: the recorded step
// owns it while the content is out of the document. The caret goes behind the content.
void InsertContentWithObject(TDoc& doc, const TMemory& content, const TDocPos& pos, int32_t parBreaks,
                             std::unique_ptr<TTagObject> object);

// The break character in the typing format, carrying a continuous section that copies the
// section at the position; the first break that is inserted there takes the section's header
// and footer areas along, so that they stay with the text in front of them. The paragraph is
// split at the position, the break ending its first part.
void InsertSectionBreakCharacter(TDoc& doc, const TDocPos& pos);

}  // namespace tessarin
