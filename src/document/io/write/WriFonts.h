// WriFonts.h — the font list of a Write file, kept apart because the font manager's headers
// cannot share a translation unit with the load context's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tessarin {

// Font manager indexes by the file's font numbers: the installed font of each name, or else a
// substitute entry for the name in the program's default character set; -1 for an empty name.
std::vector<int32_t> WriFontList(const std::vector<std::string>& names);

}  // namespace tessarin
