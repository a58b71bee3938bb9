// WriteReader.h — the reader of Windows Write documents (read only), which the load routine runs
// for their format.
#pragma once

namespace tessarin {

class TLoadContext;

// Reads the whole source and fills the document from it: the text with its character and
// paragraph formats, without header and footer paragraphs, metafile pictures as picture
// objects. False when the file cannot be read; a file source then shows "Error opening
// document" first.
bool ReadWriteDocument(TLoadContext& context);

// Hands the reader to the load routine.
void RegisterWriteReader();

}  // namespace tessarin
