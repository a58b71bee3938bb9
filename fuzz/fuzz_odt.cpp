// The ODT reader reads packages from files and drops: outside input of every shape. Each input
// is read two ways: as the archive itself, whose members are listed and unpacked and which is
// loaded as a document, and as the body of the content member in a package made around it (also
// as the styles, master pages and settings), so that the XML tree and the reader see shapes that
// deflated data would hide. What the second read made is written as RTF and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "document/formats/odt/OdtReader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TReaderSession session("odt", true);
  static const bool registered = [] {
    RegisterOdtReader();
    RegisterRtfReader();
    return true;
  }();
  (void)registered;
  if (size > (4u << 20)) return 0;
  session.NextInput();
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::ReadAsArchive(input, TDocFormat::Odt);
  {
    // The input is the body; the styles, master pages and settings are cut from it too.
    const std::string office = "<office:document-content><office:automatic-styles>" + input +
                               "</office:automatic-styles><office:body><office:text>" + input +
                               "</office:text></office:body></office:document-content>";
    const std::string styles = "<office:document-styles><office:styles>" + input + "</office:styles><office:automatic-styles>" +
                               input + "</office:automatic-styles><office:master-styles>" + input +
                               "</office:master-styles></office:document-styles>";
    const std::string settings = "<office:document-settings><office:settings>" + input + "</office:settings></office:document-settings>";
    const std::string package = fuzz::StoredArchive({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                                     {"content.xml", office},
                                                     {"styles.xml", styles},
                                                     {"settings.xml", settings},
                                                     {"meta.xml", "<office:document-meta><office:meta>" + input + "</office:meta></office:document-meta>"},
                                                     {"Pictures/a.png", input}});
    TDoc doc(true);
    if (fuzz::LoadFromMemory(doc, package, TDocFormat::Odt)) fuzz::WriteAndReadAgain(doc);
  }
  return 0;
}
