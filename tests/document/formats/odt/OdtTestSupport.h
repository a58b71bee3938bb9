// OdtTestSupport.h — what the ODT reader tests share: the managers the reader needs, a package
// made in memory from its members, and loading it through the load routine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "document/formats/docx/DocxTestSupport.h"
#include "document/formats/odt/OdtReader.h"

namespace tessarin::test {

inline void BeginOdtLoading(TFixtureFontSystem& fonts, IMessageBoxes* boxes) {
  CreateFontManager(fonts);
  CreateTabManager();
  CreateStyleManager(FontManager().ArialIndex());
  if (boxes) SetMessageBoxes(boxes);
  RegisterOdtReader();
}

inline void EndOdtLoading() {
  SetDocReader(TDocFormat::Odt, nullptr);
  SetMessageBoxes(nullptr);
  if (StyleManagerExists()) FreeStyleManager();
  if (TabManagerExists()) FreeTabManager();
  FreeFontManager();
}

constexpr std::string_view OdtNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";

// The members of a package: content.xml holds the body given (the children of office:text) and
// the automatic styles given; styles.xml and settings.xml are left out when empty.
struct TOdtParts {
  std::string Body;
  std::string AutomaticStyles;
  std::string Styles;    // the children of office:styles
  std::string StylesFile;  // the whole styles.xml, instead of Styles
  std::string Settings;  // the whole settings.xml
  std::vector<TZipMember> Extra;
};

inline std::string OdtPackage(const TOdtParts& parts) {
  std::vector<TZipMember> members = {
      {"mimetype", "application/vnd.oasis.opendocument.text", false},
      {"content.xml",
       "<?xml version=\"1.0\"?><office:document-content" + std::string(OdtNamespaces) + "><office:automatic-styles>" +
           parts.AutomaticStyles + "</office:automatic-styles><office:body><office:text>" + parts.Body +
           "</office:text></office:body></office:document-content>",
       true}};
  if (!parts.StylesFile.empty()) members.push_back({"styles.xml", parts.StylesFile, true});
  else if (!parts.Styles.empty())
    members.push_back({"styles.xml", "<office:document-styles><office:styles>" + parts.Styles +
                                         "</office:styles></office:document-styles>", true});
  if (!parts.Settings.empty()) members.push_back({"settings.xml", parts.Settings, true});
  for (const TZipMember& member : parts.Extra) members.push_back(member);
  return ZipArchive(members);
}

inline bool LoadOdtInto(TDoc& doc, const std::string& package) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Odt);
  options.Data = reinterpret_cast<const uint8_t*>(package.data());
  options.DataSize = int32_t(package.size());
  return LoadDocument(doc, options);
}

// The plain text of the main story, paragraph ends as "|".
inline std::string MainText(const TDoc& doc) {
  std::string text;
  for (int32_t i = doc.StoryFirstPar(Story::Main); i <= doc.StoryLastPar(Story::Main); ++i) {
    const TPar& par = doc.Par(i);
    for (int32_t k = 0; k < par.Length(); ++k) {
      const uint8_t c = par.Plain().Data()[k];
      text += c == 2 || c == 3 ? '|' : c < 32 ? '~' : char(c);
    }
  }
  return text;
}

}  // namespace tessarin::test
