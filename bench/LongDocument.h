// LongDocument.h — a long generated document, the same content as RTF, as DOCX and as ODT:
// paragraphs of words with a bold or italic word, an accented letter or a tab now and then,
// headings, and a footer that numbers the pages with fields.
#pragma once
#include <cstdint>
#include <string>

#include "PackageReaderBench.h"

namespace tessarin::bench {

// Rtf is plain text. Docx and Odt hold the bytes of zip packages, which may contain zeros, so go
// by the size of the string and not by a terminator.
struct TLongDocument {
  std::string Rtf;
  std::string Docx;
  std::string Odt;
};

// Both arguments go into the XML as they are, so text must not contain markup characters such as &
// or <. Without properties the w:rPr element is left out, and xml:space keeps a space at either
// end of the text.
inline std::string XmlRun(const std::string& properties, const std::string& text) {
  return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
         "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// About 3,000 characters make a page: paragraphs of words with a bold or italic word, an
// accented letter or a tab now and then, a heading every few paragraphs and some justified
// paragraphs; the same on every run. DOCX runs have no size of their own, so its pages hold more.
// The ODT has a paragraph style of each kind, one more of each for the first paragraph, which
// names the master page with the footer.
inline TLongDocument MakeLongDocument(int32_t pages) {
  // For 400 pages this is 1,200,000 characters. The length is checked between paragraphs, so the
  // last one may run past it; with 0 pages no paragraph is written.
  const size_t length = size_t(pages) * 3000;
  uint32_t seed = 20261216;
  std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}\\uc1\n"
      "{\\footer\\pard\\plain\\qc\\f0\\fs20 Page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}} of "
      "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}\\par}\n";
  std::string body;
  std::string odt;
  // The first paragraph's style carries the master page, as the first paragraph of a saved
  // document does.
  const auto odtStyle = [&odt](const char* name) { return std::string(name) + (odt.empty() ? "M" : ""); };
  // Counts words with one separator each, and headings, but no markup, so one count decides the
  // length of all three forms.
  size_t text = 0;
  int32_t headings = 0;
  while (text < length) {
    // About one round in eight starts with a heading. A paragraph follows in the same round, so
    // the document does not end on a heading.
    if (NextRandom(seed) % 8 == 0) {
      const std::string heading = "Heading " + std::to_string(++headings);
      rtf += "\\pard\\plain\\sb240\\sa120\\keepn\\f0{\\fs28\\b " + heading + "}\\par\n";
      body += "<w:p><w:pPr><w:keepNext/><w:spacing w:before=\"240\" w:after=\"120\"/></w:pPr>" +
              XmlRun("<w:b/><w:sz w:val=\"28\"/>", heading) + "</w:p>";
      odt += "<text:h text:style-name=\"" + odtStyle("H") + "\">" + heading + "</text:h>";
      text += heading.size();
    }
    // One draw sets the alignment in all three forms: \qj, "both" and style J, or \ql, "left" and
    // style L. They must change together.
    const bool justified = NextRandom(seed) % 5 == 0;
    rtf += std::string("\\pard\\plain\\f0\\fs24") + (justified ? "\\qj " : "\\ql ");
    body += std::string("<w:p><w:pPr><w:jc w:val=\"") + (justified ? "both" : "left") + "\"/></w:pPr>";
    odt += "<text:p text:style-name=\"" + odtStyle(justified ? "J" : "L") + "\">";
    const uint32_t words = 40 + NextRandom(seed) % 120;
    // Collects unformatted words so that neighbours share one DOCX run. It has to be written out
    // before a run of another kind, or the words would change order; RTF and ODT are appended to
    // directly.
    std::string plain;
    for (uint32_t w = 0; w < words; ++w) {
      // The word is drawn before the roll for its kind. Another order of draws would change the
      // whole document from there on.
      const std::string word = RandomWord(seed);
      text += word.size() + 1;
      switch (NextRandom(seed) % 30) {
        // With "one two " collected and "three" drawn, DOCX gets the runs "one two ", bold "three"
        // and " ". The space stays outside the bold in all three forms. When nothing was
        // collected, the first run is empty.
        case 0:
          rtf += "{\\b " + word + "} ";
          body += XmlRun("", plain) + XmlRun("<w:b/>", word) + XmlRun("", " ");
          odt += "<text:span text:style-name=\"B\">" + word + "</text:span> ";
          plain.clear();
          break;
        case 1:
          rtf += "{\\i " + word + "} ";
          body += XmlRun("", plain) + XmlRun("<w:i/>", word) + XmlRun("", " ");
          odt += "<text:span text:style-name=\"I\">" + word + "</text:span> ";
          plain.clear();
          break;
        // RTF writes the accented letter as one hexadecimal byte, the XML forms as two bytes of
        // UTF-8. The space after \'e9 is text, so the XML forms have one too.
        case 2:
          rtf += word + "\\'e9 ";
          plain += word + "\xC3\xA9 ";
          odt += word + "\xC3\xA9 ";
          break;
        // The space after \tab only ends the control word and is not text, which is why the XML
        // forms put the tab right after the word.
        case 3:
          rtf += word + "\\tab ";
          body += XmlRun("", plain + word) + "<w:r><w:tab/></w:r>";
          odt += word + "<text:tab/>";
          plain.clear();
          break;
        default:
          rtf += word + " ";
          plain += word + " ";
          odt += word + " ";
          break;
      }
    }
    // Writes the words collected since the last formatted one, which would otherwise be lost.
    body += XmlRun("", plain) + "</w:p>";
    odt += "</text:p>";
    rtf += "\\par\n";
  }
  const std::string office = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
  const std::string relations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  // The relationship types need the trailing slash of relations, the namespace must not have it,
  // so substr drops the last character.
  const std::string namespaces =
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" xmlns:r=\"" +
      relations.substr(0, relations.size() - 1) + "\"";
  const std::string types = "<Types><Override PartName=\"/word/document.xml\" ContentType=\"" + office +
                            "document.main+xml\"/><Override PartName=\"/word/footer1.xml\" ContentType=\"" + office +
                            "footer+xml\"/></Types>";
  // rId1 is what the footerReference in the document part asks for, and the target is relative to
  // the word folder. A new name for the footer part must be changed here, in the content types and
  // in the package list.
  const std::string rels = "<Relationships><Relationship Id=\"rId1\" Type=\"" + relations +
                           "footer\" Target=\"footer1.xml\"/></Relationships>";
  const std::string footer = "<w:ftr " + namespaces +
                             "><w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>" + XmlRun("<w:sz w:val=\"20\"/>", "Page ") +
                             "<w:fldSimple w:instr=\"PAGE\">" + XmlRun("", "1") + "</w:fldSimple>" + XmlRun("", " of ") +
                             "<w:fldSimple w:instr=\"NUMPAGES\">" + XmlRun("", "1") + "</w:fldSimple></w:p></w:ftr>";
  TLongDocument document;
  // Closes the group that the header opened with {\rtf1.
  document.Rtf = rtf + "}";
  // The section properties stand last in the body, so they give the footer to the whole document.
  document.Docx = Zip(
      {{"[Content_Types].xml", types},
       {"word/_rels/document.xml.rels", rels},
       {"word/document.xml", "<w:document " + namespaces + "><w:body>" + body +
                                 "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId1\"/></w:sectPr>"
                                 "</w:body></w:document>"},
       {"word/footer1.xml", footer}});
  std::string paragraphStyles;
  // Two passes give six styles: H, J and L, then HM, JM and LM with the master page. The heading's
  // 12pt, 6pt and 14pt equal 240 and 120 twentieths of a point and 28 half-points in the other two
  // forms.
  for (const char* suffix : {"", "M"}) {
    const std::string master = *suffix ? " style:master-page-name=\"Standard\"" : "";
    paragraphStyles +=
        "<style:style style:name=\"H" + std::string(suffix) + "\" style:family=\"paragraph\"" + master +
        "><style:paragraph-properties fo:margin-top=\"12pt\" fo:margin-bottom=\"6pt\" fo:keep-with-next=\"always\"/>"
        "<style:text-properties fo:font-size=\"14pt\" fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"J" + suffix + "\" style:family=\"paragraph\"" + master +
        "><style:paragraph-properties fo:text-align=\"justify\"/></style:style>"
        "<style:style style:name=\"L" + suffix + "\" style:family=\"paragraph\"" + master +
        "><style:paragraph-properties fo:text-align=\"start\"/></style:style>";
  }
  // The master page must be called Standard, the name the M styles refer to. Its footer is centred
  // at 10pt, like the 20 half-points of the RTF and DOCX footers.
  const std::string odtStyles =
      "<office:document-styles><office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\">"
      "<style:text-properties style:font-name=\"Times New Roman\" fo:font-size=\"12pt\"/></style:style>"
      "</office:styles><office:automatic-styles><style:style style:name=\"Footer\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:text-align=\"center\"/><style:text-properties fo:font-size=\"10pt\"/>"
      "</style:style></office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\">"
      "<style:footer><text:p text:style-name=\"Footer\">Page <text:page-number>1</text:page-number> of "
      "<text:page-count>1</text:page-count></text:p></style:footer></style:master-page></office:master-styles>"
      "</office:document-styles>";
  document.Odt = Zip(
      {{"mimetype", "application/vnd.oasis.opendocument.text"},
       {"content.xml", "<office:document-content><office:automatic-styles>" + paragraphStyles +
                           "<style:style style:name=\"B\" style:family=\"text\"><style:text-properties "
                           "fo:font-weight=\"bold\"/></style:style><style:style style:name=\"I\" style:family=\"text\">"
                           "<style:text-properties fo:font-style=\"italic\"/></style:style></office:automatic-styles>"
                           "<office:body><office:text>" + odt + "</office:text></office:body></office:document-content>"},
       {"styles.xml", odtStyles}});
  return document;
}

}  // namespace tessarin::bench
