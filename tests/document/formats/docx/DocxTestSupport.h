// DocxTestSupport.h — what the DOCX reader tests share: the managers the reader needs, a
// package made in memory from a body and optional further parts, and loading it through the
// load routine.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/formats/docx/DocxReader.h"
#include "document/io/ContainerBuilders.h"
#include "document/io/IMessageBoxes.h"
#include "document/io/TDocLoader.h"
#include "document/model/TDoc.h"
#include "foundation/FormatManagersFixture.h"
#include "foundation/TFontManager.h"
#include "foundation/TStyleManager.h"
#include "foundation/TTabManager.h"
#include "foundation/Utf8.h"

namespace tessarin::test {

// Counts the boxes and keeps the last text; answers OK, and No to questions. The notes that
// name content the program does not show are counted apart too.
class TDocxBoxes final : public IMessageBoxes {
public:
  int32_t ShowMessageBox(const std::u16string& text, int32_t, int32_t buttons) override {
    Last = WideToUtf8(text);
    ++Count;
    if (Last.find(" holds content that Tessarin does not show:") != std::string::npos) ++NotShown;
    else LastOther = Last;
    return buttons == MessageButtons::YesNo ? ModalResult::No : ModalResult::Ok;
  }
  int32_t ShowOptionalMessage(const std::u16string& text, int32_t, int32_t) override {
    Last = WideToUtf8(text);
    ++Count;
    return ModalResult::No;
  }
  std::string Last;
  std::string LastOther;  // the last box that was not such a note
  int32_t Count = 0;
  int32_t NotShown = 0;
};

inline void BeginDocxLoading(TFixtureFontSystem& fonts, IMessageBoxes* boxes) {
  CreateFontManager(fonts);
  CreateTabManager();
  CreateStyleManager(FontManager().ArialIndex());
  if (boxes) SetMessageBoxes(boxes);
  RegisterDocxReader();
}

inline void EndDocxLoading() {
  SetDocReader(TDocFormat::Docx, nullptr);
  SetMessageBoxes(nullptr);
  if (StyleManagerExists()) FreeStyleManager();
  if (TabManagerExists()) FreeTabManager();
  FreeFontManager();
}

constexpr std::string_view WordNamespaces =
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// The parts of a package besides the main document, by member name, with their content types.
struct TDocxParts {
  std::string Body;                               // the children of w:body
  std::string DocumentRels;                       // the Relationship elements of the main part
  std::map<std::string, std::string> Parts;       // member name → content
  std::map<std::string, std::string> Overrides;   // member name → content type, or its office suffix
};

inline std::string DocxPackage(const TDocxParts& parts) {
  std::string types = "<?xml version=\"1.0\"?><Types>"
                      "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>";
  for (const auto& [name, type] : parts.Overrides)
    types += "<Override PartName=\"/" + name + "\" ContentType=\"" +
             (type.starts_with("application/") ? "" : "application/vnd.openxmlformats-officedocument.") + type + "\"/>";
  types += "</Types>";
  std::vector<TZipMember> members = {
      {"[Content_Types].xml", types, true},
      {"word/document.xml",
       "<?xml version=\"1.0\"?><w:document" + std::string(WordNamespaces) + "><w:body>" + parts.Body + "</w:body></w:document>",
       true}};
  if (!parts.DocumentRels.empty())
    members.push_back({"word/_rels/document.xml.rels", "<Relationships>" + parts.DocumentRels + "</Relationships>", true});
  for (const auto& [name, content] : parts.Parts) members.push_back({name, content, true});
  return ZipArchive(members);
}

// Changes a value of the member's central directory record: the checksum at 16, the
// unpacked size at 24.
inline void SetMemberDWord(std::string& archive, const std::string& member, size_t field, uint32_t value) {
  // The directory follows the members, so the last time the name stands is its record.
  const size_t name = archive.rfind(member);
  const size_t at = name - 46 + field;
  for (size_t i = 0; i < 4; ++i) archive[at + i] = char(value >> (8 * i) & 0xFF);
}

inline bool LoadDocxInto(TDoc& doc, const std::string& package) {
  TDocOpeningOptions options;
  options.Source = DocSource::Memory;
  options.Format = int32_t(TDocFormat::Docx);
  options.Data = reinterpret_cast<const uint8_t*>(package.data());
  options.DataSize = int32_t(package.size());
  return LoadDocument(doc, options);
}

}  // namespace tessarin::test
