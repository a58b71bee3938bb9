#include "document/io/DocReaders.h"

#include "document/io/text/PlainTextReader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/write/WriteReader.h"

namespace tessarin {

void RegisterDocReaders() {
  RegisterRtfReader();
  RegisterTextReader();
  RegisterWriteReader();
}

}  // namespace tessarin
