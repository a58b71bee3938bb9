// DocxReader.h — the reader of DOCX packages (and of their template and macro-enabled kinds)
// that the load routine runs for the DOCX format.
#pragma once

namespace tessarin {

class TLoadContext;

// Reads the package the load's file or memory block holds into its document. False after a
// message: a damaged package (a member that does not unpack, a part beyond the limits) names
// the member and its position; a package without a main document part says so.
bool ReadDocx(TLoadContext& context);
void RegisterDocxReader();

}  // namespace tessarin
