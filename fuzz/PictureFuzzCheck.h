// PictureFuzzCheck.h — what every picture reader owes its caller, checked after each read: a
// bitmap within the size limits whose rows are all there, or a picture error.
#pragma once
#include <cstdlib>

#include "platform/IPictureDecoder.h"

namespace tessarin {

template <class Read>
void CheckPictureRead(Read read) {
  try {
    const TBitmap32 bitmap = read();
    if (!PictureSizeAllowed(bitmap.Width, bitmap.Height) || bitmap.Stride < bitmap.Width * 4 ||
        bitmap.Pixels.size() < size_t(bitmap.Stride) * size_t(bitmap.Height) || !bitmap.Opaque)
      std::abort();
  } catch (const TPictureError&) {
    // Refused with its reason.
  }
}

}  // namespace tessarin
