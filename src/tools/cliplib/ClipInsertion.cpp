/*
 * Pastes a clip file through the general paste, inside a scope whose formatting choice must last
 * until the paste returns.
 */
#include "tools/cliplib/ClipInsertion.h"

#include "document/editing/Paste.h"
#include "document/io/FormatDetection.h"
#include "tools/cliplib/ClipLibrary.h"

namespace tessarin {

void InsertClip(TDoc& doc, const std::filesystem::path& file, bool keepFormatting) {
  TClipInsertionScope clip(IsClipInFolder(file, SymbolsFolderName), keepFormatting);
  PasteString(doc, file, DetectDocFormat);
}

}  // namespace tessarin
