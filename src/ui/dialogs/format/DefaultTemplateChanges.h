// DefaultTemplateChanges.h — what the "Default..." buttons of the Font, Paragraph and Page
// Settings dialogs do to the template of new documents once the user agreed: each is one
// undoable operation over the template's whole main text.
#pragma once
#include "document/layout/TPageParams.h"
#include "foundation/FormatRecords.h"

namespace tessarin {

class TDoc;

void ApplyFontToWholeText(TDoc& doc, const TCharFormat& format);
void ApplyParFormatToWholeText(TDoc& doc, const TParFormat& format);
void ApplyPageParamsToWholeDoc(TDoc& doc, const TPageParams& params);

}  // namespace tessarin
