// ClipInsertion.h — putting a clip of the clip library into a document, as the clip commands and
// the clip chooser do.
#pragma once
#include <filesystem>

namespace tessarin {

class TDoc;

// Inserts the clip file at the selection as one paste operation. The clip adopts the
// destination's formatting unless keepFormatting (Ctrl held); a clip of the Symbols folder keeps
// its own font either way.
void InsertClip(TDoc& doc, const std::filesystem::path& file, bool keepFormatting);

}  // namespace tessarin
