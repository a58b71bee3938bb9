// SectionDeletion.h — deleting a whole section with its text as one undoable step.
#pragma once
#include <cstdint>

namespace tessarin {

class TDoc;

// Deletes the paragraphs of the section (index into the document's sections). The last section
// goes by giving its settings to the one before it, whose break then ends nothing, so that the
// document's end keeps the page settings, columns and headers the deleted section had. A
// document of one section keeps it.
void DeleteSection(TDoc& doc, int32_t index);

}  // namespace tessarin
