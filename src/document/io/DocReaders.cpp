#include "document/io/DocReaders.h"

#include "document/io/PlainTextReader.h"

namespace tessarin {

void RegisterDocReaders() { RegisterTextReader(); }

}  // namespace tessarin
