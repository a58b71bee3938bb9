// ProgramStatistics.h — the Word Count command's message: the counts of the selection or of the
// document, with the file's size, format and dates.
#pragma once

namespace tessarin {

class TDoc;

void ShowDocumentStatistics(TDoc& doc);

}  // namespace tessarin
