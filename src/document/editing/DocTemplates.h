// DocTemplates.h — taking the styles and the page settings of another document or template as
// one undoable operation of the active document.
#pragma once

namespace tessarin {

class TDoc;

// The page settings of the source's first section go to the whole main text; every style of the
// source is imported, replacing the document's style of the same name, and the document is
// restyled. One operation of kind "apply document template"; nothing is recorded when nothing
// changed. The source's lists that its styles use are copied into the document.
void ApplyDocTemplate(TDoc& doc, const TDoc& source);

}  // namespace tessarin
