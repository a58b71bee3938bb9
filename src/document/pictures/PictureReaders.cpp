/*
 * Decides which of four picture formats some data holds and passes data of a given kind to its
 * reader. Content is tested first, so a TIFF or Photo CD is recognised under any file name; the
 * extension counts only when neither test matches.
 */
#include "document/pictures/PictureReaders.h"

#include <string>

#include "document/pictures/TiffPictures.h"
#include "platform/IPictureDecoder.h"

namespace tessarin {

TOtherPictureKind OtherPictureKind(const std::filesystem::path& file, const uint8_t* data, size_t size) {
  if (LooksLikeTiff(data, size)) return TOtherPictureKind::Tiff;
  if (LooksLikePhotoCd(data, size)) return TOtherPictureKind::PhotoCd;
  std::string ext = file.extension().string();
  // Only A to Z are folded, independent of the locale, so ".PCX" matches ".pcx".
  for (char& c : ext) c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".pcx") return TOtherPictureKind::Pcx;
  if (ext == ".tga") return TOtherPictureKind::Targa;
  // A damaged file of these kinds still goes to its reader, which says what is wrong with it.
  if (ext == ".tif" || ext == ".tiff") return TOtherPictureKind::Tiff;
  if (ext == ".pcd") return TOtherPictureKind::PhotoCd;
  return TOtherPictureKind::None;
}

TBitmap32 ReadOtherPicture(TOtherPictureKind kind, const uint8_t* data, size_t size) {
  switch (kind) {
    case TOtherPictureKind::Tiff: return ReadTiff(data, size);
    case TOtherPictureKind::Pcx: return ReadPcx(data, size);
    case TOtherPictureKind::Targa: return ReadTarga(data, size);
    case TOtherPictureKind::PhotoCd: return ReadPhotoCd(data, size);
    case TOtherPictureKind::None: break;
  }
  // Reached for None and for a value outside the enumeration.
  throw TPictureError("not a TIFF, PCX, Targa or Photo CD picture");
}

}  // namespace tessarin
