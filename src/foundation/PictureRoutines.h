// PictureRoutines.h — small operations on pictures in memory: turning by a quarter, lightening.
// Enhanced and Windows metafiles are not converted here: pictures of those kinds are kept as the
// data they came as until a metafile player draws them.
#pragma once
#include <cstdint>

#include "platform/TBitmap32.h"

namespace tessarin {

// Tenths of the way toward white that LightenColor goes; 7 at start.
int32_t LightenAmount();
void SetLightenAmount(int32_t amount);

// c + LightenAmount x (255 - c) / 10, the quotient truncated and the result taken as a byte.
uint8_t LightenChannel(uint8_t c);
// A COLORREF with its red, green and blue each passed through LightenChannel.
uint32_t LightenColor(uint32_t color);
// Every pixel's red, green and blue lightened by amount tenths, LightenAmount left as it was.
// The bitmap becomes Opaque, as a picture without alpha.
void LightenBitmap(TBitmap32& bitmap, int32_t amount);

// Replaces the bitmap by itself turned 90 degrees counter-clockwise: Height wide and Width high,
// the pixel at (x, y) moving to (y, Width - 1 - x).
void RotateBitmap90(TBitmap32& bitmap);

}  // namespace tessarin
