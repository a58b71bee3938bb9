// The DOCX reader reads packages from files and drops: outside input of every shape. Each input
// is read two ways: as the archive itself, whose members are listed and unpacked and which is
// loaded as a document, and as the body of a main document part in a package made around it, so
// that the XML tree and the body reader see shapes that deflated data would hide. What the
// second read made is written as RTF and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "document/formats/docx/DocxReader.h"
#include "document/io/rtf/RtfReader.h"
#include "document/model/TDoc.h"

using namespace tessarin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz::TReaderSession session("docx", true);
  static const bool registered = [] {
    RegisterDocxReader();
    RegisterRtfReader();
    return true;
  }();
  (void)registered;
  if (size > (4u << 20)) return 0;
  session.NextInput();
  const std::string input(reinterpret_cast<const char*>(data), size);
  fuzz::ReadAsArchive(input, TDocFormat::Docx);
  {
    // The input is the body; a few parts the body refers to come with it, cut from the input.
    const std::string types =
        "<Types><Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
        "wordprocessingml.document.main+xml\"/><Override PartName=\"/word/styles.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/><Override PartName=\"/word/numbering.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/><Override "
        "PartName=\"/word/footnotes.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml."
        "footnotes+xml\"/></Types>";
    const std::string rels = "<Relationships><Relationship Id=\"rId1\" Target=\"header1.xml\"/>"
                             "<Relationship Id=\"rId2\" Target=\"media/image1.png\"/></Relationships>";
    const std::string package = fuzz::StoredArchive({{"[Content_Types].xml", types},
                                                     {"word/document.xml", "<w:document><w:body>" + input + "</w:body></w:document>"},
                                                     {"word/_rels/document.xml.rels", rels},
                                                     {"word/styles.xml", "<w:styles>" + input + "</w:styles>"},
                                                     {"word/numbering.xml", "<w:numbering>" + input + "</w:numbering>"},
                                                     {"word/footnotes.xml", "<w:footnotes>" + input + "</w:footnotes>"},
                                                     {"word/header1.xml", "<w:hdr>" + input + "</w:hdr>"},
                                                     {"word/media/image1.png", input}});
    TDoc doc(true);
    if (fuzz::LoadFromMemory(doc, package, TDocFormat::Docx)) fuzz::WriteAndReadAgain(doc);
  }
  return 0;
}
