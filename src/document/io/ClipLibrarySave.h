// ClipLibrarySave.h — Add To Clip Library: the selection stored as a clip in the clip library
// folder, as a document, or as a picture file when one picture is selected.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace tessarin {

class IPictureSaveHost;
class ISaveCommandHost;
class TDoc;

// The title a document clip is named after: from the start of the selection's first range to
// the end of the sentence there, not beyond that range nor its first paragraph, without the
// separators at its end, at most 50 characters, characters a file name cannot hold and control
// characters made blanks, no blanks at either end. Empty without a selection.
std::string ClipTitle(TDoc& doc);
// The first "Clip n.ext" of the folder, n counting from 1, that no file has.
std::filesystem::path FirstFreeClipName(const std::filesystem::path& folder, const std::string& extension);

// The command: the clip library folder and its "Images" and "Tables" folders are made first;
// a clip must go into the library's folder tree. Returns 0 saved, 1 cancelled, 2 not written.
uint8_t AddToClipLibrary(TDoc& doc, ISaveCommandHost& host, IPictureSaveHost& pictures);

}  // namespace tessarin
