// PictureColorReduction.h — reducing the colours of the selected pictures as one undoable step
// named "format picture": each picture with more colours than asked becomes a palette PNG.
#pragma once
#include <cstdint>
#include <vector>

namespace tessarin {

class TDoc;
class TDocObject;

// Depth n (0..7) asks for at most 2^(n+1) colours.
constexpr int32_t ColorsOfDepth(int32_t depth) { return 2 << depth; }

// Inside an open operation: every object of the list with more colours than the depth allows
// gets a reduced picture. Pictures that cannot be decoded are left as they are.
void ProcessPictures(TDoc& doc, const std::vector<TDocObject*>& objects, int32_t depth);

// Installs the body of otProcessPictures; slot 0: uint8_t depth. The body works on the
// selected pictures.
void RegisterPictureColorReductionBody();

}  // namespace tessarin
