#include "document/io/DocReaders.h"

#include "document/io/PlainTextReader.h"
#include "document/io/RtfReader.h"
#include "document/io/WriteReader.h"

namespace tessarin {

void RegisterDocReaders() {
  RegisterRtfReader();
  RegisterTextReader();
  RegisterWriteReader();
}

}  // namespace tessarin
