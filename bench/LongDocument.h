// LongDocument.h — a long generated document, the same content as RTF and as DOCX: paragraphs
// of words with a bold or italic word, an accented letter or a tab now and then, headings, and
// a footer that numbers the pages with fields.
#pragma once
#include <cstdint>
#include <string>

#include "PackageReaderBench.h"

namespace tessarin::bench {

struct TLongDocument {
  std::string Rtf;
  std::string Docx;
};

inline std::string XmlRun(const std::string& properties, const std::string& text) {
  return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
         "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// About 3,000 characters make a page: paragraphs of words with a bold or italic word, an
// accented letter or a tab now and then, a heading every few paragraphs and some justified
// paragraphs; the same on every run. DOCX runs have no size of their own, so its pages hold more.
inline TLongDocument MakeLongDocument(int32_t pages) {
  const size_t length = size_t(pages) * 3000;
  uint32_t seed = 20261216;
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n"
      "{\\footer\\pard\\plain\\qc\\f0\\fs20 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";
  std::string body;
  size_t text = 0;
  int32_t headings = 0;
  while (text < length) {
    if (NextRandom(seed) % 8 == 0) {
      const std::string heading = "Heading " + std::to_string(++headings);
      rtf += "\\pard\\plain\\sb240\\sa120\\keepn\\f0{\\fs28\\b " + heading + "}\\par\n";
      body += "<w:p><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr>" +
              XmlRun("<w:b/><w:sz w:val=\"28\"/>", heading) + "</w:p>";
      text += heading.size();
    }
    const bool justified = NextRandom(seed) % 5 == 0;
    rtf += std::string("\\pard\\plain\\f0\\fs24") + (justified ? "\\qj " : "\\ql ");
    body += std::string("<w:p><w:pPr><w:jc w:val=\"") + (justified ? "both" : "left") + "\"/></w:pPr>";
    const uint32_t words = 40 + NextRandom(seed) % 120;
    std::string plain;
    for (uint32_t w = 0; w < words; ++w) {
      const std::string word = RandomWord(seed);
      text += word.size() + 1;
      switch (NextRandom(seed) % 30) {
        case 0:
          rtf += "{\\b " + word + "} ";
          body += XmlRun("", plain) + XmlRun("<w:b/>", word) + XmlRun("", " ");
          plain.clear();
          break;
        case 1:
          rtf += "{\\i " + word + "} ";
          body += XmlRun("", plain) + XmlRun("<w:i/>", word) + XmlRun("", " ");
          plain.clear();
          break;
        case 2:
          rtf += word + "\\'e9 ";
          plain += word + "\xC3\xA9 ";
          break;
        case 3:
          rtf += word + "\\tab ";
          body += XmlRun("", plain + word) + "<w:r><w:tab/></w:r>";
          plain.clear();
          break;
        default:
          rtf += word + " ";
          plain += word + " ";
          break;
      }
    }
    body += XmlRun("", plain) + "</w:p>";
    rtf += "\\par\n";
  }
  const std::string office = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  const std::string relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  const std::string namespaces =
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"" +
      relations.substr(0, relations.size() - 1) + "\"";
  const std::string types = "<Types><Override PartName=\"/word/document.xml\" ContentType=\"" + office +
                            "document.main+xml\"/><Override PartName=\"/word/footer1.xml\" ContentType=\"" + office +
                            "footer+xml\"/></Types>";
  const std::string rels = "<Relationships><Relationship Id=\"rId1\" Type=\"" + relations +
                           "footer\" Target=\"footer1.xml\"/></Relationships>";
  const std::string footer = "<w:ftr " + namespaces +
                             "><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + XmlRun("<w:sz w:val=\"20\"/>", "Page ") +
                             "<w:fldSimple w:instr=\"PAGE\">" + XmlRun("", "1") + "</w:fldSimple>" + XmlRun("", " of ") +
                             "<w:fldSimple w:instr=\"NUMPAGES\">" + XmlRun("", "1") + "</w:fldSimple></w:p></w:ftr>";
  TLongDocument document;
  document.Rtf = rtf + "}";
  document.Docx = Zip(
      {{"[Content_Types].xml", types},
       {"word/_rels/document.xml.rels", rels},
       {"word/document.xml", "<w:document " + namespaces + "><w:body>" + body +
                                 "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>"
                                 "</w:body></w:document>"},
       {"word/footer1.xml", footer}});
  return document;
}


}  // namespace tessarin::bench
