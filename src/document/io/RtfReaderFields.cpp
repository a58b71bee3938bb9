// Fields, bookmarks, index entries, pictures and objects are not read yet: their groups are
// skipped, except that a field keeps its result as plain text.
#include "document/io/RtfReader.h"

namespace tessarin {

bool TRtfReader::DispatchFieldDestination(int32_t index) {
  switch (TRtfKeyword(index)) {
    case TRtfKeyword::field: ReadGroupContent(true); return true;
    case TRtfKeyword::fldinst:
    case TRtfKeyword::bkmkstart:
    case TRtfKeyword::bkmkend:
    case TRtfKeyword::xe:
    case TRtfKeyword::pict:
    case TRtfKeyword::picprop:
    case TRtfKeyword::jpegdata:
    case TRtfKeyword::object:
    case TRtfKeyword::objclass:
    case TRtfKeyword::objname:
    case TRtfKeyword::objdata:
    case TRtfKeyword::result: SkipRestOfGroup(); return true;
    default: return false;
  }
}

bool TRtfReader::ApplyObjectWord(const TRtfToken&, int32_t) { return false; }

}  // namespace tessarin
