// SharedObjects.h — what the foundation sets up before anything else runs, and the program-wide
// managers and work buffers that live from before the main window is made until after it is gone.
#pragma once
#include <cstdint>

namespace tessarin {

class IFontSystem;
class TMemory;

// The start-up of the utilities: fixes the program's file, folder, drive and portable mode from
// the installed system folders (SetSystemFolders), before any routine asks for them.
void InitProgramLocation();

// Work areas of the layout and painting code, main thread only. The fourth holds
// WaveLineBufferSize bytes from the start, as it also takes the points of wave lines.
constexpr int32_t SharedBufferCount = 8;
constexpr int32_t WaveLineBufferIndex = 3;
constexpr int32_t WaveLineBufferSize = 253440;
// Throws std::logic_error outside the life of the shared objects, std::out_of_range for an index
// outside 0..SharedBufferCount-1.
TMemory& SharedBuffer(int32_t index);

// After the settings store is open and before the main window: the work buffers, the program's
// default character set and code page (those of the user's language), then the font, colour,
// kerning, style and tab managers, in that order, as the colour and style managers rely on the
// font table. In portable mode the fonts in the program's folder are made usable. When any step
// throws, what was made is freed again before the exception goes on. Throws std::logic_error
// when the shared objects exist already.
void CreateSharedObjects(IFontSystem& fonts);
// At shutdown, after the main window: frees the colour, kerning, style, tab and font managers in
// that order, then the buffers, and puts the default character set and code page back to their
// values before start-up. Freeing what does not exist is nothing.
void FreeSharedObjects();
bool SharedObjectsExist();

}  // namespace tessarin
