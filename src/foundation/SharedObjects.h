// SharedObjects.h — what the foundation sets up before anything else runs, and the program-wide
// managers and work buffers that live from before the main window is made until after it is gone.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/Geometry.h"

namespace tessarin {

class IFontSystem;
class IKeyboardLayouts;
class IPictureDecoder;
class TMemory;
struct TBitmap32;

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

// Two work lists of the main thread, empty at start-up. Same errors as SharedBuffer.
constexpr int32_t SharedListCount = 2;
std::vector<int32_t>& SharedList(int32_t index);

// What the shared objects need from the running program beyond the fonts.
struct TSharedObjectsSetup {
  int32_t ScreenWidth = 0;  // the service bitmap is made for this screen plus its margin
  int32_t ScreenHeight = 0;
  IPictureDecoder* Decoder = nullptr;  // reads the shared glyphs; without one they stay empty
  IKeyboardLayouts* Layouts = nullptr;  // the layout manager's source; the installed ones when null
};

// After the settings store is open and before the main window, in this order: five work
// buffers, the service bitmap, the program's default character set and code page (those of the
// user's language), the caret bitmap, three more buffers, the font, colour, kerning, style, tab
// and layout managers (the colour and style managers rely on the font table), the two lists and
// the shared glyphs. In portable mode the fonts in the program's folder are made usable. A
// missing glyph resource leaves the glyphs empty, so that lists draw without their marks rather
// than the program not starting. When any step throws, what was made is freed again before the
// exception goes on. Throws std::logic_error when the shared objects exist already.
void CreateSharedObjects(IFontSystem& fonts, const TSharedObjectsSetup& setup = {});
// At shutdown, after the main window: frees the service bitmap, the caret bitmap, the colour,
// kerning, style, tab, layout and font managers, the language manager and the shared glyphs in
// that order, then the buffers and lists, and puts the default character set and code page back
// to their values before start-up. Freeing what does not exist is nothing.
void FreeSharedObjects();
bool SharedObjectsExist();

// The backup-files folder of the settings.
std::filesystem::path GetBackupFolder();

// Narrows rect, the bitmap's whole rectangle at first, to the picture without the margins of
// the page colour (a COLORREF; the active palette's page background in the first form), keeping
// 5 pixels of margin at each edge and at least 5 pixels of height and 10 of width.
void TrimBackgroundMargins(const TBitmap32& bitmap, TRect& rect);
void TrimBackgroundMargins(const TBitmap32& bitmap, TRect& rect, uint32_t pageColor);

}  // namespace tessarin
