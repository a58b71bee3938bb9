// DocReader.h — the reader of Word binary documents (Word 97 to 2003, and Word 6/95) that the
// load routine runs for the DOC format.
#pragma once

namespace tessarin {

class TLoadContext;

// Reads the compound file the load's file or memory block holds into its document. False
// after a message: an encrypted file is refused with an information box; a damaged file (a
// table or page outside its stream, a looping sector chain) ends with "Error opening
// document" and what is damaged where, the paragraphs read so far staying in the document.
bool ReadDoc(TLoadContext& context);
void RegisterDocReader();

}  // namespace tessarin
