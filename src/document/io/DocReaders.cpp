/*
 * Calls the registration function of each format's reader in turn; the reading code itself and the
 * bookkeeping lie behind the headers included here.
 */
#include "document/io/DocReaders.h"

#include "document/formats/doc/DocReader.h"
#include "document/formats/docx/DocxReader.h"
#include "document/formats/odt/OdtReader.h"
#include "document/io/text/PlainTextReader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/io/write/WriteReader.h"

namespace tessarin {

void RegisterDocReaders() {
  RegisterDocReader();
  RegisterDocxReader();
  RegisterOdtReader();
  RegisterRtfReader();
  RegisterTextReader();
  RegisterWriteReader();
}

}  // namespace tessarin
